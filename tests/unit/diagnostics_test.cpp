// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Text the program was given, as a message shows it on a terminal.

#include <gtest/gtest.h>

#include <string>

#include "diagnostics.h"

namespace {

TEST(Diagnostics, PrintableEscapesWhatCouldActOnATerminal)
{
    struct shown {
        std::string text;
        std::string printable;
    };
    const shown cases[] = {
        {"5.972e24,6371", "5.972e24,6371"},
        {"a\tb\\c", "a\\tb\\\\c"},
        {"1\x1b[D2", "1\\x1B[D2"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x7f\r\n", "\\x7F\\x0D\\x0A"},
        // Valid UTF-8 as it is, but not the C1 controls, nor bytes that only
        // look like UTF-8: a lone lead, an overlong form, a surrogate, a
        // code point beyond U+10FFFF.
        {"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80"},
        {"\xc2\x9b"
         "1",
         "\\xC2\\x9B1"},
        {"\xc3"
         "1",
         "\\xC31"},
        {"\xc0\xaf", "\\xC0\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    };
    for (const shown& s : cases)
        EXPECT_EQ(diagnostics::printable(s.text, 80), s.printable) << s.printable;
}

TEST(Diagnostics, PrintableCutsAtTheLimitBeforeACharacterThatDoesNotFitWhole)
{
    EXPECT_EQ(diagnostics::printable("12345", 5), "12345");
    EXPECT_EQ(diagnostics::printable("123456", 5), "12345...");
    EXPECT_EQ(diagnostics::printable("1234\xc3\xa9", 5), "1234...");
    EXPECT_EQ(diagnostics::printable("1234\xc3\xa9", 6), "1234\xc3\xa9");
    EXPECT_EQ(diagnostics::printable("\x1b\x1b", 1), "\\x1B...");
}

}
