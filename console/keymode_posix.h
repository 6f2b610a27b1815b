// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The controlling terminal in key mode, for everything in the POSIX console
// that reads keys: one scope object, which enters key mode in one place and
// leaves it on every way out, a signal's included.
#ifndef CONSOLE_KEYMODE_POSIX_H
#define CONSOLE_KEYMODE_POSIX_H

#include <csignal>
#include <cstddef>
#include <string>

#include <termios.h>

#include "keys.h"

namespace console {

// Returns a descriptor of the process's controlling terminal, opened once,
// or -1 if the process has none.
int tty();

// Writes size bytes of data to the terminal; returns false if it cannot.
bool write_tty(const char* data, std::size_t size);

// Returns whether the terminal understands the sequences the editor and the
// clearing write: TERM is set and not dumb. A dumb terminal would show them
// as text.
bool sequences_understood();

// The terminal in key mode for as long as the object lives: no echo, no line
// editing, no CR-to-NL translation, no flow-control keys; the signal keys
// (Ctrl-C, Ctrl-Z, Ctrl-\) still work. Typed-ahead input is kept.
//
// While it lives, every signal that would end the process restores the
// terminal's modes before it takes effect, and one that stops it restores
// them, lets the stop happen, and on continuing enters key mode again, from
// the same one place the constructor enters it.
class key_mode {
public:
    // Enters key mode. First waits for any other process in key mode on the
    // same terminal to leave it, so the modes saved are the terminal's own.
    // entered() then says whether it worked: not if the process has no
    // terminal, the terminal's modes cannot be set, or not without changing
    // them under the job in the foreground; then everything is as it was.
    key_mode();

    // Puts the terminal back in the modes it found and lets the next process
    // have its turn. Signals caught meanwhile then take effect as they would
    // have: this returns only if the process lives on.
    ~key_mode();

    key_mode(const key_mode&) = delete;
    key_mode& operator=(const key_mode&) = delete;
    key_mode(key_mode&&) = delete;
    key_mode& operator=(key_mode&&) = delete;

    bool entered() const
    {
        return entered_;
    }

    // Returns whether the process was stopped and continued since key mode
    // was entered or this was last asked, and forgets it.
    bool take_resumed();

    // Waits for one keystroke and returns it whole, with the bytes it came
    // as. Returns key::resumed if the process was stopped and continued
    // meanwhile, key::resized if the window changed its size, and key::none
    // if the terminal cannot be read (or key mode was lost).
    keystroke read_key();

    // Returns whether a byte from the terminal is waiting to be read.
    bool byte_waiting() const;

    // What the fault handler undoes, signal-safely. Not for other callers.
    void restore_for_fault() const;

private:
    // The one place key mode is entered; returns entered().
    bool enter();
    // Undoes what enter did, the modes only if modes_set, and lets the
    // signals caught meanwhile take effect.
    void leave(bool modes_set);
    // Waits for a byte for at most timeout_ms milliseconds (never, if
    // negative); returns key::text with the byte, or the event that came.
    key read_byte(int timeout_ms, unsigned char& byte);
    void catch_signals();
    void block_signals();
    bool take_turn();
    bool try_turn();
    void give_turn();
    bool modes_are_ours() const;
    bool set_key_mode(bool& usable) const;

    struct sigaction previous_[NSIG] = {};
    bool taken_[NSIG] = {};
    sigset_t outside_mask_ = {};
    termios saved_modes_ = {};
    bool entered_ = false;
    bool modes_set_ = false;
    bool turn_taken_ = false;
    bool resumed_ = false;
};

}

#endif
