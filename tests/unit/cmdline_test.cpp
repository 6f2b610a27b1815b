// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line as cmdline::parse reads it.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline.h"

namespace {

using cmdline::computed;
using cmdline::fault;
using cmdline::mode;

// What the two programs' batch lines hold: skyrend's without --compute
// only, pacewell's with it too.
const cmdline::program_numbers skyrend{{2, "the mass and the radius"}};
// The inner list has one entry for each value of --compute, in the order speed, distance, time.
// Each tells what is left to read once that value is computed. ListSizes depends on this order:
// with "-c speed" it expects "2: the distance and the time", the first entry. The outer 3 applies
// while no --compute is given.
const cmdline::program_numbers pacewell{
    {3, "the choice and the two inputs"},
    {{{2, "the distance and the time"}, {2, "the speed and the time"}, {2, "the distance and the speed"}}}};

// Takes the arguments without a program name, so the first element is already an argument to be
// read. The elements must not be null, since each one is made into a std::string. Tests that use
// --compute have to pass pacewell, as the default refuses it.
cmdline::command parse(const std::vector<const char*>& arguments, const cmdline::program_numbers& numbers = skyrend)
{
    // The vector of strings is a temporary that is gone once this returns, while the tests read
    // named, inputs and the names afterwards. A command must therefore keep its own copies of the
    // text and no views into the arguments.
    return cmdline::parse(std::vector<std::string>(arguments.begin(), arguments.end()), numbers);
}

// The arguments joined, to tell the cases of a table apart.
std::string shown(const std::vector<const char*>& arguments)
{
    // An empty text stands for "nothing added yet", which keeps a blank from the front: {"-b",
    // "-f", "2,"} gives "-b -f 2,". No arguments at all give an empty string, and an empty
    // argument at the end shows as a trailing blank.
    std::string text;
    for (const char* argument : arguments)
        text.append(text.empty() ? "" : " ").append(argument);
    return text;
}

// These lines are all free of mistakes, so what is tested is rank: the mode is chosen by which
// options are present, not by their order. The next test covers lines where a mistake overrides
// even --help.
TEST(Cmdline, Modes)
{
    struct reading {
        std::vector<const char*> arguments;
        mode run;
    };
    // A lone "--" ends the options without being an operand itself, so it still means the
    // dialogue. In the rows where "a.csv" comes before -b, the operand is accepted, so whether
    // batch mode was asked for can be decided no earlier than the end of the line.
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
        {{"-d;", "--decimal-mark", ",", "--help", "-b"}, mode::help},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments);
        EXPECT_EQ(command.run, r.run) << shown(r.arguments);
        // Checked beside the mode, so that a line that runs cannot carry a leftover fault with it.
        EXPECT_EQ(command.mistake, fault::none) << shown(r.arguments);
    }
}

// A mistake anywhere outranks help: "--help --bat" has to report "--bat" and not show the help. Of
// several mistakes the leftmost is named, so "file.txt -x" names the file.
TEST(Cmdline, MistakesWinAndNameTheFirstArgumentNotUnderstood)
{
    struct reading {
        std::vector<const char*> arguments;
        std::string_view mistake;
        // True where the fault must be unknown_option. False says merely that it is some other
        // fault; the exact one for an operand without -b, unexpected_argument, is checked in
        // WhatNeedsBatchModeAndBadLists.
        bool option;
    };
    // "-bh" is named whole because short options cannot be run together: it is not read as -b and
    // -h. In the row with "--bogus", that argument stands after "--" and is an operand, which
    // leaves "-x" as the mistake.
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
        // No abbreviations, and --decimal-mark has no short form.
        {{"-b", "--decimal", ","}, "--decimal", true},
        {{"-b", "--decimal-mark,"}, "--decimal-mark,", true},
        {{"-b", "--separator;"}, "--separator;", true},
        {{"-b", "--sep=;"}, "--sep=;", true},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments);
        EXPECT_EQ(command.run, mode::mistake) << r.mistake;
        EXPECT_EQ(command.named, r.mistake);
        // Compares two truth values, so a row fails both when an unknown option is reported as
        // something else and when an operand is reported as an unknown option.
        EXPECT_EQ(command.mistake == fault::unknown_option, r.option) << r.mistake;
    }
}

// One line mixes operands before and after "--" with an option between them, and gives no list,
// calculation, separator or decimal mark, so that the values these have when not given are pinned
// down too.
TEST(Cmdline, FilesAppendAndFieldsForBatchMode)
{
    const cmdline::command command = parse({"-b", "a.csv", "-a", "--", "-", "-f"});
    EXPECT_EQ(command.run, mode::batch);
    // The operands keep their order, "--" is dropped, and "-f" after it is an operand, not an
    // option lacking its list.
    EXPECT_EQ(command.inputs, (std::vector<std::string>{"a.csv", "-", "-f"}));
    EXPECT_TRUE(command.append);
    // Field numbers start at 1, as "0,1" is refused as a bad list, so a 0 in listed is free to
    // mean that no number was given for that place.
    EXPECT_EQ(command.listed, (std::array<std::size_t, cmdline::max_listed>{}));
    EXPECT_EQ(command.listed_count, 0U);
    EXPECT_EQ(command.compute, computed::none);
    // The zero byte stands for "not given" here and for the decimal mark. Code that uses a command
    // has to test for it before taking the value as a character.
    EXPECT_EQ(command.separator, 0);
    EXPECT_EQ(command.decimal_mark, 0);
}

// listed and listed_names run in parallel, one place for each field in the order given. A number
// leaves its name empty, and a name leaves its number 0: "choice,3-4" becomes {0, 3, 4} beside
// {"choice", "", ""}, with a count of 3.
TEST(Cmdline, FieldListsOfNumbersAndNames)
{
    using numbers = std::array<std::size_t, cmdline::max_listed>;
    using names = std::array<std::string, cmdline::max_listed>;
    struct listing {
        // A reference to one of the two constants at the top, which outlive the table.
        const cmdline::program_numbers& program;
        std::vector<const char*> arguments;
        numbers listed;
        names listed_names;
        // Needed beside the arrays because places past the end of the list hold 0 and an empty
        // name, with nothing else to mark where the list stops.
        std::size_t count;
    };
    // Ranges include both ends, so "4-5" gives 4 and 5, and the order typed is kept, so "3,2" is
    // not sorted. Leading zeros do not matter: "007" is 7. The largest number taken is 1000000;
    // WhatNeedsBatchModeAndBadLists has 1000001 refused.
    const listing cases[] = {
        {skyrend, {"-b", "-f", "2,3"}, {2, 3, 0}, {}, 2},
        {skyrend, {"-b", "-f3,2"}, {3, 2, 0}, {}, 2},
        {skyrend, {"-b", "--fields", "4-5"}, {4, 5, 0}, {}, 2},
        {skyrend, {"-b", "--fields=1,1000000"}, {1, 1000000, 0}, {}, 2},
        {skyrend, {"-b", "-f", "007,8"}, {7, 8, 0}, {}, 2},
        {skyrend, {"-b", "-f", "mass_kg,radius_km"}, {0, 0, 0}, {"mass_kg", "radius_km", ""}, 2},
        {skyrend, {"-b", "-f2,radius_km"}, {2, 0, 0}, {"", "radius_km", ""}, 2},
        // Whatever is neither a number nor a range of two is a name, with
        // blanks, signs and dashes kept as given, and case telling names
        // apart.
        {skyrend, {"-b", "--fields= radius (km),mass-kg"}, {0, 0, 0}, {" radius (km)", "mass-kg", ""}, 2},
        {skyrend, {"-b", "-f", "+1,-3"}, {0, 0, 0}, {"+1", "-3", ""}, 2},
        {skyrend, {"-b", "-f", "2-,1-x"}, {0, 0, 0}, {"2-", "1-x", ""}, 2},
        {skyrend, {"-b", "-f", "1-2-3,Mass"}, {0, 0, 0}, {"1-2-3", "Mass", ""}, 2},
        {skyrend, {"-b", "-f", "Mass,mass"}, {0, 0, 0}, {"Mass", "mass", ""}, 2},
        {skyrend, {"-b", "-f", "Masse (kg),Radius \xc3\xa9"}, {0, 0, 0}, {"Masse (kg)", "Radius \xc3\xa9", ""}, 2},
        // A later list replaces an earlier one, and only it is judged.
        {skyrend, {"-b", "-f", "7", "-f", "1,2"}, {1, 2, 0}, {}, 2},
        {pacewell, {"-b", "-f", "choice,3-4"}, {0, 3, 4}, {"choice", "", ""}, 3},
        {pacewell, {"-b", "-f", "2-4"}, {2, 3, 4}, {}, 3},
        // With --compute, a line holds two numbers, wherever -c stands.
        {pacewell, {"-b", "-c", "time", "-f", "distance_m,2"}, {0, 2, 0}, {"distance_m", "", ""}, 2},
        {pacewell, {"-b", "-f", "2,3", "-c", "speed"}, {2, 3, 0}, {}, 2},
        {pacewell, {"-b", "-f", "3-4", "--compute=distance", "a.csv"}, {3, 4, 0}, {}, 2},
        {pacewell, {"-b", "-f", "1,2", "-c", "speed", "-c", "time"}, {1, 2, 0}, {}, 2},
    };
    for (const listing& l : cases) {
        const cmdline::command command = parse(l.arguments, l.program);
        EXPECT_EQ(command.run, mode::batch) << shown(l.arguments);
        EXPECT_EQ(command.listed, l.listed) << shown(l.arguments);
        EXPECT_EQ(command.listed_names, l.listed_names) << shown(l.arguments);
        EXPECT_EQ(command.listed_count, l.count) << shown(l.arguments);
    }
}

// Each option takes its value as the next argument or joined on, directly after a short form and
// after "=" for a long one. When an option is repeated, the last value holds: "-dtab -d :" leaves
// ':'.
TEST(Cmdline, ComputeSeparatorAndDecimalMarkInEveryForm)
{
    struct reading {
        std::vector<const char*> arguments;
        computed compute;
        char separator;
        char decimal_mark;
    };
    // In "--separator==" the first "=" ends the option's name and the second is the value. The
    // words "tab" and "space" name characters that are refused when given as a bare byte, as
    // SeparatorsOfOneByte shows.
    const reading cases[] = {
        {{"-b"}, computed::none, 0, 0},
        {{"-b", "-c", "speed"}, computed::speed, 0, 0},
        {{"-b", "-cdistance"}, computed::distance, 0, 0},
        {{"-b", "--compute", "time"}, computed::time, 0, 0},
        {{"-b", "--compute=speed"}, computed::speed, 0, 0},
        {{"-c", "time", "-b", "-c", "distance"}, computed::distance, 0, 0},
        {{"-b", "-d", ";"}, computed::none, ';', 0},
        {{"-b", "-d|"}, computed::none, '|', 0},
        {{"-b", "--separator", "tab"}, computed::none, '\t', 0},
        {{"-b", "--separator=space"}, computed::none, ' ', 0},
        {{"-b", "-dtab", "-d", ":"}, computed::none, ':', 0},
        {{"-b", "-d", "="}, computed::none, '=', 0},
        {{"-b", "--separator=="}, computed::none, '=', 0},
        {{"-b", "--decimal-mark", ","}, computed::none, 0, ','},
        {{"-b", "--decimal-mark=."}, computed::none, 0, '.'},
        {{"-b", "-ctime", "-d,", "--decimal-mark", "."}, computed::time, ',', '.'},
        // After --, they are operands.
        {{"-b", "--", "-c", "speed", "-d;"}, computed::none, 0, 0},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments, pacewell);
        EXPECT_EQ(command.run, mode::batch) << shown(r.arguments);
        EXPECT_EQ(command.compute, r.compute) << shown(r.arguments);
        EXPECT_EQ(command.separator, r.separator) << shown(r.arguments);
        EXPECT_EQ(command.decimal_mark, r.decimal_mark) << shown(r.arguments);
    }
}

// Every single byte as a separator: only ASCII punctuation that cannot be
// part of a number, a quote or a comment is taken.
TEST(Cmdline, SeparatorsOfOneByte)
{
    // Starts at 1 because a zero byte ends a command-line argument and cannot arrive inside one.
    // The counter is an int, since an unsigned char would wrap to 0 after 255 and the loop would
    // not end.
    for (int byte = 1; byte < 256; ++byte) {
        const std::string separator(1, static_cast<char>(byte));
        // The test for ASCII comes first, so a locale's idea of punctuation above 127 has no say.
        // In the "C" locale 32 bytes are punctuation and five are excluded, leaving 27: ';' is
        // good, '.' is in the excluded set, and 'x', blank and tab are not punctuation.
        const bool good = byte < 128 && std::ispunct(byte) &&
            std::string_view("\".+-#").find(separator[0]) == std::string_view::npos;
        // Calls cmdline::parse directly because the value is already a std::string. As an argument
        // of its own, even "-" is taken as the value of -d, so it must give bad_separator and not
        // no_separator.
        const cmdline::command command = cmdline::parse({"-b", "-d", separator}, skyrend);
        EXPECT_EQ(command.mistake, good ? fault::none : fault::bad_separator) << byte;
        // A refused separator must not be stored: the field stays 0, as if -d had not been given.
        EXPECT_EQ(command.separator, good ? separator[0] : 0) << byte;
    }
}

// There are two kinds of fault. When the value is missing, named holds the option and option is
// empty. When the value is wrong, named holds the value and option the spelling used: "-cx" gives
// "x" and "-c", while "--compute=spee" gives "spee" and "--compute".
TEST(Cmdline, BadValuesOfComputeSeparatorAndDecimalMark)
{
    struct reading {
        std::vector<const char*> arguments;
        fault mistake;
        std::string_view named;
        std::string_view option; // as spelt, where named is the value
    };
    // An empty value counts as given, so "--compute=" is bad_compute and not no_compute. The
    // argument after an option is its value whatever it looks like: in "-d -c" the "-c" is a bad
    // separator. "\\t" is a backslash and a t, which is not read as a tab.
    const reading cases[] = {
        {{"-b", "-c"}, fault::no_compute, "-c", ""},
        {{"-b", "--compute"}, fault::no_compute, "--compute", ""},
        {{"-b", "-c", "Speed"}, fault::bad_compute, "Speed", "-c"},
        {{"-b", "-cx"}, fault::bad_compute, "x", "-c"},
        {{"-b", "--compute=spee"}, fault::bad_compute, "spee", "--compute"},
        {{"-b", "--compute="}, fault::bad_compute, "", "--compute"},
        {{"-b", "--compute", "1"}, fault::bad_compute, "1", "--compute"},
        {{"-b", "-c", "speed", "-c", "velocity"}, fault::bad_compute, "velocity", "-c"},
        {{"-b", "-d"}, fault::no_separator, "-d", ""},
        {{"-b", "--separator"}, fault::no_separator, "--separator", ""},
        {{"-b", "-d", ""}, fault::bad_separator, "", "-d"},
        {{"-b", "-d", ";;"}, fault::bad_separator, ";;", "-d"},
        {{"-b", "-d."}, fault::bad_separator, ".", "-d"},
        {{"-b", "-d", "-c"}, fault::bad_separator, "-c", "-d"},
        {{"-b", "--separator=tabs"}, fault::bad_separator, "tabs", "--separator"},
        {{"-b", "--separator", "TAB"}, fault::bad_separator, "TAB", "--separator"},
        {{"-b", "--separator", "\\t"}, fault::bad_separator, "\\t", "--separator"},
        {{"-b", "-d", "\xc2\xa7"}, fault::bad_separator, "\xc2\xa7", "-d"},
        {{"-b", "--decimal-mark"}, fault::no_decimal_mark, "--decimal-mark", ""},
        {{"-b", "--decimal-mark", ";"}, fault::bad_decimal_mark, ";", "--decimal-mark"},
        {{"-b", "--decimal-mark=,,"}, fault::bad_decimal_mark, ",,", "--decimal-mark"},
        {{"-b", "--decimal-mark="}, fault::bad_decimal_mark, "", "--decimal-mark"},
        {{"-b", "--decimal-mark", "comma"}, fault::bad_decimal_mark, "comma", "--decimal-mark"},
        // The first mistake wins.
        {{"-b", "-d", "x", "-c", "x"}, fault::bad_separator, "x", "-d"},
        {{"-b", "-c", "x", "--bogus"}, fault::bad_compute, "x", "-c"},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments, pacewell);
        EXPECT_EQ(command.run, mode::mistake) << shown(r.arguments);
        EXPECT_EQ(command.mistake, r.mistake) << shown(r.arguments);
        EXPECT_EQ(command.named, r.named) << shown(r.arguments);
        EXPECT_EQ(command.option, r.option) << shown(r.arguments);
    }
}

// For skyrend the option does not exist, so the whole argument is named as typed, "--compute=time"
// included. Compare bad_compute above, where the value is split off from the option.
TEST(Cmdline, SkyrendHasNoCompute)
{
    struct reading {
        std::vector<const char*> arguments;
        std::string_view named;
    };
    // In the last row both -c and the operand "speed" could be faulted, and -c, as the first, must
    // win. It is unknown here, where pacewell reports needs_batch for the same line.
    const reading cases[] = {
        {{"-b", "-c", "speed"}, "-c"},
        {{"-b", "-cspeed"}, "-cspeed"},
        {{"-b", "--compute", "time"}, "--compute"},
        {{"-b", "--compute=time"}, "--compute=time"},
        {{"-b", "-f", "1,2", "-c", "speed"}, "-c"},
        // Before what needs --batch: the operand after it.
        {{"-c", "speed"}, "-c"},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments, skyrend);
        EXPECT_EQ(command.mistake, fault::unknown_option) << shown(r.arguments);
        EXPECT_EQ(command.named, r.named) << shown(r.arguments);
    }
}

// Covers options given without -b anywhere on the line, and lists that are wrong in themselves.
// Run with pacewell, so that -c is known and its missing -b is what gets reported.
TEST(Cmdline, WhatNeedsBatchModeAndBadLists)
{
    struct reading {
        std::vector<const char*> arguments;
        fault mistake;
        std::string_view named;
    };
    // Missing batch mode outranks a bad or missing value of the same option: "-c x" and "--help
    // --decimal-mark" both give needs_batch. A repeated field outranks the size of the list: "2,2"
    // has two fields where pacewell needs three, yet it is reported as repeated_field. Both ends
    // of a range must lie within 1 to 1000000 and must not descend, so "0-1", "1-1000001" and
    // "3-1" are bad lists.
    const reading cases[] = {
        {{"a.csv"}, fault::unexpected_argument, "a.csv"},
        {{"-a"}, fault::needs_batch, "-a"},
        {{"--append", "a.csv"}, fault::needs_batch, "--append"},
        {{"-f", "2,3"}, fault::needs_batch, "-f"},
        {{"--fields=2,3"}, fault::needs_batch, "--fields=2,3"},
        {{"-c", "speed"}, fault::needs_batch, "-c"},
        {{"-ctime"}, fault::needs_batch, "-ctime"},
        {{"--compute=distance"}, fault::needs_batch, "--compute=distance"},
        {{"-c", "x"}, fault::needs_batch, "-c"},
        {{"-d", ";"}, fault::needs_batch, "-d"},
        {{"-d;"}, fault::needs_batch, "-d;"},
        {{"--separator", "tab"}, fault::needs_batch, "--separator"},
        {{"-d", "x"}, fault::needs_batch, "-d"},
        {{"--decimal-mark", ","}, fault::needs_batch, "--decimal-mark"},
        {{"--decimal-mark=,"}, fault::needs_batch, "--decimal-mark=,"},
        {{"--help", "--decimal-mark"}, fault::needs_batch, "--decimal-mark"},
        {{"-b", "-f"}, fault::no_list, "-f"},
        {{"-b", "-f", ""}, fault::bad_list, ""},
        {{"-b", "-f", "2,"}, fault::bad_list, "2,"},
        {{"-b", "--fields=,2"}, fault::bad_list, ",2"},
        {{"-b", "-f", "mass,,radius"}, fault::bad_list, "mass,,radius"},
        {{"-b", "-f", "0,1"}, fault::bad_list, "0,1"},
        {{"-b", "-f", "1,1000001"}, fault::bad_list, "1,1000001"},
        {{"-b", "-f", "3-1"}, fault::bad_list, "3-1"},
        {{"-b", "-f", "0-1"}, fault::bad_list, "0-1"},
        {{"-b", "-f", "1-1000001"}, fault::bad_list, "1-1000001"},
        {{"-b", "-f", "2,2"}, fault::repeated_field, "2,2"},
        {{"-b", "-f", "1-2,2"}, fault::repeated_field, "1-2,2"},
        {{"-b", "-f", "mass,mass"}, fault::repeated_field, "mass,mass"},
        {{"-b", "-f", "2,2,2"}, fault::repeated_field, "2,2,2"},
        // The first mistake wins.
        {{"--bogus", "a.csv"}, fault::unknown_option, "--bogus"},
        {{"-f", "x", "--bogus"}, fault::needs_batch, "-f"},
        {{"-b", "-f", "7", "-f", "1,,2"}, fault::bad_list, "1,,2"},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments, pacewell);
        EXPECT_EQ(command.run, mode::mistake) << shown(r.arguments);
        EXPECT_EQ(command.mistake, r.mistake) << shown(r.arguments);
        EXPECT_EQ(command.named, r.named) << shown(r.arguments);
    }
}

// The size of a list is judged once every argument is read, against what
// the calculation takes with the --compute given, and the mistake tells both.
TEST(Cmdline, ListSizes)
{
    struct reading {
        const cmdline::program_numbers& program;
        std::vector<const char*> arguments;
        std::string_view named;
        // Counts fields, not the items between commas, so a range adds its whole length: "1-3" is
        // 3, and "1-1000000" is 1000000. The count has to go on past what a command can store.
        std::size_t named_fields;
        // Built from the program's numbers as the count, a colon and the description, so {2, "the
        // mass and the radius"} gives "2: the mass and the radius".
        std::string_view expected;
    };
    // "1,2,3" suits pacewell until "-c distance" follows and lowers the need to two, which is why
    // the size cannot be judged when the list is read. Although judged late, the mistake keeps the
    // list's own place in the line, so it beats a later "--bogus", "-j 0" or "-d x".
    const reading cases[] = {
        {skyrend, {"-b", "-f", "7"}, "7", 1, "2: the mass and the radius"},
        {skyrend, {"-b", "-f", "mass"}, "mass", 1, "2: the mass and the radius"},
        {skyrend, {"-b", "--fields", "1-3"}, "1-3", 3, "2: the mass and the radius"},
        {skyrend, {"-b", "-f", "1,2,x,4"}, "1,2,x,4", 4, "2: the mass and the radius"},
        {skyrend, {"-b", "-f", "1-1000000"}, "1-1000000", 1000000, "2: the mass and the radius"},
        {skyrend, {"-b", "-f", "1,2", "-f", "7"}, "7", 1, "2: the mass and the radius"},
        {skyrend, {"-f", "7", "-b"}, "7", 1, "2: the mass and the radius"},
        {pacewell, {"-b", "-f", "2,3"}, "2,3", 2, "3: the choice and the two inputs"},
        {pacewell, {"-b", "-f", "1-4"}, "1-4", 4, "3: the choice and the two inputs"},
        {pacewell, {"-b", "-c", "speed", "-f", "1,2,3"}, "1,2,3", 3, "2: the distance and the time"},
        {pacewell, {"-b", "-f", "1,2,3", "-c", "distance"}, "1,2,3", 3, "2: the speed and the time"},
        {pacewell, {"-b", "-f", "x", "--compute=time"}, "x", 1, "2: the distance and the speed"},
        {pacewell, {"-b", "-f", "1", "-c", "speed", "a.csv"}, "1", 1, "2: the distance and the time"},
        // The list comes first, so its mistake wins over a later one.
        {skyrend, {"-b", "-f", "7", "--bogus"}, "7", 1, "2: the mass and the radius"},
        {skyrend, {"-b", "-f", "7", "-j", "0"}, "7", 1, "2: the mass and the radius"},
        {pacewell, {"-b", "-f", "1,2", "-d", "x"}, "1,2", 2, "3: the choice and the two inputs"},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments, r.program);
        EXPECT_EQ(command.run, mode::mistake) << shown(r.arguments);
        EXPECT_EQ(command.mistake, fault::list_size) << shown(r.arguments);
        EXPECT_EQ(command.named, r.named) << shown(r.arguments);
        EXPECT_EQ(command.named_fields, r.named_fields) << shown(r.arguments);
        EXPECT_EQ(command.expected, r.expected) << shown(r.arguments);
    }
}

// A mistake before the list, or in -c, whose count the size depends on,
// wins over the list's size.
TEST(Cmdline, MistakesThatWinOverTheListSize)
{
    struct reading {
        const cmdline::program_numbers& program;
        std::vector<const char*> arguments;
        fault mistake;
        std::string_view named;
    };
    // The first rows mirror ListSizes with the order turned round: "-j 0" before the list wins,
    // while after the list it loses. A bad -c wins even from behind the list, because without a
    // valid value there is no telling whether "1,2" should have held two fields or three.
    const reading cases[] = {
        {skyrend, {"-b", "--bogus", "-f", "7"}, fault::unknown_option, "--bogus"},
        {skyrend, {"-b", "-j", "0", "-f", "7"}, fault::bad_jobs, "0"},
        {skyrend, {"-f", "7"}, fault::needs_batch, "-f"},
        {skyrend, {"a.csv", "-f", "7"}, fault::unexpected_argument, "a.csv"},
        {pacewell, {"-b", "-f", "1,2", "-c", "x"}, fault::bad_compute, "x"},
        {pacewell, {"-b", "-f", "1,2", "-c"}, fault::no_compute, "-c"},
        {pacewell, {"-b", "-f", "1,2", "-c", "speed", "-c", "x"}, fault::bad_compute, "x"},
    };
    for (const reading& r : cases) {
        const cmdline::command command = parse(r.arguments, r.program);
        EXPECT_EQ(command.mistake, r.mistake) << shown(r.arguments);
        EXPECT_EQ(command.named, r.named) << shown(r.arguments);
    }
}

}
