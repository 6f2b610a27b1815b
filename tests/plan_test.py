# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""./check --plan, which configures each build and lists what would run and
what would be left out: a tool hidden from it is named in its summary, with
the Debian package that brings it, and --strict fails on it."""

import os
import re
import subprocess
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check")
GTEST_OFF = "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
TMUX_LINE = "  terminal tests (check): needs tmux; on Debian: package tmux"
GTEST_LINE = "  unit tests (check): needs GoogleTest; on Debian: package libgtest-dev"


def path_without(folder, hidden):
    """A PATH of one folder, made in folder, of links to every program on
    PATH but the one named hidden."""
    os.mkdir(folder)
    for place in os.environ["PATH"].split(os.pathsep):
        if not os.path.isdir(place):
            continue
        for name in os.listdir(place):
            link = os.path.join(folder, name)
            if name != hidden and not os.path.lexists(link) and os.access(os.path.join(place, name), os.X_OK):
                os.symlink(os.path.join(place, name), link)
    return folder


class Plan(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="plan-")
        cls.no_tmux = path_without(os.path.join(cls.folder.name, "bin"), "tmux")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def plan(self, arguments, path=None):
        """Runs ./check --plan with arguments; returns (status, lines)."""
        env = dict(os.environ, PATH=path or os.environ["PATH"])
        done = subprocess.run([CHECK, "--plan", *arguments], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, env=env, text=True, timeout=600)
        return done.returncode, done.stdout.splitlines()

    def test_a_hidden_tool_names_its_group(self):
        cases = [  # arguments, whether tmux is hidden, the lines that must be there
            ([GTEST_OFF, "check"], False, [GTEST_LINE]),
            (["check"], True, [TMUX_LINE]),
            ([GTEST_OFF, "check"], True, [GTEST_LINE, TMUX_LINE]),
        ]
        for arguments, hide, wanted in cases:
            with self.subTest(arguments=arguments, tmux_hidden=hide):
                status, lines = self.plan(arguments, self.no_tmux if hide else None)
                self.assertEqual(status, 0, "\n".join(lines))
                self.assertIn("  check: would be built and tested", lines)
                for line in wanted:
                    self.assertIn(line, lines)
                # Builds not asked for are listed, not counted.
                self.assertIn("  sanitize, on purpose: not asked for", lines)
                counted = [line for line in lines[lines.index("Would be left out:") + 1:-1]
                           if ", on purpose: " not in line]
                self.assertEqual(lines[-1], f"planned, {len(counted)} group{'s' * (len(counted) != 1)} left out")

    def test_strict_fails_on_a_group_left_out(self):
        status, lines = self.plan(["--strict", GTEST_OFF, "check"])
        self.assertEqual(status, 1)
        self.assertIn(GTEST_LINE, lines)
        self.assertTrue(re.fullmatch(r"failed: \d+ groups? left out \(--strict\)", lines[-1]), lines[-1])


if __name__ == "__main__":
    unittest.main()
