// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The columns a terminal gives characters, from the generated table: the
// emoji of the first plane that it draws in two, and a few of each other kind.

#include <gtest/gtest.h>

#include <ostream>

#include "utf8.h"

namespace {

struct width_case {
    char32_t c;
    std::size_t columns;
};

// Names a case by its code point, as U+ and hex digits.
void PrintTo(const width_case& w, std::ostream* out)
{
    *out << "U+" << std::hex << std::uppercase << static_cast<unsigned>(w.c);
}

class Columns : public testing::TestWithParam<width_case> { };

TEST_P(Columns, AreTheTerminals)
{
    EXPECT_EQ(utf8::columns(GetParam().c), GetParam().columns) << testing::PrintToString(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Columns,
    testing::Values(
        // Emoji shown as emoji by default, beside the East Asian wide ones.
        width_case{U'\u2705', 2}, width_case{U'\u274c', 2}, width_case{U'\u231a', 2}, width_case{U'\u2615', 2},
        width_case{U'\u26a1', 2}, width_case{U'\u2b50', 2}, width_case{U'\U0001f600', 2},
        // CJK ideographs, Hangul syllables and fullwidth forms.
        width_case{U'\u4e2d', 2}, width_case{U'\uac00', 2}, width_case{U'\uff11', 2}, width_case{U'\U00020000', 2},
        // Combining marks, format characters, controls and Hangul jamo
        // that join the syllable before them.
        width_case{U'\u0301', 0}, width_case{U'\u20dd', 0}, width_case{U'\u200b', 0}, width_case{U'\ufeff', 0},
        width_case{U'\u00ad', 0}, width_case{U'\x85', 0}, width_case{U'\x1b', 0}, width_case{U'\u1160', 0},
        width_case{U'\u11a8', 0}, width_case{U'\u2028', 0},
        // ASCII, Latin, and symbols shown as text by default.
        width_case{U'1', 1}, width_case{U'e', 1}, width_case{U' ', 1}, width_case{U'\u00e9', 1},
        width_case{U'\u2600', 1}, width_case{U'\u2764', 1}, width_case{U'\u00b5', 1}, width_case{U'\U0010ffff', 1}));

}
