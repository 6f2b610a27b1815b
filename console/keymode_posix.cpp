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
// The fault signals cannot wait: their handler restores the modes at once,
// puts back the action the signal had before (the sanitizers' report, a
// core dump) and lets it take effect. Handlers run on an alternate stack, so
// that a stack overflow restores the modes too. A signal inherited as
// ignored stays ignored.

#include "keymode_posix.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "descriptors.h"

namespace console {

namespace {

// How key mode treats a signal.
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

// Left by the handler, for the waits to act on; a handler can only reach a
// global.
volatile std::sig_atomic_t caught[NSIG];

// The key mode a fault handler puts the modes back for.
const key_mode* volatile active = nullptr;

extern "C" void note_signal(int sig)
{
    caught[sig] = 1;
}

extern "C" void on_fault(int sig, siginfo_t* info, void*)
{
    if (const key_mode* mode = active) {
        active = nullptr;
        mode->restore_for_fault();
    }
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

void unlock_turn()
{
    struct flock lock = {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = terminal_number();
    lock.l_len = 1;
    ::fcntl(tty(), F_SETLK, &lock);
}

// Returns whether modes are key mode.
bool is_key_mode(const termios& modes)
{
    return (modes.c_lflag & (ICANON | ECHO | IEXTEN)) == 0 &&
        (modes.c_iflag & (ICRNL | INLCR | IGNCR | IXON)) == 0 && modes.c_cc[VMIN] == 1 && modes.c_cc[VTIME] == 0;
}

// How long the later bytes of one key may take to follow its first byte. A
// terminal sends them together, so this only has to outlast a slow link.
constexpr int rest_of_key_ms = 50;

// A byte read as the next of a key that turned out to begin the next key,
// kept for the next key read in key mode, or -1.
int& held_back()
{
    static int byte = -1;
    return byte;
}

}

int tty()
{
    static const int fd = above_standard(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    return fd;
}

bool write_tty(const char* data, std::size_t size)
{
    return descriptors::write_all(tty(), data, size);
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

void key_mode::restore_for_fault() const
{
    if (modes_set_)
        ::tcsetattr(tty(), TCSANOW, &saved_modes_);
    if (turn_taken_)
        unlock_turn();
    for (int sig = 1; sig < NSIG; ++sig)
        if (taken_[sig])
            ::sigaction(sig, &previous_[sig], nullptr);
}

void key_mode::catch_signals()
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
    active = this;
    for (int sig = 1; sig < NSIG; ++sig) {
        const handling how = handling_of(sig);
        taken_[sig] = false;
        if (how == handling::left_alone || ::sigaction(sig, nullptr, &previous_[sig]) != 0)
            continue;
        caught[sig] = 0;
        const bool ignored = (previous_[sig].sa_flags & SA_SIGINFO) == 0 && previous_[sig].sa_handler == SIG_IGN;
        // Marked taken before it is: a fault handler that came in between
        // would otherwise leave its own action in place and catch its
        // signal for ever. Putting back an action not yet replaced is
        // harmless.
        taken_[sig] = !ignored;
        taken_[sig] = taken_[sig] && ::sigaction(sig, how == handling::fault ? &fault : &note, nullptr) == 0;
    }
}

// Blocks the noted signals, keeping the mask before in outside_mask_; so it
// is called only while the mask from outside key mode is in force.
void key_mode::block_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig = 1; sig < NSIG; ++sig)
        if (handling_of(sig) == handling::noted)
            sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &outside_mask_);
}

namespace {

bool any_caught()
{
    for (int sig = 1; sig < NSIG; ++sig)
        if (caught[sig])
            return true;
    return false;
}

}

// Tries once to take the turn; returns false if another process has it.
bool key_mode::try_turn()
{
    if (terminal_number() < 0)
        return true;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = terminal_number();
    lock.l_len = 1;
    if (::fcntl(tty(), F_SETLK, &lock) == 0) {
        turn_taken_ = true;
        return true;
    }
    // Locks refused (not merely taken) leave the turns untaken.
    return errno != EACCES && errno != EAGAIN && errno != EINTR;
}

void key_mode::give_turn()
{
    if (!turn_taken_)
        return;
    unlock_turn();
    turn_taken_ = false;
}

// With the noted signals blocked, waits until no other process is in key
// mode on this terminal and takes the turn. Between tries the signals are let
// in, atomically with the wait, so none is held off while another process
// has its turn. Returns false if a signal came.
bool key_mode::take_turn()
{
    // How often to look again while another process has the turn.
    constexpr long retry_ns = 20000000;
    while (!try_turn()) {
        const timespec pause{0, retry_ns};
        ::pselect(0, nullptr, nullptr, nullptr, &pause, &outside_mask_);
        if (any_caught())
            return false;
    }
    return true;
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
    return ttou.sa_handler != SIG_IGN && !sigismember(&outside_mask_, SIGTTOU);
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
        catch_signals();
        block_signals();
        if (!modes_are_ours()) {
            leave(false);
            return false;
        }
        const bool turn = take_turn();
        // Caught, not blocked, while the mode is set: in a background job
        // the change raises SIGTTOU, which must stop the process as it would
        // have.
        ::sigprocmask(SIG_SETMASK, &outside_mask_, nullptr);
        bool usable = false;
        // Marked set before they are, for a fault handler that comes while
        // they are being set; saved_modes_ are the modes until then.
        modes_set_ = turn && ::tcgetattr(fd, &saved_modes_) == 0;
        modes_set_ = modes_set_ && set_key_mode(usable);
        block_signals();
        const bool interrupted = !turn || any_caught();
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
    give_turn();
    entered_ = false;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (!taken_[sig])
            continue;
        taken_[sig] = false;
        ::sigaction(sig, &previous_[sig], nullptr);
        if (caught[sig]) {
            resumed_ = resumed_ || sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU || sig == SIGCONT;
            ::kill(::getpid(), sig);
        }
    }
    // Only now, with every old action back: a fault handler that found no
    // key mode to restore could not put its signal's action back, and would
    // take the signal again and again for as long as the process lived.
    active = nullptr;
    // The signals raised above, and any that came since, act now: end the
    // process, or stop it until it is continued.
    ::sigprocmask(SIG_SETMASK, &outside_mask_, nullptr);
}

key key_mode::read_byte(int timeout_ms, unsigned char& byte)
{
    for (;;) {
        if (!entered_)
            return key::none;
        const int fd = tty();
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
        const int ready = ::pselect(fd + 1, &readable, nullptr, nullptr, timeout_ms < 0 ? nullptr : &timeout,
                                    &outside_mask_);
        if (ready < 0 && errno != EINTR)
            return key::none;
        // A signal let in by the wait is acted on even when a byte is there
        // too, so that a long paste does not hold off Ctrl-C.
        const bool resized = caught[SIGWINCH] != 0;
        caught[SIGWINCH] = 0;
        // Continued, but never stopped, or stopped and continued with the
        // terminal as we left it: the wait simply goes on.
        termios now;
        if (caught[SIGCONT] && ::tcgetattr(fd, &now) == 0 && is_key_mode(now))
            caught[SIGCONT] = 0;
        if (any_caught()) {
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

bool key_mode::byte_waiting() const
{
    if (held_back() >= 0)
        return true;
    pollfd ready{tty(), POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1;
}

keystroke key_mode::read_key()
{
    keystroke read;
    unsigned char byte = 0;
    if (held_back() >= 0) {
        byte = static_cast<unsigned char>(held_back());
        held_back() = -1;
    } else if (const key got = read_byte(-1, byte); got != key::text) {
        read.code = got;
        return read;
    }
    read.bytes += static_cast<char>(byte);
    while (!complete(read.bytes)) {
        key got;
        do
            got = read_byte(rest_of_key_ms, byte);
        while (got == key::resumed || got == key::resized);
        if (got != key::text)
            break;
        if (!continues(read.bytes, byte)) {
            held_back() = byte;
            break;
        }
        read.bytes += static_cast<char>(byte);
    }
    read.code = decode(read.bytes);
    return read;
}

}
