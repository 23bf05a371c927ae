#!/usr/bin/env bash
# A long list on the AT-SPI bus, timed with a real client: for each N, survey-host in a window (Xvfb,
# its own session and accessibility buses) shows the follow-up with N options, once to a client that
# listens for a screen reader's events and once to one that does not; and, for reference, the same step
# in a headless run with no bus at all (the time a tap on "No" adds to a run that only opens the card).
# Prints `name value unit` lines.
#
#   bench/atspi/long-list.sh SURVEY_HOST N...       (e.g. build/release/host/survey-host 100000 1000000)
set -uo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ "${DZ_BENCH_IN_BUS:-}" != 1 ]; then
  DZ_BENCH_IN_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
host=$1
shift
out=$(mktemp -d)
source "$here/../../tests/atspi/desktop.sh"
trap 'stop_all; rm -rf "$out"' EXIT
isolate_desktop
fail() {
  echo "long-list.sh: $1" >&2
  exit 1
}
launcher=$(bus_launcher) || fail "at-spi-bus-launcher not found (Debian package at-spi2-core)"
start_xvfb "$out" /dev/null || fail "Xvfb did not start"
start_accessibility_bus "$launcher" /dev/null || fail "the accessibility bus did not start"
for n in "$@"; do
  python3 -c "
import json, sys
c = json.load(open('$here/../../examples/content/english.json'))
c['noPanelOption'] = [{'value': f'Option {i}: what the list says at row {i}'} for i in range($n)]
json.dump(c, open('$out/content.json', 'w'))"
  # The reference: the same host and content without the bus, headless, the same step by a tap.
  python3 - "$host" "$out/content.json" "$n" <<'PY'
import resource, subprocess, sys, time
host, content, n = sys.argv[1:]
def run(script):
    began = time.monotonic()
    subprocess.run([host, "--seed", "7", "--content", content, "--script", "-"], input=script.encode(),
                   stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - began
opened = run("open\nwait 1\n")
before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
tapped = run("open\nwait 1\ntap-text No\nwait 1\n")
after = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"atspi_long_list_N{n}_no_bus_seconds {tapped - opened:.3f} s")
print(f"atspi_long_list_N{n}_no_bus_peak_rss {after:.0f} MB")
print(f"atspi_long_list_N{n}_no_bus_rss_before {before:.0f} MB")
PY
  for flag in "" --listen; do
    SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software "$host" --seed 7 --content "$out/content.json" \
      >/dev/null 2>"$out/host.err" &
    host_pid=$!
    /usr/bin/python3 "$here/long_list.py" "$out/content.json" "$host_pid" $flag
    kill "$host_pid" 2>/dev/null
    wait "$host_pid" 2>/dev/null
  done
done
