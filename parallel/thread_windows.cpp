// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "thread.h"

#include <windows.h>

#include <new>
#include <utility>

namespace parallel {

struct thread_start {
    HANDLE handle;
    void (*body)(void*);
    void* context;
};

namespace {

DWORD WINAPI run(LPVOID given)
{
    const thread_start* const start = static_cast<const thread_start*>(given);
    start->body(start->context);
    return 0;
}

}

thread::thread() = default;

thread::~thread()
{
    join();
}

bool thread::start(void (*body)(void*), void* context, std::size_t stack_bytes)
{
    std::unique_ptr<thread_start> made(new (std::nothrow) thread_start{nullptr, body, context});
    if (made == nullptr)
        return false;
    // The size reserved, not only the part committed at the start: without
    // the flag, a reservation below the program's default is rounded up to
    // it.
    made->handle = CreateThread(nullptr, stack_bytes, run, made.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (made->handle == nullptr)
        return false;
    started_ = std::move(made);
    return true;
}

void thread::join()
{
    if (started_ == nullptr)
        return;
    WaitForSingleObject(started_->handle, INFINITE);
    CloseHandle(started_->handle);
    started_.reset();
}

}
