#!/usr/bin/python3
"""Answers the survey in survey-host's window through the AT-SPI bus, as a desktop screen reader does.

usage: client.py CONTENT.json TAPS.txt [APPLICATION]

Reads the content file the host was started with, walks home question -> "no" -> follow-up -> an option
-> submit -> end panel -> closed, and writes the same path as a survey-host script of taps to TAPS.txt. Prints one line per check and, last, "checks: P passed, F failed"; exits 1 on a failure.
"""

import json
import sys
import time

import pyatspi

import checks
from checks import check, finish

APP = sys.argv[3] if len(sys.argv) > 3 else "survey-host"
TIMEOUT = 15.0

events = []


class Stop(Exception):
    pass


def wait_for(what, found, timeout=TIMEOUT):
    """Turns the main context (events come in through it) until found() answers something true."""
    value = checks.wait_for(what, found, timeout)
    if not value:
        raise Stop()
    return value


def on_event(event):
    try:
        role = event.source.getRole()
        name = event.source.name
    except Exception:
        role, name = None, None
    events.append((event.type, role, name, event.detail1))


def states(accessible):
    return set(accessible.getState().getStates())


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def roles_and_names(accessible):
    return [(child.getRole(), child.name) for child in children(accessible)]


def click(accessible):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(f'"{accessible.name}" offers click', "click" in names, str(names))
    action.doAction(names.index("click"))


def event_seen(kind, role, name, detail=1):
    return any(e[0] == kind and e[1] == role and e[2] == name and e[3] == detail for e in events)


def find_application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.name == APP:
            return app
    return None


def dialog_of(frame):
    for child in children(frame):
        if child.getRole() == pyatspi.ROLE_DIALOG:
            return child
    return None


def extents_agree(frame, element):
    """Screen extents are the window's plus the window's place on the screen."""
    component = element.queryComponent()
    on_screen = component.getExtents(pyatspi.DESKTOP_COORDS)
    in_window = component.getExtents(pyatspi.WINDOW_COORDS)
    window = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (on_screen.x == in_window.x + window.x and on_screen.y == in_window.y + window.y and
            on_screen.width == in_window.width > 0 and on_screen.height == in_window.height > 0)


def main():
    content = json.load(open(sys.argv[1], encoding="utf-8"))
    taps_path = sys.argv[2]
    pyatspi.Registry.registerEventListener(on_event, "object:state-changed", "object:children-changed")

    try:
        app = wait_for("the application is on the bus", find_application)
        frame = wait_for("it has one frame, named by the window's title",
                         lambda: app.childCount == 1 and app[0].getRole() == pyatspi.ROLE_FRAME and
                         app[0].name == APP and app[0])
        dialog = wait_for("the survey is a modal, active dialog",
                          lambda: (d := dialog_of(frame)) and
                          {pyatspi.STATE_MODAL, pyatspi.STATE_ACTIVE} <= states(d) and d)

        # The home question and its answers (in the order the survey shows them), in reading order.
        answers = {content["homeYesOption"], content["homeNoOption"]}
        wait_for("the dialog reads the question as a heading, then the answers as push buttons",
                 lambda: (items := roles_and_names(dialog))[0] == (pyatspi.ROLE_HEADING, content["homeTitle"]) and
                 {name for role, name in items[1:3] if role == pyatspi.ROLE_PUSH_BUTTON} == answers)
        tops = [child.queryComponent().getExtents(pyatspi.WINDOW_COORDS) for child in children(dialog)]
        check("reading order is top to bottom, then leading to trailing",
              all((a.y, a.x) <= (b.y, b.x) for a, b in zip(tops, tops[1:])), str([(e.x, e.y) for e in tops]))
        # The heading says the title as it takes focus; the dialog's name would say it twice.
        check("the dialog leaves its title to its heading", dialog.name == "", dialog.name)
        items = children(dialog)
        check("each element knows its index in the dialog",
              all(child.getIndexInParent() == i for i, child in enumerate(items)))
        check("extents on the screen are the window's moved by the window's position",
              all(extents_agree(frame, child) for child in items))
        text = items[0].queryText()
        check("the heading offers its text", text.getText(0, -1) == content["homeTitle"])

        no = next(child for child in items if child.name == content["homeNoOption"])
        click(no)
        question = content["noPanelDesc"]
        wait_for("focus moves to the follow-up question",
                 lambda: event_seen("object:state-changed:focused", pyatspi.ROLE_HEADING, question))
        dialog = wait_for("the dialog now holds the follow-up",
                          lambda: (d := dialog_of(frame)) and d.childCount and d[0].name == question and d)

        options = {option["value"] for option in content["noPanelOption"]}
        radios = [c for c in children(dialog) if c.getRole() == pyatspi.ROLE_RADIO_BUTTON]
        check("the options are radio buttons", {r.name for r in radios} == options,
              str([r.name for r in radios]))
        check("no option is checked yet", all(pyatspi.STATE_CHECKED not in states(r) for r in radios))
        group = radios[0].getRelationSet()
        members = [rel for rel in group if rel.getRelationType() == pyatspi.RELATION_MEMBER_OF]
        check("the options are members of one group",
              len(members) == 1 and members[0].getNTargets() == len(radios))
        submit = next(c for c in children(dialog) if c.name == content["submitText"])
        check("submit is a push button", submit.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        check("submit is not sensitive before an option is chosen",
              pyatspi.STATE_SENSITIVE not in states(submit) and pyatspi.STATE_ENABLED not in states(submit))

        chosen = radios[0]
        chosen_name = chosen.name
        # A script command's text is the rest of its line: a name read from the bus must stay one line.
        if not check("the option's name is one line of text", chosen_name and "\n" not in chosen_name and
                     "\r" not in chosen_name, repr(chosen_name)):
            raise Stop()
        with open(taps_path, "w", encoding="utf-8") as out:
            out.write(f"open\ntap-text {content['homeNoOption']}\ntap-text {chosen_name}\n"
                      f"tap-text {content['submitText']}\nescape\n")
        click(chosen)
        wait_for("the option chosen is checked",
                 lambda: event_seen("object:state-changed:checked", pyatspi.ROLE_RADIO_BUTTON, chosen_name))
        wait_for("submit becomes sensitive",
                 lambda: event_seen("object:state-changed:sensitive", pyatspi.ROLE_PUSH_BUTTON,
                                    content["submitText"]))
        check("its state set says checked", pyatspi.STATE_CHECKED in states(chosen))

        click(submit)
        wait_for("the end panel's description arrives as a notification (its title is heard as focus lands on it)",
                 lambda: event_seen("object:children-changed:add", pyatspi.ROLE_FRAME, APP) and
                 any(c.getRole() == pyatspi.ROLE_NOTIFICATION and c.name == content["endDesc"]
                     for c in children(frame)))
        # This client listens for state changes, as screen readers do: the window counts it as one, and
        # the thank-you panel waits to be closed.
        time.sleep(3)
        end = dialog_of(frame)
        check("the thank-you panel waits while a client listens", end is not None)
        close = end and next((c for c in children(end) if c.getRole() == pyatspi.ROLE_PUSH_BUTTON), None)
        if not check("the thank-you panel has a close button", close is not None):
            raise Stop()
        click(close)
        wait_for("the dialog leaves the tree once the survey closes", lambda: dialog_of(frame) is None)
    except Stop:
        pass
    finish()


if __name__ == "__main__":
    main()
