// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The inputs of batch mode as the platform opens them, for
// descriptors::read to read and descriptors::ready to tell
// whether a read would wait: bytes as they are in the file or the pipe, with
// no line ends translated and no byte taken for the end of the input. Each
// platform has its own implementation file; CMake picks the one to build.
#ifndef BATCH_SOURCE_H
#define BATCH_SOURCE_H

#include <string>

namespace batch {

// Opens the file named name (UTF-8) for reading, or takes standard input for
// "-", and returns its descriptor; or returns -1 with errno set.
int open_source(const std::string& name);

// Closes what open_source opened; standard input stays open.
void close_source(int descriptor);

// Makes each of standard input, output and error that the program was
// started without one that no file opened later can take, and on which a
// read or a write fails as it would have: otherwise a file named before
// "-" would take standard input's place, and "-" would read it again.
void hold_standard_descriptors();

// Returns whether the input open on descriptor is the file that standard
// output, a regular file, writes to, and holds something: read, it would
// grow as it was read. An empty one, as `> t.csv` leaves it, has nothing to
// read, as cat takes it.
bool is_output(int descriptor);

}

#endif
