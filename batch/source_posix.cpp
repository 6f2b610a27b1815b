// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The inputs of batch mode on a POSIX system, opened with open(2). Standard
// input is shared with the shell and the rest of a pipeline, so it is never
// opened again nor closed.

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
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

void hold_standard_descriptors()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Open the other way round, so that a read or a write fails with
        // EBADF, as on a closed descriptor.
        const int held = ::open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != descriptor) {
            ::dup2(held, descriptor);
            ::close(held);
        }
    }
}

bool is_output(int descriptor)
{
    struct stat input { };
    struct stat output { };
    return ::fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode) && ::fstat(descriptor, &input) == 0 &&
        input.st_dev == output.st_dev && input.st_ino == output.st_ino && input.st_size > 0;
}

}
