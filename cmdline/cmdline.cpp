// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "cmdline.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "diagnostics.h"

namespace cmdline {

namespace {

// Returns the number of jobs text names, or 0 if it names none from 1 to
// most_jobs.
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

command parse(int argc, const char* const* argv)
{
    bool help = false, version = false, batch = false, options = true;
    command given;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-j" || argument == "--jobs")) {
            given.jobs_option = argument;
            given.jobs = i + 1 < argc ? jobs_in(argv[i + 1]) : 0;
            if (given.jobs == 0) {
                given.run = mode::mistake;
                given.mistake = i + 1 < argc ? argv[i + 1] : "";
                given.jobs_value = true;
                return given;
            }
            ++i;
        } else if (options && (argument == "-h" || argument == "--help" || platform_help(argument))) {
            help = true;
        } else if (options && argument == "--version") {
            version = true;
        } else if (options && (argument == "-b" || argument == "--batch")) {
            batch = true;
        } else {
            given.run = mode::mistake;
            given.mistake = argument;
            given.option = options && argument.size() > 1 && argument[0] == '-';
            given.jobs_option = {};
            return given;
        }
    }
    given.run = help ? mode::help : version ? mode::version : batch ? mode::batch : mode::dialogue;
    // -j without batch mode is a mistake in itself.
    if (given.run == mode::dialogue && !given.jobs_option.empty())
        given.run = mode::mistake;
    return given;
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
        std::string message;
        if (command.jobs_value)
            message.append("'")
                .append(command.jobs_option)
                .append("' wants a number of jobs from 1 to ")
                .append(std::to_string(most_jobs))
                .append(", not '")
                .append(diagnostics::printable(command.mistake, 80))
                .append("'");
        else if (!command.jobs_option.empty())
            message.append("'").append(command.jobs_option).append("' goes only with --batch");
        else
            message.append(command.option ? "unknown option '" : "unexpected argument '")
                .append(diagnostics::printable(command.mistake, 80))
                .append("'");
        message.append("; see '").append(program).append(" --help'");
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
