# Sourced by the scripts that show survey-host in a window on a session bus of their own (they run under
# dbus-run-session): what they start is kept in `pids` and stopped by stop_all, last first; the desktop
# is one of defaults; an X server and an accessibility bus of their own.

pids=()
stop_all() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null
    wait "${pids[$i]}" 2>/dev/null
  done
  pids=()
}

# Waits up to 20 s for a command to succeed.
await() {
  local tries=0
  until "$@" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && return 1
    sleep 0.1
  done
}

# Nothing of a desktop session leaks in: this bus, this X server, this accessibility bus, and the
# desktop settings at their defaults (a user's own would start a screen reader or larger text).
isolate_desktop() {
  unset AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY NO_AT_BRIDGE DISPLAY
  export GSETTINGS_BACKEND=memory
}

# Prints where at-spi-bus-launcher is (Debian package at-spi2-core); fails when it is nowhere.
bus_launcher() {
  local candidate
  for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && echo "$candidate" && return 0
  done
  return 1
}

# start_xvfb DIR LOG: SDL's X11 driver needs a server. Xvfb picks a free display and writes its number
# to DIR/display once it accepts clients; DISPLAY is set to it.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" >"$2" 2>&1 &
  pids+=($!)
  await test -s "$1/display" || return 1
  DISPLAY=:$(head -1 "$1/display")
  export DISPLAY
}

# start_accessibility_bus LAUNCHER LOG: returns once the session bus names the accessibility bus.
start_accessibility_bus() {
  "$1" --launch-immediately >"$2" 2>&1 &
  pids+=($!)
  await dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetNameOwner string:org.a11y.Bus
}
