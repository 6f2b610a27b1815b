// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Where the engine's threads sleep while what they wait for, which is kept in
// atomics, is not yet so. Apart from the engine so that its unit test can
// put a waking between a sleeper's last look and its sleep.
#ifndef PARALLEL_SLEEPING_PLACE_H
#define PARALLEL_SLEEPING_PLACE_H

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace parallel {

// Where threads sleep until what they wait for, kept in atomics, is so; a
// thread that changes it wakes them. Waking costs one atomic load while no
// thread sleeps; only a thread about to sleep, and one waking it, takes the
// lock. (std::atomic's own wait missed a waking in the MinGW-w64 build.)
class sleeping_place {
public:
    // Returns once ready(), which reads atomics only, is true, sleeping till
    // then.
    template <class ready_now> void sleep_until(ready_now ready)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Counted before ready is asked: a thread that makes it true after
        // the asking sees the count, and wakes this one.
        ++sleepers_;
        woken_.wait(lock, ready);
        --sleepers_;
    }

    // Wakes one thread that sleeps here, or all, after a change that may
    // make what they wait for so. The change is to be made before the call,
    // in the atomics' default order: it and the count read here then fall in
    // one order with a sleeper's counting and asking, so that either the
    // sleeper sees the change or this sees the sleeper.
    void wake(bool all)
    {
        if (sleepers_ == 0)
            return;
        // Taken so that a thread between asking and sleeping is asleep
        // before the waking.
        {
            const std::lock_guard<std::mutex> lock(mutex_);
        }
        if (all)
            woken_.notify_all();
        else
            woken_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    std::atomic<unsigned> sleepers_ = 0;
};

}

#endif
