// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Reading a field as a number with the decimal mark of its input.

#include "table.h"

#include <charconv>
#include <string>
#include <system_error>

#include "number.h"

namespace table {

namespace {

using number::is_digit;

// Whether text, which the dialogue's reading refuses as a number, is one
// all the same, only beyond single-precision range: a digit or a point after
// the optional sign, and the whole of it a floating-point number in double
// precision, within range or not. The reading refuses a whole token for no
// other reason than its range.
bool is_beyond_range(std::string_view text)
{
    const char* first = text.data();
    const char* const last = first + text.size();
    if (first != last && (*first == '+' || *first == '-'))
        ++first;
    if (first == last || !(is_digit(*first) || *first == '.'))
        return false;
    double value;
    const auto read = std::from_chars(first, last, value);
    return read.ptr == last && (read.ec == std::errc() || read.ec == std::errc::result_out_of_range);
}

// Reads text with a point as its mark.
reading read_plain(std::string_view text, float& value)
{
    if (number::parse_float(text, value))
        return reading::number;
    return is_beyond_range(text) ? reading::beyond : reading::not_number;
}

}

reading read_number(std::string_view text, char mark, float& value, char& seen)
{
    seen = 0;
    if (text.empty())
        return reading::empty;
    // Most numbers have a point or no mark at all, and read at once.
    if (number::parse_float(text, value)) {
        if (mark != '.' && text.find('.') != text.npos) {
            if (mark == ',')
                return reading::other_mark;
            seen = '.';
        }
        return reading::number;
    }
    const std::size_t comma = text.find(',');
    if (comma == text.npos)
        return is_beyond_range(text) ? reading::beyond : reading::not_number;
    if (text.find('.') != text.npos || text.find(',', comma + 1) != text.npos)
        return reading::not_number;
    std::string with_point(text);
    with_point[comma] = '.';
    float number;
    const reading how = read_plain(with_point, number);
    if (how == reading::not_number)
        return how;
    if (mark == '.')
        return reading::other_mark;
    if (how == reading::number)
        value = number;
    if (mark == 0)
        seen = ',';
    return how;
}

}
