// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The inline part of table.h, not an interface of its own: the judge of
// lines of numbers alone, which calculation_of builds into each
// calculation's own code with the number reader and the calculation's
// compute, so that a line of a catalogue takes no call for each number nor
// one through a pointer for its result (7 to 9 % fewer instructions a line
// of the benchmark's catalogues). What is in table::detail is for table.h's
// functions alone.
#ifndef TABLE_INLINE_H
#define TABLE_INLINE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "number.h"

namespace table {

namespace detail {

// Writes value as the dialogue writes a result, but with mark as its decimal
// mark, and an infinity as inf or -inf on every platform, into the
// number_chars characters from out on; returns the end of what it wrote.
inline char* write_result(char* out, float value, char mark)
{
    if (std::isinf(value)) {
        const std::string_view spelling = value < 0 ? "-inf" : "inf";
        return std::copy(spelling.begin(), spelling.end(), out);
    }
    char* const end = format_number(out, value);
    if (mark == ',')
        std::replace(out, end, '.', ',');
    return end;
}

// Writes the tail of a line whose numbers have been read, and returns its
// size; or returns 0 where compute refuses them. Inlined into every quick
// judge: called, it cost 22 more instructions a line, 3 % of them, and
// where compute is known it is built in too.
[[gnu::always_inline]] inline std::size_t write_tail(const float* numbers, const quick_plan& plan, char* tail,
                                                     compute_function compute)
{
    float result = 0;
    if (compute(numbers, result) != nullptr)
        return 0;
    char* out = tail;
    if (plan.append)
        *out++ = plan.separator;
    out = write_result(out, result, plan.mark);
    *out++ = '\n';
    return static_cast<std::size_t>(out - tail);
}

// Returns whether c is a blank as a line's fields are trimmed of blanks.
inline bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads a line's numbers into numbers, from p on, where plan is
// numbers_only and a line end follows the line in memory: it stops every
// run of blanks, the last one's included, and every number. Returns where
// the line's numbers and the blanks after them end, where a line end must
// then be; or returns nullptr where the fields are not plan.fields plainly
// written numbers with blanks around them, and the general rules then
// decide.
inline const char* read_numbers_to_line_end(const char* p, const quick_plan& plan, float* numbers)
{
    for (std::size_t field = 0; field < plan.fields; ++field) {
        while (is_blank(*p))
            ++p;
        const std::size_t taken = read_float_before_line_end(p, plan.mark, numbers[field]);
        if (taken == 0)
            return nullptr;
        p += taken;
        if (!is_blank(*p) && *p != '\n' && *p != '\r')
            return nullptr;
    }
    while (is_blank(*p))
        ++p;
    return p;
}

// judge_next_line for a numbers_only plan whose calculation's compute is
// compute. The numbers alone, blanks between them, are read with no look
// for a comment, a quote or a name: none of them reads as a number, and a
// line with one is left to the general rules all the same.
template <compute_function compute>
judged_line judge_numbers_only(std::string_view text, const quick_plan& plan, char* tail)
{
    judged_line judged;
    float numbers[max_numbers];
    const char* const end = read_numbers_to_line_end(text.data(), plan, numbers);
    if (end == nullptr)
        return judged;
    // A CR before the LF is part of the line end; any other CR ends a line
    // where CRs do, or belongs to it, and the general rules decide either.
    const auto size = static_cast<std::size_t>(end - text.data());
    const std::size_t line_end = *end == '\n' ? 1 : *end == '\r' && end[1] == '\n' ? 2 : 0;
    if (line_end == 0 || size > line_limit)
        return judged;
    judged.tail = write_tail(numbers, plan, tail, compute);
    if (judged.tail != 0) {
        judged.line = size;
        judged.taken = size + line_end;
    }
    return judged;
}

// judge_next_line for a plan that is not numbers_only.
judged_line judge_next_line_by_fields(std::string_view text, const quick_plan& plan, char* tail);

}

inline judged_line judge_next_line(std::string_view text, const quick_plan& plan, char* tail)
{
    if (plan.calculation == nullptr)
        return {};
    return plan.numbers_only ? plan.calculation->judge_numbers_only(text, plan, tail)
                             : detail::judge_next_line_by_fields(text, plan, tail);
}

template <compute_function compute>
constexpr calculation calculation_of(std::size_t numbers, const char* result_name)
{
    return {numbers, result_name, compute, detail::judge_numbers_only<compute>};
}

}

#endif
