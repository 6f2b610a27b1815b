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

void close_source(int descriptor)
{
    if (descriptor != 0)
        ::_close(descriptor);
}

}
