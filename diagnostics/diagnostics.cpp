// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "utf8.h"

namespace diagnostics {

namespace {

// Whether a character cannot be seen, or changes the order in which the
// text around it is shown: zero-width and format characters, no-break
// spaces, line and paragraph separators, and the bidirectional controls.
bool hides(char32_t point)
{
    return (point >= 0x200b && point <= 0x200f) || (point >= 0x2060 && point <= 0x2064) || point == 0xfeff ||
        point == 0xa0 || point == 0x202f || point == 0x2028 || point == 0x2029 ||
        (point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069);
}

}

void append_printable(std::string& out, std::string_view text, std::size_t limit)
{
    const auto plain = [](unsigned char byte) { return byte >= 0x20 && byte < 0x7f && byte != '\\'; };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A run of ASCII shown as it is goes on at once: most text is.
        if (plain(c) && i < limit) {
            std::size_t end = i + 1;
            while (end < std::min(text.size(), limit) && plain(static_cast<unsigned char>(text[end])))
                ++end;
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        std::size_t length = 1;
        if (c >= 0x80) {
            length = utf8::length(text.substr(i));
            // The C1 controls, U+0080 to U+009F, act on some terminals.
            if (length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0)
                length = 0;
            length = length ? length : 1;
        }
        if (i + length > limit) {
            out += "...";
            break;
        }
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (length > 1 && hides(utf8::code_point(text.substr(i)))) {
            char escape[12];
            std::snprintf(escape, sizeof escape, "\\u{%04X}",
                          static_cast<unsigned>(utf8::code_point(text.substr(i))));
            out += escape;
        } else if (length > 1) {
            out.append(text, i, length);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
        i += length;
    }
}

std::string printable(std::string_view text, std::size_t limit)
{
    std::string shown;
    append_printable(shown, text, limit);
    return shown;
}

void append_message(std::string& out, std::string_view program, std::string_view message)
{
    out.append(program).append(": ").append(message).append("\n");
}

void append_quoted(std::string& out, std::string_view text)
{
    out += '\'';
    append_printable(out, text, shown_bytes);
    out += '\'';
}

std::string quoted(std::string_view text)
{
    std::string shown;
    append_quoted(shown, text);
    return shown;
}

void complain(std::string_view program, std::string_view message)
{
    std::string line;
    line.reserve(program.size() + message.size() + 3);
    append_message(line, program, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void complain_of(std::string_view program, std::string_view what, int error)
{
    std::string message(what);
    if (error != 0)
        message.append(": ").append(std::strerror(error));
    complain(program, message);
}

}
