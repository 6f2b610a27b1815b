#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

"""Writes widths.inc, the columns a terminal gives each character, from the
Unicode Character Database (Debian's unicode-data package puts it in
/usr/share/unicode). The file is committed, so a build needs no Unicode data;
run this again, and commit what it writes, to follow a newer Unicode.

Two columns: East Asian wide (W) and fullwidth (F) characters, and emoji
shown as emoji by default (Emoji_Presentation=Yes), as terminals draw them.
None: combining marks (Mn, Me), format characters (Cf), controls (Cc), the
line and paragraph separators (Zl, Zp), and the medial and final Hangul jamo
(Hangul_Syllable_Type V and T), which join the character before them or show
nothing. One: every other character.

Usage: make_widths.py [--data DIR] [--output FILE] [--version]
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LAST = 0x10FFFF

# EastAsianWidth.txt leaves these unassigned code points unlisted and says in
# its header that they default to W, as the ideographs to come will be.
DEFAULT_WIDE = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]

NO_COLUMNS = {"Mn", "Me", "Cf", "Cc", "Zl", "Zp"}


def data_file(data, *candidates):
    for name in candidates:
        path = os.path.join(data, name)
        if os.path.exists(path):
            return path
    sys.exit(f"make_widths.py: none of {', '.join(candidates)} in {data}")


def properties(path):
    """Yields (first, last, value) of each line of a UCD property file."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            points, value = [field.strip() for field in line.split(";")[:2]]
            first, _, last = points.partition("..")
            yield int(first, 16), int(last or first, 16), value


def version(data):
    """The Unicode version of the data: EastAsianWidth.txt's first line
    names it, and emoji-data.txt's emoji version must match it."""
    with open(data_file(data, "EastAsianWidth.txt"), encoding="utf-8") as f:
        match = re.match(r"# EastAsianWidth-(\d+\.\d+\.\d+)\.txt", f.readline())
    if not match:
        sys.exit("make_widths.py: EastAsianWidth.txt does not name its version")
    unicode = match.group(1)
    with open(emoji_data(data), encoding="utf-8") as f:
        emoji = re.search(r"^# Used with Emoji Version (\d+\.\d+)", f.read(), re.MULTILINE)
    if not emoji or not unicode.startswith(emoji.group(1) + "."):
        sys.exit(f"make_widths.py: emoji-data.txt is not of Unicode {unicode}")
    return unicode


def emoji_data(data):
    return data_file(data, "emoji/emoji-data.txt", "emoji-data.txt")


def general_categories(data):
    """The general category of each assigned code point; UnicodeData.txt
    gives a range as its First and Last lines."""
    categories = {}
    first = None
    with open(data_file(data, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            point, name, category = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                first = point
                continue
            for c in range(point if first is None else first, point + 1):
                categories[c] = category
            first = None
    return categories


def widths(data):
    width = [1] * (LAST + 1)
    for first, last in DEFAULT_WIDE:
        width[first:last + 1] = [2] * (last - first + 1)
    for first, last, value in properties(data_file(data, "EastAsianWidth.txt")):
        width[first:last + 1] = [2 if value in ("W", "F") else 1] * (last - first + 1)
    for first, last, value in properties(emoji_data(data)):
        if value == "Emoji_Presentation":
            width[first:last + 1] = [2] * (last - first + 1)
    for c, category in general_categories(data).items():
        if category in NO_COLUMNS:
            width[c] = 0
    for first, last, value in properties(data_file(data, "HangulSyllableType.txt")):
        if value in ("V", "T"):
            width[first:last + 1] = [0] * (last - first + 1)
    return width


def ranges(width):
    """The runs of code points of the same width, but those of one column."""
    runs = []
    c = 0
    while c <= LAST:
        end = c
        while end < LAST and width[end + 1] == width[c]:
            end += 1
        if width[c] != 1:
            runs.append((c, end, width[c]))
        c = end + 1
    return runs


def write(data, output):
    unicode = version(data)
    lines = [
        "// SPDX-FileCopyrightText: 1991-2022 Unicode, Inc.",
        "// SPDX-License-Identifier: Unicode-DFS-2016",
        "",
        f"// The columns of the characters of Unicode {unicode}, from its Character",
        "// Database, as utf8/make_widths.py writes them: do not edit, run it. Each",
        "// run of code points of no column or of two, in order; every code point",
        "// in none takes one.",
    ]
    lines += [f"{{0x{first:04x}, 0x{last:04x}, {w}}}," for first, last, w in ranges(widths(data))]
    text = "\n".join(lines) + "\n"
    if output == "-":
        sys.stdout.write(text)
    else:
        with open(output, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--data", default="/usr/share/unicode", help="the folder of the Unicode data files")
    parser.add_argument("--output", default=os.path.join(HERE, "widths.inc"), help="the file to write, or -")
    parser.add_argument("--version", action="store_true", help="print the data's Unicode version only")
    arguments = parser.parse_args()
    if arguments.version:
        print(version(arguments.data))
    else:
        write(arguments.data, arguments.output)


if __name__ == "__main__":
    main()
