// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The keyboard and the window of a Windows console: the console runtime's
// keystroke read and the command interpreter's "cls".
//
// _getch reports most keys as one code. Arrow, function and editing keys
// come as two: a prefix (0 or 0xE0), then the key's own code; read_key takes
// both, so that the next pause still waits.

#include "platform.h"

#include <conio.h>
#include <cstdlib>
#include <iostream>
#include <windows.h>

namespace {

// Returns whether the process has a console keyboard to read keys from,
// finding out once.
bool has_keyboard()
{
    static const bool keyboard = [] {
        HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
        if (in == INVALID_HANDLE_VALUE)
            return false;
        DWORD mode;
        const bool console = GetConsoleMode(in, &mode) != 0;
        CloseHandle(in);
        return console;
    }();
    return keyboard;
}

}

namespace console {

bool read_key(std::string_view)
{
    // A pause that cannot wait is over at once, as if a key other than Enter
    // had been pressed.
    if (!has_keyboard() || !std::cout.flush())
        return false;
    // The code _getch reports for the Enter key.
    const int enter = 13;
    const int key = _getch();
    if (key == 0 || key == 0xE0)
        _getch();
    return key == enter;
}

bool lines_editable()
{
    // The console's own line input edits the lines and keeps a history.
    return false;
}

line_read read_line(std::string_view, std::string&)
{
    return line_read::unavailable;
}

bool clear_screen()
{
    std::cout.flush();
    // "cls" clears the window only when it writes to it; into a redirected
    // standard output it would put a form feed instead. _isatty cannot tell
    // the console, as it is true for NUL too.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    if (out != INVALID_HANDLE_VALUE && out != nullptr && GetConsoleMode(out, &mode) != 0)
        return std::system("cls") == 0;
    // Into a pipe, as in `skyrend | tee log`, the results still reach the
    // window, which "cls" clears when sent to the console itself; the pipe
    // gets nothing.
    if (out != INVALID_HANDLE_VALUE && out != nullptr && GetFileType(out) == FILE_TYPE_PIPE && has_keyboard())
        return std::system("cls > CON") == 0;
    return false;
}

}
