# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""The committed table of character widths, utf8/widths.inc, is what
utf8/make_widths.py writes from the Unicode data installed here (Debian's
unicode-data, or the folder UNICODE_DATA names), where that data is of the
table's Unicode version; elsewhere the comparison is skipped, and says so,
since other data would rightly give another table."""

import os
import re
import subprocess
import sys
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPT = os.path.join(SOURCE, "utf8", "make_widths.py")
TABLE = os.path.join(SOURCE, "utf8", "widths.inc")
DATA = os.environ.get("UNICODE_DATA", "/usr/share/unicode")


def table_version():
    with open(TABLE, encoding="utf-8") as f:
        return re.search(r"characters of Unicode (\d+\.\d+\.\d+),", f.read()).group(1)


class Widths(unittest.TestCase):
    def test_table_is_what_the_script_writes(self):
        if not os.path.exists(os.path.join(DATA, "EastAsianWidth.txt")):
            self.skip(f"no Unicode data in {DATA} (on Debian: package unicode-data)")
        installed = subprocess.run([sys.executable, SCRIPT, "--data", DATA, "--version"], stdout=subprocess.PIPE,
                                   text=True, check=True).stdout.strip()
        if installed != table_version():
            self.skip(f"the data in {DATA} is of Unicode {installed}, the table of {table_version()}")
        written = subprocess.run([sys.executable, SCRIPT, "--data", DATA, "--output", "-"], stdout=subprocess.PIPE,
                                 check=True).stdout
        with open(TABLE, "rb") as f:
            self.assertEqual(written, f.read(), "utf8/widths.inc differs: run utf8/make_widths.py")

    def skip(self, reason):
        # ctest reports the test skipped when it sees this line.
        print(f"SKIPPED: the comparison of utf8/widths.inc with the Unicode data: {reason}")
        self.skipTest(reason)


if __name__ == "__main__":
    unittest.main()
