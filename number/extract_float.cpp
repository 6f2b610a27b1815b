// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The stream's reading of a float, rebuilt from its two halves in libstdc++:
// num_get's scan of the characters (_M_extract_float, the classic locale's
// branch), which collects the token, and the conversion of that token by
// strtof (__convert_to_v), which refuses a token it cannot read whole and a
// value that overflows, and keeps one that underflows. Instead of the token's
// text, the scan keeps only what can still decide the rounded value.

#include "number.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace number {

namespace {

// What the scan has to remember of a token: the sign, the significant digits
// that can still change the rounding, whether any non-zero digit came after
// them, where the decimal point stands, and the exponent. Its size is fixed
// whatever the token's length.
struct scanned_token {
    // Every float, and every point halfway between two neighbouring floats,
    // is m * 2^k with m < 2^25 and -150 <= k <= 128, whose decimal expansion
    // has at most 113 significant digits. A number cut after more digits than
    // that, with a non-zero digit put back in place of any non-zero tail,
    // lies on the same side of each such point as the whole number, so it
    // rounds to the same float.
    static constexpr int kept = 120;
    // Counts that no input can make overflow; past this they no longer
    // change the result, since the value is then far beyond float range.
    static constexpr long long saturated = 1'000'000'000'000'000;

    bool negative = false;
    bool mantissa_digit = false; // a digit came before any exponent
    bool exponent_mark = false; // an e or E was taken
    bool exponent_digit = false;
    bool exponent_negative = false;
    bool sticky = false; // a non-zero digit came after the kept ones
    int count = 0; // significant digits kept, the first one non-zero
    char digits[kept];
    std::uint64_t leading = 0; // the first 15 of them as a number
    // The value is 0.digits * 10^(point + exponent), sticky aside.
    long long point = 0;
    long long exponent = 0;

    // Takes a digit of the mantissa, before or after the decimal point.
    void add_mantissa_digit(char c, bool after_point)
    {
        mantissa_digit = true;
        if (count == 0 && c == '0') {
            if (after_point)
                point = std::max(point - 1, -saturated);
            return;
        }
        if (!after_point)
            point = std::min(point + 1, saturated);
        if (count < 15)
            leading = leading * 10 + static_cast<std::uint64_t>(c - '0');
        if (count < kept)
            digits[count++] = c;
        else if (c != '0')
            sticky = true;
    }

    // Takes a digit of the exponent.
    void add_exponent_digit(char c)
    {
        exponent_digit = true;
        exponent = std::min(exponent * 10 + (c - '0'), saturated);
    }
};

// A source of characters for the scan: the next one without taking it
// (none_left at the end), and taking it.
constexpr int none_left = -1;

// Characters from a stream buffer. Once the buffer has reported the end of
// its input it is not asked again, as the stream's own iterator asks no more.
class BufferSource {
public:
    explicit BufferSource(std::streambuf& buffer)
        : buffer_(buffer)
    {
    }

    int peek()
    {
        if (ended_)
            return none_left;
        const auto c = buffer_.sgetc();
        if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
            ended_ = true;
            return none_left;
        }
        return static_cast<unsigned char>(std::streambuf::traits_type::to_char_type(c));
    }

    void take()
    {
        buffer_.sbumpc();
    }

    bool ended() const
    {
        return ended_;
    }

private:
    std::streambuf& buffer_;
    bool ended_ = false;
};

// Characters from a string.
class TextSource {
public:
    explicit TextSource(std::string_view text)
        : text_(text)
    {
    }

    int peek()
    {
        return next_ < text_.size() ? static_cast<unsigned char>(text_[next_]) : none_left;
    }

    void take()
    {
        ++next_;
    }

    std::size_t taken() const
    {
        return next_;
    }

private:
    std::string_view text_;
    std::size_t next_ = 0;
};

// Takes the characters of one token from in as num_get takes them in the
// classic locale: an optional sign, digits with at most one decimal point
// among them and, once a digit has been seen, an exponent mark with an
// optional sign of its own, then the exponent's digits. (num_get's single
// loop with its flags accepts exactly this.) The first character that cannot
// continue the token is left in in.
template <class Source> void scan(Source& in, scanned_token& token)
{
    int c = in.peek();
    if (c == '+' || c == '-') {
        token.negative = c == '-';
        in.take();
        c = in.peek();
    }
    for (; is_digit(c); in.take(), c = in.peek())
        token.add_mantissa_digit(static_cast<char>(c), false);
    if (c == '.') {
        in.take();
        for (c = in.peek(); is_digit(c); in.take(), c = in.peek())
            token.add_mantissa_digit(static_cast<char>(c), true);
    }
    if ((c == 'e' || c == 'E') && token.mantissa_digit) {
        token.exponent_mark = true;
        in.take();
        c = in.peek();
        if (c == '+' || c == '-') {
            token.exponent_negative = c == '-';
            in.take();
            c = in.peek();
        }
        for (; is_digit(c); in.take(), c = in.peek())
            token.add_exponent_digit(static_cast<char>(c));
    }
}

// Converts token as __convert_to_v converts the stream's text with strtof:
// a token without a digit before the exponent, or with an exponent mark but
// no exponent digit, is refused with value 0; a value beyond float range
// is refused with the largest float of its sign; anything else, an underflow
// included, is the nearest float.
std::ios_base::iostate convert(const scanned_token& token, float& value)
{
    if (!token.mantissa_digit || (token.exponent_mark && !token.exponent_digit)) {
        value = 0;
        return std::ios_base::failbit;
    }
    const float sign = token.negative ? -1.0f : 1.0f;
    if (token.count == 0) {
        value = sign * 0.0f;
        return std::ios_base::goodbit;
    }
    // A decimal exponent this far out puts any non-zero value beyond float
    // range on the same side as the unclamped one.
    const long long limit = 1000;
    const long long scale = std::clamp(token.point + (token.exponent_negative ? -token.exponent : token.exponent),
                                       -limit, limit);

    float magnitude;
    if (token.count <= 15 && !token.sticky) {
        if (detail::convert_quickly(token.leading, scale - token.count, magnitude)) {
            value = sign * magnitude;
            return std::ios_base::goodbit;
        }
    }

    char text[scanned_token::kept + 1 + 8];
    char* end = std::copy(token.digits, token.digits + token.count, text);
    if (token.sticky)
        *end++ = '1';
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, scale - (end - 1 - text)).ptr;

    const auto read = std::from_chars(text, end, magnitude);
    if (read.ec == std::errc::result_out_of_range) {
        if (scale > 0) {
            value = sign * std::numeric_limits<float>::max();
            return std::ios_base::failbit;
        }
        magnitude = 0; // from_chars gives no value for an underflow
    }
    value = sign * magnitude;
    return std::ios_base::goodbit;
}

}

std::ios_base::iostate extract_float(std::streambuf& in, float& value)
{
    BufferSource source(in);
    int c = source.peek();
    while (c != none_left && is_space(c)) {
        source.take();
        c = source.peek();
    }
    if (c == none_left)
        return std::ios_base::eofbit | std::ios_base::failbit;
    scanned_token token;
    scan(source, token);
    std::ios_base::iostate state = convert(token, value);
    if (source.peek() == none_left)
        state |= std::ios_base::eofbit;
    return state;
}

std::size_t read_buffered_float(std::string_view text, float& value)
{
    std::size_t spaces = 0;
    while (spaces < text.size() && is_space(text[spaces]))
        ++spaces;
    // A number that reaches the end of text could go on past it, and only
    // the character after it rules out the end of the input (eofbit).
    float number;
    const std::size_t taken = read_float(text.substr(spaces), number);
    if (taken == 0 || spaces + taken == text.size())
        return 0;
    value = number;
    return spaces + taken;
}

std::size_t read_float_quickly(std::string_view text, char mark, float& value)
{
    return detail::read_plainly<true>(text.data(), text.data() + text.size(), text.data() + text.size(), mark,
                                      value);
}

std::size_t read_float(std::string_view text, float& value)
{
    if (const std::size_t taken = read_float_quickly(text, '.', value))
        return taken;
    // from_chars reads what the stream reads where a digit or a point follows
    // the optional sign, save that it takes no '+', and it reads no further
    // than the stream unless the stream goes on to take an exponent mark
    // with no digits, and so refuse the token. A value beyond range it does
    // not give, and the scan below then knows which end it is.
    const char* const start = text.data();
    const char* const end = start + text.size();
    const char* const mantissa = start + (start != end && (*start == '+' || *start == '-'));
    if (mantissa != end && (is_digit(*mantissa) || *mantissa == '.')) {
        float number;
        const auto read = std::from_chars(start + (*start == '+'), end, number);
        if (read.ec == std::errc() && (read.ptr == end || (*read.ptr != 'e' && *read.ptr != 'E'))) {
            value = number;
            return static_cast<std::size_t>(read.ptr - start);
        }
    }
    TextSource source(text);
    scanned_token token;
    scan(source, token);
    float number;
    if (convert(token, number) != std::ios_base::goodbit)
        return 0;
    value = number;
    return source.taken();
}

bool parse_float(std::string_view field, float& value)
{
    float number = 0;
    if (field.empty() || read_float(field, number) != field.size())
        return false;
    value = number;
    return true;
}

}
