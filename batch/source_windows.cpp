// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The inputs of batch mode on Windows, opened through the C runtime. Files,
// pipes and redirections are read in binary, so a CR-LF and a 0x1A byte
// arrive as they are and batch mode ends the lines itself; only a console
// keeps its text mode, where Ctrl-Z and Enter end the input. A console is
// told by GetConsoleMode, since _isatty is true for the NUL device as well.
// File names are opened wide, so names outside the ANSI code page work.

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

#include "source.h"

namespace batch {

int open_source(const std::string& name)
{
    if (name == "-") {
        DWORD mode = 0;
        if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode))
            _setmode(0, _O_BINARY);
        return 0;
    }
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.c_str(), -1, nullptr, 0);
    if (size <= 0) {
        errno = ENOENT;
        return -1;
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.c_str(), -1, wide.data(), size);
    return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
}

bool source_may_wait(int descriptor)
{
    // A file never waits, nor a pipe with bytes in it; for anything else, a
    // console above all, it cannot be told, and a read may wait.
    // The C runtime hands the handle out as an integer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
        return false;
    case FILE_TYPE_PIPE: {
        DWORD waiting = 0;
        return !::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0;
    }
    default:
        return true;
    }
}

void close_source(int descriptor)
{
    if (descriptor != 0)
        ::_close(descriptor);
}

}
