#!/usr/bin/python3
"""Times a long list reaching an AT-SPI client: clicks the home card's "No" through the bus and waits
until the follow-up dialog lists every option and its last option reads its name. With --listen the
client first listens for the events a screen reader listens for (children-changed, state-changed,
focus), which makes the bridge send them; without, the bridge has no one to send them to.

usage: long_list.py CONTENT.json HOST_PID [--listen]
Prints `name value unit` lines: the time from the click until the list is complete on the client, and
the host's peak resident memory.
"""

import json
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "atspi"))
import checks  # noqa: E402
from checks import turn  # noqa: E402

content = json.load(open(sys.argv[1], encoding="utf-8"))
host_pid = int(sys.argv[2])
listen = "--listen" in sys.argv[3:]
mode = "listening" if listen else "quiet"
count = len(content["noPanelOption"])
events = 0


def on_event(event):
    global events
    events += 1


def wait(found, timeout=600):
    value = checks.wait(found, timeout, pause=0.01)
    if not value:
        raise SystemExit(f"not within {timeout} s")
    return value


def peak_memory_mb():
    for line in open(f"/proc/{host_pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    return 0


def dialog():
    return checks.dialog_of_application("survey-host")


if listen:
    pyatspi.Registry.registerEventListener(on_event, "object:children-changed", "object:state-changed", "focus:")
home = wait(lambda: (d := dialog()) and d.childCount >= 3 and d)
no = next(home[i] for i in range(home.childCount) if home[i].name == content["homeNoOption"])
before = peak_memory_mb()
began = time.monotonic()
no.queryAction().doAction(0)
last = content["noPanelOption"][-1]["value"]
# Complete: every option counted, and an option at the list's far end readable (the order is random).
follow = wait(lambda: (d := dialog()) and d.childCount >= count + 1 and d[0].name == content["noPanelDesc"] and d)
names = {follow[follow.childCount - 3].name, follow[follow.childCount // 2].name}
elapsed = time.monotonic() - began
turn()
print(f"atspi_long_list_N{count}_{mode}_seconds {elapsed:.3f} s")
print(f"atspi_long_list_N{count}_{mode}_peak_rss {peak_memory_mb():.0f} MB")
print(f"atspi_long_list_N{count}_{mode}_rss_before {before:.0f} MB")
if listen:
    print(f"atspi_long_list_N{count}_{mode}_events {events} events")
