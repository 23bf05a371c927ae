"""What the real-client checks share: counted checks, the closing "checks: P passed, F failed" line the
stage reads, and waiting for the application's objects to show on the bus.

Imported by the scripts beside it, and by bench/atspi/long_list.py by path. Needs no client library:
the raw D-Bus script uses it too.
"""

import sys
import time

from gi.repository import GLib

passed = 0
failed = 0


def check(what, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print(f"ok: {what}")
    else:
        failed += 1
        print(f"FAILED: {what}" + (f": {detail}" if detail else ""))
    return ok


def report():
    print(f"checks: {passed} passed, {failed} failed")


def finish():
    report()
    sys.exit(1 if failed else 0)


def turn():
    """Runs what is pending on the main context: the bus's events come in through it."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait(found, timeout, pause=0.02):
    """found()'s first true answer within `timeout` seconds, or None. An object that leaves the tree
    while it is read raises; that counts as not found yet."""
    deadline = time.monotonic() + timeout
    while True:
        turn()
        try:
            value = found()
        except Exception:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(pause)


def wait_for(what, found, timeout):
    """As wait(), counted as a check either way."""
    value = wait(found, timeout)
    if value:
        check(what, True)
    else:
        check(what, False, f"not within {timeout:.0f} s")
    return value


def dialog_of_application(name):
    """The dialog in the named application's first frame, or None."""
    import pyatspi  # here only: the raw D-Bus script has no client library

    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name and app.childCount:
            for child in app[0]:
                if child.getRole() == pyatspi.ROLE_DIALOG:
                    return child
    return None
