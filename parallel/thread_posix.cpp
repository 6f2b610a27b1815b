// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "thread.h"

#include <pthread.h>

#include <algorithm>
#include <climits>
#include <new>

namespace parallel {

namespace {

struct started {
    pthread_t id;
    void (*body)(void*);
    void* context;
};

void* run(void* given)
{
    const started* const thread = static_cast<const started*>(given);
    thread->body(thread->context);
    return nullptr;
}

}

bool thread::start(void (*body)(void*), void* context, std::size_t stack_bytes)
{
    started* const made = new (std::nothrow) started{{}, body, context};
    if (made == nullptr)
        return false;
    pthread_attr_t attributes;
    bool ok = pthread_attr_init(&attributes) == 0;
    if (ok) {
        // Below the platform's least, the attribute would be refused.
        ok = pthread_attr_setstacksize(&attributes, std::max<std::size_t>(stack_bytes, PTHREAD_STACK_MIN)) == 0 &&
            pthread_create(&made->id, &attributes, run, made) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!ok) {
        delete made;
        return false;
    }
    handle_ = made;
    return true;
}

void thread::join()
{
    if (handle_ == nullptr)
        return;
    started* const made = static_cast<started*>(handle_);
    pthread_join(made->id, nullptr);
    delete made;
    handle_ = nullptr;
}

}
