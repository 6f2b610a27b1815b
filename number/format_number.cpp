// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Writing a float as the stream writes it: a fast path from the scaled
// double, and the exact fallback, std::to_chars.

#include "number.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

#include "powers_of_ten.h"

namespace {

// "00", "01", ... "99": two digits at a time.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Returns magnitude * 10^(5 - exponent), rounded once, or a negative number
// where 10^(5 - exponent) is not an exact double.
double scaled_to_six_digits(double magnitude, int exponent)
{
    const int shift = 5 - exponent;
    if (shift < -largest_exact_power || shift > largest_exact_power)
        return -1;
    return shift >= 0 ? magnitude * powers_of_ten[shift] : magnitude / powers_of_ten[-shift];
}

// Writes the six significant digits of a positive finite float value with
// its decimal exponent as %g writes them, and returns the end, or returns
// nullptr where it cannot be sure of the digits. The digits are the scaled
// value rounded to an integer, ties to even. The scaled double is within half
// a double step of the exact product, and every half-integer is a double, so
// it rounds the same way as the exact value unless it is a half-integer
// itself.
char* format_quickly(char* out, float value)
{
    // 10^exponent <= value < 10^(exponent + 1), from the binary exponent
    // (log10(2) ~ 1233 / 4096), too low by at most one.
    const int binary = int(std::bit_cast<std::uint32_t>(value) >> 23) - 127;
    if (binary < -126)
        return nullptr; // a denormal
    int exponent = (binary * 1233) >> 12;
    const double magnitude = value;
    std::uint32_t digits = 0;
    for (int attempt = 0;; ++attempt) {
        const double scaled = scaled_to_six_digits(magnitude, exponent);
        if (scaled < 0 || attempt == 2)
            return nullptr;
        // Adding and taking away 2^52 rounds to an integer, ties to even.
        const double rounded = (scaled + 0x1p52) - 0x1p52;
        if (scaled - double(static_cast<std::uint32_t>(scaled)) == 0.5)
            return nullptr;
        digits = static_cast<std::uint32_t>(rounded);
        if (digits >= 1000000)
            ++exponent; // too many digits: the estimate was low, or they carried into a new decade
        else
            break;
    }
    // The six digits two at a time from a table; the first is not 0, and
    // only the trailing zeros are dropped.
    char six[6];
    const std::size_t high = digits / 10000, middle = digits / 100 % 100, low = digits % 100;
    std::memcpy(six, digit_pairs.data() + 2 * high, 2);
    std::memcpy(six + 2, digit_pairs.data() + 2 * middle, 2);
    std::memcpy(six + 4, digit_pairs.data() + 2 * low, 2);
    int kept = low != 0 ? 6 : middle != 0 ? 4 : 2;
    kept -= six[kept - 1] == '0';
    if (exponent < -4 || exponent >= 6) {
        *out++ = six[0];
        if (kept > 1) {
            *out++ = '.';
            out = std::copy(six + 1, six + kept, out);
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        // Within float range: two digits.
        const auto size = static_cast<std::size_t>(exponent < 0 ? -exponent : exponent);
        std::memcpy(out, digit_pairs.data() + 2 * size, 2);
        return out + 2;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(six, six + kept, out);
    }
    out = std::copy(six, six + exponent + 1, out);
    if (kept > exponent + 1) {
        *out++ = '.';
        out = std::copy(six + exponent + 1, six + kept, out);
    }
    return out;
}

}

char* format_number(char* first, float value)
{
    // Infinities and NaN are left to the stream, whose spelling of them
    // differs between C runtimes.
    if (!std::isfinite(value)) {
        std::ostringstream spelling;
        spelling.imbue(std::locale::classic());
        spelling << double(value);
        const std::string text = spelling.str();
        return std::copy_n(text.data(), std::min(text.size(), number_chars), first);
    }
    if (value != 0) {
        char* out = first;
        if (value < 0)
            *out++ = '-';
        if (char* end = format_quickly(out, std::fabs(value)))
            return end;
    }
    // to_chars in general format with a precision is specified to give what
    // printf's %g gives, and so the stream.
    return std::to_chars(first, first + number_chars, double(value), std::chars_format::general, 6).ptr;
}
