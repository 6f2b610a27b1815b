// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Descriptors on Windows, read through the C runtime's _read and written
// through its _write, which keep the mode each was opened in: standard input
// and output in the console's text mode, where CR-LF comes as a newline,
// Ctrl-Z ends the input, and a newline goes out as CR-LF; batch mode's
// inputs as they were opened. Whether a read would wait is told for a file
// (never) and a pipe (where bytes are waiting in it); for anything else, a
// console above all, it is taken to wait, so standard output is flushed
// before each read.

#include "descriptors.h"

#include <cerrno>
#include <climits>
#include <io.h>

#include <windows.h>

namespace descriptors {

namespace {

// Whether a read of handle would return without waiting: a file's never
// waits, nor a pipe's with bytes in it; for anything else, a console above
// all, it cannot be told.
bool handle_ready(HANDLE handle)
{
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
        return true;
    case FILE_TYPE_PIPE: {
        DWORD waiting = 0;
        return ::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0;
    }
    default:
        return false;
    }
}

}

bool ready(int descriptor)
{
    // The C runtime hands the handle out as an integer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    return handle_ready(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)));
}

bool input_ready()
{
    return handle_ready(::GetStdHandle(STD_INPUT_HANDLE));
}

long read(int descriptor, char* buffer, std::size_t size)
{
    for (;;) {
        const int got = ::_read(descriptor, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool write_all(int descriptor, const char* data, std::size_t size)
{
    while (size > 0) {
        const unsigned part = static_cast<unsigned>(size < INT_MAX ? size : INT_MAX);
        const int written = ::_write(descriptor, data, part);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

}
