// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line as cmdline::parse reads it.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "cmdline.h"

namespace {

using cmdline::mode;

cmdline::command parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "program");
    return cmdline::parse(static_cast<int>(arguments.size()), arguments.data());
}

TEST(Cmdline, Modes)
{
    struct reading {
        std::vector<const char*> arguments;
        mode run;
    };
    const reading cases[] = {
        {{}, mode::dialogue},
        {{"--"}, mode::dialogue},
        {{"-b"}, mode::batch},
        {{"--batch", "--batch"}, mode::batch},
        {{"-h"}, mode::help},
        {{"--help"}, mode::help},
        {{"--version"}, mode::version},
        // Help wins over the version, both over batch mode.
        {{"--version", "--help"}, mode::help},
        {{"-b", "--version"}, mode::version},
        {{"--batch", "-h"}, mode::help},
        {{"-b", "--"}, mode::batch},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments);
        EXPECT_EQ(command.run, r.run) << r.arguments.size();
        EXPECT_TRUE(command.mistake.empty());
    }
}

TEST(Cmdline, MistakesWinAndNameTheFirstArgumentNotUnderstood)
{
    struct reading {
        std::vector<const char*> arguments;
        std::string_view mistake;
        bool option;
    };
    const reading cases[] = {
        {{"-x"}, "-x", true},
        {{"--help", "--bat"}, "--bat", true},
        {{"-bh"}, "-bh", true},
        {{"--Batch"}, "--Batch", true},
        {{"file.txt", "-x"}, "file.txt", false},
        {{"5"}, "5", false},
        {{"-"}, "-", false},
        // After --, an option is an operand, and no operand is taken.
        {{"--", "--help"}, "--help", false},
        {{"--", "--"}, "--", false},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments);
        EXPECT_EQ(command.run, mode::mistake) << r.mistake;
        EXPECT_EQ(command.mistake, r.mistake);
        EXPECT_EQ(command.option, r.option) << r.mistake;
    }
}

}
