// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// A program that faults in key mode, as a bug would: by reading memory it
// may not read, by overflowing its stack, or by aborting, as argv[1] says; or that
// goes in and out of key mode until a signal sent ends it. The
// screen test checks that the terminal's modes come back and that the fault
// still takes its course: a core dump, or the sanitizer's report.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <sys/mman.h>

#include "keymode_posix.h"

namespace {

volatile bool deeper_still = true;

// Recurses until the stack runs out.
int descend(int depth)
{
    volatile char room[4096];
    room[0] = static_cast<char>(depth);
    return deeper_still ? descend(depth + 1) + room[0] : depth;
}

}

int main(int argc, char** argv)
{
    const std::string_view how = argc > 1 ? argv[1] : "";
    if (how == "cycle") {
        // In and out of key mode until a signal ends the process, so that
        // one sent from outside finds it anywhere on the way in or out.
        std::fputs("cycling ", stdout);
        std::fflush(stdout);
        for (;;) {
            const console::key_mode mode;
        }
    }
    const console::key_mode mode;
    if (!mode.entered()) {
        std::puts("no key mode");
        return 2;
    }
    std::puts("in key mode");
    std::fflush(stdout);
    if (how == "unreadable") {
        // A page that may not be read: a fault for the processor, not an
        // error the sanitizers see coming.
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return *static_cast<volatile int*>(page);
    }
    if (how == "overflow")
        return descend(0);
    if (how == "abort")
        std::abort();
    return 0;
}
