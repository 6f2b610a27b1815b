// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The quick judge: lines of the kind most lines of a catalogue are, judged
// with no copy and no message, where the general rules (rules.cpp) would
// give the same bytes, and such lines but for a result the calculation
// refuses, with the message the general rules give; any other line is
// declined, for judge to decide.

#include "table.h"

#include <cstring>
#include <string>

#include "number.h"

namespace table {

using detail::is_blank;
using detail::write_result_tail;

namespace {

std::size_t judge_one(std::string_view line, const quick_plan& plan, char* tail)
{
    if (plan.calculation == nullptr)
        return 0;
    float numbers[max_numbers];
    float result = 0;
    const char* const end = line.data() + line.size();
    if (detail::read_fields<false>(line.data(), end, end, plan, numbers) != end ||
        plan.calculation->compute(numbers, result) != nullptr)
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
    plan.numbers_only = plan.calculation->quick_run != nullptr && plan.separator == ' ' && plan.fields == wanted;
    for (std::size_t field = 0; field < plan.fields; ++field)
        plan.numbers_only = plan.numbers_only && plan.roles[field].numbers == 1U << field;
    return plan;
}

std::size_t judge_quick(std::string_view line, const quick_plan& plan, char* tail)
{
    return judge_one(line, plan, tail);
}

std::size_t refuse_quickly(std::string_view line, unsigned long number, std::string_view input,
                           const quick_plan& plan, char* tail, std::string& message)
{
    if (plan.calculation == nullptr)
        return 0;
    const calculation& calculation = *plan.calculation;
    // The reading sets every number the plan takes; set here as well, for
    // the static analysis, which cannot tell.
    float numbers[max_numbers]{};
    float result = 0;
    const char* const end = line.data() + line.size();
    if (detail::read_fields<false>(line.data(), end, end, plan, numbers) != end)
        return 0;
    // A wrong choice has a message of its own, said before the calculation's.
    if (calculation.choice_hint != nullptr && numbers[0] != 1 && numbers[0] != 2 && numbers[0] != 3)
        return 0;
    const char* const why = calculation.compute(numbers, result);
    if (why == nullptr)
        return 0;
    const std::string where = place(input, number);
    message.reserve(where.size() + 1 + std::strlen(why));
    message.append(where).append(" ").append(why);
    char* at = tail;
    if (plan.append)
        *at++ = plan.separator;
    *at++ = '\n';
    return static_cast<std::size_t>(at - tail);
}

}
