// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// A line editor for the number prompts, on a POSIX terminal in key mode.
// It draws the line itself: the text before the edit on its screen line (the
// prompt), then the line, wrapped at the window's width as the terminal
// wraps it.
//
// Keys, as read_key_bytes delivers them:
//   printable characters, Tab        inserted at the cursor
//   Left, Right, Ctrl-B, Ctrl-F      ESC [ D, ESC [ C, ESC O D, ESC O C
//   Home, Ctrl-A                     ESC [ H, ESC [ 1 ~, ESC [ 7 ~, ESC O H
//   End, Ctrl-E                      ESC [ F, ESC [ 4 ~, ESC [ 8 ~, ESC O F
//   Up, Down, Ctrl-P, Ctrl-N         ESC [ A, ESC [ B, ESC O A, ESC O B
//   Backspace                        DEL, Ctrl-H
//   Delete                           ESC [ 3 ~
//   Ctrl-D                           Delete, or the end of input on an empty
//                                    line
//   Ctrl-K, Ctrl-U, Ctrl-W           delete to the end, to the start, the
//                                    word before the cursor
//   Enter                            CR or LF
// Any other key is taken whole and ignored.
// Sequences written:
//   CR, CR LF                        to the start of the row, the next row
//   ESC [ n A                        n rows up
//   ESC [ n C                        n columns right
//   ESC [ J                          erase from the cursor to the end of the
//                                    screen

#include "platform.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "keymode_posix.h"
#include "utf8.h"

namespace console {

namespace {

// Enough for any number and then some; the line's bytes and its newline
// must fit the input's buffer.
constexpr std::size_t longest_line = 4095;

// Lines kept for Up and Down, for all prompts of the process, as a console
// keeps them.
constexpr std::size_t history_size = 1000;
std::vector<std::string> history;

bool continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// Returns the code point of the UTF-8 character starting at text[i],
// assumed well formed.
char32_t code_point(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return lead;
    char32_t c = lead >= 0xf0 ? lead & 0x07u : lead >= 0xe0 ? lead & 0x0fu : lead & 0x1fu;
    for (std::size_t k = i + 1; k < text.size() && continuation(text[k]); ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[k]) & 0x3fu);
    return c;
}

// Returns whether key is text that takes a column or two where it stands:
// one byte of plain text, a Tab, or one well-formed UTF-8 character that is
// neither a control nor a character that takes no column (combining marks,
// zero-width and format characters), which would make the line differ from
// what it shows.
bool is_text(const std::string& key)
{
    const auto lead = static_cast<unsigned char>(key[0]);
    if (lead == '\t' || (lead >= 0x20 && lead < 0x7f))
        return key.size() == 1;
    if (utf8::length(key) != key.size())
        return false;
    const char32_t c = code_point(key, 0);
    const bool no_column = c < 0xa0 || c == 0xad || (c >= 0x300 && c <= 0x36f) || (c >= 0x200b && c <= 0x200f) ||
        (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) || (c >= 0xfe00 && c <= 0xfe0f) ||
        c == 0xfeff || (c >= 0xe0000 && c <= 0xe0fff);
    return !no_column;
}

// Returns the columns the character starting at text[i] takes: two for the
// wide characters of East Asian scripts and most emoji, one for every other.
int width_at(std::string_view text, std::size_t i)
{
    const char32_t c = code_point(text, i);
    const bool wide = (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf && c != 0x303f) ||
        (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
        (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1faff) ||
        (c >= 0x20000 && c <= 0x3fffd);
    return wide ? 2 : 1;
}

// Returns the columns text takes, with continuation bytes taking none.
std::size_t width(std::string_view text)
{
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!continuation(text[i]))
            columns += static_cast<std::size_t>(width_at(text, i));
    return columns;
}

std::size_t window_columns()
{
    winsize size{};
    if (::ioctl(tty(), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// The line being edited and where it is drawn.
struct edit {
    std::string before; // the text on the screen line before the line
    std::string text; // the line, in UTF-8
    std::size_t cursor; // a byte offset into text, at a character's start
    std::size_t columns; // the window's width
    std::size_t row; // the row the cursor is on, counted from before's
};

// Returns the cell, counted in columns from the start of before's row, in
// which the character at byte offset at of the line (or the line's end) is
// drawn.
std::size_t cell(const edit& e, std::size_t at)
{
    return width(e.before) + width(std::string_view(e.text).substr(0, at));
}

// Returns whether the edit ends exactly at the end of a row.
bool ends_row(const edit& e)
{
    const std::size_t end = cell(e, e.text.size());
    return end > 0 && end % e.columns == 0;
}

// Draws the edit again from the start of before's row, the rest of the
// screen cleared, and puts the cursor where it belongs.
void redraw(edit& e)
{
    std::string out;
    if (e.row > 0)
        out += "\x1b[" + std::to_string(e.row) + "A";
    out += '\r';
    out += e.before;
    for (char c : e.text)
        out += c == '\t' ? ' ' : c;
    // A line that fills its last row leaves the cursor there, waiting to
    // wrap; a blank wraps it as the terminal would, as part of the same
    // line, and the erase below takes the blank away again.
    const std::size_t end = cell(e, e.text.size());
    if (ends_row(e))
        out += " \r";
    // Erased only behind the text, never from the window's first cell, which
    // some terminals take as clearing the window into the scrollback.
    out += "\x1b[J";
    const std::size_t end_row = end / e.columns;
    const std::size_t at = cell(e, e.cursor);
    e.row = at / e.columns;
    if (end_row > e.row)
        out += "\x1b[" + std::to_string(end_row - e.row) + "A";
    out += '\r';
    if (at % e.columns > 0)
        out += "\x1b[" + std::to_string(at % e.columns) + "C";
    write_tty(out.data(), out.size());
}

std::size_t previous_character(const std::string& text, std::size_t at)
{
    while (at > 0 && continuation(text[--at])) {
    }
    return at;
}

std::size_t next_character(const std::string& text, std::size_t at)
{
    if (at < text.size())
        ++at;
    while (at < text.size() && continuation(text[at]))
        ++at;
    return at;
}

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// Recalls entry (or, past the newest, the line as edited so far).
void recall(edit& e, std::vector<std::string>& entries, std::size_t& shown, std::size_t entry)
{
    entries[shown] = e.text;
    shown = entry;
    e.text = entries[shown];
    e.cursor = e.text.size();
}

// Applies key to the edit. Returns true when the key ends the line.
bool apply(edit& e, const std::string& key, std::vector<std::string>& entries, std::size_t& shown)
{
    static const std::vector<std::string> left = {"\x02", "\x1b[D", "\x1bOD"};
    static const std::vector<std::string> right = {"\x06", "\x1b[C", "\x1bOC"};
    static const std::vector<std::string> home = {"\x01", "\x1b[H", "\x1b[1~", "\x1b[7~", "\x1bOH"};
    static const std::vector<std::string> end = {"\x05", "\x1b[F", "\x1b[4~", "\x1b[8~", "\x1bOF"};
    static const std::vector<std::string> up = {"\x10", "\x1b[A", "\x1bOA"};
    static const std::vector<std::string> down = {"\x0e", "\x1b[B", "\x1bOB"};
    const auto is = [&key](const std::vector<std::string>& spellings) {
        for (const std::string& spelling : spellings)
            if (key == spelling)
                return true;
        return false;
    };
    if (key == "\r" || key == "\n")
        return true;
    if (is_text(key)) {
        if (e.text.size() + key.size() <= longest_line) {
            e.text.insert(e.cursor, key);
            e.cursor += key.size();
        }
    } else if (is(left)) {
        e.cursor = previous_character(e.text, e.cursor);
    } else if (is(right)) {
        e.cursor = next_character(e.text, e.cursor);
    } else if (is(home)) {
        e.cursor = 0;
    } else if (is(end)) {
        e.cursor = e.text.size();
    } else if (is(up)) {
        if (shown > 0)
            recall(e, entries, shown, shown - 1);
    } else if (is(down)) {
        if (shown + 1 < entries.size())
            recall(e, entries, shown, shown + 1);
    } else if (key == "\x7f" || key == "\x08") {
        const std::size_t from = previous_character(e.text, e.cursor);
        e.text.erase(from, e.cursor - from);
        e.cursor = from;
    } else if (key == "\x1b[3~" || key == "\x04") {
        e.text.erase(e.cursor, next_character(e.text, e.cursor) - e.cursor);
    } else if (key == "\x0b") {
        e.text.erase(e.cursor);
    } else if (key == "\x15") {
        e.text.erase(0, e.cursor);
        e.cursor = 0;
    } else if (key == "\x17") {
        std::size_t from = e.cursor;
        while (from > 0 && blank(e.text[from - 1]))
            --from;
        while (from > 0 && !blank(e.text[from - 1]))
            --from;
        e.text.erase(from, e.cursor - from);
        e.cursor = from;
    }
    return false;
}

}

// A process in the background is stopped as it enters key mode, as it would
// be by a plain read, and edits once it is in the foreground again.
bool lines_editable()
{
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0)
        return false;
    struct stat in, out;
    return ::tcgetsid(STDIN_FILENO) != -1 && ::tcgetsid(STDIN_FILENO) == ::getsid(0) && ::isatty(STDOUT_FILENO) &&
        ::fstat(STDIN_FILENO, &in) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 && in.st_rdev == out.st_rdev &&
        tty() >= 0;
}

line_read read_line(std::string_view before, std::string& line)
{
    if (!enter_key_mode())
        return line_read::unavailable;
    // The prompt goes out only now, in key mode: whatever is typed once it
    // shows reaches the editor, not the terminal's own echo.
    if (!std::cout.flush()) {
        leave_key_mode();
        return line_read::end;
    }
    edit e{std::string(before), std::string(), 0, window_columns(), 0};
    const std::size_t start = width(e.before);
    e.row = start > 0 && start % e.columns == 0 ? start / e.columns - 1 : start / e.columns;
    if (take_resumed()) {
        // Stopped on the way into key mode and continued: the shell has had
        // the screen, and the prompt is drawn again.
        e.row = 0;
        redraw(e);
    }
    // The history as it was, and the line being edited as its newest entry;
    // lines recalled and changed are not changed in the history.
    std::vector<std::string> entries = history;
    entries.emplace_back();
    std::size_t shown = entries.size() - 1;
    std::string key;
    for (;;) {
        const key_read got = read_key_bytes(key);
        if (got == key_read::failed || (got == key_read::key && key == "\x04" && e.text.empty())) {
            leave_key_mode();
            return line_read::end;
        }
        if (got == key_read::resumed) {
            // The shell has had the screen; the cursor is at the start of a
            // row of its own.
            e.row = 0;
        } else if (got == key_read::resized) {
            // Terminals that rewrap their lines for the new width (tmux
            // does) keep the cursor where the line's text has moved to.
            e.columns = window_columns();
            e.row = cell(e, e.cursor) / e.columns;
        } else if (apply(e, key, entries, shown)) {
            break;
        }
        redraw(e);
    }
    e.cursor = e.text.size();
    redraw(e);
    // Unless the line filled its last row, and the cursor is on a new row.
    if (!ends_row(e))
        write_tty("\r\n", 2);
    leave_key_mode();
    if (!e.text.empty() && (history.empty() || history.back() != e.text)) {
        if (history.size() == history_size)
            history.erase(history.begin());
        history.push_back(e.text);
    }
    line = e.text;
    return line_read::line;
}

}
