// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// How a line falls into fields: the separator, quotes, and where a field
// begins and ends.

#include "table.h"

namespace table {

using detail::is_blank;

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
