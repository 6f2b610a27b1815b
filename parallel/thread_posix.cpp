// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "thread.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <new>
#include <utility>

namespace parallel {

struct thread_start {
    pthread_t id;
    void (*body)(void*);
    void* context;
    void* stack = nullptr; // mapped here, with a guard page below it
    std::size_t mapped = 0;
};

namespace {

void* run(void* given)
{
    const thread_start* const start = static_cast<const thread_start*>(given);
    start->body(start->context);
    return nullptr;
}

}

thread::thread() = default;

thread::~thread()
{
    join();
}

bool thread::start(void (*body)(void*), void* context, std::size_t stack_bytes)
{
    std::unique_ptr<thread_start> made(new (std::nothrow) thread_start{{}, body, context});
    if (made == nullptr)
        return false;
    // Below the platform's least, the size would be refused.
    const std::size_t least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    const long page_size = sysconf(_SC_PAGESIZE);
    const std::size_t page = page_size > 0 ? static_cast<std::size_t>(page_size) : 4096;
    const std::size_t size = (std::max(stack_bytes, least) + page - 1) / page * page;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    // A stack of its own, with a guard page below it, unmapped once the
    // thread is joined: the library keeps the stacks it makes for later
    // threads, so where the workers stop for good to give their memory
    // back, theirs would stay taken.
    void* const mapped = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    bool started = false;
    if (mapped != MAP_FAILED) {
        made->stack = mapped;
        made->mapped = size + page;
        started = mprotect(mapped, page, PROT_NONE) == 0 &&
            pthread_attr_setstack(&attributes, static_cast<char*>(mapped) + page, size) == 0 &&
            pthread_create(&made->id, &attributes, run, made.get()) == 0;
        if (!started)
            munmap(mapped, size + page);
    }
    pthread_attr_destroy(&attributes);
    if (!started)
        return false;
    started_ = std::move(made);
    return true;
}

void thread::join()
{
    if (started_ == nullptr)
        return;
    pthread_join(started_->id, nullptr);
    if (started_->stack != nullptr)
        munmap(started_->stack, started_->mapped);
    started_.reset();
}

}
