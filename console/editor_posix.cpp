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

winsize window_size()
{
    winsize size{};
    if (::ioctl(tty(), TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        size = winsize{24, 80, 0, 0};
    return size;
}

// The editor of the process, and with it the history, for all prompts; and
// the window's size, which is asked again only where it may have changed
// unseen: outside key mode, where a resize is not caught.
struct terminal_editor {
    line_editor editor;
    winsize size{};
};

terminal_editor& editing()
{
    static terminal_editor the_editor;
    return the_editor;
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

// Reads the line in key mode, as read_line says, and gives what is left to
// draw of it in drawn.
line_read edit(keyboard& keys, bool continued, bool resumed, std::string_view before, std::string& line,
               std::string& drawn)
{
    line_editor& e = editing().editor;
    winsize& size = editing().size;
    if (!continued || resumed)
        size = window_size();
    e.start(before, size.ws_col, size.ws_row);
    // Stopped on the way into key mode, or between the reads, and continued:
    // the shell has had the screen, and the prompt is drawn again.
    if (resumed)
        e.redraw_from_fresh_row();
    for (;;) {
        // Drawn, and sent with the prompt and the results before it in one
        // write, only once no more input is there to be read: a paste goes
        // out in large writes, and the prompt goes out in key mode, so that
        // whatever is typed once it shows reaches the editor, not the
        // terminal's echo. Standard output is this terminal.
        if (!keys.byte_waiting()) {
            bool stopped = false;
            if (!keys.write_out(e.render(), stopped))
                return line_read::end;
            if (stopped) {
                e.redraw_from_fresh_row();
                continue;
            }
        }
        const keystroke typed = keys.read_key();
        if (typed.code == key::none)
            return line_read::end;
        if (typed.code == key::resumed) {
            // The shell has had the screen; the cursor is at the start of a
            // row of its own.
            e.redraw_from_fresh_row();
        } else if (typed.code == key::resized) {
            size = window_size();
            e.resize(size.ws_col, size.ws_row);
        } else {
            const line_editor::outcome done = e.apply(typed);
            if (done == line_editor::outcome::input_ended)
                return line_read::end;
            if (done == line_editor::outcome::line_done)
                break;
        }
    }
    drawn = e.finish();
    line = e.line();
    return line_read::line;
}

}

line_read read_line(std::string_view before, std::string& line)
{
    keyboard& keys = keyboard::of_process();
    const bool continued = keys.held();
    bool resumed = false;
    if (!keys.begin(resumed))
        return line_read::unavailable;
    std::string drawn;
    const line_read read = edit(keys, continued, resumed, before, line, drawn);
    // Every read is at the terminal: key mode stays until the next one.
    keys.end(read == line_read::line);
    // Written between the reads: a long paste fills the buffer with no
    // pause to write it out, and the write may wait for the terminal.
    std::cout.write(drawn.data(), static_cast<std::streamsize>(drawn.size()));
    return read;
}

}
