# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""The manual pages format without a warning, have the sections a console
tool's page has and name the project's version, CALC_VERSION, as --version
does."""

import os
import re
import subprocess
import unittest

VERSION = os.environ["CALC_VERSION"]
PAGES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "man")
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "INPUT", "BATCH MODE", "EXIT STATUS", "NOTES", "EXAMPLES",
            "SEE ALSO"]


def format_page(source):
    """Formats man(7) source as man would show it; returns (text, warnings)."""
    done = subprocess.run(["groff", "-man", "-Tutf8", "-ww"], input=source, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=dict(os.environ, LC_ALL="C.UTF-8"), check=True)
    # Bold and underline come as overstrikes: a character, a backspace, and
    # the character or an underscore.
    return re.sub(".\b", "", done.stdout.decode()), done.stderr.decode()


class ManualPages(unittest.TestCase):
    def test_pages(self):
        for name, extra in [("skyrend", ["KEYS"]), ("pacewell", ["KEYS"])]:
            with self.subTest(page=name), open(os.path.join(PAGES, name + ".1"), "rb") as f:
                source = f.read()
                text, warnings = format_page(source)
                self.assertEqual(warnings, "")
                headings = [line for line in text.splitlines() if line and not line[0].isspace()]
                for section in SECTIONS + extra:
                    self.assertIn(section, headings)
                self.assertIn(f"{name} - ", text)
                # The title line: name, section, date, source ("name
                # version", as the version text begins) and manual.
                title = re.search(r'^\.TH \S+ 1 \S+ "([^"]*)"', source.decode(), re.MULTILINE)
                self.assertEqual(title and title.group(1), f"{name} {VERSION}")


if __name__ == "__main__":
    unittest.main()
