#!/usr/bin/python3
"""Walks survey-host's window as a blind user does, by key presses at a person's pace, and checks what
Orca said (its debug file) and what speech-dispatcher was told (its log).

usage: walk.py CONTENT.json ORCA_DEBUG SPEECHD_LOG

The yes path, then r for a new survey and the no path. Prints one line per check and, last,
"checks: P passed, F failed"; exits 1 on a failure.
"""

import json
import os
import re
import subprocess
import sys
import time

import pyatspi

# The counted checks the real-client stage keeps too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "atspi"))
from checks import check, finish  # noqa: E402

content = json.load(open(sys.argv[1], encoding="utf-8"))
debug_path, speechd_path = sys.argv[2], sys.argv[3]
APP = "survey-host"
# Orca drops or merges keys that come faster than a person types.
PACE = 1.0

class Speech:
    """What Orca said, read from its debug file as it grows."""

    line = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{'established")

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.all = []

    def new(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                f.seek(self.offset)
                text = f.read()
        except FileNotFoundError:
            return []
        # Only whole lines; the rest is read next time.
        end = text.rfind("\n") + 1
        self.offset += len(text[:end].encode("utf-8"))
        said = [m.group(1) for m in map(self.line.search, text[:end].splitlines()) if m]
        self.all += said
        return said


speech = Speech(debug_path)


def settle(longest=8.0, quiet=1.5, first=3.0):
    """What Orca says until it has been quiet for `quiet` seconds after it began (or `first` seconds
    without a word), at most `longest`: a busy machine makes Orca slow."""
    said = []
    start = last = time.monotonic()
    while time.monotonic() - start < longest:
        got = speech.new()
        if got:
            said += got
            last = time.monotonic()
        elif time.monotonic() - last >= (quiet if said else first):
            break
        time.sleep(0.1)
    return said


# Keys pressed so far, to compare with the speech they cut off.
pressed = 0


def press(*keys):
    """Each key as a person presses it; answers what Orca said after the last one."""
    global pressed
    said = []
    for key in keys:
        pressed += 1
        speech.new()
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=False)
        time.sleep(PACE)
        said = settle()
    return said


def times(texts, wanted):
    return sum(text.count(wanted) for text in texts)


def heard_once(screen, texts, wanted):
    check(f"{screen}: \"{wanted}\" is said once", times(texts, wanted) == 1, f"said {texts}")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == APP:
            return app
    return None


def showing(text):
    """Whether survey-host's window still presents an object named or reading `text`."""
    app = application()
    if app is None:
        return False
    found = pyatspi.findDescendant(app, lambda o: o is not None and o.name == text)
    return found is not None


def checked(name):
    """Whether the radio button `name` is checked, or None when it is not found."""
    app = application()
    found = app and pyatspi.findDescendant(
        app, lambda o: o is not None and o.name == name and o.getRole() == pyatspi.ROLE_RADIO_BUTTON)
    return None if not found else found.getState().contains(pyatspi.STATE_CHECKED)


def cancels():
    try:
        with open(speechd_path, encoding="utf-8", errors="replace") as f:
            return sum(1 for line in f if "DATA:|CANCEL" in line)
    except FileNotFoundError:
        return 0


def window(longest=90.0):
    # Asked again until it shows: on a loaded machine the program can take a while to map its window,
    # and a search can come back empty while the window manager is still taking it in.
    deadline = time.monotonic() + longest
    while time.monotonic() < deadline:
        try:
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", APP],
                                 capture_output=True, text=True, timeout=10)
            ids = out.stdout.split()
            if ids:
                return ids[0]
        except subprocess.TimeoutExpired:
            pass
        time.sleep(0.5)
    return None


def end_panel(path, said):
    """The thank-you panel: each text once, still there after 4 s, closed by Esc."""
    said = said + settle()
    heard_once(f"{path}: thank-you panel", said, content["endTitle"])
    heard_once(f"{path}: thank-you panel", said, content["endDesc"])
    check(f"{path}: the thank-you panel does not say the program's name", times(said, APP) == 0, f"said {said}")
    # A person still listening: the panel stays until it is closed.
    time.sleep(4.0)
    check(f"{path}: the thank-you panel is still there after 4 s", showing(content["endTitle"]))
    press("Escape")
    gone = False
    for _ in range(30):
        if not showing(content["endTitle"]):
            gone = True
            break
        time.sleep(0.2)
    check(f"{path}: Esc closes the thank-you panel", gone)


def speech_cut_off(path, cancels_before, presses_before):
    """Every key pressed since then cut off what was being said (speech-dispatcher's CANCEL)."""
    cut, keys = cancels() - cancels_before, pressed - presses_before
    check(f"speech is cut off by keys ({path})", cut >= keys, f"{cut} cancels for {keys} key presses")


def main():
    wid = window()
    if not check("the window shows", wid is not None):
        return
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False, timeout=20)
    said = settle(longest=15.0, quiet=2.0, first=10.0)
    keys_before, presses_before = cancels(), pressed
    heard_once("first screen", said, APP)
    heard_once("first screen", said, content["homeTitle"])

    # Shift-Tab and Tab go round inside the dialog, as in desktop dialogs.
    said = press("shift+Tab")
    check("Shift-Tab from the first element goes round to a button", any("push button" in s for s in said),
          f"said {said}")
    said = press("Tab")
    check("Tab from the last element goes round to the title", times(said, content["homeTitle"]) == 1,
          f"said {said}")

    # The yes path.
    said = press("Tab")
    check("Tab reaches Yes", times(said, content["homeYesOption"]) == 1, f"said {said}")
    said = press("space")
    end_panel("yes path", said)
    speech_cut_off("yes path", keys_before, presses_before)

    # A new survey in the same window, and the no path.
    keys_before, presses_before = cancels(), pressed
    said = press("r")
    check("a new survey does not say the program's name again", times(said, APP) == 0, f"said {said}")
    heard_once("new survey", said, content["homeTitle"])
    said = press("Tab", "Tab")
    check("Tab Tab reaches No", times(said, content["homeNoOption"]) == 1, f"said {said}")
    said = press("space")
    heard_once("no panel", said, content["noPanelDesc"])
    check("a new screen does not say the program's name", times(said, APP) == 0, f"said {said}")
    said = press("Tab")
    options = [option["value"] for option in content["noPanelOption"]]
    check("Tab reaches an option", any(times(said, o) for o in options), f"said {said}")
    check(f"its place is counted among the options alone (1 of {len(options)})",
          any(f"1 of {len(options)}" in s for s in said), f"said {said}")
    option = next((o for o in options if times(said, o)), None)
    # KP_Enter is Orca's "where am I", and Enter's keypad twin activates in the window: Orca keeps it.
    said = press("KP_Enter")
    place = f"1 of {len(options)}"
    check(f"where am I (KP_Enter) says \"{place}\"", any(place in s for s in said), f"said {said}")
    check("the window does not act on a key Orca keeps (the option is not chosen)",
          option is not None and checked(option) is False, f"checked: {option and checked(option)}")
    said = press("space")
    check("Space on an option says \"selected\"", any("selected" in s and "not selected" not in s for s in said),
          f"said {said}")
    check("Space chose the option", option is not None and checked(option) is True)
    reached = False
    for _ in range(len(options) + 3):
        said = press("Tab")
        if times(said, content["submitText"]):
            reached = True
            break
    check("Tab reaches Submit", reached, f"said {said}")
    said = press("space")
    end_panel("no path", said)
    speech_cut_off("no path", keys_before, presses_before)
    # Only as the window first became active: not at screen changes, new surveys or the host's screen.
    check("the program's name is said once in all", times(speech.all, APP) == 1,
          f"said {times(speech.all, APP)} times")


try:
    main()
except Exception as error:  # a walk that cannot go on is one failed check, not a traceback alone
    check("the walk went on to its end", False, repr(error))
finish()
