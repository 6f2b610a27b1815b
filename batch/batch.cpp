// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "batch.h"

#include <iostream>
#include <ostream>
#include <string>
#include <string_view>

#include "console.h"
#include "diagnostics.h"
#include "number.h"
#include "parallel.h"

namespace batch {

namespace {

// How much of a bad line a message shows.
constexpr std::size_t shown_bytes = 80;

std::size_t skip_space(std::string_view line, std::size_t i)
{
    while (i < line.size() && is_space(line[i]))
        ++i;
    return i;
}

// What the fields of one line came to.
struct fields {
    std::size_t count = 0; // fields found
    bool all_numbers = true;
    bool any_number = false;
};

// Splits line into fields at white space or at one comma with white space
// around it, and reads the first wanted of them into numbers. The others are
// only counted, and looked at for a number if a header is still possible.
fields split(std::string_view line, std::size_t wanted, bool header_possible, float* numbers)
{
    fields found;
    std::size_t i = skip_space(line, 0);
    for (;;) {
        // A number read from the field's start must reach its end.
        const std::size_t start = i;
        float scratch;
        float& value = found.count < wanted ? numbers[found.count] : scratch;
        std::size_t taken = 0;
        if (found.count < wanted || header_possible)
            taken = read_float(line.substr(start), value);
        i = start + taken;
        while (i < line.size() && !is_space(line[i]) && line[i] != ',')
            ++i;
        const bool number = taken > 0 && i == start + taken;
        found.all_numbers = found.all_numbers && number;
        found.any_number = found.any_number || number;
        ++found.count;
        i = skip_space(line, i);
        if (i == line.size())
            return found;
        if (line[i] == ',')
            i = skip_space(line, i + 1);
    }
}

// Appends the message for a bad line to messages, as diagnostics::complain
// writes it.
void complain(std::string& messages, std::string_view program, unsigned long number, std::string_view what)
{
    messages.append(program).append(": line ").append(std::to_string(number)).append(": ").append(what).append("\n");
}

// The lines of batch mode. Only the first line that is neither blank nor a
// comment may be a header; once it, or a line too long, has been seen, every
// line is judged alone.
class calculation_lines final : public parallel::lines {
public:
    explicit calculation_lines(const calculation& calculation)
        : calculation_(calculation)
    {
    }

    bool settle(std::string_view line, unsigned long number, std::string& out, std::string& messages) override
    {
        if (!header_possible_) {
            judge(line, number, out, messages);
            return true;
        }
        header_possible_ = !judge_line(line, number, true, out, messages);
        return !header_possible_;
    }

    void judge(std::string_view line, unsigned long number, std::string& out, std::string& messages) const override
    {
        judge_line(line, number, false, out, messages);
    }

    void long_line(std::string_view, unsigned long number, bool first, bool, std::string&,
                   std::string& messages) override
    {
        // Passed over without being held, however long it is.
        if (first)
            complain(messages, calculation_.program, number, too_long);
        header_possible_ = false;
    }

    void last(std::string_view line, unsigned long number, std::string& out, std::string& messages) override
    {
        settle(line, number, out, messages);
    }

private:
    // Judges one line, which may be a header if header_possible; returns
    // whether it was more than blank or a comment.
    bool judge_line(std::string_view line, unsigned long number, bool header_possible, std::string& out,
                    std::string& messages) const
    {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > line_limit) {
            complain(messages, calculation_.program, number, too_long);
            return true;
        }
        const std::size_t first = skip_space(line, 0);
        if (first == line.size() || line[first] == '#')
            return false;
        float numbers[max_fields];
        const fields found = split(line, calculation_.fields, header_possible, numbers);
        if (header_possible && !found.any_number)
            return true;
        if (found.count != calculation_.fields || !found.all_numbers) {
            complain(messages, calculation_.program, number,
                     std::string("expected ") + calculation_.expected + ": " +
                         diagnostics::printable(line, shown_bytes));
            return true;
        }
        char result[number_chars + 1];
        char* end = format_number(result, calculation_.compute(numbers));
        *end++ = '\n';
        out.append(result, end);
        return true;
    }

    const calculation& calculation_;
    const std::string too_long = "longer than " + std::to_string(line_limit) + " bytes";
    bool header_possible_ = true;
};

}

int run(std::istream& in, std::ostream& out, const calculation& calculation, unsigned jobs)
{
    calculation_lines lines(calculation);
    // A line one byte over the limit may still end in the CR of a CR-LF.
    const parallel::outcome outcome = parallel::run(*in.rdbuf(), *out.rdbuf(), *std::cerr.rdbuf(), lines,
                                                    {jobs, line_limit + 1, false});
    if (!outcome.written)
        out.setstate(std::ios_base::badbit);
    out.flush();
    const int status = console::finish(calculation.program);
    return status != 0 ? status : outcome.complained ? 1 : 0;
}

}
