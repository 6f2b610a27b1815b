// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The signals that must not leave the terminal in key mode: those that end
// or stop the process, and the faults. While a guard is armed, each of them
// first undoes key mode, then takes effect as it would have.
//
// A fault cannot wait: its handler undoes key mode at once, puts back the
// action the signal had before (the sanitizers' report, a core dump) and
// lets it take effect. The others are blocked but for the waits, so that
// none slips in between looking and waiting; a wait that ends by one is
// told by caught(), and the one leaving key mode lets it take effect. Between
// two reads, where nobody waits, they are let in, and act as a fault does.
// Handlers run on an alternate stack, so that a stack overflow undoes key
// mode too. A signal inherited as ignored stays ignored.
#ifndef CONSOLE_SIGNAL_GUARD_POSIX_H
#define CONSOLE_SIGNAL_GUARD_POSIX_H

#include <csignal>

namespace console {

class signal_guard {
public:
    // What undoes key mode from a handler: calls only functions safe to call
    // there.
    struct undoing {
        void (*undo)(const void* context);
        const void* context;
    };

    // Catches the signals, blocks those that wait, and keeps the mask from
    // before. Called with that mask in force, and not armed.
    void arm(undoing how);

    // Puts back the actions from before arming, lets the signals caught
    // meanwhile take effect, and then the mask from before. Returns whether
    // one of them stops the process: returning after it, it was continued.
    bool disarm();

    // Blocks the signals that wait, or lets them in, keeping them caught.
    void block();
    void unblock();

    // The mask to wait with, which lets the caught signals in; the mask from
    // before arming.
    const sigset_t* wait_mask() const
    {
        return &outside_mask_;
    }

    // Returns whether a signal came since arming that still has to take
    // effect, or whether sig came; take forgets it.
    static bool any_caught();
    static bool caught(int sig);
    static bool take(int sig);

    // Between two reads, the guard armed and blocking: lets the signals in,
    // each that ends or stops the process acting at once, as a fault does.
    void between_reads();

    // Back from between_reads, blocking again. Returns the signal that undid
    // key mode meanwhile (disarming the guard), or 0 if none came.
    int back_to_reading();

    // Undoes key mode and puts back every action taken, for a handler. Not
    // for other callers.
    void undo_in_handler();

private:
    undoing how_ = {nullptr, nullptr};
    struct sigaction previous_[NSIG] = {};
    bool taken_[NSIG] = {};
    sigset_t outside_mask_ = {};
};

}

#endif
