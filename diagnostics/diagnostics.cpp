// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "diagnostics.h"

#include <cstdio>

#include "utf8.h"

namespace diagnostics {

std::string printable(std::string_view text, std::size_t limit)
{
    std::string shown;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (c >= 0x80) {
            length = utf8::length(text.substr(i));
            // The C1 controls, U+0080 to U+009F, act on some terminals.
            if (length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0)
                length = 0;
            length = length ? length : 1;
        }
        if (i + length > limit) {
            shown += "...";
            break;
        }
        if (c == '\\') {
            shown += "\\\\";
        } else if (c == '\t') {
            shown += "\\t";
        } else if ((c >= 0x20 && c < 0x7f) || length > 1) {
            shown.append(text, i, length);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
        }
        i += length;
    }
    return shown;
}

void complain(std::string_view program, std::string_view message)
{
    std::string line;
    line.reserve(program.size() + message.size() + 3);
    line.append(program).append(": ").append(message).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}
