// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The keyboard and the window on a POSIX system: the process's controlling
// terminal (/dev/tty), whatever standard input and output are.
//
// Byte sequences that read_key takes as one key:
//   ESC [ params intermediates final   CSI, final byte 0x40 to 0x7E: arrows
//                                      (ESC [ A to D), Home and End (ESC [ H,
//                                      F), editing and function keys
//                                      (ESC [ 2 ~, ESC [ 15 ~), also with
//                                      modifiers (ESC [ 1 ; 5 C)
//   ESC O final                        SS3: F1 to F4 (ESC O P to S), arrows in
//                                      application cursor mode (ESC O A)
//   ESC byte                           a key pressed with Alt
//   ESC                                the Escape key, when nothing follows
//                                      within rest_of_key_ms
//   lead byte, continuation bytes      one UTF-8 character
// Sequences that clear_window writes:
//   ESC [ H    cursor home
//   ESC [ 2 J  erase the display
//   ESC [ 3 J  erase the scrollback

#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iostream>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long the later bytes of one key may take to follow its first byte. A
// terminal sends them together, so this only has to outlast a slow link.
constexpr int rest_of_key_ms = 50;

// Signals that end or stop the process while it waits for a key. Each is
// caught for the wait, so the terminal can be restored before it takes effect.
constexpr int watched[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU};

volatile std::sig_atomic_t caught[NSIG];

extern "C" void note_signal(int sig)
{
    caught[sig] = 1;
}

// Returns the controlling terminal, opened once on first use, or -1 if the
// process has none.
int tty()
{
    static const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    return fd;
}

// Reads the next byte of the key being read into c and returns true, or
// returns false if none arrives within rest_of_key_ms.
bool next_byte(int fd, unsigned char& c)
{
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, rest_of_key_ms) == 1 && ::read(fd, &c, 1) == 1;
}

// Reads the continuation bytes of the UTF-8 character whose lead byte is lead.
void take_utf8_tail(int fd, unsigned char lead)
{
    int more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
    unsigned char c;
    while (more-- > 0 && next_byte(fd, c)) {
    }
}

// Reads the bytes that follow first within the same key.
void take_rest_of_key(int fd, unsigned char first)
{
    if (first != 0x1b) {
        take_utf8_tail(fd, first);
        return;
    }
    unsigned char c;
    if (!next_byte(fd, c))
        return;
    if (c == '[') {
        while (next_byte(fd, c) && (c < 0x40 || c > 0x7e)) {
        }
    } else if (c == 'O') {
        next_byte(fd, c);
    } else {
        take_utf8_tail(fd, c);
    }
}

// Switches fd to reading single keys: no echo, no line editing, no CR-to-NL
// translation, no flow-control keys, one byte satisfying a read. Signal keys
// (Ctrl-C, Ctrl-Z, Ctrl-\) keep working. Mode changes take effect at once and
// keep typed-ahead input, which belongs to the reads after the key.
bool enter_key_mode(int fd, const termios& saved)
{
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &raw) == 0;
}

}

namespace terminal {

int read_key()
{
    const int fd = tty();
    // A pause that cannot wait is over at once, as if a key other than Enter
    // had been pressed.
    const int no_key = 0;
    if (fd < 0)
        return no_key;
    std::cout.flush();
    for (;;) {
        termios saved;
        if (::tcgetattr(fd, &saved) != 0)
            return no_key;

        struct sigaction note = {};
        note.sa_handler = note_signal;
        sigemptyset(&note.sa_mask);
        note.sa_flags = 0; // no SA_RESTART: a signal must end the wait
        struct sigaction previous[std::size(watched)];
        sigset_t watched_set;
        sigemptyset(&watched_set);
        for (std::size_t i = 0; i < std::size(watched); ++i) {
            caught[watched[i]] = 0;
            sigaddset(&watched_set, watched[i]);
            sigaction(watched[i], &note, &previous[i]);
        }

        // Caught, not blocked, while the mode changes: in a background job the
        // change raises SIGTTOU, which must stop the process as it would have.
        const bool in_key_mode = enter_key_mode(fd, saved);

        // Blocked from here on, but for the wait itself, so that a signal
        // cannot slip in between looking at caught and starting to wait.
        sigset_t outside_mask;
        sigprocmask(SIG_BLOCK, &watched_set, &outside_mask);
        bool signalled = false;
        for (int sig : watched)
            signalled = signalled || caught[sig];

        int key = -1;
        if (in_key_mode && !signalled) {
            pollfd ready{fd, POLLIN, 0};
            if (::ppoll(&ready, 1, nullptr, &outside_mask) == 1) {
                unsigned char c;
                if (::read(fd, &c, 1) == 1) {
                    key = c;
                    take_rest_of_key(fd, c);
                } else {
                    key = no_key; // the terminal has hung up
                }
            } else if (errno != EINTR) {
                key = no_key;
            }
        }

        if (in_key_mode)
            ::tcsetattr(fd, TCSANOW, &saved);
        for (std::size_t i = 0; i < std::size(watched); ++i) {
            sigaction(watched[i], &previous[i], nullptr);
            if (caught[watched[i]])
                ::kill(::getpid(), watched[i]);
        }
        // Signals caught above, and any that came since, now act as they would
        // have without us: end the process, stop it until it is continued,
        // or nothing if the process ignores them.
        sigprocmask(SIG_SETMASK, &outside_mask, nullptr);

        if (key >= 0)
            return key;
        if (!in_key_mode && !signalled)
            return no_key;
        // Still here after the signal: continued after a stop, or the signal
        // was ignored. The wait goes on.
    }
}

void clear_window()
{
    std::cout.flush();
    const int fd = tty();
    if (fd < 0)
        return;
    static constexpr char sequence[] = "\x1b[H\x1b[2J\x1b[3J";
    const char* p = sequence;
    std::size_t left = sizeof sequence - 1;
    while (left > 0) {
        const ssize_t written = ::write(fd, p, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        p += written;
        left -= static_cast<std::size_t>(written);
    }
}

}
