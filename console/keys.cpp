// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "keys.h"

#include <utility>

#include "utf8.h"

namespace console {

namespace {

constexpr char escape = '\x1b';

// Bytes of a control sequence, up to and with its final byte; Enter, other
// controls and non-ASCII bytes are no part of one.
bool in_sequence(unsigned char c)
{
    return c >= 0x20 && c <= 0x7e;
}

unsigned char byte(std::string_view text, std::size_t i)
{
    return static_cast<unsigned char>(text[i]);
}

bool is_final(unsigned char c)
{
    return c >= 0x40 && c <= 0x7e;
}

// What follows an ESC: a CSI or SS3 sequence up to its final byte, the
// Linux console's function keys (ESC [ [ A), or a key pressed with Alt,
// which may itself be a sequence (ESC ESC [ A: Alt and an arrow). Only one
// Alt is taken, so that Escape held down gives many keys, not one long one.
bool complete_after_escape(std::string_view rest)
{
    if (rest.empty())
        return false;
    const unsigned char last = byte(rest, rest.size() - 1);
    switch (rest[0]) {
    case escape:
        return rest.size() > 1 && complete_after_escape(rest.substr(1));
    case '[':
        if (rest.starts_with("[["))
            return rest.size() > 2;
        return rest.size() > 1 && is_final(last);
    case 'O':
        return rest.size() > 1 && is_final(last);
    default:
        return rest.size() >= utf8::size_from_lead(rest[0]);
    }
}

// Whether next belongs to the key ESC rest, which is not complete.
bool continues_after_escape(std::string_view rest, unsigned char next)
{
    if (rest.empty())
        return true;
    switch (rest[0]) {
    case escape:
        if (rest.size() == 1)
            return next == '[' || next == 'O';
        return continues_after_escape(rest.substr(1), next);
    case '[':
        if (rest == "[[")
            return is_final(next);
        return in_sequence(next);
    case 'O':
        return in_sequence(next);
    default:
        return utf8::is_continuation(static_cast<char>(next));
    }
}

bool is_text(std::string_view bytes)
{
    const unsigned char lead = byte(bytes, 0);
    if (lead == '\t' || (lead >= 0x20 && lead < 0x7f))
        return bytes.size() == 1;
    if (utf8::length(bytes) != bytes.size())
        return false;
    // Controls, format characters, and the marks that combine with the
    // character before them take no column. Refusing a character the
    // terminal would show costs nothing a number needs; taking one it shows
    // in no column would put the cursor off.
    return utf8::columns(utf8::code_point(bytes)) > 0;
}

}

bool complete(std::string_view so_far)
{
    if (so_far[0] != escape)
        return so_far.size() >= utf8::size_from_lead(so_far[0]);
    return complete_after_escape(so_far.substr(1));
}

bool continues(std::string_view so_far, unsigned char next)
{
    if (so_far[0] != escape)
        return utf8::is_continuation(static_cast<char>(next));
    return continues_after_escape(so_far.substr(1), next);
}

key decode(std::string_view bytes)
{
    static constexpr std::pair<std::string_view, key> named[] = {
        {"\r", key::enter},          {"\n", key::line_feed},     {"\x02", key::left},
        {"\x1b[D", key::left},       {"\x1bOD", key::left},      {"\x06", key::right},
        {"\x1b[C", key::right},      {"\x1bOC", key::right},     {"\x01", key::home},
        {"\x1b[H", key::home},       {"\x1b[1~", key::home},     {"\x1b[7~", key::home},
        {"\x1bOH", key::home},       {"\x05", key::end},         {"\x1b[F", key::end},
        {"\x1b[4~", key::end},       {"\x1b[8~", key::end},      {"\x1bOF", key::end},
        {"\x10", key::up},           {"\x1b[A", key::up},        {"\x1bOA", key::up},
        {"\x0e", key::down},         {"\x1b[B", key::down},      {"\x1bOB", key::down},
        {"\x7f", key::backspace},    {"\x08", key::backspace},   {"\x1b[3~", key::erase},
        {"\x04", key::end_of_input}, {"\x0b", key::kill_to_end}, {"\x15", key::kill_to_start},
        {"\x17", key::kill_word},
    };
    if (bytes.empty())
        return key::none;
    if (is_text(bytes))
        return key::text;
    for (const auto& [spelling, code] : named)
        if (bytes == spelling)
            return code;
    return key::other;
}

}
