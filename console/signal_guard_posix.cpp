// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "signal_guard_posix.h"

#include <csignal>

#include <unistd.h>

namespace console {

namespace {

// How the guard treats a signal.
enum class handling {
    left_alone, // ignored by default, or not to be caught
    noted, // ends or stops the process, or matters to a wait: noted, then acted on
    fault, // a fault: acted on in the handler
};

handling handling_of(int sig)
{
    switch (sig) {
    // A handler that returned from a real fault would run the faulting
    // instruction again; these put the old action back first.
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGTRAP:
    case SIGSYS:
    case SIGABRT:
        return handling::fault;
    // The signals whose default action ends the process, and those that
    // stop it. SIGCONT is noted too: after a stop the shell may have put its
    // own modes back, and key mode is entered again. So is SIGWINCH, which
    // only ends the wait, so that a line being edited can be drawn again for
    // the new size.
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGTERM:
    case SIGALRM:
    case SIGUSR1:
    case SIGUSR2:
    case SIGPIPE:
    case SIGXCPU:
    case SIGXFSZ:
    case SIGVTALRM:
    case SIGPROF:
#ifdef SIGIO
    case SIGIO:
#elif defined(SIGPOLL)
    case SIGPOLL:
#endif
#ifdef SIGPWR
    case SIGPWR:
#endif
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
#ifdef SIGEMT
    case SIGEMT:
#endif
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGWINCH:
        return handling::noted;
    default:
        break;
    }
#ifdef SIGRTMIN
    // The real-time signals the C library leaves to programs; those below
    // SIGRTMIN are its own.
    if (sig >= SIGRTMIN && sig <= SIGRTMAX)
        return handling::noted;
#endif
    return handling::left_alone;
}

// What the handlers share with the guard; a handler can only reach globals.
// noted: left by the handler, for the waits to act on. armed: the guard
// whose key mode a handler undoes. at_once: whether the noted signals act in
// the handler, between reads. undone_by: the signal that did so.
volatile std::sig_atomic_t noted[NSIG];
signal_guard* volatile armed = nullptr;
volatile std::sig_atomic_t at_once = 0;
volatile std::sig_atomic_t undone_by = 0;

// Undoes key mode and puts the actions back, once: the first handler to
// come does it, and any after it finds nothing armed.
void undo_now()
{
    if (signal_guard* guard = armed) {
        armed = nullptr;
        guard->undo_in_handler();
    }
}

extern "C" void note_signal(int sig)
{
    noted[sig] = 1;
    if (at_once && sig != SIGWINCH && sig != SIGCONT) {
        at_once = 0;
        undone_by = sig;
        undo_now();
        // Blocked while this runs, it takes effect with the old action as
        // soon as this returns.
        ::raise(sig);
    }
}

extern "C" void on_fault(int sig, siginfo_t* info, void*)
{
    undo_now();
    // A signal sent (by kill, raise or abort), rather than a fault, is sent
    // again; blocked while this runs, it takes effect with the old action as
    // soon as this returns. A real fault happens again as this returns.
    if (info == nullptr || info->si_code <= 0)
        ::raise(sig);
}

// Gives the process an alternate signal stack for the handlers, unless it
// has one (a sanitizer's). Done once: the stack stays for the process's life.
void have_signal_stack()
{
    static const bool ready = [] {
        stack_t now = {};
        if (::sigaltstack(nullptr, &now) == 0 && (now.ss_flags & SS_DISABLE) == 0)
            return true;
        alignas(16) static char area[1 << 16];
        stack_t ours = {};
        ours.ss_sp = area;
        ours.ss_size = sizeof area;
        return ::sigaltstack(&ours, nullptr) == 0;
    }();
    static_cast<void>(ready);
}

// The signals that wait to be let in, as a set, made once.
const sigset_t& noted_set()
{
    static const sigset_t set = [] {
        sigset_t made;
        sigemptyset(&made);
        for (int sig = 1; sig < NSIG; ++sig)
            if (handling_of(sig) == handling::noted)
                sigaddset(&made, sig);
        return made;
    }();
    return set;
}

bool stops(int sig)
{
    return sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU || sig == SIGCONT;
}

}

void signal_guard::arm(undoing how)
{
    have_signal_stack();
    struct sigaction note = {};
    note.sa_handler = note_signal;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_ONSTACK; // no SA_RESTART: a signal must end the wait
    struct sigaction fault = {};
    fault.sa_sigaction = on_fault;
    sigemptyset(&fault.sa_mask);
    fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
    at_once = 0;
    undone_by = 0;
    how_ = how;
    armed = this;
    for (int sig = 1; sig < NSIG; ++sig) {
        const handling treated = handling_of(sig);
        taken_[sig] = false;
        if (treated == handling::left_alone || ::sigaction(sig, nullptr, &previous_[sig]) != 0)
            continue;
        noted[sig] = 0;
        const bool ignored = (previous_[sig].sa_flags & SA_SIGINFO) == 0 && previous_[sig].sa_handler == SIG_IGN;
        // Marked taken before it is: a fault handler that came in between
        // would otherwise leave its own action in place and catch its
        // signal for ever. Putting back an action not yet replaced is
        // harmless.
        taken_[sig] = !ignored;
        taken_[sig] = taken_[sig] && ::sigaction(sig, treated == handling::fault ? &fault : &note, nullptr) == 0;
    }
    ::sigprocmask(SIG_BLOCK, &noted_set(), &outside_mask_);
}

void signal_guard::block()
{
    ::sigprocmask(SIG_BLOCK, &noted_set(), nullptr);
}

void signal_guard::unblock()
{
    ::sigprocmask(SIG_SETMASK, &outside_mask_, nullptr);
}

void signal_guard::undo_in_handler()
{
    if (how_.undo != nullptr)
        how_.undo(how_.context);
    for (int sig = 1; sig < NSIG; ++sig)
        if (taken_[sig]) {
            taken_[sig] = false;
            ::sigaction(sig, &previous_[sig], nullptr);
        }
}

bool signal_guard::disarm()
{
    bool stopped = false;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!taken_[sig])
            continue;
        taken_[sig] = false;
        ::sigaction(sig, &previous_[sig], nullptr);
        if (noted[sig]) {
            stopped = stopped || stops(sig);
            ::kill(::getpid(), sig);
        }
    }
    // Only now, with every old action back: a fault handler that found no
    // guard armed could not put its signal's action back, and would take
    // the signal again and again for as long as the process lived.
    armed = nullptr;
    // The signals raised above, and any that came since, act now: end the
    // process, or stop it until it is continued.
    unblock();
    return stopped;
}

bool signal_guard::any_caught()
{
    for (int sig = 1; sig < NSIG; ++sig)
        if (noted[sig])
            return true;
    return false;
}

bool signal_guard::caught(int sig)
{
    return noted[sig] != 0;
}

bool signal_guard::take(int sig)
{
    const bool came = noted[sig] != 0;
    noted[sig] = 0;
    return came;
}

void signal_guard::between_reads()
{
    at_once = 1;
    // Those that came since the last wait act now, at once.
    unblock();
}

int signal_guard::back_to_reading()
{
    block();
    at_once = 0;
    const int by = undone_by;
    undone_by = 0;
    if (by != 0) {
        // The handler put the actions back; the mask from before is this
        // guard's to put back now.
        unblock();
        for (int sig = 1; sig < NSIG; ++sig)
            noted[sig] = 0;
    }
    return by;
}

}
