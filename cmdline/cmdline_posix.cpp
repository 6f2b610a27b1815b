// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line on POSIX systems, which have no spelling of their own
// for help.

#include "cmdline.h"

namespace cmdline {

bool platform_help(std::string_view)
{
    return false;
}

}
