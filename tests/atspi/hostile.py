#!/usr/bin/python3
"""Calls every method of every interface survey-host's objects offer, with hostile arguments, over raw
D-Bus (no client library to tidy them up), while the survey moves from screen to screen.

usage: hostile.py CONTENT.json [APPLICATION]

Negative, huge and unknown numbers, stale objects (kept from screens that have gone), paths that never
were, and calls sent while a click changes the screen. A call may be refused with an error; it may not go
unanswered, and the program must still answer at the end. Prints one line per check and, last,
"checks: P passed, F failed"; exits 1 on a failure.
"""

import itertools
import json
import sys

from gi.repository import Gio, GLib

import checks
from checks import check, report, wait

APP = sys.argv[2] if len(sys.argv) > 2 else "survey-host"
PREFIX = "org.a11y.atspi."
INT_MIN, INT_MAX, UINT_MAX = -2**31, 2**31 - 1, 2**32 - 1
VALUES = {
    "i": [-1, INT_MIN, INT_MAX, 0, 3, -2],
    "u": [99, UINT_MAX, 0, 3, 2**31],
    "b": [True, False],
    "s": ["", "x" * 10000, "font-family"],
}
# Methods a client may call on any object, with their arguments' types. Clicks (DoAction with a valid
# index) are the walk's own; the table offers only the indices no action has.
METHODS = {
    "Accessible": {
        "GetChildAtIndex": "i", "GetChildren": "", "GetIndexInParent": "", "GetRelationSet": "",
        "GetRole": "", "GetRoleName": "", "GetLocalizedRoleName": "", "GetState": "", "GetAttributes": "",
        "GetApplication": "", "GetInterfaces": "",
    },
    "Component": {
        "Contains": "iiu", "GetAccessibleAtPoint": "iiu", "GetExtents": "u", "GetPosition": "u",
        "GetSize": "", "GetLayer": "", "GetMDIZOrder": "", "GrabFocus": "", "GetAlpha": "",
        "SetExtents": "iiiiu", "SetPosition": "iiu", "SetSize": "ii", "ScrollTo": "u", "ScrollToPoint": "uii",
    },
    "Action": {
        "GetDescription": "i", "GetName": "i", "GetLocalizedName": "i", "GetKeyBinding": "i",
        "GetActions": "", "DoAction": "i",
    },
    "Text": {
        "GetStringAtOffset": "iu", "GetText": "ii", "SetCaretOffset": "i", "GetTextBeforeOffset": "iu",
        "GetTextAtOffset": "iu", "GetTextAfterOffset": "iu", "GetCharacterAtOffset": "i",
        "GetAttributeValue": "is", "GetAttributes": "i", "GetDefaultAttributes": "",
        "GetCharacterExtents": "iu", "GetOffsetAtPoint": "iiu", "GetNSelections": "", "GetSelection": "i",
        "AddSelection": "ii", "RemoveSelection": "i", "SetSelection": "iii", "GetRangeExtents": "iiu",
        "GetBoundedRanges": "iiiiuuu", "GetAttributeRun": "ib", "GetDefaultAttributeSet": "",
        "ScrollSubstringTo": "iiu", "ScrollSubstringToPoint": "iiuii",
    },
    # Application.GetLocale is left out: at-spi2-atk never answers it, whatever the toolkit.
    "Application": {"GetApplicationBusAddress": ""},
    "Collection": {"GetActiveDescendant": ""},
    "Image": {"GetImageExtents": "u", "GetImagePosition": "u", "GetImageSize": ""},
    "Selection": {
        "GetSelectedChild": "i", "SelectChild": "i", "DeselectSelectedChild": "i", "IsChildSelected": "i",
        "SelectAll": "", "ClearSelection": "", "DeselectChild": "i",
    },
    "Value": {"SetCurrentValue": "d"},
    "EditableText": {
        "SetTextContents": "s", "InsertText": "isi", "CopyText": "ii", "CutText": "ii", "DeleteText": "ii",
        "PasteText": "i",
    },
}
VALUES["d"] = [float("nan"), -1e308, 1e308]
# Collection's matches, with rules that name unknown states, roles and match types and ask for no limit.
RULE = "(aiia{ss}iaiiasib)"
COLLECTION_CALLS = [
    ("GetMatches", f"({RULE}uib)", [(([-1, INT_MAX], 99, {"": ""}, 7, [INT_MIN], 99, ["x"], 99, True),
                                     UINT_MAX, INT_MIN, True)]),
    ("GetMatches", f"({RULE}uib)", [(([], 0, {}, 0, [], 0, [], 0, False), 0, 0, False)]),
    ("GetMatchesTo", f"(o{RULE}uubib)", []),
    ("GetMatchesFrom", f"(o{RULE}uuib)", []),
]

def connect():
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), 0, -1).unpack()[0]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags)


bus = connect()
unanswered = []
calls = 0


def call(name, path, interface, method, args=None, timeout=10000):
    """The reply's values, or None when the call is refused with an error; a call left without an answer
    (the program gone or hung) is noted."""
    global calls
    calls += 1
    try:
        return bus.call_sync(name, path, interface, method, args, None, 0, timeout).unpack()
    except GLib.Error as error:
        remote = Gio.DBusError.get_remote_error(error) or ""
        if remote in ("org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.ServiceUnknown",
                      "org.freedesktop.DBus.Error.Disconnected") or \
                error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT) or \
                error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.CLOSED):
            unanswered.append(f"{path} {interface}.{method}{args}: {remote or error.message}")
        return None


def send(name, path, interface, method, args):
    """A call whose answer nobody waits for: the calls after it reach the program while it acts on it."""
    bus.call(name, path, interface, method, args, None, 0, 10000, None, None)


def atspi(name, path, interface, method, args=None):
    return call(name, path, PREFIX + interface, method, args)


def find_application():
    root = atspi("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", "Accessible", "GetChildren")
    for name, path in (root[0] if root else []):
        got = call(name, path, "org.freedesktop.DBus.Properties", "Get",
                   GLib.Variant("(ss)", (PREFIX + "Accessible", "Name")))
        if got and got[0] == APP:
            return name, path
    return None


def tree(name, path, depth=0):
    """Every object under `path`, as (path, role, name)."""
    found = []
    role = atspi(name, path, "Accessible", "GetRole")
    label = call(name, path, "org.freedesktop.DBus.Properties", "Get",
                 GLib.Variant("(ss)", (PREFIX + "Accessible", "Name")))
    found.append((path, role[0] if role else None, label[0] if label else None))
    children = atspi(name, path, "Accessible", "GetChildren")
    if children and depth < 8:
        for _, child in children[0]:
            found += tree(name, child, depth + 1)
    return found


def argument_rows(signature):
    pools = [VALUES[c] for c in signature]
    if not pools:
        return [()]
    product = list(itertools.product(*pools))
    if len(product) <= 64:
        return product
    # Too many together: each value of each argument at least once, beside the others' in turn.
    width = max(len(p) for p in pools)
    return [tuple(p[(k + shift * i) % len(p)] for i, p in enumerate(pools))
            for shift in range(3) for k in range(width)]


def hammer(name, path):
    """The whole table on one object; answers the number of calls made."""
    before = calls
    interfaces = atspi(name, path, "Accessible", "GetInterfaces")
    offered = [i[len(PREFIX):] for i in (interfaces[0] if interfaces else []) if i.startswith(PREFIX)]
    # Interfaces the object does not offer are asked too: they must be refused, not break anything.
    for interface in sorted(set(offered) | {"Text", "Action", "Component"}):
        for method, signature in METHODS.get(interface, {}).items():
            for row in argument_rows(signature):
                if method == "DoAction" and row and 0 <= row[0] < 1:
                    continue
                atspi(name, path, interface, method, GLib.Variant(f"({signature})", row) if signature else None)
        call(name, path, "org.freedesktop.DBus.Properties", "GetAll", GLib.Variant("(s)", (PREFIX + interface,)))
        call(name, path, "org.freedesktop.DBus.Properties", "Get",
             GLib.Variant("(ss)", (PREFIX + interface, "NoSuchProperty")))
    for method, signature, rows in COLLECTION_CALLS:
        for row in rows:
            atspi(name, path, "Collection", method, GLib.Variant(signature, row))
    # Calls of the wrong shape: missing and extra arguments, and a method no interface has.
    atspi(name, path, "Text", "GetStringAtOffset", None)
    atspi(name, path, "Text", "GetText", GLib.Variant("(iii)", (0, 1, 2)))
    atspi(name, path, "Accessible", "NoSuchMethod")
    call(name, path, "org.freedesktop.DBus.Introspectable", "Introspect")
    return calls - before


def phase(what, name, objects):
    global unanswered
    unanswered = []
    made = sum(hammer(name, path) for path, _, _ in objects)
    check(f"{what}: {made} hostile calls on {len(objects)} objects, each answered",
          not unanswered, "; ".join(unanswered[:5]))


def wait_for(what, found, timeout=15.0):
    """found()'s answer; only a wait that runs out is counted."""
    value = wait(found, timeout, pause=0.05)
    if not value:
        check(what, False, f"not within {timeout:.0f} s")
    return value


def main():
    content = json.load(open(sys.argv[1], encoding="utf-8"))
    app = wait_for("the application is on the bus", find_application)
    if not app:
        return
    name, root = app

    def screen_with(text):
        return lambda: (objects := tree(name, root)) and any(label == text for _, _, label in objects) and objects

    home = wait_for("the home screen", screen_with(content["homeTitle"]))
    if not home:
        return
    heading = next(path for path, role, label in home if label == content["homeTitle"] and role == 83)
    text = atspi(name, heading, "Text", "GetStringAtOffset", GLib.Variant("(iu)", (-1, 99)))
    check("a negative offset of an unknown granularity is refused", text == ("", -1, -1), str(text))
    first_word = content["homeTitle"].split(" ")[0]
    legacy = atspi(name, heading, "Text", "GetTextAtOffset", GLib.Variant("(iu)", (1, 1)))  # word start
    check("the legacy call answers the word at an offset", legacy and legacy[0].strip() == first_word and
          legacy[1] == 0, str(legacy))
    phase("home screen", name, home)
    never = [(root.rsplit("/", 1)[0] + "/4294967295", None, None), ("/org/a11y/atspi/accessible/x", None, None),
             ("/", None, None)]
    phase("paths that never were", name, never)

    # A click that changes the screen, and the old screen's objects called while it does.
    no = next(path for path, _, label in home if label == content["homeNoOption"])
    send(name, no, PREFIX + "Action", "DoAction", GLib.Variant("(i)", (0,)))
    phase("the home screen while it goes", name, home)
    follow = wait_for("the follow-up screen", screen_with(content["noPanelDesc"]))
    if not follow:
        return
    phase("the follow-up screen, the home screen's objects stale", name, follow + home)

    option = next(path for path, _, label in follow if label == content["noPanelOption"][0]["value"])
    send(name, option, PREFIX + "Action", "DoAction", GLib.Variant("(i)", (0,)))
    phase("the follow-up while an option is chosen", name, follow)
    submit = next(path for path, _, label in follow if label == content["submitText"])
    send(name, submit, PREFIX + "Action", "DoAction", GLib.Variant("(i)", (0,)))
    # The end screen closes by itself soon after: the calls run on while it goes.
    end = wait_for("the end screen", screen_with(content["endTitle"]))
    if end:
        phase("the end screen while it closes, the follow-up's objects stale", name, end + follow)
    wait_for("the survey closes", lambda: not any(label == content["endTitle"] for _, _, label in tree(name, root)))
    phase("every object seen, all stale, after the survey closed", name, home + follow + (end or []))
    alive = atspi(name, root, "Accessible", "GetRole")
    check("the program still answers", alive is not None)


if __name__ == "__main__":
    try:
        main()
    finally:
        report()
    sys.exit(1 if checks.failed else 0)
