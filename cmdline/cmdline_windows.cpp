// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The command line on Windows, where "/?" asks a console program for help,
// and a process runs on the processors of its affinity mask.

#include "cmdline.h"

#include <bit>
#include <cstdint>

#include <windows.h>

namespace cmdline {

bool platform_help(std::string_view argument)
{
    return argument == "/?";
}

unsigned processors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
        return 0;
    return static_cast<unsigned>(std::popcount(static_cast<std::uintptr_t>(process)));
}

}
