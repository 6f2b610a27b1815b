// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The inputs of batch mode on a POSIX system, opened with open(2). Standard
// input is shared with the shell and the rest of a pipeline, so it is never
// opened again nor closed.

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "source.h"

namespace batch {

int open_source(const std::string& name)
{
    if (name == "-")
        return STDIN_FILENO;
    for (;;) {
        const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0 || errno != EINTR)
            return descriptor;
    }
}

void close_source(int descriptor)
{
    if (descriptor != STDIN_FILENO)
        ::close(descriptor);
}

}
