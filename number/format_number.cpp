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
#include <limits>
#include <string_view>

#include "powers_of_ten.h"

namespace number {

namespace {

using detail::largest_exact_power;
using detail::powers_of_ten;

// "00", "01", ... "99": two digits at a time.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The digits of n, below 100, as two bytes of a word, the first the lower.
std::uint64_t pair(std::size_t n)
{
    std::uint16_t two;
    std::memcpy(&two, digit_pairs.data() + 2 * n, 2);
    return two;
}

// The double nearest 10^k, or within a step of it: from the exact powers,
// rounded once, or twice beyond 10^22 either way.
constexpr double power_of_ten(int k)
{
    const int size = k < 0 ? -k : k;
    const double power = size <= largest_exact_power
        ? powers_of_ten[size]
        : powers_of_ten[largest_exact_power] * powers_of_ten[size - largest_exact_power];
    return k < 0 ? 1 / power : power;
}

// What the fast path needs of a normal float, by its biased binary
// exponent, so that every step after taking the exponent from its bits is
// one load: the decimal exponent of the least value of that binary exponent
// (log10(2) ~ 1233 / 4096), too low by at most one; 10^(estimate + 1) as
// the float nearest to it (or near it: where it is a step off, the digits
// below show it), which a value at least that large has for its decimal
// exponent; and the factors that scale a value of either decimal exponent
// to six digits before the point.
struct decade {
    // 10^(5 - estimate), and 10^(4 - estimate) for a value of the next
    // decade: taken by index, not by a choice between two, which a compiler
    // may make a branch of, and values of either decade in no order defeat
    // a branch.
    std::array<double, 2> factors;
    float next; // 10^(estimate + 1)
    int estimate;
};

constexpr std::array<decade, 255> decades = [] {
    std::array<decade, 255> table{};
    for (int biased = 1; biased < 255; ++biased) {
        const int estimate = ((biased - 127) * 1233) >> 12;
        // Beyond float range no value is as large.
        const float next = estimate + 1 > 38 ? std::numeric_limits<float>::infinity()
                                             : static_cast<float>(power_of_ten(estimate + 1));
        table[static_cast<std::size_t>(biased)] = {
            {power_of_ten(5 - estimate), power_of_ten(4 - estimate)}, next, estimate};
    }
    return table;
}();

// Writes the six significant digits of a positive finite float value with
// its decimal exponent as %g writes them, and returns the end, or returns
// nullptr where it cannot be sure of the digits. The digits are the scaled
// value rounded to an integer, ties to even. Each factor is within 2^-52 of
// its power of ten, a step or two, and the product within half a step more:
// below 10^6 < 2^20, the scaled double is within 2^-31 of the exact product.
// So where it lies further than 2^-30 from any half-integer, the exact value
// rounds the same way; else the exact path decides. A multiplication by a
// factor below 1 instead of a division by the power, and one table for every
// normal float, spare the fast path a division's wait and the branch on
// which of the two to take. A value a little below a power of ten but not
// below the float nearest to it scales to at least 10^5 (1 - 2^-24), which
// rounds to 10^5: the digits %g writes for it too, since it rounds up to the
// power.
char* format_quickly(char* out, float value)
{
    // Each step waits on the one before, and the digits wait on them all.
    const unsigned biased = std::bit_cast<std::uint32_t>(value) >> 23;
    if (biased == 0)
        return nullptr; // a denormal
    const decade& decade = decades[biased];
    const bool above = value >= decade.next;
    const double scaled = double(value) * decade.factors[above];
    int exponent = decade.estimate + above;
    // Adding 2^52 rounds to an integer, ties to even, which the low bits
    // then hold: the sum is below 2^53, where doubles are one apart.
    const double shifted = scaled + 0x1p52;
    std::uint32_t digits = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(shifted) -
                                                      std::bit_cast<std::uint64_t>(0x1p52));
    if (std::fabs(std::fabs((shifted - 0x1p52) - scaled) - 0.5) <= 0x1p-30)
        return nullptr;
    if (digits == 1000000) {
        // Rounded up into the next decade: 999999.5 and more.
        digits = 100000;
        ++exponent;
    }
    if (digits < 100000 || digits >= 1000000)
        return nullptr;

    // The six digits two at a time from a table, and "00" after them, in one
    // word, the first digit in its lowest byte, that is stored whole: built
    // in a buffer of bytes, it would be read back before the bytes reach it.
    // The first digit is not 0, and only the trailing zeros are dropped:
    // kept is one past the last byte that is not a '0'. The output has room
    // for sixteen past any end here.
    static_assert(std::endian::native == std::endian::little, "the first digit is the word's lowest byte");
    const std::size_t hundreds = digits / 100, high = digits / 10000;
    const std::size_t middle = hundreds - 100 * high, low = digits - 100 * hundreds;
    const std::uint64_t six = pair(high) | pair(middle) << 16 | pair(low) << 32 | std::uint64_t(0x3030) << 48;
    const int kept = (71 - std::countl_zero(six ^ 0x3030303030303030)) / 8;
    if (exponent < -4 || exponent >= 6) {
        *out++ = static_cast<char>(six);
        if (kept > 1) {
            *out++ = '.';
            const std::uint64_t rest = six >> 8;
            std::memcpy(out, &rest, 8);
            out += kept - 1;
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        // Within float range: two digits.
        const auto size = static_cast<std::size_t>(exponent < 0 ? -exponent : exponent);
        std::memcpy(out, digit_pairs.data() + 2 * size, 2);
        return out + 2;
    }
    // 0.0001 to 999999, written the same way whatever the exponent, since
    // which one a value has differs from one to the next: the zeros of
    // 0.000 that a value below 1 starts with, then the digits, and a point
    // among them after the first exponent + 1 where that is before the end;
    // below 1 it goes after all eight, where nothing reads it.
    constexpr std::array<char, 8> zeros{'0', '.', '0', '0', '0', '0', '0', '0'};
    std::memcpy(out, zeros.data(), zeros.size());
    // Where each piece goes is worked out with masks, not branches: values
    // below 1 and above it, and with a point among their digits or none,
    // come in no order.
    const int below_one = -static_cast<int>(exponent < 0); // all ones or none
    const int leading = (1 - exponent) & below_one;
    const int point = (8 & below_one) | ((exponent + 1) & ~below_one);
    char* const start = out + leading;
    std::memcpy(start, &six, 8);
    // Shifted by all eight bytes where point is 8, in two steps: one shift
    // of 64 would be none.
    const std::uint64_t after = six >> (8 * point - 8) >> 8;
    std::memcpy(start + point + 1, &after, 8);
    start[point] = '.';
    const int written = kept > point ? kept + 1 : point;
    return start + ((kept & below_one) | (written & ~below_one));
}

// Writes value, an infinity or NaN, as glibc spells it, sign and all: the
// C runtimes differ here, and the same input must give the same bytes on
// every platform.
char* spell_not_finite(char* out, float value)
{
    if (std::signbit(value))
        *out++ = '-';
    const std::string_view spelling = std::isnan(value) ? "nan" : "inf";
    return std::copy(spelling.begin(), spelling.end(), out);
}

}

char* format_number(char* first, float value)
{
    if (!std::isfinite(value))
        return spell_not_finite(first, value);
    char* out = first;
    if (std::signbit(value))
        *out++ = '-';
    // A zero, as a catalogue's zero distances give, is written here: the
    // fast path cannot scale it, and to_chars is slow for it.
    if (value == 0) {
        *out = '0';
        return out + 1;
    }
    if (char* end = format_quickly(out, std::fabs(value)))
        return end;
    // to_chars in general format with a precision is specified to give what
    // printf's %g gives, and so the stream.
    return std::to_chars(first, first + number_chars, double(value), std::chars_format::general, 6).ptr;
}

}
