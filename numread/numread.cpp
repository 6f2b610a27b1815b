// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "numread.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

void prepare_streams()
{
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
}

namespace {

// Flushes out unless the next read from in can be served without waiting:
// white space already in the buffer is skipped, as the read would skip it,
// and then something must be left in the buffer or ready to be read. The
// stream buffer's in_avail counts both; where the library cannot tell what
// is ready, it counts nothing, and out is flushed.
void flush_if_read_waits(std::istream& in, std::ostream& out)
{
    std::streambuf* buffer = in.rdbuf();
    // The white space of the classic locale, which the streams keep.
    const std::string_view space = " \t\n\v\f\r";
    while (buffer->in_avail() > 0 && space.find(std::char_traits<char>::to_char_type(buffer->sgetc())) != space.npos)
        buffer->sbumpc();
    if (buffer->in_avail() <= 0)
        out.flush();
}

}

bool read_number(std::istream& in, std::ostream& out, std::string_view prompt, float& value)
{
    for (;;) {
        out << prompt;
        if (!out)
            return false;
        flush_if_read_waits(in, out);
        float number;
        if (in >> number) {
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

void write_number(std::ostream& out, float value)
{
    // to_chars in general format with a precision is specified to give what
    // printf's %g gives, and so the stream. Infinities and NaN are left to the
    // stream, whose spelling of them differs between C runtimes.
    if (!std::isfinite(value)) {
        out << double(value);
        return;
    }
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, double(value), std::chars_format::general, 6);
    out.write(digits, written.ptr - digits);
}

int finish(std::ostream& out, const char* program)
{
    if (out.flush())
        return 0;
    std::fprintf(stderr, "%s: cannot write to standard output\n", program);
    return 1;
}
