#!/usr/bin/env bash
# The real-client check of the AT-SPI bridge, run inside a session bus of its own (dbus-run-session):
# starts the accessibility bus and an X server, survey-host in window mode, and the pyatspi client that
# answers the survey through the bus; then takes the same path by taps in a headless script and compares
# the tracking lines; then a second survey-host (HOSTILE_HOST, e.g. a sanitized build; the same one when
# absent) takes the table of hostile calls, and a third shows a long list a client reads and chooses in.
# Stops everything it started. Prints the clients' checks, one more for the tracking lines and one for
# the hostile host's end, and last "checks: P passed, F failed".
#
#   dbus-run-session -- tests/atspi/session.sh SURVEY_HOST CONTENT.json OUT_DIR [HOSTILE_HOST]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=$1 content=$2 out=$3 hostile_host=${4:-$1}
if [ -z "$out" ] || [ "$#" -lt 3 ] || [ "$#" -gt 4 ]; then
  echo "usage: session.sh SURVEY_HOST CONTENT.json OUT_DIR [HOSTILE_HOST]" >&2
  exit 2
fi
mkdir -p "$out"
# Only what this script writes there.
rm -f "$out"/{display,xvfb.log,bus-launcher.log,window.jsonl,window.err,client.log,taps.txt,taps.jsonl,taps.err,tracking.diff,hostile.jsonl,hostile.err,hostile.log,long.json,long.err,long.log}

source "$here/desktop.sh"
trap stop_all EXIT

fail() {
  echo "FAILED: $1"
  echo "checks: 0 passed, 1 failed"
  exit 1
}

isolate_desktop
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "no session bus (run under dbus-run-session)"
launcher=$(bus_launcher) || fail "at-spi-bus-launcher not found (Debian package at-spi2-core)"
start_xvfb "$out" "$out/xvfb.log" || fail "Xvfb did not start (log: $out/xvfb.log)"
start_accessibility_bus "$launcher" "$out/bus-launcher.log" || fail "the accessibility bus did not start"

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

# The hostile table against a fresh window. A sanitized build reports to its error output and fails.
# Leaks are not counted here: the graphics libraries SDL unloads at its end leave some no report can
# name; the bridge's own are checked by its in-process tests in the asan stage.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software \
  "$hostile_host" --seed 7 --content "$content" >"$out/hostile.jsonl" 2>"$out/hostile.err" &
hostile_pid=$!
pids+=($hostile_pid)
hostile_status=0
/usr/bin/python3 "$here/hostile.py" "$content" >"$out/hostile.log" 2>&1 || hostile_status=1
kill -TERM "$hostile_pid" 2>/dev/null
wait "$hostile_pid"
hostile_exit=$?

# A long list, read and chosen far down through the bus.
/usr/bin/python3 -c '
import json, sys
content = json.load(open(sys.argv[1], encoding="utf-8"))
content["noPanelOption"] = [{"value": f"Option {i} of the long list"} for i in range(20000)]
json.dump(content, open(sys.argv[2], "w", encoding="utf-8"))' "$content" "$out/long.json"
SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software "$host" --seed 7 --content "$out/long.json" >/dev/null \
  2>"$out/long.err" &
long_pid=$!
pids+=($long_pid)
long_status=0
/usr/bin/python3 "$here/long_list.py" "$out/long.json" >"$out/long.log" 2>&1 || long_status=1
kill -TERM "$long_pid" 2>/dev/null
wait "$long_pid" 2>/dev/null
stop_all

# A client's lines, and its checks added to the totals; one that failed with none counts one failure.
passed=0 failed=0
add_checks() {
  local log=$1 status=$2 p f
  grep -v '^checks:' "$log"
  read -r p f < <(sed -n 's/^checks: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$log")
  p=${p:-0}
  f=${f:-1}
  [ "$status" -eq 0 ] || [ "$f" -gt 0 ] || f=1
  passed=$((passed + p))
  failed=$((failed + f))
}

add_checks "$out/client.log" "$status"
# A sanitizer's report ends the window with status 1.
if [ "$host_status" -eq 0 ]; then
  echo "ok: the window closed with status 0"
  passed=$((passed + 1))
else
  echo "FAILED: the window closed with status $host_status (see $out/window.err)"
  failed=$((failed + 1))
fi

add_checks "$out/hostile.log" "$hostile_status"
add_checks "$out/long.log" "$long_status"
if [ "$hostile_exit" -eq 0 ] && ! grep -qE 'Sanitizer|runtime error|^ERROR:|code should not be reached' "$out/hostile.err"; then
  echo "ok: the host that took the hostile calls ended cleanly, with no sanitizer report"
  passed=$((passed + 1))
else
  echo "FAILED: the host that took the hostile calls ended with status $hostile_exit (see $out/hostile.err)"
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
