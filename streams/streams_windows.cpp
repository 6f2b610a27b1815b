// Standard input on Windows, read through the C runtime's _read, which keeps
// the console's text mode: CR-LF comes as a newline, and Ctrl-Z ends the
// input. Whether a read would wait cannot be told for every kind of handle,
// so standard output is flushed before each.

#include <cerrno>
#include <climits>
#include <io.h>

#include "input_buffer.h"

namespace streams {

bool input_ready()
{
    return false;
}

long read_input(char* buffer, std::size_t size)
{
    for (;;) {
        const int got = ::_read(0, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

}
