// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The buffer between standard input and std::cin, shared by the platforms;
// only the reading itself differs.
#ifndef CONSOLE_INPUT_BUFFER_H
#define CONSOLE_INPUT_BUFFER_H

#include <cstddef>
#include <streambuf>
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

    // Says which prompt the next line typed answers: its last line stands
    // on the screen line before the line, and the editor draws it again
    // with the line. The text must stay as it is until the next call.
    void ask(std::string_view prompt)
    {
        prompt_ = prompt;
    }

protected:
    int_type underflow() override;

private:
    // Fills buffer from the current position on; returns how many bytes
    // arrived, 0 at the end of the input or when it ended on an error.
    std::size_t fill(std::size_t from);

    static constexpr std::size_t size = 65536;
    char buffer_[size];
    int error_ = 0;
    bool started_ = false;
    bool edited_ = false;
    std::string_view prompt_;
};

}

#endif
