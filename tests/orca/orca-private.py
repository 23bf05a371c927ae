#!/usr/bin/python3
# Runs the installed Orca for this test session alone: it neither refuses to start because some other
# Orca runs on the machine (that one is on other buses) nor takes the name another Orca looks for, and
# its debug file is written line by line, so nothing is lost when it is killed. It speaks objects'
# positions.
#
#   orca-private.py ORCA-OPTIONS...
import builtins
import importlib.machinery
import sys
import types

# The launcher script as a module of our own, so its functions can be replaced before it runs.
loader = importlib.machinery.SourceFileLoader("orca_launcher", "/usr/bin/orca")
launcher = types.ModuleType("orca_launcher")
launcher.__file__ = loader.path
loader.exec_module(launcher)

# Places in groups are said as focus moves ("1 of 4"), as a user may choose; the first run's settings
# are written from these defaults.
launcher.settings.enablePositionSpeaking = True
launcher.otherOrcas = lambda: []
launcher.setProcessName = lambda name: False
launcher.open = lambda path, mode="r", *args, **kwargs: builtins.open(path, mode, 1, *args, **kwargs)
sys.exit(launcher.main())
