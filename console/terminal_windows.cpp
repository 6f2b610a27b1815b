// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The keyboard and the window of a Windows console: the console runtime's
// keystroke read, the command interpreter's "cls", and the console's buffer,
// blanked directly where standard output is a pipe.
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

// Blanks the whole buffer of the process's console, scrollback included,
// and puts the cursor home; returns false where there is no console.
bool clear_console_buffer()
{
    HANDLE window = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (window == INVALID_HANDLE_VALUE)
        return false;
    CONSOLE_SCREEN_BUFFER_INFO buffer;
    bool cleared = GetConsoleScreenBufferInfo(window, &buffer) != 0;
    if (cleared) {
        const COORD home{0, 0};
        const DWORD cells = static_cast<DWORD>(buffer.dwSize.X) * static_cast<DWORD>(buffer.dwSize.Y);
        DWORD done;
        cleared = FillConsoleOutputCharacterA(window, ' ', cells, home, &done) != 0 &&
            FillConsoleOutputAttribute(window, buffer.wAttributes, cells, home, &done) != 0 &&
            SetConsoleCursorPosition(window, home) != 0;
    }
    CloseHandle(window);
    return cleared;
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
    // window. It is cleared as "cls" clears it, through the console's own
    // buffer, so the pipe gets nothing.
    if (out == INVALID_HANDLE_VALUE || out == nullptr || GetFileType(out) != FILE_TYPE_PIPE)
        return false;
    return clear_console_buffer();
}

}
