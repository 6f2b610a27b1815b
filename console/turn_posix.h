// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The turn that processes sharing one terminal take at key mode.
//
// Each process saves the modes it finds before it enters key mode and puts
// them back when it leaves, so one that found another's key mode would
// leave the terminal in key mode for good: a script that starts several at
// once, a pipeline. A process therefore holds the turn from before it saves
// the modes until after it has put them back, so the modes it saves are
// never another's key mode.
//
// The turn is an fcntl lock on /dev/tty, which every process with a
// controlling terminal can open, but on one byte of it only: the byte whose
// offset is the device number of the terminal itself, so that processes on
// other terminals, which share /dev/tty's node, do not wait for each other.
// Where the number cannot be told, or the system refuses locks on devices,
// no turns are taken.
#ifndef CONSOLE_TURN_POSIX_H
#define CONSOLE_TURN_POSIX_H

namespace console {

class signal_guard;

class terminal_turn {
public:
    // Waits until no other process has the turn and takes it, letting the
    // guard's signals in between the tries; returns false, without the
    // turn, if one came. Called with them blocked.
    bool take(const signal_guard& guard);

    // Gives the turn back, if taken.
    void give();

    // Gives it back from a signal handler, which cannot change the object.
    void give_in_handler() const;

private:
    // Tries once; returns false if another process has the turn.
    bool try_take();

    bool taken_ = false;
};

}

#endif
