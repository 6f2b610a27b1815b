# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""The command line of both programs: --help, --version, the choice between
them and batch mode, and every argument that is not understood.

CALC_VERSION names the project's version."""

import os
import re
import subprocess
import tempfile
import unittest

from dialogue_test import MASS, sky_pass
from programs import PACEWELL, SKYREND, WINDOWS, argv, as_written

VERSION = os.environ["CALC_VERSION"]
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


# Each program's synopsis, the lines of the usage text before the one of
# help and version joined, and what only that program's usage text has.
SYNOPSES = {
    "skyrend": "Usage: skyrend [-b | --batch [-a | --append] [-f LIST | --fields LIST] [-d C | --separator C] "
               "[--decimal-mark M] [-j N | --jobs N] [FILE...]]",
    "pacewell": "Usage: pacewell [-b | --batch [-a | --append] [-c WHAT | --compute WHAT] [-f LIST | --fields LIST] "
                "[-d C | --separator C] [--decimal-mark M] [-j N | --jobs N] [FILE...]]",
}
OPTIONS = {"skyrend": ("  skyrend --batch --fields mass_kg,radius_km ",),
           "pacewell": ("-c, --compute WHAT", "must be 1, 2 or 3", "  pacewell --batch --compute speed --fields ")}

NOT_A_LIST = "is not a list of field numbers and names, as in 2,3"
SKY = "the mass and the radius"


def name(program):
    return os.path.basename(program).removesuffix(".exe")


class Options(unittest.TestCase):
    def run_with(self, program, arguments, data=b"5.972e24 6371\n"):
        """Runs program with arguments and data in a file on standard input.
        Returns (status, output, errors, whether any of the input was read)."""
        with tempfile.TemporaryFile() as stdin:
            stdin.write(data)
            stdin.seek(0)
            done = subprocess.run(argv(program) + arguments, stdin=stdin, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, start_new_session=True, timeout=60)
            # The file's offset is shared with the program's standard input.
            read = os.lseek(stdin.fileno(), 0, os.SEEK_CUR) != 0
        return done.returncode, done.stdout, done.stderr, read

    def test_help(self):
        spellings = [["-h"], ["--help"], ["--version", "--help"], ["-b", "-h"], ["--help", "--batch", "--"]]
        if WINDOWS:
            spellings.append(["/?"])
        for program in (SKYREND, PACEWELL):
            for arguments in spellings:
                with self.subTest(program=name(program), arguments=arguments):
                    status, out, err, read = self.run_with(program, arguments)
                    self.assertEqual((status, err, read), (0, b"", False))
                    text = out.decode().replace("\r\n", "\n")
                    # The synopsis, wrapped, up to the line of help and version.
                    synopsis, _, rest = text.partition(f"\n       {name(program)} -h | --help | --version\n\n")
                    self.assertEqual(" ".join(synopsis.split()), SYNOPSES[name(program)], text)
                    for option in OPTIONS[name(program)] + (
                            "-b, --batch", "-a, --append", "-f, --fields LIST", "-d, --separator C",
                            "--decimal-mark M", "-j, --jobs N", "-h, --help", "--version",
                            f"  {name(program)}\n", f"  {name(program)} --batch < ",
                            f"  {name(program)} --batch --append "):
                        self.assertIn(option, rest)
                    # How to end the dialogue, with the platform's keys, and
                    # the exit statuses, last.
                    keys = "Ctrl-Z and then Enter" if WINDOWS else "Ctrl-D"
                    self.assertRegex(text, f"\nTo end the dialogue, press {keys} .*, or Ctrl-C\\.\n")
                    self.assertRegex(text, "\n\nExit status:\n  0  .*\n  1  .*\n(     .*\n)*  2  [^\n]*\n$")
                    self.assertEqual("/?" in text, WINDOWS)

    def test_help_fits_80_columns(self):
        # Every spelling of help, since the platform's own (/?) could be
        # given a text of its own; an 80-column terminal or Windows console
        # would wrap a longer line.
        spellings = [["-h"], ["--help"]] + ([["/?"]] if WINDOWS else [])
        for program in (SKYREND, PACEWELL):
            for arguments in spellings:
                with self.subTest(program=name(program), arguments=arguments):
                    status, out, err, read = self.run_with(program, arguments)
                    self.assertEqual((status, err, read), (0, b"", False))
                    lines = out.decode("ascii").replace("\r\n", "\n").split("\n")
                    self.assertGreater(len(lines), 40)
                    self.assertEqual([line for line in lines if len(line) > 80], [])

    def test_version(self):
        # The lines the GNU Coding Standards ask for: name and version, then
        # the copyright holders (those of LICENSE), the licence and the
        # absence of warranty.
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            holders = re.search(r"^Copyright \(c\) (.+)$", f.read(), re.MULTILINE).group(1)
        self.assertEqual(holders, "2026 The skyrend and pacewell authors")
        for program in (SKYREND, PACEWELL):
            text = (f"{name(program)} {VERSION}\n"
                    f"Copyright (C) {holders}\n"
                    "License MIT <https://opensource.org/license/mit>\n"
                    "This is free software: you are free to change and redistribute it.\n"
                    "There is NO WARRANTY, to the extent permitted by law.\n")
            for arguments in (["--version"], ["--batch", "--version"], ["--version", "--"],
                              ["--version", "-b", "extra"], ["-b", "-a", "--version", "-"]):
                with self.subTest(program=name(program), arguments=arguments):
                    self.assertEqual(self.run_with(program, arguments), (0, as_written(text.encode()), b"", False))

    def test_arguments_not_understood(self):
        cases = [  # the arguments, the one named, whether as an option
            (["--bogus"], "--bogus", True),
            (["bodies.txt"], "bodies.txt", False),
            (["5.972e24"], "5.972e24", False),
            (["-x"], "-x", True),
            (["-"], "-", False),
            (["--hel"], "--hel", True),
            (["--batch=yes"], "--batch=yes", True),
            (["-hb"], "-hb", True),
            (["--help", "--bogus"], "--bogus", True),
            (["--bogus", "--help"], "--bogus", True),
            (["--version", "extra"], "extra", False),
            (["bodies.txt", "--bogus", "-b"], "--bogus", True),
            (["-b", "--bogus", "bodies.txt"], "--bogus", True),
            (["--", "--help"], "--help", False),
            (["--", "--"], "--", False),
            (["--\x1b[2J"], "--\\x1B[2J", True),
            (["\u200b"], "\\u{200B}", False),
            (["--batch\u202e"], "--batch\\u{202E}", True),
            (["-b\u00a0"], "-b\\u{00A0}", True),
        ]
        if not WINDOWS:
            cases.append((["/?"], "/?", False))
        for program in (SKYREND, PACEWELL):
            for arguments, named, option in cases:
                with self.subTest(program=name(program), arguments=arguments):
                    status, out, err, read = self.run_with(program, arguments)
                    what = "unknown option" if option else "unexpected argument"
                    self.assertEqual(err, as_written(
                        f"{name(program)}: {what} '{named}'; see '{name(program)} --help'\n".encode()))
                    self.assertEqual((status, out, read), (2, b"", False))

    def test_what_needs_batch_mode_and_field_lists(self):
        with tempfile.NamedTemporaryFile(suffix=".csv") as existing:
            there = existing.name
            hint = "; to read a file, use --batch FILE"
            cases = [  # the arguments, the message before "; see ..."
                ([there], f"unexpected argument '{there}'{hint}"),
                (["-a", there], f"'-a' works with --batch only"),
                (["nowhere.csv", "-a"], "unexpected argument 'nowhere.csv'"),
                (["--", there], f"unexpected argument '{there}'{hint}"),
                (["-"], "unexpected argument '-'"),
                (["--append"], "'--append' works with --batch only"),
                (["-f", "2,3"], "'-f' works with --batch only"),
                (["-f2,3"], "'-f2,3' works with --batch only"),
                (["--fields=2,3", "-b", "--bogus"], "unknown option '--bogus'"),
                (["-b", "-f"], "'-f' needs a list of fields, as in -f 2,3"),
                (["-b", "--fields"], "'--fields' needs a list of fields, as in -f 2,3"),
                (["-b", "-f", "2,,x"], f"field list '2,,x' {NOT_A_LIST}"),
                (["-b", "-f", "0,1"], f"field list '0,1' {NOT_A_LIST}"),
                (["-b", "-f", "3-2"], f"field list '3-2' {NOT_A_LIST}"),
                (["-b", "-f", "2,,3"], f"field list '2,,3' {NOT_A_LIST}"),
                (["-b", "-f", "mass,"], f"field list 'mass,' {NOT_A_LIST}"),
                (["-b", "-f", "2"], f"field list '2' names 1 field, but skyrend takes 2: {SKY}"),
                (["-b", "-f", "-3"], f"field list '-3' names 1 field, but skyrend takes 2: {SKY}"),
                (["-b", "-f", "1-3"], f"field list '1-3' names 3 fields, but skyrend takes 2: {SKY}"),
                (["-b", "--fields", "1,2,3"], f"field list '1,2,3' names 3 fields, but skyrend takes 2: {SKY}"),
                (["-b", "-f", "mass,radius,x,y"],
                 f"field list 'mass,radius,x,y' names 4 fields, but skyrend takes 2: {SKY}"),
                (["-b", "-f", "2,2"], "field list '2,2' names a field twice"),
                (["-b", "-f", "mass_kg,mass_kg"], "field list 'mass_kg,mass_kg' names a field twice"),
                (["-b", "-f", "7", "--bogus"], f"field list '7' names 1 field, but skyrend takes 2: {SKY}"),
                (["-b", "--bogus", "-f", "7"], "unknown option '--bogus'"),
            ]
            for arguments, what in cases:
                with self.subTest(arguments=arguments):
                    status, out, err, read = self.run_with(SKYREND, arguments)
                    self.assertEqual(err, as_written(f"skyrend: {what}; see 'skyrend --help'\n".encode()))
                    self.assertEqual((status, out, read), (2, b"", False))

    def test_compute_separator_and_decimal_mark_refused(self):
        separator = "tab, space or one ASCII punctuation character other than '\"', '.', '+', '-' and '#'"
        cases = [  # the program, the arguments, the message before "; see ..."
            (PACEWELL, ["-c", "speed"], "'-c' works with --batch only"),
            (PACEWELL, ["--compute=time", "-"], "'--compute=time' works with --batch only"),
            (PACEWELL, ["-c", "x"], "'-c' works with --batch only"),
            (SKYREND, ["-d", ";"], "'-d' works with --batch only"),
            (PACEWELL, ["--separator=tab"], "'--separator=tab' works with --batch only"),
            (SKYREND, ["--decimal-mark", ",", "bodies.csv"], "'--decimal-mark' works with --batch only"),
            (PACEWELL, ["--help", "--decimal-mark=,"], "'--decimal-mark=,' works with --batch only"),
            (PACEWELL, ["-b", "-c"], "'-c' needs what to compute, as in -c speed"),
            (PACEWELL, ["-b", "--compute"], "'--compute' needs what to compute, as in -c speed"),
            (PACEWELL, ["-b", "-c", "velocity"], "'-c' takes speed, distance or time, not 'velocity'"),
            (PACEWELL, ["-b", "-cSpeed"], "'-c' takes speed, distance or time, not 'Speed'"),
            (PACEWELL, ["-b", "--compute=", "-"], "'--compute' takes speed, distance or time, not ''"),
            (SKYREND, ["-b", "-d"], "'-d' needs a separator, as in -d ';'"),
            (SKYREND, ["-b", "--separator"], "'--separator' needs a separator, as in -d ';'"),
            (SKYREND, ["-b", "-d", "."], f"'-d' takes {separator}, not '.'"),
            (PACEWELL, ["-b", "-dx"], f"'-d' takes {separator}, not 'x'"),
            (SKYREND, ["-b", "--separator=\t"], f"'--separator' takes {separator}, not '\\t'"),
            (SKYREND, ["-b", "--separator", "tabs"], f"'--separator' takes {separator}, not 'tabs'"),
            (SKYREND, ["-b", "-d", "\u00a7"], f"'-d' takes {separator}, not '\u00a7'"),
            (SKYREND, ["-b", "--decimal-mark"], "'--decimal-mark' needs a decimal mark, as in --decimal-mark ,"),
            (PACEWELL, ["-b", "--decimal-mark", ";"], "'--decimal-mark' takes '.' or ',', not ';'"),
            (SKYREND, ["-b", "--decimal-mark=,."], "'--decimal-mark' takes '.' or ',', not ',.'"),
            (SKYREND, ["-b", "--decimal-mark,"], "unknown option '--decimal-mark,'"),
            # Only pacewell computes more than one thing.
            (SKYREND, ["-b", "-c", "speed"], "unknown option '-c'"),
            (SKYREND, ["-b", "--compute=speed"], "unknown option '--compute=speed'"),
            (SKYREND, ["-c", "speed"], "unknown option '-c'"),
            # The list's size, judged with --compute wherever it stands.
            (PACEWELL, ["-b", "-f", "1,2"],
             "field list '1,2' names 2 fields, but pacewell takes 3: the choice and the two inputs"),
            (PACEWELL, ["-b", "-c", "speed", "-f", "1,2,3"],
             "field list '1,2,3' names 3 fields, but pacewell takes 2: the distance and the time"),
            (PACEWELL, ["-b", "-f", "1,2,3", "-c", "distance"],
             "field list '1,2,3' names 3 fields, but pacewell takes 2: the speed and the time"),
            (PACEWELL, ["-b", "--fields=t", "--compute", "time"],
             "field list 't' names 1 field, but pacewell takes 2: the distance and the speed"),
            (PACEWELL, ["-b", "-f", "1,2", "-c", "x"], "'-c' takes speed, distance or time, not 'x'"),
        ]
        for program, arguments, message in cases:
            with self.subTest(program=name(program), arguments=arguments):
                self.assertEqual(self.run_with(program, arguments),
                                 (2, b"", as_written(f"{name(program)}: {message}; see '{name(program)} --help'\n"
                                                     .encode()), False))

    def test_jobs(self):
        # A number of jobs from 1 to 64, only with batch mode; anything else
        # is refused before anything is read.
        for arguments in (["-b", "-j", "1"], ["--batch", "--jobs", "64"], ["-j", "08", "-b"], ["-b", "-j3"],
                          ["-b", "--jobs=2"]):
            with self.subTest(arguments=arguments):
                self.assertEqual(self.run_with(SKYREND, arguments), (0, as_written(b"11.1824\n"), b"", True))
        for arguments, message in [
                (["-b", "-j", "0"], "number of jobs '0' is not a number from 1 to 64"),
                (["-b", "-j", "65"], "number of jobs '65' is not a number from 1 to 64"),
                (["-b", "--jobs", "4x"], "number of jobs '4x' is not a number from 1 to 64"),
                (["-b", "-j", "-1"], "number of jobs '-1' is not a number from 1 to 64"),
                (["-b", "-j", "+4"], "number of jobs '+4' is not a number from 1 to 64"),
                (["-b", "-j", "99999999999999999999"],
                 "number of jobs '99999999999999999999' is not a number from 1 to 64"),
                (["-b", "-j", ""], "number of jobs '' is not a number from 1 to 64"),
                (["-b", "-j0"], "number of jobs '0' is not a number from 1 to 64"),
                (["-b", "--jobs="], "number of jobs '' is not a number from 1 to 64"),
                (["-b", "-j"], "'-j' needs a number of jobs, as in -j 4"),
                (["-b", "--jobs"], "'--jobs' needs a number of jobs, as in -j 4"),
                (["--help", "-b", "-j", "0"], "number of jobs '0' is not a number from 1 to 64"),
                (["--help", "-j", "0"], "'-j' works with --batch only"),
                (["-j", "4"], "'-j' works with --batch only"),
                (["--jobs=4", "--"], "'--jobs=4' works with --batch only")]:
            with self.subTest(arguments=arguments):
                self.assertEqual(self.run_with(PACEWELL, arguments),
                                 (2, b"", as_written(f"pacewell: {message}; see 'pacewell --help'\n".encode()), False))

    def test_modes(self):
        for arguments, expected in [([], sky_pass("11.1824") + MASS), (["--"], sky_pass("11.1824") + MASS),
                                    (["-b"], b"11.1824\n"), (["--batch"], b"11.1824\n"),
                                    (["--batch", "--"], b"11.1824\n"), (["-b", "--batch"], b"11.1824\n"),
                                    (["-b", "-"], b"11.1824\n"), (["-b", "--", "-"], b"11.1824\n"),
                                    (["-b", "-a"], b"5.972e24 6371 11.1824\n"),
                                    (["-b", "-f", "2,1"], b"1.19295e-20\n"),
                                    (["-b", "-f2,1"], b"1.19295e-20\n"), (["-b", "--fields=1-2"], b"11.1824\n"),
                                    (["-b", "--fields", "1,2", "--append", "-", "-"], b"5.972e24 6371 11.1824\n")]:
            with self.subTest(arguments=arguments):
                self.assertEqual(self.run_with(SKYREND, arguments)[:3], (0, as_written(expected), b""))

    @unittest.skipIf(WINDOWS, "POSIX devices")
    def test_a_failed_write_of_the_help_is_reported(self):
        for arguments in (["--help"], ["--version"]):
            with self.subTest(arguments=arguments), open("/dev/full", "wb") as full:
                done = subprocess.run(argv(SKYREND) + arguments, stdin=subprocess.DEVNULL, stdout=full,
                                      stderr=subprocess.PIPE, timeout=60)
                self.assertEqual((done.returncode, done.stderr), (1, b"skyrend: cannot write to standard output: No space left on device\n"))


if __name__ == "__main__":
    unittest.main()
