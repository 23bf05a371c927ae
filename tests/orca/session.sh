#!/usr/bin/env bash
# Orca listening to survey-host's window, run inside a session bus of its own (dbus-run-session): starts
# an X server, a window manager, the accessibility bus, speech-dispatcher with a voice that makes no
# sound, Orca and the window, then walks the survey by key presses (walk.py) and checks what Orca said.
# Everything runs with its own runtime, configuration and data folders, so neither a desktop session
# nor another Orca on the machine (on other buses) is touched or seen. Stops everything it started.
# Prints the walk's checks and last "checks: P passed, F failed".
#
#   dbus-run-session -- tests/orca/session.sh SURVEY_HOST CONTENT.json OUT_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=$1 content=$2 out=$3
if [ -z "$out" ] || [ "$#" -ne 3 ]; then
  echo "usage: session.sh SURVEY_HOST CONTENT.json OUT_DIR" >&2
  exit 2
fi
# Only what this script writes there.
rm -rf "$out"/{runtime,config,data,cache,prefs,speechd,speechd-log}
rm -f "$out"/{display,xvfb.log,openbox.log,bus-launcher.log,speechd.out,orca.out,orca.debug,window.jsonl,window.err,walk.log}
mkdir -p "$out"/{config,data,cache,prefs,speechd,speechd-log}
out=$(cd "$out" && pwd)
# Sockets want a short path without spaces (a Unix socket's name holds about 100 bytes), wherever the
# tree is: the runtime folder and speech-dispatcher's socket go to a folder of their own under /tmp.
sockets=$(mktemp -d /tmp/dz-orca.XXXXXX) || { echo "FAILED: no folder under /tmp"; echo "checks: 0 passed, 1 failed"; exit 1; }
mkdir -m 700 "$sockets/runtime"

pids=()
stop_all() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null
  done
  sleep 0.5
  # Orca does not leave on SIGTERM.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -KILL "${pids[$i]}" 2>/dev/null
    wait "${pids[$i]}" 2>/dev/null
  done
  pids=()
}
trap 'stop_all; rm -rf "$sockets"' EXIT

# Waits up to 20 s (AWAIT_TENTHS tenths) for a command to succeed.
await() {
  local tries=0
  until "$@" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -gt "${AWAIT_TENTHS:-200}" ] && return 1
    sleep 0.1
  done
}

fail() {
  echo "FAILED: $1"
  echo "checks: 0 passed, 1 failed"
  exit 1
}

unset AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY NO_AT_BRIDGE DISPLAY SPEECHD_ADDRESS
export XDG_RUNTIME_DIR=$sockets/runtime XDG_CONFIG_HOME=$out/config XDG_DATA_HOME=$out/data XDG_CACHE_HOME=$out/cache
export GSETTINGS_BACKEND=memory
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "no session bus (run under dbus-run-session)"
for tool in Xvfb openbox xdotool speech-dispatcher /usr/bin/orca; do
  command -v "$tool" >/dev/null || fail "$tool not found (./run test installs it)"
done
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || fail "at-spi-bus-launcher not found (Debian package at-spi2-core)"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
await test -s "$out/display" || fail "Xvfb did not start (log: $out/xvfb.log)"
export DISPLAY=:$(head -1 "$out/display")

# Without a window manager no window becomes active, and Orca follows the active window.
openbox --sm-disable >"$out/openbox.log" 2>&1 &
pids+=($!)
sleep 1

"$launcher" --launch-immediately >"$out/bus-launcher.log" 2>&1 &
pids+=($!)
await dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetNameOwner string:org.a11y.Bus || fail "the accessibility bus did not start"

# A voice that makes no sound: the dummy module on ALSA's null device. At log level 5 every text and
# every CANCEL (speech cut off) is in the log.
cp -r /etc/speech-dispatcher/. "$out/speechd/"
printf '%s\n' 'AddModule "dummy" "sd_dummy" ""' 'DefaultModule dummy' 'AudioOutputMethod "alsa"' \
  'AudioALSADevice "null"' >>"$out/speechd/speechd.conf"
speech-dispatcher -s -t 0 -C "$out/speechd" -c unix_socket -S "$sockets/speechd.sock" -L "$out/speechd-log" \
  -l 5 >"$out/speechd.out" 2>&1 &
pids+=($!)
await test -S "$sockets/speechd.sock" || fail "speech-dispatcher did not start (log: $out/speechd-log)"
export SPEECHD_ADDRESS=unix_socket:$sockets/speechd.sock

/usr/bin/python3 "$here/orca-private.py" -u "$out/prefs" --debug-file "$out/orca.debug" >"$out/orca.out" 2>&1 &
pids+=($!)
# Orca takes a while to start on a busy machine.
AWAIT_TENTHS=600 await grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$out/orca.debug" ||
  fail "Orca did not start (log: $out/orca.out)"

# No --screen-reader: the window finds Orca on the bus by itself.
SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software "$host" --seed 7 --content "$content" \
  >"$out/window.jsonl" 2>"$out/window.err" &
host_pid=$!
pids+=($host_pid)

status=0
/usr/bin/python3 "$here/walk.py" "$content" "$out/orca.debug" "$out/speechd-log/speech-dispatcher.log" \
  >"$out/walk.log" 2>&1 || status=1
kill -TERM "$host_pid" 2>/dev/null
wait "$host_pid" 2>/dev/null
stop_all
cat "$out/walk.log"
if ! grep -q '^checks: ' "$out/walk.log"; then
  echo "checks: 0 passed, 1 failed"
  exit 1
fi
[ "$status" -eq 0 ]
