// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Telling well-formed UTF-8 from bytes that only look like it, for the line
// editor, which must not take them in, and for messages, which must not pass
// them to a terminal; and the columns a character takes there.
#ifndef UTF8_H
#define UTF8_H

#include <cstddef>
#include <string_view>

namespace utf8 {

// Some Windows editors start a UTF-8 file with these bytes; they are no part
// of its text.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Returns the length of the valid UTF-8 character that starts `text` with a
// byte of 0x80 or above, or 0 if it is not one. Overlong forms, surrogates
// and code points beyond U+10FFFF are not valid.
std::size_t length(std::string_view text);

// Returns whether `byte` is a continuation byte, one that cannot start a
// character.
inline bool is_continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

// Returns how many bytes the character whose lead byte is `lead` has, if it
// is well formed: 1 for ASCII (and for a byte that cannot lead), up to 4.
inline std::size_t size_from_lead(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    return byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
}

// Returns the code point of the UTF-8 character that starts `text`, which
// must be well formed (as `length` says) or a byte below 0x80.
char32_t code_point(std::string_view text);

// Returns the columns a terminal gives character `c`: 2 for the wide and
// fullwidth characters of East Asian scripts and the emoji shown as emoji by
// default, 0 for controls, format characters and the marks that combine with
// the character before them, 1 for every other. From the Unicode Character
// Database, by make_widths.py.
std::size_t columns(char32_t c);

}

#endif
