// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Reading and writing descriptors, for the console and batch mode alike:
// standard input and output, the terminal, and batch mode's inputs. Each
// platform has its own implementation file; CMake picks the one to build.
#ifndef DESCRIPTORS_DESCRIPTORS_H
#define DESCRIPTORS_DESCRIPTORS_H

#include <cstddef>

namespace descriptors {

// The descriptors of standard input and output, the same on every platform.
constexpr int standard_input = 0;
constexpr int standard_output = 1;

// Returns whether a read of descriptor would return without waiting.
// Where the platform cannot tell, says false.
bool ready(int descriptor);

// Returns whether a read of standard input would return without waiting, as
// ready does, asked of the process's standard input itself.
bool input_ready();

// Reads at most size bytes of descriptor into buffer, waiting for the first
// of them however the descriptor was left (blocking or not) and going on
// after a signal. Returns the number read, 0 at the end of the input, or -1
// with errno set when the read failed.
long read(int descriptor, char* buffer, std::size_t size);

// Writes all size bytes of data to descriptor, waiting however the
// descriptor was left (blocking or not) and going on after a signal.
// Returns false if a write failed.
bool write_all(int descriptor, const char* data, std::size_t size);

}

#endif
