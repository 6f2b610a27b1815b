// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "streams.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string_view>

#include "input_buffer.h"
#include "output_buffer.h"
#include "terminal.h"

namespace streams {

namespace {

// Some Windows editors start a UTF-8 file with these bytes; they are no part
// of the data.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Never destroyed: std::cin uses it up to the very end.
input_buffer* const standard_input = new input_buffer; // NOLINT(cppcoreguidelines-owning-memory): never freed
output_buffer standard_output;

// Present only where lines may be edited.
output_line* standard_output_line = nullptr;

// The longest text kept of one screen line; beyond it, a line is no prompt.
constexpr std::size_t longest_kept = 4096;

}

output_line::int_type output_line::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    keep(&byte, 1);
    return out_->sputc(byte);
}

std::streamsize output_line::xsputn(const char* s, std::streamsize n)
{
    keep(s, static_cast<std::size_t>(n));
    return out_->sputn(s, n);
}

int output_line::sync()
{
    return out_->pubsync();
}

void output_line::keep(const char* s, std::size_t n)
{
    const std::string_view written(s, n);
    const std::size_t newline = written.rfind('\n');
    if (newline != written.npos) {
        text_.clear();
        keep(s + newline + 1, n - newline - 1);
        return;
    }
    text_.append(written.substr(0, longest_kept - std::min(text_.size(), longest_kept)));
}

output_buffer::~output_buffer()
{
    empty();
    // std::cout writes to this buffer, or through a filter over it; neither
    // may be used once this one is gone.
    std::cout.rdbuf(nullptr);
}

bool output_buffer::empty()
{
    const std::size_t filled = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_, buffer_ + size);
    failed_ = failed_ || (filled > 0 && !write_output(buffer_, filled));
    return !failed_;
}

output_buffer::int_type output_buffer::overflow(int_type c)
{
    if (!empty())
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
        if (pptr() == epptr() && !empty())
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
    return empty() ? 0 : -1;
}

std::size_t input_buffer::fill(std::size_t from)
{
    if (error_ != 0)
        return 0;
    if (standard_output_line != nullptr) {
        std::string line;
        switch (terminal::read_line(standard_output_line->text(), line)) {
        case terminal::line_read::line:
            standard_output_line->clear();
            line += '\n';
            line.copy(buffer_ + from, size - from);
            return std::min(line.size(), size - from);
        case terminal::line_read::end:
            return 0;
        case terminal::line_read::unavailable:
            break;
        }
    }
    if (!input_ready() && !std::cout.flush())
        return 0;
    const long got = read_input(buffer_ + from, size - from);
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
    return standard_output_line == nullptr && input_ready() ? 1 : 0;
}

void prepare(line_editing editing)
{
    std::ios::sync_with_stdio(false);
    std::cin.rdbuf(standard_input);
    std::cin.tie(nullptr);
    std::cout.rdbuf(&standard_output);
    if (editing == line_editing::on && may_edit_lines()) {
        // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): never freed, as std::cin's buffer
        standard_output_line = new output_line(std::cout.rdbuf());
        std::cout.rdbuf(standard_output_line);
    }
}

int read_error()
{
    return standard_input->error();
}

}
