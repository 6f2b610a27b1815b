// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Reading and writing the numbers of a console dialogue, shared by both
// calculators.
#ifndef NUMREAD_H
#define NUMREAD_H

#include <cstddef>
#include <iosfwd>
#include <string_view>

// Writes prompt to out and reads one single-precision number from in as the
// stream's own formatted extraction reads it (by extract_float), so white
// space before it is skipped and whatever follows it stays for the next read.
// Input that is not a number (including one beyond single-precision range)
// costs the rest of its line, and the prompt is written again. Returns true
// with the number in value; returns false, leaving value untouched, at the
// end of the input (also one that a failed read ended) or once out can no
// longer be written. At the end of the input, a prompt that left the cursor
// behind it is followed by a newline, so the shell starts on a fresh line.
bool read_number(std::istream& in, std::ostream& out, std::string_view prompt, float& value);

// Writes value, widened to double, to out exactly as the stream's default
// formatting writes it (general notation, 6 significant digits), only
// without the stream's per-number locale machinery.
void write_number(std::ostream& out, float value);

// The most characters format_number writes.
constexpr std::size_t number_chars = 32;

// Writes value as write_number writes it into the characters from first on,
// of which there must be number_chars, and returns the end of what it wrote.
char* format_number(char* first, float value);

// Flushes out and returns the exit status for a dialogue that ended at the end
// of its input: 0 if all it wrote reached out and the input ended at its end,
// otherwise 1, after a message on the standard error stream naming program
// and what failed.
int finish(std::ostream& out, const char* program);

#endif
