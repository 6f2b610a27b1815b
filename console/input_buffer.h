// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The buffer between standard input and std::cin, shared by the platforms;
// only the reading itself differs.
#ifndef STREAMS_INPUT_BUFFER_H
#define STREAMS_INPUT_BUFFER_H

#include <cstddef>
#include <streambuf>
#include <string>

namespace streams {

// Reads standard input a buffer at a time. Before a read that would wait it
// flushes standard output, and it stops with the end of the input if that
// flush fails, so a program that can no longer write does not go on to wait.
// A failed read also ends the input; read_error then tells why.
class input_buffer : public std::streambuf {
public:
    int error() const
    {
        return error_;
    }

protected:
    int_type underflow() override;
    // 1 where a read would return without waiting, else 0: not known.
    std::streamsize showmanyc() override;

private:
    // Fills buffer from the current position on; returns how many bytes
    // arrived, 0 at the end of the input or when it ended on an error.
    std::size_t fill(std::size_t from);

    static constexpr std::size_t size = 65536;
    char buffer_[size];
    int error_ = 0;
    bool started_ = false;
};

// Passes what is written to standard output on, and keeps the text written
// since the last newline: what stands on the cursor's screen line, which a
// line editor has to draw again.
class output_line : public std::streambuf {
public:
    explicit output_line(std::streambuf* out)
        : out_(out)
    {
    }
    const std::string& text() const
    {
        return text_;
    }
    // Says that the cursor has moved to the start of a new line.
    void clear()
    {
        text_.clear();
    }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void keep(const char* s, std::size_t n);

    std::streambuf* out_;
    std::string text_;
};

// The platform's part, in streams_posix.cpp and streams_windows.cpp.

// Returns whether the program's own line editor may read the input: where
// standard output is a terminal whose lines the platform does not edit.
bool may_edit_lines();

// Returns whether a read of standard input would return without waiting.
// Where the platform cannot tell, says false.
bool input_ready();

// Reads at most size bytes of standard input into buffer, waiting for the
// first of them however the descriptor was left (blocking or not). Returns
// the number read, 0 at the end of the input, or -1 with errno set when the
// read failed.
long read_input(char* buffer, std::size_t size);

}

#endif
