// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The process's controlling terminal, as the POSIX console reaches it:
// through /dev/tty, whatever standard input and output are.
#ifndef CONSOLE_TTY_POSIX_H
#define CONSOLE_TTY_POSIX_H

#include <cstddef>

namespace console {

// Returns a descriptor of the process's controlling terminal, opened once,
// never one of the standard descriptors, or -1 if the process has none.
int tty();

// Writes size bytes of data to the terminal; returns false if it cannot.
bool write_tty(const char* data, std::size_t size);

// Returns whether the terminal understands the sequences the editor and the
// clearing write: TERM is set and not dumb. A dumb terminal would show them
// as text.
bool sequences_understood();

}

#endif
