// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The controlling terminal in key mode, on POSIX systems.
//
// Several processes may share one terminal: a script that starts several at
// once, a pipeline. Each saves the modes it finds before it enters key mode
// and puts them back when it leaves, so one that found another's key mode
// would leave the terminal in key mode for good. They therefore take turns:
// a process holds an fcntl lock from before it saves the modes until after
// it has put them back, so the modes it saves are never another's key mode.
// The lock is on /dev/tty, which every process with a controlling terminal
// can open, but on one byte of it only: the byte whose offset is the device
// number of the terminal itself, so that processes on other terminals, which
// share /dev/tty's node, do not wait for each other. The number comes from a
// standard descriptor that is the controlling terminal, or where none is,
// from the system (TIOCGDEV). Where neither tells it, or the system refuses
// locks on devices, the turns are not taken.
//
// A process in the background of its terminal may change the terminal's
// modes only if it ignores or blocks SIGTTOU, and then it would change them
// under the shell in the foreground: there, key mode is not entered at all.
//
// Signals that end or stop the process are caught while the terminal is in
// key mode, and blocked but for the waits, so none slips in between looking
// and waiting; each then leaves key mode and takes effect as it would have.
// A signal inherited as ignored stays ignored.

#include "keymode_posix.h"

#include "io_posix.h"

#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace console {

namespace {

// The asynchronous signals whose default action ends the process, and those
// that stop it. The fault signals (SEGV, BUS, FPE, ILL, TRAP, SYS, ABRT) are
// left alone: a handler that returned from one would run the faulting
// instruction again, and the sanitizers have handlers of their own for them.
// SIGCONT is caught too: after a stop the shell may have put its own modes
// back, and key mode is entered again. So is SIGWINCH, which only ends the
// wait, so that a line being edited can be drawn again for the new size.
constexpr int watched[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGALRM,  SIGUSR1, SIGUSR2, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef SIGIO
    SIGIO,
#elif defined(SIGPOLL)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
    SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH,
};

volatile std::sig_atomic_t caught[NSIG];

extern "C" void note_signal(int sig)
{
    caught[sig] = 1;
}

// What key mode changes, and the state to undo it.
struct sigaction previous[std::size(watched)];
bool taken[std::size(watched)];
sigset_t outside_mask;
termios saved_modes;
bool in_key_mode = false;
bool turn_taken = false;

// Returns fd, moved above the standard descriptors if it landed on one of
// them: with standard output closed, the program's own descriptors must not
// become its standard output.
int above_standard(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// Returns the lock's offset: the device number of the controlling terminal,
// found once, or -1 if it cannot be told.
off_t terminal_number()
{
    static const off_t number = [] {
        struct stat shared;
        if (::fstat(tty(), &shared) != 0)
            return off_t(-1);
        for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            struct stat own;
            if (::tcgetsid(standard) != -1 && ::tcgetsid(standard) == ::getsid(0) && ::fstat(standard, &own) == 0 &&
                S_ISCHR(own.st_mode) && own.st_rdev != shared.st_rdev)
                return static_cast<off_t>(own.st_rdev);
        }
#ifdef TIOCGDEV
        unsigned int device;
        if (::ioctl(tty(), TIOCGDEV, &device) == 0)
            return static_cast<off_t>(device);
#endif
        return off_t(-1);
    }();
    return number;
}

// Tries once to take the turn; returns false if another process has it.
bool try_turn()
{
    if (terminal_number() < 0)
        return true;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = terminal_number();
    lock.l_len = 1;
    if (::fcntl(tty(), F_SETLK, &lock) == 0) {
        turn_taken = true;
        return true;
    }
    // Locks refused (not merely taken) leave the turns untaken.
    return errno != EACCES && errno != EAGAIN && errno != EINTR;
}

void give_turn()
{
    if (!turn_taken)
        return;
    struct flock lock = {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = terminal_number();
    lock.l_len = 1;
    ::fcntl(tty(), F_SETLK, &lock);
    turn_taken = false;
}

void catch_signals()
{
    struct sigaction note = {};
    note.sa_handler = note_signal;
    sigemptyset(&note.sa_mask);
    note.sa_flags = 0; // no SA_RESTART: a signal must end the wait
    for (std::size_t i = 0; i < std::size(watched); ++i) {
        caught[watched[i]] = 0;
        ::sigaction(watched[i], nullptr, &previous[i]);
        taken[i] = previous[i].sa_handler != SIG_IGN;
        if (taken[i])
            ::sigaction(watched[i], &note, nullptr);
    }
}

// Blocks the watched signals, keeping the mask before in outside_mask; so it
// is called only while the mask from outside key mode is in force.
void block_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : watched)
        sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &outside_mask);
}

bool any_caught()
{
    for (int sig : watched)
        if (caught[sig])
            return true;
    return false;
}

// With the watched signals blocked, waits until no other process is in key
// mode on this terminal and takes the turn. Between tries the signals are let
// in, atomically with the wait, so none is held off while another process
// has its turn. Returns false if a signal came.
bool take_turn()
{
    // How often to look again while another process has the turn.
    constexpr long retry_ns = 20000000;
    while (!try_turn()) {
        const timespec pause{0, retry_ns};
        ::pselect(0, nullptr, nullptr, nullptr, &pause, &outside_mask);
        if (any_caught())
            return false;
    }
    return true;
}

// Returns whether the process may change the terminal's modes without
// changing them under the job in the foreground: it is in the foreground
// itself, or SIGTTOU, neither ignored nor blocked, will stop it if it tries.
bool modes_are_ours()
{
    if (::tcgetpgrp(tty()) == ::getpgrp())
        return true;
    struct sigaction ttou;
    ::sigaction(SIGTTOU, nullptr, &ttou);
    return ttou.sa_handler != SIG_IGN && !sigismember(&outside_mask, SIGTTOU);
}

// Returns whether modes are key mode.
bool is_key_mode(const termios& modes)
{
    return (modes.c_lflag & (ICANON | ECHO | IEXTEN)) == 0 &&
        (modes.c_iflag & (ICRNL | INLCR | IGNCR | IXON)) == 0 && modes.c_cc[VMIN] == 1 && modes.c_cc[VTIME] == 0;
}

// Sets key mode on the terminal, the modes before it being saved_modes.
// Returns whether the modes were changed at all, and in usable whether they
// are key mode now: tcsetattr succeeds when any part of a change was made.
bool set_key_mode(bool& usable)
{
    termios raw = saved_modes;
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

bool resumed = false;

// Undoes what enter_key_mode did, the modes only if modes_set, and lets the
// signals caught meanwhile take effect, with the dispositions they had.
void undo(bool modes_set)
{
    if (modes_set)
        ::tcsetattr(tty(), TCSANOW, &saved_modes);
    give_turn();
    in_key_mode = false;
    for (std::size_t i = 0; i < std::size(watched); ++i) {
        if (!taken[i])
            continue;
        ::sigaction(watched[i], &previous[i], nullptr);
        if (caught[watched[i]]) {
            const int sig = watched[i];
            resumed = resumed || sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU || sig == SIGCONT;
            ::kill(::getpid(), sig);
        }
    }
    // The signals raised above, and any that came since, act now: end the
    // process, or stop it until it is continued.
    ::sigprocmask(SIG_SETMASK, &outside_mask, nullptr);
}

}

bool take_resumed()
{
    const bool was = resumed;
    resumed = false;
    return was;
}

int tty()
{
    static const int fd = above_standard(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    return fd;
}

bool write_tty(const char* data, std::size_t size)
{
    return write_all(tty(), data, size);
}

bool enter_key_mode()
{
    const int fd = tty();
    if (fd < 0)
        return false;
    for (;;) {
        catch_signals();
        block_signals();
        if (!modes_are_ours()) {
            undo(false);
            return false;
        }
        const bool turn = take_turn();
        // Caught, not blocked, while the mode is set: in a background job
        // the change raises SIGTTOU, which must stop the process as it would
        // have.
        ::sigprocmask(SIG_SETMASK, &outside_mask, nullptr);
        bool usable = false;
        const bool modes_set = turn && ::tcgetattr(fd, &saved_modes) == 0 && set_key_mode(usable);
        block_signals();
        const bool interrupted = !turn || any_caught();
        if (!interrupted && usable) {
            in_key_mode = true;
            return true;
        }
        undo(modes_set);
        if (!interrupted)
            return false;
    }
}

void leave_key_mode()
{
    if (in_key_mode)
        undo(true);
}

int read_tty_byte(int timeout_ms)
{
    for (;;) {
        if (!in_key_mode)
            return no_byte;
        const int fd = tty();
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
        const int ready = ::pselect(fd + 1, &readable, nullptr, nullptr, timeout_ms < 0 ? nullptr : &timeout,
                                    &outside_mask);
        if (ready > 0) {
            unsigned char c;
            const ssize_t got = ::read(fd, &c, 1);
            if (got == 1)
                return c;
            // Another reader of the terminal took the byte first.
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            return no_byte;
        }
        if (ready == 0 || errno != EINTR)
            return no_byte;
        const bool resized = caught[SIGWINCH] != 0;
        caught[SIGWINCH] = 0;
        // Continued, but never stopped, or stopped and continued with the
        // terminal as we left it: the wait simply goes on.
        termios now;
        if (caught[SIGCONT] && ::tcgetattr(fd, &now) == 0 && is_key_mode(now)) {
            caught[SIGCONT] = 0;
        }
        if (any_caught()) {
            undo(true);
            if (!enter_key_mode())
                return no_byte;
            if (take_resumed())
                return resumed_byte;
        }
        if (resized)
            return resized_byte;
    }
}

}
