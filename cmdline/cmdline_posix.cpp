// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line on POSIX systems, whose arguments are bytes as given and
// which have no spelling of their own for help, and where a terminal ends
// the input with Ctrl-D. The processors a process may run on are its
// affinity mask where the system has one (Linux: sched_getaffinity, found by
// CMake).

#include <sched.h>
#include <sys/stat.h>

#include "cmdline.h"

namespace cmdline {

std::vector<std::string> arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool platform_help(std::string_view)
{
    return false;
}

unsigned processors()
{
#if CALC_HAVE_SCHED_GETAFFINITY
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return 0;
}

bool names_file(const std::string& name)
{
    struct stat status { };
    return ::stat(name.c_str(), &status) == 0;
}

std::string_view help_option_line()
{
    return "  -h, --help         show this help\n";
}

std::string_view ending_line()
{
    return "To end the dialogue, press Ctrl-D on an empty line, or Ctrl-C.\n";
}

}
