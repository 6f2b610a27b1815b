// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "batch.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>

#include "diagnostics.h"
#include "source.h"

namespace batch {

namespace {

// How much is asked of an input at a time.
constexpr std::size_t chunk = 65536;

// An old end-of-file mark, which some Windows programs still write as the
// last byte of a file.
constexpr char end_of_file_mark = '\x1A';

// Writes to standard output through std::cout's buffer, and remembers a
// failed write, after which nothing more is written.
class output {
public:
    void write(std::string_view bytes)
    {
        const auto size = static_cast<std::streamsize>(bytes.size());
        failed_ = failed_ || std::cout.rdbuf()->sputn(bytes.data(), size) != size;
    }

    // Flushes what is written so far; returns false if any write failed.
    bool flush()
    {
        failed_ = failed_ || std::cout.rdbuf()->pubsync() != 0;
        return !failed_;
    }

    bool failed() const
    {
        return failed_;
    }

private:
    bool failed_ = false;
};

// One input read to its end, line by line, through a buffer that holds at
// most one line of line_limit bytes and one chunk more: a longer line is
// passed on as it is read, without being held.
class reader {
public:
    reader(diagnostics::gathered& messages, std::string_view input, const table::settings& settings, output& out,
           char* buffer)
        : messages_(messages)
        , input_(input)
        , settings_(settings)
        , out_(out)
        , buffer_(buffer)
    {
    }

    // Reads descriptor to its end; returns whether every line was good and
    // the input could be read.
    bool read(int descriptor)
    {
        for (;;) {
            const bool ended = take_lines(false);
            if (ended || out_.failed())
                return good_;
            // What is left of a line moves to the front, to be finished.
            std::memmove(buffer_, buffer_ + start_, end_ - start_);
            end_ -= start_;
            start_ = 0;
            if (source_may_wait(descriptor)) {
                messages_.flush();
                if (!out_.flush())
                    return good_;
            }
            const long got = read_source(descriptor, buffer_ + end_, chunk);
            if (got < 0) {
                const std::string what = input_.empty() ? "standard input" : diagnostics::printable(input_, 80);
                messages_.complain("cannot read " + what + ": " + std::strerror(errno));
                return false;
            }
            if (got == 0) {
                if (end_ > 0 && buffer_[end_ - 1] == end_of_file_mark && !too_long_)
                    --end_;
                take_lines(true);
                return good_;
            }
            end_ += static_cast<std::size_t>(got);
        }
    }

private:
    // Judges and writes every whole line in the buffer, and at the end of
    // the input (at_end) the last one too. Returns true if the input is to be
    // read no further.
    bool take_lines(bool at_end)
    {
        if (!checked_) {
            if (end_ - start_ < 2 && !at_end)
                return false;
            checked_ = true;
            if (table::utf16(std::string_view(buffer_ + start_, end_ - start_))) {
                messages_.complain(table::place(input_, 1) + " UTF-16 input: save it as UTF-8");
                good_ = false;
                return true;
            }
        }
        while (!out_.failed()) {
            if (after_cr_) {
                if (start_ == end_)
                    return false;
                if (buffer_[start_] == '\n')
                    ++start_;
                after_cr_ = false;
            }
            const std::string_view rest(buffer_ + start_, end_ - start_);
            const table::line_end end = table::find_line_end(rest);
            if (too_long_) {
                // The rest of a line too long to hold, passed over or on.
                if (settings_.append)
                    out_.write(rest.substr(0, end.length));
                if (!end.found) {
                    start_ = end_;
                    if (!at_end)
                        return false;
                }
                too_long_ = false;
                out_.write(std::string_view(pending_.tail.data(), pending_.tail_size));
                if (!end.found)
                    return true;
                finish(end);
                continue;
            }
            if (!end.found && !(at_end && !rest.empty())) {
                if (rest.size() > table::line_limit) {
                    begin_too_long(rest);
                    start_ = end_;
                }
                return false;
            }
            if (end.length > table::line_limit) {
                begin_too_long(rest.substr(0, end.length));
                too_long_ = false;
                out_.write(std::string_view(pending_.tail.data(), pending_.tail_size));
                finish(end);
                continue;
            }
            const std::string_view line = rest.substr(0, end.length);
            const table::verdict verdict = table::judge(line, ++number_, format_, input_, settings_);
            if (!verdict.message.empty()) {
                messages_.complain(verdict.message);
                good_ = false;
            }
            if (settings_.append)
                out_.write(line);
            out_.write(std::string_view(verdict.tail.data(), verdict.tail_size));
            format_ = verdict.next;
            if (!end.found)
                return true;
            finish(end);
        }
        return true;
    }

    // Starts on a line too long to hold, whose first bytes are held: reports
    // it, and in append mode writes what is held of it.
    void begin_too_long(std::string_view held)
    {
        pending_ = table::too_long(++number_, format_, input_, settings_);
        messages_.complain(pending_.message);
        good_ = false;
        too_long_ = true;
        if (settings_.append)
            out_.write(held);
    }

    // Moves past a line and its end.
    void finish(const table::line_end& end)
    {
        start_ += end.next;
        after_cr_ = end.cr;
    }

    diagnostics::gathered& messages_;
    std::string_view input_;
    const table::settings& settings_;
    output& out_;
    char* buffer_;
    std::size_t start_ = 0; // the first byte not judged yet
    std::size_t end_ = 0; // the end of what was read
    table::format format_;
    unsigned long number_ = 0; // the lines taken so far
    bool good_ = true;
    bool checked_ = false; // whether the start was looked at for UTF-16
    bool after_cr_ = false; // the last line ended in a CR, and an LF next would be part of its end
    bool too_long_ = false; // in a line longer than line_limit
    table::verdict pending_; // what a line too long gives at its end
};

}

int run(const char* program, const std::vector<std::string>& inputs, const table::settings& settings)
{
    const auto buffer = std::make_unique<char[]>(table::line_limit + 1 + chunk);
    output out;
    diagnostics::gathered messages(program);
    bool good = true;
    const std::vector<std::string> standard_input{"-"};
    for (const std::string& name : inputs.empty() ? standard_input : inputs) {
        const int descriptor = open_source(name);
        if (descriptor < 0) {
            messages.complain("cannot open " + diagnostics::printable(name, 80) + ": " + std::strerror(errno));
            good = false;
            continue;
        }
        reader lines(messages, name == "-" ? std::string_view() : std::string_view(name), settings, out,
                     buffer.get());
        good = lines.read(descriptor) && good;
        close_source(descriptor);
        if (out.failed())
            break;
    }
    if (!out.flush()) {
        messages.complain("cannot write to standard output");
        return 1;
    }
    return good ? 0 : 1;
}

}
