// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The buffer between standard input and std::cin, shared by the platforms;
// only the reading itself differs.
#ifndef CONSOLE_INPUT_BUFFER_H
#define CONSOLE_INPUT_BUFFER_H

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace console {

// Reads standard input a buffer at a time, or a line at a time from the line
// editor where lines are edited. Before a read that would wait it flushes
// standard output, and it stops with the end of the input if that flush
// fails, so a program that can no longer write does not go on to wait. A
// failed read also ends the input; error then tells why.
class input_buffer : public std::streambuf {
public:
    // Returns the error number of the read that ended the input, or 0 if it
    // ended at its end (or has not ended).
    int error() const
    {
        return error_;
    }

    // Says whether lines are read through the line editor.
    void edit_lines(bool edited)
    {
        edited_ = edited;
    }

    // Says that text was written to standard output. Where lines are
    // edited, what stands on the cursor's screen row is kept from it (the
    // text after its last newline, else all of it after what stood there
    // before), for the editor to draw again with the line: a prompt can
    // follow the one before it on its row, when one line answered both.
    void wrote(std::string_view text)
    {
        if (edited_)
            keep_row(text);
    }

    // Says that the window was cleared, leaving the cursor on an empty row.
    void cleared()
    {
        row_.clear();
    }

    // Returns the bytes that have arrived and are not yet taken, the next of
    // them first: what the stream's next reads will take without reading
    // standard input.
    std::string_view buffered() const
    {
        return {gptr(), static_cast<std::size_t>(egptr() - gptr())};
    }

    // Takes the first count of the buffered bytes, as that many reads of
    // one character would; count is at most their number.
    void take(std::size_t count)
    {
        gbump(static_cast<int>(count));
    }

protected:
    int_type underflow() override;
    // 1 where a read would return without waiting, else 0: not known.
    std::streamsize showmanyc() override;

private:
    // Keeps what stands on the cursor's row after text was written, for
    // wrote; apart from it, so that a program that edits no lines pays only
    // for the test.
    void keep_row(std::string_view text);

    // Fills buffer from the current position on; returns how many bytes
    // arrived, 0 at the end of the input or when it ended on an error.
    std::size_t fill(std::size_t from);

    static constexpr std::size_t size = 65536;
    char buffer_[size];
    int error_ = 0;
    std::size_t reads_ = 0; // reads of standard input made, for the test build's sizes
    bool started_ = false;
    bool edited_ = false;
    std::string row_; // what stands on the cursor's screen row, where lines are edited
};

}

#endif
