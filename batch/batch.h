// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Batch mode: one calculation a line, for scripts, files and spreadsheets.
// Each input line gives exactly one output line, so line N of the output
// answers line N of the input; what a line gives is table::judge's.
#ifndef BATCH_H
#define BATCH_H

#include "cmdline.h"
#include "table.h"

namespace batch {

// Reads each of the inputs `command` names in turn to its end, "-" standing
// for standard input and none for standard input alone, and writes to
// standard output, for each line, what `table::judge` gives for it with
// `calculation` and the options `command` gives, each input with a format
// of its own; each message goes to standard error behind "`program`: ". An
// input that starts with a UTF-16 byte order mark is reported and read no
// further. Returns the exit status: 0 if every line was good (a header,
// blank lines and comments are), 1 if any was not, if an input could not be
// opened or read, or if standard output could not be written, which ends
// the reading at once; each failure after a message. The lines are judged
// on as many threads as `command` asks, or `cmdline::default_jobs()`, with
// the same output and messages in the same order whatever their number.
int run(const char* program, const cmdline::command& command, const table::calculation& calculation);

}

#endif
