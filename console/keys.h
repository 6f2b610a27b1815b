// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Keys as a terminal sends them: telling where one ends, and what it means.
// Pure functions over bytes, so a test can reach them; the reading itself is
// in key_reader.cpp.
//
// Byte sequences taken as one key, so that nothing of one reaches a line:
//   ESC [ params intermediates final   CSI: parameter bytes 0x30 to 0x3F,
//                                      intermediate bytes 0x20 to 0x2F, up
//                                      to the final byte, 0x40 to 0x7E:
//                                      arrows (ESC [ A to D), Home and End
//                                      (ESC [ H, F), editing and function
//                                      keys (ESC [ 2 ~, ESC [ 15 ~), also
//                                      with modifiers (ESC [ 1 ; 5 C)
//   ESC [ [ final                      the Linux console's F1 to F5
//                                      (ESC [ [ A to E)
//   ESC O params final                 SS3: F1 to F4 (ESC O P to S), arrows,
//                                      Home and End in application mode
//                                      (ESC O A, ESC O H), also with
//                                      modifiers (ESC O 2 P)
//   ESC key                            a key pressed with Alt: a character
//                                      (ESC x), or a sequence above (ESC ESC
//                                      [ A); a sequence no key here is named
//                                      by is still one key, key::other
//   ESC                                the Escape key, when nothing follows
//                                      soon
//   lead byte, continuation bytes      one UTF-8 character
#ifndef CONSOLE_KEYS_H
#define CONSOLE_KEYS_H

#include <string>
#include <string_view>

namespace console {

// Every key the console tells apart, and the events that end a wait for one.
enum class key {
    text, // a character that takes one or two columns where it stands, or a Tab
    enter, // CR: Enter
    // LF (Ctrl-J): ends a line, and counts at the pause, as Enter does.
    // Between two reads the terminal is in its own mode, which turns an
    // Enter typed ahead into LF before key mode can read it as CR.
    line_feed,
    left, // ESC [ D, ESC O D, Ctrl-B
    right, // ESC [ C, ESC O C, Ctrl-F
    home, // ESC [ H, ESC [ 1 ~, ESC [ 7 ~, ESC O H, Ctrl-A
    end, // ESC [ F, ESC [ 4 ~, ESC [ 8 ~, ESC O F, Ctrl-E
    up, // ESC [ A, ESC O A, Ctrl-P
    down, // ESC [ B, ESC O B, Ctrl-N
    backspace, // DEL, Ctrl-H
    erase, // Delete: ESC [ 3 ~
    end_of_input, // Ctrl-D: the end of the input on an empty line, else Delete
    kill_to_end, // Ctrl-K
    kill_to_start, // Ctrl-U
    kill_word, // Ctrl-W: the word before the cursor
    other, // any other key, taken whole
    resumed, // no key: the process was stopped and continued meanwhile
    resized, // no key: the window changed its size
    none, // no key: none came in time, or the terminal cannot be read
};

// One key as it was typed: what it is, and the bytes it came as.
struct keystroke {
    key code = key::none;
    std::string bytes;
};

// Returns whether so_far, the first bytes of a key (at least one), is a
// whole key that no further byte can belong to.
bool complete(std::string_view so_far);

// Returns whether byte belongs to the key whose first bytes are so_far, which
// is not complete; a byte that does not begins the next key.
bool continues(std::string_view so_far, unsigned char byte);

// Returns what the key typed as bytes means: key::text only for one plain
// printable byte, a Tab, or one well-formed UTF-8 character that is neither a
// control nor one that takes no column (combining marks, zero-width and
// format characters), which would make a line differ from what it shows.
key decode(std::string_view bytes);

}

#endif
