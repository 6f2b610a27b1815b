// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "thread.h"

#include <windows.h>

#include <new>

namespace parallel {

namespace {

struct started {
    void (*body)(void*);
    void* context;
};

DWORD WINAPI run(LPVOID given)
{
    const started thread = *static_cast<const started*>(given);
    delete static_cast<const started*>(given);
    thread.body(thread.context);
    return 0;
}

}

bool thread::start(void (*body)(void*), void* context, std::size_t stack_bytes)
{
    started* const made = new (std::nothrow) started{body, context};
    if (made == nullptr)
        return false;
    // The size reserved, not only the part committed at the start: without
    // the flag, a reservation below the program's default is rounded up to
    // it.
    HANDLE handle = CreateThread(nullptr, stack_bytes, run, made, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == nullptr) {
        delete made;
        return false;
    }
    handle_ = handle;
    return true;
}

void thread::join()
{
    if (handle_ == nullptr)
        return;
    WaitForSingleObject(static_cast<HANDLE>(handle_), INFINITE);
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

}
