// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "key_reader.h"

namespace console {

// Gathers bytes until they make a whole key and decodes them, sharing two one-place slots,
// held_back_ and held_event_, with byte_waiting, which must take from its source to learn that
// something is there. At most one slot is full at a time.
keystroke key_reader::read(byte_source& source)
{
    keystroke read;
    unsigned char byte = 0;
    if (held_event_ != key::none) {
        read.code = held_event_;
        held_event_ = key::none;
        return read;
    }
    // Held as an int, so that -1 means empty while every byte value, 0 and 255 included, can be
    // kept.
    if (held_back_ >= 0) {
        byte = static_cast<unsigned char>(held_back_);
        held_back_ = -1;
    } else if (const key got = source.next_byte(-1, byte); got != key::text) {
        read.code = got;
        return read;
    }
    read.bytes += static_cast<char>(byte);
    while (!complete(read.bytes)) {
        key got;
        // An event in the middle of a key does not cut it.
        do
            got = source.next_byte(rest_of_key_ms, byte);
        while (got == key::resumed || got == key::resized);
        // After 50 ms without a byte, what has come so far is decoded as it stands.
        if (got != key::text)
            break;
        if (!continues(read.bytes, byte)) {
            held_back_ = byte;
            break;
        }
        read.bytes += static_cast<char>(byte);
    }
    read.code = decode(read.bytes);
    return read;
}

bool key_reader::byte_waiting(byte_source& source)
{
    // Asking the source again here could overwrite the byte already kept.
    if (held_back_ >= 0 || held_event_ != key::none)
        return true;
    unsigned char byte = 0;
    const key got = source.next_byte(0, byte);
    if (got == key::text)
        held_back_ = byte;
    else if (got == key::resumed || got == key::resized)
        held_event_ = got;
    else
        return false;
    return true;
}

}
