// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line of both programs: -h or --help, --version, -b or --batch
// with -a or --append, -f LIST or --fields LIST, -j N or --jobs N and the
// files to read, and -- ending the options. With no arguments, the dialogue runs as ever.
#ifndef CMDLINE_H
#define CMDLINE_H

#include <array>
#include <cstddef>
#include <string>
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
    list_size,
    no_jobs,
    bad_jobs
};

// The most jobs -j takes.
constexpr unsigned most_jobs = 64;

// The most fields --fields may name.
constexpr std::size_t max_listed = 3;

struct command {
    mode run = mode::dialogue;
    fault mistake = fault::none;
    std::string named; // the argument the mistake is in
    bool append = false; // -a or --append
    // The fields --fields names, counted from 1, in the order given; all 0
    // where it is not given.
    std::array<std::size_t, max_listed> listed{};
    std::vector<std::string> inputs; // the files to read in batch mode, "-" for standard input
    unsigned jobs = 0; // -j's number, from 1 to most_jobs; 0 where it is not given
};

// Returns the arguments the program was started with, argv[1] on, as UTF-8:
// on Windows from the wide command line, so that file names outside the ANSI
// code page come through.
std::vector<std::string> arguments(int argc, char** argv);

// Reads the arguments for a program whose batch lines hold numbers numbers
// (at most max_listed). The spellings are exact: no abbreviations and no
// grouping of short options; -f takes its list as the next argument or
// joined (-f2,3), --fields as the next argument or after '=', and so do -j
// and --jobs their number of jobs, from 1 to most_jobs. A list is of
// field numbers from 1 and ranges (2-4), separated by commas, and must name
// exactly numbers fields, each once. Operands, -a, -f and -j are taken with
// --batch only; after "--" every argument is an operand. The first mistake
// on the line wins over everything else, then help over the version, and
// the version over batch mode.
command parse(const std::vector<std::string>& arguments, std::size_t numbers);

// The number of jobs batch mode runs without -j: the number of processors
// this process may run on, at most 8, and at least 1.
unsigned default_jobs();

// Does what command asks for other than running program: writes the usage
// text or the version text to standard output and returns 0 (1, after a
// message, if it cannot be written), or names the mistake on standard error
// and returns 2. The usage text is help, the program's own part, which ends
// with the lines of its own options, followed by what both programs share:
// the lines of -h, --help and --version, how to end the dialogue, and the
// exit statuses. The version text is "program version" and the copyright,
// licence and warranty lines.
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
