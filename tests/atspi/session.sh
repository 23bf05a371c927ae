#!/usr/bin/env bash
# The real-client check of the AT-SPI bridge, run inside a session bus of its own (dbus-run-session):
# starts the accessibility bus and an X server, survey-host in window mode, and the pyatspi client that
# answers the survey through the bus; then takes the same path by taps in a headless script and compares
# the tracking lines. Stops everything it started. Prints the client's checks, one more for the tracking
# lines, and last "checks: P passed, F failed".
#
#   dbus-run-session -- tests/atspi/session.sh SURVEY_HOST CONTENT.json OUT_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=$1 content=$2 out=$3
if [ -z "$out" ] || [ "$#" -ne 3 ]; then
  echo "usage: session.sh SURVEY_HOST CONTENT.json OUT_DIR" >&2
  exit 2
fi
mkdir -p "$out"
# Only what this script writes there.
rm -f "$out"/{display,xvfb.log,bus-launcher.log,window.jsonl,window.err,client.log,taps.txt,taps.jsonl,taps.err,tracking.diff}

pids=()
stop_all() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null
    wait "${pids[$i]}" 2>/dev/null
  done
  pids=()
}
trap stop_all EXIT

# Waits up to 20 s for a command to succeed.
await() {
  local tries=0
  until "$@" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && return 1
    sleep 0.1
  done
}

fail() {
  echo "FAILED: $1"
  echo "checks: 0 passed, 1 failed"
  exit 1
}

# Nothing of a desktop session leaks in: this bus, this X server, this accessibility bus, and the
# desktop settings at their defaults (a user's own would start a screen reader or larger text).
unset AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY NO_AT_BRIDGE DISPLAY
export GSETTINGS_BACKEND=memory
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "no session bus (run under dbus-run-session)"

launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || fail "at-spi-bus-launcher not found (Debian package at-spi2-core)"

# SDL's X11 driver needs a server: Xvfb picks a free display and names it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
await test -s "$out/display" || fail "Xvfb did not start (log: $out/xvfb.log)"
export DISPLAY=:$(head -1 "$out/display")

"$launcher" --launch-immediately >"$out/bus-launcher.log" 2>&1 &
pids+=($!)
await dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetNameOwner string:org.a11y.Bus || fail "the accessibility bus did not start"

SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software "$host" --seed 7 --content "$content" \
  >"$out/window.jsonl" 2>"$out/window.err" &
host_pid=$!
pids+=($host_pid)

status=0
/usr/bin/python3 "$here/client.py" "$content" "$out/taps.txt" >"$out/client.log" 2>&1 || status=1
# SDL turns the signal into a quit, so the host leaves its loop and prints what it still has to.
kill -TERM "$host_pid" 2>/dev/null
wait "$host_pid" 2>/dev/null
host_status=$?
stop_all
grep -v '^checks:' "$out/client.log"
read -r passed failed < <(sed -n 's/^checks: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$out/client.log")
passed=${passed:-0}
failed=${failed:-1}
[ "$status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
# A sanitizer's report ends the window with status 1.
if [ "$host_status" -eq 0 ]; then
  echo "ok: the window closed with status 0"
  passed=$((passed + 1))
else
  echo "FAILED: the window closed with status $host_status (see $out/window.err)"
  failed=$((failed + 1))
fi

if [ -s "$out/taps.txt" ] && "$host" --seed 7 --content "$content" --script "$out/taps.txt" >"$out/taps.jsonl" 2>"$out/taps.err" &&
  diff -u "$out/taps.jsonl" "$out/window.jsonl" >"$out/tracking.diff"; then
  echo "ok: the tracking lines are those of the same path taken by taps"
  passed=$((passed + 1))
else
  echo "FAILED: the tracking lines differ from taps (see $out/tracking.diff)"
  failed=$((failed + 1))
fi
echo "checks: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
