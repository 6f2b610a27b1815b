// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The keyboard and the window on a POSIX system: the process's controlling
// terminal (/dev/tty), whatever standard input and output are.
//
// Sequences that clear_window writes:
//   ESC [ H    cursor home
//   ESC [ 2 J  erase the display
//   ESC [ 3 J  erase the scrollback

#include "platform.h"

#include <iostream>
#include <string>

#include <unistd.h>

#include "keymode_posix.h"

namespace console {

namespace {

// Returns whether standard output is the terminal and this process is in
// its foreground, so what it writes there is seen.
bool output_seen()
{
    return ::isatty(STDOUT_FILENO) && ::tcgetpgrp(STDOUT_FILENO) == ::getpgrp();
}

}

bool read_key(std::string_view shown)
{
    // A pause that cannot wait is over at once, as if a key other than Enter
    // had been pressed.
    if (tty() < 0 || !std::cout.flush() || !enter_key_mode())
        return false;
    // Stopped as it reached for the terminal, as in a background job, and
    // now continued: the shell has had the screen meanwhile.
    bool show_again = take_resumed();
    std::string key;
    key_read got;
    do {
        if (show_again && output_seen() && !(std::cout << shown).flush()) {
            got = key_read::failed;
            break;
        }
        got = read_key_bytes(key);
        show_again = got == key_read::resumed;
    } while (got == key_read::resumed || got == key_read::resized);
    leave_key_mode();
    return got == key_read::key && key == "\r";
}

void clear_screen()
{
    std::cout.flush();
    if (tty() < 0)
        return;
    static constexpr char sequence[] = "\x1b[H\x1b[2J\x1b[3J";
    write_tty(sequence, sizeof sequence - 1);
}

}
