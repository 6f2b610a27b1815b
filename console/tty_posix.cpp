// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "tty_posix.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "descriptors.h"

namespace console {

namespace {

// Returns fd, moved above the standard descriptors if it landed on one of
// them: with standard output closed, the program's own descriptors must not
// become its standard output.
int above_standard(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

}

int tty()
{
    static const int fd = above_standard(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    return fd;
}

bool write_tty(const char* data, std::size_t size)
{
    return descriptors::write_all(tty(), data, size);
}

bool sequences_understood()
{
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}
