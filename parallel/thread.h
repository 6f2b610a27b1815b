// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// A thread with a stack of the size its maker asks for, which std::thread
// cannot give: the platform's default (megabytes) for each of many jobs
// would take more address space than the work, and fail under a limit on it.
#ifndef PARALLEL_THREAD_H
#define PARALLEL_THREAD_H

#include <cstddef>
#include <memory>

namespace parallel {

// The platform's thread and what it runs, as each platform's file has it.
struct thread_start;

class thread {
public:
    thread();
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;
    thread(thread&&) = delete;
    thread& operator=(thread&&) = delete;
    // Waits for the thread, if one was started.
    ~thread();

    // Starts body(context) on a new thread whose stack is stack_bytes;
    // returns false, with nothing started, where the platform cannot give
    // one. Only while no thread runs here.
    bool start(void (*body)(void*), void* context, std::size_t stack_bytes);

    // Waits for the thread started, if any, to return.
    void join();

private:
    std::unique_ptr<thread_start> started_; // or null
};

}

#endif
