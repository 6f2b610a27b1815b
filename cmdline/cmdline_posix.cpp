// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line on POSIX systems, which have no spelling of their own
// for help, and where a terminal ends the input with Ctrl-D.

#include "cmdline.h"

namespace cmdline {

bool platform_help(std::string_view)
{
    return false;
}

std::string_view help_option_line()
{
    return "  -h, --help   show this help\n";
}

std::string_view ending_line()
{
    return "To end the dialogue, press Ctrl-D on an empty line, or Ctrl-C.\n";
}

}
