// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line on Windows, where "/?" asks a console program for help.

#include "cmdline.h"

namespace cmdline {

bool platform_help(std::string_view argument)
{
    return argument == "/?";
}

}
