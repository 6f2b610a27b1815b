// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line of both programs: -h or --help, --version, -b or --batch
// with -a or --append, -c WHAT or --compute WHAT (where the program has it),
// -f LIST or --fields LIST, -d C or --separator C, --decimal-mark M, -j N or
// --jobs N and the files to read, and -- ending the options. With no
// arguments, the dialogue runs as ever.
#ifndef CMDLINE_H
#define CMDLINE_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cmdline {

enum class mode { dialogue, batch, help, version, mistake };

// What a mistake on the command line is.
enum class fault {
    none,
    unknown_option,
    unexpected_argument,
    needs_batch,
    no_list,
    bad_list,
    repeated_field,
    list_size,
    no_compute,
    bad_compute,
    no_separator,
    bad_separator,
    no_decimal_mark,
    bad_decimal_mark,
    no_jobs,
    bad_jobs
};

// The most jobs -j takes.
constexpr unsigned most_jobs = 64;

// The most fields --fields may name.
constexpr std::size_t max_listed = 3;

// What a program's batch lines hold, for the command line's checks.
struct quantities {
    std::size_t numbers; // how many numbers a line holds, at most max_listed
    const char* which; // e.g. "the mass and the radius"
};

// What -c or --compute chooses.
enum class computed { none, speed, distance, time };

struct program_numbers {
    quantities plain; // without --compute
    // With --compute, indexed by cmdline::computed less one (speed 0,
    // distance 1, time 2); all {0, nullptr} where the program has no
    // --compute.
    std::array<quantities, 3> computed{};
};

struct command {
    mode run = mode::dialogue;
    fault mistake = fault::none;
    std::string named; // the argument the mistake is in, or the value in it
    // The option spelt as given, where named is only its value: for the
    // faults of -c, -d and --decimal-mark.
    std::string option;
    // For fault::list_size: how many fields the list names, and what the
    // calculation takes instead, as in "2: the mass and the radius".
    std::size_t named_fields = 0;
    std::string expected;
    bool append = false; // -a or --append
    // The --fields list in the order given, ranges expanded: each a field
    // number from 1, or 0 with a header name in listed_names.
    std::array<std::size_t, max_listed> listed{};
    std::array<std::string, max_listed> listed_names{};
    std::size_t listed_count = 0; // 0 where --fields is not given
    computed compute = computed::none; // -c / --compute
    char separator = 0; // -d; 0 where not given ('\t' for tab, ' ' for space)
    char decimal_mark = 0; // --decimal-mark; 0 where not given
    std::vector<std::string> inputs; // the files to read in batch mode, "-" for standard input
    unsigned jobs = 0; // -j's number, from 1 to most_jobs; 0 where it is not given
};

// Returns the arguments the program was started with, argv[1] on, as UTF-8:
// on Windows from the wide command line, so that file names outside the ANSI
// code page come through.
std::vector<std::string> arguments(int argc, char** argv);

// Reads the arguments for a program whose batch lines hold what numbers
// says. The spellings are exact: no abbreviations and no grouping of short
// options. -c, -f, -d and -j take their value as the next argument or
// joined (-f2,3, -d;), and --compute, --fields, --separator,
// --decimal-mark and --jobs as the next argument or after '='. -c and
// --compute, only where numbers has a computed part, take speed, distance
// or time. A list is of field numbers from 1, ranges (2-4) and header
// names, separated by commas; an item of digits is a number, one of digits
// on both sides of a dash a range, and any other a name. It must name each
// field once, and as many as a line holds with the --compute given, wherever
// that stands. A separator is the word tab or space, or one ASCII
// punctuation character other than '"', '.', '+', '-' and '#' (those could
// not be told from a quote, a number or a comment); a decimal mark is '.'
// or ','. Operands, -a, -c, -f, -d, --decimal-mark and -j are taken with
// --batch only; after "--" every argument is an operand. A later value of
// an option replaces an earlier one. The first mistake on the line wins
// over everything else, then help over the version, and the version over
// batch mode.
command parse(const std::vector<std::string>& arguments, const program_numbers& numbers);

// The number of jobs batch mode runs without -j: the number of processors
// this process may run on, at most 8, and at least 1.
unsigned default_jobs();

// Does what `command` asks for other than running `program`: writes the
// usage text or the version text to standard output and returns 0 (1, after
// a message, if it cannot be written), or names the mistake on standard
// error and returns 2. The usage text is `help`, the program's own part,
// which ends with the lines of its own options, followed by what both
// programs share: the lines of -d, --decimal-mark and -j, of -h, --help and
// --version, how to end the dialogue, and the exit statuses. The version
// text is "program version" and the copyright, licence and warranty lines.
int answer(const command& command, const char* program, std::string_view help);

// Whether argument is the platform's own way of asking for help besides -h
// and --help: "/?" on Windows, nothing elsewhere.
bool platform_help(std::string_view argument);

// The number of processors this process may run on, as the platform tells
// it, or 0 where it cannot tell.
unsigned processors();
// Whether name (UTF-8) names a file or folder that exists.
bool names_file(const std::string& name);

// The usage text's line for the help option, with the platform's own
// spelling where it has one, ending in a newline.
std::string_view help_option_line();

// The usage text's sentence on how a person at the keyboard ends the
// dialogue, with the keys of the platform, ending in a newline.
std::string_view ending_line();

}

#endif
