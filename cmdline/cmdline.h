// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line of both programs: -h or --help, --version, -b or --batch,
// -j N or --jobs N for batch mode, and -- ending the options. With no
// arguments, the dialogue runs as ever.
#ifndef CMDLINE_H
#define CMDLINE_H

#include <string_view>

namespace cmdline {

enum class mode { dialogue, batch, help, version, mistake };

// The most jobs -j takes.
constexpr unsigned most_jobs = 64;

struct command {
    mode run = mode::dialogue;
    std::string_view mistake; // the first argument not understood, for mode::mistake
    bool option = false; // whether that argument was written as an option
    // For a mistake in -j: the option as written, and whether its value is
    // the mistake (or the option was given without batch mode).
    std::string_view jobs_option;
    bool jobs_value = false;
    unsigned jobs = 0; // -j's number, from 1 to most_jobs; 0 where none was given
};

// Reads the arguments argv[1] to argv[argc - 1]. The spellings are exact:
// no abbreviations and no grouping of short options; after "--" every
// argument is an operand, and no operand is taken. Anything not understood
// wins over everything else, then help over the version, and the version
// over batch mode. -j and --jobs take the next argument, a number from 1 to
// most_jobs in decimal digits, and only go with batch mode.
command parse(int argc, const char* const* argv);

// The number of jobs batch mode runs without -j: the number of processors
// this process may run on, at most 8, and at least 1.
unsigned default_jobs();

// Does what command asks for other than running program: writes help (the
// usage text) or "program version" to standard output and returns 0 (1,
// after a message, if it cannot be written), or names the mistake on
// standard error and returns 2.
int answer(const command& command, const char* program, std::string_view help);

// Whether argument is the platform's own way of asking for help besides -h
// and --help: "/?" on Windows, nothing elsewhere.
bool platform_help(std::string_view argument);

// The number of processors this process may run on, as the platform tells
// it, or 0 where it cannot tell.
unsigned processors();

}

#endif
