// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The general rules of a line: what kind of line it is, its fields, its
// numbers and its result, and what the start of an input settles.

#include "table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <concepts>
#include <cstring>
#include <iterator>
#include <limits>

#include "diagnostics.h"
#include "number.h"
#include "utf8.h"

namespace table {

namespace {

using detail::is_blank;
using detail::write_result;
using diagnostics::quoted;
using diagnostics::shown_bytes;

// Whether line holds nothing but blanks and separators: separator, or where
// it is not settled yet (0) any that could become one.
bool is_empty_row(std::string_view line, char separator)
{
    return std::all_of(line.begin(), line.end(), [separator](char c) {
        return is_blank(c) || c == separator || (separator == 0 && (c == ';' || c == ',' || c == '|'));
    });
}

// Whether line is the rule row of a Markdown table, between its header and
// its rows, in a '|' input: pipes, hyphens, colons and blanks, a hyphen
// among them. No row of numbers is one.
bool is_rule_row(std::string_view line, char separator)
{
    return separator == '|' && line.find('-') != line.npos && line.find_first_not_of("|-: \t") == line.npos;
}

// The separator that text names where it is the line Excel writes first to
// say how fields are separated, as in "sep=;": one of those read (a blank
// for runs of blanks). Otherwise 0.
char excel_separator(std::string_view text)
{
    constexpr std::string_view marker = "sep=";
    if (text.size() != marker.size() + 1 || !text.starts_with(marker))
        return 0;
    return std::string_view(";,\t| ").find(text.back()) != std::string_view::npos ? text.back() : '\0';
}

// Whether text begins and ends with a pipe, blanks aside.
bool has_outer_pipes(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    return first != text.npos && text[first] == '|' && text[last] == '|';
}

// The position of the pipe that closes line, after which only blanks come,
// where it has one; else npos.
std::size_t closing_pipe(std::string_view line)
{
    const std::size_t last = line.find_last_not_of(" \t");
    return last != line.npos && line[last] == '|' ? last : line.npos;
}

// text without the pipes that open and close it, those that it has: they
// enclose its fields rather than separate them.
std::string_view within_outer_pipes(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first != text.npos && text[first] == '|')
        text.remove_prefix(first + 1);
    const std::size_t last = text.find_last_not_of(" \t");
    if (last != text.npos && text[last] == '|')
        text = text.substr(0, last);
    return text;
}

// Whether text begins as a number does: an optional sign, then a digit, or a
// point or a comma followed by a digit. No field of a header does.
bool begins_like_number(std::string_view text)
{
    std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i < text.size() && (text[i] == '.' || text[i] == ','))
        ++i;
    return i < text.size() && number::is_digit(text[i]);
}

bool reads_as_number(std::string_view text, char mark)
{
    float value;
    char seen;
    const reading how = read_number(text, mark, value, seen);
    return how == reading::number || how == reading::beyond;
}

// The parts a message is said in, appended one after another with no
// string made for each: text as it is, a count or a line's number in
// decimal, and a field as it reads, quoted as diagnostics::quoted shows it.
void append_to(std::string& message, std::string_view text)
{
    message.append(text);
}

template <std::unsigned_integral whole> void append_to(std::string& message, whole value)
{
    char digits[std::numeric_limits<whole>::digits10 + 1];
    char* first = std::end(digits);
    do
        *--first = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    message.append(first, static_cast<std::size_t>(std::end(digits) - first));
}

void append_to(std::string& message, const field& field)
{
    if (field.doubled)
        return diagnostics::append_quoted(message, field.unquoted());
    diagnostics::append_quoted(message, field.text);
}

template <class... part> void say(std::string& message, const part&... parts)
{
    (append_to(message, parts), ...);
}

std::string count_of(std::size_t count, const char* what)
{
    std::string counted;
    say(counted, count, " ", what, count == 1 ? "" : "s");
    return counted;
}

// Appends the place of line number of input to out, as place gives it.
void append_place(std::string& out, std::string_view input, unsigned long number)
{
    if (input.empty())
        return say(out, "line ", number, ":");
    diagnostics::append_printable(out, input, shown_bytes);
    say(out, ":", number, ":");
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

// Opens the last field of a tail in append mode: the separator, or where it
// goes in before the pipe that closes the line (verdict.kept), a pipe and a
// blank.
void open_last_field(verdict& verdict, const settings& settings)
{
    if (!settings.append)
        return;
    if (verdict.kept != std::string_view::npos)
        return put(verdict, "| ");
    const char separator = appended_separator(verdict.next);
    put(verdict, std::string_view(&separator, 1));
}

// Ends a tail: a blank before the closing pipe, where the last field goes in
// before one, and the newline.
void end_tail(verdict& verdict)
{
    put(verdict, verdict.kept != std::string_view::npos ? " \n" : "\n");
}

// Ends the verdict on a Markdown rule row: in append mode a rule under the
// result's column, before the closing pipe where the result goes there.
void put_rule(verdict& verdict, std::string_view line, const settings& settings)
{
    if (settings.append) {
        if (verdict.next.outer_pipes)
            verdict.kept = closing_pipe(line);
        put(verdict, "|---");
    }
    put(verdict, "\n");
}

// Room for most messages, taken at once rather than as a message grows.
constexpr std::size_t message_room = 128;

// Ends a verdict that gives no result: the separator in append mode, and the
// newline. Returns its message, begun with the place, for the caller to say
// what is wrong after it; or nullptr in an input refused as a whole, which
// has said so once.
std::string* refusal(verdict& verdict, const settings& settings, std::string_view input, unsigned long number)
{
    verdict.tail_size = 0;
    open_last_field(verdict, settings);
    end_tail(verdict);
    if (verdict.next.refused)
        return nullptr;
    verdict.message.clear();
    verdict.message.reserve(message_room);
    append_place(verdict.message, input, number);
    verdict.message += ' ';
    return &verdict.message;
}

// Ends a verdict that gives no result, as refusal does, with what is wrong
// said in parts.
template <class... part>
void refuse(verdict& verdict, const settings& settings, std::string_view input, unsigned long number,
            const part&... what)
{
    if (std::string* message = refusal(verdict, settings, input, number))
        say(*message, what...);
}

// Says in message why a field is no number.
void say_why_no_number(std::string& message, reading how, std::size_t index, const field& field,
                       const format& format, const settings& settings)
{
    if (how == reading::empty)
        return say(message, "field ", index, " is empty");
    say(message, "field ", index, " (", field, ")");
    switch (how) {
    case reading::beyond:
        return say(message, " is beyond single precision");
    case reading::other_mark: {
        const char* const has = format.mark == ',' ? " has a decimal point, but " : " has a decimal comma, but ";
        const char* const mark = format.mark == ',' ? "a comma" : "a point";
        if (settings.mark != 0)
            return say(message, has, "--decimal-mark gives ", mark);
        if (format.separator != ';')
            return say(message,
                       " has a decimal comma, which only an input separated by ';' or read with "
                       "--decimal-mark , may have");
        if (format.mark_line == 0)
            return say(message, has, "the decimal mark is ", mark, ", as no number before it showed one");
        return say(message, has, "the decimal mark is ", mark, " as on line ", format.mark_line);
    }
    default:
        return say(message, " is not a number");
    }
}

void put_result(verdict& verdict, float value, char mark)
{
    char text[number::number_chars];
    put(verdict, std::string_view(text, static_cast<std::size_t>(write_result(text, value, mark) - text)));
}

// What the fields of a line give: those that hold its numbers, how many
// there are, and what they tell of the line.
struct line_fields {
    std::array<field, max_numbers> numbers{}; // in the order the calculation takes them
    std::array<std::size_t, max_numbers> indexes{}; // each one's field number, from 1
    std::size_t count = 0;
    std::size_t labels_as_numbers = 0; // labels before the numbers that read as numbers
    bool header = false; // no field begins like a number
    fields::fault fault = fields::fault::none;
};

// Splits text into fields by separator and takes those that hold the
// numbers: those listed, or the last ones of the line, kept in turn in a ring
// as the line is read; a field that leaves the ring is a label, and must not
// read as a number. may_be_header says whether the line could be a header.
line_fields split(std::string_view text, char separator, bool may_be_header, const format& format,
                  const settings& settings)
{
    line_fields got;
    got.header = may_be_header;
    const std::size_t wanted = std::min(settings.calculation->numbers, max_numbers);
    const bool listed = lists_fields(settings);
    // A label in a ';' input must not read as a number with either mark:
    // '6.371' where the mark is a comma could be a grouped 6371.
    const char label_mark = separator == ';' ? 0 : '.';
    std::array<field, max_numbers> ring{};
    std::size_t slot = 0; // where the ring takes the next field
    fields reader(text, separator);
    field next;
    while (reader.read(next)) {
        ++got.count;
        got.header = got.header && !begins_like_number(next.text);
        if (listed) {
            for (std::size_t i = 0; i < wanted; ++i) {
                if (format.listed[i] == got.count)
                    got.numbers[i] = next;
            }
        } else {
            if (got.count > wanted && reads_as_number(ring[slot].text, label_mark))
                ++got.labels_as_numbers;
            ring[slot] = next;
            slot = slot + 1 == wanted ? 0 : slot + 1;
        }
    }
    got.fault = reader.problem();
    // The ring's oldest field, where it would take the next one, is the
    // first number.
    for (std::size_t i = 0; i < wanted; ++i) {
        if (!listed) {
            got.numbers[i] = ring[slot];
            slot = slot + 1 == wanted ? 0 : slot + 1;
        }
        got.indexes[i] = listed ? format.listed[i] : got.count - wanted + 1 + i;
    }
    return got;
}

// Whether text could be a whole number with its digits grouped in threes as
// well as a fraction: a sign maybe, 1 to 3 digits not beginning with 0, a
// point or a comma, exactly 3 digits, and no exponent, as "1.500" or
// "-12,371".
bool could_be_grouped(std::string_view text)
{
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    const std::size_t mark = text.find_first_of(".,");
    if (mark == text.npos || mark == 0 || mark > 3 || text[0] == '0' || text.size() - mark != 4)
        return false;
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(mark), number::is_digit) &&
        std::all_of(text.begin() + static_cast<std::ptrdiff_t>(mark) + 1, text.end(), number::is_digit);
}

// Settles the mark of a ';' input from the first of a line's numbers that
// shows one plainly, before any is read with it: one that could be grouped
// settles nothing.
void settle_mark(verdict& verdict, const line_fields& line, unsigned long number, const settings& settings)
{
    for (std::size_t i = 0; i < std::min(settings.calculation->numbers, max_numbers); ++i) {
        float value;
        char seen = 0;
        const field& field = line.numbers[i];
        if (!field.doubled && read_number(field.text, 0, value, seen) == reading::number && seen != 0 &&
            !could_be_grouped(field.text)) {
            verdict.next.mark = seen;
            verdict.next.mark_line = number;
            return;
        }
    }
}

// Reads the numbers of a line into numbers, with the mark verdict.next has,
// after settling the mark of a ';' input where a number shows it. Returns
// false where one is no number, after refusing the line; where the mark is
// still not settled, notes the first number that needs it.
bool read_numbers(verdict& verdict, const line_fields& line, float* numbers, unsigned long number,
                  std::string_view input, const settings& settings)
{
    if (verdict.next.mark == 0)
        settle_mark(verdict, line, number, settings);
    for (std::size_t i = 0; i < std::min(settings.calculation->numbers, max_numbers); ++i) {
        const field& field = line.numbers[i];
        char seen = 0;
        const reading how = field.doubled ? reading::not_number
                                          : read_number(field.text, verdict.next.mark, numbers[i], seen);
        if (how != reading::number) {
            std::string* const message = refusal(verdict, settings, input, number);
            if (message == nullptr)
                return false;
            say_why_no_number(*message, how, line.indexes[i], field, verdict.next, settings);
            // The first line read as numbers may show that the numbers are
            // not in the last fields, where a catalogue has columns after
            // them.
            if (how == reading::not_number && !verdict.next.data_begun && !lists_fields(settings) &&
                line.count > settings.calculation->numbers)
                say(*message, "; the numbers are taken from the last ",
                    count_of(settings.calculation->numbers, "field"), ", and --fields chooses others");
            return false;
        }
        if (seen != 0 && verdict.unclear.empty())
            verdict.unclear = field.text;
    }
    return true;
}

// The separator that the first line text fixes for its input. Where the
// command line makes the comma the decimal mark, a comma separates nothing.
char separator_by_marks(std::string_view text, const settings& settings)
{
    const char separator = separator_of(text);
    if (settings.mark != ',' || separator != ',')
        return separator;
    // A decimal comma stands between two digits; a comma beside anything
    // else separates, and the input is one the comma mark cannot serve.
    bool quoted = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        quoted = quoted != (text[at] == '"');
        if (!quoted && text[at] == ',' &&
            (at == 0 || at + 1 == text.size() || !number::is_digit(text[at - 1]) || !number::is_digit(text[at + 1])))
            return ',';
    }
    std::string marks_apart(text);
    std::replace(marks_apart.begin(), marks_apart.end(), ',', '.');
    return separator_of(marks_apart);
}

// Why an input is refused whose --fields names field needed, where its
// first line, the header or a line of numbers (what), has count fields.
std::string beyond_fields(std::size_t needed, const char* what, std::size_t count)
{
    return "--fields names field " + std::to_string(needed) + ", but the " + what + " has " +
        count_of(count, "field");
}

// Refuses the input as a whole at line number, with one message.
void refuse_input(verdict& verdict, const settings& settings, std::string_view input, unsigned long number,
                  std::string_view what)
{
    refuse(verdict, settings, input, number, what);
    verdict.next.refused = true;
}

// Finds the fields that the command line names in the header line text,
// into verdict.next.listed; returns why it cannot, or "".
std::string find_named(verdict& verdict, std::string_view text, const settings& settings)
{
    for (std::size_t i = 0; i < settings.calculation->numbers; ++i) {
        const std::string_view name = settings.listed_names[i];
        if (name.empty())
            continue;
        fields reader(text, verdict.next.separator);
        field next;
        std::size_t index = 0, found = 0;
        while (reader.read(next)) {
            ++index;
            if (next.unquoted() == name) {
                if (found != 0)
                    return "field name " + quoted(name) + " is in the header twice, as fields " +
                        std::to_string(found) + " and " + std::to_string(index);
                found = index;
            }
        }
        if (found == 0)
            return "no field named " + quoted(name) + " in the header";
        verdict.next.listed[i] = found;
    }
    const auto& listed = verdict.next.listed;
    for (std::size_t i = 0; lists_fields(settings) && i < settings.calculation->numbers; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (listed[i] == listed[j])
                return "--fields names field " + std::to_string(listed[i]) + " twice, by its name and its number";
        }
    }
    return "";
}

// Returns whether name, a header's field name, has a word that begins with
// one of the beginnings in foreign, separated by blanks. Words are split at
// anything but a letter and where a lower-case letter meets an upper-case
// one, as in "RadiusKm", and compared in any case.
bool names_other_quantity(std::string_view name, const char* foreign)
{
    if (foreign == nullptr)
        return false;
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (std::size_t at = 0; at < name.size();) {
        if (!letter(name[at])) {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < name.size() && letter(name[end]) &&
               !(std::islower(static_cast<unsigned char>(name[end - 1])) &&
                 std::isupper(static_cast<unsigned char>(name[end]))))
            ++end;
        std::string word;
        for (std::size_t i = at; i < end; ++i)
            word += lower(name[i]);
        const std::string_view beginnings(foreign);
        for (std::size_t from = 0; from < beginnings.size();) {
            std::size_t to = std::min(beginnings.find(' ', from), beginnings.size());
            if (to > from && word.starts_with(beginnings.substr(from, to - from)))
                return true;
            from = to + 1;
        }
        at = end;
    }
    return false;
}

// Where the header names the fields taken as the numbers as other
// quantities than they are taken for, as a radius taken as the mass,
// returns why; else "". Fields listed on the command line are taken as
// listed.
std::string mistaken_columns(const line_fields& header, const settings& settings)
{
    const calculation& calculation = *settings.calculation;
    if (lists_fields(settings) || header.count < calculation.numbers)
        return "";
    // Whether each number's field is named as another quantity than it is
    // taken as.
    std::array<bool, max_numbers> foreign{};
    std::string why = "the header's";
    std::string names;
    bool named = true; // whether each name can stand in a list of fields
    for (std::size_t i = 0; i < calculation.numbers; ++i) {
        const std::string name = header.numbers[i].unquoted();
        foreign[i] = names_other_quantity(name, calculation.quantities[i].foreign);
        why.append(i == 0                             ? ""
                       : i + 1 == calculation.numbers ? " and"
                                                      : ",")
            .append(" field ")
            .append(std::to_string(header.indexes[i]))
            .append(" (")
            .append(quoted(name))
            .append(") is taken as the ")
            .append(calculation.quantities[i].name != nullptr ? calculation.quantities[i].name : "number");
        // A name to type as it is, with no quote or blank for a shell.
        named = named && !name.empty() && name.find_first_of(",\"' ") == name.npos &&
            name == diagnostics::printable(name, shown_bytes);
    }
    if (std::ranges::none_of(foreign, [](bool named_other) { return named_other; }))
        return "";
    // The two named the other way round are most likely swapped: the
    // example takes them the other way round, by name where the names can
    // be typed as they are, else by number.
    if (calculation.numbers != 2 || !foreign[0] || !foreign[1])
        return why + "; choose the fields with --fields, as in -f mass_kg,radius_km";
    for (std::size_t i = calculation.numbers; i-- > 0;)
        names.append(names.empty() ? "" : ",")
            .append(named ? header.numbers[i].unquoted() : std::to_string(header.indexes[i]));
    return why + "; choose the fields with --fields, as in -f " + names;
}

// Gives the header's line: the result's name, or where the command line's
// fields cannot be found in it or its names show columns mistaken, the
// input refused.
void take_header(verdict& verdict, std::string_view text, const line_fields& fields, unsigned long number,
                 std::string_view input, const settings& settings)
{
    verdict.next.fields = fields.count;
    verdict.next.fields_line = number;
    if (std::string why = find_named(verdict, text, settings); !why.empty())
        return refuse_input(verdict, settings, input, number, why);
    if (const std::size_t needed = detail::fields_needed(verdict.next, settings);
        lists_fields(settings) && needed > fields.count)
        return refuse_input(verdict, settings, input, number, beyond_fields(needed, "header", fields.count));
    if (std::string why = mistaken_columns(fields, settings); !why.empty())
        return refuse_input(verdict, settings, input, number, why);
    open_last_field(verdict, settings);
    put(verdict, settings.calculation->result_name);
    end_tail(verdict);
}

// Judges line as judge does, into verdict, whose next is format. (One
// verdict for every way out, so that it is built in place.)
void decide(verdict& verdict, std::string_view line, unsigned long number, const format& format,
            std::string_view input, const settings& settings)
{
    // A NUL byte is no part of any text a table holds, but of a file that
    // is none, or zeroed: such a line is bad wherever it stands, and
    // settles nothing of the format, not even as a blank line.
    if (line.find('\0') != line.npos) {
        if (format.outer_pipes && settings.append)
            verdict.kept = closing_pipe(line);
        refuse(verdict, settings, input, number, "line holds a NUL byte");
        return;
    }

    // What kind of line it is.
    std::string_view text = line;
    if (number == 1 && text.starts_with(utf8::byte_order_mark))
        text.remove_prefix(utf8::byte_order_mark.size());
    // Excel's "sep=" line fixes the separator, unless the command line has;
    // it is neither a header nor a row.
    if (const char named = number == 1 ? excel_separator(text) : '\0') {
        verdict.next.separator = settings.separator != 0 ? settings.separator : named;
        put(verdict, "\n");
        return;
    }
    if (is_empty_row(text, format.separator) || detail::is_comment(text, format.separator)) {
        put(verdict, "\n");
        return;
    }
    // Only before the data: a row of dashes among the data is missing
    // values, not a rule.
    if (!format.data_begun && is_rule_row(text, format.separator))
        return put_rule(verdict, line, settings);

    // Its fields. The first line that is neither blank nor a comment settles
    // the separator, and may be a header.
    const bool first = !format.begun;
    const char separator = format.separator != 0 ? format.separator : separator_by_marks(text, settings);
    verdict.next.separator = separator;
    verdict.next.begun = true;
    if (format.refused) {
        refuse(verdict, settings, input, number, "");
        return;
    }
    if (first && separator != ';' && verdict.next.mark == 0)
        verdict.next.mark = '.';
    if (first)
        verdict.next.outer_pipes = separator == '|' && has_outer_pipes(text);
    if (verdict.next.outer_pipes) {
        text = within_outer_pipes(text);
        if (settings.append)
            verdict.kept = closing_pipe(line);
    }
    if (first && settings.mark == ',' && separator == ',')
        return refuse_input(verdict, settings, input, number,
                            "--decimal-mark , in an input whose fields are separated by commas");
    const line_fields fields = split(text, separator, first, format, settings);
    if (fields.fault != fields::fault::none)
        return refuse(verdict, settings, input, number, "field ", fields.count + 1,
                      fields.fault == fields::fault::open_quote ? " has a quote left open at the line end"
                                                                : " has text after its closing quote");
    if (fields.header)
        return take_header(verdict, text, fields, number, input, settings);
    if (first && std::ranges::any_of(settings.listed_names, [](std::string_view name) { return !name.empty(); }))
        return refuse_input(verdict, settings, input, number, "no header to find the fields --fields names");
    if (format.fields != 0 && fields.count != format.fields)
        return refuse(verdict, settings, input, number, count_of(fields.count, "field"), ", expected ",
                      format.fields, " as on line ", format.fields_line);
    const std::size_t needed = detail::fields_needed(format, settings);
    if (fields.count < needed) {
        if (!format.data_begun && lists_fields(settings))
            return refuse_input(verdict, settings, input, number, beyond_fields(needed, "line", fields.count));
        return refuse(verdict, settings, input, number, count_of(fields.count, "field"), ", expected at least ",
                      needed);
    }

    // Its numbers.
    float numbers[max_numbers];
    const bool read = read_numbers(verdict, fields, numbers, number, input, settings);
    verdict.next.data_begun = true;
    // A number that could be grouped makes the line wait, whatever else
    // is wrong with it: read with the mark, it may be wrong another way.
    verdict.held = verdict.next.mark == 0 && !verdict.unclear.empty();
    if (!read)
        return;
    const std::size_t wanted = std::min(settings.calculation->numbers, max_numbers);
    if (fields.labels_as_numbers > 0)
        return refuse(verdict, settings, input, number, count_of(fields.labels_as_numbers + wanted, "number"),
                      ", expected ", wanted);

    // And its result.
    const calculation& calculation = *settings.calculation;
    if (calculation.choice_hint != nullptr && numbers[0] != 1 && numbers[0] != 2 && numbers[0] != 3)
        return refuse(verdict, settings, input, number, "choice ", fields.numbers[0], " is not 1, 2 or 3 (",
                      calculation.choice_hint, ")");
    float result = 0;
    if (const char* impossible = calculation.compute(numbers, result))
        return refuse(verdict, settings, input, number, impossible);
    open_last_field(verdict, settings);
    const std::size_t before = verdict.tail_size;
    put_result(verdict, result, verdict.next.mark == ',' ? ',' : '.');
    const std::string_view written(verdict.tail.data() + before, verdict.tail_size - before);
    end_tail(verdict);
    if (verdict.next.fields == 0) {
        verdict.next.fields = fields.count;
        verdict.next.fields_line = number;
    }
    verdict.held = verdict.held || (verdict.next.mark == 0 && written.find('.') != written.npos);
}

}

bool lists_fields(const settings& settings)
{
    return settings.listed[0] != 0 || !settings.listed_names[0].empty();
}

format start_of(const settings& settings)
{
    format format;
    format.separator = settings.separator;
    format.mark = settings.mark;
    format.listed = settings.listed;
    return format;
}

std::size_t detail::fields_needed(const format& format, const settings& settings)
{
    if (lists_fields(settings))
        return *std::max_element(format.listed.begin(), format.listed.end());
    return std::min(settings.calculation->numbers, max_numbers);
}

std::string place(std::string_view input, unsigned long number)
{
    std::string shown;
    append_place(shown, input, number);
    return shown;
}

verdict judge(std::string_view line, unsigned long number, const format& format, std::string_view input,
              const settings& settings)
{
    verdict verdict;
    verdict.next = format;
    decide(verdict, line, number, format, input, settings);
    return verdict;
}

format after_wait(const format& format, char mark, unsigned long mark_line, std::string_view unclear,
                  unsigned long unclear_line, std::string_view input, std::string& message)
{
    table::format after = format;
    after.mark = mark != 0 ? mark : ',';
    after.mark_line = mark != 0 ? mark_line : 0;
    message.clear();
    if (mark == 0 && !unclear.empty()) {
        after.refused = true;
        message = place(input, unclear_line) + " decimal mark unclear (" + quoted(unclear) +
            "): give --decimal-mark . or ,";
    }
    return after;
}

verdict too_long(unsigned long number, const format& format, std::string_view input, const settings& settings)
{
    verdict verdict;
    verdict.next = format;
    refuse(verdict, settings, input, number, "longer than ", line_limit, " bytes");
    return verdict;
}

}
