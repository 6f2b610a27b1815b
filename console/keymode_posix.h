// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The controlling terminal in key mode, for everything in the POSIX console
// that reads keys: one scope object, which enters key mode in one place and
// leaves it on every way out, a signal's included; and the keyboard, which
// holds key mode from one read to the next where every read is at the
// terminal.
#ifndef CONSOLE_KEYMODE_POSIX_H
#define CONSOLE_KEYMODE_POSIX_H

#include <optional>
#include <string_view>

#include <termios.h>

#include "key_reader.h"
#include "keys.h"
#include "signal_guard_posix.h"
#include "turn_posix.h"

namespace console {

// The terminal in key mode for as long as the object lives: no echo, no line
// editing, no CR-to-NL translation, no flow-control keys; the signal keys
// (Ctrl-C, Ctrl-Z, Ctrl-\) still work. Typed-ahead input is kept.
//
// While it lives, every signal that would end the process restores the
// terminal's modes before it takes effect (signal_guard_posix.h), and one
// that stops it restores them, lets the stop happen, and on continuing
// enters key mode again, from the same one place the constructor enters it.
//
// A process in the background of its terminal may change the terminal's
// modes only if it ignores or blocks SIGTTOU, and then it would change them
// under the shell in the foreground: there, key mode is not entered at all.
class key_mode final : public byte_source {
public:
    // Enters key mode. First waits for any other process in key mode on the
    // same terminal to leave it (turn_posix.h), so the modes saved are the
    // terminal's own. entered() then says whether it worked: not if the
    // process has no terminal, the terminal's modes cannot be set, or not
    // without changing them under the job in the foreground; then
    // everything is as it was.
    key_mode();

    // Puts the terminal back in the modes it found and lets the next process
    // have its turn. Signals caught meanwhile then take effect as they would
    // have: this returns only if the process lives on.
    ~key_mode() override;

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

    // Waits for a byte from the terminal, as byte_source says. Returns
    // key::resumed if the process was stopped and continued meanwhile,
    // key::resized if the window changed its size, and key::none if the
    // terminal cannot be read (or key mode was lost).
    key next_byte(int timeout_ms, unsigned char& byte) override;

    // Between two reads: key mode stays, and a signal that ends or stops
    // the process undoes it at once. Returns false from back_to_reading if
    // one did; the object then only has to go.
    void between_reads();
    bool back_to_reading();

private:
    // The one place key mode is entered; returns entered().
    bool enter();
    // Undoes what enter did, the modes only if modes_set, and lets the
    // signals caught meanwhile take effect.
    void leave(bool modes_set);
    bool modes_are_ours() const;
    bool set_key_mode(bool& usable) const;
    static void undo(const void* self);

    signal_guard guard_;
    terminal_turn turn_;
    termios saved_modes_ = {};
    bool entered_ = false;
    bool modes_set_ = false;
    bool resumed_ = false;
    // Bytes read since the last wait, which is what lets signals in.
    int unwaited_reads_ = 0;
};

// The keys of the process's controlling terminal, from the first read to
// the end: key mode while a read lasts, and the key reader whose bytes
// carry over from one read to the next.
//
// Where every read is at the terminal (lines are edited), key mode is held
// from one read to the next, while the program only works out and writes
// what the last line asked: whatever arrives meanwhile is neither echoed
// nor changed by the terminal, and is read as typed. It is left at the end
// of the input, by a signal that ends or stops the process (at once), and
// when the process ends. Elsewhere it is left after every read, so that the
// process never holds the turn while it waits on anything else.
class keyboard {
public:
    static keyboard& of_process();

    keyboard() = default;
    keyboard(const keyboard&) = delete;
    keyboard& operator=(const keyboard&) = delete;
    keyboard(keyboard&&) = delete;
    keyboard& operator=(keyboard&&) = delete;
    ~keyboard();

    // Starts a read: enters key mode, or goes on in the key mode held since
    // the last read. Returns false if key mode cannot be had. resumed says
    // whether the process was stopped and continued since the last read
    // ended, or on the way in.
    bool begin(bool& resumed);

    // Returns whether key mode is held from the last read, for the next.
    bool held() const
    {
        return held_;
    }

    // Reads one key (key_reader.h), in key mode.
    keystroke read_key();

    // Returns whether a byte is waiting to be read.
    bool byte_waiting();

    // Ends a read: key mode is left, unless hold.
    void end(bool hold);

    // Writes text to standard output and flushes it in the middle of a
    // read, as between two reads: the write may wait for the terminal, and
    // a signal that ends or stops the process acts at once meanwhile.
    // Returns false if the output failed or key mode cannot be had again;
    // stopped says whether the process was stopped and continued meanwhile.
    bool write_out(std::string_view text, bool& stopped);

private:
    std::optional<key_mode> mode_;
    key_reader reader_;
    bool held_ = false;
};

}

#endif
