// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The controlling terminal in key mode, shared by everything in the POSIX
// terminal layer that reads keys: entered and left by one pair of functions,
// and left on every way out a signal can take.
#ifndef CONSOLE_KEYMODE_POSIX_H
#define CONSOLE_KEYMODE_POSIX_H

#include <cstddef>
#include <string>

namespace console {

// Returns a descriptor of the process's controlling terminal, opened once,
// or -1 if the process has none.
int tty();

// Writes size bytes of data to the terminal; returns false if it cannot.
bool write_tty(const char* data, std::size_t size);

// Puts the terminal in key mode: no echo, no line editing, no CR-to-NL
// translation, no flow-control keys; the signal keys (Ctrl-C, Ctrl-Z,
// Ctrl-\) still work. First waits for any other process in key mode on the
// same terminal to leave it, so each saves the modes the terminal really
// has. Typed-ahead input is kept. Returns false, with everything as it was,
// if the terminal cannot be put in key mode, or not without changing it
// under the job in the foreground.
bool enter_key_mode();

// Returns whether the process was stopped and continued since the last
// call, as enter_key_mode or read_tty_byte let a signal take effect, and
// forgets it.
bool take_resumed();

// Puts the terminal back in the modes enter_key_mode found, and lets the
// next process have its turn. Signals caught in key mode then take effect as
// they would have: this returns only if the process lives on.
void leave_key_mode();

// What read_tty_byte returns instead of a byte.
constexpr int no_byte = -1;
constexpr int resumed_byte = -2;
constexpr int resized_byte = -3;

// In key mode, waits for a byte from the terminal and returns it; returns
// no_byte if none came within timeout_ms milliseconds (never, if negative)
// or the terminal cannot be read. A signal that ends or stops the process,
// arriving meanwhile, leaves key mode to take effect; if the process lives
// on, key mode is entered again and the wait goes on, except after a stop:
// then resumed_byte is returned, so that what the screen showed can be shown
// again. resized_byte says the window has changed its size.
int read_tty_byte(int timeout_ms);

// How read_key_bytes ended.
enum class key_read { key, resumed, resized, failed };

// In key mode, waits for one keystroke and puts all the bytes it came as in
// key, returning key_read::key. Returns, with key empty, key_read::resumed
// if the process was stopped and continued meanwhile, key_read::resized if
// the window changed its size, and key_read::failed if the terminal cannot
// be read.
key_read read_key_bytes(std::string& key);

}

#endif
