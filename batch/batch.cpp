// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "batch.h"

#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "console.h"
#include "diagnostics.h"
#include "number.h"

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

}

int run(std::istream& in, std::ostream& out, const calculation& calculation)
{
    // Room for the longest line, a CR before its LF, and the terminating NUL
    // that getline writes.
    char buffer[line_limit + 2];
    bool all_good = true;
    bool header_possible = true;
    for (unsigned long line_number = 1;; ++line_number) {
        in.getline(buffer, sizeof buffer);
        // The input stops short, maybe inside a line, once standard output
        // cannot be written: nothing more is judged.
        if (!out)
            break;
        std::size_t length = static_cast<std::size_t>(in.gcount());
        if (in.eof() && length == 0)
            break;
        bool too_long = false;
        if (in.fail()) {
            // More than fits before the line end: passed over without being
            // held, however long it is.
            in.clear();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            too_long = true;
        } else if (!in.eof()) {
            --length; // the LF, counted but not stored
        }
        std::string_view line(buffer, length);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (too_long || line.size() > line_limit) {
            diagnostics::complain(calculation.program,
                                  "line " + std::to_string(line_number) + ": longer than " +
                                      std::to_string(line_limit) + " bytes");
            all_good = false;
            header_possible = false;
            continue;
        }

        const std::size_t first = skip_space(line, 0);
        if (first == line.size() || line[first] == '#')
            continue;
        float numbers[max_fields];
        const fields found = split(line, calculation.fields, header_possible, numbers);
        if (header_possible && !found.any_number) {
            header_possible = false;
            continue;
        }
        header_possible = false;
        if (found.count != calculation.fields || !found.all_numbers) {
            diagnostics::complain(calculation.program,
                                  "line " + std::to_string(line_number) + ": expected " + calculation.expected +
                                      ": " + diagnostics::printable(line, shown_bytes));
            all_good = false;
            continue;
        }
        char result[number_chars + 1];
        char* end = format_number(result, calculation.compute(numbers));
        *end++ = '\n';
        // Straight into the buffer, which is all the stream would do.
        if (out.rdbuf()->sputn(result, end - result) != end - result) {
            out.setstate(std::ios_base::badbit);
            break;
        }
    }
    out.flush();
    const int status = console::finish(calculation.program);
    return status != 0 ? status : all_good ? 0 : 1;
}

}
