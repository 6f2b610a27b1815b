// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line on Windows, where "/?" asks a console program for help,
// and where the console ends the input with Ctrl-Z and Enter.

#include "cmdline.h"

namespace cmdline {

bool platform_help(std::string_view argument)
{
    return argument == "/?";
}

std::string_view help_option_line()
{
    return "  -h, --help   show this help (/? too)\n";
}

std::string_view ending_line()
{
    return "To end the dialogue, press Ctrl-Z and then Enter at a prompt, or Ctrl-C.\n";
}

}
