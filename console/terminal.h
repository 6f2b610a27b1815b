// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The keyboard and the window of the console the program runs in. Each
// platform has its own implementation file; CMake picks the one to build.
#ifndef TERMINAL_H
#define TERMINAL_H

#include <string>
#include <string_view>

namespace terminal {

// The code read_key reports for the Enter key.
constexpr int enter = 13;

// Flushes standard output and waits for one keystroke at the keyboard,
// without echo and without waiting for Enter, and returns its first code
// (enter for the Enter key). Exactly one key is taken, even one that arrives
// as several codes; input typed beyond it stays for later reads, and standard
// input is neither read nor needed. shown is what the program has written to
// ask for the key: if the wait is suspended and then resumed with standard
// output on the screen, it is written again. With no keyboard to read from,
// or when standard output can no longer be written, returns at once with a
// code other than enter.
int read_key(std::string_view shown);

// How read_line ended.
enum class line_read { line, end, unavailable };

// Flushes standard output and reads one line typed at the terminal with
// line editing and a history, and puts it in line, without its Enter,
// returning line_read::line. before is
// what stands on the cursor's screen line before the line to be typed: the
// prompt, drawn again with the line. Nothing typed after the Enter is read.
// Returns line_read::end at the end of the input (Ctrl-D on an empty line)
// or when standard output can no longer be written,
// and line_read::unavailable, having read nothing, where the program's own
// line editing is not to be used: standard input and output are not both the
// process's controlling terminal in its foreground, the terminal is dumb or
// its modes cannot be set, or the platform's console edits lines itself.
line_read read_line(std::string_view before, std::string& line);

// Flushes standard output, then clears the console window. If the window
// cannot be cleared, it is left as it is and nothing is reported.
void clear_window();

}

#endif
