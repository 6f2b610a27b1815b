// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// What the console needs of the platform besides reading and writing
// descriptors (descriptors/): the keyboard and the window
// (terminal_posix.cpp with the line editor's loop in editor_posix.cpp,
// terminal_windows.cpp). CMake picks the files to build.
#ifndef CONSOLE_PLATFORM_H
#define CONSOLE_PLATFORM_H

#include <string>
#include <string_view>

namespace console {

// Returns whether the program's own line editor can read the lines: standard
// input and output are both the terminal the process is controlled from,
// that terminal understands the editor's sequences (TERM is set and not
// dumb), and the platform's console does not edit lines itself.
bool lines_editable();

// Flushes standard output and waits for one keystroke at the keyboard, as
// console::pause says; shown is what asked for the key, written again after
// a stop. Returns true if the key was Enter.
bool read_key(std::string_view shown);

// How read_line ended.
enum class line_read { line, end, unavailable };

// Flushes standard output and reads one line typed at the terminal with
// line editing and a history, and puts it in line, without its Enter,
// returning line_read::line. before is what stands on the cursor's screen
// line before the line to be typed: the prompt, drawn again with the line.
// Nothing typed after the Enter is read. Returns line_read::end at the end
// of the input (Ctrl-D on an empty line) or when standard output can no
// longer be written, and line_read::unavailable, having read nothing, where
// the terminal cannot be put in key mode now (in the background with SIGTTOU
// ignored, for one): that line is read as the terminal hands it over.
line_read read_line(std::string_view before, std::string& line);

// Flushes standard output, then clears the console window, where standard
// output is shown in it: a terminal or console, or a pipe (on its way to
// one, as in `skyrend | tee log`), but not a file or another device. What
// clears it goes to the window, never into standard output. Where TERM says
// the terminal cannot take the sequences, nothing is written. Returns
// whether the window was cleared; if not, it is left as it is and nothing is
// reported.
bool clear_screen();

}

#endif
