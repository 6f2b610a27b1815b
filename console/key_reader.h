// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Whole keys from a terminal's bytes, read one byte at a time so that
// nothing past the key is taken from the terminal. Apart from the terminal
// itself, so that a test can hand it the bytes.
#ifndef CONSOLE_KEY_READER_H
#define CONSOLE_KEY_READER_H

#include "keys.h"

namespace console {

// Where a key reader's bytes come from.
class byte_source {
public:
    // Waits for a byte for at most timeout_ms milliseconds (for ever, if
    // negative). Returns key::text with the byte, key::none if none came in
    // time or none can come, or an event that ended the wait
    // (key::resumed, key::resized).
    virtual key next_byte(int timeout_ms, unsigned char& byte) = 0;

    byte_source() = default;
    virtual ~byte_source() = default;
    byte_source(const byte_source&) = delete;
    byte_source& operator=(const byte_source&) = delete;
    byte_source(byte_source&&) = delete;
    byte_source& operator=(byte_source&&) = delete;
};

class key_reader {
public:
    // How long the later bytes of one key may take to follow its first byte.
    // A terminal sends them together, so this only has to outlast a slow
    // link.
    static constexpr int rest_of_key_ms = 50;

    // Waits for one keystroke from source and returns it whole, with the
    // bytes it came as; or the event that ended the wait for its first
    // byte, or key::none if no byte can come. A byte that turns out to
    // begin the next key is kept for the next call, whatever source it
    // comes from then.
    keystroke read(byte_source& source);

    // Returns whether a byte, or an event, is there to be read without
    // waiting: kept from the last key, or come from source; one that came is
    // kept for the next read.
    bool byte_waiting(byte_source& source);

private:
    int held_back_ = -1;
    key held_event_ = key::none;
};

}

#endif
