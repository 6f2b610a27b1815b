/*
 * Puts buffers of its own behind std::cin and std::cout once prepare has run. Output gathers until
 * its buffer is full or flushed. Input comes through fill, which flushes std::cout before a read
 * that may wait, so a prompt shows before its answer is awaited; where that flush fails, the input
 * ends.
 */
#include "streams.h"

#include <cerrno>
#include <iostream>
#include <string_view>

#include "input_buffer.h"
#include "output_buffer.h"

namespace streams {

namespace {

// Some Windows editors start a UTF-8 file with these bytes; they are no part
// of the data.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

input_buffer standard_input;
output_buffer standard_output;

}

output_buffer::~output_buffer()
{
    empty();
    // std::cout outlives this buffer, so it must not be left pointing at it.
    if (std::cout.rdbuf() == this)
        std::cout.rdbuf(nullptr);
}

bool output_buffer::empty()
{
    const std::size_t filled = static_cast<std::size_t>(pptr() - pbase());
    // Reset before the write and whatever comes of it: after a failure, which sticks, later text
    // is dropped.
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
    if (!input_ready() && !std::cout.flush())
        return 0;
    const long got = read_input(buffer_ + from, size - from);
    if (got < 0) {
        // 0 in error_ means no error, so a failed read that left errno at 0 is kept as EIO.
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
            // Added behind what is there: EF, then BB 41, is no mark, and all three bytes stay
            // data.
            const std::size_t got = fill(filled);
            if (got == 0)
                break;
            filled += got;
        }
        if (std::string_view(buffer_, filled).starts_with(byte_order_mark)) {
            // Returning no bytes here would mean the end of the input. As started_ is set, the
            // second call looks for no mark.
            if (filled == byte_order_mark.size())
                return underflow();
            setg(buffer_, buffer_ + byte_order_mark.size(), buffer_ + filled);
            return traits_type::to_int_type(*gptr());
        }
    }
    setg(buffer_, buffer_, buffer_ + filled);
    return filled > 0 ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

void prepare()
{
    std::ios::sync_with_stdio(false);
    std::cin.rdbuf(&standard_input);
    // Untied, as fill does the flushing, and only where a read may wait.
    std::cin.tie(nullptr);
    std::cout.rdbuf(&standard_output);
}

int read_error()
{
    return standard_input.error();
}

}
