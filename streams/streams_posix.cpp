// Standard input on a POSIX system, read with read(2). The descriptor is
// shared with the shell and the rest of a pipeline, so its flags are never
// changed: one left non-blocking by another program is waited on with poll.

#include <cerrno>

#include <poll.h>
#include <unistd.h>

#include "input_buffer.h"

namespace streams {

bool input_ready()
{
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1;
}

long read_input(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got >= 0)
            return got;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{STDIN_FILENO, POLLIN, 0};
            ::poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

}
