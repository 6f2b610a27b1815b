// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Where the lines of batch mode's input end, and how many end in a stretch
// of it: apart from the engine, so that a unit test can reach it.
#ifndef PARALLEL_LINE_ENDS_H
#define PARALLEL_LINE_ENDS_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace parallel::detail {

inline constexpr std::size_t npos = std::string_view::npos;

// Counts the bytes of text that are byte, and where after is not 0 that
// are followed by after: thirty-two byte-wide counters side by side, which
// the compiler keeps in two vector registers, each taking at most 255
// before they are summed, so none can overflow. Fewer counters are unrolled
// into more registers than there are, and spilled.
template <char after = 0> unsigned long count_byte(std::string_view text, char byte)
{
    constexpr std::size_t lanes = 32;
    // The last byte is followed by none.
    const std::size_t size = after == 0 || text.empty() ? text.size() : text.size() - 1;
    const auto counts = [text, byte](std::size_t at) -> unsigned char {
        if constexpr (after == 0)
            return text[at] == byte;
        else
            return static_cast<unsigned char>(static_cast<unsigned char>(text[at] == byte) &
                                              static_cast<unsigned char>(text[at + 1] == after));
    };
    unsigned long count = 0;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t stop = std::min(size, i + 255 * lanes);
        std::array<unsigned char, lanes> counters{};
        for (; i + lanes <= stop; i += lanes) {
            for (std::size_t k = 0; k < lanes; ++k)
                counters[k] = static_cast<unsigned char>(counters[k] + counts(i + k));
        }
        for (; i < stop; ++i)
            count += counts(i);
        for (const unsigned char counted : counters)
            count += counted;
    }
    return count;
}

// Where lines end: at an LF, and with cr also at a CR-LF or a lone CR. A CR
// that is the last byte read ends its line, and an LF read next is then
// passed over as the rest of that line end.
struct line_ends {
    bool cr;

    // The first stretch that find and find_last search with cr, about a
    // short line's worth.
    static constexpr std::size_t first_stretch = 64;

    // Returns where the first line end in text from from on starts, or npos.
    // With cr, each of the two bytes is looked for with memchr
    // (find_first_of would take a call for every byte), in stretches that
    // double: the next LF may lie far past a lone CR, and a search to it
    // would cost each line of a lone-CR input the rest of its chunk.
    std::size_t find(std::string_view text, std::size_t from) const
    {
        if (!cr)
            return text.find('\n', from);
        for (std::size_t stretch = first_stretch; from < text.size(); stretch *= 2) {
            const std::string_view part = text.substr(0, from + std::min(stretch, text.size() - from));
            const std::size_t lf = part.find('\n', from);
            const std::size_t at = part.substr(0, lf == npos ? part.size() : lf).find('\r', from);
            if (at != npos || lf != npos)
                return at != npos ? at : lf;
            from = part.size();
        }
        return npos;
    }

    // Returns where the last line end in text from from on that starts
    // before before starts, or npos; searched backwards as find searches.
    std::size_t find_last(std::string_view text, std::size_t from, std::size_t before) const
    {
        if (!cr) {
            const std::size_t lf = before > from ? text.rfind('\n', before - 1) : npos;
            return lf != npos && lf >= from ? lf : npos;
        }
        for (std::size_t stretch = first_stretch; before > from; stretch *= 2) {
            const std::size_t start = before - std::min(stretch, before - from);
            const std::string_view part = text.substr(start, before - start);
            const std::size_t lf = part.rfind('\n');
            const std::size_t after = lf == npos ? 0 : lf + 1;
            const std::size_t at = part.substr(after).rfind('\r');
            if (at != npos || lf != npos)
                return start + (at != npos ? after + at : lf);
            before = start;
        }
        return npos;
    }

    // Returns how many bytes the line end at at takes: 2 for a CR-LF.
    static std::size_t size(std::string_view text, std::size_t at)
    {
        return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    }

    // Returns where the text after the line end at at starts, past it: or
    // the end of text, where at is.
    static std::size_t past(std::string_view text, std::size_t at)
    {
        return at < text.size() ? at + size(text, at) : at;
    }

    // Returns how many line ends the whole lines of text hold.
    unsigned long count(std::string_view text) const
    {
        unsigned long lines = count_byte(text, '\n');
        // A CR-LF is one line end: its CR is not counted. Counted as the
        // LFs are, not found one by one, which costs a call for each line of
        // a lone-CR or CR-LF input.
        if (cr && text.find('\r') != npos)
            lines += count_byte(text, '\r') - count_byte<'\n'>(text, '\r');
        return lines;
    }
};

}

#endif
