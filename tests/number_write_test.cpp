// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// format_number against the stream's own insertion of the same value widened
// to double, over a spread of every float and the values around each point
// where the output changes shape: the rounding to 6 digits carrying into a
// new decade, and the switch between fixed and exponent notation.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "number.h"

namespace {

long compared = 0;
long differing = 0;

// What the stream writes for value; an infinity or a NaN as glibc's
// stream does, which the C runtime of another platform may not.
std::string streamed(float value)
{
    if (!std::isfinite(value))
        return std::string(std::signbit(value) ? "-" : "") + (std::isnan(value) ? "nan" : "inf");
    std::ostringstream stream;
    stream << double(value);
    return stream.str();
}

void compare(float value)
{
    char text[number::number_chars];
    const std::string ours(text, number::format_number(text, value));
    const std::string theirs = streamed(value);
    ++compared;
    if (ours != theirs && ++differing <= 10)
        std::printf("%a: format_number gives \"%s\", the stream \"%s\"\n", double(value), ours.c_str(),
                    theirs.c_str());
}

float from_bits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}

int main()
{
    // Every 1021st bit pattern: all exponents, signs, subnormals, NaNs.
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 1021)
        compare(from_bits(static_cast<std::uint32_t>(bits)));

    const float specials[] = {0.0f,
                              -0.0f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::denorm_min()};
    for (float value : specials)
        compare(value);

    // 200 neighbours on either side of each 10^e and 9.999995 * 10^e.
    for (int e = -46; e <= 39; ++e) {
        for (double mantissa : {1.0, 9.999995}) {
            float value = static_cast<float>(mantissa * std::pow(10.0, e));
            for (int i = 0; i < 200; ++i)
                value = std::nextafter(value, 0.0f);
            for (int i = 0; i < 400; ++i) {
                compare(value);
                compare(-value);
                value = std::nextafter(value, std::numeric_limits<float>::infinity());
            }
        }
    }

    std::printf("%ld values, %ld written differently\n", compared, differing);
    return differing == 0 ? 0 : 1;
}
