#!/usr/bin/python3
"""A long list read and chosen through the AT-SPI bus by a real client, counted (no timings: those are
bench/atspi/long-list.sh's).

usage: long_list.py CONTENT.json [APPLICATION]

Clicks "No", then checks that the follow-up dialog counts every option, that an option far down the
list, which has no view yet, can be read and clicked, that the client hears state-changed:checked for
the very object it clicked, which answers checked and not defunct, and that the bus carried no
children-changed per option. Prints one line per check and, last, "checks: P passed, F failed".
"""

import json
import sys

import pyatspi

import checks
from checks import check, finish, turn

APP = sys.argv[2] if len(sys.argv) > 2 else "survey-host"
events = []


def wait_for(what, found, timeout=30.0):
    value = checks.wait_for(what, found, timeout)
    if not value:
        raise SystemExit(1)
    return value


def on_event(event):
    events.append((event.type, event.source, event.detail1))


def dialog():
    return checks.dialog_of_application(APP)


def main():
    content = json.load(open(sys.argv[1], encoding="utf-8"))
    count = len(content["noPanelOption"])
    pyatspi.Registry.registerEventListener(on_event, "object:children-changed", "object:state-changed")
    home = wait_for("the home card", lambda: (d := dialog()) and d.childCount >= 3 and d)
    no = next(home[i] for i in range(home.childCount) if home[i].name == content["homeNoOption"])
    no.queryAction().doAction(0)
    follow = wait_for("the follow-up", lambda: (d := dialog()) and d.childCount and
                      d[0].name == content["noPanelDesc"] and d)
    check("the dialog counts the question, every option, submit and close", follow.childCount == count + 3,
          str(follow.childCount))
    options = {o["value"] for o in content["noPanelOption"]}
    far = follow[count // 2]
    check("an option far down the list reads as a radio button with its text",
          far.getRole() == pyatspi.ROLE_RADIO_BUTTON and far.name in options, f"{far.getRoleName()} {far.name!r}")
    name = far.name
    before = sum(1 for e in events if e[0].startswith("object:children-changed"))
    far.queryAction().doAction(0)
    wait_for("the client hears that the option it clicked is checked",
             lambda: any(e[0] == "object:state-changed:checked" and e[2] == 1 and e[1] == far for e in events))
    turn()
    state = far.getState()
    check("the object it clicked answers checked, not defunct, as the same option",
          state.contains(pyatspi.STATE_CHECKED) and not state.contains(pyatspi.STATE_DEFUNCT) and far.name == name)
    check("the same object is at that place", follow[count // 2] == far)
    changed = sum(1 for e in events if e[0].startswith("object:children-changed")) - before
    check("no children-changed per option", changed < 10, f"{changed} children-changed")
    finish()


if __name__ == "__main__":
    main()
