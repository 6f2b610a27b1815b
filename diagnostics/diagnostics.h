// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Messages on standard error, and showing there text the program was given,
// which may hold anything, without letting it act on the terminal.
#ifndef DIAGNOSTICS_H
#define DIAGNOSTICS_H

#include <cstddef>
#include <string>
#include <string_view>

namespace diagnostics {

// How much of a name or a field a message shows: enough to tell it, not so
// much that one long line of input floods the terminal.
constexpr std::size_t shown_bytes = 80;

// Returns `text` as it can be shown on a terminal: printable ASCII and valid
// UTF-8 characters as they are, a tab as \t, a backslash as \\, the
// characters that cannot be seen or that reorder the text around them
// (zero-width and format characters, no-break spaces, line and paragraph
// separators, bidirectional controls) as \u{HHHH}, and every other byte
// (control bytes, C1 controls, bytes that are not valid UTF-8) as \xHH. At
// most the first `limit` bytes of `text` are shown, cut before a character
// that does not fit whole, and "..." marks a cut.
std::string printable(std::string_view text, std::size_t limit);

// Appends `text` to `out` as `printable` shows it.
void append_printable(std::string& out, std::string_view text, std::size_t limit);

// Returns `text` as `printable` shows it, at most `shown_bytes` of it, in
// single quotes: a field or an argument named in a message.
std::string quoted(std::string_view text);

// Appends `text` to `out` as `quoted` shows it.
void append_quoted(std::string& out, std::string_view text);

// Appends the line standard error shows for `message`: `program`, ": ",
// `message` and a newline. Every message is written in this form.
void append_message(std::string& out, std::string_view program, std::string_view message);

// Writes the line of `message` from `program`, as `append_message` makes
// it, to standard error in one write.
void complain(std::string_view program, std::string_view message);

// Writes the line of `what` having failed, as `complain` does: `what`, then
// ": " and the system's words for `error` (an errno value), or `what` alone
// where `error` is 0.
void complain_of(std::string_view program, std::string_view what, int error);

}

#endif
