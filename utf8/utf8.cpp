// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "utf8.h"

#include <algorithm>
#include <iterator>

namespace utf8 {

namespace {

// A run of code points that take the same columns, other than one.
struct run {
    char32_t first;
    char32_t last;
    unsigned char columns;
};

constexpr run runs[] = {
#include "widths.inc"
};

}

std::size_t length(std::string_view text)
{
    // Bytes past the end read as 0, which no continuation range admits, so empty or truncated text
    // gives 0 without a size check of its own.
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(0);
    std::size_t size;
    unsigned low = 0x80, high = 0xbf; // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        size = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        size = 3;
        // A second byte below 0xa0 would be overlong here, and after 0xed one above 0x9f would
        // encode a surrogate: ED A0 80 is U+D800.
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        size = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < size; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return 0;
    }
    return size;
}

char32_t code_point(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return lead;
    const std::size_t size = size_from_lead(text[0]);
    // The shift leaves the lead's payload bits: 0x0f for size 3, so E2 82 AC starts at 2, then
    // 0x82, then 0x20ac.
    char32_t c = lead & (0x7fu >> size);
    for (std::size_t i = 1; i < size && i < text.size(); ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3fu);
    return c;
}

std::size_t columns(char32_t c)
{
    // Printable ASCII is in no run of the table, whose first runs are the
    // controls: one column, without the search.
    if (c >= 0x20 && c < 0x7f)
        return 1;
    const auto after = std::upper_bound(std::begin(runs), std::end(runs), c,
                                        [](char32_t point, const run& r) { return point < r.first; });
    if (after == std::begin(runs) || std::prev(after)->last < c)
        return 1;
    return std::prev(after)->columns;
}

}
