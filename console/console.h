// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The console a dialogue talks to: standard input and output, and the
// keyboard and the window of the terminal the program runs in. This is all
// the programs' main functions use; the rest of this folder is its inside.
#ifndef CONSOLE_H
#define CONSOLE_H

#include <string_view>

namespace console {

// Whether lines typed at a terminal are read through the program's own line
// editor (for a dialogue) or as the terminal hands them over (batch mode).
enum class line_editing { on, off };

// Sets standard input and output up: `std::cin` and `std::cout` with buffers
// of their own instead of a call into C stdio for every character, standard
// output flushed only before a read of standard input that would wait, so
// whatever asks for an answer is on the screen whenever the program waits,
// and a UTF-8 byte order mark at the very start of the input passed over.
// With `editing` on, and standard input and output both the terminal the
// program is controlled from (not a dumb one), numbers are read through the
// line editor; this is the one place that decides it. Call it first, before
// anything is read or written.
void open(line_editing editing);

// Writes `prompt` and reads one single-precision number from standard input
// as the stream's own formatted extraction reads it, so white space before
// it is skipped and whatever follows it stays for the next read. Where lines
// are edited, the editor is handed what stands on the cursor's screen row
// before the line (the prompt's last line, after whatever this console wrote
// on that row before it), which it draws again with the line. Input that is
// not a number (including one beyond single-precision range) costs the rest
// of its line, and the prompt is written again. Returns true with the number
// in `value`; returns false, leaving `value` untouched, at the end of the
// input (also one that a failed read ended) or once standard output can no
// longer be written. At the end of the input, a prompt that left the cursor
// behind it is followed by a newline, so the shell starts on a fresh line.
bool read_number(std::string_view prompt, float& value);

// Writes `text` to standard output.
void write(std::string_view text);

// Writes `value` to standard output as `number::format_number` writes it: as
// the stream's default formatting does (general notation, 6 significant
// digits), with an infinity or a NaN spelled alike on every platform.
void write_number(float value);

// The pause: writes `shown`, flushes standard output and waits for one
// keystroke at the keyboard, without echo and without waiting for Enter.
// Returns true if that key was Enter. Exactly one key is taken, even one
// that arrives as several bytes; input typed beyond it stays for later
// reads, and standard input is neither read nor needed. If the wait is
// stopped and then continued with standard output on the screen, `shown` is
// written again on its own line. With no keyboard to read from, or when
// standard output can no longer be written, returns false at once.
bool pause(std::string_view shown);

// Flushes standard output, then clears the console window, where standard
// output is shown in it (a terminal, or a pipe as in `skyrend | tee log`;
// not a file or another device), writing nothing into standard output.
// Where TERM is unset, empty or dumb, nothing is written. If the window
// cannot be cleared, it is left as it is and nothing is reported.
void clear_window();

// Why a write to standard output failed, an errno value; 0 while none has.
int output_error();

// Flushes standard output and returns the exit status for a program whose
// input has ended: 0 if all it wrote reached standard output and the input
// ended at its end, otherwise 1, after a message on standard error naming
// `program` and what failed.
int finish(std::string_view program);

// Writes that `program` has not enough memory to go on, one line on
// standard error in the programs' style, and returns the exit status 1:
// for a program whose memory ran out, so it needs none to say so.
int out_of_memory(std::string_view program);

}

#endif
