// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The rules of a batch input, apart from any reading or writing, and apart
// from where a line ends, which is the engine's (parallel/): how a line
// falls into fields, what the start of an input settles for the rest of it
// (its format), and what one line gives. Each function here depends on its
// arguments alone: once the start of an input has settled its format, its
// lines can be judged in any order, and each gives the same bytes and the
// same message wherever it is judged.
#ifndef TABLE_H
#define TABLE_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>

#include "number.h"

namespace table {

// The longest line judged, in bytes, not counting its line end.
constexpr std::size_t line_limit = 65536;

// The most numbers a calculation takes.
constexpr std::size_t max_numbers = 3;

struct quick_plan;
struct judged_run;

// Works out the result of `numbers` into `result` and returns nullptr, or
// returns why there is none, as in "no escape velocity for a negative mass
// or radius".
using compute_function = const char* (*)(const float* numbers, float& result);

// One number of a calculation, for messages and for the header's check.
struct quantity {
    const char* name = nullptr; // as in "mass"
    // Beginnings of words, separated by blanks, that in the header's name
    // for this number's field would name another quantity, as "radi diam"
    // for a mass; nullptr for none.
    const char* foreign = nullptr;
};

// What a calculation makes of the numbers of one line. Made by
// `calculation_of`, below, which builds `compute` into a judge of its own,
// so that the two agree; where the judge is missing, lines of numbers alone
// are judged field by field, as other lines are.
struct calculation {
    std::size_t numbers; // how many a line holds, at most max_numbers
    const char* result_name; // written for the header, as in "escape_velocity_km_s"
    compute_function compute;
    // judge_quick_run with compute built in; where it is nullptr, lines are
    // judged quickly one by one.
    judged_run (*quick_run)(std::string_view text, const quick_plan& plan, char* out, std::size_t room);
    std::array<quantity, max_numbers> quantities{};
    // Where not nullptr, the first number is a choice that must be 1, 2 or
    // 3; a line with any other is refused, with this said after why, and
    // compute must refuse it too.
    const char* choice_hint = nullptr;
};

// The calculation of `numbers` numbers by `compute`, whose result is
// written under `result_name`, with its judge of lines of numbers alone.
template <compute_function compute>
constexpr calculation calculation_of(std::size_t numbers, const char* result_name,
                                     std::array<quantity, max_numbers> quantities = {},
                                     const char* choice_hint = nullptr);

// What the command line asks of every input.
struct settings {
    const table::calculation* calculation = nullptr;
    bool append = false; // each line written back, the result as a last field
    // The fields that hold the numbers, counted from 1, in the order the
    // calculation takes them; all 0 where the command line names none, and
    // the numbers are then the last fields of a line. Where it names a
    // field by its name in the header, the number is 0 and listed_names
    // holds the name.
    std::array<std::size_t, max_numbers> listed{};
    std::array<std::string_view, max_numbers> listed_names{};
    char separator = 0; // fixed for every input, as ';' or ' ' for runs of blanks; 0 where each input shows its own
    char mark = 0; // the decimal mark fixed for every input, '.' or ','; 0 where each input shows its own
};

// Whether `settings` list the fields that hold the numbers.
bool lists_fields(const settings& settings);

// What the start of one input settles for the rest of it. Each value is
// settled once, by the first line that can settle it, and then holds for
// every later line of the input.
struct format {
    // ';', ',', '\t', '|', or ' ' for runs of blanks; 0 until the first line
    // that is not blank or a comment, unless the command line or an Excel
    // "sep=" line fixes it.
    char separator = 0;
    // The decimal mark, '.' or ','; 0 in a ';' input until a number holds a
    // point or a comma. Every other input has a point.
    char mark = 0;
    unsigned long mark_line = 0; // the line that settled a ';' input's mark
    std::size_t fields = 0; // how many fields a line has, from the header or the first good line; 0 until then
    unsigned long fields_line = 0; // the line that settled fields
    bool begun = false; // whether a line that is neither blank nor a comment has come
    // Whether every line of a '|' input is passed over its outer pipes, as
    // Markdown and archive tables write them: decided by its first line that
    // is neither blank nor a comment, by whether it begins and ends with '|'.
    bool outer_pipes = false;
    // The fields that hold the numbers, counted from 1, where the command
    // line lists them: its numbers from the start, its names once the
    // header has named their fields.
    std::array<std::size_t, max_numbers> listed{};
    // Whether the input is refused as a whole, after one message: each line
    // then gives what a bad line gives, with no message of its own.
    bool refused = false;
    bool data_begun = false; // whether a line that is not the header has been read as numbers

    bool operator==(const format&) const = default;
};

// The format of an input before its first line, as `settings` fix it.
format start_of(const settings& settings);

// What one line gives.
struct verdict {
    // Written after the line itself in append mode, and alone otherwise:
    // the separator in append mode (unless the line is blank or a comment),
    // the result, the result's name or nothing, and a newline; where it goes
    // in before a closing pipe (see kept), a pipe and a blank before the
    // result and a blank after it.
    std::array<char, 48> tail{};
    std::size_t tail_size = 0;
    // In append mode, how many bytes of the line come before the tail: all of
    // them (npos), but where the result goes in before the pipe that closes
    // a line of an input with outer pipes. The rest of the line then comes
    // after the tail, before its newline.
    std::size_t kept = std::string_view::npos;
    // Empty for a good line, a header, a blank line and a comment; otherwise
    // the message, "place: what is wrong" (see place).
    std::string message;
    format next; // the format for the lines after this one
    // Whether the line waits for the decimal mark of a ';' input that is
    // not yet settled: a number has a mark that might be a grouping one,
    // or the result would be written with a mark. Its tail and message are
    // then not to be given; it is judged again once the mark is settled.
    bool held = false;
    // The first number on the line that could be a grouped whole number as
    // well as a fraction, as "1.500", where the mark is not yet settled.
    std::string unclear;
};

// Judges `line`, line `number` (counted from 1) of the input named `input`
// ("" for standard input), whose earlier lines left `format`, as `settings`
// ask. The line is what came before its line end, a byte order mark at the
// start of line 1 included, and at most `line_limit` bytes; or a record,
// whose number is its first line's, as `record_size` finds it, with the line
// ends inside its quotes.
verdict judge(std::string_view line, unsigned long number, const format& format, std::string_view input,
              const settings& settings);

// The most characters a verdict's tail holds.
constexpr std::size_t tail_chars = std::tuple_size_v<decltype(verdict::tail)>;

// The most fields a line judged quickly may have.
constexpr std::size_t quick_fields = 16;

// The quick judge. Most lines of a catalogue are plain: fields without
// quotes, each number written plainly, labels that cannot read as numbers.
// The quick judge reads such lines with no copy and no message and gives the
// bytes judge would give; it declines any other line, and judge decides.
// plan_quick works out once, from the settled format, which field holds
// which number; judge_quick judges one line, and judge_quick_run a run of
// them in one call.

// How judge_quick reads the lines of an input, worked out once its format
// is settled (its separator, its count of fields and, for a ';' input, its
// decimal mark). Where no line can be judged quickly, calculation is null.
struct quick_plan {
    const table::calculation* calculation = nullptr;
    bool append = false;
    char separator = 0;
    char mark = 0;
    std::size_t fields = 0;
    struct role {
        unsigned numbers = 0; // bit i set: the field holds number i
        bool label = false; // a field before the numbers, which must not read as one
    };
    std::array<role, quick_fields> roles{};
    // Whether the fields are the numbers alone, in order, separated by
    // blanks: the most common catalogue, which judge_quick_run judges in a
    // leaner way of its own.
    bool numbers_only = false;
};

// The plan for the lines after those that settled `format`, as `settings`
// ask.
quick_plan plan_quick(const format& format, const settings& settings);

// Judges `line` as `judge` does, where it is of the kind most lines of a
// catalogue are: fields without quotes, each number written plainly (see
// `number::read_float_quickly`), any label beginning with neither a digit, a
// sign nor a mark, no CR (which would end a line where CRs do), and a result
// the calculation gives. Writes `judge`'s verdict's tail into the
// `tail_chars` characters from `tail` on and returns its size; for such a
// line, `judge` would give no message and leave the format as it is. Returns
// 0 where it is not sure, and `judge` decides.
std::size_t judge_quick(std::string_view line, const quick_plan& plan, char* tail);

// Judges `line`, line `number` of the input named `input`, as `judge` does
// where it is a line `judge_quick` would judge but for its result: its
// numbers read as `judge_quick` reads them, any choice among them 1, 2 or 3,
// and the calculation refusing them. Writes `judge`'s verdict's tail into
// the `tail_chars` characters from `tail` on and its message into `message`,
// and returns the tail's size; for such a line, `judge` would change
// nothing of the format but `data_begun`. Returns 0 where the line is of
// another kind, and `judge` decides.
std::size_t refuse_quickly(std::string_view line, unsigned long number, std::string_view input,
                           const quick_plan& plan, char* tail, std::string& message);

// What `judge_quick_run` made of the lines at the start of a text.
struct judged_run {
    std::size_t taken = 0; // the bytes of text the lines judged took, line ends included
    std::size_t written = 0; // the bytes written for them
    unsigned long lines = 0; // how many were judged
    // Where it stopped for want of room: the room the next line needs;
    // else 0, and the next line, if any, is for the general rules.
    std::size_t wanted = 0;
};

// Judges the lines at the start of `text`, which is empty or ends in a line
// end, and every CR in which ends a line, one by one as `judge_quick` judges
// each without its line end (an LF, a CR-LF or a lone CR), and writes for
// each what batch mode writes, the line itself in append mode and then its
// tail, one after another from `out` on, while the next line's fits in the
// `room` bytes from `out` on that are not yet written (with `tail_chars` for
// its tail, which may be written in full). Stops at the end of `text`, at a
// line longer than `line_limit`, or at the first line that `judge_quick`
// would decline, for the general rules to decide. It is quicker than
// `judge_quick` on each line, since the numbers are read with no look at
// where the line ends, at which the reading stops by itself, the line end is
// found as the line is read, with no search for it first (which past a lone
// CR could go on to the end of text), and the lines are judged with no call
// for each. What is written past the end of what it says it wrote is not
// part of the output.
inline judged_run judge_quick_run(std::string_view text, const quick_plan& plan, char* out, std::size_t room);

// The limit of what waits for the decimal mark of a ';' input, counted from
// the first line that waits: the line that crosses it is the last to wait.
constexpr std::size_t hold_limit = 65536;

// The format that a wait for the decimal mark leaves, after it began with
// the line that waited first, whose earlier lines left `format`: that mark
// for the input, as the lines that waited showed it (`mark`, '.' or ',', and
// `mark_line`, the line that showed it), or where none showed one the comma,
// or where `unclear` (the first number that could be grouped, from line
// `unclear_line`) is not empty the input refused, with `message` saying why.
format after_wait(const format& format, char mark, unsigned long mark_line, std::string_view unclear,
                  unsigned long unclear_line, std::string_view input, std::string& message);

// The verdict on line `number` of `input` when it is longer than
// `line_limit` bytes: an empty result, and a message, but none in an input
// refused as a whole; its next is `format`, which such a line leaves as it
// is.
verdict too_long(unsigned long number, const format& format, std::string_view input, const settings& settings);

// The place of line `number` of `input` in a message: "input:number:", or
// "line number:" for standard input (""), with the input's name shown
// safely.
std::string place(std::string_view input, unsigned long number);

// One field of a line, as fields reads it.
struct field {
    std::string_view text; // within the quotes if it is quoted, else with the blanks around it trimmed
    bool quoted = false;
    bool doubled = false; // a doubled quote stands in text for one
    // Returns the field as it reads: text with each doubled quote made one.
    std::string unquoted() const;
};

// Reads the fields of one line in turn, by the separator of its input: only
// that character separates fields (for ' ', any run of blanks), with blanks
// around it trimmed, and a field in double quotes may hold it, and line
// ends too, where the line is a record.
class fields {
public:
    enum class fault { none, open_quote, after_quote };

    fields(std::string_view line, char separator);

    // Reads the next field into next and returns true, or returns false at
    // the end of the line or at a fault in the field, which fault() tells.
    bool read(field& next);

    fault problem() const
    {
        return fault_;
    }

private:
    std::string_view line_;
    std::size_t at_ = 0;
    char separator_;
    bool done_ = false;
    fault fault_ = fault::none;
};

// Returns the size of the record that starts text, up to the line end (LF,
// CR-LF or lone CR) of its last line, not counting it: its first line, or
// more where a quoted field holds line ends, read as fields reads a record
// with separator (or, where it is 0, with a field starting after any
// character that could separate, as separator_of sees them). A quote that
// opens a field and is open at its line end makes the record go on only
// where it closes within line_limit bytes of the record's start, followed
// by the separator (blanks before it allowed), the line end or the end of
// the input, and where the record is at most line_limit bytes; else the
// quote is a stray one, and the record ends with the line the last such
// quote opened on, for judge to report. A comment is a record alone. Where
// text holds no line end after the record, returns text.size() if at_end
// (the input's last record), else npos; npos too where text, at most
// line_limit bytes and not all of the input, does not tell yet. line_size
// is where text's first line ends, where the caller has found it already.
std::size_t record_size(std::string_view text, char separator, bool at_end,
                        std::size_t line_size = std::string_view::npos);

// Returns the separator that a line which is not blank or a comment fixes
// for its input: ';' if it holds one outside quotes, else ',' if it holds
// one outside quotes, else '\t' if it holds one, else '|' if it holds one
// outside quotes, else ' '.
char separator_of(std::string_view line);

// How a field reads where a number is wanted.
enum class reading { number, empty, not_number, beyond, other_mark };

// Reads `text` as one number with decimal mark `mark` ('.' or ','; 0 where a
// ';' input has not settled it, when either is taken) as the dialogue reads
// a number, and the number must be the whole text. A number with a comma as
// its mark is read as if the comma were a point. Returns `reading::number`
// with the value in `value`, and where `mark` is 0 the mark the number holds
// in `seen` ('.' or ',', or 0 for none); or says why `text` is no number:
// `reading::beyond` for a number out of single-precision range, `other_mark`
// for a number with the other mark than `mark`.
reading read_number(std::string_view text, char mark, float& value, char& seen);

}

namespace table::detail {

// Returns whether `c` is a blank as a line's fields are trimmed of blanks.
inline bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Whether `line` is a comment in an input separated by `separator` (0 where
// it is not settled yet): '#' its first byte that is not blank. In a tab
// input a tab is no blank there: it ends an empty first field, and a '#'
// after it begins the second, which is data.
inline bool is_comment(std::string_view line, char separator)
{
    const std::size_t first = line.find_first_not_of(separator == '\t' ? " " : " \t");
    return first != line.npos && line[first] == '#';
}

// The fields a line must have for its numbers: up to the last one listed,
// or as many as the calculation takes.
std::size_t fields_needed(const format& format, const settings& settings);

}

#include "quick_inline.h"

#endif
