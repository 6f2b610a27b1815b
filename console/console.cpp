// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The way a number travels: read_number writes the prompt and takes one
// number from std::cin with extract_float; std::cin's buffer, an
// input_buffer, fills itself from the line editor (read_line) where lines
// are edited, handing it what stands on the cursor's row (the prompt, and
// what was written before it on that row), else from the descriptor of
// standard input. Results go out through std::cout's output_buffer to the
// descriptor of standard output.

#include "console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

#include "descriptors.h"
#include "diagnostics.h"
#include "input_buffer.h"
#include "number.h"
#include "output_buffer.h"
#include "platform.h"
#include "utf8.h"

namespace console {

namespace {

using utf8::byte_order_mark;

// A test build reads 1, 2, ... CONSOLE_READ_BYTES bytes of standard input in
// turn, so that a number, or the white space before it, is cut by the end of
// a read at every point. 0 is no such limit.
#ifdef CONSOLE_READ_BYTES
constexpr std::size_t most_read_bytes = CONSOLE_READ_BYTES;
#else
constexpr std::size_t most_read_bytes = 0;
#endif

// Never destroyed: std::cin uses it up to the very end.
input_buffer* const standard_input = new input_buffer; // NOLINT(cppcoreguidelines-owning-memory): never freed
output_buffer standard_output;

// Writes text to standard output as `std::cout << text` does, without the
// stream's cost for each piece: nothing once the stream has gone bad, and
// the stream made bad where not all of text went in. Tells std::cin's
// input_buffer of it either way, here for every writer, so that the line
// editor always knows what stands on the cursor's row to draw it again.
// Inline: a call for every piece written slows the dialogue through a
// pipe.
inline void put(std::string_view text)
{
    if (std::cout.good() && standard_output.put(text) != text.size())
        std::cout.setstate(std::ios_base::badbit);
    standard_input->wrote(text);
}

}

output_buffer::~output_buffer()
{
    write_out();
    // std::cout writes to this buffer, and may not once it is gone.
    std::cout.rdbuf(nullptr);
}

bool output_buffer::write_out()
{
    const std::size_t filled = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_, buffer_ + size);
    errno = 0;
    if (!failed_ && filled > 0 && !descriptors::write_all(descriptors::standard_output, buffer_, filled)) {
        failed_ = true;
        error_ = errno != 0 ? errno : EIO;
    }
    return !failed_;
}

output_buffer::int_type output_buffer::overflow(int_type c)
{
    if (!write_out())
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize output_buffer::xsputn(const char* text, std::streamsize count)
{
    std::streamsize done = 0;
    while (done < count) {
        if (pptr() == epptr() && !write_out())
            break;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize part = count - done < room ? count - done : room;
        traits_type::copy(pptr(), text + done, static_cast<std::size_t>(part));
        pbump(static_cast<int>(part));
        done += part;
    }
    return done;
}

int output_buffer::sync()
{
    return write_out() ? 0 : -1;
}

void input_buffer::keep_row(std::string_view text)
{
    const std::size_t newline = text.rfind('\n');
    if (newline == std::string_view::npos)
        row_ += text;
    else
        row_.assign(text.substr(newline + 1));
}

std::size_t input_buffer::fill(std::size_t from)
{
    if (error_ != 0)
        return 0;
    if (edited_) {
        std::string line;
        switch (read_line(row_, line)) {
        case line_read::line:
            // Its Enter took the cursor to a row of its own.
            row_.clear();
            line += '\n';
            line.copy(buffer_ + from, size - from);
            return std::min(line.size(), size - from);
        case line_read::end:
            return 0;
        case line_read::unavailable:
            // The terminal's echo of the line ends the row.
            row_.clear();
            break;
        }
    }
    if (!descriptors::input_ready() && !std::cout.flush())
        return 0;
    std::size_t room = size - from;
    if constexpr (most_read_bytes != 0)
        room = std::min(room, reads_++ % most_read_bytes + 1);
    const long got = descriptors::read(descriptors::standard_input, buffer_ + from, room);
    if (got < 0) {
        error_ = errno != 0 ? errno : EIO;
        return 0;
    }
    return static_cast<std::size_t>(got);
}

input_buffer::int_type input_buffer::underflow()
{
    std::size_t filled = fill(0);
    if (!started_ && filled > 0) {
        started_ = true;
        // The mark may arrive in pieces, as typed at a terminal byte by byte;
        // only the whole of it, at the very start, is passed over.
        while (filled < byte_order_mark.size() && byte_order_mark.starts_with(std::string_view(buffer_, filled))) {
            const std::size_t got = fill(filled);
            if (got == 0)
                break;
            filled += got;
        }
        if (std::string_view(buffer_, filled).starts_with(byte_order_mark)) {
            if (filled == byte_order_mark.size())
                return underflow();
            setg(buffer_, buffer_ + byte_order_mark.size(), buffer_ + filled);
            return traits_type::to_int_type(*gptr());
        }
    }
    setg(buffer_, buffer_, buffer_ + filled);
    return filled > 0 ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

std::streamsize input_buffer::showmanyc()
{
    return !edited_ && descriptors::input_ready() ? 1 : 0;
}

void open(line_editing editing)
{
    std::ios::sync_with_stdio(false);
    std::cin.rdbuf(standard_input);
    std::cin.tie(nullptr);
    std::cout.rdbuf(&standard_output);
    standard_input->edit_lines(editing == line_editing::on && lines_editable());
}

bool read_number(std::string_view prompt, float& value)
{
    std::istream& in = std::cin;
    std::ostream& out = std::cout;
    for (;;) {
        put(prompt);
        if (!out)
            return false;
        // What `in >> number` does, with the stream's extraction of a float
        // but not its cost per number: most numbers are read where they
        // stand in the buffer.
        float number = 0;
        if (!in.good()) {
            in.setstate(std::ios_base::failbit);
        } else if (const std::size_t taken = number::read_buffered_float(standard_input->buffered(), number)) {
            standard_input->take(taken);
        } else {
            in.setstate(number::extract_float(*in.rdbuf(), number));
        }
        // A number cut short by a failed read is no number.
        if (!in.fail() && standard_input->error() == 0) {
            value = number;
            return true;
        }
        if (!in.eof()) {
            in.clear();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        if (in.eof()) {
            if (!prompt.empty() && prompt.back() != '\n')
                out << '\n';
            return false;
        }
    }
}

void write(std::string_view text)
{
    put(text);
}

void write_number(float value)
{
    char text[number::number_chars];
    const std::string_view written(text, static_cast<std::size_t>(number::format_number(text, value) - text));
    put(written);
}

bool pause(std::string_view shown)
{
    put(shown);
    return read_key(shown);
}

void clear_window()
{
    if (clear_screen())
        standard_input->cleared();
}

int output_error()
{
    return standard_output.error();
}

int finish(std::string_view program)
{
    int status = 0;
    if (!std::cout.flush()) {
        diagnostics::complain_of(program, "cannot write to standard output", standard_output.error());
        status = 1;
    }
    if (const int error = standard_input->error()) {
        diagnostics::complain_of(program, "cannot read standard input", error);
        status = 1;
    }
    return status;
}

int out_of_memory(std::string_view program)
{
    // Put together where it stands: the heap may have nothing left.
    constexpr std::string_view said = ": not enough memory to go on\n";
    char line[128];
    const std::size_t size = std::min(program.size(), sizeof line - said.size());
    std::memcpy(line, program.data(), size);
    std::memcpy(line + size, said.data(), said.size());
    std::fwrite(line, 1, size + said.size(), stderr);
    std::fflush(stderr);
    return 1;
}

}
