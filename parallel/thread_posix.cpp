// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "thread.h"

#include <pthread.h>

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
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    // Below the platform's least, the size would be refused.
    const std::size_t least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    const bool started = pthread_attr_setstacksize(&attributes, std::max(stack_bytes, least)) == 0 &&
        pthread_create(&made->id, &attributes, run, made.get()) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        started_ = std::move(made);
    return started;
}

void thread::join()
{
    if (started_ == nullptr)
        return;
    pthread_join(started_->id, nullptr);
    started_.reset();
}

}
