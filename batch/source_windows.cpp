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

void hold_standard_descriptors()
{
    // The C runtime marks a standard descriptor open where the process has
    // no such handle, with none behind it (-2, or -1): reading or writing it
    // then fails otherwise than a closed one does on POSIX systems, and one
    // the runtime does not know, as after _close, could go to a file. Each is
    // held by NUL opened the other way round, so that a read or a write
    // fails with EBADF.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        const intptr_t handle = ::_get_osfhandle(descriptor);
        if (handle != -1 && handle != -2)
            continue;
        const int held = ::_wopen(L"NUL", descriptor == 0 ? _O_WRONLY : _O_RDONLY);
        if (held >= 0 && held != descriptor) {
            ::_dup2(held, descriptor);
            ::_close(held);
        }
    }
}

bool is_output(int descriptor)
{
    // The C runtime hands the handles out as integers.
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    const auto input = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    const auto output = reinterpret_cast<HANDLE>(::_get_osfhandle(1));
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    BY_HANDLE_FILE_INFORMATION in{};
    BY_HANDLE_FILE_INFORMATION out{};
    return ::GetFileType(output) == FILE_TYPE_DISK && ::GetFileInformationByHandle(output, &out) &&
        ::GetFileInformationByHandle(input, &in) && in.dwVolumeSerialNumber == out.dwVolumeSerialNumber &&
        in.nFileIndexHigh == out.nFileIndexHigh && in.nFileIndexLow == out.nFileIndexLow &&
        (in.nFileSizeHigh != 0 || in.nFileSizeLow != 0);
}

}
