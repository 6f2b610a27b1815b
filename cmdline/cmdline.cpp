// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "cmdline.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "diagnostics.h"

namespace cmdline {

namespace {

// The end of the usage text: what the exit statuses of both programs mean.
constexpr std::string_view exit_statuses =
    "\n"
    "Exit status:\n"
    "  0  the input ended, and in batch mode every line was good\n"
    "  1  an input could not be opened or read or standard output written, or\n"
    "     in batch mode a line was not good\n"
    "  2  the command line holds something that is not an option\n";

// What the version text says after the version, as the GNU Coding Standards
// would have it: who holds the copyright, the licence, and that there is no
// warranty.
constexpr std::string_view licence = "Copyright (C) 2026 The skyrend and pacewell authors\n"
                                     "License MIT <https://opensource.org/license/mit>\n"
                                     "This is free software: you are free to change and redistribute it.\n"
                                     "There is NO WARRANTY, to the extent permitted by law.\n";

// The highest field number a list may name: far beyond any line's fields.
constexpr std::size_t highest_field = 1000000;

// Reads one field number of a list.
bool read_field_number(std::string_view text, std::size_t& number)
{
    const auto read = std::from_chars(text.data(), text.data() + text.size(), number);
    return read.ec == std::errc() && read.ptr == text.data() + text.size() && number >= 1 &&
        number <= highest_field && text.find_first_not_of("0123456789") == text.npos;
}

// Reads list, as in "2,3" or "2-3", into listed. Returns fault::none, or
// what is wrong with it: bad_list for a list that is not one, list_size for
// one that names other than numbers fields or a field twice.
fault read_list(std::string_view list, std::size_t numbers, std::array<std::size_t, max_listed>& listed)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t comma = list.find(',', at);
        comma = comma == list.npos ? list.size() : comma;
        const std::string_view item = list.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        std::size_t low = 0, high = 0;
        if (!read_field_number(item.substr(0, dash), low) ||
            (dash != item.npos && !read_field_number(item.substr(dash + 1), high)))
            return fault::bad_list;
        if (dash == item.npos)
            high = low;
        if (high < low)
            return fault::bad_list;
        for (std::size_t field = low; field <= high; ++field) {
            if (count == numbers ||
                std::find(listed.begin(), listed.begin() + count, field) != listed.begin() + count)
                return fault::list_size;
            listed[count++] = field;
        }
        at = comma + 1;
    }
    return count == numbers ? fault::none : fault::list_size;
}

// Returns the number of jobs text names, in decimal digits, or 0 if it names
// none from 1 to most_jobs.
unsigned jobs_in(std::string_view text)
{
    unsigned jobs = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || jobs > most_jobs)
            return 0;
        jobs = jobs * 10 + static_cast<unsigned>(c - '0');
    }
    return jobs <= most_jobs ? jobs : 0;
}

}

command parse(const std::vector<std::string>& arguments, std::size_t numbers)
{
    command command;
    bool help = false, version = false, batch = false, options = true;
    // The first argument that only --batch makes right (an operand, -a or
    // -f), and what it is without --batch.
    std::size_t batch_only = arguments.size();
    fault without_batch = fault::none;
    const auto needs_batch = [&](std::size_t at, fault what) {
        if (batch_only == arguments.size()) {
            batch_only = at;
            without_batch = what;
        }
    };
    std::size_t mistake_at = arguments.size();
    const auto mistake = [&](fault what, std::size_t at, std::string_view argument) {
        if (command.mistake == fault::none) {
            command.mistake = what;
            command.named = argument;
            mistake_at = at;
        }
    };
    // Whether arguments[at] is the option spelt short_name or long_name,
    // which only --batch makes right and which takes a value: the next
    // argument after either spelling alone, and at is moved past it, or what
    // is joined to the spelling, directly to short_name or to long_name by
    // '='. Puts the value in value; an option alone at the end has none, and
    // is the mistake missing.
    const auto takes_value = [&](std::size_t& at, std::string_view short_name, std::string_view long_name,
                                 fault missing, std::optional<std::string_view>& value) {
        const std::string_view argument = arguments[at];
        const bool joined_short = argument.size() > short_name.size() && argument.starts_with(short_name);
        const bool joined_long = argument.size() > long_name.size() && argument.starts_with(long_name) &&
            argument[long_name.size()] == '=';
        if (argument != short_name && argument != long_name && !joined_short && !joined_long)
            return false;
        needs_batch(at, fault::needs_batch);
        if (joined_short || joined_long)
            value = argument.substr(joined_short ? short_name.size() : long_name.size() + 1);
        else if (at + 1 == arguments.size())
            mistake(missing, at, argument);
        else
            value = arguments[++at];
        return true;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string_view> value;
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--help" || platform_help(argument))) {
            help = true;
        } else if (options && argument == "--version") {
            version = true;
        } else if (options && (argument == "-b" || argument == "--batch")) {
            batch = true;
        } else if (options && (argument == "-a" || argument == "--append")) {
            command.append = true;
            needs_batch(i, fault::needs_batch);
        } else if (options && takes_value(i, "-f", "--fields", fault::no_list, value)) {
            if (value) {
                const fault wrong = read_list(*value, numbers, command.listed);
                if (wrong != fault::none)
                    mistake(wrong, i, *value);
            }
        } else if (options && takes_value(i, "-j", "--jobs", fault::no_jobs, value)) {
            if (value && (command.jobs = jobs_in(*value)) == 0)
                mistake(fault::bad_jobs, i, *value);
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            mistake(fault::unknown_option, i, argument);
        } else {
            command.inputs.push_back(argument);
            needs_batch(i, fault::unexpected_argument);
        }
    }
    // Without --batch, the first argument that needs it is a mistake too,
    // unless one comes before it.
    if (!batch && batch_only <= mistake_at && batch_only < arguments.size()) {
        command.mistake = without_batch;
        command.named = arguments[batch_only];
    }
    if (command.mistake != fault::none)
        command.run = mode::mistake;
    else
        command.run = help ? mode::help : version ? mode::version : batch ? mode::batch : mode::dialogue;
    return command;
}

unsigned default_jobs()
{
    unsigned count = processors();
    if (count == 0)
        count = std::thread::hardware_concurrency();
    return std::clamp(count, 1U, 8U);
}

int answer(const command& command, const char* program, std::string_view help)
{
    if (command.run == mode::mistake) {
        std::string named(1, '\'');
        named.append(diagnostics::printable(command.named, 80)).append(1, '\'');
        std::string message;
        switch (command.mistake) {
        case fault::unknown_option:
            message = "unknown option " + named;
            break;
        case fault::needs_batch:
            message = named + " works with --batch only";
            break;
        case fault::no_list:
            message = named + " needs a list of fields, as in -f 2,3";
            break;
        case fault::bad_list:
            message = "field list " + named + " is not a list of field numbers, as in 2,3";
            break;
        case fault::list_size:
            message = "field list " + named + " does not name each field of a calculation once";
            break;
        case fault::no_jobs:
            message = named + " needs a number of jobs, as in -j 4";
            break;
        case fault::bad_jobs:
            message = "number of jobs " + named + " is not a number from 1 to " + std::to_string(most_jobs);
            break;
        default:
            message = "unexpected argument " + named;
            if (names_file(command.named))
                message += "; to read a file, use --batch FILE";
            break;
        }
        diagnostics::complain(program, message + "; see '" + program + " --help'");
        return 2;
    }
    std::string text;
    if (command.run == mode::help)
        text.append(help)
            .append(help_option_line())
            .append("  --version          show the version\n\n")
            .append(ending_line())
            .append(exit_statuses);
    else
        text.append(program).append(" " CALC_VERSION "\n").append(licence);
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
        return 0;
    diagnostics::complain(program, "cannot write to standard output");
    return 1;
}

}
