// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Keystrokes read from a POSIX terminal in key mode, each taken whole.
//
// Byte sequences taken as one key:
//   ESC [ params intermediates final   CSI, final byte 0x40 to 0x7E: arrows
//                                      (ESC [ A to D), Home and End (ESC [ H,
//                                      F), editing and function keys
//                                      (ESC [ 2 ~, ESC [ 15 ~), also with
//                                      modifiers (ESC [ 1 ; 5 C)
//   ESC O final                        SS3: F1 to F4 (ESC O P to S), arrows,
//                                      Home and End in application mode
//                                      (ESC O A, ESC O H)
//   ESC byte                           a key pressed with Alt
//   ESC                                the Escape key, when nothing follows
//                                      within rest_of_key_ms
//   lead byte, continuation bytes      one UTF-8 character

#include "keymode_posix.h"

namespace console {

namespace {

// How long the later bytes of one key may take to follow its first byte. A
// terminal sends them together, so this only has to outlast a slow link.
constexpr int rest_of_key_ms = 50;

// A byte read as the next of a key that turned out to begin the next key.
int held_back = no_byte;

// Appends the next byte of the key to key and returns true, if one arrives
// within rest_of_key_ms and belongs says it is part of the key; otherwise keeps
// it for the next key and returns false.
template <typename Belongs> bool take_next(std::string& key, Belongs belongs)
{
    int c;
    do
        c = read_tty_byte(rest_of_key_ms);
    while (c == resumed_byte || c == resized_byte);
    if (c == no_byte)
        return false;
    if (!belongs(static_cast<unsigned char>(c))) {
        held_back = c;
        return false;
    }
    key += static_cast<char>(c);
    return true;
}

bool continues_utf8(unsigned char c)
{
    return (c & 0xc0) == 0x80;
}

// Bytes of a control sequence, up to and with its final byte; Enter, other
// controls and non-ASCII bytes are no part of one.
bool in_sequence(unsigned char c)
{
    return c >= 0x20 && c <= 0x7e;
}

// Appends the continuation bytes of the UTF-8 character whose lead byte is
// lead.
void take_utf8_tail(std::string& key, unsigned char lead)
{
    int more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
    while (more-- > 0 && take_next(key, continues_utf8)) {
    }
}

}

key_read read_key_bytes(std::string& key)
{
    key.clear();
    const int first = held_back != no_byte ? held_back : read_tty_byte(-1);
    held_back = no_byte;
    if (first == resumed_byte)
        return key_read::resumed;
    if (first == resized_byte)
        return key_read::resized;
    if (first == no_byte)
        return key_read::failed;
    key += static_cast<char>(first);
    if (first != 0x1b) {
        take_utf8_tail(key, static_cast<unsigned char>(first));
        return key_read::key;
    }
    const auto any = [](unsigned char) { return true; };
    if (!take_next(key, any))
        return key_read::key;
    const char second = key.back();
    if (second == '[') {
        while (take_next(key, in_sequence) && (key.back() < 0x40 || key.back() > 0x7e)) {
        }
    } else if (second == 'O') {
        take_next(key, in_sequence);
    } else {
        take_utf8_tail(key, static_cast<unsigned char>(second));
    }
    return key_read::key;
}

}
