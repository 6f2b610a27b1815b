// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "numread.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

#include "streams.h"

bool read_number(std::istream& in, std::ostream& out, std::string_view prompt, float& value)
{
    for (;;) {
        out << prompt;
        if (!out)
            return false;
        float number;
        // A number cut short by a failed read is no number.
        if (in >> number && streams::read_error() == 0) {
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
    int status = 0;
    if (!out.flush()) {
        std::fprintf(stderr, "%s: cannot write to standard output\n", program);
        status = 1;
    }
    if (const int error = streams::read_error()) {
        std::fprintf(stderr, "%s: cannot read standard input: %s\n", program, std::strerror(error));
        status = 1;
    }
    return status;
}
