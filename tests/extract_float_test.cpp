// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// extract_float, parse_float and read_buffered_float (with extract_float
// where it declines, as the console reads) against the stream's own
// extraction of a float, over millions of generated tokens and byte streams:
// numbers as people type them, every float and every point halfway between
// two floats written out exactly (where the rounding turns), with digits
// added beyond them, tokens the stream refuses or stops inside, and random
// bytes. Each is read from buffers that hand out one, a few or all
// characters at a time, so numbers and white space meet a buffer's end
// everywhere.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "float_reading.h"

namespace {

using float_reading::compare_field;
using float_reading::compare_stream;

const float_reading::Faults faults = float_reading::stream_faults();
long compared_streams = 0;
long compared_numbers = 0;
long compared_fields = 0;
long stream_faults = 0;
long failures = 0;

void report(const std::string& difference)
{
    if (!difference.empty() && ++failures <= 10)
        std::printf("%s\n", difference.c_str());
}

// Compares the readers on data, read in several chunk sizes.
void check_stream(const std::string& data)
{
    for (std::size_t chunk : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
        const float_reading::Comparison comparison = compare_stream(data, chunk, faults);
        ++compared_streams;
        compared_numbers += comparison.numbers;
        stream_faults += comparison.faults;
        report(comparison.difference);
    }
}

void check_field(const std::string& field)
{
    ++compared_fields;
    report(compare_field(field, faults, &stream_faults));
}

// The exact decimal expansion of m * 2^k, in plain notation.
std::string exact_decimal(std::uint64_t m, int k)
{
    // Little-endian limbs of nine decimal digits.
    std::vector<std::uint32_t> limbs;
    for (; m; m /= 1000000000)
        limbs.push_back(static_cast<std::uint32_t>(m % 1000000000));
    if (limbs.empty())
        return "0";
    const std::uint32_t factor = k >= 0 ? 2 : 5;
    for (int i = 0; i < std::abs(k); ++i) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            const std::uint64_t product = std::uint64_t(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % 1000000000);
            carry = product / 1000000000;
        }
        if (carry)
            limbs.push_back(static_cast<std::uint32_t>(carry));
    }
    std::string digits = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        char limb[16];
        std::snprintf(limb, sizeof limb, "%09lu", static_cast<unsigned long>(limbs[i]));
        digits += limb;
    }
    // m * 5^-k has -k decimal places as m * 2^k.
    if (k >= 0)
        return digits;
    const std::size_t places = static_cast<std::size_t>(-k);
    if (digits.size() <= places)
        digits = std::string(places - digits.size() + 1, '0') + digits;
    const std::size_t point = digits.size() - places;
    return digits.substr(0, point) + "." + digits.substr(point);
}

// The exact decimal of value, a finite non-negative double.
std::string exact_decimal(double value)
{
    int exponent;
    const double fraction = std::frexp(value, &exponent);
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    return exact_decimal(m, exponent - 53);
}

// The numbers where float rounding turns, written out exactly, and around
// them: each float, the points halfway to its neighbours, these cut short or
// lengthened by digits that do or do not matter, in plain and in exponent
// notation.
void check_rounding_points(std::mt19937& rng, long floats)
{
    std::uniform_int_distribution<std::uint32_t> any_bits(0, 0x7f7fffff);
    std::string stream;
    for (long n = 0; n < floats; ++n) {
        float value;
        if (n < 64)
            value = float_reading::from_bits(static_cast<std::uint32_t>(n)); // the smallest denormals
        else if (n < 128)
            value = float_reading::from_bits(static_cast<std::uint32_t>(0x7f7fffff - (n - 64))); // the largest
        else if (n < 256)
            value = float_reading::from_bits(static_cast<std::uint32_t>(0x00800000 + (n - 160))); // the normal edge
        else
            value = float_reading::from_bits(any_bits(rng));
        const double next = value == std::numeric_limits<float>::max()
            ? std::ldexp(1.0, 128)
            : double(std::nextafter(value, std::numeric_limits<float>::infinity()));
        // Exact in double: a float has 24 bits, the midpoint 25.
        const double halfway = (double(value) + next) / 2;
        // The halfway point cut to 14 to 17 digits: near enough that some of
        // these round to it exactly in double, from one side or the other.
        for (int digits = 14; digits <= 17; ++digits) {
            char near[64];
            std::snprintf(near, sizeof near, "%.*e", digits - 1, halfway);
            check_field(near);
            stream += near;
            stream += ' ';
        }
        for (const std::string& exact : {exact_decimal(double(value)), exact_decimal(halfway)}) {
            const std::string variants[] = {
                exact,
                exact + "000000000000000000000000000000000000000000000000",
                exact + std::string(200, '0') + "1",
                exact.substr(0, exact.size() - 1),
                exact.find('.') == exact.npos ? exact + ".0000001" : exact + "0000001",
                "-" + exact,
                "+" + exact + "e0",
                exact + "e-0000000000000000000000000000000000000000000000000000000001",
            };
            for (const std::string& token : variants) {
                check_field(token);
                stream += token;
                stream += rng() % 2 ? " " : "\n";
            }
        }
        if (stream.size() > 50000) {
            check_stream(stream);
            stream.clear();
        }
    }
    check_stream(stream);
}

// A token as a person or a careless program might write it: signs, leading
// zeros, digits, points, exponents of every length, and what follows.
std::string typed_token(std::mt19937& rng)
{
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    auto digits = [&](std::size_t n) {
        std::string d;
        for (std::size_t i = 0; i < n; ++i)
            d += static_cast<char>('0' + rng() % 10);
        return d;
    };
    auto some = [&]() -> std::size_t {
        const auto kind = rng() % 20;
        return kind < 14 ? rng() % 4 : kind < 18 ? rng() % 12 : kind < 19 ? 100 + rng() % 200 : rng() % 50;
    };
    std::string token;
    if (chance(25))
        token += "+-"[rng() % 2];
    if (chance(20))
        token += std::string(some(), '0');
    token += digits(some());
    if (chance(50)) {
        token += '.';
        token += digits(some());
    }
    if (chance(40)) {
        token += "eE"[rng() % 2];
        if (chance(50))
            token += "+-"[rng() % 2];
        if (chance(15))
            token += std::string(some(), '0');
        token += digits(chance(90) ? rng() % 3 : some());
    }
    if (chance(10)) {
        static const char* const words[] = {"inf", "nan", "infinity", "x", "0x1p3", "e", ".", "+", "-", "e+"};
        token += words[rng() % std::size(words)];
    }
    return token;
}

void check_typed_tokens(std::mt19937& rng, long tokens)
{
    static const std::string_view separators[] = {
        " ",    "\n",      "\t", "  \r\n", "", "x", ",", ";", "\v\f", "+", "-", ".", "e", std::string_view("\0", 1),
        "\xff", "\xc2\xa0"};
    std::string stream;
    for (long n = 0; n < tokens; ++n) {
        const std::string token = typed_token(rng);
        check_field(token);
        stream += token;
        stream += separators[rng() % std::size(separators)];
        if (stream.size() > 20000) {
            check_stream(stream);
            stream.clear();
        }
    }
    check_stream(stream);
}

// Short streams of random bytes, from all 256 and from the characters that
// matter to a number.
void check_random_bytes(std::mt19937& rng, long streams)
{
    const std::string alphabet("0123456789+-.eE \n\t\rx\0,", 22);
    for (long n = 0; n < streams; ++n) {
        std::string data(rng() % 40, '\0');
        for (char& c : data)
            c = n % 2 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
        check_stream(data);
        check_field(data);
    }
}

}

int main()
{
    std::mt19937 rng(20261220);
    // The cases named in the issue that asked for this reader, first.
    for (const char* text : {"1e39",
                             "-1e39",
                             "1e-50",
                             "-1e-50",
                             "1.4e-45",
                             "7e-46",
                             "7.1e-46",
                             "+",
                             "-",
                             "1e",
                             "1e+",
                             ".",
                             "0x1p3",
                             "inf",
                             "nan",
                             "-inf",
                             "+.e1",
                             "00.5e-0",
                             "3.4028235e38",
                             "3.40282357e38",
                             "1e-99999999999999999999999",
                             "0e99999999999999999999"}) {
        check_field(text);
        check_stream(text);
        check_stream(std::string(text) + " 5");
    }
    check_stream(std::string("5\0 6\n\0", 6));
    check_stream(std::string(100000, '1') + " " + "0." + std::string(100000, '0') + "1e100001");
    check_field("0." + std::string(100000, '0') + "1e100001");

    check_rounding_points(rng, 60000);
    check_typed_tokens(rng, 1500000);
    check_random_bytes(rng, 300000);

    if (faults.denormal_ties)
        std::printf("The stream reads some denormal ties as the smallest normal float.\n");
    if (faults.exponent_clamp)
        std::printf("The stream takes exponents beyond 19999 as 19999.\n");
    std::printf("%ld numbers in %ld streams and %ld fields compared, %ld differences, %ld of them faults of the "
                "stream, where the value was checked against from_chars instead\n",
                compared_numbers, compared_streams, compared_fields, failures + stream_faults, stream_faults);
    return failures == 0 ? 0 : 1;
}
