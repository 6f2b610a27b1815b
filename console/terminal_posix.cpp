// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The keyboard and the window on a POSIX system: the process's controlling
// terminal (/dev/tty), whatever standard input and output are.
//
// Sequences written:
//   CR         to the start of the line, where the pause is shown again
//   ESC [ K    erase to the end of the line
//   ESC [ H    cursor home
//   ESC [ 2 J  erase the display
//   ESC [ 3 J  erase the scrollback

#include "platform.h"

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

#include "keymode_posix.h"
#include "tty_posix.h"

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
    if (tty() < 0 || !std::cout.flush())
        return false;
    keyboard& keys = keyboard::of_process();
    // Stopped as it reached for the terminal, as in a background job, and
    // now continued: the shell has had the screen meanwhile.
    bool show_again = false;
    if (!keys.begin(show_again))
        return false;
    bool enter = false;
    for (;;) {
        // From the start of the line, which may still show it from before
        // the stop, so it never stands there twice. A dumb terminal would
        // show the erase as text; what it writes over is the same text.
        if (show_again && output_seen()) {
            const std::string reminder = std::string("\r").append(shown).append(sequences_understood() ? "\x1b[K"
                                                                                                       : "");
            if (!keys.write_out(reminder, show_again))
                break;
            if (show_again)
                continue;
        }
        const keystroke got = keys.read_key();
        // LF too: an Enter typed before key mode was entered is LF by now.
        if (got.code != key::resumed && got.code != key::resized) {
            enter = got.code == key::enter || got.code == key::line_feed;
            break;
        }
        show_again = got.code == key::resumed;
    }
    // Where lines are edited, the next read is at the terminal too.
    keys.end(lines_editable());
    return enter;
}

namespace {

// Returns whether the results go to the window: standard output is a
// terminal, or a pipe or socket on its way to one, as in `skyrend | tee log`.
// Written to a file or to a device such as /dev/null, they are not on the
// screen, and clearing it would wipe what the user sees for nothing.
bool output_shown()
{
    struct stat out;
    if (::fstat(STDOUT_FILENO, &out) != 0)
        return false;
    return ::isatty(STDOUT_FILENO) || S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode);
}

}

bool clear_screen()
{
    std::cout.flush();
    // Written to the terminal itself, never to standard output, so that a
    // pipe or file gets the same bytes as where no key can be read at all.
    if (tty() < 0 || !output_shown() || !sequences_understood())
        return false;
    static constexpr char sequence[] = "\x1b[H\x1b[2J\x1b[3J";
    return write_tty(sequence, sizeof sequence - 1);
}

}
