// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The line editor at a POSIX terminal: the loop that reads keys in key mode,
// applies them to the model (line_editor.h) and writes what it renders.
// Keys are read one byte at a time, so nothing past the Enter is taken, and
// the line is drawn only once no more bytes are waiting, so a paste is drawn
// once it is in, not once for every byte. Key mode is held from one line to
// the next (keymode_posix.h), so a paste is read as typed.

#include <iostream>
#include <string>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "keymode_posix.h"
#include "line_editor.h"
#include "platform.h"
#include "tty_posix.h"

namespace console {

namespace {

// The editor of the process, and with it the history, for all prompts.
line_editor& editor()
{
    static line_editor the_editor;
    return the_editor;
}

winsize window_size()
{
    winsize size{};
    if (::ioctl(tty(), TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        size = winsize{24, 80, 0, 0};
    return size;
}

}

// A process in the background is stopped as it enters key mode, as it would
// be by a plain read, and edits once it is in the foreground again.
bool lines_editable()
{
    if (!sequences_understood())
        return false;
    // A session has one controlling terminal, so two descriptors that are
    // both this session's terminal are the same one, whatever name each was
    // opened by: /dev/tty has a device number of its own, a pts name another.
    const pid_t session = ::getsid(0);
    return session != -1 && ::tcgetsid(STDIN_FILENO) == session && ::tcgetsid(STDOUT_FILENO) == session &&
        tty() >= 0;
}

namespace {

// Reads the line in key mode, as read_line says.
line_read edit(keyboard& keys, bool resumed, std::string_view before, std::string& line)
{
    // The prompt goes out only now, in key mode: whatever is typed once it
    // shows reaches the editor, not the terminal's own echo.
    if (!std::cout.flush())
        return line_read::end;
    line_editor& e = editor();
    const winsize size = window_size();
    e.start(before, size.ws_col, size.ws_row);
    // Stopped on the way into key mode, or between the reads, and continued:
    // the shell has had the screen, and the prompt is drawn again.
    if (resumed)
        e.redraw_from_fresh_row();
    for (;;) {
        if (!keys.byte_waiting()) {
            const std::string out = e.render();
            if (!write_tty(out.data(), out.size()))
                return line_read::end;
        }
        const keystroke typed = keys.read_key();
        if (typed.code == key::none)
            return line_read::end;
        if (typed.code == key::resumed) {
            // The shell has had the screen; the cursor is at the start of a
            // row of its own.
            e.redraw_from_fresh_row();
        } else if (typed.code == key::resized) {
            const winsize now = window_size();
            e.resize(now.ws_col, now.ws_row);
        } else {
            const line_editor::outcome done = e.apply(typed);
            if (done == line_editor::outcome::input_ended)
                return line_read::end;
            if (done == line_editor::outcome::line_done)
                break;
        }
    }
    const std::string out = e.finish();
    write_tty(out.data(), out.size());
    line = e.line();
    return line_read::line;
}

}

line_read read_line(std::string_view before, std::string& line)
{
    keyboard& keys = keyboard::of_process();
    bool resumed = false;
    if (!keys.begin(resumed))
        return line_read::unavailable;
    const line_read read = edit(keys, resumed, before, line);
    // Every read is at the terminal: key mode stays until the next one.
    keys.end(read == line_read::line);
    return read;
}

}
