# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""The Windows build prints what the native build prints, for a large set of
generated inputs: the same prompts, the same digits in every result line.
Only the line ends (CRLF) may differ: NaNs and infinities are spelled alike.
Batch mode gives the same bytes and messages outright.

SKYREND and PACEWELL name the Windows programs, run through CALC_EMULATOR;
NATIVE_SKYREND and NATIVE_PACEWELL the native ones."""

import os
import random
import struct
import subprocess
import unittest

from programs import PACEWELL, SKYREND, argv

NATIVE_SKYREND = os.environ["NATIVE_SKYREND"]
NATIVE_PACEWELL = os.environ["NATIVE_PACEWELL"]
PASSES = 20000


def numbers(rng):
    """An endless supply of numbers as a person might type them, over the
    whole single-precision range and beyond it."""
    special = ["0", "-0", "1", "-1", "3.4028235e38", "3.4028236e38", "1.17549435e-38", "1e-40",
               "1.4e-45", "7e-46", "1e-50", "16777217", "0.1", "1e39", "1000", "2", "3"]
    while True:
        kind = rng.random()
        if kind < 0.1:
            yield rng.choice(special)
        elif kind < 0.5:
            # A random finite float, written so that it reads back exactly.
            bits = rng.getrandbits(32)
            value = struct.unpack("<f", struct.pack("<I", bits))[0]
            if value == value and abs(value) != float("inf"):
                yield f"{value:.9g}"
        else:
            # A decimal that needs rounding, with up to 12 significant digits.
            digits = str(rng.randrange(1, 10 ** rng.randrange(1, 13)))
            point = rng.randrange(len(digits) + 1)
            sign = rng.choice(["", "-", "+"]) if rng.random() < 0.3 else ""
            yield f"{sign}{digits[:point]}.{digits[point:]}e{rng.randrange(-45, 40)}"


def output(program, data):
    done = subprocess.run(program, input=data, stdout=subprocess.PIPE, start_new_session=True,
                          timeout=600, check=True)
    return done.stdout


def batch_output(program, data):
    """What program --batch writes for data: its status, output and
    messages, with LF line ends."""
    done = subprocess.run(program + ["--batch"], input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          start_new_session=True, timeout=600)
    return done.returncode, done.stdout.replace(b"\r\n", b"\n"), done.stderr.replace(b"\r\n", b"\n")


def normal(text):
    return text.replace(b"\r\n", b"\n")


class SameDigits(unittest.TestCase):
    def compare(self, windows, native, lines, result):
        data = "".join(line + "\n" for line in lines).encode()
        ours, theirs = normal(output(argv(windows), data)), normal(output([native], data))
        results = [line for line in ours.split(b"\n") if result in line]
        self.assertGreater(len(results), PASSES // 2, "too few results to compare")
        for got, want in zip(ours.split(b"\n"), theirs.split(b"\n")):
            self.assertEqual(got, want)
        self.assertEqual(len(ours), len(theirs))

    def test_escape_velocities(self):
        gen = numbers(random.Random(1))
        self.compare(SKYREND, NATIVE_SKYREND, [next(gen) for _ in range(2 * PASSES)], b"Escape velocity is")

    def test_motion(self):
        rng = random.Random(2)
        gen = numbers(rng)
        lines = []
        for _ in range(PASSES):
            lines += [rng.choice(["1", "2", "3", "2.0", "3e0", "0"]), next(gen), next(gen)]
        self.compare(PACEWELL, NATIVE_PACEWELL, lines, b") is: ")

    def test_batch_mode(self):
        # Numbers, infinities and impossible lines among them, in the three
        # separators' inputs.
        rng = random.Random(4)
        gen = numbers(rng)
        for windows, native, count in ((SKYREND, NATIVE_SKYREND, 2), (PACEWELL, NATIVE_PACEWELL, 3)):
            for separator in (" ", ",", ";"):
                with self.subTest(program=native, separator=separator):
                    lines = [separator.join(([rng.choice("123")] if count == 3 else []) +
                                            [next(gen) for _ in range(2)]) for _ in range(PASSES // 4)]
                    if separator == ";":
                        lines = [line.replace(".", ",") for line in lines]
                    data = "".join(line + "\n" for line in lines).encode()
                    ours, theirs = batch_output(argv(windows), data), batch_output([native], data)
                    self.assertGreater(ours[1].count(b"\n"), PASSES // 5)
                    self.assertEqual(ours, theirs)


if __name__ == "__main__":
    unittest.main()
