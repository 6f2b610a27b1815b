// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The inline part of number.h, not an interface of its own: the reader's
// fast path, defined where every caller sees it, so that a loop over the
// numbers of many lines, as batch mode's, has it built in with no call for
// each number. What is in number::detail is for number.h's functions alone.
#ifndef NUMBER_INLINE_H
#define NUMBER_INLINE_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "powers_of_ten.h"

namespace number::detail {

// Converts w * 10^q to the nearest float, for a w below 10^15 (so exact in
// double), in one rounding to double and one to float; returns false where
// that could round twice the wrong way. The double is within half a double
// step of the exact value, and every point halfway between two floats is a
// double, so none can lie between the two unless the double is one itself.
inline bool convert_quickly(std::uint64_t w, long long q, float& magnitude)
{
    if (q > largest_exact_power + largest_exact_power || q < -largest_exact_power)
        return false;
    // Beyond 10^22, w takes the rest of the power if it stays exact: the
    // product of two integers is exact, and so below 2^53, exactly where
    // the rounded product is.
    const long long beyond = q > largest_exact_power ? q - largest_exact_power : 0;
    const double exact_w = static_cast<double>(w) * powers_of_ten[beyond];
    if (exact_w >= 0x1p53)
        return false;
    q -= beyond;
    // Between 10^-22 and 2^53 * 10^22: a normal float, far from both ends.
    // Halfway between two floats, the 29 bits of a double that a float has
    // no room for are a one and then zeros.
    const auto dropped = [](double scaled) {
        return std::bit_cast<std::uint64_t>(scaled) & ((std::uint64_t(1) << 29) - 1);
    };
    const std::uint64_t halfway = std::uint64_t(1) << 28;
    // For a fraction, w times the double nearest 10^q is within two double
    // steps of the exact value (each rounding is within 2^-53 of it, and a
    // step is at least 2^-53 of a double); where no halfway point between
    // floats is within four steps of it, the exact value rounds to the same
    // float. Else w is divided by 10^-q, which rounds once. Both factors
    // are loaded and one taken, with no branch on which: a catalogue's
    // numbers are fractions and powers in no order that could be guessed.
    const bool fraction = q < 0;
    const auto size = static_cast<std::size_t>(fraction ? -q : q);
    const double up = powers_of_ten[size];
    const double down = tenths[size];
    const double scaled = exact_w * (fraction ? down : up);
    const std::uint64_t rest = dropped(scaled);
    if (fraction ? rest - halfway + 4 > 8 : rest != halfway) {
        magnitude = static_cast<float>(scaled);
        return true;
    }
    if (!fraction)
        return false;
    const double quotient = exact_w / up;
    magnitude = static_cast<float>(quotient);
    return dropped(quotient) != halfway;
}

// The powers of ten that scale a value gathered so far by the digits that
// follow it, up to eight at a time.
inline constexpr std::uint64_t digit_scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// How many of the eight bytes of word, the first in its lowest byte, are
// decimal digits before the first that is not. A byte b is a digit where
// b ^ '0' is below 10: adding 0x76 then leaves its top bit clear, and sets
// it for 10 to 0x7f; a byte of 0x80 or more has it set already. The sum may
// carry into the next byte only from a byte that is no digit, so the lowest
// byte flagged is the first that is not a digit.
inline unsigned leading_digits(std::uint64_t word)
{
    static_assert(std::endian::native == std::endian::little, "the first byte is the word's lowest");
    const std::uint64_t values = word ^ 0x3030303030303030;
    const std::uint64_t flagged = (values | (values + 0x7676767676767676)) & 0x8080808080808080;
    return static_cast<unsigned>(std::countr_zero(flagged)) / 8;
}

// The value of the first count digits of word (1 to 8 of them, the first in
// its lowest byte): shifted up so that they end in its top byte, the bytes
// after them drop out and zeros lead, then joined in pairs, fours and the
// eight, each step one multiplication for all of them at once.
inline std::uint64_t digits_value(std::uint64_t word, unsigned count)
{
    std::uint64_t values = (word ^ 0x3030303030303030) << (64 - 8 * count);
    values = (values * 10 + (values >> 8)) & 0x00ff00ff00ff00ff;
    values = (values * 100 + (values >> 16)) & 0x0000ffff0000ffff;
    return (values * 10000 + (values >> 32)) & 0xffffffff;
}

// Takes the digits from p on into w, as w * 10 + digit each: where not
// bounded, eight at a time from one load where eight bytes are there to read
// before readable_end, and one at a time else; where bounded, one at a time
// up to end. Returns where they end. Gathering a run from one word saves a
// guessed branch for each digit where runs of every length come, as in a
// catalogue's lines; the dialogue's numbers, read bounded, come in runs a
// byte loop guesses well, and the word's steps cost it more than they
// save. w may wrap round where a run is longer than any the reader accepts.
template <bool bounded>
[[gnu::always_inline]] inline const char* take_digits(const char* p, const char* end, const char* readable_end,
                                                      std::uint64_t& w)
{
    while (!bounded && readable_end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const unsigned count = leading_digits(word);
        if (count == 0)
            return p;
        w = w * digit_scales[count] + digits_value(word, count);
        p += count;
        if (count < 8)
            return p;
    }
    for (; (!bounded || p != end) && is_digit(*p); ++p)
        w = w * 10 + static_cast<std::uint64_t>(*p - '0');
    return p;
}

// read_float_quickly, and where bounded is false its twin for text that a
// line end follows, which never looks at end: the scan stops at a character
// that cannot continue a number, and an LF or a CR cannot. That saves a test
// of every digit, the most frequent step of batch mode. Bytes before
// readable_end may be read past the number (where bounded, it is end).
template <bool bounded>
[[gnu::always_inline]] inline std::size_t read_plainly(const char* const start, const char* const end,
                                                       const char* const readable_end, char mark, float& value)
{
    // The stream takes exactly these characters (extract_float.cpp's scan
    // takes them the same way, with a point for mark), and the value is then
    // w * 10^q with w below 10^15, which convert_quickly rounds once or
    // declines.
    const auto more = [end](const char* at) { return !bounded || at != end; };
    const auto take_digits = [end, readable_end](const char* p, std::uint64_t& w) {
        return detail::take_digits<bounded>(p, end, readable_end, w);
    };
    const char* p = start;
    const bool negative = more(p) && *p == '-';
    if (more(p) && (*p == '-' || *p == '+'))
        ++p;
    std::uint64_t w = 0;
    const char* const integer = p;
    p = take_digits(p, w);
    long digits = p - integer;
    long long q = 0;
    if (more(p) && *p == mark) {
        const char* const fraction = ++p;
        p = take_digits(p, w);
        q = fraction - p;
        digits += p - fraction;
    }
    // Up to 19 digits w cannot wrap round; it must be below 10^15 to be
    // exact, whatever zeros led it.
    if (digits == 0 || digits > 19 || w >= 1'000'000'000'000'000)
        return 0;
    if (more(p) && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool exponent_negative = more(p) && *p == '-';
        if (more(p) && (*p == '-' || *p == '+'))
            ++p;
        int exponent = 0;
        int exponent_digits = 0;
        for (; more(p) && is_digit(*p) && exponent_digits < 5; ++p, ++exponent_digits)
            exponent = exponent * 10 + (*p - '0');
        // A mark with no digits makes the stream refuse the token; a long
        // exponent is left to the general rules.
        if (exponent_digits == 0 || exponent_digits > 4)
            return 0;
        q += exponent_negative ? -exponent : exponent;
    }
    // An integer below 10^15 is exact as it is, and rounds once to a float.
    float magnitude = static_cast<float>(w);
    if (q != 0 && w != 0 && !convert_quickly(w, q, magnitude))
        return 0;
    value = negative ? -magnitude : magnitude;
    return static_cast<std::size_t>(p - start);
}

}

namespace number {

inline std::size_t read_float_before_line_end(const char* text, const char* readable_end, char mark, float& value)
{
    // The end is never looked at.
    return detail::read_plainly<false>(text, nullptr, readable_end, mark, value);
}

}

#endif
