// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "batch.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "console.h"
#include "descriptors.h"
#include "diagnostics.h"
#include "parallel.h"
#include "source.h"
#include "utf8.h"

namespace batch {

namespace {

// The byte order marks of UTF-16, little-endian and big-endian.
constexpr std::array<std::string_view, 2> utf16_marks{"\xFF\xFE", "\xFE\xFF"};

// Returns whether an input that starts with start is UTF-16, by its byte
// order mark; at least two bytes of start are needed to tell.
bool utf16(std::string_view start)
{
    return std::ranges::any_of(utf16_marks, [start](std::string_view mark) { return start.starts_with(mark); });
}

// Whether start, the first byte of an input or none, could begin the mark
// that utf16 looks for, so that a second byte must be read to tell.
bool may_begin_utf16(std::string_view start)
{
    return start.size() == 1 &&
        std::ranges::any_of(utf16_marks, [start](std::string_view mark) { return mark.starts_with(start); });
}

// Lines end in LF, CR-LF or a lone CR, as spreadsheets on every platform
// write them.
constexpr bool cr_ends_lines = true;

// How much is asked of an input at a time.
constexpr std::size_t chunk = 65536;

// An old end-of-file mark, which some Windows programs still write as the
// last byte of a file.
constexpr char end_of_file_mark = '\x1A';

// The least that a request of the input reads straight into where it is
// wanted, not into its own buffer first: below it, a call for each read
// would cost more than copying the bytes once more.
constexpr std::streamsize direct_read_bytes = 4096;

// How much longer than its results so far the plain run keeps its output,
// so that it resizes it once for many lines.
constexpr std::size_t spare_bytes = 512;

// The most that the first run of each call of the plain run writes, into a
// buffer of its own.
constexpr std::size_t first_run_bytes = 4096;

// An input as a stream buffer for the engine, read through
// descriptors::read a chunk at a time. It says a read might wait
// (in_avail 0) where descriptors::ready does not say it would not, and
// remembers why a read failed, which ends it.
class source_buffer : public std::streambuf {
public:
    explicit source_buffer(int descriptor)
        : descriptor_(descriptor)
        // Not zeroed: pages never read into are never touched, which a
        // small input's start-up would pay for.
        , buffer_(std::make_unique_for_overwrite<char[]>(chunk))
    {
        setg(buffer_.get(), buffer_.get(), buffer_.get());
    }

    // Returns the first bytes of the input, at least wanted of them unless
    // it is shorter, reading them if need be; call it before anything is
    // taken.
    std::string_view start(std::size_t wanted)
    {
        std::size_t filled = static_cast<std::size_t>(egptr() - eback());
        while (filled < wanted && !ended_) {
            filled += read_once(buffer_.get() + filled, chunk - filled);
            setg(buffer_.get(), buffer_.get(), buffer_.get() + filled);
        }
        return std::string_view(eback(), filled);
    }

    int error() const
    {
        return error_;
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const std::size_t got = read_once(buffer_.get(), chunk);
        if (got == 0)
            return traits_type::eof();
        setg(buffer_.get(), buffer_.get(), buffer_.get() + got);
        return traits_type::to_int_type(*gptr());
    }

    std::streamsize showmanyc() override
    {
        return ended_ ? -1 : descriptors::ready(descriptor_) ? 1 : 0;
    }

    // Gives what is held, or else what one read gives: read straight into
    // s where n is at least direct_read_bytes, as copying every byte of a
    // large input a second time would cost about as much as reading it, and
    // else into the buffer, as a read for every few bytes would cost a call
    // each. One read at most, so that it waits only where in_avail said it
    // might; 0 only at the end of the input or after a failed read.
    std::streamsize xsgetn(char* s, std::streamsize n) override
    {
        if (n <= 0)
            return 0;
        if (gptr() == egptr() && n >= direct_read_bytes)
            return static_cast<std::streamsize>(read_once(s, static_cast<std::size_t>(n)));
        if (traits_type::eq_int_type(underflow(), traits_type::eof()))
            return 0;
        const std::streamsize held = std::min(n, static_cast<std::streamsize>(egptr() - gptr()));
        std::memcpy(s, gptr(), static_cast<std::size_t>(held));
        gbump(static_cast<int>(held));
        return held;
    }

private:
    // Reads at most size bytes into into, with one read, and returns how
    // many; or returns 0 once the input has ended, and remembers why a read
    // failed.
    std::size_t read_once(char* into, std::size_t size)
    {
        if (ended_)
            return 0;
        const long got = descriptors::read(descriptor_, into, size);
        if (got > 0)
            return static_cast<std::size_t>(got);
        ended_ = true;
        if (got < 0)
            error_ = errno != 0 ? errno : EIO;
        return 0;
    }

    int descriptor_;
    std::unique_ptr<char[]> buffer_;
    bool ended_ = false;
    int error_ = 0;
};

// The lines of one input as table::judge judges them, for the engine. The
// format the start of the input settles is its state: while any of it is
// open, lines are judged one by one in order; once all of it is settled,
// judging a line depends on the line alone, and the engine shares the lines
// out. A line may be a record of several, as table::record_size finds them:
// it gives what its first line would, and each further line an empty line,
// or in append mode the record as it came with the result after it.
class table_lines final : public parallel::lines {
public:
    table_lines(const char* program, std::string_view input, const table::settings& settings,
                const source_buffer& source)
        : program_(program)
        , input_(input)
        , settings_(settings)
        , source_(source)
        , format_(table::start_of(settings))
    {
    }

    bool settle(std::string_view line, unsigned long number, std::string& out, std::string& messages) override
    {
        started_ = true;
        take(line, number, out, messages);
        if (!settled())
            return false;
        plan_ = table::plan_quick(format_, settings_);
        return true;
    }

    bool judge(std::string_view line, unsigned long number, std::string& out, std::string& messages) const override
    {
        // The engine offers each line to judge_quick first, whose run
        // declines just what table::judge_quick would: that is asked again
        // only where the calculation has no run of its own.
        char tail[table::tail_chars];
        const std::size_t size = plan_.calculation != nullptr && plan_.calculation->quick_run == nullptr
            ? table::judge_quick(line, plan_, tail)
            : 0;
        if (size != 0) {
            put(line, std::string_view(tail, size), out);
            return true;
        }
        // Most bad lines of a catalogue are plain lines whose numbers the
        // calculation refuses, which is told without the general rules.
        std::string message;
        if (const std::size_t refused = table::refuse_quickly(line, number, input_, plan_, tail, message)) {
            complain(message, messages);
            put(line, std::string_view(tail, refused), out);
            return true;
        }
        const table::verdict verdict = table::judge(line, number, format_, input_, settings_);
        // While a ';' input's decimal mark is open, a line that settles it
        // or waits for it is settle's.
        if (format_.mark == 0 && (verdict.held || !(verdict.next == format_)))
            return false;
        give(verdict, line, out, messages);
        return true;
    }

    std::size_t judge_quick(std::string_view text, std::size_t limit, std::string& out,
                            unsigned long& judged) const override
    {
        // A run's results go first into a buffer here, then onto out at
        // once: room made in out before a run would cost an input of
        // nothing but bad lines a resize for each. Where the run stopped for
        // want of room, the next runs write straight into room kept in out a
        // little longer than what is written so far: resizing out now and
        // then costs less than appending a result at a time.
        std::size_t taken = 0;
        std::size_t written = out.size();
        // Counts a run's lines and bytes; returns the room it wanted.
        const auto count = [&](const table::judged_run& run) {
            taken += run.taken;
            written += run.written;
            judged += run.lines;
            return run.wanted;
        };
        std::array<char, first_run_bytes> first;
        const table::judged_run run = table::judge_quick_run(
            text, plan_, first.data(), std::min(first.size(), limit - std::min(limit, written)));
        out.append(first.data(), run.written);
        std::size_t wanted = count(run);
        while (wanted != 0 && written < limit && taken < text.size()) {
            // No spare room past limit: as one by one, a line is begun only
            // while out holds fewer than limit bytes.
            if (out.size() - written < wanted)
                out.resize(std::max(written + wanted, std::min(written + wanted + spare_bytes, limit)));
            wanted = count(
                table::judge_quick_run(text.substr(taken), plan_, out.data() + written, out.size() - written));
        }
        out.resize(written);
        return taken;
    }

    std::size_t record_size(std::string_view text, std::size_t line_size, bool at_end) const override
    {
        // The first line's byte order mark comes before its first field.
        const std::size_t mark = !started_ && text.starts_with(utf8::byte_order_mark) ? utf8::byte_order_mark.size()
                                                                                      : 0;
        const std::size_t size = table::record_size(text.substr(mark), format_.separator, at_end, line_size - mark);
        return size == std::string_view::npos ? size : mark + size;
    }

    void long_line(std::string_view piece, unsigned long number, bool first, bool last, std::string& out,
                   std::string& messages) override
    {
        // Passed over, or on as it is read, without being held; it ends a
        // wait for the decimal mark, being longer than the wait may be.
        if (first) {
            if (!waiting_.empty())
                end_wait(0, 0, out, messages);
            pending_ = table::too_long(number, format_, input_, settings_);
            complain(pending_.message, messages);
        }
        if (settings_.append)
            out.append(piece);
        // A line too long settles nothing, so the format stays as it is:
        // once it is settled, workers may be reading it.
        if (last)
            out.append(pending_.tail.data(), pending_.tail_size);
    }

    void last(std::string_view line, unsigned long number, std::string& out, std::string& messages) override
    {
        // A line cut short by a failed read is not judged.
        if (source_.error() != 0)
            return;
        if (line.ends_with(end_of_file_mark))
            line.remove_suffix(1);
        if (!line.empty())
            take(line, number, out, messages);
    }

    void finish(std::string& out, std::string& messages) override
    {
        if (!waiting_.empty())
            end_wait(0, 0, out, messages);
    }

private:
    // A line that waits for the decimal mark: where it is in waited_text_.
    // The lines are kept together, not each in a string of its own, which
    // for many short lines would cost several times their bytes.
    struct waiting_line {
        std::size_t at;
        std::size_t size;
        unsigned long number;
    };

    // Judges line by the format so far, and takes the format it leaves. A
    // line that waits for the decimal mark, and every line after it, is
    // kept until a line settles the mark or hold_limit bytes have waited.
    void take(std::string_view line, unsigned long number, std::string& out, std::string& messages)
    {
        const table::verdict verdict = table::judge(line, number, format_, input_, settings_);
        if (waiting_.empty() && !verdict.held) {
            give(verdict, line, out, messages);
            format_ = verdict.next;
            return;
        }
        if (waiting_.empty()) {
            wait_start_ = format_;
            unclear_.clear();
        }
        // Where memory runs out on the way, the line is taken again once
        // the workers have given theirs back, and must then be kept once:
        // what it added is taken back. The caller takes back its output.
        const std::size_t kept_lines = waiting_.size();
        const std::size_t kept_bytes = waited_text_.size();
        const bool unclear = !unclear_.empty();
        const table::format before = format_;
        try {
            waiting_.push_back({kept_bytes, line.size(), number});
            waited_text_.append(line);
            if (!unclear && !verdict.unclear.empty()) {
                unclear_ = verdict.unclear;
                unclear_line_ = number;
            }
            format_ = verdict.next;
            if (format_.mark != 0)
                end_wait(format_.mark, format_.mark_line, out, messages);
            else if (waited_text_.size() + waiting_.size() >= table::hold_limit) // with their line ends
                end_wait(0, 0, out, messages);
        } catch (...) {
            waiting_.resize(kept_lines);
            waited_text_.resize(kept_bytes);
            if (!unclear)
                unclear_.clear();
            format_ = before;
            throw;
        }
    }

    // Judges the lines that waited, now that the mark is settled as mark
    // on line mark_line, or by the wait's end where mark is 0.
    void end_wait(char mark, unsigned long mark_line, std::string& out, std::string& messages)
    {
        std::string message;
        table::format format = table::after_wait(wait_start_, mark, mark_line, unclear_, unclear_line_, input_,
                                                 message);
        complain(message, messages);
        for (const waiting_line& waiting : waiting_) {
            const std::string_view line(waited_text_.data() + waiting.at, waiting.size);
            const table::verdict verdict = table::judge(line, waiting.number, format, input_, settings_);
            give(verdict, line, out, messages);
            format = verdict.next;
        }
        format_ = format;
        waiting_.clear();
        waited_text_.clear();
    }

    void give(const table::verdict& verdict, std::string_view line, std::string& out, std::string& messages) const
    {
        complain(verdict.message, messages);
        put(line, std::string_view(verdict.tail.data(), verdict.tail_size), out, verdict.kept);
        // A record's further lines each give an empty line, but where it is
        // written back whole. Most lines hold no line end to count.
        if (!settings_.append && (line.find('\n') != line.npos || line.find('\r') != line.npos))
            out.append(parallel::count_line_ends(line, cr_ends_lines), '\n');
    }

    // Appends what line gives to out: the line itself in append mode, then
    // tail, what its verdict writes after it. Where the verdict keeps only
    // the first kept bytes of the line before the tail, the rest of the line
    // comes after the tail, before its newline.
    void put(std::string_view line, std::string_view tail, std::string& out,
             std::size_t kept = std::string_view::npos) const
    {
        if (!settings_.append) {
            out.append(tail);
        } else if (kept >= line.size()) {
            out.append(line).append(tail);
        } else {
            tail.remove_suffix(1);
            out.append(line.substr(0, kept)).append(tail).append(line.substr(kept)).push_back('\n');
        }
    }

    void complain(const std::string& message, std::string& messages) const
    {
        if (!message.empty())
            diagnostics::append_message(messages, program_, message);
    }

    // Whether the lines can be shared out: the separator and the count of
    // fields are fixed, and no line waits for the decimal mark. Where a ';'
    // input's mark is still open, judge hands back the line that would
    // settle it or wait for it.
    bool settled() const
    {
        return format_.begun && format_.data_begun && format_.fields != 0 && waiting_.empty();
    }

    const char* program_;
    std::string_view input_;
    const table::settings& settings_;
    const source_buffer& source_;
    table::format format_;
    table::verdict pending_; // what a line too long gives at its end
    std::vector<waiting_line> waiting_; // the lines that wait for the decimal mark, in order
    std::string waited_text_; // their bytes, one after another
    table::format wait_start_; // the format before the first of them
    std::string unclear_; // the first number among them that could be grouped
    unsigned long unclear_line_ = 0;
    table::quick_plan plan_; // how lines are judged quickly once the format is settled
    bool started_ = false; // whether the first line has been taken
};

// The input named `input` as a message names it: empty for standard input.
std::string shown_name(std::string_view input)
{
    return input.empty() ? std::string("standard input") : diagnostics::printable(input, diagnostics::shown_bytes);
}

// Reads the input open on descriptor to its end and writes what its lines
// give to output, on jobs threads; returns whether every line was good and
// the input could be read, and sets written to false if output failed, and
// ended to true where memory ran out, which ends the reading of every input.
bool read_input(const char* program, std::string_view input, int descriptor, const table::settings& settings,
                unsigned jobs, std::streambuf& output, bool& written, bool& ended)
{
    source_buffer source(descriptor);
    // A second byte is waited for only where the first could begin a
    // UTF-16 mark: a program feeding one line at a time may send nothing
    // more before the answer to a first line that is empty.
    std::string_view start = source.start(1);
    if (may_begin_utf16(start))
        start = source.start(2);
    if (utf16(start)) {
        diagnostics::complain(program, table::place(input, 1) + " UTF-16 input: save it as UTF-8");
        return false;
    }
    table_lines lines(program, input, settings, source);
    const parallel::outcome outcome = parallel::run(source, output, *std::cerr.rdbuf(), lines,
                                                    {jobs, table::line_limit, cr_ends_lines, table::tail_chars});
    written = outcome.written;
    if (written && outcome.unjudged != 0) {
        diagnostics::complain(program, table::place(input, outcome.unjudged) + " not enough memory to go on");
        ended = true;
        return false;
    }
    if (written && source.error() != 0) {
        diagnostics::complain_of(program, "cannot read " + shown_name(input), source.error());
        return false;
    }
    return !outcome.complained;
}

}

int run(const char* program, const cmdline::command& command, const table::calculation& calculation)
{
    const table::settings settings{
        &calculation,      command.append,
        command.listed,    {command.listed_names[0], command.listed_names[1], command.listed_names[2]},
        command.separator, command.decimal_mark};
    const unsigned jobs = command.jobs != 0 ? command.jobs : cmdline::default_jobs();
    const std::vector<std::string>& inputs = command.inputs;
    bool good = true;
    bool written = true;
    std::streambuf& output = *std::cout.rdbuf();
    hold_standard_descriptors();
    bool ended = false;
    const std::vector<std::string> standard_input{"-"};
    for (const std::string& name : inputs.empty() ? standard_input : inputs) {
        // Standard input is named by none.
        const std::string_view input = name == "-" ? std::string_view() : std::string_view(name);
        const int descriptor = open_source(name);
        if (descriptor < 0) {
            diagnostics::complain_of(program,
                                     "cannot open " + diagnostics::printable(name, diagnostics::shown_bytes), errno);
            good = false;
            continue;
        }
        // As cat refuses it: the output would never end.
        if (is_output(descriptor)) {
            diagnostics::complain(program, "cannot read " + shown_name(input) + ": input file is output file");
            close_source(descriptor);
            good = false;
            continue;
        }
        good = read_input(program, input, descriptor, settings, jobs, output, written, ended) && good;
        close_source(descriptor);
        if (!written || ended)
            break;
    }
    if (!written || output.pubsync() != 0) {
        diagnostics::complain_of(program, "cannot write to standard output", console::output_error());
        return 1;
    }
    return good ? 0 : 1;
}

}
