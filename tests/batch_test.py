# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""Batch mode of both programs through pipes: the results written for good
lines, the messages for bad ones, the exit status, and what holds for any
input (flushing, memory, failed reads and writes), and the same with any
number of jobs.

CALC_JOBS, where set, is the number of jobs every run here asks for (-j);
the test build of the programs, whose chunks are of one to three lines, runs
this file with 1 and with 4."""

import os
import random
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time
import unittest

from dialogue_test import run as run_dialogue
from programs import PACEWELL, SKYREND, WINDOWS, argv, as_written

BATCH = ["--batch"] + (["-j", os.environ["CALC_JOBS"]] if os.environ.get("CALC_JOBS") else [])

SKY_EXPECTED = "expected body mass and planet radius"
PACE_EXPECTED = "expected a choice and two numbers"


def run(program, data, options=tuple(BATCH)):
    """Runs program in batch mode on data without a terminal; returns
    (status, output, errors)."""
    done = subprocess.run(argv(program) + list(options), input=data, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, start_new_session=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def lines(text):
    return b"".join(line.encode() + b"\n" for line in text)


def message(program, number, what):
    """The message for a bad line, as the program writes it."""
    expected = SKY_EXPECTED if program == SKYREND else PACE_EXPECTED
    return f"{os.path.basename(program).removesuffix('.exe')}: line {number}: {expected}: {what}"


SKY_GOOD = [  # a line, the escape velocity printed for it
    ("5.972e24 6371", "11.1824"),
    ("7.342e22 1737.4", "2.3743"),
    ("1.989e30 696340", "617.283"),
    ("0 6371", "0"),
    ("1.009e24 1000", "11.6018"),
    ("5.972e24\t6371", "11.1824"),
    ("5.972e24,6371", "11.1824"),
    ("5.972e24 , 6371", "11.1824"),
    ("5.972e24\t,\t6371", "11.1824"),
    ("   5.972e24    6371   ", "11.1824"),
    ("5.972e24,6371\r", "11.1824"),
    ("+7.342e22 +1737.4", "2.3743"),
    ("5.972E24 6.371e3", "11.1824"),
    ("5972000000000000000000000 6371.", "11.1824"),
    ("5.972e24 0", "inf"),
    ("0 0", "-nan"),
    ("-5.972e24 6371", "-nan"),
    ("1e-50 6371", "0"),
]

PACE_GOOD = [  # a line, the result printed for it
    ("1 100 9.58", "10.4384"),
    ("1,1,3", "0.333333"),
    ("1 109 13", "8.38461"),
    ("2 3 4", "12"),
    ("2.0, 1e20, 1e20", "inf"),
    ("2e0\t0.1\t3", "0.3"),
    ("2.00000001 1.5 -2", "-3"),
    ("3 1000 3", "333.333"),
    ("3 1 0", "inf"),
    ("0 5 0", "inf"),
    ("4 -5 0", "-inf"),
    ("1.5 0 0", "-nan"),
    ("-2 1e30 1e-30", "inf"),
    ("3.000001 1000 3", "333.333"),
    ("3,1000,3\r", "333.333"),
]

# Lines that do not hold exactly the numbers asked for, and how the message
# shows them.
SKY_BAD = [
    (b"4.867e24 n/a", "4.867e24 n/a"),
    (b"6371xyz 5", "6371xyz 5"),
    (b"5 6371xyz", "5 6371xyz"),
    (b"1e39 5", "1e39 5"),
    (b"1,5 6371", "1,5 6371"),
    (b"5.972e24", "5.972e24"),
    (b"5.972e24 6371 1", "5.972e24 6371 1"),
    (b"5.972e24,,6371", "5.972e24,,6371"),
    (b",5.972e24,6371", ",5.972e24,6371"),
    (b"5.972e24,6371,", "5.972e24,6371,"),
    (b"inf 5", "inf 5"),
    (b"5 nan", "5 nan"),
    (b"1e 5", "1e 5"),
    (b"1e+ 5", "1e+ 5"),
    (b". 5", ". 5"),
    (b"- 5", "- 5"),
    (b"0x10 5", "0x10 5"),
    (b"1.2.3 5", "1.2.3 5"),
    (b"5.972e24 6371 # Earth", "5.972e24 6371 # Earth"),
    (b"mass,radius", "mass,radius"),  # a header only counts on the first line
    (b"5.972e24\x006371", "5.972e24\\x006371"),
    # Control bytes, a byte that is no UTF-8, a stray continuation byte and a
    # C1 control escaped; a UTF-8 character and the backslash's escape kept.
    (b"1 2\x1b[2J\x7f\xff\xc3\xa9\x9b\xc2\x9b\\", "1 2\\x1B[2J\\x7F\\xFF\u00e9\\x9B\\xC2\\x9B\\\\"),
    (b"x" * 100, "x" * 80 + "..."),
    ("\u00e9".encode() * 50, "\u00e9" * 40 + "..."),
]

PACE_BAD = [
    (b"1 100", "1 100"),
    (b"1 100 9.58 1", "1 100 9.58 1"),
    (b"two 3 4", "two 3 4"),
    (b"2 3,5 4", "2 3,5 4"),
    (b"2 3 4e39", "2 3 4e39"),
    (b"2\t3\tfour", "2\\t3\\tfour"),
]


class Results(unittest.TestCase):
    def check(self, program, good):
        data = lines(line for line, _ in good)
        status, out, err = run(program, data)
        self.assertEqual(err, b"")
        self.assertEqual(out, as_written(lines(printed for _, printed in good)))
        self.assertEqual(status, 0)

    def test_skyrend(self):
        self.check(SKYREND, SKY_GOOD)

    def test_pacewell(self):
        self.check(PACEWELL, PACE_GOOD)

    def test_lines_passed_over(self):
        for program, header, line, printed in [(SKYREND, "mass,radius", "5.972e24,6371", "11.1824"),
                                               (SKYREND, "body mass (kg)\tplanet radius (km)", "0 1", "0"),
                                               (PACEWELL, '"choice","first","second"', "2,3,4", "12")]:
            for data in [f"{header}\n{line}\n", f"# bodies\n\n{header}\r\n  # more\n\n{line}\n\n",
                         f"\ufeff{header}\n{line}\n", f"{line}\n  \t\n#\n{line}"]:
                with self.subTest(data=data):
                    status, out, err = run(program, data.encode())
                    self.assertEqual((status, err), (0, b""))
                    self.assertEqual(out, as_written((printed + "\n").encode() * (1 + data.startswith(line))))

    def test_empty_input(self):
        for program in (SKYREND, PACEWELL):
            self.assertEqual(run(program, b""), (0, b"", b""))

    def test_the_same_digits_as_the_dialogue(self):
        # Numbers over the whole of single-precision range, read and printed
        # in both modes: every result must be the dialogue's.
        rng = random.Random(3)

        def number():
            if rng.random() < 0.5:
                value = struct.unpack("<f", struct.pack("<I", rng.getrandbits(31)))[0]
                if value < 3.4e38:
                    return rng.choice(["", "-"]) + f"{value:.9g}"
            digits = str(rng.randrange(1, 10 ** rng.randrange(1, 13)))
            point = rng.randrange(len(digits) + 1)
            return f"{digits[:point]}.{digits[point:]}e{rng.randrange(-45, 27)}"
        for program, choices, label in [(SKYREND, [""], b"Escape velocity is: "),
                                        (PACEWELL, ["1 ", "2 ", "3 ", "0 "], b") is: ")]:
            with self.subTest(program=program):
                passes = [rng.choice(choices) + number() + " " + number() for _ in range(5000)]
                data = "\n".join(passes).encode() + b"\n"
                status, out, err = run(program, data)
                self.assertEqual((status, err), (0, b""))
                _, dialogue = run_dialogue(program, data)
                printed = re.findall(re.escape(label) + rb"(\S+)", dialogue)
                self.assertEqual(len(printed), len(passes))
                self.assertEqual(out, b"".join(p + as_written(b"\n") for p in printed))


class BadLines(unittest.TestCase):
    def check(self, program, good, bad):
        # Each bad line between two good ones, which must keep their results.
        data, expected_out, expected_err = [], [], []
        for n, (line, shown) in enumerate(bad):
            good_line, printed = good[n % len(good)]
            data += [good_line.encode(), line]
            expected_out.append(printed)
            expected_err.append(message(program, 2 * n + 2, shown))
        data.append(good[0][0].encode())
        expected_out.append(good[0][1])
        status, out, err = run(program, b"".join(line + b"\n" for line in data))
        self.assertEqual(err.decode().splitlines(), expected_err)
        self.assertEqual(out, as_written(lines(expected_out)))
        self.assertEqual(status, 1)

    def test_skyrend(self):
        self.check(SKYREND, SKY_GOOD, SKY_BAD)

    def test_pacewell(self):
        self.check(PACEWELL, PACE_GOOD, PACE_BAD)

    def test_a_line_beyond_the_limit(self):
        limit = 65536
        fits = b"5.972e24" + b" " * (limit - 13) + b" 6371"
        cases = [  # what comes after a good first line, the results, the messages
            (fits + b"\n", b"11.1824\n", b""),
            (fits + b"\r\n", b"11.1824\n", b""),
            (fits + b" \n5 0\n", b"inf\n", b"skyrend: line 2: longer than 65536 bytes\n"),
            (b"1" * 10 ** 7 + b"\n5 0", b"inf\n", b"skyrend: line 2: longer than 65536 bytes\n"),
            (fits + b"1", b"", b"skyrend: line 2: longer than 65536 bytes\n"),
        ]
        for data, out, err in cases:
            with self.subTest(length=len(data)):
                status, got_out, got_err = run(SKYREND, b"0 1\n" + data)
                self.assertEqual(got_err, as_written(err))
                self.assertEqual(got_out, as_written(b"0\n" + out))
                self.assertEqual(status, 1 if err else 0)

    def test_ctrl_z_ends_the_input_on_windows_only(self):
        status, out, err = run(SKYREND, b"5.972e24 6371\n\x1a7.342e22 1737.4\n")
        if WINDOWS:
            self.assertEqual((status, out, err), (0, as_written(b"11.1824\n"), b""))
        else:
            self.assertEqual(out, b"11.1824\n")
            self.assertEqual(err, (message(SKYREND, 2, "\\x1A7.342e22 1737.4") + "\n").encode())
            self.assertEqual(status, 1)


class Streams(unittest.TestCase):
    def test_each_result_is_out_before_the_next_line_is_waited_for(self):
        child = subprocess.Popen(argv(SKYREND) + BATCH, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, start_new_session=True)
        try:
            for line, printed in SKY_GOOD[:5]:
                child.stdin.write(line.encode() + b"\n")
                child.stdin.flush()
                wanted, seen = as_written(printed.encode() + b"\n"), b""
                deadline = time.monotonic() + 30
                while len(seen) < len(wanted) and time.monotonic() < deadline:
                    if select.select([child.stdout], [], [], 0.1)[0]:
                        seen += os.read(child.stdout.fileno(), 65536)
                self.assertEqual(seen, wanted, "the result is not out while the next line is waited for")
            child.stdin.close()
            self.assertEqual(child.stdout.read(), b"")
            self.assertEqual(child.wait(timeout=30), 0)
        finally:
            child.kill()
            child.wait()
            child.stdout.close()
            child.stderr.close()

    def test_failed_writes_are_reported(self):
        for program, line in ((SKYREND, b"1 1\n"), (PACEWELL, b"1 1 1\n")):
            with self.subTest(program=program), open("/dev/full", "wb") as full:
                done = subprocess.run(argv(program) + BATCH, input=line * 100000, stdout=full,
                                      stderr=subprocess.PIPE, start_new_session=True, timeout=60)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr.splitlines(),
                                 [f"{os.path.basename(program).removesuffix('.exe')}: cannot write to standard "
                                  "output".encode()])

    @unittest.skipIf(WINDOWS, "POSIX descriptors")
    def test_a_failed_read_is_reported(self):
        directory = os.open("/", os.O_RDONLY)
        try:
            done = subprocess.run(argv(SKYREND) + BATCH, stdin=directory, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, start_new_session=True, timeout=60)
        finally:
            os.close(directory)
        self.assertEqual(done.returncode, 1)
        self.assertTrue(done.stderr.startswith(b"skyrend: cannot read standard input: "), done.stderr)

    @unittest.skipIf(WINDOWS or not os.path.exists("/proc/self/status"), "Linux /proc")
    def test_memory_stays_flat_however_long_a_line(self):
        # A hundred million digits in one line: read past in batch mode, and
        # a number beyond range in the dialogue, neither of them held.
        def peak_kb(command, chunks, result):
            """Feeds chunks to command and returns its peak resident memory in
            kB once it has written result twice: the peak since it started,
            which /proc tells while it runs."""
            child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                def feed():
                    try:
                        for chunk in chunks:
                            child.stdin.write(chunk)
                        child.stdin.flush()
                    except BrokenPipeError:
                        pass
                feeder = threading.Thread(target=feed, daemon=True)
                feeder.start()
                seen, deadline = b"", time.monotonic() + 120
                while seen.count(result) < 2 and time.monotonic() < deadline:
                    if select.select([child.stdout], [], [], 0.1)[0]:
                        seen = seen[-1000:] + os.read(child.stdout.fileno(), 65536)
                self.assertEqual(seen.count(result), 2, "no result after the long line")
                with open(f"/proc/{child.pid}/status") as status:
                    return int(re.search(r"VmHWM:\s*(\d+) kB", status.read()).group(1))
            finally:
                child.kill()
                child.wait()
                child.stdin.close()
                child.stdout.close()

        for program, line, batch_result, dialogue_result in [
                (SKYREND, b"5.972e24 6371\n", b"11.1824\n", b"is: 11.1824"),
                (PACEWELL, b"2 3 4\n", b"12\n", b"is: 12\n")]:
            for options, result in (BATCH, batch_result), ([], dialogue_result):
                with self.subTest(program=program, options=options):
                    short = peak_kb(argv(program) + options, [line, line], result)
                    long = peak_kb(argv(program) + options,
                                   [line] + [b"1" * 1000000] * 100 + [b"\n", line], result)
                    self.assertLess(long - short, 4 * 1024, f"{short} kB for short lines, {long} kB with a long one")

def catalogue(lines, seed):
    """A large generated input for skyrend with every kind of line spread
    through it: a header, good lines, bad lines, comments, blank lines, CR-LF
    line ends, lines beyond the length limit, and a last line with no LF."""
    rng = random.Random(seed)
    parts = [b"# bodies\n", b"\n", b"mass,radius\r\n"]
    for _ in range(lines):
        kind = rng.random()
        if kind < 0.02:
            parts.append(rng.choice([b"4.867e24 n/a", b"1e39 5", b"5 6371 1", b"x" * rng.randrange(1, 200)]))
        elif kind < 0.03:
            parts.append(b"# a comment")
        elif kind < 0.04:
            parts.append(b"")
        elif kind < 0.0405:
            parts.append(b"5 " + b" " * rng.randrange(65530, 65540) + b" 7")
        else:
            parts.append(f"{rng.uniform(1, 10):.4g}e{rng.randrange(18, 31)},{rng.uniform(0, 1e5):.6g}".encode())
        parts.append(b"\r\n" if rng.random() < 0.1 else b"\n")
    parts.append(b"5.972e24 6371")
    return b"".join(parts)


class Jobs(unittest.TestCase):
    """Any number of jobs gives what one job gives."""

    @unittest.skipIf("-j" in BATCH, "the test build, whose tiny chunks the table of cases meets already")
    def test_the_same_output_messages_and_status_with_any_number_of_jobs(self):
        data = catalogue(150000, 11)
        runs = {jobs: run(SKYREND, data, ["--batch", "-j", str(jobs)]) for jobs in (1, 2, 3, 8)}
        status, out, err = runs[1]
        self.assertEqual(status, 1)
        self.assertGreater(out.count(b"\n"), 140000)
        self.assertGreater(err.count(b"expected body mass"), 2000)
        self.assertGreater(err.count(b"longer than 65536 bytes"), 50)
        for jobs in (2, 3, 8):
            with self.subTest(jobs=jobs):
                self.assertEqual(runs[jobs][0], status)
                self.assertTrue(runs[jobs][1] == out, "standard output differs")
                self.assertTrue(runs[jobs][2] == err, "standard error differs")

    def big_input(self):
        """A file of a million good lines, so that the program is far from
        done when its output fails."""
        path = os.path.join(self.folder, "bodies.txt")
        with open(path, "wb") as f:
            f.write(b"5.972e24 6371\n7.342e22 1737.4\n" * 500000)
        return path

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="jobs-")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def test_a_failed_write_ends_every_job(self):
        path = self.big_input()
        for jobs in (1, 4):
            with self.subTest(jobs=jobs), open(path, "rb") as stdin, open("/dev/full", "wb") as full:
                done = subprocess.run(argv(SKYREND) + ["--batch", "-j", str(jobs)], stdin=stdin, stdout=full,
                                      stderr=subprocess.PIPE, start_new_session=True, timeout=60)
                self.assertEqual((done.returncode, done.stderr),
                                 (1, as_written(b"skyrend: cannot write to standard output\n")))

    @unittest.skipIf(WINDOWS, "POSIX signals")
    def test_a_closed_pipe_ends_every_job(self):
        # As in `skyrend --batch < bodies.txt | head -1`: killed by SIGPIPE,
        # or with SIGPIPE ignored, a message and status 1.
        path = self.big_input()
        for jobs in (1, 4):
            for ignored in (False, True):
                with self.subTest(jobs=jobs, sigpipe_ignored=ignored), open(path, "rb") as stdin:
                    child = subprocess.Popen(
                        argv(SKYREND) + ["--batch", "-j", str(jobs)], stdin=stdin, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE, start_new_session=True,
                        preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignored else None)
                    try:
                        self.assertEqual(child.stdout.readline(), b"11.1824\n")
                        child.stdout.close()
                        status = child.wait(timeout=60)
                        errors = child.stderr.read()
                    finally:
                        child.kill()
                        child.wait()
                        child.stderr.close()
                    if ignored:
                        self.assertEqual((status, errors), (1, b"skyrend: cannot write to standard output\n"))
                    else:
                        self.assertEqual((status, errors), (-signal.SIGPIPE, b""))


if __name__ == "__main__":
    unittest.main()
