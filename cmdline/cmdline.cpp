// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "cmdline.h"

#include <cstdio>
#include <string>

#include "diagnostics.h"

namespace cmdline {

namespace {

// The end of the usage text: what the exit statuses of both programs mean.
constexpr std::string_view exit_statuses =
    "\n"
    "Exit status:\n"
    "  0  the input ended, and in batch mode every line was good\n"
    "  1  standard input could not be read or standard output written, or in\n"
    "     batch mode a line was not good\n"
    "  2  the command line holds something that is not an option\n";

// What the version text says after the version, as the GNU Coding Standards
// would have it: who holds the copyright, the licence, and that there is no
// warranty.
constexpr std::string_view licence = "Copyright (C) 2026 The skyrend and pacewell authors\n"
                                     "License MIT <https://opensource.org/license/mit>\n"
                                     "This is free software: you are free to change and redistribute it.\n"
                                     "There is NO WARRANTY, to the extent permitted by law.\n";

}

command parse(int argc, const char* const* argv)
{
    bool help = false, version = false, batch = false, options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (options && argument == "--")
            options = false;
        else if (options && (argument == "-h" || argument == "--help" || platform_help(argument)))
            help = true;
        else if (options && argument == "--version")
            version = true;
        else if (options && (argument == "-b" || argument == "--batch"))
            batch = true;
        else
            return {mode::mistake, argument, options && argument.size() > 1 && argument[0] == '-'};
    }
    return {help ? mode::help : version ? mode::version : batch ? mode::batch : mode::dialogue, {}, false};
}

int answer(const command& command, const char* program, std::string_view help)
{
    if (command.run == mode::mistake) {
        const std::string message = std::string(command.option ? "unknown option '" : "unexpected argument '") +
            diagnostics::printable(command.mistake, 80) + "'; see '" + program + " --help'";
        diagnostics::complain(program, message);
        return 2;
    }
    std::string text;
    if (command.run == mode::help)
        text.append(help)
            .append(help_option_line())
            .append("  --version    show the version\n\n")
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
