// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The inline part of table.h, not an interface of its own: the quick judge's
// run over lines of numbers alone, which calculation_of builds into each
// calculation's own code with the number reader and the calculation's
// compute, so that a run of a catalogue's lines takes no call for each
// number nor one through a pointer for each result or line. What is in
// table::detail is for table's own files alone.
#ifndef TABLE_QUICK_INLINE_H
#define TABLE_QUICK_INLINE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "number.h"

namespace table {

namespace detail {

// Writes value as the dialogue writes a result, but with mark as its decimal
// mark, into the number_chars characters from out on; returns the end of
// what it wrote.
inline char* write_result(char* out, float value, char mark)
{
    char* const end = number::format_number(out, value);
    if (mark == ',')
        std::replace(out, end, '.', ',');
    return end;
}

// Writes from tail on the tail of a line whose result is result: the
// separator in append mode, the result and a newline; returns the end.
inline char* write_result_tail(char* tail, float result, const quick_plan& plan)
{
    if (plan.append)
        *tail++ = plan.separator;
    tail = write_result(tail, result, plan.mark);
    *tail++ = '\n';
    return tail;
}

// Whether text, a label's field, cannot read as a number whatever the mark:
// every number begins with a digit, a sign, a point or a comma.
inline bool plainly_label(std::string_view text)
{
    if (text.empty())
        return true;
    const char c = text.front();
    return !number::is_digit(c) && c != '+' && c != '-' && c != '.' && c != ',';
}

// Reads the numbers of the line from p on into numbers, each from the field
// plan gives it, where the line is of the kind judge_quick judges. Where
// line_end_follows is false, the line ends at end; where it is true, end is
// not looked at, and the line ends at its first LF or CR, which no field of
// such a line holds, so that the line is read once, with no search for its
// end first, and any byte before readable_end may be read. Returns where
// the line ends, or nullptr where it is not sure, and the general rules
// then decide.
template <bool line_end_follows>
inline const char* read_fields(const char* p, const char* end, const char* readable_end, const quick_plan& plan,
                               float* numbers)
{
    const auto at_end = [=](const char* at) {
        if constexpr (line_end_follows)
            return *at == '\n' || *at == '\r';
        else
            return at == end;
    };
    const char separator = plan.separator;
    // A comment's first byte that is not blank is a '#'; most lines start
    // with what is not blank. In a tab input a tab is no blank there.
    if (!at_end(p) && (*p == '#' || is_blank(*p))) {
        const char* first = p;
        while (!at_end(first) && (*first == ' ' || (*first == '\t' && separator != '\t')))
            ++first;
        if (!at_end(first) && *first == '#')
            return nullptr;
    }

    // The fields as fields reads them where none is quoted: between
    // separators (any run of blanks, for ' '), with the blanks around them
    // trimmed. A number is read where its field starts, and must end where
    // the field does: no separator can continue a number written plainly.
    const bool blanks_separate = separator == ' ';
    const auto blank = [separator](char c) { return is_blank(c) && c != separator; };
    const auto separates = [separator, blanks_separate](char c) {
        return blanks_separate ? is_blank(c) : c == separator;
    };
    for (std::size_t field = 0; field < plan.fields; ++field) {
        while (!at_end(p) && (blanks_separate ? is_blank(*p) : blank(*p)))
            ++p;
        if ((blanks_separate && at_end(p)) || (!at_end(p) && *p == '"'))
            return nullptr;
        const quick_plan::role role = plan.roles[field];
        if (role.numbers != 0) {
            float value;
            const std::size_t taken = line_end_follows
                ? number::read_float_before_line_end(p, readable_end, plan.mark, value)
                : number::read_float_quickly(std::string_view(p, static_cast<std::size_t>(end - p)), plan.mark,
                                             value);
            if (taken == 0)
                return nullptr;
            p += taken;
            for (std::size_t i = 0; i < max_numbers; ++i) {
                if (role.numbers >> i & 1U)
                    numbers[i] = value;
            }
            if (!blanks_separate) {
                while (!at_end(p) && blank(*p))
                    ++p;
            }
            if (!at_end(p) && !separates(*p))
                return nullptr;
        } else {
            // A CR ends a line where CRs do, and a NUL byte makes it a bad
            // one: the general rules decide either.
            const char* const start = p;
            while (!at_end(p) && !separates(*p) && *p != '\r' && *p != '\0')
                ++p;
            if (!at_end(p) && (*p == '\r' || *p == '\0'))
                return nullptr;
            if (role.label && !plainly_label(std::string_view(start, static_cast<std::size_t>(p - start))))
                return nullptr;
        }
        // Past the separator to the next field, which must be there.
        if (field + 1 < plan.fields) {
            if (at_end(p))
                return nullptr;
            p += !blanks_separate;
        }
    }
    // Nothing after the last field but blanks where they separate.
    while (blanks_separate && !at_end(p) && is_blank(*p))
        ++p;
    return at_end(p) ? p : nullptr;
}

// Whether c may follow a number in a line of numbers alone: a blank, or the
// line end's LF or CR. One test of a mask, not one for each, so that the
// blank after one number and the line end after the last are one branch,
// always taken the same way.
inline bool ends_field(char c)
{
    constexpr std::uint64_t ends = std::uint64_t(1) << ' ' | std::uint64_t(1) << '\t' | std::uint64_t(1) << '\n' |
        std::uint64_t(1) << '\r';
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && (ends >> byte & 1) != 0;
}

// Reads a line's numbers into numbers, from p on, where plan is
// numbers_only and a line end follows the line in memory: it stops every
// run of blanks, the last one's included, and every number. Returns where
// the line's numbers and the blanks after them end, where a line end must
// then be; or returns nullptr where the fields are not plan.fields plainly
// written numbers with blanks around them, and the general rules then
// decide. Any byte before readable_end may be read.
inline const char* read_numbers_to_line_end(const char* p, const char* readable_end, const quick_plan& plan,
                                            float* numbers)
{
    for (std::size_t field = 0; field < plan.fields; ++field) {
        while (is_blank(*p))
            ++p;
        // A lone digit, as the choice that starts each line of pacewell's
        // catalogues is, is read as the reader reads it, in fewer steps: no
        // byte up to a blank can go on with a number.
        std::size_t taken = 1;
        if (number::is_digit(p[0]) && static_cast<unsigned char>(p[1]) <= ' ')
            numbers[field] = static_cast<float>(p[0] - '0');
        else if ((taken = number::read_float_before_line_end(p, readable_end, plan.mark, numbers[field])) == 0)
            return nullptr;
        p += taken;
        if (!ends_field(*p))
            return nullptr;
    }
    while (is_blank(*p))
        ++p;
    return p;
}

// judge_quick_run for a plan whose calculation's compute is compute: its
// lines read as numbers alone where numbers_only, blanks between them, with
// no look for a comment, a quote or a name (none of them reads as a
// number, and a line with one is left to the general rules all the same),
// and else field by field. The whole run is one call, and each tail is
// written straight where it goes, not apart and then copied.
template <compute_function compute, bool numbers_only>
judged_run quick_lines(std::string_view text, const quick_plan& given, char* out, std::size_t room)
{
    // A copy of its own: any store through a char pointer, as of each
    // result, might change the caller's plan, which the compiler would then
    // read again for each line.
    const quick_plan plan = given;
    const char* line = text.data();
    const char* const text_end = line + text.size();
    char* at = out;
    unsigned long lines = 0;
    std::size_t wanted = 0;
    // A line's result is written once the next line is read, at the one
    // place every way round the loop and out of it passes, so from the
    // second turn on there is one to write: written at once, it would wait
    // for the formula's divisions, which the reading of the next line hides.
    float result = 0;
    // Each line's reading sets every number before the line is computed;
    // set once here as well, so that the compiler, which cannot tell, need
    // not warn.
    float numbers[max_numbers]{};
    for (;;) {
        const char* end = nullptr;
        if (line != text_end)
            end = numbers_only ? read_numbers_to_line_end(line, text_end, plan, numbers)
                               : read_fields<true>(line, nullptr, text_end, plan, numbers);
        // An LF, a CR-LF or a lone CR: every CR in text ends a line. A CR
        // that ends text is a line end of its own, whatever follows it in
        // memory.
        std::size_t size = 0;
        std::size_t line_end = 0;
        if (end != nullptr) {
            size = static_cast<std::size_t>(end - line);
            line_end = *end == '\n' ? 1 : *end == '\r' ? 1 + (end + 1 != text_end && end[1] == '\n') : 0;
        }
        if (lines != 0)
            at = write_result_tail(at, result, plan);
        if (line_end == 0 || size > line_limit)
            break;
        // Room is asked for only for a line the calculation takes: asked for
        // first, it would cost an input of refused lines a resize for each.
        if (compute(numbers, result) != nullptr)
            break;
        const std::size_t copied = plan.append ? size : 0;
        if (static_cast<std::size_t>(out + room - at) < copied + tail_chars) {
            wanted = copied + tail_chars;
            break;
        }
        if (copied != 0)
            std::memcpy(at, line, copied);
        at += copied;
        line = end + line_end;
        ++lines;
    }
    return {static_cast<std::size_t>(line - text.data()), static_cast<std::size_t>(at - out), lines, wanted};
}

// judge_quick_run for a calculation whose compute is compute.
template <compute_function compute>
judged_run quick_run(std::string_view text, const quick_plan& plan, char* out, std::size_t room)
{
    return plan.numbers_only ? quick_lines<compute, true>(text, plan, out, room)
                             : quick_lines<compute, false>(text, plan, out, room);
}

}

inline judged_run judge_quick_run(std::string_view text, const quick_plan& plan, char* out, std::size_t room)
{
    if (plan.calculation == nullptr || plan.calculation->quick_run == nullptr)
        return {};
    return plan.calculation->quick_run(text, plan, out, room);
}

template <compute_function compute>
constexpr calculation calculation_of(std::size_t numbers, const char* result_name,
                                     std::array<quantity, max_numbers> quantities, const char* choice_hint)
{
    return {numbers, result_name, compute, detail::quick_run<compute>, quantities, choice_hint};
}

}

#endif
