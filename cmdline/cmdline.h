// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line of both programs: -h or --help, --version, -b or --batch,
// and -- ending the options. With no arguments, the dialogue runs as ever.
#ifndef CMDLINE_H
#define CMDLINE_H

#include <string_view>

namespace cmdline {

enum class mode { dialogue, batch, help, version, mistake };

struct command {
    mode run = mode::dialogue;
    std::string_view mistake; // the first argument not understood, for mode::mistake
    bool option = false; // whether that argument was written as an option
};

// Reads the arguments argv[1] to argv[argc - 1]. The spellings are exact:
// no abbreviations and no grouping of short options; after "--" every
// argument is an operand, and no operand is taken. Anything not understood
// wins over everything else, then help over the version, and the version
// over batch mode.
command parse(int argc, const char* const* argv);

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

// The usage text's line for the help option, with the platform's own
// spelling where it has one, ending in a newline.
std::string_view help_option_line();

// The usage text's sentence on how a person at the keyboard ends the
// dialogue, with the keys of the platform, ending in a newline.
std::string_view ending_line();

}

#endif
