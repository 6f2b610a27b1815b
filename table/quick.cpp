// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The quick judge: lines of the kind most lines of a catalogue are, judged
// with no copy and no message, where the general rules (rules.cpp) would
// give the same bytes; any other line is declined, for judge to decide.

#include "table.h"

#include <cstring>

#include "number.h"

namespace table {

using detail::is_blank;
using detail::is_comment;
using detail::write_result_tail;

namespace {

// Whether text, a label's field, cannot read as a number whatever the mark:
// every number begins with a digit, a sign, a point or a comma.
bool plainly_label(std::string_view text)
{
    if (text.empty())
        return true;
    const char c = text.front();
    return !number_detail::is_digit(c) && c != '+' && c != '-' && c != '.' && c != ',';
}

// Reads the numbers of line into numbers, each from the field plan gives
// it, where line is of the kind judge_quick judges; where line_end_follows
// is true, line is followed in memory by its line end, and the numbers are
// read without a look at where it ends. Returns false where it is not sure,
// and the general rules then decide.
template <bool line_end_follows> bool read_fields(std::string_view line, const quick_plan& plan, float* numbers)
{
    const char* p = line.data();
    const char* const end = p + line.size();
    // A comment's first byte that is not blank is a '#'; most lines start
    // with what is not blank.
    if (p != end && (*p == '#' || (is_blank(*p) && is_comment(line))))
        return false;

    // The fields as fields reads them where none is quoted: between
    // separators (any run of blanks, for ' '), with the blanks around them
    // trimmed. A number is read where its field starts, and must end where
    // the field does: no separator can continue a number written plainly.
    const char separator = plan.separator;
    const bool blanks_separate = separator == ' ';
    const auto blank = [separator](char c) { return is_blank(c) && c != separator; };
    const auto separates = [separator, blanks_separate](char c) {
        return blanks_separate ? is_blank(c) : c == separator;
    };
    for (std::size_t field = 0; field < plan.fields; ++field) {
        while (p != end && (blanks_separate ? is_blank(*p) : blank(*p)))
            ++p;
        if ((blanks_separate && p == end) || (p != end && *p == '"'))
            return false;
        const quick_plan::role role = plan.roles[field];
        if (role.numbers != 0) {
            float value;
            const std::size_t taken = line_end_follows
                ? read_float_before_line_end(p, plan.mark, value)
                : read_float_quickly(std::string_view(p, static_cast<std::size_t>(end - p)), plan.mark, value);
            if (taken == 0)
                return false;
            p += taken;
            for (std::size_t i = 0; i < max_numbers; ++i) {
                if (role.numbers >> i & 1U)
                    numbers[i] = value;
            }
            if (!blanks_separate) {
                while (p != end && blank(*p))
                    ++p;
            }
            if (p != end && !separates(*p))
                return false;
        } else {
            const char* const start = p;
            while (p != end && !separates(*p) && *p != '\r')
                ++p;
            if (p != end && *p == '\r')
                return false;
            if (role.label && !plainly_label(std::string_view(start, static_cast<std::size_t>(p - start))))
                return false;
        }
        // Past the separator to the next field, which must be there.
        if (field + 1 < plan.fields) {
            if (p == end)
                return false;
            p += !blanks_separate;
        }
    }
    // Nothing after the last field but blanks where they separate.
    while (blanks_separate && p != end && is_blank(*p))
        ++p;
    return p == end;
}

// judge_quick on line, where line_end_follows says whether its line end
// follows it in memory, as in a run.
template <bool line_end_follows> std::size_t judge_one(std::string_view line, const quick_plan& plan, char* tail)
{
    if (plan.calculation == nullptr)
        return 0;
    float numbers[max_numbers];
    float result = 0;
    if (!read_fields<line_end_follows>(line, plan, numbers) || plan.calculation->compute(numbers, result) != nullptr)
        return 0;
    return static_cast<std::size_t>(write_result_tail(tail, result, plan) - tail);
}

}

quick_plan plan_quick(const format& format, const settings& settings)
{
    quick_plan plan;
    const std::size_t wanted = settings.calculation->numbers;
    const bool listed = lists_fields(settings);
    const std::size_t needed = detail::fields_needed(format, settings);
    plan.separator = format.separator;
    plan.mark = format.mark;
    // Where a line must have more fields than it may, every line is bad.
    // Only the general rules pass over the outer pipes of a line, and put
    // its result in before the closing one.
    if (plan.separator == 0 || plan.mark == 0 || format.refused || format.outer_pipes || format.fields < needed ||
        format.fields > quick_fields || wanted > max_numbers)
        return plan;
    plan.calculation = settings.calculation;
    plan.append = settings.append;
    plan.fields = format.fields;
    for (std::size_t i = 0; i < wanted; ++i) {
        const std::size_t field = listed ? format.listed[i] - 1 : format.fields - wanted + i;
        plan.roles[field].numbers |= 1U << i;
    }
    for (std::size_t field = 0; !listed && field < format.fields - wanted; ++field)
        plan.roles[field].label = true;
    plan.numbers_only = plan.calculation->quick_numbers_only != nullptr && plan.separator == ' ' &&
        plan.fields == wanted;
    for (std::size_t field = 0; field < plan.fields; ++field)
        plan.numbers_only = plan.numbers_only && plan.roles[field].numbers == 1U << field;
    return plan;
}

std::size_t judge_quick(std::string_view line, const quick_plan& plan, char* tail)
{
    return judge_one<false>(line, plan, tail);
}

judged_run detail::quick_run_by_fields(std::string_view text, const quick_plan& plan, char* out, std::size_t room)
{
    // Counted in locals, the judged_run filled at the end: any store through
    // a char pointer might change a judged_run in memory, which the compiler
    // would then load and store again for each line.
    std::size_t taken = 0;
    char* at = out;
    unsigned long lines = 0;
    std::size_t wanted = 0;
    while (taken < text.size()) {
        // A CR before the LF is part of the line end; any other CR ends a
        // line where CRs do, or belongs to it, and the general rules decide
        // either.
        const std::string_view rest = text.substr(taken);
        const std::size_t lf = rest.find('\n');
        const std::size_t size = lf - (lf != 0 && rest[lf - 1] == '\r');
        if (size > line_limit)
            break;
        const std::size_t copied = plan.append ? size : 0;
        if (static_cast<std::size_t>(out + room - at) < copied + tail_chars) {
            wanted = copied + tail_chars;
            break;
        }
        const std::size_t tail = judge_one<true>(rest.substr(0, size), plan, at + copied);
        if (tail == 0)
            break;
        if (copied != 0)
            std::memcpy(at, rest.data(), copied);
        at += copied + tail;
        taken += lf + 1;
        ++lines;
    }
    return {taken, static_cast<std::size_t>(at - out), lines, wanted};
}

}
