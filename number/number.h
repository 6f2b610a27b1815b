// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Reading a float as the standard stream reads it, and writing one as the
// stream writes it, without the stream's per-number cost and with no stream
// of their own. A number read is never held as text: memory stays the same
// however long it is.
#ifndef NUMBER_H
#define NUMBER_H

#include <cstddef>
#include <ios>
#include <streambuf>
#include <string_view>

namespace number {

// Reads one number from `in` exactly as `std::istream >> float` does in the
// classic locale with skipws set, on a stream that was good: white space is
// skipped, the same characters are taken and the same one is left next, and
// the state bits it returns and the value it leaves are the stream's. At the
// end of the input before a number starts, returns eofbit | failbit and
// leaves `value` untouched. A token the stream refuses (a lone sign, `.`,
// `1e`, `1e+`) gives failbit and 0; one beyond single-precision range gives
// failbit and the largest float of its sign; one below it is read as the
// nearest float, a denormal or zero. eofbit is added whenever the end of the
// input was reached. `in` is read no further than the stream would read it,
// and once it has reported the end of its input it is not asked again.
std::ios_base::iostate extract_float(std::streambuf& in, float& value);

// Reads one number from `text` as `extract_float` reads it from a stream
// whose next characters are `text`, with more after them: white space
// skipped, the same characters taken and the same value. Returns how many
// characters it took, the white space with them, where the stream would
// accept the number and it ends before `text` does, so the character after
// it is known; else returns 0, leaving `value` untouched, and
// `extract_float` decides. It is `extract_float`'s fast path over what a
// stream has buffered.
std::size_t read_buffered_float(std::string_view text, float& value);

// Reads the number at the start of `text` by the rules of `extract_float`,
// but with no white space skipped, and returns how many characters it took;
// or returns 0, leaving `value` untouched, if the stream would refuse it.
std::size_t read_float(std::string_view text, float& value);

// Reads the number at the start of `text` as `read_float` does, but with
// `mark` ('.' or ',') for its decimal point, where it is written as most
// numbers are: an optional sign, at most 19 digits with at most one `mark`
// among them that make an integer below 10^15, and an optional exponent mark
// with an optional sign and 1 to 4 digits. Returns how many characters it
// took, or 0, leaving `value` untouched, where it is not sure: the general
// rules of `read_float`, with the mark made a point, then decide. It is
// `read_float`'s own fast path.
std::size_t read_float_quickly(std::string_view text, char mark, float& value);

// Reads the number that starts at `text` as `read_float_quickly` reads the
// rest of its line from there, where the line is followed in memory by an LF
// or a CR, as a line of a batch input is by its line end: the reading stops
// there, with no need to know where the line ends. Any byte before
// `readable_end` may be read, beyond the number too, for digits taken eight
// at a time. Inline, so that batch mode's loop over a line's numbers has it
// built in.
inline std::size_t read_float_before_line_end(const char* text, const char* readable_end, char mark, float& value);

// Reads `field` as one number by the same rules as `extract_float`, but only
// if the number is the whole field: nothing before it (not even white
// space), nothing after it, and a value the stream would accept. Returns
// true with the number in `value`, or false, leaving `value` untouched.
bool parse_float(std::string_view field, float& value);

// Returns whether `c` is white space in the classic locale, as the stream
// skips it before a number: a blank, or a tab, newline, vertical tab, form
// feed or carriage return. Inline: it is asked of every byte before a
// number.
inline bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Returns whether `c` is a decimal digit, in any locale.
inline bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// The most characters `format_number` writes.
constexpr std::size_t number_chars = 32;

// Writes `value`, widened to double, as the stream's default formatting
// writes it (general notation, 6 significant digits, as in 12, 0.333333 and
// 1.23457e+24) into the characters from `first` on, of which there must be
// `number_chars`, and returns the end of what it wrote. An infinity or a NaN
// is spelled as glibc spells it on every platform: `inf` or `nan`, with a
// `-` before it where the sign bit is set.
char* format_number(char* first, float value);

}

#include "number_inline.h"

#endif
