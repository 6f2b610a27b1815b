// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "cmdline.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "diagnostics.h"

namespace cmdline {

namespace {

// The lines of the batch options both programs take, after each one's own.
constexpr std::string_view batch_options =
    "  -d, --separator C  separate fields by C, whatever the first line has: one\n"
    "                     punctuation character such as ';' or '|', tab, or space\n"
    "                     for runs of blanks\n"
    "  --decimal-mark M   take M, '.' or ',', as the decimal mark of the numbers\n"
    "                     read and of the results written, in every input\n"
    "  -j, --jobs N       judge lines on N threads, from 1 to 64 (by default the\n"
    "                     processors there are to run on, at most 8); the output\n"
    "                     is the same, in the same order\n";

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

// A --fields list as read, before its size can be judged: that needs the
// whole command line, since --compute may come after it.
struct field_list {
    std::array<std::size_t, max_listed> listed{};
    std::array<std::string, max_listed> names{};
    std::size_t count = 0; // every field it names, also those beyond max_listed
};

// Reads list, as in "2,3", "2-3" or "mass_kg,3", into fields. Returns
// fault::none, or what is wrong with it: bad_list for a list that is not
// one, repeated_field for one that names a field twice. A field beyond the
// first max_listed is only counted: the list is too long for any program.
fault read_list(std::string_view list, field_list& fields)
{
    constexpr std::string_view digits = "0123456789";
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t comma = list.find(',', at);
        comma = comma == list.npos ? list.size() : comma;
        const std::string_view item = list.substr(at, comma - at);
        at = comma + 1;
        if (item.empty())
            return fault::bad_list;
        const std::size_t dash = item.find_first_not_of(digits);
        const bool number = dash == item.npos;
        const bool range = !number && dash > 0 && item[dash] == '-' && dash + 1 < item.size() &&
            item.find_first_not_of(digits, dash + 1) == item.npos;
        if (!number && !range) {
            if (fields.count < max_listed) {
                if (std::find(fields.names.begin(), fields.names.begin() + fields.count, item) !=
                    fields.names.begin() + fields.count)
                    return fault::repeated_field;
                fields.names[fields.count] = item;
            }
            ++fields.count;
            continue;
        }
        std::size_t low = 0, high = 0;
        if (!read_field_number(item.substr(0, dash), low) ||
            (range && !read_field_number(item.substr(dash + 1), high)))
            return fault::bad_list;
        if (number)
            high = low;
        if (high < low)
            return fault::bad_list;
        std::size_t field = low;
        for (; field <= high && fields.count < max_listed; ++field) {
            if (std::find(fields.listed.begin(), fields.listed.begin() + fields.count, field) !=
                fields.listed.begin() + fields.count)
                return fault::repeated_field;
            fields.listed[fields.count++] = field;
        }
        fields.count += high + 1 - field;
    }
    return fault::none;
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

// Returns what text asks -c to compute, or computed::none for no word it
// takes.
computed computed_in(std::string_view text)
{
    return text == "speed"   ? computed::speed
        : text == "distance" ? computed::distance
        : text == "time"     ? computed::time
                             : computed::none;
}

// Returns the separator text names for -d, or 0 for none it takes. Left
// out are what could be part of a number (letters, digits, '.', '+' and
// '-', as in -1.5e+3 or inf), the quote, the comment's '#', blanks, which
// are trimmed around a separator, control bytes, and the bytes of
// characters beyond ASCII, which would cut a character in two.
char separator_in(std::string_view text)
{
    constexpr std::string_view separators = "!$%&'()*,/:;<=>?@[\\]^_`{|}~";
    if (text == "tab")
        return '\t';
    if (text == "space")
        return ' ';
    return text.size() == 1 && separators.find(text[0]) != separators.npos ? text[0] : '\0';
}

// Returns the decimal mark text names, or 0 for none.
char decimal_mark_in(std::string_view text)
{
    return text == "." || text == "," ? text[0] : '\0';
}

}

command parse(const std::vector<std::string>& arguments, const program_numbers& numbers)
{
    command command;
    bool help = false, version = false, batch = false, options = true;
    // The first argument that only --batch makes right (an operand or an
    // option of batch mode), and what it is without --batch.
    std::size_t batch_only = arguments.size();
    fault without_batch = fault::none;
    const auto needs_batch = [&](std::size_t at, fault what) {
        if (batch_only == arguments.size()) {
            batch_only = at;
            without_batch = what;
        }
    };
    std::size_t mistake_at = arguments.size();
    const auto mistake = [&](fault what, std::size_t at, std::string_view argument, std::string_view option = {}) {
        if (command.mistake == fault::none) {
            command.mistake = what;
            command.named = argument;
            command.option = option;
            mistake_at = at;
        }
    };
    // Whether arguments[at] is the option spelt short_name (if any) or
    // long_name, which only --batch makes right and which takes a value: the
    // next argument after either spelling alone, and at is moved past it, or
    // what is joined to the spelling, directly to short_name or to long_name
    // by '='. Puts the value in value and the spelling used in spelt; an
    // option alone at the end has no value, and is the mistake missing.
    std::string_view spelt;
    const auto takes_value = [&](std::size_t& at, std::string_view short_name, std::string_view long_name,
                                 fault missing, std::optional<std::string_view>& value) {
        const std::string_view argument = arguments[at];
        const bool joined_short = !short_name.empty() && argument.size() > short_name.size() &&
            argument.starts_with(short_name);
        const bool joined_long = argument.size() > long_name.size() && argument.starts_with(long_name) &&
            argument[long_name.size()] == '=';
        if ((short_name.empty() || argument != short_name) && argument != long_name && !joined_short && !joined_long)
            return false;
        needs_batch(at, fault::needs_batch);
        spelt = joined_short || argument == short_name ? short_name : long_name;
        if (joined_short || joined_long)
            value = argument.substr(spelt.size() + (joined_long ? 1 : 0));
        else if (at + 1 == arguments.size())
            mistake(missing, at, argument);
        else
            value = arguments[++at];
        return true;
    };
    const bool computes = numbers.computed[0].which != nullptr;
    // The last good --fields list and where its option stands, for the check
    // of its size once every argument is read; arguments.size() where the
    // list in force is wrong already, or there is none.
    field_list fields;
    std::size_t fields_at = arguments.size();
    std::string_view fields_value;
    // Whether the count --compute gives is known: not after a wrong -c.
    bool compute_known = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const std::size_t option_at = i;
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
        } else if (options && computes && takes_value(i, "-c", "--compute", fault::no_compute, value)) {
            compute_known = false;
            if (value) {
                command.compute = computed_in(*value);
                if (command.compute == computed::none)
                    mistake(fault::bad_compute, i, *value, spelt);
                else
                    compute_known = true;
            }
        } else if (options && takes_value(i, "-f", "--fields", fault::no_list, value)) {
            fields_at = arguments.size();
            if (value) {
                fields = field_list();
                const fault wrong = read_list(*value, fields);
                if (wrong != fault::none) {
                    mistake(wrong, i, *value);
                } else {
                    fields_at = option_at;
                    fields_value = *value;
                }
            }
        } else if (options && takes_value(i, "-d", "--separator", fault::no_separator, value)) {
            if (value && (command.separator = separator_in(*value)) == 0)
                mistake(fault::bad_separator, i, *value, spelt);
        } else if (options && takes_value(i, "", "--decimal-mark", fault::no_decimal_mark, value)) {
            if (value && (command.decimal_mark = decimal_mark_in(*value)) == 0)
                mistake(fault::bad_decimal_mark, i, *value, spelt);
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
    if (fields_at < arguments.size() && compute_known) {
        const quantities& wanted = command.compute == computed::none
            ? numbers.plain
            : numbers.computed[static_cast<std::size_t>(command.compute) - 1];
        if (fields.count == wanted.numbers) {
            command.listed = fields.listed;
            command.listed_names = fields.names;
            command.listed_count = fields.count;
        } else if (fields_at < mistake_at) {
            // A mistake after the list is not the first, and gives way.
            command.mistake = fault::none;
            mistake(fault::list_size, fields_at, fields_value);
            command.named_fields = fields.count;
            command.expected = std::to_string(wanted.numbers) + ": " + wanted.which;
        }
    }
    // Without --batch, the first argument that needs it is a mistake too,
    // unless one comes before it.
    if (!batch && batch_only <= mistake_at && batch_only < arguments.size()) {
        command.mistake = without_batch;
        command.named = arguments[batch_only];
        command.option.clear();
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
        const std::string named = diagnostics::quoted(command.named), option = diagnostics::quoted(command.option);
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
            message = "field list " + named + " is not a list of field numbers and names, as in 2,3";
            break;
        case fault::repeated_field:
            message = "field list " + named + " names a field twice";
            break;
        case fault::list_size:
            message = "field list " + named + " names " + std::to_string(command.named_fields) +
                (command.named_fields == 1 ? " field" : " fields") + ", but " + program + " takes " +
                command.expected;
            break;
        case fault::no_compute:
            message = named + " needs what to compute, as in -c speed";
            break;
        case fault::bad_compute:
            message = option + " takes speed, distance or time, not " + named;
            break;
        case fault::no_separator:
            message = named + " needs a separator, as in -d ';'";
            break;
        case fault::bad_separator:
            message = option + " takes tab, space or one ASCII punctuation character other than '\"', '.', '+', " +
                "'-' and '#', not " + named;
            break;
        case fault::no_decimal_mark:
            message = named + " needs a decimal mark, as in --decimal-mark ,";
            break;
        case fault::bad_decimal_mark:
            message = option + " takes '.' or ',', not " + named;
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
            .append(batch_options)
            .append(help_option_line())
            .append("  --version          show the version\n\n")
            .append(ending_line())
            .append(exit_statuses);
    else
        text.append(program).append(" " CALC_VERSION "\n").append(licence);
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
        return 0;
    const int error = errno != 0 ? errno : EIO;
    diagnostics::complain_of(program, "cannot write to standard output", error);
    return 1;
}

}
