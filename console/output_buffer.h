// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The buffer between std::cout and standard output, shared by the platforms;
// only the writing itself differs.
#ifndef CONSOLE_OUTPUT_BUFFER_H
#define CONSOLE_OUTPUT_BUFFER_H

#include <cstddef>
#include <streambuf>
#include <string_view>

namespace console {

// Writes standard output a buffer at a time, when the buffer is full or the
// stream is flushed. Once a write has failed every later one fails too,
// without trying, so the stream goes bad and stays bad and the program can
// say so. On destruction it writes out what is left and takes itself out of
// std::cout, which is flushed again at exit.
class output_buffer : public std::streambuf {
public:
    output_buffer()
    {
        setp(buffer_, buffer_ + size);
    }
    ~output_buffer() override;
    output_buffer(const output_buffer&) = delete;
    output_buffer& operator=(const output_buffer&) = delete;
    output_buffer(output_buffer&&) = delete;
    output_buffer& operator=(output_buffer&&) = delete;

    // Why the write that failed failed, an errno value; 0 while none has.
    int error() const
    {
        return error_;
    }

    // Writes text as sputn does, copied in one step where it fits, and
    // returns how much of it went in: less than all where the buffer filled
    // and could not be written out.
    std::size_t put(std::string_view text)
    {
        if (text.size() <= static_cast<std::size_t>(epptr() - pptr())) {
            traits_type::copy(pptr(), text.data(), text.size());
            pbump(static_cast<int>(text.size()));
            return text.size();
        }
        return static_cast<std::size_t>(xsputn(text.data(), static_cast<std::streamsize>(text.size())));
    }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Writes out and empties the buffer; returns false if that failed, now
    // or before.
    bool write_out();

    static constexpr std::size_t size = 65536;
    char buffer_[size];
    bool failed_ = false;
    int error_ = 0;
};

}

#endif
