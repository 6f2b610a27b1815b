// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The engine of batch mode's jobs, on lines whose judgement is easy to tell
// from the output: the same output and messages, in input order, with any
// number of jobs; the start settled line by line; records of several lines
// handed over whole, across chunks and reads; long lines in pieces;
// output flushed before a read that may wait; a failed write stopping it;
// and no waking lost by the place where its threads sleep; the start opened
// again by a line judge hands back; chunks of short lines judged whole by
// the workers; and, in the test build, the same output where threads or
// memory cannot be had.
// Built twice: as the programs have it, and with the test build's chunks of
// one to three lines and reads of one to seven bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "line_ends.h"
#include "parallel.h"
#include "sleeping_place.h"

namespace {

// Enough lines for many chunks: the test build's chunks of a few lines need
// fewer, and take longer over each.
#ifdef PARALLEL_TEST_SCALE
constexpr std::size_t scale = PARALLEL_TEST_SCALE;
#else
constexpr std::size_t scale = 1;
#endif
std::size_t many(std::size_t lines)
{
    return lines / scale;
}

constexpr std::size_t npos = std::string_view::npos;

// The tests' records: a line that starts with '"' and does not end with one
// goes on through the first later line that ends with one, where that comes
// within longest bytes of its start; else it stands alone, as it does where
// the input ends first. Lines end as cr says. What lines::record_size
// returns.
std::size_t quoted_record(std::string_view text, std::size_t line_size, bool at_end, std::size_t longest, bool cr)
{
    if (!text.starts_with('"') || (line_size > 1 && text[line_size - 1] == '"'))
        return line_size;
    for (std::size_t from = line_size; from < text.size() && from <= longest;) {
        from += text.substr(from).starts_with("\r\n") ? 2 : 1;
        const std::size_t end = cr ? text.find_first_of("\r\n", from) : text.find('\n', from);
        if (end == npos) {
            if (!at_end)
                return text.size() > longest ? line_size : npos;
            return text.size() <= longest && text.ends_with('"') && from < text.size() ? text.size() : line_size;
        }
        if (end > longest)
            return line_size;
        if (end > from && text[end - 1] == '"')
            return end;
        from = end;
    }
    return at_end || text.size() > longest ? line_size : npos;
}

// How many line ends text holds, ended as cr says.
std::size_t line_ends_in(std::string_view text, bool cr)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' || (cr && text[at] == '\r' && !text.substr(at).starts_with("\r\n")))
            ++count;
    }
    return count;
}

// Lines as they would be judged one after another: each gives its number
// and its bytes back, a line starting with '!' gives a message as well, and
// the start is settled by the first line starting with '=', and opened
// again by a later line starting with '?', till the next '='; records are
// quoted_record's. Every call is noted, with the thread it came on.
class echo final : public parallel::lines {
public:
    explicit echo(std::size_t longest_line = 100, bool cr_ends_lines = false)
        : longest(longest_line)
        , cr(cr_ends_lines)
    {
    }

    std::size_t record_size(std::string_view text, std::size_t line_size, bool at_end) const override
    {
        EXPECT_NE(std::string_view(text.data(), line_size).find('"'), npos);
        return quoted_record(text, line_size, at_end, longest, cr);
    }

    bool settle(std::string_view line, unsigned long number, std::string& out, std::string& messages) override
    {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_TRUE(!settled || line.starts_with('?')) << "line " << number;
        give(line, number, out, messages);
        out += "settling\n";
        settled = line.starts_with('=');
        return settled;
    }

    bool judge(std::string_view line, unsigned long number, std::string& out, std::string& messages) const override
    {
        {
            const std::lock_guard<std::mutex> lock(threads_mutex);
            threads.insert(std::this_thread::get_id());
        }
        // A line starting with '?' opens the start again, till the next one
        // starting with '='.
        if (line.starts_with('?'))
            return false;
        give(line, number, out, messages);
        return true;
    }

    void long_line(std::string_view piece, unsigned long number, bool first, bool last, std::string& out,
                   std::string& messages) override
    {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        if (first)
            out += std::to_string(number) + ":";
        out += piece;
        if (last) {
            out += " (long)\n";
            messages += "line " + std::to_string(number) + " is long\n";
        }
    }

    static void give(std::string_view line, unsigned long number, std::string& out, std::string& messages)
    {
        out += std::to_string(number) + ":" + std::string(line) + "\n";
        if (line.starts_with('!'))
            messages += "line " + std::to_string(number) + " is bad\n";
    }

    void last(std::string_view line, unsigned long number, std::string& out, std::string& messages) override
    {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        give(line, number, out, messages);
        out += "last\n";
    }

    // Where quick, takes the lines that start with a digit, up to longest
    // bytes, as judge would, ended by an LF, a CR-LF or a lone CR: text is
    // whole lines, so it ends in one.
    std::size_t judge_quick(std::string_view text, std::size_t limit, std::string& out,
                            unsigned long& judged) const override
    {
        if (!quick)
            return 0;
        EXPECT_TRUE(text.empty() || text.back() == '\n' || (cr && text.back() == '\r'));
        EXPECT_TRUE(cr || text.find('\r') == npos);
        std::string messages;
        std::size_t taken = 0;
        while (taken < text.size() && out.size() < limit && std::isdigit(static_cast<unsigned char>(text[taken]))) {
            const std::size_t end = text.find_first_of(cr ? "\r\n" : "\n", taken);
            if (end == npos || end - taken > longest)
                break;
            give(text.substr(taken, end - taken), judged++, out, messages);
            ++quickly;
            taken = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
        }
        return taken;
    }

    std::thread::id caller = std::this_thread::get_id();
    bool settled = false;
    mutable std::mutex threads_mutex;
    mutable std::set<std::thread::id> threads;
    std::size_t longest; // for its records, the engine's longest line
    bool cr; // for its records, whether CRs end lines
    bool quick = false; // whether judge_quick takes lines
    mutable std::atomic<std::size_t> quickly = 0; // the lines it took
};

// What echo gives for input, judged line by line (record by record) here,
// with longest as the engine's longest line and lines ended as cr says; with
// at_end false, for as much of input as tells, as it is read so far.
std::pair<std::string, std::string> expected(std::string_view input, std::size_t longest, bool cr = false,
                                             bool at_end = true)
{
    std::string out, messages;
    bool settled = false;
    unsigned long number = 1;
    while (!input.empty()) {
        std::size_t end = std::min(cr ? input.find_first_of("\r\n") : input.find('\n'), input.size());
        if (!at_end && end == input.size())
            break;
        if (end <= longest && input.starts_with('"')) {
            end = quoted_record(input, end, at_end, longest, cr);
            if (end == npos)
                break;
        }
        const std::string_view line = input.substr(0, end);
        if (line.size() > longest) {
            out += std::to_string(number) + ":" + std::string(line) + " (long)\n";
            messages += "line " + std::to_string(number) + " is long\n";
        } else {
            out += std::to_string(number) + ":" + std::string(line) + "\n";
            if (line.starts_with('!'))
                messages += "line " + std::to_string(number) + " is bad\n";
            if (end == input.size()) {
                out += "last\n";
            } else if (!settled || line.starts_with('?')) {
                out += "settling\n";
                settled = line.starts_with('=');
            }
        }
        std::size_t next = std::min(end + 1, input.size());
        if (cr && end + 1 < input.size() && input[end] == '\r' && input[end + 1] == '\n')
            ++next;
        input.remove_prefix(next);
        number += 1 + line_ends_in(line, cr);
    }
    return {out, messages};
}

// A generated input: short and empty lines, CR-LF, bad lines, lines up to
// and beyond longest, a few lines before the one that settles the start.
std::string generated(std::size_t lines, std::size_t longest, unsigned seed)
{
    std::mt19937 random(seed);
    std::string input = "first\n\n!bad before the start\n=start\n";
    for (std::size_t i = 0; i < lines; ++i) {
        switch (random() % 20) {
        case 0:
            input += "!bad";
            break;
        case 1:
            input.append(longest - 1 + random() % 3, 'x');
            break;
        case 2:
            input += "\r";
            break;
        case 3:
            break;
        default:
            input += std::to_string(random()) + " " + std::to_string(random() % 1000);
        }
        input += "\n";
    }
    input += "last, with no LF";
    return input;
}

// Standard output as a test sees it: what reached it, and what had been
// flushed, with a failure after failing_after bytes if asked for.
class output : public std::stringbuf {
public:
    std::size_t failing_after = std::string::npos;
    std::size_t flushed = 0;

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        if (str().size() + static_cast<std::size_t>(count) > failing_after)
            return 0;
        return std::stringbuf::xsputn(text, count);
    }
    int sync() override
    {
        flushed = str().size();
        return 0;
    }
};

// Whether got is want, and if not, where they part: gtest's own diff of
// megabytes would take minutes.
testing::AssertionResult same_text(const std::string& got, const std::string& want)
{
    if (got == want)
        return testing::AssertionSuccess();
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), want.size())),
                      want.begin())
            .first -
        got.begin());
    const std::size_t from = want.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    return testing::AssertionFailure() << got.size() << " bytes, expected " << want.size() << "; from byte " << start
                                       << ": got \"" << got.substr(start, 200) << "\", expected \""
                                       << want.substr(start, 200) << "\"";
}

struct result {
    parallel::outcome outcome;
    std::string out;
    std::string messages;
};

result run(const std::string& input, unsigned jobs, std::size_t longest, echo& work, bool cr = false,
           parallel::shortage* short_of = nullptr)
{
    std::stringbuf in(input);
    output out;
    std::stringbuf messages;
    const parallel::outcome outcome = parallel::run(in, out, messages, work,
                                                    {jobs, longest, cr, parallel::setup{}.most_added, short_of});
    return {outcome, out.str(), messages.str()};
}

TEST(Parallel, TheSameOutputAndMessagesInInputOrderWithAnyNumberOfJobs)
{
    for (const std::size_t longest : {std::size_t{20}, std::size_t{65537}}) {
        const std::string input = generated(many(longest < 100 ? 20000 : 4000), longest, 7);
        const auto [out, messages] = expected(input, longest);
        for (const unsigned jobs : {1U, 2U, 3U, 8U}) {
            SCOPED_TRACE("longest " + std::to_string(longest) + ", jobs " + std::to_string(jobs));
            echo work;
            const result got = run(input, jobs, longest, work);
            EXPECT_TRUE(got.outcome.written);
            EXPECT_TRUE(got.outcome.complained);
            EXPECT_TRUE(same_text(got.out, out));
            EXPECT_TRUE(same_text(got.messages, messages));
        }
    }
}

TEST(Parallel, LinesEndedByCrLfAndLoneCr)
{
    // CR-LF, lone CRs and LFs mixed, a CR-LF split between chunks and reads
    // in the test build, and the last line ended by a lone CR.
    std::string input = generated(many(20000), 100, 9);
    for (std::size_t at = 0; (at = input.find('\n', at + 7)) != std::string::npos;)
        input[at] = '\r';
    input += "\r\rtail\r";
    const auto [out, messages] = expected(input, 100, true);
    for (const unsigned jobs : {1U, 3U}) {
        SCOPED_TRACE(jobs);
        echo work;
        const result got = run(input, jobs, 100, work, true);
        EXPECT_TRUE(same_text(got.out, out));
        EXPECT_TRUE(same_text(got.messages, messages));
    }
    // Without cr, a CR is part of its line.
    echo work;
    EXPECT_EQ(run("=a\rb\r\nc\r", 1, 100, work).out, "1:=a\rb\r\nsettling\n2:c\r\nlast\n");
}

TEST(Parallel, LinesJudgedQuicklyWhateverEndsThem)
{
    // Every line end an LF, a CR-LF or a lone CR, as spreadsheets write
    // them, and mixed, so that each meets the end of a chunk and, in the
    // test build, of a read; a quick judge hands the engine the same lines.
    const std::string lfs = generated(many(20000), 100, 4);
    std::string mixed = lfs;
    for (std::size_t at = 0; (at = mixed.find('\n', at + 5)) != std::string::npos;)
        mixed[at] = '\r';
    std::string crs = lfs;
    std::replace(crs.begin(), crs.end(), '\n', '\r');
    std::string cr_lfs;
    for (const char c : lfs)
        cr_lfs += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& input : {lfs, mixed, crs, cr_lfs}) {
        const auto [out, messages] = expected(input, 100, true);
        for (const unsigned jobs : {1U, 3U, 8U}) {
            SCOPED_TRACE(std::to_string(input.size()) + " bytes, jobs " + std::to_string(jobs));
            echo work(100, true);
            work.quick = true;
            const result got = run(input, jobs, 100, work, true);
            EXPECT_TRUE(same_text(got.out, out));
            EXPECT_TRUE(same_text(got.messages, messages));
            EXPECT_GT(work.quickly, many(20000) / 2);
        }
    }
}

TEST(Parallel, ThreadsOnlyForMoreThanOneChunk)
{
    echo small;
    run("=start\nonly line\n", 8, 100, small);
    EXPECT_EQ(small.threads, std::set<std::thread::id>{small.caller});
    echo large;
    const std::string input = generated(many(100000), 100, 3);
    // No line too long: every line goes to the workers.
    EXPECT_TRUE(same_text(run(input, 4, 1000, large).out, expected(input, 1000).first));
    EXPECT_GT(large.threads.size(), 1U);
    EXPECT_LE(large.threads.size(), 4U);
    EXPECT_EQ(large.threads.count(large.caller), 0U);
    echo one;
    run(input, 1, 100, one);
    EXPECT_EQ(one.threads, std::set<std::thread::id>{one.caller});
}

TEST(Parallel, EmptyInputsAndInputsThatNeverSettle)
{
    for (const std::string input : {"", "\n", "only", "a\nb\nc", "a\nb\n"}) {
        for (const unsigned jobs : {1U, 4U}) {
            SCOPED_TRACE(input);
            echo work;
            const result got = run(input, jobs, 100, work);
            EXPECT_EQ(got.out, expected(input, 100).first);
            EXPECT_EQ(got.messages, "");
            EXPECT_FALSE(got.outcome.complained);
        }
    }
}

// Input that arrives in parts, as from a program that sends a line and waits
// for its answer: in_avail is 0 at the end of each part, and each part comes
// only once everything before it is answered and flushed.
class conversation : public std::streambuf {
public:
    conversation(std::vector<std::string> parts, const output& out, const echo& work)
        : parts_(std::move(parts))
        , out_(out)
        , work_(work)
    {
    }
    std::size_t mismatches() const
    {
        return mismatches_;
    }

protected:
    int_type underflow() override
    {
        if (next_ > 0) {
            std::string sent;
            for (std::size_t i = 0; i < next_; ++i)
                sent += parts_[i];
            // Everything sent that tells is answered: each line that has
            // ended, and each record, once it has.
            const std::string answered = expected(sent, 100, false, false).first;
            if (out_.flushed != out_.str().size() || out_.str() != answered)
                ++mismatches_;
        }
        if (next_ == parts_.size())
            return traits_type::eof();
        current_ = parts_[next_++];
        setg(current_.data(), current_.data(), current_.data() + current_.size());
        return traits_type::to_int_type(current_[0]);
    }

    // One part at most, as a program's input gives what one read gets.
    std::streamsize xsgetn(char* s, std::streamsize n) override
    {
        if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof()))
            return 0;
        const std::streamsize held = std::min(n, static_cast<std::streamsize>(egptr() - gptr()));
        std::copy(gptr(), gptr() + held, s);
        gbump(static_cast<int>(held));
        return held;
    }

private:
    std::vector<std::string> parts_;
    const output& out_;
    const echo& work_;
    std::string current_;
    std::size_t next_ = 0;
    std::size_t mismatches_ = 0;
};

TEST(Parallel, EachAnswerIsOutBeforeTheNextReadWaits)
{
    for (const unsigned jobs : {1U, 4U}) {
        echo work;
        output out;
        std::stringbuf messages;
        std::vector<std::string> parts = {"=start\n", "1 2\n", "!3", " 4\n5", "\n", "6\n7\n8\n"};
        conversation in(parts, out, work);
        EXPECT_TRUE(parallel::run(in, out, messages, work, {jobs, 100}).written);
        EXPECT_EQ(in.mismatches(), 0U) << "jobs " << jobs;
        EXPECT_EQ(out.str(), expected("=start\n1 2\n!3 4\n5\n6\n7\n8\n", 100).first);
    }
}

TEST(Parallel, ARecordStillOpenWhenTheInputPausesWaitsForItsEnd)
{
    for (const unsigned jobs : {1U, 4U}) {
        echo work;
        output out;
        std::stringbuf messages;
        // A record whose lines come one by one, one whose closing line's
        // line end comes later, and a quote at the end of the input that
        // never closes, whose lines stand alone.
        std::vector<std::string> parts = {"=start\n", "\"a\n", "b\n",     "c\"\n", "d\n",
                                          "\"e\n",    "f\"",   "\n\"g\n", "h\n"};
        conversation in(parts, out, work);
        EXPECT_TRUE(parallel::run(in, out, messages, work, {jobs, 100}).written);
        EXPECT_EQ(in.mismatches(), 0U) << "jobs " << jobs;
        EXPECT_EQ(out.str(), "1:=start\nsettling\n2:\"a\nb\nc\"\n5:d\n6:\"e\nf\"\n8:\"g\n9:h\n");
    }
}

// A generated input of records: records of several lines, of short ones and
// of ones near longest and past it, with CR-LF and lone CRs inside where cr
// says; lines that start with a quote and never close, one at the very end;
// quotes inside lines, which make no record; bad lines and long lines; and
// records before the one that settles the start.
std::string generated_records(std::size_t count, std::size_t longest, unsigned seed, bool cr)
{
    std::mt19937 random(seed);
    const auto line_end = [&]() -> std::string_view {
        if (!cr || random() % 3 != 0)
            return "\n";
        return random() % 2 == 0 ? "\r\n" : "\r";
    };
    std::string input = "\"a record\nbefore the start\"\nfirst\n=start\n";
    for (std::size_t i = 0; i < count; ++i) {
        switch (random() % 12) {
        case 0:
        case 1: {
            // Appended, not a literal plus a string, which g++ at -O3
            // takes for an overlapping copy.
            input.append(1, '"').append(std::to_string(random()));
            for (std::size_t lines = random() % 5; lines > 0; --lines) {
                input += line_end();
                input += std::to_string(random());
            }
            input += "\"";
            break;
        }
        case 2: {
            // Near longest: within it or past it.
            const std::size_t size = longest - longest / 8 + random() % (longest / 4);
            input += "\"";
            input.append(random() % 8, 'x');
            for (std::size_t part = 0; part < 3; ++part) {
                input += line_end();
                input.append(size / 3, 'y');
            }
            input += "\"";
            break;
        }
        case 3:
            input += "\"stray";
            break;
        case 4:
            input += std::to_string(random()) + "\" inside";
            break;
        case 5:
            input += "!bad";
            break;
        case 6:
            input.append(longest - 1 + random() % 3, 'l');
            break;
        default:
            input += std::to_string(random()) + " " + std::to_string(random() % 1000);
        }
        input += line_end();
    }
    input += "\"a quote at the end\nnever closed";
    return input;
}

TEST(Parallel, RecordsOfSeveralLinesWholeWithAnyNumberOfJobs)
{
    for (const std::size_t longest : {std::size_t{100}, std::size_t{65537}}) {
        for (const bool cr : {false, true}) {
            const std::string input = generated_records(many(longest < 1000 ? 20000 : 600), longest, 11, cr);
            const auto [out, messages] = expected(input, longest, cr);
            for (const unsigned jobs : {1U, 2U, 3U, 8U}) {
                SCOPED_TRACE("longest " + std::to_string(longest) + ", cr " + std::to_string(cr) + ", jobs " +
                             std::to_string(jobs));
                echo work(longest, cr);
                const result got = run(input, jobs, longest, work, cr);
                EXPECT_TRUE(same_text(got.out, out));
                EXPECT_TRUE(same_text(got.messages, messages));
            }
        }
    }
    // The input's last record, with no line end after it, and one at the
    // very start.
    for (const std::string input : {"=s\n\"a\nb\"", "\"a\nb\"\n=s\n\"c\n\"", "\"a\nb\""}) {
        for (const unsigned jobs : {1U, 4U}) {
            SCOPED_TRACE(input);
            echo work;
            EXPECT_EQ(run(input, jobs, 100, work).out, expected(input, 100).first);
        }
    }
}

TEST(Parallel, AFailedWriteStopsEverything)
{
    const std::string input = generated(many(400000), 100, 5);
    for (const unsigned jobs : {1U, 2U, 8U}) {
        SCOPED_TRACE(jobs);
        echo work;
        std::stringbuf in(input);
        output out;
        out.failing_after = 100000;
        std::stringbuf messages;
        const parallel::outcome outcome = parallel::run(in, out, messages, work, {jobs, 100});
        EXPECT_FALSE(outcome.written);
        EXPECT_LE(out.str().size(), 100000U);
        // Reading stopped too, well before the end.
        EXPECT_GT(in.in_avail(), static_cast<std::streamsize>(input.size() / 2));
    }
}

TEST(Parallel, ALineThatOpensTheStartAgainIsSettledInOrder)
{
    // Lines that open the start again, each followed by lines settled one
    // by one, a few or more than a chunk holds, far apart and close
    // together, so that later chunks were judged by the start as it stood,
    // and one in the last chunk.
    std::mt19937 random(13);
    std::string input = "=start\n";
    for (std::size_t i = 0; i < many(200000); ++i) {
        const auto roll = random() % 5000;
        if (roll < 3) {
            input += "?again\n";
            for (std::size_t settling = roll == 1 ? many(20000) : 2; settling > 0; --settling)
                input.append("settling ")
                    .append(std::to_string(settling))
                    .append(settling % 1000 == 0 ? "\n!bad\n" : "\n");
            input += "=start\n";
        } else
            input.append(roll < 100 ? "\"a record\n" : "")
                .append(std::to_string(random()))
                .append(roll < 100 ? "\"\n" : "\n");
    }
    input += "?again at the end\nlast\n";
    const auto [out, messages] = expected(input, 100);
    for (const unsigned jobs : {1U, 2U, 3U, 8U}) {
        SCOPED_TRACE(jobs);
        echo work;
        const result got = run(input, jobs, 100, work);
        EXPECT_TRUE(same_text(got.out, out));
        EXPECT_TRUE(same_text(got.messages, messages));
    }
}

TEST(Parallel, ChunksOfShortLinesAreJudgedWholeByTheWorkers)
{
    // Each line gives five times its bytes and more: were a chunk cut by its
    // input alone, a worker would stop at the output's bound and leave the
    // rest to the calling thread.
    std::string input = "=start\n";
    for (std::size_t i = 0; i < many(300000); ++i)
        input += std::to_string(i % 10) + "\n";
    for (const unsigned jobs : {2U, 8U}) {
        SCOPED_TRACE(jobs);
        echo work;
        EXPECT_TRUE(same_text(run(input, jobs, 100, work).out, expected(input, 100).first));
        EXPECT_EQ(work.threads.count(work.caller), 0U);
        EXPECT_GT(work.threads.size(), 1U);
    }
}

#ifdef PARALLEL_TEST_SHORTAGE
// What a test grants the engine: threads while threads allows them, a
// worker's chunks while chunks does, and memory to judge, on a worker or on
// the calling thread, except each time worker_fails or caller_fails says.
class rationing final : public parallel::shortage {
public:
    unsigned threads = ~0U;
    unsigned chunks = ~0U;
    unsigned outputs = ~0U;
    std::function<bool(unsigned long)> worker_fails = [](unsigned long) { return false; };
    std::function<bool(unsigned long)> caller_fails = [](unsigned long) { return false; };
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<unsigned long> worker_asked = 0;
    std::atomic<unsigned long> refused = 0;

    bool grants(need what) override
    {
        bool granted = true;
        if (what == need::thread)
            granted = threads > 0 && threads-- > 0;
        else if (what == need::chunks)
            granted = chunks > 0 && chunks-- > 0;
        else if (what == need::output)
            granted = outputs > 0 && outputs-- > 0;
        else if (std::this_thread::get_id() == caller)
            granted = !caller_fails(caller_asked++);
        else
            granted = !worker_fails(worker_asked++);
        refused += !granted;
        return granted;
    }

    unsigned long caller_asked = 0; // on the calling thread alone
};

TEST(Shortage, WhatOneJobWritesWhateverThreadsAndMemoryCanBeHad)
{
    const std::string input = generated_records(many(100000), 100, 17, true);
    const auto [out, messages] = expected(input, 100, true);
    struct ration {
        const char* what;
        unsigned threads;
        unsigned chunks;
        std::function<bool(unsigned long)> worker_fails;
        std::size_t most_threads; // judging lines, the calling thread's included
        // The calling thread's memory: where it runs short while the
        // workers hold theirs, they give it back and one job goes on.
        std::function<bool(unsigned long)> caller_fails = [](unsigned long) { return false; };
    };
    const auto never = [](unsigned long) { return false; };
    const std::vector<ration> rations = {
        {"no thread", 0, ~0U, never, 1},
        {"two threads", 2, ~0U, never, 3},
        {"no worker's chunks", ~0U, 0, never, 1},
        {"the chunks of three workers", ~0U, 3, never, 4},
        {"a worker's memory now and then", ~0U, ~0U, [](unsigned long asked) { return asked % 7 == 3; }, 9},
        {"a worker's memory never", ~0U, ~0U, [](unsigned long) { return true; }, 9},
        {"the calling thread's memory once, while the workers run", ~0U, ~0U,
         [](unsigned long asked) { return asked % 7 == 3; }, 9, [](unsigned long asked) { return asked == 3; }},
    };
    for (const ration& ration : rations) {
        SCOPED_TRACE(ration.what);
        echo work(100, true);
        rationing short_of;
        short_of.threads = ration.threads;
        short_of.chunks = ration.chunks;
        short_of.worker_fails = ration.worker_fails;
        short_of.caller_fails = ration.caller_fails;
        const result got = run(input, 8, 100, work, true, &short_of);
        EXPECT_TRUE(got.outcome.written);
        EXPECT_EQ(got.outcome.unjudged, 0U);
        EXPECT_TRUE(same_text(got.out, out));
        EXPECT_TRUE(same_text(got.messages, messages));
        EXPECT_LE(work.threads.size(), ration.most_threads);
        EXPECT_GT(short_of.refused, 0U);
    }
}

TEST(Shortage, AChunkPutBeforeTheWorkersIsWholeWhereTheirOutputHasNoRoom)
{
    // The chunk put before the workers start has its text moved to a slot of
    // full size; no room for its output then must leave it judged from its
    // text where it now is, not from where it was. The start is one line of
    // seven bytes, so that in the test build the read that ends it brings
    // a whole line more: the first chunk is then a copy of its own, which
    // the slot's room moves.
    std::string input = "=start\n";
    for (std::size_t i = 0; i < many(100000); ++i)
        input += std::to_string(i % 10) + "\n";
    const auto [out, messages] = expected(input, 100);
    for (const unsigned outputs : {0U, 1U, 5U}) {
        SCOPED_TRACE("room for " + std::to_string(outputs) + " chunks' output");
        echo work;
        rationing short_of;
        short_of.outputs = outputs;
        const result got = run(input, 8, 100, work, false, &short_of);
        EXPECT_TRUE(got.outcome.written);
        EXPECT_EQ(got.outcome.unjudged, 0U);
        EXPECT_TRUE(same_text(got.out, out));
        EXPECT_TRUE(same_text(got.messages, messages));
        EXPECT_GT(short_of.refused, 0U);
    }
}

TEST(Shortage, WhereTheCallingThreadRunsOutEveryLineJudgedBeforeIsWritten)
{
    const std::string input = generated(many(100000), 100, 19);
    const auto [out, messages] = expected(input, 100);
    for (const unsigned jobs : {1U, 4U}) {
        for (const unsigned long after : {0UL, 5UL, 400UL}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs) + ", after " + std::to_string(after));
            echo work;
            rationing short_of;
            // Every chunk handed back by the workers, so that the calling
            // thread judges, and fails, with several jobs too.
            short_of.worker_fails = [](unsigned long) { return true; };
            short_of.caller_fails = [after](unsigned long asked) { return asked >= after; };
            std::stringbuf in(input);
            output written;
            std::stringbuf said;
            const parallel::outcome outcome = parallel::run(
                in, written, said, work, {jobs, 100, false, parallel::setup{}.most_added, &short_of});
            EXPECT_TRUE(outcome.written);
            ASSERT_GT(outcome.unjudged, 1U);
            // One job's output up to the line not judged, and nothing after.
            const std::string line = std::string(1, '\n').append(std::to_string(outcome.unjudged)).append(":");
            const std::size_t cut = out.find(line);
            ASSERT_NE(cut, std::string::npos);
            EXPECT_TRUE(same_text(written.str(), out.substr(0, cut + 1)));
            // Each message is "line N ...".
            std::size_t said_cut = 0;
            while (said_cut < messages.size() && std::stoul(messages.substr(said_cut + 5)) < outcome.unjudged)
                said_cut = messages.find('\n', said_cut) + 1;
            EXPECT_TRUE(same_text(said.str(), messages.substr(0, said_cut)));
            // Reading stopped too, well before the end.
            EXPECT_GT(in.in_avail(), static_cast<std::streamsize>(input.size() / 2));
        }
    }
}
#endif

TEST(SleepingPlace, AWakingWhileTheSleeperIsAboutToSleepIsNotLost)
{
    // The sleeper, having found it must sleep and before it sleeps, has
    // another thread make what it waits for so and wake it, and gives that
    // thread time to: were the waking not held until the sleeper sleeps, it
    // would come before the sleep and be lost.
    using namespace std::chrono_literals;
    parallel::sleeping_place place;
    std::atomic<bool> ready = false;
    std::thread waker;
    std::promise<void> woken;
    std::future<void> returned = woken.get_future();
    std::thread sleeper([&] {
        place.sleep_until([&] {
            const bool now = ready;
            if (!now && !waker.joinable()) {
                waker = std::thread([&] {
                    ready = true;
                    place.wake(false);
                });
                std::this_thread::sleep_for(50ms);
            }
            return now;
        });
        woken.set_value();
    });
    const bool in_time = returned.wait_for(2s) == std::future_status::ready;
    // A sleeper left asleep is woken again, so that the test ends.
    if (!in_time)
        place.wake(true);
    sleeper.join();
    waker.join();
    EXPECT_TRUE(in_time) << "the waking was lost";
}

}

namespace {

// Where a line end starts at i of text, as a reader of the lines sees it.
bool ends_at(std::string_view text, std::size_t i, bool cr)
{
    return text[i] == '\n' ? !(cr && i > 0 && text[i - 1] == '\r') : cr && text[i] == '\r';
}

TEST(LineEnds, FoundAndCountedAsEachByteIsRead)
{
    // LFs, CR-LFs and lone CRs, far apart and close together, against a
    // look at every byte: the searches in stretches must find what it does,
    // from every start, and back from every end.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const std::size_t size = random() % 400;
        const std::size_t spread = 1 + random() % 200;
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t pick = random() % spread;
            text += pick == 0 ? '\n' : pick == 1 ? '\r' : 'x';
        }
        for (const bool cr : {false, true}) {
            const parallel::detail::line_ends ends{cr};
            unsigned long counted = 0;
            for (std::size_t i = 0; i < text.size(); ++i)
                counted += ends_at(text, i, cr);
            EXPECT_EQ(ends.count(text), counted) << round;
            for (std::size_t from = 0; from <= text.size(); ++from) {
                std::size_t first = from;
                while (first < text.size() && !ends_at(text, first, cr) && !(cr && text[first] == '\n'))
                    ++first;
                const std::size_t expected = first < text.size() ? first : std::string_view::npos;
                ASSERT_EQ(ends.find(text, from), expected) << round << " from " << from;
            }
            for (std::size_t before = 0; before <= text.size(); before += 7) {
                std::size_t last = std::string_view::npos;
                for (std::size_t i = 0; i < before; ++i)
                    if (ends_at(text, i, cr) || (cr && text[i] == '\n'))
                        last = i;
                ASSERT_EQ(ends.find_last(text, 0, before), last) << round << " before " << before;
            }
        }
    }
}

}
