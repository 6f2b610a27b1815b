// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The standard streams of a console dialogue: standard input read through a
// buffer of our own, which knows when a read would wait and why one failed.
// Each platform has its own implementation file; CMake picks the one to build.
#ifndef STREAMS_H
#define STREAMS_H

namespace streams {

// Whether lines typed at a terminal are read through the program's own line
// editor (for a dialogue) or as the terminal hands them over (batch mode).
enum class line_editing { on, off };

// Sets the standard streams up for a dialogue at full speed: C++ streams with
// buffers of their own instead of a call into C stdio for every character,
// and standard output flushed only before a read of standard input that would
// wait, so a prompt is on the screen whenever the program waits for an
// answer. With editing on, the line editor reads the input where the
// platform allows it. A UTF-8 byte order mark at the very start of the input
// is passed over. Call it first, before anything is read or written.
void prepare(line_editing editing);

// Returns the error number of the read that ended standard input, or 0 if it
// ended at its end (or has not ended).
int read_error();

}

#endif
