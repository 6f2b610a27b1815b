// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "cmdline.h"

#include <cstdio>
#include <string>

#include "diagnostics.h"

namespace cmdline {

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
    const std::string text = command.run == mode::help ? std::string(help)
                                                       : std::string(program) + " " + CALC_VERSION + "\n";
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
        return 0;
    diagnostics::complain(program, "cannot write to standard output");
    return 1;
}

}
