// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The line editor as a model, with no terminal of its own: the line, the
// cursor and the history; a key applied to them; and the bytes that show
// the result in a window of a given size. editor_posix.cpp is the loop that
// reads the keys and writes the bytes.
//
// Keys (see keys.h): text is inserted at the cursor, a Tab as a blank; Left,
// Right, Home and End move; Up and Down recall earlier lines; Backspace and
// Delete delete a character, Ctrl-D too except on an empty line, where it
// ends the input; Ctrl-K, Ctrl-U and Ctrl-W delete to the end, to the start
// and the word before the cursor; Enter ends the line. Other keys change
// nothing.
//
// Sequences rendered:
//   CR, CR LF      to the start of the row, the next row
//   BEL            the bell: a key refused, the line being full
//   ESC [ n A      n rows up
//   ESC [ B        a row down, not past the window's last
//   ESC [ n C      n columns right
//   ESC [ K        erase from the cursor to the end of the row
//   ESC [ J        erase from the cursor to the end of the screen
//   ESC 7, ESC 8   save the cursor, and put it back where it was saved
#ifndef CONSOLE_LINE_EDITOR_H
#define CONSOLE_LINE_EDITOR_H

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "keys.h"

namespace console {

class line_editor {
public:
    // Enough for any number and then some; the line's bytes and its newline
    // must fit the input's buffer.
    static constexpr std::size_t longest_line = 4095;

    // Lines kept for Up and Down, for all prompts of the process, as a
    // console keeps them.
    static constexpr std::size_t history_size = 1000;

    // What a key did.
    enum class outcome {
        unchanged, // nothing: no need to draw anything
        changed, // the line or the cursor: to be drawn
        refused, // text that would not fit: the bell, once drawn
        line_done, // Enter: the line is finished
        input_ended, // Ctrl-D on an empty line: the end of the input
    };

    // Starts a new, empty line, typed after before, which stands at the
    // start of the cursor's screen row (the prompt), in a window columns wide
    // and rows high; the cursor is right after before. The history of
    // earlier lines is kept.
    void start(std::string_view before, std::size_t columns, std::size_t rows);

    // Applies one key to the line and says what it did.
    outcome apply(const keystroke& typed);

    // Says that the window is now columns wide and rows high, its text
    // rewrapped by the terminal, which keeps the cursor where its character
    // has moved to; the next render draws the line again.
    void resize(std::size_t columns, std::size_t rows);

    // Says that the screen was someone else's for a while and the cursor now
    // stands at the start of an empty row; the next render draws the prompt
    // and the line again there.
    void redraw_from_fresh_row();

    // Returns the bytes that bring the screen from what was last rendered
    // to the line as it is now, with the cursor in place and the bell rung
    // if a key was refused since: nothing if nothing changed. A line that
    // needs more rows than the window has is shown in part, around the
    // cursor, and never scrolled into the scrollback.
    std::string render();

    // Returns the bytes that end the line on the screen: the cursor after
    // its end, then on the start of the next row. Adds the line to the
    // history, unless it is empty or the same as the newest entry.
    std::string finish();

    const std::string& line() const
    {
        return text_;
    }

    // The cursor, as a byte offset into line(), at the start of a character.
    std::size_t cursor() const
    {
        return cursor_;
    }

private:
    // A cell of the layout: the row counted from before's row, the column.
    struct place {
        std::size_t row = 0;
        std::size_t column = 0;
    };

    // Lays before out once for the width, for place_of.
    void lay_out_before();
    // Returns where the character at byte offset at of the line is drawn
    // (or, at the line's end, where the cursor stands after it).
    place place_of(std::size_t at) const;
    // Returns how many rows the line takes, the cursor's row after it
    // included.
    std::size_t rows_taken() const;
    // Draws the rows shown from before's row, or the first shown.
    std::string redraw();
    void recall(std::size_t entry);

    std::deque<std::string> history_;
    // The entries of the history as changed since the line was started,
    // the line being edited as the entry after the newest; lines recalled
    // and changed are not changed in the history. Kept apart, so that a
    // line starts without a copy of the whole history.
    std::map<std::size_t, std::string> changed_;
    std::size_t recalled_ = 0; // the entry shown
    std::string before_;
    place before_end_; // where the cell after before is, laid out
    std::string text_;
    std::size_t cursor_ = 0;
    std::size_t columns_ = 80;
    std::size_t rows_ = 24;

    // What the screen shows, as last rendered.
    std::size_t first_row_ = 0; // the first row of the layout shown
    std::size_t floor_row_ = 0; // rows above it the cursor cannot reach since a resize
    std::size_t cursor_row_ = 0; // the screen row of the cursor, counted from the first row shown
    std::string drawn_text_; // the line as drawn
    std::size_t drawn_cursor_ = 0;
    bool drawn_ = false; // whether the screen shows drawn_text_ at all
    bool dirty_ = false;
    bool bell_ = false;
};

}

#endif
