// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <system_error>

#include "diagnostics.h"
#include "number.h"

namespace table {

namespace {

// How much of a field a message shows.
constexpr std::size_t shown_bytes = 80;

// Some Windows editors start a UTF-8 file with these bytes; they are no part
// of the first field.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

using detail::is_blank;
using detail::write_result;
using detail::write_result_tail;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether line holds nothing but blanks and separators: separator, or where
// it is not settled yet (0) any that could become one.
bool is_empty_row(std::string_view line, char separator)
{
    return std::all_of(line.begin(), line.end(), [separator](char c) {
        return is_blank(c) || c == separator || (separator == 0 && (c == ';' || c == ','));
    });
}

bool is_comment(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first != line.npos && line[first] == '#';
}

// Whether text begins as a number does: an optional sign, then a digit, or a
// point or a comma followed by a digit. No field of a header does.
bool begins_like_number(std::string_view text)
{
    std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i < text.size() && (text[i] == '.' || text[i] == ','))
        ++i;
    return i < text.size() && is_digit(text[i]);
}

// Whether text, which the dialogue's reading refuses as a number, is one
// all the same, only beyond single-precision range: a digit or a point after
// the optional sign, and the whole of it a floating-point number in double
// precision, within range or not. The reading refuses a whole token for no
// other reason than its range.
bool is_beyond_range(std::string_view text)
{
    const char* first = text.data();
    const char* const last = first + text.size();
    if (first != last && (*first == '+' || *first == '-'))
        ++first;
    if (first == last || !(is_digit(*first) || *first == '.'))
        return false;
    double value;
    const auto read = std::from_chars(first, last, value);
    return read.ptr == last && (read.ec == std::errc() || read.ec == std::errc::result_out_of_range);
}

// Reads text with a point as its mark.
reading read_plain(std::string_view text, float& value)
{
    if (parse_float(text, value))
        return reading::number;
    return is_beyond_range(text) ? reading::beyond : reading::not_number;
}

bool reads_as_number(std::string_view text, char mark)
{
    float value;
    char seen;
    const reading how = read_number(text, mark, value, seen);
    return how == reading::number || how == reading::beyond;
}

std::string count_of(std::size_t count, const char* what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

void put(verdict& verdict, std::string_view text)
{
    const std::size_t room = verdict.tail.size() - verdict.tail_size;
    const std::size_t size = std::min(text.size(), room);
    std::memcpy(verdict.tail.data() + verdict.tail_size, text.data(), size);
    verdict.tail_size += size;
}

// The separator written before the last field in append mode: the input's,
// a blank for runs of blanks, and a comma where the input has not shown one.
char appended_separator(const format& format)
{
    return format.separator == 0 ? ',' : format.separator;
}

// Ends a verdict that gives no result: the separator in append mode, and the
// newline; and the message.
void refuse(verdict& verdict, const settings& settings, std::string_view input, unsigned long number,
            const std::string& what)
{
    verdict.tail_size = 0;
    if (settings.append) {
        const char separator = appended_separator(verdict.next);
        put(verdict, std::string_view(&separator, 1));
    }
    put(verdict, "\n");
    verdict.message = place(input, number) + " " + what;
}

// The message for a field that is no number.
std::string why_no_number(reading how, std::size_t index, const field& field, const format& format)
{
    const std::string named = "field " + std::to_string(index);
    const std::string shown = named + " ('" + diagnostics::printable(field.unquoted(), shown_bytes) + "')";
    switch (how) {
    case reading::empty:
        return named + " is empty";
    case reading::beyond:
        return shown + " is beyond single precision";
    case reading::other_mark:
        if (format.separator != ';')
            return shown + " has a decimal comma, which only an input separated by ';' may have";
        return shown +
            (format.mark == ',' ? " has a decimal point, but the decimal mark is a comma"
                                : " has a decimal comma, but the decimal mark is a point") +
            " as on line " + std::to_string(format.mark_line);
    default:
        return shown + " is not a number";
    }
}

void put_result(verdict& verdict, float value, char mark)
{
    char text[number_chars];
    put(verdict, std::string_view(text, static_cast<std::size_t>(write_result(text, value, mark) - text)));
}

// The fields a line must have for its numbers: up to the last one listed,
// or as many as the calculation takes.
std::size_t fields_needed(const settings& settings)
{
    if (settings.listed[0] != 0)
        return *std::max_element(settings.listed.begin(), settings.listed.end());
    return std::min(settings.calculation->numbers, max_numbers);
}

// Whether text, a label's field, cannot read as a number whatever the mark:
// every number begins with a digit, a sign, a point or a comma.
bool plainly_label(std::string_view text)
{
    if (text.empty())
        return true;
    const char c = text.front();
    return !is_digit(c) && c != '+' && c != '-' && c != '.' && c != ',';
}

}

std::string field::unquoted() const
{
    std::string read(text);
    if (doubled) {
        std::size_t at = 0;
        while ((at = read.find("\"\"", at)) != read.npos)
            read.erase(at++, 1);
    }
    return read;
}

fields::fields(std::string_view line, char separator)
    : line_(line)
    , separator_(separator)
{
    // Blanks at the ends separate nothing.
    if (separator_ == ' ') {
        while (!line_.empty() && is_blank(line_.back()))
            line_.remove_suffix(1);
    }
}

bool fields::read(field& next)
{
    if (done_)
        return false;
    const auto blank = [this](char c) { return is_blank(c) && c != separator_; };
    const auto separates = [this](char c) { return separator_ == ' ' ? is_blank(c) : c == separator_; };
    while (at_ < line_.size() && (blank(line_[at_]) || (separator_ == ' ' && is_blank(line_[at_]))))
        ++at_;
    next = field{};
    if (at_ < line_.size() && line_[at_] == '"') {
        next.quoted = true;
        const std::size_t start = at_ + 1;
        std::size_t close = start;
        for (;;) {
            close = line_.find('"', close);
            if (close == line_.npos) {
                fault_ = fault::open_quote;
                done_ = true;
                return false;
            }
            if (close + 1 < line_.size() && line_[close + 1] == '"') {
                next.doubled = true;
                close += 2;
                continue;
            }
            break;
        }
        next.text = line_.substr(start, close - start);
        at_ = close + 1;
        if (at_ == line_.size()) {
            done_ = true;
            return true;
        }
        if (separator_ != ' ') {
            while (at_ < line_.size() && blank(line_[at_]))
                ++at_;
        }
        if (at_ == line_.size()) {
            done_ = true;
        } else if (separates(line_[at_])) {
            ++at_;
        } else {
            fault_ = fault::after_quote;
            done_ = true;
            return false;
        }
        return true;
    }
    std::size_t end = at_;
    if (separator_ == ' ') {
        while (end < line_.size() && !is_blank(line_[end]))
            ++end;
    } else {
        end = std::min(line_.find(separator_, at_), line_.size());
    }
    std::size_t last = end;
    while (last > at_ && blank(line_[last - 1]))
        --last;
    next.text = line_.substr(at_, last - at_);
    if (end == line_.size())
        done_ = true;
    at_ = end + 1;
    return true;
}

char separator_of(std::string_view line)
{
    // A quote opens a quoted field only where a field may start, as fields
    // reads it: at the start of the line, or after a blank or a character
    // that may separate. Inside a field it is data, and quotes nothing.
    bool quoted = false, comma = false, tab = false, field_start = true;
    bool closed = false; // the last byte closed a quote, so a quote next is a doubled one
    for (const char c : line) {
        if (c == '\t')
            tab = true;
        if (c == '"' && (quoted || closed || field_start)) {
            closed = quoted;
            quoted = !quoted;
            field_start = false;
            continue;
        }
        closed = false;
        if (quoted)
            continue;
        if (c == ';')
            return ';';
        comma = comma || c == ',';
        field_start = is_blank(c) || c == ',';
    }
    return comma ? ',' : tab ? '\t' : ' ';
}

reading read_number(std::string_view text, char mark, float& value, char& seen)
{
    seen = 0;
    if (text.empty())
        return reading::empty;
    // Most numbers have a point or no mark at all, and read at once.
    if (parse_float(text, value)) {
        if (mark != '.' && text.find('.') != text.npos) {
            if (mark == ',')
                return reading::other_mark;
            seen = '.';
        }
        return reading::number;
    }
    const std::size_t comma = text.find(',');
    if (comma == text.npos)
        return is_beyond_range(text) ? reading::beyond : reading::not_number;
    if (text.find('.') != text.npos || text.find(',', comma + 1) != text.npos)
        return reading::not_number;
    std::string with_point(text);
    with_point[comma] = '.';
    float number;
    const reading how = read_plain(with_point, number);
    if (how == reading::not_number)
        return how;
    if (mark == '.')
        return reading::other_mark;
    if (how == reading::number)
        value = number;
    if (mark == 0)
        seen = ',';
    return how;
}

// The byte order marks of UTF-16, little-endian and big-endian.
constexpr std::array<std::string_view, 2> utf16_marks{"\xFF\xFE", "\xFE\xFF"};

bool utf16(std::string_view start)
{
    return std::ranges::any_of(utf16_marks, [start](std::string_view mark) { return start.starts_with(mark); });
}

bool may_begin_utf16(std::string_view start)
{
    return start.size() == 1 &&
        std::ranges::any_of(utf16_marks, [start](std::string_view mark) { return mark.starts_with(start); });
}

std::string place(std::string_view input, unsigned long number)
{
    if (input.empty())
        return "line " + std::to_string(number) + ":";
    return diagnostics::printable(input, shown_bytes) + ":" + std::to_string(number) + ":";
}

verdict too_long(unsigned long number, const format& format, std::string_view input, const settings& settings)
{
    verdict verdict;
    verdict.next = format;
    refuse(verdict, settings, input, number, "longer than " + std::to_string(line_limit) + " bytes");
    return verdict;
}

namespace {

// Judges line as judge does, into verdict, whose next is format. (One
// verdict for every way out, so that it is built in place.)
void decide(verdict& verdict, std::string_view line, unsigned long number, const format& format,
            std::string_view input, const settings& settings)
{
    std::string_view text = line;
    if (number == 1 && text.starts_with(byte_order_mark))
        text.remove_prefix(byte_order_mark.size());
    if (is_empty_row(text, format.separator) || is_comment(text)) {
        put(verdict, "\n");
        return;
    }

    // The first line that is neither settles the separator, and may be a
    // header.
    const bool first = format.separator == 0;
    const char separator = first ? separator_of(text) : format.separator;
    verdict.next.separator = separator;
    bool header = first && text.find('\0') == text.npos;

    const calculation& calculation = *settings.calculation;
    const std::size_t wanted = std::min(calculation.numbers, max_numbers);
    const bool listed = settings.listed[0] != 0;
    const std::size_t needed = fields_needed(settings);
    // A label in a ';' input must not read as a number with either mark:
    // '6.371' where the mark is a comma could be a grouped 6371.
    const char label_mark = separator == ';' ? 0 : '.';

    // The fields that hold the numbers: those listed, or the last ones of the
    // line, kept in turn in a ring as the line is read; a field that leaves
    // the ring is a label, and must not read as a number.
    std::array<field, max_numbers> held{};
    std::size_t count = 0;
    std::size_t slot = 0; // where the ring takes the next field
    std::size_t labels_as_numbers = 0;
    fields reader(text, separator);
    field next;
    while (reader.read(next)) {
        ++count;
        header = header && !begins_like_number(next.text);
        if (listed) {
            for (std::size_t i = 0; i < wanted; ++i) {
                if (settings.listed[i] == count)
                    held[i] = next;
            }
        } else {
            if (count > wanted && reads_as_number(held[slot].text, label_mark))
                ++labels_as_numbers;
            held[slot] = next;
            slot = slot + 1 == wanted ? 0 : slot + 1;
        }
    }
    if (reader.problem() != fields::fault::none) {
        const std::string field = "field " + std::to_string(count + 1);
        return refuse(verdict, settings, input, number,
                      field +
                          (reader.problem() == fields::fault::open_quote ? " has a quote left open at the line end"
                                                                         : " has text after its closing quote"));
    }

    if (header) {
        if (settings.append)
            put(verdict, std::string_view(&separator, 1));
        put(verdict, calculation.result_name);
        put(verdict, "\n");
        verdict.next.fields = count;
        verdict.next.fields_line = number;
        return;
    }
    if (format.fields != 0 && count != format.fields)
        return refuse(verdict, settings, input, number,
                      count_of(count, "field") + ", expected " + std::to_string(format.fields) + " as on line " +
                          std::to_string(format.fields_line));
    if (count < needed)
        return refuse(verdict, settings, input, number,
                      count_of(count, "field") + ", expected at least " + std::to_string(needed));

    float numbers[max_numbers];
    // The ring's oldest field, where it would take the next one, is the
    // first number.
    std::size_t oldest = slot;
    for (std::size_t i = 0; i < wanted; ++i) {
        const field& field = listed ? held[i] : held[oldest];
        oldest = oldest + 1 == wanted ? 0 : oldest + 1;
        const std::size_t index = listed ? settings.listed[i] : count - wanted + 1 + i;
        const char mark = separator == ';' ? verdict.next.mark : '.';
        char seen = 0;
        const reading how = field.doubled ? reading::not_number : read_number(field.text, mark, numbers[i], seen);
        if (how != reading::number)
            return refuse(verdict, settings, input, number, why_no_number(how, index, field, verdict.next));
        if (separator == ';' && verdict.next.mark == 0 && seen != 0) {
            verdict.next.mark = seen;
            verdict.next.mark_line = number;
        }
    }
    if (labels_as_numbers > 0)
        return refuse(verdict, settings, input, number,
                      count_of(labels_as_numbers + wanted, "number") + ", expected " + std::to_string(wanted));

    float result = 0;
    if (const char* impossible = calculation.compute(numbers, result))
        return refuse(verdict, settings, input, number, impossible);
    if (settings.append)
        put(verdict, std::string_view(&separator, 1));
    put_result(verdict, result, separator == ';' && verdict.next.mark == ',' ? ',' : '.');
    put(verdict, "\n");
    if (verdict.next.fields == 0) {
        verdict.next.fields = count;
        verdict.next.fields_line = number;
    }
}

}

verdict judge(std::string_view line, unsigned long number, const format& format, std::string_view input,
              const settings& settings)
{
    verdict verdict;
    verdict.next = format;
    decide(verdict, line, number, format, input, settings);
    return verdict;
}

quick_plan plan_quickly(const format& format, const settings& settings)
{
    quick_plan plan;
    const std::size_t wanted = settings.calculation->numbers;
    const bool listed = settings.listed[0] != 0;
    const std::size_t needed = fields_needed(settings);
    plan.separator = format.separator;
    plan.mark = format.separator == ';' ? format.mark : '.';
    // Where a line must have more fields than it may, every line is bad.
    if (plan.separator == 0 || plan.mark == 0 || format.fields < needed || format.fields > quick_fields ||
        wanted > max_numbers)
        return plan;
    plan.calculation = settings.calculation;
    plan.append = settings.append;
    plan.fields = format.fields;
    for (std::size_t i = 0; i < wanted; ++i) {
        const std::size_t field = listed ? settings.listed[i] - 1 : format.fields - wanted + i;
        plan.roles[field].numbers |= 1U << i;
    }
    for (std::size_t field = 0; !listed && field < format.fields - wanted; ++field)
        plan.roles[field].label = true;
    plan.numbers_only = plan.calculation->judge_numbers_only != nullptr && plan.separator == ' ' &&
        plan.fields == wanted;
    for (std::size_t field = 0; field < plan.fields; ++field)
        plan.numbers_only = plan.numbers_only && plan.roles[field].numbers == 1U << field;
    return plan;
}

namespace {

// Reads the numbers of line into numbers, each from the field plan gives
// it, where line is of the kind judge_quickly judges; where line_end_follows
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

// judge_quickly, and where line_end_follows is true its twin for a line that
// its line end follows in memory, which judge_lines_by_fields takes.
template <bool line_end_follows> std::size_t judge_plainly(std::string_view line, const quick_plan& plan, char* tail)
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

std::size_t judge_quickly(std::string_view line, const quick_plan& plan, char* tail)
{
    return judge_plainly<false>(line, plan, tail);
}

judged_run detail::judge_lines_by_fields(std::string_view text, const quick_plan& plan, char* out, std::size_t room)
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
        const std::size_t tail = judge_plainly<true>(rest.substr(0, size), plan, at + copied);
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
