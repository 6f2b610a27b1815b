// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "turn_posix.h"

#include <cerrno>
#include <ctime>
#include <initializer_list>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "signal_guard_posix.h"
#include "tty_posix.h"

namespace console {

namespace {

// Returns the lock's offset: the device number of the controlling terminal,
// found once, or -1 if it cannot be told. It comes from a standard
// descriptor that is the controlling terminal, or where none is, from the
// system (TIOCGDEV).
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

struct flock lock_of(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = terminal_number();
    lock.l_len = 1;
    return lock;
}

}

bool terminal_turn::try_take()
{
    if (terminal_number() < 0)
        return true;
    struct flock lock = lock_of(F_WRLCK);
    if (::fcntl(tty(), F_SETLK, &lock) == 0) {
        taken_ = true;
        return true;
    }
    // Locks refused (not merely taken) leave the turns untaken.
    return errno != EACCES && errno != EAGAIN && errno != EINTR;
}

bool terminal_turn::take(const signal_guard& guard)
{
    // How often to look again while another process has the turn.
    constexpr long retry_ns = 20000000;
    while (!try_take()) {
        const timespec pause{0, retry_ns};
        ::pselect(0, nullptr, nullptr, nullptr, &pause, guard.wait_mask());
        if (signal_guard::any_caught())
            return false;
    }
    return true;
}

void terminal_turn::give()
{
    if (!taken_)
        return;
    give_in_handler();
    taken_ = false;
}

void terminal_turn::give_in_handler() const
{
    if (!taken_)
        return;
    struct flock lock = lock_of(F_UNLCK);
    ::fcntl(tty(), F_SETLK, &lock);
}

}
