// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "keymode_posix.h"

#include <cerrno>
#include <csignal>
#include <iostream>

#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include "tty_posix.h"

namespace console {

namespace {

// Returns whether modes are key mode.
bool is_key_mode(const termios& modes)
{
    return (modes.c_lflag & (ICANON | ECHO | IEXTEN)) == 0 &&
        (modes.c_iflag & (ICRNL | INLCR | IGNCR | IXON)) == 0 && modes.c_cc[VMIN] == 1 && modes.c_cc[VTIME] == 0;
}

}

key_mode::key_mode()
{
    enter();
}

key_mode::~key_mode()
{
    if (entered_)
        leave(true);
}

bool key_mode::take_resumed()
{
    const bool was = resumed_;
    resumed_ = false;
    return was;
}

// What a handler undoes: only calls safe there, on members the rest of the
// program does not change while the guard is armed.
void key_mode::undo(const void* self)
{
    const key_mode& mode = *static_cast<const key_mode*>(self);
    if (mode.modes_set_)
        ::tcsetattr(tty(), TCSANOW, &mode.saved_modes_);
    mode.turn_.give_in_handler();
}

// Returns whether the process may change the terminal's modes without
// changing them under the job in the foreground: it is in the foreground
// itself, or SIGTTOU, neither ignored nor blocked, will stop it if it tries.
bool key_mode::modes_are_ours() const
{
    if (::tcgetpgrp(tty()) == ::getpgrp())
        return true;
    struct sigaction ttou;
    ::sigaction(SIGTTOU, nullptr, &ttou);
    return ttou.sa_handler != SIG_IGN && !sigismember(guard_.wait_mask(), SIGTTOU);
}

// Sets key mode on the terminal, the modes before it being saved_modes_.
// Returns whether the modes were changed at all, and in usable whether they
// are key mode now: tcsetattr succeeds when any part of a change was made.
bool key_mode::set_key_mode(bool& usable) const
{
    termios raw = saved_modes_;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    usable = false;
    if (::tcsetattr(tty(), TCSANOW, &raw) != 0)
        return false;
    termios now;
    usable = ::tcgetattr(tty(), &now) == 0 && is_key_mode(now);
    return true;
}

bool key_mode::enter()
{
    const int fd = tty();
    if (fd < 0)
        return false;
    for (;;) {
        guard_.arm({undo, this});
        if (!modes_are_ours()) {
            leave(false);
            return false;
        }
        const bool turn = turn_.take(guard_);
        // Caught, not blocked, while the mode is set: in a background job
        // the change raises SIGTTOU, which must stop the process as it would
        // have.
        guard_.unblock();
        bool usable = false;
        // Marked set before they are, for a fault handler that comes while
        // they are being set; saved_modes_ are the modes until then.
        modes_set_ = turn && ::tcgetattr(fd, &saved_modes_) == 0;
        modes_set_ = modes_set_ && set_key_mode(usable);
        guard_.block();
        const bool interrupted = !turn || signal_guard::any_caught();
        if (!interrupted && usable) {
            entered_ = true;
            return true;
        }
        leave(modes_set_);
        if (!interrupted)
            return false;
    }
}

void key_mode::leave(bool modes_set)
{
    if (modes_set)
        ::tcsetattr(tty(), TCSANOW, &saved_modes_);
    modes_set_ = false;
    turn_.give();
    entered_ = false;
    resumed_ = guard_.disarm() || resumed_;
}

void key_mode::between_reads()
{
    if (entered_)
        guard_.between_reads();
}

bool key_mode::back_to_reading()
{
    if (!entered_)
        return false;
    if (guard_.back_to_reading() == 0)
        return true;
    // The handler undid it all, and the signal has taken its effect.
    entered_ = false;
    modes_set_ = false;
    return false;
}

key key_mode::next_byte(int timeout_ms, unsigned char& byte)
{
    // Bytes already there are read without a wait, but only so many: the
    // wait lets the signals in, and a long paste must not hold them off.
    constexpr int reads_between_waits = 64;
    if (entered_ && unwaited_reads_ < reads_between_waits && ::read(tty(), &byte, 1) == 1) {
        ++unwaited_reads_;
        return key::text;
    }
    unwaited_reads_ = 0;
    for (;;) {
        if (!entered_)
            return key::none;
        const int fd = tty();
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
        const int ready = ::pselect(fd + 1, &readable, nullptr, nullptr, timeout_ms < 0 ? nullptr : &timeout,
                                    guard_.wait_mask());
        if (ready < 0 && errno != EINTR)
            return key::none;
        // A signal let in by the wait is acted on even when a byte is there
        // too, so that a long paste does not hold off Ctrl-C.
        const bool resized = signal_guard::take(SIGWINCH);
        // Continued, but never stopped, or stopped and continued with the
        // terminal as we left it: the wait simply goes on.
        termios now;
        if (signal_guard::caught(SIGCONT) && ::tcgetattr(fd, &now) == 0 && is_key_mode(now))
            signal_guard::take(SIGCONT);
        if (signal_guard::any_caught()) {
            // Out of key mode for the signal to act, and back in by the one
            // way in, if the process lives on.
            leave(true);
            if (!enter())
                return key::none;
            if (take_resumed())
                return key::resumed;
        }
        if (resized)
            return key::resized;
        if (ready == 0)
            return key::none;
        if (ready > 0) {
            const ssize_t got = ::read(fd, &byte, 1);
            if (got == 1)
                return key::text;
            // Another reader of the terminal took the byte first.
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return key::none;
        }
    }
}

keyboard& keyboard::of_process()
{
    static keyboard the_keyboard;
    return the_keyboard;
}

keyboard::~keyboard()
{
    end(false);
}

bool keyboard::begin(bool& resumed)
{
    resumed = false;
    if (held_) {
        held_ = false;
        if (mode_->back_to_reading())
            return true;
        // A stop undid it between the reads, or the process would be gone.
        mode_.reset();
        resumed = true;
    }
    mode_.emplace();
    if (!mode_->entered()) {
        mode_.reset();
        return false;
    }
    resumed = mode_->take_resumed() || resumed;
    return true;
}

keystroke keyboard::read_key()
{
    if (!mode_)
        return keystroke{};
    return reader_.read(*mode_);
}

bool keyboard::byte_waiting()
{
    return mode_ && reader_.byte_waiting(*mode_);
}

bool keyboard::write_out(std::string_view text, bool& stopped)
{
    end(true);
    const bool written = static_cast<bool>(
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size())).flush());
    return begin(stopped) && written;
}

void keyboard::end(bool hold)
{
    if (!mode_)
        return;
    if (held_ && !hold) {
        held_ = false;
        if (!mode_->back_to_reading()) {
            mode_.reset();
            return;
        }
    }
    if (hold && mode_->entered()) {
        held_ = true;
        mode_->between_reads();
        return;
    }
    mode_.reset();
}

}
