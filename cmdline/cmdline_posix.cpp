// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line on POSIX systems, which have no spelling of their own
// for help. The processors a process may run on are its affinity mask where
// the system has one (Linux: sched_getaffinity, found by CMake).

#include "cmdline.h"

#include <sched.h>

namespace cmdline {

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

}
