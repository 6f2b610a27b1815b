# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""Batch mode of both programs through pipes and files: one output line for
each input line, the messages for bad ones, the exit status, the rules of a
table (labels, --fields, quotes, separators, the decimal mark, the header,
--append), files on the command line, and what holds for any input
(flushing, memory, failed reads and writes); and the same with any number
of jobs.

CALC_JOBS, where set, is the number of jobs every batch run here asks for
(-j) unless it asks for its own; the test build of the programs, whose
chunks are of one to three lines, runs this file with 1 and with 4."""

import concurrent.futures
import csv
import io
import os
import random
import re
try:
    import resource
except ImportError:  # not on Windows
    resource = None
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
from programs import EMULATOR, PACEWELL, SKYREND, WINDOWS, argv, as_written

JOBS = ["-j", os.environ["CALC_JOBS"]] if os.environ.get("CALC_JOBS") else []
# A build with a sanitizer, whose memory is not the program's own.
SANITIZED = "ON" in (os.environ.get("CALC_SANITIZE"), os.environ.get("CALC_TSAN"))


def status_figure(pid, field):
    """The figure of process pid's line field in Linux's /proc status, which
    it tells while the process runs (VmHWM, the peak resident memory so far,
    in kB; Threads, how many it has now); None once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            found = re.search(rf"{field}:\s*(\d+)", status.read())
    except OSError:
        return None
    return int(found.group(1)) if found else None


def peak_kb_so_far(pid):
    return status_figure(pid, "VmHWM")


def threads_so_far(pid):
    return status_figure(pid, "Threads")


def most_while_running(child, measure, every):
    """The most measure(pid) of the child process gave, asked every so many
    seconds until it ends (0 if it never gave a figure); the child is ended
    if this fails."""
    most = 0
    try:
        while True:
            most = max(most, measure(child.pid) or 0)
            try:
                child.wait(timeout=every)
                return most
            except subprocess.TimeoutExpired:
                pass
    finally:
        child.kill()
        child.wait()


def with_jobs(options):
    """options, with CALC_JOBS's -j after --batch unless they name jobs."""
    options = list(options)
    if JOBS and "--batch" in options and "-j" not in options:
        at = options.index("--batch") + 1
        options[at:at] = JOBS
    return options


def name(program):
    return os.path.basename(program).removesuffix(".exe")


def run(program, data, options=("--batch",), cwd=None):
    """Runs program in batch mode on data through a pipe, without a
    terminal; returns (status, output, errors)."""
    done = subprocess.run(argv(program) + with_jobs(options), input=data, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, start_new_session=True, timeout=120, cwd=cwd)
    return done.returncode, done.stdout, done.stderr


def run_redirected(program, data, options=("--batch",)):
    """As run, but with data in a file on standard input, as `< file` gives
    it."""
    with tempfile.TemporaryFile() as stdin:
        stdin.write(data)
        stdin.seek(0)
        done = subprocess.run(argv(program) + with_jobs(options), stdin=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def lines(text):
    return b"".join((line if isinstance(line, bytes) else line.encode()) + b"\n" for line in text)


def messages(program, whats, place="line"):
    """The messages program writes, each "N: what" at its place."""
    return as_written(lines(f"{name(program)}: {place} {what}" if place == "line" else
                            f"{name(program)}: {place}:{what}" for what in whats))


SKY_GOOD = [  # a line, the escape velocity printed for it, each line an input of its own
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
    ("5.972e24 -0", "inf"),
    ("-0 6371", "0"),
    ("1e-50 6371", "0"),
    ("5,972E+24;6371", "11,1824"),
    ("5.972e24;6371", "11.1824"),
    ("5972000000000000000000000;6371", "11,1824"),  # no number shows the mark: the comma
    ('"5.972e24","6371"', "11.1824"),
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
    ("3,1000,3\r", "333.333"),
    ("2;3;4", "12"),
    ("2;1,5;3", "4,5"),
]

# Lines that are not right, after a first line that fixes two fields
# separated by blanks, and what is wrong with them.
SKY_BAD = [
    (b"4.867e24 n/a", "field 2 ('n/a') is not a number"),
    (b"6371xyz 5", "field 1 ('6371xyz') is not a number"),
    (b"5 6371xyz", "field 2 ('6371xyz') is not a number"),
    (b"1e39 5", "field 1 ('1e39') is beyond single precision"),
    (b"5 -1e39", "field 2 ('-1e39') is beyond single precision"),
    (b"1,5 6371", "field 1 ('1,5') has a decimal comma, which only an input separated by ';' or read with --decimal-mark , may have"),
    (b"5.972e24", "1 field, expected 2 as on line 1"),
    (b"5.972e24 6371 1", "3 fields, expected 2 as on line 1"),
    (b"5.972e24,,6371", "1 field, expected 2 as on line 1"),
    (b"inf 5", "field 1 ('inf') is not a number"),
    (b"5 nan", "field 2 ('nan') is not a number"),
    (b"1e 5", "field 1 ('1e') is not a number"),
    (b"1e+ 5", "field 1 ('1e+') is not a number"),
    (b". 5", "field 1 ('.') is not a number"),
    (b"- 5", "field 1 ('-') is not a number"),
    (b"0x10 5", "field 1 ('0x10') is not a number"),
    (b"1.2.3 5", "field 1 ('1.2.3') is not a number"),
    (b"5.972e24 6371 # Earth", "4 fields, expected 2 as on line 1"),
    (b"mass radius", "field 1 ('mass') is not a number"),  # a header only counts on the first line
    (b"5.972e24\x00 6371", "line holds a NUL byte"),
    (b'"5.972e24 6371', "field 1 has a quote left open at the line end"),
    (b'"5.972e24"kg 6371', "field 1 has text after its closing quote"),
    # Control bytes, a byte that is no UTF-8, a stray continuation byte and a
    # C1 control escaped; a UTF-8 character and the backslash's escape kept.
    (b"1 2\x1b[2J\x7f\xff\xc3\xa9\x9b\xc2\x9b\\",
     "field 2 ('2\\x1B[2J\\x7F\\xFF\u00e9\\x9B\\xC2\\x9B\\\\') is not a number"),
    # Characters that cannot be seen, or that turn the text around.
    (b"5.972e24 6371\xe2\x80\x8b", "field 2 ('6371\\u{200B}') is not a number"),
    ("5.972e24 \u202e6371".encode(), "field 2 ('\\u{202E}6371') is not a number"),
    ("5.972e24\u00a06371 1".encode(), "field 1 ('5.972e24\\u{00A0}6371') is not a number"),
    ("\ufeff5.972e24 6371".encode(), "field 1 ('\\u{FEFF}5.972e24') is not a number"),
    (b"1 " + b"x" * 100, "field 2 ('" + "x" * 80 + "...') is not a number"),
    (b"1 " + "\u00e9".encode() * 50, "field 2 ('" + "\u00e9" * 40 + "...') is not a number"),
    # Impossible: no escape velocity.
    (b"-5.972e24 6371", "no escape velocity for a negative mass or radius"),
    (b"0 -6371", "no escape velocity for a negative mass or radius"),
    (b"-5.972e24 -6371", "no escape velocity for a negative mass or radius"),
    (b"0 0", "no escape velocity for a mass and a radius of 0"),
    (b"-0 0", "no escape velocity for a mass and a radius of 0"),
]

PACE_BAD = [
    (b"1 100", "2 fields, expected 3 as on line 1"),
    (b"1 100 9.58 1", "4 fields, expected 3 as on line 1"),
    (b"two 3 4", "field 1 ('two') is not a number"),
    (b"2 3,5 4", "field 2 ('3,5') has a decimal comma, which only an input separated by ';' or read with --decimal-mark , may have"),
    (b"2 3 4e39", "field 3 ('4e39') is beyond single precision"),
    (b"2\t3\tfour", "field 3 ('four') is not a number"),
    (b"1 0 0", "no result for zero divided by zero"),
    (b"3 -0 0", "no result for zero divided by zero"),
    # Unlike the menu, which computes a speed for any other choice.
    (b"0 5 0", "choice '0' is not 1, 2 or 3 (--compute computes one thing on every line)"),
    (b"4 -5 0", "choice '4' is not 1, 2 or 3 (--compute computes one thing on every line)"),
    (b"-2 1e30 1e-30", "choice '-2' is not 1, 2 or 3 (--compute computes one thing on every line)"),
    (b"3.000001 1000 3", "choice '3.000001' is not 1, 2 or 3 (--compute computes one thing on every line)"),
    (b"1.5 0 0", "choice '1.5' is not 1, 2 or 3 (--compute computes one thing on every line)"),
]

NAME = {SKYREND: "escape_velocity_km_s", PACEWELL: "result"}

# A Markdown table, with its last line's closing pipe missing.
MARKDOWN = ("| body | mass_kg | radius_km |\n|:-----|---------:|----------:|\n| Earth | 5.972e24 | 6371 |\n"
            "| Venus | 4.867e24 | n/a |\n| Moon | 7.342e22 | 1737.4\n")

# A CSV file as Excel writes it where the list separator is ';'.
EXCEL = "sep=;\r\nbody;mass_kg;radius_km\r\nEarth;5,972E+24;6371\r\nMoon;7,342E+22;1737,4\r\n"

# The rules of a table, each case an input of its own: the program, the
# options after --batch, the input, the lines written, the messages (each
# "N: what" for line N), and the exit status.
RULES = [
    # Labels before the numbers, and --fields.
    (SKYREND, [], "name,mass_kg,radius_km\nEarth,5.972e24,6371\nMoon,7.342e22,1737.4\n",
     ["escape_velocity_km_s", "11.1824", "2.3743"], [], 0),
    (SKYREND, [], "Earth,Moon,5.972e24,6371\n", ["11.1824"], [], 0),
    (SKYREND, [], "5.972e24,6371,1\n", [""], ["1: 3 numbers, expected 2"], 1),
    (SKYREND, [], "id,mass,radius\n1,5.972e24,6371\n", ["escape_velocity_km_s", ""], ["2: 3 numbers, expected 2"], 1),
    (SKYREND, ["-f", "2,3"], "id,mass,radius\n1,5.972e24,6371\n2,7.342e22,1737.4\n",
     ["escape_velocity_km_s", "11.1824", "2.3743"], [], 0),
    (SKYREND, ["--fields", "3,1"], "6371,x,5.972e24\n6371,x,n/a\n", ["11.1824", ""],
     ["2: field 3 ('n/a') is not a number"], 1),
    (SKYREND, ["-f", "2,3"], "1,5.972e24\n", [""], ["1: --fields names field 3, but the line has 2 fields"], 1),
    (SKYREND, ["-f", "2,3"], "1,5.972e24\n1,2\n", ["", ""], ["1: --fields names field 3, but the line has 2 fields"],
     1),
    (SKYREND, [], "name,m,r\nEarth,5.972e24,6371\n7.342e22,1737.4\n", ["escape_velocity_km_s", "11.1824", ""],
     ["3: 2 fields, expected 3 as on line 1"], 1),
    (SKYREND, [], "5.972e24,6371\nMoon,7.342e22,1737.4\n", ["11.1824", ""],
     ["2: 3 fields, expected 2 as on line 1"], 1),
    (SKYREND, [], "n/a,6371\nMoon,7.342e22,1737.4\n", ["", "2.3743"], ["1: field 1 ('n/a') is not a number"], 1),
    (PACEWELL, [], "run,2,3,4\n", ["12"], [], 0),
    (PACEWELL, ["-f", "4,2,3"], "x,3,4,2\n", ["12"], [], 0),
    # Quotes.
    (SKYREND, [], '"Sun, the star",1.989e30,696340\n', ["617.283"], [], 0),
    (SKYREND, [], '"say ""hi""","5.972e24", "6371"\n', ["11.1824"], [], 0),
    (SKYREND, [], '"a;b";5,972E+24;6371\n', ["11,1824"], [], 0),
    (SKYREND, [], '"Io" 8.93e22 1821.6\n', ["2.55727"], [], 0),
    (SKYREND, [], 'Earth,"5.972e24,6371\n', [""], ["1: field 2 has a quote left open at the line end"], 1),
    (SKYREND, [], '"Earth"x,5.972e24,6371\n', [""], ["1: field 1 has text after its closing quote"], 1),
    (SKYREND, [], '"5.972""e24",6371\n', [""], ["1: field 1 ('5.972\"e24') is not a number"], 1),
    (SKYREND, [], 'Probe 5",5.972e24,6371\n', ["11.1824"], [], 0),  # a quote inside a field is data
    # Each separator, fixed by the first line that is not blank or a comment.
    (SKYREND, [], "Earth;5,972E+24;6371\n", ["11,1824"], [], 0),
    (SKYREND, [], "Earth 2\t5.972e24\t6371\n", ["11.1824"], [], 0),
    (SKYREND, [], "Earth   5.972e24    6371\n", ["11.1824"], [], 0),
    (SKYREND, [], "5.972e24;6371\n7.342e22,1737.4\n", ["11.1824", ""], ["2: 1 field, expected 2 as on line 1"], 1),
    (SKYREND, [], "5.972e24,6,371\n", [""], ["1: 3 numbers, expected 2"], 1),
    (SKYREND, [], "5,972E+24\t6371\n", [""], ["1: field 2 ('972E+24\\t6371') is not a number"], 1),
    (SKYREND, [], "5.972e24,,6371\n", [""], ["1: field 2 is empty"], 1),
    (SKYREND, [], "m;r\n;;\n5,972E+24;6371\n ; ;\n;\n", ["escape_velocity_km_s", "", "11,1824", "", ""], [], 0),
    (SKYREND, [], ",,\n5.972e24,6371\n", ["", "11.1824"], [], 0),
    (SKYREND, [], "5.972e24,6371\r\n7.342e22,1737.4\r1.989e30,696340\n0,1\r\r\n0,2",
     ["11.1824", "2.3743", "617.283", "0", "", "0"], [], 0),
    # A lone CR ends a line even between a name and its numbers in a CR-LF input.
    (SKYREND, [], "name,m,r\r\nEarth,5.972e24,6371\r\nMars\rMoon,7.342e22,1737.4\r\n",
     ["escape_velocity_km_s", "11.1824", "", "2.3743"], ["3: 1 field, expected 3 as on line 1"], 1),
    # The decimal mark of a ';' input, from its first number with a point
    # or a comma.
    (SKYREND, [], "Earth;5,972E+24;6371\nMoon;7,342E+22;1737,4\n", ["11,1824", "2,3743"], [], 0),
    (SKYREND, [], "5,972E+24;6371\n7.342e22;1737.4\n", ["11,1824", ""],
     ["2: field 1 ('7.342e22') has a decimal point, but the decimal mark is a comma as on line 1"], 1),
    (SKYREND, [], "5.972e24;6371\n7,342E+22;1737\n", ["11.1824", ""],
     ["2: field 1 ('7,342E+22') has a decimal comma, but the decimal mark is a point as on line 1"], 1),
    # A result that would be written with a mark waits for the mark.
    (SKYREND, [], "1;1\n5,972E+24;6371\n", ["3,6524e-10", "11,1824"], [], 0),
    (SKYREND, [], '"5,972E+24","6371"\n', [""],
     ["1: field 1 ('5,972E+24') has a decimal comma, which only an input separated by ';' or read with --decimal-mark , may have"], 1),
    (SKYREND, [], "5.972e24;1.234,5\n", [""], ["1: field 2 ('1.234,5') is not a number"], 1),
    # The header: a first line none of whose fields begins like a number.
    (SKYREND, [], "mass,radius\n", ["escape_velocity_km_s"], [], 0),
    (SKYREND, [], "# bodies\n\nmass,radius\n5.972e24,6371\n", ["", "", "escape_velocity_km_s", "11.1824"], [], 0),
    (SKYREND, [], "5.972e24kg,6371km\n", [""], ["1: field 1 ('5.972e24kg') is not a number"], 1),
    (SKYREND, [], "5.972e24\u00a06371\n", [""], ["1: 1 field, expected at least 2"], 1),
    (SKYREND, [], "m,.5r\n", [""], ["1: field 1 ('m') is not a number"], 1),
    (SKYREND, [], "m,-,5\n", [""],
     ["1: field 2 ('-') is not a number; the numbers are taken from the last 2 fields, and --fields chooses others"],
     1),
    (SKYREND, [], "m\x00,r,s\n5.972e24,6371\n", ["", "11.1824"], ["1: line holds a NUL byte"], 1),
    (SKYREND, [], b"Plan\xe8te,masse,rayon\nTerre,5.972e24,6371\n", ["escape_velocity_km_s", "11.1824"], [], 0),
    (SKYREND, [], "\ufeffmass,radius\n5.972e24,6371\n", ["escape_velocity_km_s", "11.1824"], [], 0),
    (SKYREND, [], "5.972e24,6371\nmass,radius\n", ["11.1824", ""], ["2: field 1 ('mass') is not a number"], 1),
    (PACEWELL, [], '"choice","first","second"\n2,3,4\n', ["result", "12"], [], 0),
    (SKYREND, [], "\ufeffmass,radius\n".encode("utf-16-le"), [], ["1: UTF-16 input: save it as UTF-8"], 1),
    (SKYREND, [], "\ufeff5.972e24,6371\n".encode("utf-16-be"), [], ["1: UTF-16 input: save it as UTF-8"], 1),
    (SKYREND, [], "5.972e24,6371\n".encode("utf-16-le"), ["", ""],
     ["1: line holds a NUL byte", "2: line holds a NUL byte"], 1),
    (SKYREND, [], "", [], [], 0),
    (SKYREND, [], "\n", [""], [], 0),
    # Impossible and infinite results.
    (SKYREND, [], "-5.972e24,6371\n0,0\n0,-6371\n5.972e24,0\n", ["", "", "", "inf"],
     ["1: no escape velocity for a negative mass or radius", "2: no escape velocity for a mass and a radius of 0",
      "3: no escape velocity for a negative mass or radius"], 1),
    (PACEWELL, [], "1,0,0\n3,0,0\n1,-1,0\n2,0,1e30\n", ["", "", "-inf", "0"],
     ["1: no result for zero divided by zero", "2: no result for zero divided by zero"], 1),
    # --append: the table back, with the result as a last field.
    (SKYREND, ["-a"], "# bodies\nname,m,r\nEarth,5.972e24,6371\n\nBad,n/a,1\n,,\n",
     ["# bodies", "name,m,r,escape_velocity_km_s", "Earth,5.972e24,6371,11.1824", "", "Bad,n/a,1,", ",,"],
     ["5: field 2 ('n/a') is not a number"], 1),
    (SKYREND, ["--append"], "m;r\r\n5,972E+24;6371\r\n", ["m;r;escape_velocity_km_s", "5,972E+24;6371;11,1824"], [], 0),
    (SKYREND, ["-a"], "m\tr\r5.972e24\t6371", ["m\tr\tescape_velocity_km_s", "5.972e24\t6371\t11.1824"], [], 0),
    (SKYREND, ["-a"], "5.972e24  6371 \nn/a 1\n", ["5.972e24  6371  11.1824", "n/a 1 "],
     ["2: field 1 ('n/a') is not a number"], 1),
    (SKYREND, ["-a"], "\ufeffm,r\n5.972e24,6371\n", ["\ufeffm,r,escape_velocity_km_s", "5.972e24,6371,11.1824"],
     [], 0),
    (PACEWELL, ["-a", "-f", "2,3,4"], 'id,c,a,b\n7,2,3,4\n"8",3,1000,3\n',
     ["id,c,a,b,result", "7,2,3,4,12", '"8",3,1000,3,333.333'], [], 0),
    # '|' inputs: a Markdown table, whose rule row is blank, and archive
    # tables, with outer pipes or without; with --append the result goes in
    # before a line's closing pipe.
    (SKYREND, [], MARKDOWN, ["escape_velocity_km_s", "", "11.1824", "", "2.3743"],
     ["4: field 3 ('n/a') is not a number"], 1),
    (SKYREND, ["-a"], MARKDOWN,
     ["| body | mass_kg | radius_km | escape_velocity_km_s |", "|:-----|---------:|----------:|---|",
      "| Earth | 5.972e24 | 6371 | 11.1824 |", "| Venus | 4.867e24 | n/a |  |", "| Moon | 7.342e22 | 1737.4|2.3743"],
     ["4: field 3 ('n/a') is not a number"], 1),
    (PACEWELL, ["-a"], "| choice | a | b |\n| --- | --- | --- |\n| 2 | 3 | 4 |\n",
     ["| choice | a | b | result |", "| --- | --- | --- |---|", "| 2 | 3 | 4 | 12 |"], [], 0),
    (SKYREND, [], "|body|mass|radius|\r\n|Earth|5.972e24|6371|\r\n|Moon|7.342e22|1737.4|\r\n",
     ["escape_velocity_km_s", "11.1824", "2.3743"], [], 0),
    (SKYREND, ["-a"], "|body|mass|radius|\r\n|Earth|5.972e24|6371|\r\n|Moon|7.342e22|1737.4|  \r\n",
     ["|body|mass|radius| escape_velocity_km_s |", "|Earth|5.972e24|6371| 11.1824 |",
      "|Moon|7.342e22|1737.4| 2.3743 |  "],
     [], 0),
    (SKYREND, ["-a"], "body|mass|radius\nEarth|5.972e24|6371\n",
     ["body|mass|radius|escape_velocity_km_s", "Earth|5.972e24|6371|11.1824"], [], 0),
    # Excel's first line, sep=, fixes the separator: a ';' input with
    # decimal commas.
    (SKYREND, [], EXCEL, ["", "escape_velocity_km_s", "11,1824", "2,3743"], [], 0),
    (SKYREND, ["-a"], EXCEL,
     ["sep=;", "body;mass_kg;radius_km;escape_velocity_km_s", "Earth;5,972E+24;6371;11,1824",
      "Moon;7,342E+22;1737,4;2,3743"], [], 0),
    (SKYREND, ["-a"], "\ufeffsep=,\n1;2,5.972e24,6371\n", ["\ufeffsep=,", "1;2,5.972e24,6371,11.1824"], [], 0),
]


class Results(unittest.TestCase):
    def check(self, program, good):
        # Each line a file of its own, so each has its own separator.
        with tempfile.TemporaryDirectory() as folder:
            files = []
            for n, (line, _) in enumerate(good):
                files.append(f"{n}.csv")
                with open(os.path.join(folder, files[-1]), "wb") as f:
                    f.write(line.encode() + b"\n")
            status, out, err = run(program, b"", ["--batch"] + files, cwd=folder)
        self.assertEqual(err, b"")
        self.assertEqual(out, as_written(lines(printed for _, printed in good)))
        self.assertEqual(status, 0)

    def test_skyrend(self):
        self.check(SKYREND, SKY_GOOD)

    def test_pacewell(self):
        self.check(PACEWELL, PACE_GOOD)

    def test_lines_passed_over(self):
        for program, header, line, printed in [(SKYREND, "mass,radius", "5.972e24,6371", "11.1824"),
                                               (SKYREND, "body mass (kg)\tplanet radius (km)", "0\t1", "0"),
                                               (PACEWELL, '"choice","first","second"', "2,3,4", "12")]:
            named = NAME[program]
            for data, expected in [(f"{header}\n{line}\n", [named, printed]),
                                   (f"# bodies\n\n{header}\r\n  # more\n\n{line}\n\n",
                                    ["", "", named, "", "", printed, ""]),
                                   (f"\ufeff{header}\n{line}\n", [named, printed]),
                                   (f"{line}\n  \t\n#\n{line}", [printed, "", "", printed])]:
                with self.subTest(data=data):
                    status, out, err = run(program, data.encode())
                    self.assertEqual((status, err), (0, b""))
                    self.assertEqual(out, as_written(lines(expected)))

    def test_the_same_digits_as_the_dialogue(self):
        # Numbers over the whole of single-precision range, read and printed
        # in both modes: every result must be the dialogue's, and where the
        # dialogue prints NaN batch mode refuses the line.
        rng = random.Random(3)

        def number(signs):
            if rng.random() < 0.5:
                value = struct.unpack("<f", struct.pack("<I", rng.getrandbits(31)))[0]
                if value < 3.4e38:
                    return rng.choice(signs) + f"{value:.9g}"
            digits = str(rng.randrange(1, 10 ** rng.randrange(1, 13)))
            point = rng.randrange(len(digits) + 1)
            return f"{digits[:point]}.{digits[point:]}e{rng.randrange(-45, 27)}"
        for program, choices, signs, label in [(SKYREND, [""], [""], b"Escape velocity is: "),
                                               (PACEWELL, ["1 ", "2 ", "3 ", "0 "], ["", "-"], b") is: ")]:
            with self.subTest(program=program):
                passes = [rng.choice(choices) + number(signs) + " " + number(signs) for _ in range(5000)]
                data = "\n".join(passes).encode() + b"\n"
                status, out, err = run(program, data)
                _, dialogue = run_dialogue(program, data)
                printed = [b"" if b"nan" in p else p for p in re.findall(re.escape(label) + rb"(\S+)", dialogue)]
                # Batch mode takes no choice but 1, 2 and 3.
                printed = [b"" if line.startswith("0 ") else p for line, p in zip(passes, printed)]
                self.assertEqual(len(printed), len(passes))
                self.assertEqual(out, b"".join(p + as_written(b"\n") for p in printed))
                self.assertEqual(len(err.splitlines()), printed.count(b""))
                self.assertEqual(status, 1 if b"" in printed else 0)


class Rules(unittest.TestCase):
    def test_the_table_of_rules(self):
        for program, options, data, out, err, status in RULES:
            data = data if isinstance(data, bytes) else data.encode()
            with self.subTest(program=name(program), options=options, data=data):
                self.assertEqual(run(program, data, ["--batch"] + options),
                                 (status, as_written(lines(out)), messages(program, err)))

    def test_redirected_as_piped(self):
        # A file on standard input is read as a pipe is, on Windows in
        # binary as well: CR-LF and lone CRs end lines, 0x1A is data.
        for program, options, data, out, err, status in RULES:
            data = data if isinstance(data, bytes) else data.encode()
            if b"\r" in data or b"\x00" in data:
                with self.subTest(program=name(program), options=options, data=data):
                    self.assertEqual(run_redirected(program, data, ["--batch"] + options),
                                     (status, as_written(lines(out)), messages(program, err)))

    def test_an_end_of_file_mark_is_data_but_as_the_last_byte(self):
        cases = [  # the input, the lines written, the messages
            (b"5.972e24 6371\n\x1a7.342e22 1737.4\n", ["11.1824", ""],
             ["2: field 1 ('\\x1A7.342e22') is not a number"]),
            (b"5.972e24,6371\x1a\r\n7.342e22,1737.4\r\n", ["", "2.3743"],
             ["1: field 2 ('6371\\x1A') is not a number"]),
            (b"5.972e24,6371\r\n\x1a", ["11.1824"], []),
            (b"5.972e24,6371\x1a", ["11.1824"], []),
            (b"5.972e24,6371\r\n\x1a\x1a", ["11.1824", ""], ["2: 1 field, expected 2 as on line 1"]),
            (b"\x1a", [], []),
        ]
        for data, out, err in cases:
            for reading in (run, run_redirected):
                with self.subTest(data=data, reading=reading.__name__):
                    self.assertEqual(reading(SKYREND, data), (1 if err else 0, as_written(lines(out)),
                                                              messages(SKYREND, err)))


def takes_a_separator():
    """Whether the programs take -d, which fixes the separator of every
    input."""
    return run(SKYREND, b"", ["--batch", "-d", ";"])[0] == 0


class FixedSeparator(unittest.TestCase):
    """-d fixes the separator of every input, which its first line then
    does not settle; it wins over an Excel sep= line."""

    def setUp(self):
        if not takes_a_separator():
            self.skipTest("no -d on the command line yet")

    def test_the_separator_fixed(self):
        cases = [  # the options, the input, the lines written, the messages
            (["-d", "tab"], "body, name\tmass\tradius\nEarth, 3rd\t5.972e24\t6371\n5.972e24 6371\n",
             ["escape_velocity_km_s", "11.1824", ""], ["3: 1 field, expected 3 as on line 1"]),
            (["-d", "space"], "body,name mass radius\nEarth,3rd 5.972e24 6371\n", ["escape_velocity_km_s", "11.1824"],
             []),
            (["-d", ";", "-a"], "sep=,\nm;r\n5,972E+24;6371\n", ["sep=,", "m;r;escape_velocity_km_s",
                                                              "5,972E+24;6371;11,1824"], []),
            (["-d", "|", "-a"], "| mass, kg | radius, km |\n|---|---|\n| 5.972e24 | 6371 |\n",
             ["| mass, kg | radius, km | escape_velocity_km_s |", "|---|---|---|", "| 5.972e24 | 6371 | 11.1824 |"], []),
        ]
        for options, data, out, err in cases:
            with self.subTest(options=options, data=data):
                self.assertEqual(run(SKYREND, data.encode(), ["--batch"] + options),
                                 (1 if err else 0, as_written(lines(out)), messages(SKYREND, err)))


class BadLines(unittest.TestCase):
    def check(self, program, good, bad):
        # Each bad line between two good ones, which must keep their results;
        # the bad line gives an empty line.
        data, expected_out, expected_err = [], [], []
        for n, (line, what) in enumerate(bad):
            good_line, printed = good[n % len(good)]
            data += [good_line.encode(), line]
            expected_out += [printed, ""]
            expected_err.append(f"{2 * n + 2}: {what}")
        data.append(good[0][0].encode())
        expected_out.append(good[0][1])
        status, out, err = run(program, lines(data))
        self.assertEqual(err.decode().splitlines(), messages(program, expected_err).decode().splitlines())
        self.assertEqual(out, as_written(lines(expected_out)))
        self.assertEqual(status, 1)

    def test_skyrend(self):
        self.check(SKYREND, SKY_GOOD[:5], SKY_BAD)

    def test_pacewell(self):
        self.check(PACEWELL, [PACE_GOOD[0], PACE_GOOD[2], PACE_GOOD[3]], PACE_BAD)

    def test_a_line_with_a_nul_byte(self):
        # Bad wherever the separator stands, before it too, where a line of
        # NULs was once taken for a blank one; and it settles nothing of the
        # input's format: not the separator, the header, the count of fields
        # nor the decimal mark.
        nul = "line holds a NUL byte"
        cases = [  # the options, the input, the lines written, the messages
            ([], b"\0\0\0\n", [""], [f"1: {nul}"]),
            ([], b"\0" * 4096, [""], [f"1: {nul}"]),
            ([], b"\0\0\0\nm;r\n5,972E+24;6371\n", ["", "escape_velocity_km_s", "11,1824"], [f"1: {nul}"]),
            ([], b"# bodies\n\0 1 2 3\n5.972e24 6371\n", ["", "", "11.1824"], [f"2: {nul}"]),
            ([], b"1;2,5\0\n5.972e24;6371\n", ["", "11.1824"], [f"1: {nul}"]),
            ([], b"5.972e24,6371\nEa\0rth,1,2\n#\0\n\0,\0\n7.342e22,1737.4\n", ["11.1824", "", "", "", "2.3743"],
             [f"2: {nul}", f"3: {nul}", f"4: {nul}"]),
            (["-a"], b"m,r\n\0\n5.972e24,6371\n", ["m,r,escape_velocity_km_s", b"\0,", "5.972e24,6371,11.1824"],
             [f"2: {nul}"]),
            (["-a"], b"| m | r |\n| 5.972e24 | 6371\0 |\n", ["| m | r | escape_velocity_km_s |",
                                                            b"| 5.972e24 | 6371\0 |  |"], [f"2: {nul}"]),
            # An input refused as a whole has said so once.
            (["-f", "mass,radius"], b"a,b\n1\0,2\n", ["", ""], ["1: no field named 'mass' in the header"]),
        ]
        for options, data, out, err in cases:
            for reading in (run, run_redirected):
                with self.subTest(options=options, data=data[:40], reading=reading.__name__):
                    self.assertEqual(reading(SKYREND, data, ["--batch"] + options),
                                     (1, as_written(lines(out)), messages(SKYREND, err)))

    def test_a_line_beyond_the_limit(self):
        limit = 65536
        fits = b"5.972e24" + b" " * (limit - 13) + b" 6371"
        too_long = ["2: longer than 65536 bytes"]
        cases = [  # the options, what comes after a good first line, the lines written, the messages
            ([], fits + b"\n", ["0", "11.1824"], []),
            ([], fits + b"\r\n", ["0", "11.1824"], []),
            ([], fits + b" \n5 0\n", ["0", "", "inf"], too_long),
            ([], b"1" * 10 ** 7 + b"\n5 0", ["0", "", "inf"], too_long),
            ([], fits + b"1", ["0", ""], too_long),
            ([], fits + b"1\r5 0\r", ["0", "", "inf"], too_long),
            # Copied through as it is read, with an empty last field.
            (["-a"], b"1" * 10 ** 6 + b"\r\n5 0\n", ["0 1 0", b"1" * 10 ** 6 + b" ", "5 0 inf"], too_long),
            (["-a"], fits + b"1", ["0 1 0", fits + b"1 "], too_long),
            (["-a"], fits + b"\n", ["0 1 0", fits + b" 11.1824"], []),
        ]
        for options, data, out, err in cases:
            with self.subTest(options=options, length=len(data)):
                status, got_out, got_err = run(SKYREND, b"0 1\n" + data, ["--batch"] + options)
                self.assertEqual(got_err, messages(SKYREND, err))
                self.assertEqual(got_out, as_written(lines(out)))
                self.assertEqual(status, 1 if err else 0)


def quoted(text):
    """text as a quoted field, each quote doubled."""
    return '"' + text.replace('"', '""') + '"'


def undo_console(out):
    """The bytes the program wrote, before a Windows console's text mode made
    each LF a CR-LF."""
    return out.replace(b"\r\n", b"\n") if WINDOWS else out


# Bodies, each with the escape velocity printed for it.
BODIES = [("Earth", "5.972e24", "6371", "11.1824"), ("Moon", "7.342e22", "1737.4", "2.3743"),
          ("Sun", "1.989e30", "696340", "617.283"), ("Io", "8.93e22", "1821.6", "2.55727")]


class Records(unittest.TestCase):
    """Records whose quoted fields hold line ends, as spreadsheets write a
    cell with line breaks."""

    def table(self, breaks, row_end):
        """A table of BODIES with notes whose line breaks are breaks, rows
        ended by row_end; returns its rows, each a list of fields, and the
        table's records as written, each followed by row_end in its text."""
        notes = [f"triaxial radii (km):{breaks}1829.4, 1819.4, 1815.7, JPL",
                 f"two{breaks}{breaks}breaks, one line empty",
                 f'say {breaks}"hi" and "bye"',
                 "on one line"]
        rows = [["body", "mass_kg", "radius_km", "notes"]]
        rows += [[body, mass, radius, note] for (body, mass, radius, _), note in zip(BODIES, notes)]
        # A name that spans lines too.
        rows.append([f"Sun{breaks}(the star)", "1.989e30", "696340", ""])
        records = [",".join(quoted(field) if '"' in field or "\n" in field or "\r" in field else field
                            for field in row) for row in rows]
        return rows, records, "".join(record + row_end for record in records)

    def test_append_reads_back_as_the_same_rows_with_the_result(self):
        results = ["escape_velocity_km_s"] + [printed for *_, printed in BODIES] + ["617.283"]
        for breaks in ("\n", "\r\n", "\r"):
            for row_end in ("\n", "\r\n"):
                rows, records, text = self.table(breaks, row_end)
                with self.subTest(breaks=breaks, row_end=row_end):
                    self.assertEqual(list(csv.reader(io.StringIO(text, newline=""))), rows)
                    status, out, err = run(SKYREND, text.encode(), ["--batch", "--append", "-f", "2,3"])
                    self.assertEqual((status, err), (0, b""))
                    back = list(csv.reader(io.StringIO(undo_console(out).decode(), newline="")))
                    self.assertEqual(back, [row + [result] for row, result in zip(rows, results)])
                    # Byte for byte, each record as it came.
                    self.assertEqual(undo_console(out), "".join(
                        f"{record},{result}\n" for record, result in zip(records, results)).encode())

    def test_one_output_line_for_each_input_line(self):
        for breaks in ("\n", "\r\n", "\r"):
            rows, _, text = self.table(breaks, "\n")
            with self.subTest(breaks=breaks):
                status, out, err = run(SKYREND, text.encode(), ["--batch", "-f", "2,3"])
                self.assertEqual((status, err), (0, b""))
                # A record's result on its first line, an empty line for each
                # further one.
                expected = ["escape_velocity_km_s"]
                for row, (*_, printed) in zip(rows[1:], BODIES + [(None, None, None, "617.283")]):
                    expected += [printed] + [""] * "".join(row).count(breaks)
                self.assertEqual(out, as_written(lines(expected)))
                self.assertEqual(len(out.splitlines()), len(text.encode().splitlines()))

    def test_a_message_names_the_record_s_first_line(self):
        data = b'body,m,r\nEarth,5.972e24,6371\n"Mars\nthe red",6.417e23,n/a\nMoon,7.342e22,1737.4\n"a\nb\nc",1\n'
        status, out, err = run(SKYREND, data)
        self.assertEqual(status, 1)
        self.assertEqual(out, as_written(lines(["escape_velocity_km_s", "11.1824", "", "", "2.3743", "", "", ""])))
        self.assertEqual(err, messages(SKYREND, ["3: field 3 ('n/a') is not a number",
                                                 "6: 2 fields, expected 3 as on line 1"]))

    def test_a_stray_quote_costs_one_row(self):
        good = [f"{body},{mass},{radius}" for body, mass, radius, _ in BODIES]
        printed = [printed for *_, printed in BODIES]
        many = good * 5000  # past the line limit
        cases = [  # what follows the header: the lines, the results, the messages
            # Never closed.
            (['"Probe,1,2'] + good, [""] + printed, ["2: field 1 has a quote left open at the line end"]),
            (['Probe,"1,2'] + good, [""] + printed, ["2: field 2 has a quote left open at the line end"]),
            # Closed, but with text after the closing quote.
            (['"Probe,1,2', 'x" y,5.972e24,6371'] + good, ["", "11.1824"] + printed,
             ["2: field 1 has a quote left open at the line end"]),
            # Closed past the line limit.
            (['"Probe,1,2'] + many + ['x",5.972e24,6371'], [""] + printed * 5000 + ["11.1824"],
             ["2: field 1 has a quote left open at the line end"]),
            # A quote inside a field opens nothing.
            (['Probe 5",5.972e24,6371', 'x",1.989e30,696340'], ["11.1824", "617.283"], []),
        ]
        for data, out, err in cases:
            with self.subTest(data=data[:3]):
                self.assertEqual(run(SKYREND, lines(["body,m,r"] + data)),
                                 (1 if err else 0, as_written(lines(["escape_velocity_km_s"] + out)),
                                  messages(SKYREND, err)))

    def test_before_and_after_the_separator_is_settled(self):
        # The first line that is not blank or a comment may be a record: a
        # field starts after any character that could separate.
        cases = [  # the input, the lines written
            ('"a\nb";5,972E+24;6371\n', ["11,1824", ""]),
            ('x "a\nb" 5.972e24 6371\n', ["11.1824", ""]),
            ('x, "a\nb" , 5.972e24,6371\n', ["11.1824", ""]),
            ('# "a\n\n"x\ny",5.972e24,6371\n', ["", "", "11.1824", ""]),
            ("\ufeff\"a\nb\",5.972e24,6371\n", ["11.1824", ""]),
            ('"a\nb",5.972e24,6371', ["11.1824", ""]),
            ('5.972e24,6371\n"a\nb"\n', ["11.1824", "", ""]),
        ]
        for data, out in cases:
            with self.subTest(data=data):
                status, got, err = run(SKYREND, data.encode())
                self.assertEqual(got, as_written(lines(out)))
                self.assertEqual(status, 1 if err else 0)

    def test_a_trickled_pipe_gives_what_a_file_gives(self):
        # Bytes sent a few at a time, with pauses that the program sees as a
        # read that would wait, inside records and line ends too: the same
        # output, messages and status as from a file, the last record too,
        # which no line end follows.
        _, _, text = self.table("\r\n", "\r\n")
        data = (text + '"stray,1,2\r\nEarth,5.972e24,6371\r' + text.replace("\r\n", "\n")
                + '"Earth\rthe last",5.972e24,6371,"x\r\ny"').encode()
        for options in (["--batch", "-f", "2,3"], ["--batch", "-a", "-f", "2,3"]):
            with self.subTest(options=options):
                child = subprocess.Popen(argv(SKYREND) + with_jobs(options), stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
                try:
                    rng = random.Random(5)
                    at = 0
                    while at < len(data):
                        size = rng.randrange(1, 8)
                        child.stdin.write(data[at:at + size])
                        child.stdin.flush()
                        at += size
                        time.sleep(0.002)
                    child.stdin.close()
                    out, err = child.stdout.read(), child.stderr.read()
                    status = child.wait(timeout=60)
                finally:
                    child.kill()
                    child.wait()
                    child.stdout.close()
                    child.stderr.close()
                self.assertEqual((status, out, err), run_redirected(SKYREND, data, options))
                if "-a" in options:
                    self.assertTrue(out.endswith(as_written(b'"Earth\rthe last",5.972e24,6371,"x\r\ny",11.1824\n')))

    def test_an_answer_waits_for_the_record_to_end(self):
        # A record's first line sent alone gets no answer while the program
        # waits for more; its last line does.
        child = subprocess.Popen(argv(SKYREND) + with_jobs(["--batch", "-a", "-f", "2,3"]), stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        try:
            def answer(line, wanted):
                child.stdin.write(line)
                child.stdin.flush()
                seen, deadline = b"", time.monotonic() + (30 if wanted else 0.5)
                while len(seen) < len(wanted) or not wanted:
                    if time.monotonic() > deadline:
                        break
                    if select.select([child.stdout], [], [], 0.05)[0]:
                        seen += os.read(child.stdout.fileno(), 65536)
                return seen
            self.assertEqual(answer(b"Earth,5.972e24,6371\n", as_written(b"Earth,5.972e24,6371,11.1824\n")),
                             as_written(b"Earth,5.972e24,6371,11.1824\n"))
            self.assertEqual(answer(b'"Io,\n', b""), b"")
            self.assertEqual(answer(b'moon",8.93e22,1821.6\n', as_written(b'"Io,\nmoon",8.93e22,1821.6,2.55727\n')),
                             as_written(b'"Io,\nmoon",8.93e22,1821.6,2.55727\n'))
            child.stdin.close()
            self.assertEqual(child.wait(timeout=30), 0)
        finally:
            child.kill()
            child.wait()
            child.stdout.close()
            child.stderr.close()


class LoneCrs(unittest.TestCase):
    """Lines ended by lone CRs, as Excel for Mac's "CSV (Macintosh)" writes
    them, give what the same lines ended by LFs give, wherever a chunk or a
    read ends (the test build's chunks are of one to three lines)."""

    def test_the_same_as_with_lfs(self):
        good = [f"{body},{mass},{radius}" for body, mass, radius, _ in BODIES]
        cases = [  # the program, the options, the lines
            (SKYREND, [], [line for line, _ in SKY_GOOD[:5]] * 20),
            (SKYREND, [], ["name,mass,radius"] + good * 20 + ["Venus,4.867e24,n/a", "", "# end"] + good),
            (SKYREND, ["-a"], ["# bodies", "body;mass;radius", "Earth;5,972E+24;6371", "Moon;7,342E+22;1737,4"] * 9),
            (SKYREND, [], ['"Io,\nmoon",8.93e22,1821.6'] + good * 10 + ['"stray,1,2'] + good),
            (PACEWELL, ["-a"], [line for line, _ in PACE_GOOD[:8]] * 20),
            (PACEWELL, [], ["1;1;3", "2;1;1", "1;1.5;2"] * 20),
        ]
        for program, options, data in cases:
            with_lfs = lines(data)
            with self.subTest(program=name(program), options=options, data=data[:2]):
                expected = run(program, with_lfs, ["--batch"] + options)
                results = [line for line in undo_console(expected[1]).split(b"\n") if line[-1:].isdigit()]
                self.assertGreater(len(results), len(data) // 3)
                self.assertEqual(run(program, with_lfs.replace(b"\n", b"\r"), ["--batch"] + options), expected)


class Files(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def file(self, name, data):
        with open(os.path.join(self.folder.name, name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        return name

    def run_in_folder(self, arguments, data=b""):
        return run(SKYREND, data, ["--batch"] + arguments, cwd=self.folder.name)

    def test_each_file_its_own_format_and_place(self):
        a = self.file("a.csv", "m;r\n5,972E+24;6371\n")
        b = self.file("b.txt", "5.972e24 6371\n#\nn/a 1\n")
        status, out, err = self.run_in_folder([a, "-", b, "-"], b"7.342e22,1737.4\nx,1\n")
        self.assertEqual(out, as_written(lines(["escape_velocity_km_s", "11,1824", "2.3743", "", "11.1824", "",
                                                ""])))
        self.assertEqual(err, as_written(b"skyrend: line 2: field 1 ('x') is not a number\n"
                                         b"skyrend: b.txt:3: field 1 ('n/a') is not a number\n"))
        self.assertEqual(status, 1)

    def test_a_file_that_cannot_be_opened(self):
        a = self.file("a.csv", "5.972e24,6371\n")
        status, out, err = self.run_in_folder(["nowhere.csv", a])
        self.assertEqual((status, out), (1, as_written(b"11.1824\n")))
        self.assertEqual(err, as_written(b"skyrend: cannot open nowhere.csv: No such file or directory\n"))

    @unittest.skipIf(WINDOWS, "POSIX directories")
    def test_a_file_that_cannot_be_read(self):
        os.mkdir(os.path.join(self.folder.name, "folder"))
        a = self.file("a.csv", "5.972e24,6371\n")
        status, out, err = self.run_in_folder(["folder", a])
        self.assertEqual((status, out), (1, b"11.1824\n"))
        self.assertEqual(err, b"skyrend: cannot read folder: Is a directory\n")

    def test_an_input_that_is_the_output_is_not_read(self):
        # As cat refuses it: read, the file would grow as fast as it was read,
        # without end. Past 64 KB, so that the output is written while the
        # file is read; the file size limit stops a program that reads it all
        # the same before it fills the disk.
        body = b"5.972e24,6371\n" * 10000
        other = self.file("other.csv", "7.342e22,1737.4\n")
        self.file("self.txt", body)
        path = os.path.join(self.folder.name, "self.txt")
        os.link(path, os.path.join(self.folder.name, "link.txt"))
        limit = (lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 24, 1 << 24))) if resource else None
        cases = [  # the arguments after --batch, what stands on standard input, the name refused
            (["-a", "self.txt", other], None, "self.txt"),
            (["-a", other, "link.txt"], None, "link.txt"),
            (["-a", "-", other], "self.txt", "standard input"),
        ]
        for arguments, stdin, refused in cases:
            if WINDOWS and stdin:
                continue  # Wine's cmd opens no file twice
            with self.subTest(arguments=arguments, stdin=stdin):
                with open(path, "wb") as f:
                    f.write(body)
                command, out = argv(SKYREND) + with_jobs(["--batch"] + arguments), open(path, "ab")
                if WINDOWS:
                    # A standard handle that Wine makes of a POSIX descriptor has
                    # no file identity: the file is opened by cmd's
                    # redirection, as on Windows.
                    program = "Z:" + SKYREND.replace("/", "\\")
                    command = EMULATOR + ["cmd", "/c", subprocess.list2cmdline(
                        [program] + with_jobs(["--batch"] + arguments)) + " >> self.txt"]
                    out.close()
                    out = open(os.devnull, "wb")
                with out, open(os.path.join(self.folder.name, stdin or other), "rb") as data:
                    done = subprocess.run(command, stdin=data, stdout=out, stderr=subprocess.PIPE,
                                          cwd=self.folder.name, start_new_session=True, preexec_fn=limit, timeout=60)
                self.assertEqual((done.returncode, done.stderr),
                                 (1, as_written(f"skyrend: cannot read {refused}: input file is output file\n".encode())))
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), body + as_written(b"7.342e22,1737.4,2.3743\n"))

    @unittest.skipIf(WINDOWS, "a standard handle that Wine makes of a POSIX descriptor has no file identity")
    def test_an_empty_input_that_is_the_output_is_read_as_empty(self):
        # As cat takes it: `skyrend --batch t.csv > t.csv`, the shell having
        # emptied the file, has nothing to read, and nothing grows.
        path = os.path.join(self.folder.name, "t.csv")
        with open(path, "wb") as out:
            done = subprocess.run(argv(SKYREND) + with_jobs(["--batch", path]), stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.PIPE, start_new_session=True, timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(os.path.getsize(path), 0)

    def test_a_closed_standard_input_is_reported_for_dash_wherever_it_stands(self):
        # No file takes the place of a closed standard input, or output, so
        # "-" reads no file a second time, and no file is written. Wine hands
        # a closed descriptor over as a handle that fails, for another
        # reason: under Wine the reason is not compared.
        good = self.file("good.csv", "5.972e24,6371\n")
        closed = "skyrend: cannot read standard input: Bad file descriptor\n"
        cases = [  # the descriptor closed, the files, what is written, the messages
            (0, [good, "-"], "11.1824\n", closed),
            (0, ["-", good], "11.1824\n", closed),
            (0, [good, "-", good], "11.1824\n11.1824\n", closed),
            (1, [good], None, "skyrend: cannot write to standard output: Bad file descriptor\n"),
        ]
        for descriptor, files, out, err in cases:
            with self.subTest(closed=descriptor, files=files):
                done = subprocess.run(argv(SKYREND) + with_jobs(["--batch"] + files), stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.folder.name,
                                      start_new_session=True, preexec_fn=lambda: os.close(descriptor), timeout=60)
                errors = re.sub(rb": [^:]*$", b": Bad file descriptor\r\n", done.stderr) if WINDOWS else done.stderr
                self.assertEqual((done.returncode, errors), (1, as_written(err.encode())))
                if out is not None:
                    self.assertEqual(done.stdout, as_written(out.encode()))
                with open(os.path.join(self.folder.name, good), "rb") as f:
                    self.assertEqual(f.read(), b"5.972e24,6371\n")

    def test_a_utf16_file_stops_alone(self):
        a = self.file("a.csv", "\ufeffm,r\n5.972e24,6371\n".encode("utf-16-le"))
        b = self.file("b.csv", "5.972e24,6371\n")
        status, out, err = self.run_in_folder([a, b])
        self.assertEqual((status, out), (1, as_written(b"11.1824\n")))
        self.assertEqual(err, as_written(b"skyrend: a.csv:1: UTF-16 input: save it as UTF-8\n"))

    def test_utf16_by_either_byte_order_mark_alone(self):
        # A lone first byte that could begin a mark waits for a second; any
        # other start, a UTF-8 mark or an empty first line, is read as UTF-8.
        cases = [(b"\xff\xfe5\x00", 1, b"", b"line 1: UTF-16 input: save it as UTF-8\n"),
                 (b"\xfe\xff\x005", 1, b"", b"line 1: UTF-16 input: save it as UTF-8\n"),
                 (b"\xef\xbb\xbf5.972e24,6371\n", 0, b"11.1824\n", b""),
                 (b"\xff\n1 2\n", 1, b"escape_velocity_km_s\n\n", b"line 2: 2 fields, expected 1 as on line 1\n"),
                 (b"\xfe", 0, b"escape_velocity_km_s\n", b""),
                 (b"\n5.972e24,6371\n", 0, b"\n11.1824\n", b"")]
        for data, status, out, err in cases:
            with self.subTest(data=data):
                got = run(SKYREND, data)
                self.assertEqual(got, (status, as_written(out), as_written(b"skyrend: " + err if err else b"")))

    def test_a_name_outside_any_code_page(self):
        # On Windows: wide arguments and a wide open.
        wide = self.file("K\u00f6rper-\u65e5\u672c-\u0444.csv", "5.972e24,6371\nn/a,1\n")
        status, out, err = self.run_in_folder([wide])
        self.assertEqual((status, out), (1, as_written(b"11.1824\n\n")))
        self.assertEqual(err, as_written(f"skyrend: {wide}:2: field 1 ('n/a') is not a number\n".encode()))

    def test_empty_files(self):
        a = self.file("a.csv", "")
        b = self.file("b.csv", "mass,radius\n")
        self.assertEqual(self.run_in_folder([a, b, a]), (0, as_written(b"escape_velocity_km_s\n"), b""))


class Streams(unittest.TestCase):
    def test_each_result_is_out_before_the_next_line_is_waited_for(self):
        child = subprocess.Popen(argv(SKYREND) + with_jobs(["--batch"]), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, start_new_session=True)
        try:
            # An empty first line too, which a first byte alone ends.
            for line, printed in [("", "")] + SKY_GOOD[:5] + [("n/a 1", ""), ("", "")]:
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
            self.assertEqual(child.wait(timeout=30), 1)
        finally:
            child.kill()
            child.wait()
            child.stdout.close()
            child.stderr.close()

    def test_failed_writes_are_reported(self):
        for program, line, options in ((SKYREND, b"1 1\n", []), (PACEWELL, b"1 1 1\n", []),
                                       (SKYREND, b"1 1\n", ["-a"])):
            with self.subTest(program=program, options=options), open("/dev/full", "wb") as full:
                done = subprocess.run(argv(program) + with_jobs(["--batch"] + options), input=line * 100000,
                                      stdout=full,
                                      stderr=subprocess.PIPE, start_new_session=True, timeout=60)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr.splitlines(),
                                 [f"{name(program)}: cannot write to standard output: No space left on device".encode()])

    @unittest.skipIf(WINDOWS, "POSIX descriptors")
    def test_a_failed_read_is_reported(self):
        directory = os.open("/", os.O_RDONLY)
        try:
            done = subprocess.run(argv(SKYREND) + with_jobs(["--batch"]), stdin=directory, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, start_new_session=True, timeout=60)
        finally:
            os.close(directory)
        self.assertEqual(done.returncode, 1)
        self.assertTrue(done.stderr.startswith(b"skyrend: cannot read standard input: "), done.stderr)

    @unittest.skipIf(WINDOWS or not os.path.exists("/proc/self/status"), "Linux /proc")
    def test_memory_stays_flat_however_long_a_line(self):
        # A hundred million digits in one line: read past in batch mode,
        # copied through in append mode, and a number beyond range in the
        # dialogue, none of them held. Under a sanitizer, ten million: held,
        # they would still be far more than the bound, and a hundred million
        # read a few bytes at a time, as the test build reads, took minutes.
        megabytes = 10 if SANITIZED else 100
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
                # Only the last bytes are kept, short of a whole result, so
                # that a result split between reads is counted once.
                seen, count, deadline = b"", 0, time.monotonic() + 120
                while count < 2 and time.monotonic() < deadline:
                    if select.select([child.stdout], [], [], 0.1)[0]:
                        seen += os.read(child.stdout.fileno(), 1 << 20)
                        count += seen.count(result)
                        seen = seen[-(len(result) - 1):]
                self.assertEqual(count, 2, "no result after the long line")
                peak = peak_kb_so_far(child.pid)
                self.assertIsNotNone(peak, "no peak memory in /proc")
                return peak
            finally:
                child.kill()
                child.wait()
                child.stdin.close()
                child.stdout.close()

        for program, line, batch_result, dialogue_result in [
                (SKYREND, b"5.972e24 6371\n", b"11.1824\n", b"is: 11.1824"),
                (PACEWELL, b"2 3 4\n", b"12\n", b"is: 12\n")]:
            for options, result in (["--batch"], batch_result), (["--batch", "-a"], batch_result), \
                    ([], dialogue_result):
                with self.subTest(program=program, options=options):
                    short = peak_kb(argv(program) + with_jobs(options), [line, line], result)
                    long = peak_kb(argv(program) + with_jobs(options),
                                   [line] + [b"1" * 1000000] * megabytes + [b"\n", line], result)
                    self.assertLess(long - short, 4 * 1024, f"{short} kB for short lines, {long} kB with a long one")

def interpreted(program):
    """Whether program is an ELF file that names a program interpreter, the
    loader of the shared libraries it is linked to."""
    with open(program, "rb") as f:
        header = f.read(64)
        if header[:4] != b"\x7fELF" or header[4] != 2:
            return False
        # ELF64: where the program headers start, their size and count.
        (table,) = struct.unpack_from("<Q", header, 32)
        size, count = struct.unpack_from("<HH", header, 54)
        for i in range(count):
            f.seek(table + i * size)
            if struct.unpack("<I", f.read(4))[0] == 3:  # PT_INTERP
                return True
    return False


def catalogue(lines, seed, separator=",", records=None):
    """A large generated input for skyrend with every kind of line spread
    through it: a header, good lines, bad lines, comments, blank lines, CR-LF
    line ends, lines beyond the length limit, and a last line with no line
    end; with separator ";", the numbers have decimal commas. Given a list
    as records, names that span lines in quotes too, some near and past the
    length limit, and stray quotes; each record that is one is noted in
    records, as (the number of its first line, how many more it has)."""
    rng = random.Random(seed)
    sep = separator.encode()
    parts = [b"# bodies\n", b"\n", b"name" + sep + b"mass" + sep + b"radius\r\n"]
    line = 4
    for i in range(lines):
        kind = rng.random()
        if records is not None and rng.random() < 0.2:
            breaks = rng.choice([b"\n", b"\r\n", b"\r"])
            names = [f"body {i}".encode() * rng.randrange(1, 3 if kind > 0.01 else 9000)
                     for _ in range(rng.randrange(1, 5))]
            opened = rng.choice([b'"', b'"', b' "', b'x"'])
            closed = rng.choice([b'"', b'"', b'" ', b'"x', b""])
            parts.append(opened + breaks.join(names) + closed + sep + b"5" + sep + b"6371")
            if opened != b'x"' and closed in (b'"', b'" ') and len(parts[-1]) <= 65536:
                records.append((line, len(names) - 1))
            line += len(names) - 1
        elif kind < 0.02:
            parts.append(rng.choice([b"4.867e24 n/a", b"1e39" + sep + b"5", b"5" + sep + b"6371" + sep + b"1",
                                     b"-5" + sep + b"5", b"x" * rng.randrange(1, 200)]))
        elif kind < 0.03:
            parts.append(b"# a comment")
        elif kind < 0.04:
            parts.append(b"")
        elif kind < 0.0405:
            parts.append(b"a" + sep + b"5" + sep + b" " * rng.randrange(65530, 65540) + b"7")
        else:
            mass, radius = f"{rng.uniform(1, 10):.4g}e{rng.randrange(18, 31)}", f"{rng.uniform(0, 1e5):.6g}"
            if separator == ";":
                mass, radius = mass.replace(".", ","), radius.replace(".", ",")
            parts.append(f"body {i}".encode() + sep + mass.encode() + sep + radius.encode())
        parts.append(b"\r\n" if rng.random() < 0.1 else b"\n")
        line += 1
    parts.append(b"last" + sep + b"5" + sep + b"6371")
    return b"".join(parts)


class Jobs(unittest.TestCase):
    """Any number of jobs gives what one job gives."""

    @unittest.skipIf(JOBS, "the test build, whose tiny chunks the table of cases meets already")
    def test_the_same_output_messages_and_status_with_any_number_of_jobs(self):
        for separator, options in ((",", []), (";", ["-a"])):
            data = catalogue(100000, 11, separator)
            runs = {jobs: run(SKYREND, data, ["--batch", "-j", str(jobs)] + options) for jobs in (1, 2, 3, 8)}
            status, out, err = runs[1]
            with self.subTest(separator=separator):
                self.assertEqual(status, 1)
                self.assertEqual(out.count(b"\n"), data.count(b"\n") + 1, "a line for each line")
                self.assertGreater(len([line for line in out.split(b"\n") if line.strip()]), 90000)
                self.assertGreater(err.count(b"\n"), 1500)
                self.assertGreater(err.count(b"longer than 65536 bytes"), 30)
            for jobs in (2, 3, 8):
                with self.subTest(separator=separator, jobs=jobs):
                    self.assertEqual(runs[jobs][0], status)
                    self.assertTrue(runs[jobs][1] == out, "standard output differs")
                    self.assertTrue(runs[jobs][2] == err, "standard error differs")

    @unittest.skipIf(JOBS, "the test build, whose tiny chunks the records here meet already")
    def test_records_the_same_with_any_number_of_jobs(self):
        # Each record's result on its first line, as a line of its numbers
        # alone gives it, and an empty line for each further one.
        result = run(SKYREND, b"5,6371\n")[1].strip()
        records = []
        data = catalogue(30000, 12, records=records)
        self.assertGreater(len(records), 1000)
        for options in ([], ["-a"]):
            runs = {jobs: run(SKYREND, data, ["--batch", "-j", str(jobs)] + options) for jobs in (1, 2, 3, 8)}
            status, out, err = runs[1]
            with self.subTest(options=options):
                self.assertEqual(status, 1)
                self.assertGreater(err.count(b"quote left open"), 100)
                if not options:
                    written = undo_console(out).split(b"\n")
                    self.assertEqual(len(written), len(data.splitlines()) + 1, "a line for each line")
                    for first, more in records:
                        self.assertEqual(written[first - 1:first + more], [result] + [b""] * more, f"line {first}")
            for jobs in (2, 3, 8):
                with self.subTest(options=options, jobs=jobs):
                    self.assertEqual(runs[jobs][0], status)
                    self.assertTrue(runs[jobs][1] == out, "standard output differs")
                    self.assertTrue(runs[jobs][2] == err, "standard error differs")

    @unittest.skipIf(JOBS, "the test build, whose tiny chunks the lone CRs here meet already")
    def test_lone_crs_the_same_as_lfs_with_any_number_of_jobs(self):
        with_lfs = catalogue(100000, 13).replace(b"\r\n", b"\n")
        expected = run(SKYREND, with_lfs, ["--batch", "-j", "1"])
        self.assertGreater(len([line for line in expected[1].split(b"\n") if line.strip()]), 90000)
        for jobs in (1, 8):
            with self.subTest(jobs=jobs):
                got = run(SKYREND, with_lfs.replace(b"\n", b"\r"), ["--batch", "-j", str(jobs)])
                self.assertEqual(got[0], expected[0])
                self.assertTrue(got[1] == expected[1], "standard output differs")
                self.assertTrue(got[2] == expected[2], "standard error differs")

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

    @unittest.skipIf(WINDOWS or SANITIZED or JOBS or not os.path.exists("/proc/self/status"),
                     "the program's own memory, in Linux /proc, with chunks of full size")
    def test_memory_with_many_jobs_stays_within_its_bound(self):
        # Inputs read from a file and written to /dev/null, which keep up
        # with any number of jobs, so that the jobs fall behind the reading
        # and every chunk in flight is full: each line written back, and
        # quoted, so that each takes the general rules' longer way; and
        # chunks of short good lines, whose results outgrow their text, in
        # turn with chunks of bad lines with long messages. Any number of
        # jobs keeps within 4 MB and 2 MB for each further job. The peak so
        # far, which /proc tells while the program runs, is read every few
        # milliseconds until it ends: a parent's own rusage would count the
        # memory of this process, which the child starts as a copy of.
        quoted = b'"5.972e24" "6371"\n"7.342e22" "1737.4"\n' * 300000
        good, bad = b"1,2\n" * 16384, (b"\x01" * 80 + b",1\n") * 789
        turns = b"1,2\n" + (good + bad) * 80
        for name, data, options, jobs in (("quoted", quoted, ["-a"], 8), ("in turn", turns, [], 2),
                                          ("in turn", turns, [], 8)):
            with self.subTest(input=name, jobs=jobs):
                path = os.path.join(self.folder, "input.txt")
                with open(path, "wb") as f:
                    f.write(data)
                # On a busy machine a run can end before its first look;
                # then it runs again.
                peak = 0
                for _ in range(5):
                    with open(path, "rb") as stdin:
                        child = subprocess.Popen(argv(SKYREND) + ["--batch", "-j", str(jobs)] + options, stdin=stdin,
                                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                                 start_new_session=True)
                        peak = most_while_running(child, peak_kb_so_far, 0.002)
                    if peak > 0:
                        break
                self.assertEqual(child.returncode, 0 if name == "quoted" else 1)
                self.assertGreater(peak, 0)
                self.assertLess(peak, (4 + 2 * (jobs - 1)) * 1024, "peak kB")

    @unittest.skipIf(WINDOWS or SANITIZED,
                     "a limit on address space set by ulimit -v, on POSIX; a sanitizer's shadow memory is beyond any")
    def test_under_a_limit_on_address_space_what_one_job_writes(self):
        # From a little above what one job needs to above what 64 jobs with
        # the platform's stacks took: as many threads as fit, and the bytes,
        # messages and status of one job, with the jobs the processors give
        # and with 64.
        path = os.path.join(self.folder, "catalogue.csv")
        with open(path, "wb") as f:
            f.write(catalogue(30000 if JOBS else 200000, 13))
        command = argv(SKYREND) + ["--batch"]
        one = subprocess.run(command + ["-j", "1", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             start_new_session=True, timeout=120)
        self.assertEqual(one.returncode, 1)
        for limit in (12000, 20000, 100000, 600000):
            for jobs in ([], ["-j", "64"]):
                with self.subTest(limit=limit, jobs=jobs):
                    done = subprocess.run(["sh", "-c", 'ulimit -v "$0" && exec "$@"', str(limit)] + command + jobs +
                                          [path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          start_new_session=True, timeout=120)
                    self.assertEqual(done.returncode, one.returncode, done.stderr[-300:])
                    self.assertTrue(done.stdout == one.stdout, "standard output differs")
                    self.assertTrue(done.stderr == one.stderr, "standard error differs")

    @staticmethod
    def limited(limit, command, data=None):
        """Runs command with its address space limited to limit kB, data on
        its standard input, and returns what it did."""
        return subprocess.run(["sh", "-c", 'ulimit -v "$0" && exec "$@"', str(limit)] + command, input=data,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True, timeout=120)

    @staticmethod
    def least_limit(works, low, high, step=25):
        """The least limit in kB, to within step, between low, where works
        fails, and high, where it holds."""
        while high - low > step:
            middle = (low + high) // 2
            if works(middle):
                high = middle
            else:
                low = middle
        return high

    @unittest.skipIf(WINDOWS or SANITIZED,
                     "a limit on address space set by ulimit -v, on POSIX; a sanitizer's shadow memory is beyond any")
    def test_near_what_one_job_needs_any_jobs_write_what_one_job_writes(self):
        # Around the least limit under which one job writes every line, read
        # from a pipe: there, several jobs have no room for their workers,
        # and must write what one job writes at the same limit, every line or
        # as far as it gets, with its message and status; above it, where the
        # workers' room leaves the calling thread short, likewise.
        with open(os.path.join(self.folder, "catalogue.csv"), "wb") as f:
            f.write(catalogue(30000 if JOBS else 200000, 13))
        with open(os.path.join(self.folder, "catalogue.csv"), "rb") as f:
            data = f.read()
        command = argv(SKYREND) + ["--batch"]
        whole = subprocess.run(command + ["-j", "1"], input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True, timeout=120)
        self.assertEqual(whole.returncode, 1)

        def one_job(limit):
            return self.limited(limit, command + ["-j", "1"], data)

        least = self.least_limit(lambda limit: one_job(limit).stdout == whole.stdout, 1000, 12000)
        for offset in (-50, -25, 0, 25, 50, 100, 150, 200, 300, 2500, 2525, 2550, 3850, 3875, 3900):
            one = one_job(least + offset)
            went_on = (one.returncode, one.stdout, one.stderr) == (whole.returncode, whole.stdout, whole.stderr)
            for jobs in ("2", "3", "8", "64"):
                with self.subTest(limit=least + offset, jobs=jobs):
                    done = self.limited(least + offset, command + ["-j", jobs], data)
                    if went_on or done.stdout == whole.stdout:
                        self.assertEqual(done.returncode, whole.returncode, done.stderr[-300:])
                        self.assertTrue(done.stdout == whole.stdout, "standard output differs")
                        self.assertTrue(done.stderr == whole.stderr, "standard error differs")
                        continue
                    # Where one job cannot go on either, the line each stops
                    # at may differ, at the edge of what the start-up left;
                    # each writes every line it judged, and says so.
                    said, _, last = done.stderr[:-1].rpartition(b"\n")
                    self.assertEqual(done.returncode, 1, done.stderr[-300:])
                    self.assertRegex(last, rb"\Askyrend: (line \d+: )?not enough memory to go on\Z")
                    self.assertTrue(whole.stdout.startswith(done.stdout), "standard output is not a start of it")
                    self.assertTrue(whole.stderr.startswith(said), "standard error is not a start of it")

    @unittest.skipIf(WINDOWS or SANITIZED or JOBS,
                     "a limit on address space set by ulimit -v, on POSIX; a sanitizer's shadow memory is beyond any")
    def test_where_eight_workers_give_their_memory_back_one_job_goes_on(self):
        # Where eight workers' room just fits, the calling thread runs short
        # while they hold it, often with every slot waiting to be written:
        # once they stop for good, their stacks and the room of each chunk
        # written must be free for the one job that goes on. Two inputs with
        # bad lines, whose messages take memory on every thread.
        rng = random.Random(9)
        rows = [b"choice,a,b"]
        for _ in range(80000):
            rows.append(b"7,1,2" if rng.random() < 0.02 else
                        f"{rng.choice([1, 2, 3])},{rng.uniform(1, 100):.3f},{rng.uniform(1, 100):.3f}".encode())
        path = os.path.join(self.folder, "paces.csv")
        with open(path, "wb") as f:
            f.write(b"\n".join(rows) + b"\n")
        command = argv(PACEWELL) + ["--batch", path, path]
        whole = subprocess.run(command + ["-j", "1"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True, timeout=120)
        self.assertEqual(whole.returncode, 1)
        least = self.least_limit(lambda limit: self.limited(limit, command + ["-j", "1"]).stdout == whole.stdout,
                                 1000, 12000)
        # Eight workers' slots and stacks, about 10.4 MB, above what one
        # job needs, give or take what the build's start-up takes.
        # A few runs side by side, as a busy machine runs them: the more
        # chunks wait when the calling thread runs short, the more room
        # one job needs given back.
        limits = range(least + 9800, least + 11000, 20)
        with concurrent.futures.ThreadPoolExecutor(4) as runs:
            done = list(runs.map(lambda limit: self.limited(limit, command + ["-j", "8"]), limits))
        stopped = [(limit - least, run.stderr[-100:]) for limit, run in zip(limits, done)
                   if (run.returncode, run.stdout, run.stderr) != (whole.returncode, whole.stdout, whole.stderr)]
        self.assertEqual(stopped, [], "stopped where one job goes on, so many kB above its least")

    @unittest.skipIf(WINDOWS or SANITIZED or JOBS,
                     "a limit on address space set by ulimit -v, on POSIX; a sanitizer's shadow memory is beyond any")
    def test_with_too_little_memory_to_go_on_a_program_says_so(self):
        # From the least limit under which the program starts at all (below
        # it the C library's start, before any of the program's code, fails)
        # to where it has room for everything: the dialogue, --help and
        # batch mode each do their work, or say they have not enough memory
        # in one line, with status 1; never an abort or another signal.
        for program, name, dialogue in ((SKYREND, b"skyrend", b"5.972e24 6371\n"), (PACEWELL, b"pacewell", b"2 3 4\n")):
            runs = (("dialogue", [], dialogue), ("--help", ["--help"], b""), ("batch", ["--batch"], b"1,2\n2,3\n"),
                    ("batch, 8 jobs", ["--batch", "-j", "8"], b"1,2\n2,3\n"))
            starts = self.least_limit(lambda limit: self.limited(limit, argv(program) + ["--version"]).returncode == 0,
                                      500, 12000)
            for what, options, data in runs:
                whole = subprocess.run(argv(program) + options, input=data, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, start_new_session=True, timeout=60)
                said = set()
                for limit in range(starts, starts + 600, 10):
                    with self.subTest(program=name, run=what, limit=limit):
                        done = self.limited(limit, argv(program) + options, data)
                        if done.returncode == whole.returncode and done.stdout == whole.stdout:
                            self.assertEqual(done.stderr, whole.stderr)
                            continue
                        said.add(limit)
                        self.assertEqual(done.returncode, 1, done.stderr[-300:])
                        self.assertRegex(done.stderr, rb"\A" + name + rb": (line \d+: )?not enough memory to go on\n\Z")
                # A program linked to shared libraries needs more for its
                # start than for its work: the loader fails first.
                if what != "--help" and not interpreted(program):
                    self.assertTrue(said, "no limit too low")

    @unittest.skipIf(WINDOWS or JOBS or not os.path.exists("/proc/self/status"),
                     "threads counted in Linux /proc, with chunks of full size")
    def test_a_semicolon_input_whose_mark_stays_open_is_shared_out(self):
        # Whole numbers with whole results show no decimal mark and wait for
        # none, so the mark stays open to the end; the threads are counted
        # while it runs. And the same where a line then settles the mark,
        # and the lines after it are read by it, as with one job.
        whole = b"2;3;4\n2;7;50\n" * 400000
        for name, data in (("whole", whole), ("settled at last", whole + b"1;1.5;2\n" + b"1;1,5;2\n2;3;4\n" * 1000)):
            with self.subTest(input=name):
                path = os.path.join(self.folder, "motion.csv")
                with open(path, "wb") as f:
                    f.write(data)
                one = run_redirected(PACEWELL, data, ["--batch", "-j", "1"])
                self.assertEqual(one[1].count(b"\n"), data.count(b"\n"))
                with open(path, "rb") as stdin, tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
                    child = subprocess.Popen(argv(PACEWELL) + ["--batch", "-j", "4"], stdin=stdin, stdout=out,
                                             stderr=err, start_new_session=True)
                    most = most_while_running(child, threads_so_far, 0.001)
                    out.seek(0)
                    err.seek(0)
                    self.assertEqual(child.returncode, one[0])
                    self.assertTrue(out.read() == one[1], "standard output differs")
                    self.assertTrue(err.read() == one[2], "standard error differs")
                self.assertGreater(most, 1, "threads")

    def test_a_failed_write_ends_every_job(self):
        path = self.big_input()
        for jobs in (1, 4):
            with self.subTest(jobs=jobs), open(path, "rb") as stdin, open("/dev/full", "wb") as full:
                done = subprocess.run(argv(SKYREND) + ["--batch", "-j", str(jobs)], stdin=stdin, stdout=full,
                                      stderr=subprocess.PIPE, start_new_session=True, timeout=60)
                self.assertEqual((done.returncode, done.stderr),
                                 (1, as_written(b"skyrend: cannot write to standard output: No space left on device\n")))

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
                        self.assertEqual((status, errors),
                                         (1, b"skyrend: cannot write to standard output: Broken pipe\n"))
                    else:
                        self.assertEqual((status, errors), (-signal.SIGPIPE, b""))


# The decimal mark of a ';' input, settled by the first number that shows
# it plainly: each case an input of its own, as in RULES.
MARK_RULES = [
    # --decimal-mark , in a blank or tab input: every line read and written
    # with the comma, the quick lines too; a point is an error.
    (SKYREND, ["--decimal-mark", ","], "Earth 5,972e24 6371\nMoon 7e22 1737\nX 1.5 2\n", ["11,1824", "2,31861", ""],
     ["3: field 2 ('1.5') has a decimal point, but --decimal-mark gives a comma"], 1),
    (PACEWELL, ["--decimal-mark", ",", "-a"], "1\t1\t3\n1\t1,5\t3\n", ["1\t1\t3\t0,333333", "1\t1,5\t3\t0,5"], [], 0),
    # A comma beside a letter separates: a comma file, which the comma mark
    # cannot serve.
    (SKYREND, ["--decimal-mark", ","], "Earth,5.972e24,6371\nMoon,7.342e22,1737.4\n", ["", ""],
     ["1: --decimal-mark , in an input whose fields are separated by commas"], 1),
    # No number shows it: the comma, once the input ends.
    (PACEWELL, [], "1;1;3\n", ["0,333333"], [], 0),
    (SKYREND, [], "1;1\n", ["3,6524e-10"], [], 0),
    # A later line shows it, and the lines held before it are judged with it.
    (PACEWELL, [], "1;1;3\n2;1;1\n1;1.5;2\n1;1;3\n", ["0.333333", "1", "0.75", "0.333333"], [], 0),
    (PACEWELL, [], "1;1;3\n2;1;1\n1;1,5;2\n1;1;3\n", ["0,333333", "1", "0,75", "0,333333"], [], 0),
    # A number that could be grouped settles nothing, and is read with the
    # mark a later line shows.
    (PACEWELL, [], "1;1,5;2\n1;1.500;3\n", ["0,75", ""],
     ["2: field 2 ('1.500') has a decimal point, but the decimal mark is a comma as on line 1"], 1),
    (PACEWELL, [], "1;1.5;2\n1;1.500;3\n", ["0.75", "0.5"], [], 0),
    (PACEWELL, [], "1;12,371;3\n1;1.500;3\n# note\n\n1;0,5;2\n", ["4,12367", "", "", "", "0,25"],
     ["2: field 2 ('1.500') has a decimal point, but the decimal mark is a comma as on line 5"], 1),
    (PACEWELL, [], "1;1.500;3\n2;12,371;1\n1;0.25;1\n", ["0.5", "", "0.25"],
     ["2: field 2 ('12,371') has a decimal comma, but the decimal mark is a point as on line 3"], 1),
    # Numbers of any other form show it plainly, and nothing waits.
    (PACEWELL, [], "1;0.500;2\n1;1;3\n", ["0.25", "0.333333"], [], 0),
    (PACEWELL, [], "1;1234,500;1\n1;1;3\n", ["1234,5", "0,333333"], [], 0),
    (PACEWELL, [], "2;1.5e3;2\n1;1;3\n", ["3000", "0.333333"], [], 0),
    (PACEWELL, [], "2;1.50;2\n1;1;3\n", ["3", "0.333333"], [], 0),
    (PACEWELL, [], "2;1,5000;2\n1;1;3\n", ["3", "0,333333"], [], 0),
    (PACEWELL, [], "2;.500;2\n1;1;3\n", ["1", "0.333333"], [], 0),
    # Only numbers that could be grouped: one message, at the first of them,
    # and every line then gives what a bad line gives, with no message.
    (PACEWELL, [], "1;1.500;3\n2;1;1\nx;1;1\n# note\n1;1;3\n", ["", "", "", "", ""],
     ["1: decimal mark unclear ('1.500'): give --decimal-mark . or ,"], 1),
    (PACEWELL, [], "1;1;3\n2;-2.000;3\n", ["", ""],
     ["2: decimal mark unclear ('-2.000'): give --decimal-mark . or ,"], 1),
    (PACEWELL, ["-a"], "c;a;b\n2;12,371;1\n1;1;3\n", ["c;a;b;result", "2;12,371;1;", "1;1;3;"],
     ["2: decimal mark unclear ('12,371'): give --decimal-mark . or ,"], 1),
    # With --append the separator is the input's, where the wait began on
    # its first line too.
    (PACEWELL, ["-a"], "1;1.500;3\n2;1;1\n# note\n", ["1;1.500;3;", "2;1;1;", "# note"],
     ["1: decimal mark unclear ('1.500'): give --decimal-mark . or ,"], 1),
    (PACEWELL, ["-a"], "1;1;3\n2;1;1\n", ["1;1;3;0,333333", "2;1;1;1"], [], 0),
    # A line that waits for the mark once the start is settled, in the last
    # chunk, still goes out at the input's end, with any number of jobs.
    (SKYREND, ["-j", "2"], "1;0\n1;1\n", ["inf", "3,6524e-10"], [], 0),
    (PACEWELL, ["-j", "4", "-a"], "1;1;0\n1;1;3\n", ["1;1;0;inf", "1;1;3;0,333333"], [], 0),
    # ... and so does a last line with no line end that waits for it.
    (SKYREND, ["-j", "1"], "1;0\n1;1", ["inf", "3,6524e-10"], [], 0),
    (SKYREND, ["-j", "3", "-a"], "1;0\n1;1", ["1;0;inf", "1;1;3,6524e-10"], [], 0),
    # The header, and the lines before the first that waits, go out as they
    # come; the output never mixes marks.
    (PACEWELL, ["-a"], "c;a;b\n2;1;1\n1;1;3\n1;1.5;2\n",
     ["c;a;b;result", "2;1;1;1", "1;1;3;0.333333", "1;1.5;2;0.75"], [], 0),
    # A bad line among those held keeps its message, in order.
    (PACEWELL, [], "1;1;3\nx;1;1\n1;1;3;4\n1;1.5;2\n", ["0.333333", "", "", "0.75"],
     ["2: field 1 ('x') is not a number", "3: 4 fields, expected 3 as on line 1"], 1),
    # Only the fields read as numbers settle it: not a label.
    (SKYREND, ["-f", "2,3"], "9.5;1;1\n", ["3,6524e-10"], [], 0),
    (SKYREND, ["-f", "2,3"], "9.5;1;1\nx;5.972e24;6371\n", ["3.6524e-10", "11.1824"], [], 0),
    # A line too long ends the wait, as it passes the limit of what waits.
    (PACEWELL, [], "1;1;3\n1;" + " " * 65540 + "1;1\n1;1.5;2\n", ["0,333333", "", ""],
     ["2: longer than 65536 bytes",
      "3: field 2 ('1.5') has a decimal point, but the decimal mark is a comma, as no number before it showed one"],
     1),
    (PACEWELL, ["-a"], "1;1;3\n1;" + " " * 65540 + "1;1\n", ["1;1;3;0,333333", "1;" + " " * 65540 + "1;1;"],
     ["2: longer than 65536 bytes"], 1),
    # ... and in an input refused for its unclear mark it is a bad line with
    # no message of its own, as every other line is.
    (PACEWELL, [], "1;1.500;3\n1;" + " " * 65540 + "1;1\n2;1;1\n", ["", "", ""],
     ["1: decimal mark unclear ('1.500'): give --decimal-mark . or ,"], 1),
    (PACEWELL, ["-a"], "1;1.500;3\n1;" + " " * 65540 + "1;1\n", ["1;1.500;3;", "1;" + " " * 65540 + "1;1;"],
     ["1: decimal mark unclear ('1.500'): give --decimal-mark . or ,"], 1),
    # A bad line whose number needs the mark waits for it as well: its
    # message is the one the mark gives.
    (SKYREND, [], "1.500;x\n5,972E+24;6371\n", ["", "11,1824"],
     ["1: field 1 ('1.500') has a decimal point, but the decimal mark is a comma as on line 2"], 1),
    (SKYREND, [], "-1.500;6371\n", [""], ["1: decimal mark unclear ('-1.500'): give --decimal-mark . or ,"], 1),
    # --decimal-mark fixes the mark at once, in every input.
    (PACEWELL, ["--decimal-mark", ","], "1;1;3\n1;1,500;3\n1;1.5;3\n", ["0,333333", "0,5", ""],
     ["3: field 2 ('1.5') has a decimal point, but --decimal-mark gives a comma"], 1),
    (PACEWELL, ["--decimal-mark", "."], "1;1;3\n1;1.500;3\n1;1,5;3\n", ["0.333333", "0.5", ""],
     ["3: field 2 ('1,5') has a decimal comma, but --decimal-mark gives a point"], 1),
    (PACEWELL, ["--decimal-mark", "."], "1,1.500,3\n", ["0.5"], [], 0),
    # A comma then separates nothing where the separator is found.
    (SKYREND, ["--decimal-mark", ","], "Earth 5,972E+24 6371\n", ["11,1824"], [], 0),
    (SKYREND, ["--decimal-mark", ","], "m\tr\n5,972E+24\t6371\n", ["escape_velocity_km_s", "11,1824"], [], 0),
    (SKYREND, ["--decimal-mark", ","], '"Io, of Jupiter" 8,93E+22 1821,6\n', ["2,55727"], [], 0),
    (SKYREND, ["--decimal-mark", ",", "-d", "|"], "Earth|5,972E+24|6371\n", ["11,1824"], [], 0),
    (SKYREND, ["--decimal-mark", ",", "-a"], "Earth 5,972E+24 6371\n", ["Earth 5,972E+24 6371 11,1824"], [], 0),
    (SKYREND, ["--decimal-mark", ","], "5,972E+24,6371\n", [""], ["1: 1 field, expected at least 2"], 1),
    (SKYREND, ["--decimal-mark", ","], "5.972e24 6371\n", [""],
     ["1: field 1 ('5.972e24') has a decimal point, but --decimal-mark gives a comma"], 1),
    # In an input separated by commas it is an error for that input.
    (SKYREND, ["--decimal-mark", ",", "-d", ","], "# bodies\nm,r\n5,6371\nx,1\n", ["", "", "", ""],
     ["2: --decimal-mark , in an input whose fields are separated by commas"], 1),
    (SKYREND, ["--decimal-mark", ",", "-d", ",", "-a"], "5,6371\n", ["5,6371,"],
     ["1: --decimal-mark , in an input whose fields are separated by commas"], 1),
]

CATALOGUE = "name,radius_km,mass_kg\nEarth,6371,5.972e24\nMoon,1737.4,7.342e22\n"
SWAPPED = ("1: the header's field 2 ('radius_km') is taken as the mass and field 3 ('mass_kg') is taken as the "
           "radius; choose the fields with --fields, as in -f mass_kg,radius_km")
HINT = "; the numbers are taken from the last 2 fields, and --fields chooses others"
CHOICE = "is not 1, 2 or 3 (--compute computes one thing on every line)"

# Fields by name, columns named the other way round, pacewell's choice and
# --compute, and the hint that the numbers are the last fields.
HEADER_RULES = [
    # In a tab input, a tab before a '#' ends an empty first field: the row
    # is data, not a comment.
    (SKYREND, [], "name\ttag\tmass_kg\tradius_km\nEarth\t#1\t5.972e24\t6371\n\t#2\t5.972e24\t6371\n",
     ["escape_velocity_km_s", "11.1824", "11.1824"], [], 0),
    # A record on the first line of a '|' table, before the separator is
    # fixed: a quote after a pipe opens a field, and one before it closes.
    (SKYREND, [], '"a\nb"|5.972e24|6371\nMoon|7.342e22|1737.4\n', ["11.1824", "", "2.3743"], [], 0),
    (SKYREND, [], '|"a\nb"|5.972e24|6371|\n|Moon|7.342e22|1737.4|\n', ["11.1824", "", "2.3743"], [], 0),
    # One field named twice, by its name and its number.
    (SKYREND, ["-f", "3,mass_kg"], CATALOGUE, ["", "", ""],
     ["1: --fields names field 3 twice, by its name and its number"], 1),
    # A header with fewer fields than numbers checks no names.
    (SKYREND, [], "mass\n5\n", ["escape_velocity_km_s", ""], ["2: 1 field, expected at least 2"], 1),
    # Fields by the header's names, exactly as they read there, unquoted.
    (SKYREND, ["-f", "mass_kg,radius_km"], CATALOGUE, ["escape_velocity_km_s", "11.1824", "2.3743"], [], 0),
    (SKYREND, ["--fields", "mass_kg,radius_km", "-a"], CATALOGUE,
     ["name,radius_km,mass_kg,escape_velocity_km_s", "Earth,6371,5.972e24,11.1824", "Moon,1737.4,7.342e22,2.3743"],
     [], 0),
    (SKYREND, ["-f", "3,radius_km"], CATALOGUE, ["escape_velocity_km_s", "11.1824", "2.3743"], [], 0),
    (SKYREND, ["-f", "mass_kg,2"], CATALOGUE, ["escape_velocity_km_s", "11.1824", "2.3743"], [], 0),
    (SKYREND, ["-f", "mass_kg,radius km"], 'name; "radius km" ;"mass_kg"\nEarth;6371;5,972E+24\n',
     ["escape_velocity_km_s", "11,1824"], [], 0),
    (PACEWELL, ["-f", "c,d,t"], "t,d,c\n9.58,100,1\n", ["result", "10.4384"], [], 0),
    # A name the header lacks or holds twice, or no header: one message for
    # the input, and each line what a bad line gives.
    (SKYREND, ["-f", "mass,radius_km"], CATALOGUE, ["", "", ""], ["1: no field named 'mass' in the header"], 1),
    (SKYREND, ["-f", "Mass_kg,radius_km", "-a"], CATALOGUE,
     ["name,radius_km,mass_kg,", "Earth,6371,5.972e24,", "Moon,1737.4,7.342e22,"],
     ["1: no field named 'Mass_kg' in the header"], 1),
    (SKYREND, ["-f", "mass_kg,radius_km"], "name,mass_kg,radius_km,mass_kg\nEarth,5.972e24,6371,1\nx,1\n",
     ["", "", ""], ["1: field name 'mass_kg' is in the header twice, as fields 2 and 4"], 1),
    (SKYREND, ["-f", "mass_kg,radius_km"], "# bodies\nEarth,5.972e24,6371\nMoon,7.342e22,1737.4\n", ["", "", ""],
     ["2: no header to find the fields --fields names"], 1),
    (SKYREND, ["-f", "2,radius_km"], "Earth,5.972e24,6371\n", [""], ["1: no header to find the fields --fields names"],
     1),
    (SKYREND, ["-f", "mass,radius_km"], CATALOGUE + "Sun," + " " * 65540 + "1,2\n", ["", "", "", ""],
     ["1: no field named 'mass' in the header"], 1),
    # Field numbers beyond the header's count or the first line's: the same.
    (SKYREND, ["-f", "4,2"], CATALOGUE, ["", "", ""], ["1: --fields names field 4, but the header has 3 fields"], 1),
    (SKYREND, ["-f", "mass_kg,4"], CATALOGUE, ["", "", ""], ["1: --fields names field 4, but the header has 3 fields"],
     1),
    (SKYREND, ["-f", "2,3", "-a"], "Earth,5.972e24\nMoon,7.342e22,1737.4\nx,1,2\n",
     ["Earth,5.972e24,", "Moon,7.342e22,1737.4,", "x,1,2,"], ["1: --fields names field 3, but the line has 2 fields"],
     1),
    # Columns the header names the other way round, without --fields.
    (SKYREND, [], CATALOGUE, ["", "", ""], [SWAPPED], 1),
    (SKYREND, ["-a"], CATALOGUE, ["name,radius_km,mass_kg,", "Earth,6371,5.972e24,", "Moon,1737.4,7.342e22,"],
     [SWAPPED], 1),
    (SKYREND, [], "Body;Radius (km);Masse\nErde;6371;5,972E+24\nMond;x;1\n", ["", "", ""],
     ["1: the header's field 2 ('Radius (km)') is taken as the mass and field 3 ('Masse') is taken as the radius; "
      "choose the fields with --fields, as in -f 3,2"], 1),
    (SKYREND, ["-a"], "RadiusKm\tMassKg\n6371\t5.972e24\n", ["RadiusKm\tMassKg\t", "6371\t5.972e24\t"],
     ["1: the header's field 1 ('RadiusKm') is taken as the mass and field 2 ('MassKg') is taken as the radius; "
      "choose the fields with --fields, as in -f MassKg,RadiusKm"], 1),
    # Not a clean swap: the example, not the names.
    (SKYREND, [], "name,mass,radius,notes\nEarth,5.972e24,6371,home\n", ["", ""],
     ["1: the header's field 3 ('radius') is taken as the mass and field 4 ('notes') is taken as the radius; "
      "choose the fields with --fields, as in -f mass_kg,radius_km"], 1),
    # Taken as chosen with --fields; no word that begins so, no mistake.
    (SKYREND, ["-f", "2,3"], CATALOGUE, ["escape_velocity_km_s", "1.19295e-20", "5.6185e-20"], [], 0),
    (SKYREND, [], "Paradise,Commass\n5.972e24,6371\n", ["escape_velocity_km_s", "11.1824"], [], 0),
    # pacewell's choice must equal 1, 2 or 3.
    (PACEWELL, [], "1 100 9.58\n2.0 3 4\n2e0 3 4\n2.00000001 3 4\n+3 1000 3\n003 1000 3\n",
     ["10.4384", "12", "12", "12", "333.333", "333.333"], [], 0),
    (PACEWELL, [], '7 100 9.58\n0 1 1\n4 1 1\n-1 1 1\n-0 1 1\n1.5 1 1\n1.0000001 1 1\n1e-30 1 1\n"7" 1 1\n',
     [""] * 9, [f"{n}: choice '{c}' {CHOICE}" for n, c in
                enumerate(["7", "0", "4", "-1", "-0", "1.5", "1.0000001", "1e-30", "7"], 1)], 1),
    (PACEWELL, ["-a"], "7,5;1;1\n", ["7,5;1;1;"], [f"1: choice '7,5' {CHOICE}"], 1),
    # --compute: two numbers a line, in the dialogue's order; no choice.
    (PACEWELL, ["-c", "speed"], "100 9.58\n7 1\n0 0\n1 0\n", ["10.4384", "7", "", "inf"],
     ["3: no result for zero divided by zero"], 1),
    (PACEWELL, ["--compute", "distance"], "3 4\n", ["12"], [], 0),
    (PACEWELL, ["-c", "time"], "1000 3\n", ["333.333"], [], 0),
    (PACEWELL, ["-c", "speed"], "run,distance,time\nBolt,100,9.58\n", ["speed_m_s", "10.4384"], [], 0),
    (PACEWELL, ["-c", "distance", "-a"], "speed;time\n1,5;4\n", ["speed;time;distance_m", "1,5;4;6"], [], 0),
    (PACEWELL, ["-c", "time", "-a"], "d\tv\n1000\t3\n", ["d\tv\ttime_s", "1000\t3\t333.333"], [], 0),
    (PACEWELL, ["-c", "speed"], "2 100 9.58\n", [""], ["1: 3 numbers, expected 2"], 1),
    (PACEWELL, ["-c", "speed", "-f", "distance_m,time_s"], "time_s,id,distance_m\n9.58,7,100\n",
     ["speed_m_s", "10.4384"], [], 0),
    # The hint, on the first data line's message alone.
    (SKYREND, [], "Earth,5.972e24,6371,home\nMoon,7.342e22,1737.4,near\n", ["", ""],
     ["1: field 4 ('home') is not a number" + HINT, "2: field 4 ('near') is not a number"], 1),
    (SKYREND, ["-a"], "Earth 5.972e24 6371 home\n", ["Earth 5.972e24 6371 home "],
     ["1: field 4 ('home') is not a number" + HINT], 1),
    (SKYREND, [], "# bodies\n\nbody,m,r,note\nEarth,5.972e24,6371,home\nMoon,7.342e22,1737.4,near\n",
     ["", "", "escape_velocity_km_s", "", ""],
     ["4: field 4 ('home') is not a number" + HINT, "5: field 4 ('near') is not a number"], 1),
    (PACEWELL, [], "run;1;100;9,58;fast\n", [""],
     ["1: field 5 ('fast') is not a number; the numbers are taken from the last 3 fields, and --fields chooses "
      "others"], 1),
    # None where the line has no field besides the numbers, where the first
    # data line was good, where a number fails for another reason, or with
    # --fields.
    (SKYREND, [], "5.972e24,x\n", [""], ["1: field 2 ('x') is not a number"], 1),
    (SKYREND, [], "Earth,5.972e24,6371\nMoon,x,1737.4\n", ["11.1824", ""], ["2: field 2 ('x') is not a number"], 1),
    (SKYREND, [], "Earth,5.972e24,6371,1e39\nMoon,7.342e22,1737.4,near\n", ["", ""],
     ["1: field 4 ('1e39') is beyond single precision", "2: field 4 ('near') is not a number"], 1),
    (SKYREND, ["-f", "2,4"], "Earth,5.972e24,6371,home\n", [""], ["1: field 4 ('home') is not a number"], 1),
]


def compact(result):
    """(status, output, errors) as a failure can show them at once: each run
    of 100 blanks or more as "<N blanks>", and the output as its runs of
    equal lines, each with its count."""
    status, out, err = result
    def short(text):
        return re.sub(rb" {100,}", lambda blanks: b"<%d blanks>" % len(blanks.group()), text)
    runs = []
    for line in short(out).split(b"\n"):
        if runs and runs[-1][0] == line:
            runs[-1][1] += 1
        else:
            runs.append([line, 1])
    return status, runs, short(err)


def trickle(program, data, options, seed):
    """As run, but with data written to a pipe a few bytes at a time, with
    pauses between, some long; returns (status, output, errors)."""
    child = subprocess.Popen(argv(program) + with_jobs(options), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, start_new_session=True)
    errors = []
    reader = threading.Thread(target=lambda: errors.append(child.stderr.read()), daemon=True)
    reader.start()
    try:
        rng = random.Random(seed)
        at = 0
        while at < len(data):
            size = rng.randrange(1, 10)
            child.stdin.write(data[at:at + size])
            child.stdin.flush()
            at += size
            # Now and then long enough for the program to have read all
            # there is and to wait for more, within a line or at its end.
            time.sleep(0.1 if rng.random() < 0.15 else 0.003)
        child.stdin.close()
        out = child.stdout.read()
        status = child.wait(timeout=60)
        reader.join(timeout=60)
        return status, out, errors[0]
    finally:
        child.kill()
        child.wait()
        child.stdout.close()
        child.stderr.close()


class MarkNamesAndChoice(unittest.TestCase):
    """The decimal mark of a ';' input and its wait, --decimal-mark, fields
    by name, swapped columns, pacewell's choice and --compute, and the hint
    that the numbers are the last fields."""

    def check(self, cases):
        for program, options, data, out, err, status in cases:
            data = data if isinstance(data, bytes) else data.encode()
            with self.subTest(program=name(program), options=options, data=data[:100]):
                self.assertEqual(compact(run(program, data, ["--batch"] + options)),
                                 compact((status, as_written(lines(out)), messages(program, err))))

    def test_the_mark_of_a_semicolon_input(self):
        self.check(MARK_RULES)

    def test_the_header_the_choice_and_compute(self):
        self.check(HEADER_RULES)

    def test_the_wait_ends_at_64_kb_of_held_input(self):
        # Counted from the first line that waits, line ends included: the
        # line that reaches or crosses 65536 bytes is the last to wait, and
        # the lines before the first that waits count for nothing. Each case:
        # the lines before, the first that waits, the bytes that wait up to
        # the last line, that line, what the first gives, what those after it
        # give, what the last gives, and the messages, at the first line
        # ({first}) or the last ({last}).
        comma = ("{last}: field 2 ('1.5') has a decimal point, but the decimal mark is a comma, as no number before "
                 "it showed one")
        for before, first, size, last, first_out, filler_out, last_out, err in [
                (0, b"1;1;3\n", 65535, b"1;1.5;2\n", "0.333333", "1", "0.75", []),
                (0, b"1;1;3\n", 65536, b"1;1.5;2\n", "0,333333", "1", "", [comma]),
                (0, b"1;1;3\n", 65540, b"1;1.5;2\n", "0,333333", "1", "", [comma]),
                (100, b"1;1;3\n", 65535, b"1;1.5;2\n", "0.333333", "1", "0.75", []),
                (0, b"1;1.500;3\n", 65535, b"1;0,5;2\n", "", "1", "0,25",
                 ["{first}: field 2 ('1.500') has a decimal point, but the decimal mark is a comma as on line "
                  "{last}"]),
                (0, b"1;1.500;3\n", 65536, b"1;0,5;2\n", "", "", "",
                 ["{first}: decimal mark unclear ('1.500'): give --decimal-mark . or ,"])]:
            with self.subTest(before=before, first=first, size=size, last=last):
                # After the first, lines of "2;1;1" (6 bytes), the last one
                # padded with zeros to make up size.
                fillers, padding = divmod(size - len(first), 6)
                data = (b"2;1;1\n" * before + first + b"2;1;1\n" * (fillers - 1) + b"2;1;" + b"0" * padding +
                        b"1\n" + last)
                numbers = {"first": before + 1, "last": before + fillers + 2}
                expected = ["1"] * before + [first_out] + [filler_out] * fillers + [last_out]
                self.assertEqual(compact(run(PACEWELL, data)),
                                 compact((1 if err else 0, as_written(lines(expected)),
                                          messages(PACEWELL, [e.format(**numbers) for e in err]))))

    def test_a_pause_does_not_end_the_wait(self):
        # The line that waits gives nothing however long the input pauses,
        # and its result comes with the line that settles the mark.
        self.converse(PACEWELL, [], [("1;1;3", None), ("2;1;1", None), ("1;1.5;2", "0.333333\n1\n0.75\n"),
                                     ("1;1;3", "0.333333\n"), ("1;1,5;2", "\n")], 1)

    def test_each_result_is_out_before_the_next_line_with_the_mark_given(self):
        self.converse(PACEWELL, ["--decimal-mark", ","],
                      [("c;a;b", "result\n"), ("1;1;3", "0,333333\n"), ("1;1,500;3", "0,5\n"),
                       ("2;12,371;1", "12,371\n"), ("x;1;1", "\n"), ("3;1000;3", "333,333\n"),
                       ("1;1.5;3", "\n"), ("", "\n")], 1)

    def converse(self, program, options, steps, status):
        """Sends each line of steps in turn, once what the one before gave is
        out: its output, or for None nothing for half a second."""
        child = subprocess.Popen(argv(program) + with_jobs(["--batch"] + options), stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        try:
            for line, printed in steps:
                child.stdin.write(line.encode() + b"\n")
                child.stdin.flush()
                wanted, seen = as_written((printed or "").encode()), b""
                deadline = time.monotonic() + (0.5 if printed is None else 30)
                while (printed is None or len(seen) < len(wanted)) and time.monotonic() < deadline:
                    if select.select([child.stdout], [], [], 0.05)[0]:
                        seen += os.read(child.stdout.fileno(), 65536)
                self.assertEqual(seen, wanted, f"after {line!r}")
            child.stdin.close()
            self.assertEqual(child.stdout.read(), b"")
            self.assertEqual(child.wait(timeout=30), status)
        finally:
            child.kill()
            child.wait()
            child.stdout.close()
            child.stderr.close()

    def test_a_file_and_a_slow_pipe_give_the_same_bytes(self):
        held = "c;a;b\r\n1;1;3\n# note\n\n2;1;1\nx;1;1\n1;12,371;3\n"
        for data, out, err, status in [
                (held + "1;0,5;2\n1;1;3\n1;1.5;2",
                 ["result", "0,333333", "", "", "1", "", "4,12367", "0,25", "0,333333", ""],
                 ["6: field 1 ('x') is not a number",
                  "10: field 2 ('1.5') has a decimal point, but the decimal mark is a comma as on line 8"], 1),
                (held + "1;1;3\n", ["result", "", "", "", "", "", "", ""],
                 ["7: decimal mark unclear ('12,371'): give --decimal-mark . or ,"], 1),
                ("1;1;3\n2;1;1\n1;1;3\n", ["0,333333", "1", "0,333333"], [], 0)]:
            for options in ([], ["-a"]):
                with self.subTest(data=data, options=options):
                    from_file = run_redirected(PACEWELL, data.encode(), ["--batch"] + options)
                    self.assertEqual(trickle(PACEWELL, data.encode(), ["--batch"] + options, len(data)), from_file)
                    if not options:
                        self.assertEqual(from_file, (status, as_written(lines(out)), messages(PACEWELL, err)))

    def test_each_input_its_own_mark_and_fields(self):
        with tempfile.TemporaryDirectory() as folder:
            for file, data in [("a.csv", "1;1;3\n"), ("b.csv", "1;1;3\n1;1.5;2\n"), ("c.csv", "1;1.500;3\n"),
                               ("d.csv", "1;1;3\n"), ("e.csv", "run,1,100,9.58,fast\n"),
                               ("f.csv", "run,1,100,9.58,fast\n")]:
                with open(os.path.join(folder, file), "wb") as f:
                    f.write(data.encode())
            got = run(PACEWELL, b"", ["--batch", "a.csv", "b.csv", "c.csv", "d.csv", "e.csv", "f.csv"], cwd=folder)
            hint = "is not a number; the numbers are taken from the last 3 fields, and --fields chooses others"
            unclear = "1: decimal mark unclear ('1.500'): give --decimal-mark . or ,"
            self.assertEqual(got, (1, as_written(lines(["0,333333", "0.333333", "0.75", "", "0,333333", "", ""])),
                                   messages(PACEWELL, [unclear], "c.csv") +
                                   messages(PACEWELL, [f"1: field 5 ('fast') {hint}"], "e.csv") +
                                   messages(PACEWELL, [f"1: field 5 ('fast') {hint}"], "f.csv")))
            for file, data in [("a.csv", CATALOGUE), ("b.csv", "name,mass,radius\nIo,8.93e22,1821.6\n"),
                               ("c.csv", "id,mass_kg,radius_km\n1,7.342e22,1737.4\n")]:
                with open(os.path.join(folder, file), "wb") as f:
                    f.write(data.encode())
            got = run(SKYREND, b"", ["--batch", "-f", "mass_kg,radius_km", "a.csv", "b.csv", "c.csv"], cwd=folder)
            self.assertEqual(got, (1, as_written(lines(["escape_velocity_km_s", "11.1824", "2.3743", "", "",
                                                        "escape_velocity_km_s", "2.3743"])),
                                   as_written(b"skyrend: b.csv:1: no field named 'mass_kg' in the header\n")))

    def test_the_dialogue_keeps_its_menu(self):
        # Any other choice than 2 or 3 computes a speed, as the menu says.
        from dialogue_test import MENU, pace_pass
        self.assertEqual(run_dialogue(PACEWELL, b"7\n100\n9.58\n"),
                         (0, as_written(pace_pass("speed", "10.4384") + MENU + b"\n")))


if __name__ == "__main__":
    unittest.main()
