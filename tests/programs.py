# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""The programs under test, as the test run names them in its environment:
SKYREND and PACEWELL, their paths; CALC_EMULATOR, the command that runs them
where they cannot run by themselves (wine, for the Windows build)."""

import os
import shlex

SKYREND = os.path.abspath(os.environ["SKYREND"])
PACEWELL = os.path.abspath(os.environ["PACEWELL"])
EMULATOR = shlex.split(os.environ.get("CALC_EMULATOR", ""))

# The Windows build: its console writes CRLF line ends.
WINDOWS = SKYREND.endswith(".exe")


def argv(program):
    """The command line that runs program."""
    return EMULATOR + [program]


def as_written(text):
    """The bytes the program writes for text, which is bytes with "\\n" line
    ends."""
    return text.replace(b"\n", b"\r\n") if WINDOWS else text
