// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line as cmdline::parse reads it.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline.h"

namespace {

using cmdline::mode;

// Parses arguments for a program whose batch lines hold two numbers.
cmdline::command parse(const std::vector<const char*>& arguments)
{
    // The list holds no program name, so the first string is already the first argument. The 2 is
    // the count of numbers a batch line holds, which is why a field list must name two fields: "1"
    // and "1,2,3" are refused below as list_size.
    return cmdline::parse(std::vector<std::string>(arguments.begin(), arguments.end()), 2);
}

TEST(Cmdline, Modes)
{
    struct reading {
        std::vector<const char*> arguments;
        mode run;
    };
    // The operands come before -b in some rows and after it in others, so whether an operand is
    // allowed can be told only once all arguments are read. After "--" the "-x" is an input file
    // and no unknown option, and a repeated --batch does no harm.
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
        {{"-b", "a.csv", "-", "--", "-x"}, mode::batch},
        {{"a.csv", "-a", "-f2,1", "-b"}, mode::batch},
        {{"a.csv", "--version", "-b"}, mode::version},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments);
        EXPECT_EQ(command.run, r.run) << r.arguments.size();
        // Holds for help and version too: neither is reported as a mistake.
        EXPECT_EQ(command.mistake, cmdline::fault::none);
    }
}

TEST(Cmdline, MistakesWinAndNameTheFirstArgumentNotUnderstood)
{
    struct reading {
        std::vector<const char*> arguments;
        std::string_view mistake;
        // True if the fault must be unknown_option; false accepts a different fault without saying
        // which.
        bool option;
    };
    // A mistake beats --help even when --help comes first. Options are matched whole: "--bat" is
    // not taken as short for --batch, "-bh" not as -b with -h, and "--Batch" differs by its case.
    // Of two mistakes the earlier is named, so "file.txt" wins over the "-x" after it.
    const reading cases[] = {
        {{"-x"}, "-x", true},
        {{"--help", "--bat"}, "--bat", true},
        {{"-bh"}, "-bh", true},
        {{"--Batch"}, "--Batch", true},
        {{"file.txt", "-x"}, "file.txt", false},
        {{"5"}, "5", false},
        {{"-"}, "-", false},
        // After --, an option is an operand, and without --batch no operand
        // is taken.
        {{"--", "--help"}, "--help", false},
        {{"--", "--"}, "--", false},
        {{"-b", "-x", "--", "--bogus"}, "-x", true},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments);
        EXPECT_EQ(command.run, mode::mistake) << r.mistake;
        EXPECT_EQ(command.named, r.mistake);
        EXPECT_EQ(command.mistake == cmdline::fault::unknown_option, r.option) << r.mistake;
    }
}

TEST(Cmdline, FilesAppendAndFieldsForBatchMode)
{
    // "-a" counts as an option although it follows an operand. Past "--" both "-" and "-f" are
    // inputs, so this "-f" asks for no list, and "--" itself is not kept.
    const cmdline::command command = parse({"-b", "a.csv", "-a", "--", "-", "-f"});
    EXPECT_EQ(command.run, mode::batch);
    EXPECT_EQ(command.inputs, (std::vector<std::string>{"a.csv", "-", "-f"}));
    EXPECT_TRUE(command.append);
    // Without a list each place is 0, which cannot be confused with a field, since fields count
    // from 1 and "0,1" is a bad list.
    EXPECT_EQ(command.listed, (std::array<std::size_t, cmdline::max_listed>{}));
    struct listing {
        std::vector<const char*> arguments;
        std::array<std::size_t, cmdline::max_listed> listed;
    };
    // The four spellings of the option must read alike. The order given is kept, so "3,2" stays 3
    // then 2, a range is spelled out, "4-5" giving 4 and 5, and places past the list's end stay 0.
    // 1000000 is the highest field taken; 1000001 is refused in the next test.
    for (const listing& l : std::vector<listing>{{{"-b", "-f", "2,3"}, {2, 3, 0}},
                                                 {{"-b", "-f3,2"}, {3, 2, 0}},
                                                 {{"-b", "--fields", "4-5"}, {4, 5, 0}},
                                                 {{"-b", "--fields=1,1000000"}, {1, 1000000, 0}}}) {
        const cmdline::command listed = parse(l.arguments);
        EXPECT_EQ(listed.run, mode::batch) << l.arguments.back();
        EXPECT_EQ(listed.listed, l.listed) << l.arguments.back();
    }
}

TEST(Cmdline, WhatNeedsBatchModeAndBadLists)
{
    using cmdline::fault;
    struct reading {
        std::vector<const char*> arguments;
        fault mistake;
        std::string_view named;
    };
    // bad_list is for text that is no list of fields, such as an empty string, a trailing comma, a
    // sign or a falling range. list_size is for a well-formed list that does not give two
    // different fields: "1-3" makes three and "2,2" repeats one. A bad list is named by its own
    // text, but an option that needs batch mode by the argument as typed, "--fields=2,3" whole.
    const reading cases[] = {
        {{"a.csv"}, fault::unexpected_argument, "a.csv"},
        {{"-a"}, fault::needs_batch, "-a"},
        {{"--append", "a.csv"}, fault::needs_batch, "--append"},
        {{"-f", "2,3"}, fault::needs_batch, "-f"},
        {{"--fields=2,3"}, fault::needs_batch, "--fields=2,3"},
        {{"-b", "-f"}, fault::no_list, "-f"},
        {{"-b", "-f", ""}, fault::bad_list, ""},
        {{"-b", "-f", "2,"}, fault::bad_list, "2,"},
        {{"-b", "-f", "a"}, fault::bad_list, "a"},
        {{"-b", "-f", "0,1"}, fault::bad_list, "0,1"},
        {{"-b", "-f", "+1,2"}, fault::bad_list, "+1,2"},
        {{"-b", "-f", "1,1000001"}, fault::bad_list, "1,1000001"},
        {{"-b", "-f", "3-1"}, fault::bad_list, "3-1"},
        {{"-b", "-f", "1"}, fault::list_size, "1"},
        {{"-b", "-f", "1,2,3"}, fault::list_size, "1,2,3"},
        {{"-b", "-f", "2,2"}, fault::list_size, "2,2"},
        {{"-b", "-f", "1-3"}, fault::list_size, "1-3"},
        // The first mistake wins.
        {{"--bogus", "a.csv"}, fault::unknown_option, "--bogus"},
        {{"-f", "x", "--bogus"}, fault::needs_batch, "-f"},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments);
        EXPECT_EQ(command.run, mode::mistake) << r.named;
        EXPECT_EQ(command.mistake, r.mistake) << r.named;
        EXPECT_EQ(command.named, r.named);
    }
}

}
