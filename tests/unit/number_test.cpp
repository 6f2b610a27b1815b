// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The reader's fast path, which takes a run of digits eight at a time from
// one load, against the C library's strtof: the same value and the same
// characters taken wherever it accepts a number, for runs of every length
// that meet the end of what may be read at every distance, and for random
// numbers of every form and near the points where the rounding turns; and
// the writer against printf's %g.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "number.h"

namespace {

// What strtof makes of token: its value and how many characters it took.
struct reading {
    float value;
    std::size_t taken;
};

reading strtof_reading(const std::string& token)
{
    char* end = nullptr;
    const float value = std::strtof(token.c_str(), &end);
    return {value, static_cast<std::size_t>(end - token.c_str())};
}

// Reads token with the fast path, both ways: followed by an LF and then room
// digits, the end of what may be read, and bounded by its own end.
// Where the fast path accepts the token, it must read it as strtof does.
// Returns how many of the two accepted it.
int check_token(const std::string& token, std::size_t room)
{
    const reading wanted = strtof_reading(token);
    // Digits after the line end must not join the number, and no byte
    // after those readable may be read (the sanitizers' build tells).
    const std::string text = token + "\n" + std::string(room, '7');
    const std::vector<char> memory(text.begin(), text.end());
    const char* const readable_end = memory.data() + memory.size();
    int accepted = 0;
    float value = -1;
    if (const std::size_t taken = number::read_float_before_line_end(memory.data(), readable_end, '.', value)) {
        ++accepted;
        EXPECT_EQ(taken, wanted.taken) << token << " with " << room << " bytes readable after it";
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(wanted.value))
            << token << " with " << room << " bytes readable after it";
    }
    // Bounded by the token's own end, with nothing after it to read.
    const std::vector<char> bounded(token.begin(), token.end());
    value = -1;
    if (const std::size_t taken = number::read_float_quickly(std::string_view(bounded.data(), bounded.size()), '.',
                                                             value)) {
        ++accepted;
        EXPECT_EQ(taken, wanted.taken) << token << " bounded";
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(wanted.value)) << token;
    }
    return accepted;
}

TEST(ReadQuickly, RunsOfDigitsOfEveryLengthAsStrtofReadsThem)
{
    // Each token, and whether the fast path must take it: runs of 1 to 20
    // digits around each multiple of eight, a mark among them, leading zeros,
    // ties and near ties between floats, the ends of float range.
    struct token_case {
        const char* text;
        bool accepted;
    };
    const token_case cases[] = {
        {"7", true},
        {"12345678", true},
        {"123456789", true},
        {"1234567890123456", false}, // 10^15 and more: left to the general rules
        {"999999999999999", true},
        {"12345678.87654321", false},
        {"1234567.8765432", true},
        {"0.00000001", true},
        {"00000000000000000001", false}, // 20 digits
        {"0000000000000000001", true},
        {"16777217", true}, // halfway between two floats, to even
        {"16777219", true},
        {"33554433", true},
        {"9007199254740993", false},
        {"0.1", true},
        {".5", true},
        {"5.", true},
        {"-12345678.9e-3", true},
        {"+98765432e+21", true},
        {"3.4028235e38", false}, // beyond 2^53 * 10^22: the general rules
        {"3.4e30", true},
        {"3.40282357e38", false},
        {"1.17549435e-38", false}, // 10^-46 and beyond: the general rules
        {"1.5e-21", true},
        {"1.5e-22", false}, // 10^-23: the general rules
        {"123456789012345e-22", true},
        {"1e39", false},
        {"1e-45", false},
        {"7e-46", false},
        {"2.5e10000", false},
        {"1.e", false},
        {"-", false},
        {"x1", false},
    };
    for (const token_case& c : cases) {
        for (std::size_t room = 0; room <= 16; ++room) {
            const int accepted = check_token(c.text, room);
            EXPECT_EQ(accepted, c.accepted ? 2 : 0) << c.text << " with " << room << " bytes readable after it";
        }
    }
}

// A random number in one of the forms people type or programs write.
std::string random_token(std::mt19937_64& rng)
{
    std::uniform_int_distribution<int> digit('0', '9');
    std::string token;
    if (rng() % 4 == 0)
        token += rng() % 2 ? '-' : '+';
    const std::size_t digits = 1 + rng() % 20;
    const std::size_t mark = rng() % (digits + 2);
    for (std::size_t i = 0; i < digits; ++i) {
        if (i == mark)
            token += '.';
        token += static_cast<char>(digit(rng));
    }
    if (mark == digits)
        token += '.';
    if (rng() % 3 == 0) {
        token += rng() % 2 ? 'e' : 'E';
        if (rng() % 2)
            token += rng() % 2 ? '-' : '+';
        token += std::to_string(rng() % 50);
    }
    return token;
}

// A number near a point halfway between two neighbouring floats, where the
// rounding turns: the point itself (a double) written with 9 to 15
// significant digits, as close as those digits come to it on either side.
std::string near_halfway(std::mt19937_64& rng)
{
    float low;
    do {
        const auto bits = static_cast<std::uint32_t>(rng() % 0x7f000000);
        std::memcpy(&low, &bits, sizeof low);
    } while (!(std::fabs(low) > 1e-21f && std::fabs(low) < 1e21f));
    const double halfway = (double(low) + double(std::nextafter(low, 2 * low))) / 2;
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", static_cast<int>(8 + rng() % 7), halfway);
    return text;
}

TEST(ReadQuickly, RandomNumbersAsStrtofReadsThem)
{
    std::mt19937_64 rng(20260104);
    long accepted = 0;
    const long tokens = 300000;
    for (long i = 0; i < tokens; ++i)
        accepted += check_token(i % 2 ? random_token(rng) : near_halfway(rng), rng() % 12);
    // Most of them are plain enough for the fast path, so it is what is
    // compared here.
    EXPECT_GT(accepted, tokens);
}

// format_number against printf's %g.
void check_written(float value)
{
    char ours[number::number_chars + 16];
    const std::string written(ours, number::format_number(ours, value));
    char theirs[64];
    std::snprintf(theirs, sizeof theirs, "%g", double(value));
    EXPECT_EQ(written, theirs) << std::hexfloat << value;
}

TEST(WriteNumber, AsPrintfWritesIt)
{
    // Ties and near ties at the sixth digit, carries into a new decade,
    // the switch between fixed and exponent notation, denormals, the ends
    // of float range.
    const float values[] = {0.0001f,   0.00009999995f, 999999.5f, 999999.4f, 9999995.0f,   1e6f,     123456.5f,
                            123457.5f, 1.000005f,      0.5f,      1e-5f,     1e-38f,       1e-45f,   3.4028235e38f,
                            1e22f,     1e23f,          1e27f,     1e28f,     9.999995e27f, 4.5e-17f, 100000.0f};
    for (const float value : values) {
        check_written(value);
        check_written(-value);
        float near = value;
        for (int i = 0; i < 50; ++i) {
            near = std::nextafter(near, 0.0f);
            check_written(near);
        }
    }
    std::mt19937_64 rng(20260105);
    for (int i = 0; i < 1000000; ++i) {
        const auto bits = static_cast<std::uint32_t>(rng());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            check_written(value);
    }
}

}
