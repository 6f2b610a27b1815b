// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// How the line is laid out: as the terminal wraps it, from the start of
// before's row, each character in the next cell of its row, a wide one (two
// columns) that would not fit in the row's last column moved whole to the
// next row, as terminals do, and the cursor after a row filled to its last
// column waiting there until the next character wraps it.
//
// What is drawn is kept to what the screen can show without scrolling any
// of the line into the scrollback: the whole layout if it fits the window,
// else at most a window's worth of rows around the cursor, so that what
// scrolls away is only what stood above the line. Nothing is erased to the
// end of the screen from the start of the first row shown, which may be the
// window's first cell. Text typed at the end of the line is written as it
// comes, which keeps a paste at about one byte out for each byte in;
// anything else draws the rows shown again.

#include "line_editor.h"

#include <algorithm>

#include "utf8.h"

namespace console {

namespace {

// Returns the columns the character starting at text[i] takes, as the
// terminal gives them; a Tab is drawn as a blank, so one.
std::size_t width_at(std::string_view text, std::size_t i)
{
    return text[i] == '\t' ? 1 : utf8::columns(utf8::code_point(text.substr(i)));
}

std::size_t character_end(std::string_view text, std::size_t at)
{
    if (at < text.size())
        ++at;
    while (at < text.size() && utf8::is_continuation(text[at]))
        ++at;
    return at;
}

std::size_t previous_character(std::string_view text, std::size_t at)
{
    while (at > 0 && utf8::is_continuation(text[--at])) {
    }
    return at;
}

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// ESC 7 and ESC 8, spelled out: "\x1b7" would be one hexadecimal escape.
constexpr char save_cursor[] = {'\x1b', '7', '\0'};
constexpr char restore_cursor[] = {'\x1b', '8', '\0'};

std::string up(std::size_t rows)
{
    return rows > 0 ? "\x1b[" + std::to_string(rows) + "A" : std::string();
}

std::string right(std::size_t columns)
{
    return columns > 0 ? "\x1b[" + std::to_string(columns) + "C" : std::string();
}

// Walks the cells of the characters of text from (row, column) on, as the
// terminal places them in a window columns wide, calling each with the
// character's bytes and its cell; leaves row and column after the last,
// column equal to columns where the last filled its row.
template <typename Each>
void lay_out(std::string_view text, std::size_t columns, std::size_t& row, std::size_t& column, Each each)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t end = character_end(text, i);
        const std::size_t width = width_at(text, i);
        if (column + width > columns && column > 0) {
            ++row;
            column = 0;
        }
        each(text.substr(i, end - i), row, column);
        column += width;
        i = end;
    }
}

}

void line_editor::start(std::string_view before, std::size_t columns, std::size_t rows)
{
    before_ = before;
    text_.clear();
    cursor_ = 0;
    columns_ = std::max<std::size_t>(columns, 1);
    rows_ = std::max<std::size_t>(rows, 1);
    lay_out_before();
    changed_.clear();
    recalled_ = history_.size();
    first_row_ = 0;
    floor_row_ = 0;
    // A prompt that fills its last row leaves the terminal's cursor on that
    // row, waiting to wrap.
    const place after = place_of(0);
    cursor_row_ = after.column == 0 && after.row > 0 ? after.row - 1 : after.row;
    drawn_text_.clear();
    drawn_cursor_ = 0;
    drawn_ = true;
    dirty_ = false;
    bell_ = false;
}

void line_editor::lay_out_before()
{
    std::size_t row = 0, column = 0;
    lay_out(before_, columns_, row, column, [](std::string_view, std::size_t, std::size_t) {});
    before_end_ = {row, column};
}

line_editor::place line_editor::place_of(std::size_t at) const
{
    place found;
    std::size_t row = before_end_.row, column = before_end_.column;
    bool seen = false;
    const char* const start = text_.data();
    lay_out(text_, columns_, row, column, [&](std::string_view c, std::size_t r, std::size_t col) {
        if (!seen && static_cast<std::size_t>(c.data() - start) == at) {
            found = {r, col};
            seen = true;
        }
    });
    if (!seen)
        found = column >= columns_ ? place{row + 1, 0} : place{row, column};
    return found;
}

std::size_t line_editor::rows_taken() const
{
    return place_of(text_.size()).row + 1;
}

void line_editor::recall(std::size_t entry)
{
    changed_[recalled_] = text_;
    recalled_ = entry;
    const auto kept = changed_.find(entry);
    if (kept != changed_.end())
        text_ = kept->second;
    else
        text_ = entry < history_.size() ? history_[entry] : std::string();
    cursor_ = text_.size();
}

line_editor::outcome line_editor::apply(const keystroke& typed)
{
    const std::size_t was = cursor_;
    switch (typed.code) {
    case key::enter:
    case key::line_feed:
        return outcome::line_done;
    case key::text:
        if (text_.size() + typed.bytes.size() > longest_line) {
            bell_ = true;
            return outcome::refused;
        }
        text_.insert(cursor_, typed.bytes);
        cursor_ += typed.bytes.size();
        dirty_ = true;
        return outcome::changed;
    case key::left:
        cursor_ = previous_character(text_, cursor_);
        break;
    case key::right:
        cursor_ = character_end(text_, cursor_);
        break;
    case key::home:
        cursor_ = 0;
        break;
    case key::end:
        cursor_ = text_.size();
        break;
    case key::up:
        if (recalled_ == 0)
            return outcome::unchanged;
        recall(recalled_ - 1);
        dirty_ = true;
        return outcome::changed;
    case key::down:
        if (recalled_ >= history_.size())
            return outcome::unchanged;
        recall(recalled_ + 1);
        dirty_ = true;
        return outcome::changed;
    case key::backspace:
        if (cursor_ == 0)
            return outcome::unchanged;
        cursor_ = previous_character(text_, cursor_);
        text_.erase(cursor_, was - cursor_);
        dirty_ = true;
        return outcome::changed;
    case key::end_of_input:
        if (text_.empty())
            return outcome::input_ended;
        [[fallthrough]];
    case key::erase:
        if (cursor_ == text_.size())
            return outcome::unchanged;
        text_.erase(cursor_, character_end(text_, cursor_) - cursor_);
        dirty_ = true;
        return outcome::changed;
    case key::kill_to_end:
        if (cursor_ == text_.size())
            return outcome::unchanged;
        text_.erase(cursor_);
        dirty_ = true;
        return outcome::changed;
    case key::kill_to_start:
        if (cursor_ == 0)
            return outcome::unchanged;
        text_.erase(0, cursor_);
        cursor_ = 0;
        dirty_ = true;
        return outcome::changed;
    case key::kill_word: {
        std::size_t from = cursor_;
        while (from > 0 && blank(text_[from - 1]))
            --from;
        while (from > 0 && !blank(text_[from - 1]))
            --from;
        if (from == cursor_)
            return outcome::unchanged;
        text_.erase(from, cursor_ - from);
        cursor_ = from;
        dirty_ = true;
        return outcome::changed;
    }
    default:
        return outcome::unchanged;
    }
    if (cursor_ == was)
        return outcome::unchanged;
    dirty_ = true;
    return outcome::changed;
}

void line_editor::resize(std::size_t columns, std::size_t rows)
{
    columns_ = std::max<std::size_t>(columns, 1);
    rows_ = std::max<std::size_t>(rows, 1);
    lay_out_before();
    // Terminals that rewrap their lines for the new width (tmux does) keep
    // the cursor on its screen row and where its character has moved to,
    // pushing rows off the top into the scrollback if need be. The rows
    // above the cursor that were on the screen before still are; those
    // beyond them may not be, and are left as the terminal rewrapped them,
    // which is right: a cursor moved up into the scrollback would stop at
    // the top and draw the line over itself.
    const std::size_t row = place_of(cursor_).row;
    const std::size_t reachable = std::min(row, cursor_row_);
    floor_row_ = row - reachable;
    first_row_ = floor_row_;
    cursor_row_ = reachable;
    drawn_ = false;
    dirty_ = true;
}

void line_editor::redraw_from_fresh_row()
{
    cursor_row_ = 0;
    first_row_ = 0;
    floor_row_ = 0;
    drawn_ = false;
    dirty_ = true;
}

std::string line_editor::redraw()
{
    const std::size_t total = rows_taken();
    const place cursor = place_of(cursor_);
    floor_row_ = std::min(floor_row_, cursor.row);
    if (total - floor_row_ <= rows_)
        first_row_ = floor_row_;
    else if (cursor.row < first_row_ || cursor.row >= first_row_ + rows_)
        // Half a window's room on the side the cursor went, so text typed
        // at the end is drawn again once every half window, not every row.
        first_row_ = std::max(floor_row_, cursor.row > rows_ / 2 ? cursor.row - rows_ / 2 : 0);
    const std::size_t last = std::min(total, first_row_ + rows_) - 1;
    std::string out = up(cursor_row_) + '\r';
    std::size_t row = 0, column = 0;
    bool drawn = false;
    const auto draw = [&](std::string_view c, std::size_t r, std::size_t col) {
        // A row left short by a wide character that went on to the next.
        if (r > row && drawn && column < columns_ && row <= last)
            out += "\x1b[K";
        row = r;
        column = col + width_at(c, 0);
        if (r >= first_row_ && r <= last) {
            out += c == "\t" ? std::string_view(" ") : c;
            drawn = true;
        }
    };
    std::size_t r = 0, col = 0;
    lay_out(before_, columns_, r, col, draw);
    lay_out(text_, columns_, r, col, draw);
    // The terminal's cursor stands after the last character drawn.
    std::size_t at_row = drawn ? std::min(row, last) : first_row_;
    if (total - 1 > last) {
        // The line goes on below the window: nothing to erase.
    } else if (drawn && column >= columns_ && row < last) {
        // The cursor waits at the end of a full row; a blank wraps it as the
        // terminal would, as part of the same line.
        out += " \r\x1b[J";
        ++at_row;
    } else if (drawn) {
        out += "\x1b[J";
    } else if (rows_ > 1) {
        // At the start of the first row shown, which may be the window's
        // first cell, where tmux takes an erase to the end of the screen as
        // clearing the window into the scrollback: the row is erased alone,
        // and the screen below it from the next row, the cursor kept.
        out += std::string("\x1b[K") + save_cursor + "\x1b[B\x1b[J" + restore_cursor;
    } else {
        // A window of one row has no screen below it.
        out += "\x1b[K";
    }
    out += up(at_row - cursor.row) + '\r' + right(cursor.column);
    cursor_row_ = cursor.row - first_row_;
    return out;
}

std::string line_editor::render()
{
    if (!dirty_ && !bell_)
        return {};
    std::string out = bell_ ? "\a" : "";
    bell_ = false;
    if (dirty_) {
        const place end = place_of(text_.size());
        const bool appended = drawn_ && cursor_ == text_.size() && drawn_cursor_ == drawn_text_.size() &&
            text_.size() > drawn_text_.size() && text_.starts_with(drawn_text_);
        if (appended && end.row < first_row_ + rows_) {
            for (char c : std::string_view(text_).substr(drawn_text_.size()))
                out += c == '\t' ? ' ' : c;
            if (end.column == 0 && end.row > 0)
                out += " \r\x1b[K";
            cursor_row_ = end.row - first_row_;
        } else {
            out += redraw();
        }
    }
    dirty_ = false;
    drawn_ = true;
    drawn_text_ = text_;
    drawn_cursor_ = cursor_;
    return out;
}

std::string line_editor::finish()
{
    if (cursor_ != text_.size()) {
        cursor_ = text_.size();
        dirty_ = true;
    }
    std::string out = render();
    const place end = place_of(text_.size());
    // Unless the line filled its last row, and the cursor is on a new row.
    if (end.column != 0 || end.row == 0)
        out += "\r\n";
    if (!text_.empty() && (history_.empty() || history_.back() != text_)) {
        if (history_.size() == history_size)
            history_.erase(history_.begin());
        history_.push_back(text_);
    }
    return out;
}

}
