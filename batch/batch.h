// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Batch mode: one calculation a line, for scripts and files. Each line holds
// the numbers a calculation needs, and the result alone is written for it;
// a line that is not right is reported on standard error and passed over.
#ifndef BATCH_H
#define BATCH_H

#include <cstddef>
#include <iosfwd>

namespace batch {

// The longest line read, in bytes, not counting its line end (LF or CR-LF).
constexpr std::size_t line_limit = 65536;

// The most numbers a line may be asked to hold.
constexpr std::size_t max_fields = 3;

// What a program's batch mode asks of each line.
struct calculation {
    const char* program; // the program's name, for messages
    const char* expected; // what a line must hold, as in "expected body mass and planet radius"
    std::size_t fields; // how many numbers, at most max_fields
    float (*compute)(const float* numbers); // the result for the numbers of one line
};

// Reads in line by line to its end and writes to out, for each line that
// holds exactly calculation.fields numbers, the result of calculation.compute
// on them, as the dialogue writes a result, and a newline. Numbers are
// separated by blanks, tabs or one comma, with white space around it; each is
// read as the dialogue reads one and must be the whole field. Blank lines
// and lines whose first non-blank character is '#' are passed over, and so is
// the first line that is neither if none of its fields is a number (a header
// row). Any other line, and one longer than line_limit, is reported with its
// number on standard error and gives no output. Returns the exit status: 0 if
// every line was good, 1 if any was not, or if out could not be written
// (which ends the reading at once) or the input ended on a read error, each
// after a message. With jobs above 1, that many threads judge the lines, and
// the output and messages are the same, in the same order.
int run(std::istream& in, std::ostream& out, const calculation& calculation, unsigned jobs);

}

#endif
