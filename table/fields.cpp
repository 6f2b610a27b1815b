// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// How a line falls into fields: the separator, quotes, and where a field
// begins and ends; and where a record of several lines ends.

#include "table.h"

namespace table {

using detail::is_blank;

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Returns where the line that holds from ends: at its first LF or CR from
// from on, or npos. Looked for byte by byte, as far as the line goes: a
// search for the next LF would go on past a lone CR, as far as text goes.
std::size_t line_end_from(std::string_view text, std::size_t from)
{
    while (from < text.size() && text[from] != '\n' && text[from] != '\r')
        ++from;
    return from < text.size() ? from : npos;
}

// Whether c separates fields by separator, or by any character that could
// become the separator where it is 0, as separator_of sees them.
bool separates(char c, char separator)
{
    if (separator == 0)
        return is_blank(c) || c == ',' || c == ';' || c == '|';
    return separator == ' ' ? is_blank(c) : c == separator;
}

// Whether the quote at at opens a field, as fields reads the record that
// text starts: at the record's start, or after a separator and blanks.
bool opens_field(std::string_view text, std::size_t at, char separator)
{
    // Blanks that separate are themselves where a field starts.
    if (separator == 0 || separator == ' ')
        return at == 0 || separates(text[at - 1], separator);
    while (at > 0 && is_blank(text[at - 1]) && text[at - 1] != separator)
        --at;
    return at == 0 || text[at - 1] == separator;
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

std::size_t record_size(std::string_view text, char separator, bool at_end, std::size_t line_size)
{
    // Where the line being read ends.
    std::size_t end = line_size != npos ? line_size : line_end_from(text, 0);
    if (end == npos)
        return at_end ? text.size() : npos;
    std::size_t quote = text.substr(0, end).find('"');
    if (quote == npos || end > line_limit || detail::is_comment(text.substr(0, end), separator))
        return end;
    // A record of several lines ends within line_limit bytes, so the byte
    // after them is the last that can tell; whole says that nothing past
    // within is still to come that could.
    const std::string_view within = text.substr(0, line_limit + 1);
    const bool whole = at_end || text.size() > line_limit;
    // Where the record ends if a quote proves stray: at the end of the line
    // of the last quote found open at its line end. A text cut short at a
    // later line end, as a chunk is, ends inside that quote or after the
    // record, so it gives the same.
    std::size_t fallback = end;
    // The next quote on the line being read: one on a later line matters
    // only once a quoted field spans to it, and may be far off.
    const auto next_quote = [&](std::size_t from) { return within.substr(0, end).find('"', from); };
    // The record ends with the line being read, which may go past within.
    const auto line_done = [&]() {
        if (end != npos)
            return end;
        if (!whole)
            return npos;
        return text.size() <= line_limit ? text.size() : fallback;
    };
    for (;;) {
        if (quote == npos || quote > end)
            return line_done();
        if (!opens_field(within, quote, separator)) {
            quote = next_quote(quote + 1);
            continue;
        }
        std::size_t close = quote + 1;
        for (;;) {
            close = within.find('"', close);
            if (close == npos || close + 1 == within.size() || within[close + 1] != '"')
                break;
            close += 2;
        }
        if (!whole && close == npos)
            return npos;
        const bool spans = end != npos && (close == npos || close > end);
        if (spans)
            fallback = end;
        if (close == npos)
            return spans ? fallback : line_done();
        std::size_t after = close + 1;
        if (separator != ' ' && separator != 0) {
            while (after < within.size() && is_blank(within[after]) && within[after] != separator)
                ++after;
        }
        // A quote that is the last byte read may yet be doubled.
        if (after == within.size()) {
            if (!whole)
                return npos;
            return text.size() <= line_limit ? text.size() : fallback;
        }
        const char next = within[after];
        if (next == '\n' || next == '\r')
            return after;
        if (!separates(next, separator)) {
            // Text after the closing quote: fields stops there, so nothing
            // after it on the line opens a field.
            return spans ? fallback : line_done();
        }
        if (spans)
            end = line_end_from(within, after);
        quote = next_quote(after + 1);
    }
}

char separator_of(std::string_view line)
{
    // A quote opens a quoted field only where a field may start, as fields
    // reads it: at the start of the line, or after a blank or a character
    // that may separate. Inside a field it is data, and quotes nothing.
    bool quoted = false, comma = false, tab = false, pipe = false, field_start = true;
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
        pipe = pipe || c == '|';
        field_start = is_blank(c) || c == ',' || c == '|';
    }
    return comma ? ',' : tab ? '\t' : pipe ? '|' : ' ';
}

}
