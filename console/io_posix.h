// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The one write loop of the POSIX console, for standard output and the
// terminal alike.
#ifndef CONSOLE_IO_POSIX_H
#define CONSOLE_IO_POSIX_H

#include <cstddef>

namespace console {

// Writes all size bytes of data to descriptor fd, waiting however the
// descriptor was left (blocking or not) and going on after a signal.
// Returns false if a write failed.
bool write_all(int fd, const char* data, std::size_t size);

}

#endif
