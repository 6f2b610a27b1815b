# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""The dialogues of both programs through pipes, compared byte for byte.

The programs run in a session of their own, so they have no controlling
terminal and skyrend's pause returns at once, as under cron or CI."""

import os
import random
import select
import shlex
import subprocess
import tempfile
import time
import unittest

from programs import PACEWELL, SKYREND, WINDOWS, argv, as_written

MASS = b"To calculate escape velocity (km/s), enter body mass (kg) and press enter: \n"
RADIUS = b"To calculate escape velocity (km/s), enter planet radius (km) and press enter: \n"
PAUSE = b"\n\nPress enter to recalculate."

MENU = b"Type 1 (speed), 2 (distance) or 3 (time) and press enter: "
ROWS = {
    "speed": (b"To get speed (m/s), enter distance (m), and press enter: ",
              b"To get speed (m/s), enter time (s), and press enter: ", b"Speed (m/s) is: "),
    "distance": (b"To get distance (m), enter speed (m/s), and press enter: ",
                 b"To get distance (m), enter time (s), and press enter: ", b"Distance (m) is: "),
    "time": (b"To get time (s), enter distance (m), and press enter: ",
             b"To get time (s), enter speed (m/s), and press enter: ", b"Time (s) is: "),
}


def run(program, data, env=None, stdout=subprocess.PIPE):
    """Runs program on data without a terminal; returns (status, output)."""
    done = subprocess.run(argv(program), input=data, stdout=stdout, stderr=subprocess.PIPE,
                          start_new_session=True, timeout=60,
                          env=dict(os.environ, **(env or {})))
    return done.returncode, done.stdout


def sky_pass(printed):
    return MASS + RADIUS + b"\nEscape velocity is: " + printed.encode() + b" km/s" + PAUSE


def pace_pass(row, printed):
    first, second, label = ROWS[row]
    return MENU + b"\n" + first + second + b"\n" + label + printed.encode() + b"\n\n"


class Dialogue(unittest.TestCase):
    program = None

    def dialogue(self, data, expected, env=None, program=None):
        """Runs the program (by default the class's) on data; it must write
        expected and end with status 0."""
        status, out = run(program or self.program, data, env)
        self.assertEqual(out, as_written(expected))
        self.assertEqual(status, 0)


class Skyrend(Dialogue):
    program = SKYREND

    def test_escape_velocities(self):
        cases = [  # mass (kg), radius (km), printed (km/s)
            ("5.972e24", "6371", "11.1824"),
            ("7.342e22", "1737.4", "2.3743"),
            ("1.989e30", "696340", "617.283"),
            ("0", "6371", "0"),
            ("0", "0.001", "0"),
            # Rounded to single precision at the three points only; worked
            # wholly in double this would print 11.6017.
            ("1.009e24", "1000", "11.6018"),
            ("5.972e24", "0", "inf"),
            ("3.4e38", "1e-38", "inf"),
            ("0", "0", "-nan"),
            ("-5", "5", "-nan"),
            ("-5.972e24", "6371", "-nan"),
            ("5.972e24", "-6371", "-nan"),
            ("-5.972e24", "-6371", "11.1824"),
        ]
        # Both numbers on one line: the second prompt takes the second number
        # without a further wait.
        data = "".join(f"{m} {r}\n" for m, r, _ in cases).encode()
        self.dialogue(data, b"".join(sky_pass(p) for _, _, p in cases) + MASS)

    def test_one_number_a_line(self):
        self.dialogue(b"5.972e24\n6371\n7.342e22\n\n\n  1737.4\n",
                      sky_pass("11.1824") + sky_pass("2.3743") + MASS)

    def test_non_numbers_bring_the_same_prompt_back(self):
        # Each refused line is dropped whole; the number after it is read.
        data = b"abc\n- 5\n1e39\nx 5.972e24\n5.972e24\n.\n-1e39 6371\ne5\n6371\n"
        self.dialogue(data, MASS * 5 + RADIUS * 4 + b"\nEscape velocity is: 11.1824 km/s" + PAUSE + MASS)

    def test_rest_of_line_after_a_number_goes_to_the_next_read(self):
        self.dialogue(b"5.972e24\n6371xyz\n7.342e22 1737.4\n",
                      sky_pass("11.1824") + MASS + sky_pass("2.3743") + MASS)

    def test_end_of_input(self):
        for data, expected in [(b"", MASS), (b"5.972e24", MASS + RADIUS), (b"5.972e24 6371", sky_pass("11.1824") + MASS),
                               (b"5.972e24\nabc", MASS + RADIUS), (b"5.972e24 1e", MASS + RADIUS)]:
            with self.subTest(data=data):
                self.dialogue(data, expected)

    @unittest.skipIf(WINDOWS, "POSIX locales")
    def test_the_decimal_point_is_a_full_stop_whatever_the_locale(self):
        with tempfile.TemporaryDirectory() as locales:
            made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                                   os.path.join(locales, "de_DE.UTF-8")],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
            if made > 1 or not os.path.isdir(os.path.join(locales, "de_DE.UTF-8")):
                self.skipTest("cannot make a German locale here (localedef and locale sources missing)")
            env = {"LOCPATH": locales, "LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8"}
            # A comma is not a decimal point and no digit grouping is read.
            self.dialogue(b"1.989e30 696340\n7,342e22 1737\n", sky_pass("617.283") + MASS + RADIUS * 2, env)
            first, second, _ = ROWS["speed"]
            self.dialogue(b"1 100 9.58\n1 1,5\n",
                          pace_pass("speed", "10.4384") + MENU + b"\n" + first + second * 2 + b"\n", env, PACEWELL)

    def test_failed_writes_are_reported(self):
        for program in (SKYREND, PACEWELL):
            with self.subTest(program=program), open("/dev/full", "wb") as full:
                done = subprocess.run(argv(program), input=b"1 1\n" * 100000, stdout=full,
                                      stderr=subprocess.PIPE, start_new_session=True, timeout=60)
                self.assertEqual(done.returncode, 1)
                self.assertIn(as_written(b"cannot write to standard output: No space left on device\n"), done.stderr)


class DrivenThroughPipes(unittest.TestCase):
    """Another program at the pipes' other ends answers each prompt only once
    it has read it, so every prompt must be written before its read waits."""

    def converse(self, program, steps, rest):
        """steps: (what the program writes, what is then answered)."""
        child = subprocess.Popen(argv(program), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 start_new_session=True)
        try:
            seen, wanted = b"", b""
            for written, answer in steps:
                wanted += as_written(written)
                deadline = time.monotonic() + 30
                while len(seen) < len(wanted) and time.monotonic() < deadline:
                    if select.select([child.stdout], [], [], 0.1)[0]:
                        chunk = os.read(child.stdout.fileno(), 65536)
                        if not chunk:
                            break
                        seen += chunk
                self.assertEqual(seen, wanted, "the program does not show what it waits for")
                child.stdin.write(answer)
                child.stdin.flush()
            child.stdin.close()
            self.assertEqual(seen + child.stdout.read(), wanted + as_written(rest))
            self.assertEqual(child.wait(timeout=30), 0)
        finally:
            child.kill()
            child.wait()

    def test_skyrend(self):
        self.converse(SKYREND, [(MASS, b"5.972e24\n"), (RADIUS, b"6371\n"),
                                (b"\nEscape velocity is: 11.1824 km/s" + PAUSE + MASS, b"7.342e22 1737.4\n"),
                                (RADIUS + b"\nEscape velocity is: 2.3743 km/s" + PAUSE + MASS, b"")], b"")

    def test_pacewell(self):
        first, second, label = ROWS["distance"]
        self.converse(PACEWELL, [(MENU, b"2\n"), (b"\n" + first, b"3\n"), (second, b"4\n"),
                                 (b"\n" + label + b"12\n\n" + MENU, b"3 1000\n"),
                                 (b"\n" + ROWS["time"][0] + ROWS["time"][1], b"3\n"),
                                 (b"\nTime (s) is: 333.333\n\n" + MENU, b"")], b"\n")

    def test_a_prompt_is_shown_while_a_number_waits_for_its_end(self):
        # "3" could go on as "34" or "3e4": the read must wait for what
        # follows, and the prompt must be out while it does.
        first, second, label = ROWS["distance"]
        self.converse(PACEWELL, [(MENU, b"2\n3"), (b"\n" + first, b" 4\n"),
                                 (second + b"\n" + label + b"12\n\n" + MENU, b"")], b"\n")


class AnyInput(unittest.TestCase):
    def test_any_byte_stream_ends_at_its_end(self):
        rng = random.Random(7)
        streams = {
            "binary": bytes(rng.randrange(256) for _ in range(200000)),
            "nul bytes": b"\0" * 1000 + b"5\0 6\n\0",
            "a million digits": b"1" * 1000000 + b"\n" + b"0." + b"0" * 1000000 + b"1\n",
            "numbers and noise": b"".join(rng.choice([b"1 ", b"2 ", b"3 ", b"x\n", b"-", b"e", b"\r", b"\xff"])
                                          for _ in range(100000)),
        }
        for program in (SKYREND, PACEWELL):
            for name, data in streams.items():
                with self.subTest(program=os.path.basename(program), stream=name):
                    status, out = run(program, data)
                    self.assertEqual(status, 0)
                    self.assertTrue(out.endswith(b"\n"))


class BrokenStreams(unittest.TestCase):
    """Standard streams that fail or misbehave: each failure ends the program
    with a message and status 1, at once, not after further reads or waits."""

    @staticmethod
    def start(program, **streams):
        return subprocess.Popen(argv(program), stderr=subprocess.PIPE, start_new_session=True, **streams)

    def test_a_failed_read_ends_the_program(self):
        cases = [("a closed input", "<&-"), ("a write-only input", "0>/dev/null")]
        if not WINDOWS:
            cases.append(("a directory", "< /"))
        for program in (SKYREND, PACEWELL):
            name = os.path.basename(program)
            for what, redirection in cases:
                with self.subTest(program=name, input=what):
                    command = "exec " + " ".join(map(shlex.quote, argv(program))) + " " + redirection
                    child = subprocess.Popen(["sh", "-c", command], stdout=subprocess.PIPE,
                                             stderr=subprocess.PIPE, start_new_session=True)
                    try:
                        # A program that reads on after the failure writes
                        # prompts without end.
                        self.assertLess(len(child.stdout.read(100000)), 1000)
                        self.assertEqual(child.wait(timeout=30), 1)
                        self.assertTrue(child.stderr.read().startswith(
                            f"{name.removesuffix('.exe')}: cannot read standard input: ".encode()))
                    finally:
                        child.kill()
                        child.wait()
                        child.stdout.close()
                        child.stderr.close()

    def test_a_failed_write_is_noticed_before_the_next_read_waits(self):
        # The input stays open with nothing to come: only noticing the failed
        # flush of the first prompt ends the program.
        for program in (SKYREND, PACEWELL):
            with self.subTest(program=program), open("/dev/full", "wb") as full:
                child = self.start(program, stdin=subprocess.PIPE, stdout=full)
                try:
                    self.assertEqual(child.wait(timeout=30), 1)
                    self.assertIn(as_written(b"cannot write to standard output: No space left on device\n"), child.stderr.read())
                finally:
                    child.kill()
                    child.wait()
                    child.stdin.close()
                    child.stderr.close()

    @unittest.skipIf(WINDOWS, "POSIX descriptors")
    def test_a_non_blocking_input_is_waited_on_and_left_as_it_was(self):
        read_end, write_end = os.pipe()
        os.set_blocking(read_end, False)
        try:
            child = self.start(SKYREND, stdin=read_end, stdout=subprocess.PIPE)
            # Half a number first, the rest once the program has had to wait.
            for part in (b"5.97", b"2e24\n63", b"71\n"):
                os.write(write_end, part)
                time.sleep(0.2)
            os.close(write_end)
            out, err = child.communicate(timeout=30)
            self.assertEqual((child.returncode, err), (0, b""))
            self.assertEqual(out, sky_pass("11.1824") + MASS)
            self.assertFalse(os.get_blocking(read_end), "the input's flags were changed")
        finally:
            for fd in (read_end, write_end):
                try:
                    os.close(fd)
                except OSError:
                    pass


class ByteOrderMark(Dialogue):
    def test_a_byte_order_mark_at_the_start_is_passed_over(self):
        bom = b"\xef\xbb\xbf"
        first, second, _ = ROWS["time"]
        cases = [
            (SKYREND, bom + b"5.972e24\n6371\n", sky_pass("11.1824") + MASS),
            (PACEWELL, bom + b"2 3 4\n", pace_pass("distance", "12") + MENU + b"\n"),
            (PACEWELL, bom, MENU + b"\n"),
            # Anywhere else, or only part of it, it is what it always was: not
            # a number.
            (SKYREND, b"5.972e24\n" + bom + b"6371\n", MASS + RADIUS * 2),
            (PACEWELL, b"3\n" + bom + b"1000\n", MENU + b"\n" + first * 2 + b"\n"),
            (SKYREND, bom[:2] + b"5.972e24\n", MASS * 2),
        ]
        for program, data, expected in cases:
            with self.subTest(data=data):
                self.dialogue(data, expected, program=program)


class Pacewell(Dialogue):
    program = PACEWELL

    def test_choices_and_results(self):
        cases = [  # choice, first input, second input, selected, printed
            ("1", "100", "9.58", "speed", "10.4384"),
            ("1", "1", "3", "speed", "0.333333"),
            # A single-precision quotient: in double it would print 8.38462.
            ("1", "109", "13", "speed", "8.38461"),
            ("0", "5", "0", "speed", "inf"),
            ("4", "-5", "0", "speed", "-inf"),
            ("1", "0", "0", "speed", "-nan"),
            ("1.5", "0", "0", "speed", "-nan"),
            ("-2", "1e30", "1e-30", "speed", "inf"),
            ("2", "3", "4", "distance", "12"),
            ("2.0", "1e20", "1e20", "distance", "inf"),
            ("2e0", "0.1", "3", "distance", "0.3"),
            ("2.00000001", "1.5", "-2", "distance", "-3"),
            ("3", "1000", "3", "time", "333.333"),
            ("3", "1", "0", "time", "inf"),
            ("3.0000001", "1000", "3", "time", "333.333"),
            ("3.000001", "1000", "3", "speed", "333.333"),
        ]
        data = "".join(f"{c}\n{a}\n{b}\n" for c, a, b, _, _ in cases).encode()
        self.dialogue(data, b"".join(pace_pass(row, p) for _, _, _, row, p in cases) + MENU + b"\n")

    def test_numbers_on_one_line_answer_several_prompts(self):
        self.dialogue(b"2 3 4\n3 1000\n3\n", pace_pass("distance", "12") + pace_pass("time", "333.333")
                      + MENU + b"\n")

    def test_non_numbers_bring_the_same_prompt_back(self):
        first, second, label = ROWS["distance"]
        self.dialogue(b"two\n2\nx\n3 y\n4\n", MENU * 2 + b"\n" + first * 2 + second * 2
                      + b"\n" + label + b"12\n\n" + MENU + b"\n")

    def test_end_of_input_leaves_a_fresh_line(self):
        first, second, _ = ROWS["time"]
        for data, expected in [(b"", MENU + b"\n"), (b"3", MENU + b"\n" + first + b"\n"),
                               (b"3\n1000 ", MENU + b"\n" + first + second + b"\n"),
                               (b"3\n1000 3 x", pace_pass("time", "333.333") + MENU + b"\n")]:
            with self.subTest(data=data):
                self.dialogue(data, expected)


if __name__ == "__main__":
    unittest.main()
