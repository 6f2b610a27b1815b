// The stream's reading of a float, rebuilt from its two halves in libstdc++:
// num_get's scan of the characters (_M_extract_float, the classic locale's
// branch), which collects the token, and the conversion of that token by
// strtof (__convert_to_v), which refuses a token it cannot read whole and a
// value that overflows, and keeps one that underflows. Instead of the token's
// text, the scan keeps only what can still decide the rounded value.

#include "extract_float.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace {

// What the scan has to remember of a token: the sign, the significant digits
// that can still change the rounding, whether any non-zero digit came after
// them, where the decimal point stands, and the exponent. Its size is fixed
// whatever the token's length.
struct Token {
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
    bool exponent_mark = false;  // an e or E was taken
    bool exponent_digit = false;
    bool exponent_negative = false;
    bool sticky = false; // a non-zero digit came after the kept ones
    int count = 0;       // significant digits kept, the first one non-zero
    char digits[kept];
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

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// A source of characters for the scan: the next one without taking it
// (none_left at the end), and taking it.
constexpr int none_left = -1;

// Characters from a stream buffer. Once the buffer has reported the end of
// its input it is not asked again, as the stream's own iterator asks no more.
class BufferSource {
public:
    explicit BufferSource(std::streambuf& buffer) : buffer_(buffer) {}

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

    void take() { buffer_.sbumpc(); }

    bool ended() const { return ended_; }

private:
    std::streambuf& buffer_;
    bool ended_ = false;
};

// Characters from a string.
class TextSource {
public:
    explicit TextSource(std::string_view text) : text_(text) {}

    int peek() { return next_ < text_.size() ? static_cast<unsigned char>(text_[next_]) : none_left; }

    void take() { ++next_; }

    bool ended() const { return next_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t next_ = 0;
};

// Takes the characters of one token from in as num_get takes them in the
// classic locale: an optional sign, leading zeros, then digits with at most
// one decimal point and, once a digit has been seen, at most one exponent
// mark with an optional sign of its own, then its digits. The first
// character that cannot continue the token is left in in.
template <class Source>
Token scan(Source& in)
{
    Token token;
    int c = in.peek();
    if (c == '+' || c == '-') {
        token.negative = c == '-';
        in.take();
        c = in.peek();
    }
    while (c == '0') {
        token.add_mantissa_digit('0', false);
        in.take();
        c = in.peek();
    }
    bool after_point = false;
    while (c != none_left) {
        if (is_digit(c)) {
            if (token.exponent_mark)
                token.add_exponent_digit(static_cast<char>(c));
            else
                token.add_mantissa_digit(static_cast<char>(c), after_point);
        } else if (c == '.' && !after_point && !token.exponent_mark) {
            after_point = true;
        } else if ((c == 'e' || c == 'E') && !token.exponent_mark && token.mantissa_digit) {
            token.exponent_mark = true;
            in.take();
            c = in.peek();
            if (c != '+' && c != '-')
                continue; // looked at again as the exponent's first digit
            token.exponent_negative = c == '-';
        } else {
            break;
        }
        in.take();
        c = in.peek();
    }
    return token;
}

// Converts token as __convert_to_v converts the stream's text with strtof:
// a token without a digit before the exponent, or with an exponent mark but
// no exponent digit, is refused with value 0; a value beyond float range
// is refused with the largest float of its sign; anything else, an underflow
// included, is the nearest float.
std::ios_base::iostate convert(const Token& token, float& value)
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
    const long long scale =
        std::clamp(token.point + (token.exponent_negative ? -token.exponent : token.exponent), -limit, limit);

    char text[Token::kept + 1 + 8];
    char* end = std::copy(token.digits, token.digits + token.count, text);
    if (token.sticky)
        *end++ = '1';
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, scale - (end - 1 - text)).ptr;

    float magnitude;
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

// The white space of the classic locale, which the stream skips.
bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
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
    std::ios_base::iostate state = convert(scan(source), value);
    if (source.peek() == none_left)
        state |= std::ios_base::eofbit;
    return state;
}

bool parse_float(std::string_view field, float& value)
{
    TextSource source(field);
    const Token token = scan(source);
    float number;
    if (!source.ended() || convert(token, number) != std::ios_base::goodbit)
        return false;
    value = number;
    return true;
}
