// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "parallel.h"
#include "line_ends.h"
#include "sleeping_place.h"
#include "thread.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <new>

namespace parallel {

namespace {

using detail::count_byte;
using detail::line_ends;

// A chunk holds at most this much input, unless one line is longer; a read
// asks for at most as much. Big enough that handing a chunk over costs
// nothing next to judging it, small enough that a few per thread fit the
// memory allowed.
constexpr std::size_t chunk_bytes = 65536;

// A chunk's output and messages together are written out once they reach
// this much, so that a chunk of short bad lines, each with a long message,
// holds no more than this. A chunk is cut so that its output alone, at the
// most each line can give, stays within it: a worker then judges the whole
// chunk, however short its lines, unless its messages are long.
constexpr std::size_t output_bytes = 2 * chunk_bytes;

// A worker's stack: judging a line takes no deep calls, and with the
// platform's default of megabytes, many jobs would take more address space
// than all their chunks.
#ifdef PARALLEL_STACK_BYTES
constexpr std::size_t stack_bytes = PARALLEL_STACK_BYTES;
#else
constexpr std::size_t stack_bytes = std::size_t{256} * 1024;
#endif

// Chunks in flight for each thread: one being judged, and three more judged
// or waiting, so that a thread finds work at hand while the writer waits for
// an earlier chunk, and a thread woken late, as on a busy machine, holds up
// fewer others.
constexpr std::size_t chunks_per_job = 4;

// What a read asks for at the least, short of the end of the buffer's room
// or in the test build: what the first read of an input asks for, where the
// input does not say it holds more, and a read near a chunk's end, so that
// an input that reads a large request straight in is not asked for a few
// bytes.
constexpr std::size_t first_read_bytes = 4096;

// A test build cuts chunks of 1, 2, ... PARALLEL_CHUNK_LINES lines in turn
// and reads 1, 2, ... PARALLEL_READ_BYTES bytes in turn, so that every rule
// meets a chunk boundary and a read that ends inside a line. 0 is no such
// limit.
#ifdef PARALLEL_CHUNK_LINES
constexpr std::size_t most_chunk_lines = PARALLEL_CHUNK_LINES;
#else
constexpr std::size_t most_chunk_lines = 0;
#endif
#ifdef PARALLEL_READ_BYTES
constexpr std::size_t most_read_bytes = PARALLEL_READ_BYTES;
#else
constexpr std::size_t most_read_bytes = 0;
#endif
// Whether a test's shortage is heard: in the test build alone.
constexpr bool hears_shortage = most_chunk_lines > 0;

// Returns whether a test's shortage refuses what, where one is heard.
bool refused(shortage* short_of, shortage::need what)
{
    return hears_shortage && short_of != nullptr && !short_of->grants(what);
}

constexpr std::size_t npos = std::string_view::npos;

// Whole records of the input, the numbers of the first of them, and what
// judging them has given so far.
struct chunk {
    std::string storage; // where text is held when it is a copy of its own
    std::string_view text; // the records, each ending in a line end
    std::size_t judged = 0; // how much of text is judged
    unsigned long next = 0; // the number of the first line not judged
    // The first double quote of text from where it was last looked for, or
    // npos: a record of several lines begins only on a line that holds one.
    std::size_t quote = npos;
    unsigned long first = 0; // the number of its first line
    std::size_t first_quote = npos; // its first double quote, or npos
    bool declined = false; // whether the record at judged is for settle
    std::string out;
    std::string messages;
    std::atomic<bool> done = false; // whether a worker has finished with it

    // Starts the judging of text from its first record, line number line,
    // whose first double quote is at quote.
    void start_at(unsigned long line, std::size_t quote_at)
    {
        judged = 0;
        next = first = line;
        quote = first_quote = quote_at;
        declined = false;
    }
};

// Returns where the record that starts at from in text ends, where its last
// line's line end starts: end, where its first line ends (npos where it does
// not end in text), unless that line holds quote, the first double quote
// from from on, and work joins lines to it; npos where text does not tell
// yet; text.size() for the input's last record, with at_end. A first line
// longer than longest stands alone, and so does a record longer than that.
std::size_t record_end(const lines& work, std::string_view text, std::size_t from, std::size_t end,
                       std::size_t quote, std::size_t longest, bool at_end)
{
    if (end == npos || quote >= end || end - from > longest)
        return end;
    const std::size_t size = work.record_size(text.substr(from), end - from, at_end);
    // At the end, or with more than a record can hold, a text tells: where
    // the work says it does not, its first line stands alone.
    if (size == npos)
        return !at_end && text.size() - from <= longest ? npos : end;
    return size > longest || from + size < end ? end : from + size;
}

// Returns the most bytes from the start of text that a chunk may hold for
// its output to stay within output_bytes, where a line gives at most added
// bytes more than itself: each byte that may end a line counts as a line.
std::size_t output_within(std::string_view text, std::size_t added, bool cr)
{
    constexpr std::size_t block = 1024;
    std::size_t at = 0;
    std::size_t ends = 0;
    while (at < text.size()) {
        const std::string_view part = text.substr(at, block);
        const std::size_t here = count_byte(part, '\n') + (cr ? count_byte(part, '\r') : 0);
        if (at + part.size() + (ends + here) * added <= output_bytes) {
            at += part.size();
            ends += here;
            continue;
        }
        for (const char c : part) {
            ends += c == '\n' || (cr && c == '\r');
            if (at + 1 + ends * added > output_bytes)
                return at;
            ++at;
        }
    }
    return at;
}

// Where the record at chunk.judged ends, where its last line's line end
// starts; end is where its first line ends.
std::size_t record_in_chunk(const lines& work, chunk& chunk, std::size_t end, std::size_t longest)
{
    // Only a line that holds a quote is asked about: the chunk ends after a
    // whole record, so what is in it tells.
    if (chunk.quote < chunk.judged)
        chunk.quote = chunk.text.find('"', chunk.judged);
    return chunk.quote < end ? record_end(work, chunk.text, chunk.judged, end, chunk.quote, longest, true) : end;
}

// Runs step, which adds to chunk's output and messages and to the count of
// lines it is given, from chunk.next on; where it fails, takes back what it
// added, so that the chunk holds whole lines only, and fails too.
template <class judging> void whole_lines(chunk& chunk, shortage* short_of, judging step)
{
    const std::size_t out = chunk.out.size();
    const std::size_t messages = chunk.messages.size();
    unsigned long lines = chunk.next;
    try {
        if (refused(short_of, shortage::need::judging))
            throw std::bad_alloc();
        step(lines);
    } catch (...) {
        chunk.out.resize(out);
        chunk.messages.resize(messages);
        throw;
    }
    chunk.next = lines;
}

// Judges the records of chunk from where it stands until all are judged,
// their output reaches output_bytes, the next line is longer than longest,
// which only the calling thread may take, or judge declines a record. Where
// it fails, what it judged before stays judged.
void judge_part(const lines& work, const line_ends& ends, chunk& chunk, std::size_t longest, shortage* short_of)
{
    const std::string_view text = chunk.text;
    // Most inputs hold no CR at all: one look at the rest of the chunk saves
    // a second search in every line.
    const bool crs = text.find('\r', chunk.judged) != text.npos;
    const line_ends ends_here{ends.cr && crs};
    while (chunk.judged < text.size() && chunk.out.size() + chunk.messages.size() < output_bytes) {
        if (ends.cr || !crs) {
            std::size_t taken = 0;
            whole_lines(chunk, short_of, [&](unsigned long& lines) {
                taken = work.judge_quick(text.substr(chunk.judged), output_bytes - chunk.messages.size(), chunk.out,
                                         lines);
            });
            chunk.judged += taken;
            // Where it stopped, unless at the end of the chunk or with the
            // output full, is a line it leaves to judge: it is not asked
            // again.
            if (chunk.judged == text.size() || chunk.out.size() + chunk.messages.size() >= output_bytes)
                continue;
        }
        const std::size_t end = std::min(ends_here.find(text, chunk.judged), text.size());
        if (end - chunk.judged > longest)
            return;
        const std::size_t last = record_in_chunk(work, chunk, end, longest);
        const std::string_view record = text.substr(chunk.judged, last - chunk.judged);
        bool judged = true;
        whole_lines(chunk, short_of, [&](unsigned long& lines) {
            judged = work.judge(record, lines, chunk.out, chunk.messages);
            lines += judged ? 1 + (last > end ? ends.count(record) : 0) : 0;
        });
        if (!judged) {
            chunk.declined = true;
            return;
        }
        chunk.judged = line_ends::past(text, last);
    }
}

class engine {
public:
    engine(std::streambuf& in, std::streambuf& out, std::streambuf& messages, lines& work, const setup& setup)
        : in_(in)
        , out_(out)
        , messages_(messages)
        , work_(work)
        , jobs_(std::max(setup.jobs, 1U))
        , longest_(setup.longest)
        , ends_{setup.cr_ends_lines}
        , most_added_(setup.most_added)
        , short_of_(setup.short_of)
        , most_held_(chunk_bytes + setup.longest + 1)
        , slots_(1)
    {
        // Taken untouched and filled only as far as input arrives: zeroing
        // it all would cost a small input more than the rest of its run.
        buffer_.reserve(most_held_);
    }
    engine(const engine&) = delete;
    engine& operator=(const engine&) = delete;
    engine(engine&&) = delete;
    engine& operator=(engine&&) = delete;
    ~engine()
    {
        stop_workers();
    }

    outcome run();

private:
    // Reads what in holds, or waits for it after writing everything judged
    // so far; returns false at the end of the input or once a write failed.
    bool read();
    // Hands out the whole records read: to settle while the start settles,
    // then to chunks, which are cut once full or, with all, whatever they
    // hold; at_end says that no more is to come. Then takes up a line too
    // long to hold, if one has begun.
    void hand_out(bool all, bool at_end);
    // Returns where the chunk that held starts ends: after its last whole
    // record that ends within chunk_bytes and within what keeps its output
    // within output_bytes, or in the test build after the record that makes
    // its count; npos where none does. Sets full where the chunk is to be
    // put now, and quote to its first double quote, or npos.
    std::size_t cut_chunk(std::string_view held, bool at_end, bool& full, std::size_t& quote) const;
    // Hands out the final line of the input, which has no line end.
    void hand_out_last();
    // Passes over an LF that follows a line ended by a CR.
    void skip_lf();
    // Moves begin_ past the line end at end of held, the text from begin_
    // on, noting a CR that an LF read later would belong to.
    void pass_line_end(std::string_view held, std::size_t end);
    // Takes the bytes from begin_ on as part of a line too long to hold.
    void take_long_line(bool at_end);
    // Puts the size bytes from begin_ on as the next chunk, to be judged here
    // or by a worker, and moves begin_ past them; quote is their first
    // double quote, or npos. Puts nothing where, on the way, a chunk before
    // it left the start to settle again.
    void put_chunk(std::size_t size, std::size_t quote);
    // Judges and writes every chunk put so far and flushes out.
    void drain();
    // Writes the chunks put so far in order: every one before until, waiting
    // for it if need be, and those after it that are finished already.
    void write_until(unsigned long until);
    // Finishes judging a chunk here and writes it.
    void finish_here(chunk& chunk);
    // One step of finish_here: writes what chunk holds and judges more of
    // it; false once it is all out, or a write failed.
    bool finish_part(chunk& chunk);
    // Hands the records of chunk from where it stands to settle, until the
    // start is settled or its output is full.
    void settle_part(chunk& chunk);
    // Takes the start as open again from the record chunk, the next to be
    // written, declined: the chunks after it are to be judged again, here.
    void unsettle(chunk& chunk);
    // Writes text to out (messages to messages); false once a write failed.
    bool write(std::string& text, std::string& messages);
    // Calls call(out, messages) on the calling thread's own output, which
    // keeps only whole lines where it fails.
    template <class calling> void here(calling call);
    // Writes, once memory ran out on this thread, every line judged before
    // the first one that is not, and says where that is.
    void out_of_memory();
    // Where the calling thread ran short of memory while the workers hold
    // theirs: stops them for good and lets go of every slot's room but the
    // chunks still to be written, so that the work goes on as one job.
    // Returns false where there was nothing to give back.
    bool give_back();
    chunk& slot(unsigned long number)
    {
        return slots_[(number - base_) % slots_.size()];
    }
    void start_workers();
    // Lets go of the slots past the first count.
    void keep_slots(std::size_t count);
    void stop_workers();
    void worker();
    static void worker_body(void* engine)
    {
        static_cast<class engine*>(engine)->worker();
    }

    std::streambuf& in_;
    std::streambuf& out_;
    std::streambuf& messages_;
    lines& work_;
    const unsigned jobs_;
    const std::size_t longest_;
    const line_ends ends_;
    const std::size_t most_added_;
    shortage* const short_of_;
    outcome outcome_;

    // The input read and not yet handed out, from begin_ to end_; begin_ is
    // always at the start of a record. It grows to most_held_ at most.
    std::string buffer_;
    const std::size_t most_held_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    unsigned long line_ = 1; // the number of the line at begin_
    bool settled_ = false;
    bool in_long_line_ = false;
    bool after_cr_ = false; // the last line handed out ended in a CR, which an LF next would belong to
    bool long_line_starts_ = false; // whether the long line's first piece is still to come
    std::size_t reads_ = 0; // for the test build's read sizes

    // Chunk number n lives in slot(n). Chunks before written_ are out; those
    // from written_ to put_ are being judged or wait to be written; before
    // the workers start, the one chunk put is judged here instead once the
    // input shows it is the only one. There is one slot until the workers
    // start, and then chunks_per_job for each that could: the slots each
    // worker needs are taken, at their full size, before it starts, so that
    // a worker that runs cannot run short of them.
    std::deque<chunk> slots_;
    unsigned long base_ = 0; // the chunk that the first slot held when the slots were last made
    unsigned long put_ = 0;
    unsigned long written_ = 0;
    bool tried_ = false; // whether the workers were started, or could not be, since the start was last settled
    bool judge_all_ = false; // whether every chunk put is to be judged here, the start having settled again
    // Whether the one chunk put before the workers start is still where it
    // was read, in buffer_: where they cannot start, it is judged there, as
    // one job judges it, with no copy of its own to make room for.
    bool in_buffer_ = false;
    bool alone_ = false; // whether the workers gave their memory back, and start no more
    std::string out_now_; // what the calling thread's own judging gave
    std::string messages_now_;

    // Shared with the workers, with no lock but where a thread must sleep:
    // the calling thread publishes chunks and stops the workers, a worker
    // takes the next chunk published by moving taken_ on, and a chunk's done
    // says it is judged, or handed back as far as it is. A lock that the
    // writer and every worker took for each chunk was, on a shared machine
    // here, waited for more often than any chunk.
    std::deque<thread> workers_;
    std::atomic<unsigned long> published_ = 0; // chunks workers may take
    std::atomic<unsigned long> taken_ = 0; // chunks workers have taken
    std::atomic<bool> stopping_ = false;
    sleeping_place idle_; // workers with no chunk to take
    sleeping_place writing_; // the calling thread, waiting for the chunk it writes next
};

outcome engine::run()
{
    try {
        while (read())
            hand_out(false, false);
        if (outcome_.written) {
            hand_out(true, true);
            if (in_long_line_)
                take_long_line(true);
            else
                hand_out_last();
            // A chunk put and not yet judged, or the last line, may leave a
            // line waiting for the mark however settled the start was.
            write_until(put_);
            if (outcome_.written) {
                here([this](std::string& out, std::string& messages) { work_.finish(out, messages); });
                write(out_now_, messages_now_);
            }
            drain();
        }
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    stop_workers();
    return outcome_;
}

template <class calling> void engine::here(calling call)
{
    const std::size_t out = out_now_.size();
    const std::size_t messages = messages_now_.size();
    for (;;) {
        try {
            call(out_now_, messages_now_);
            return;
        } catch (const std::bad_alloc&) {
            out_now_.resize(out);
            messages_now_.resize(messages);
            // Once settled, a line taken again gives what it gave.
            if (!settled_ || !give_back())
                throw;
        } catch (...) {
            out_now_.resize(out);
            messages_now_.resize(messages);
            throw;
        }
    }
}

void engine::out_of_memory()
{
    // No worker is judging once they have stopped, and what is written
    // needs no more memory.
    stop_workers();
    outcome_.unjudged = line_;
    if (!write(out_now_, messages_now_))
        return;
    for (; written_ < put_; ++written_) {
        chunk& next = slot(written_);
        if (!write(next.out, next.messages))
            return;
        if (next.judged < next.text.size()) {
            outcome_.unjudged = next.next;
            return;
        }
    }
}

bool engine::read()
{
    if (!outcome_.written)
        return false;
    std::streamsize ready = in_.in_avail();
    if (ready == 0) {
        hand_out(true, false);
        drain();
        if (!outcome_.written)
            return false;
    }
    if (ready < 0)
        return false;
    // More input has come after the first chunk: the workers start, or the
    // chunk is judged where it is before the buffer moves under it.
    if (in_buffer_)
        start_workers();
    if (in_buffer_)
        write_until(put_);
    if (!outcome_.written)
        return false;
    // Room from end_ on, once what is left is moved to the front.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // Up to a chunk's worth held, so that a chunk's text holds little more
    // than it needs; a chunk's worth more only for a line that a chunk
    // cannot hold; at least first_read_bytes. The buffer is zeroed as it
    // grows, so it grows only as the input proves to need it (the room
    // already made, or as much again as is held): a small input zeroes
    // first_read_bytes, not a chunk's worth.
    const std::size_t to_chunk = end_ < chunk_bytes ? chunk_bytes - end_ : chunk_bytes;
    std::size_t wanted = std::min(most_held_ - end_, std::max(to_chunk, first_read_bytes));
    wanted = std::min(wanted,
                      std::max({buffer_.size() - end_, end_, first_read_bytes, static_cast<std::size_t>(ready)}));
    if (most_read_bytes > 0)
        wanted = std::min(wanted, 1 + reads_++ % std::max<std::size_t>(most_read_bytes, 1));
    if (buffer_.size() < end_ + wanted)
        buffer_.resize(end_ + wanted);
    const std::streamsize got = in_.sgetn(buffer_.data() + end_, static_cast<std::streamsize>(wanted));
    if (got <= 0)
        return false;
    end_ += static_cast<std::size_t>(got);
    return true;
}

void engine::skip_lf()
{
    if (after_cr_ && begin_ < end_) {
        begin_ += buffer_[begin_] == '\n';
        after_cr_ = false;
    }
}

void engine::pass_line_end(std::string_view held, std::size_t end)
{
    after_cr_ = held[end] == '\r' && line_ends::size(held, end) == 1;
    begin_ += line_ends::past(held, end);
}

void engine::hand_out(bool all, bool at_end)
{
    skip_lf();
    if (in_long_line_) {
        take_long_line(false);
        if (in_long_line_)
            return;
    }
    for (;;) {
        skip_lf();
        const std::string_view held(buffer_.data() + begin_, end_ - begin_);
        // Where the record at begin_ ends, if held holds all of it and a
        // line end after it; and where its first line ends.
        std::size_t line = npos;
        const auto first_record = [&] {
            line = ends_.find(held, 0);
            const std::size_t quote = line == npos ? npos : held.substr(0, line).find('"');
            const std::size_t end = record_end(work_, held, 0, line, quote, longest_, at_end);
            return end < held.size() && end <= longest_ ? end : npos;
        };
        if (!settled_) {
            const std::size_t end = first_record();
            if (end == npos)
                break;
            const std::string_view record = held.substr(0, end);
            here([&](std::string& out, std::string& messages) {
                settled_ = work_.settle(record, line_, out, messages);
            });
            line_ += 1 + (end > line ? ends_.count(record) : 0);
            pass_line_end(held, end);
            if (out_now_.size() + messages_now_.size() >= output_bytes && !write(out_now_, messages_now_))
                return;
            continue;
        }
        // The end of the chunk as cut_chunk finds it, or, where no record
        // ends within a chunk, after one held whole. A chunk that cannot be
        // full yet is not cut before it has to be: each cut searches it for
        // quotes, and a pipe may bring it in many small reads.
        if (most_chunk_lines == 0 && held.size() < chunk_bytes && !all &&
            held.size() + held.size() * most_added_ <= output_bytes)
            break;
        bool full = false;
        std::size_t quote = npos;
        std::size_t cut = cut_chunk(held, at_end, full, quote);
        if (!full && !all)
            break;
        if (cut == npos) {
            const std::size_t end = first_record();
            if (end == npos)
                break;
            cut = line_ends::past(held, end);
            quote = held.substr(0, cut).find('"');
        }
        put_chunk(cut, quote);
        if (!outcome_.written)
            return;
    }
    skip_lf();
    if (end_ - begin_ > longest_ &&
        ends_.find(std::string_view(buffer_.data() + begin_, longest_ + 1), 0) == std::string_view::npos) {
        // Everything before the line is out before it begins.
        drain();
        if (!outcome_.written)
            return;
        in_long_line_ = true;
        long_line_starts_ = true;
        take_long_line(false);
    }
}

std::size_t engine::cut_chunk(std::string_view held, bool at_end, bool& full, std::size_t& quote) const
{
    // The test build's chunks of a few lines are cut by their count: a look
    // at the output's bound for each would cost far more than the chunk.
    const std::size_t within = most_chunk_lines > 0
        ? std::min(held.size(), chunk_bytes)
        : output_within(held.substr(0, chunk_bytes), most_added_, ends_.cr);
    full = held.size() >= chunk_bytes || within < held.size();
    // Quotes past within are no chunk's business: a record whose first line
    // ends there is not in it.
    const std::string_view searched = held.substr(0, within);
    quote = searched.find('"');
    std::size_t records = most_chunk_lines > 0 ? 1 + put_ % std::max<std::size_t>(most_chunk_lines, 1) : 0;
    std::size_t cut = npos;
    std::size_t next = quote; // the first quote from from on
    // Where the chunk holds no CR, as most inputs do, a line end is found
    // with one search; it is searched for one only where records are
    // walked. A CR past within ends no line that a chunk cut here holds.
    const bool walked = quote != npos || records > 0;
    const line_ends ends{ends_.cr && (!walked || searched.find('\r') != npos)};
    for (std::size_t from = 0;;) {
        if (next < from)
            next = searched.find('"', from);
        std::size_t line = npos;
        if (records == 0 && (next == npos || (line = ends.find(held, from)) < next)) {
            // Each line before the next quote's is a record: the chunk goes
            // on past them at once, as it does without a quote.
            const std::size_t last = ends.find_last(held, from, std::min(next, within));
            if (last != npos)
                cut = from = line_ends::past(held, last);
            if (next == npos)
                break;
        }
        if (line == npos || line < from)
            line = ends.find(held, from);
        const std::size_t end = record_end(work_, held, from, line, next, longest_, at_end);
        if (end == npos || end >= within)
            break;
        cut = from = line_ends::past(held, end);
        if (records > 0 && --records == 0) {
            full = true;
            break;
        }
    }
    if (quote >= cut)
        quote = cut != npos && cut > within ? held.substr(0, cut).find('"', within) : npos;
    return cut;
}

void engine::hand_out_last()
{
    skip_lf();
    if (begin_ == end_ || !outcome_.written)
        return;
    // After every line before it, here.
    drain();
    if (!outcome_.written)
        return;
    const std::string_view record(buffer_.data() + begin_, end_ - begin_);
    here([&](std::string& out, std::string& messages) { work_.last(record, line_, out, messages); });
    line_ += 1 + ends_.count(record);
    begin_ = end_;
    write(out_now_, messages_now_);
}

void engine::take_long_line(bool at_end)
{
    skip_lf();
    const std::string_view held(buffer_.data() + begin_, end_ - begin_);
    const std::size_t end = std::min(ends_.find(held, 0), held.size());
    const bool last = end < held.size() || at_end;
    here([&](std::string& out, std::string& messages) {
        work_.long_line(held.substr(0, end), line_, long_line_starts_, last, out, messages);
    });
    long_line_starts_ = false;
    if (end < held.size()) {
        pass_line_end(held, end);
    } else {
        begin_ = end_;
    }
    if (last) {
        ++line_;
        in_long_line_ = false;
    }
    write(out_now_, messages_now_);
}

void engine::put_chunk(std::size_t size, std::size_t quote)
{
    // What this thread judged comes before any chunk.
    if (!write(out_now_, messages_now_))
        return;
    // The workers start with the second chunk of an input.
    if (jobs_ > 1 && !tried_ && !alone_ && put_ > written_)
        start_workers();
    const std::string_view text(buffer_.data() + begin_, size);
    if (workers_.empty() && (jobs_ == 1 || tried_ || alone_)) {
        // Judged at once, where it is, after any chunk put before.
        write_until(put_);
        if (!outcome_.written || !settled_)
            return;
        after_cr_ = ends_.cr && text.back() == '\r';
        chunk& here = slots_[0];
        here.text = text;
        here.start_at(line_, quote);
        try {
            finish_here(here);
        } catch (const std::bad_alloc&) {
            // Its lines judged go out before any other.
            write(here.out, here.messages);
            line_ = here.next;
            throw;
        }
        // Counted as they were judged, unless a write failed on the way.
        line_ = here.next;
        begin_ += size;
        return;
    }
    // A free slot: the chunk that had it is written.
    if (put_ - written_ == slots_.size())
        write_until(put_ - slots_.size() + 1);
    if (!outcome_.written || !settled_)
        return;
    after_cr_ = ends_.cr && text.back() == '\r';
    chunk& next = slot(put_);
    in_buffer_ = workers_.empty() && put_ == written_;
    if (in_buffer_) {
        next.text = text;
        begin_ += size;
    } else if (begin_ == 0 && end_ - size <= size) {
        // The buffer becomes the chunk's, and the slot's old storage the
        // buffer, with the rest of what was read; never made smaller than it
        // is, as read would zero it again as it grew. Only where the rest is
        // no more than the chunk: copying more than the chunk would cost more
        // than copying the chunk.
        std::swap(next.storage, buffer_);
        buffer_.resize(std::max(buffer_.size(), end_ - size));
        std::memcpy(buffer_.data(), next.storage.data() + size, end_ - size);
        end_ -= size;
    } else {
        next.storage.assign(text);
        begin_ += size;
    }
    if (!in_buffer_)
        next.text = std::string_view(next.storage.data(), size);
    next.start_at(line_, quote);
    next.done = false;
    line_ += ends_.count(next.text);
    ++put_;
    if (!workers_.empty()) {
        published_ = put_;
        idle_.wake(false);
        write_until(written_);
    }
}

void engine::drain()
{
    if (!write(out_now_, messages_now_))
        return;
    write_until(put_);
    if (outcome_.written && out_.pubsync() == -1)
        outcome_.written = false;
}

void engine::write_until(unsigned long until)
{
    while (outcome_.written && written_ < put_) {
        chunk& next = slot(written_);
        if (workers_.empty()) {
            // Judged here: now if it must be out, else later.
            if (written_ >= until && !judge_all_)
                return;
        } else if (!next.done) {
            // Waited for only if it must be out; taken at once if judged.
            if (written_ >= until)
                return;
            writing_.sleep_until([&next] { return next.done.load(); });
        }
        finish_here(next);
        ++written_;
        in_buffer_ = false;
    }
    if (judge_all_ && written_ == put_) {
        // Made again as the workers start again.
        judge_all_ = false;
        keep_slots(1);
        base_ = put_;
    }
    if (alone_ && written_ == put_ && (slots_.size() > 1 || slots_[0].storage.capacity() > 0)) {
        // One job judges in the buffer, with no room of a chunk's own.
        keep_slots(1);
        base_ = put_;
        std::string().swap(slots_[0].storage);
    }
}

void engine::finish_here(chunk& chunk)
{
    for (;;) {
        try {
            if (!finish_part(chunk))
                return;
        } catch (const std::bad_alloc&) {
            // What failed took back what it gave, and is judged again; once
            // settled, the lines give the same.
            if (!settled_ || !give_back())
                throw;
        }
    }
}

bool engine::finish_part(chunk& chunk)
{
    if (!write(chunk.out, chunk.messages) || chunk.judged == chunk.text.size())
        return false;
    if (chunk.declined)
        unsettle(chunk);
    if (!settled_)
        settle_part(chunk);
    else
        judge_part(work_, ends_, chunk, longest_, short_of_);
    if (chunk.declined || chunk.judged == chunk.text.size() ||
        chunk.out.size() + chunk.messages.size() >= output_bytes)
        return true;
    const std::size_t end = std::min(ends_.find(chunk.text, chunk.judged), chunk.text.size());
    if (end - chunk.judged > longest_) {
        // Held whole since it fitted in the chunk, and taken whole.
        whole_lines(chunk, nullptr, [&](unsigned long& lines) {
            work_.long_line(chunk.text.substr(chunk.judged, end - chunk.judged), lines++, true, true, chunk.out,
                            chunk.messages);
        });
        chunk.judged = line_ends::past(chunk.text, end);
    }
    return true;
}

void engine::settle_part(chunk& chunk)
{
    while (!settled_ && chunk.judged < chunk.text.size() &&
           chunk.out.size() + chunk.messages.size() < output_bytes) {
        const std::size_t end = std::min(ends_.find(chunk.text, chunk.judged), chunk.text.size());
        if (end - chunk.judged > longest_)
            return;
        const std::size_t last = record_in_chunk(work_, chunk, end, longest_);
        const std::string_view record = chunk.text.substr(chunk.judged, last - chunk.judged);
        whole_lines(chunk, nullptr, [&](unsigned long& lines) {
            settled_ = work_.settle(record, lines, chunk.out, chunk.messages);
            lines += 1 + (last > end ? ends_.count(record) : 0);
        });
        chunk.judged = line_ends::past(chunk.text, last);
    }
}

void engine::unsettle(chunk& declined)
{
    declined.declined = false;
    settled_ = false;
    // Nothing reads the start while settle changes it once the workers have
    // stopped; each chunk after this one may have been judged by the start as
    // it was.
    stop_workers();
    for (unsigned long number = written_ + 1; number < put_; ++number) {
        chunk& later = slot(number);
        later.out.clear();
        later.messages.clear();
        later.start_at(later.first, later.first_quote);
    }
    judge_all_ = true;
    tried_ = false;
}

bool engine::write(std::string& text, std::string& messages)
{
    if (!outcome_.written)
        return false;
    if (!text.empty()) {
        outcome_.written = out_.sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
            static_cast<std::streamsize>(text.size());
        text.clear();
    }
    if (outcome_.written && !messages.empty()) {
        outcome_.complained = true;
        messages_.sputn(messages.data(), static_cast<std::streamsize>(messages.size()));
        messages_.pubsync();
        messages.clear();
    }
    if (!outcome_.written)
        stop_workers();
    return outcome_.written;
}

bool engine::give_back()
{
    if (alone_ || (workers_.empty() && slots_.size() <= 1))
        return false;
    alone_ = true;
    stop_workers();
    // The chunks from written_ to put_ fill the slots in turn from
    // written_'s; every other slot is free.
    const std::size_t count = slots_.size();
    const std::size_t first = (written_ - base_) % count;
    for (std::size_t i = 0; i < count; ++i) {
        chunk& held = slots_[i];
        const bool waiting = (i + count - first) % count < put_ - written_;
        if (!waiting) {
            std::string().swap(held.storage);
            std::string().swap(held.messages);
        }
        if (!waiting || (held.judged == 0 && held.out.empty()))
            std::string().swap(held.out);
    }
    return true;
}

void engine::start_workers()
{
    tried_ = true;
    stopping_ = false;
    taken_ = written_;
    published_ = written_;
    // The one chunk put, if any, stays in the first slot.
    base_ = written_;
    // Each worker's slots at their full size, so that judging a chunk needs
    // little more; as many as memory gives, then as many threads as the
    // platform gives, and the slots of those it did not give let go again.
    // A thread started takes no chunk before one is published, after this.
    unsigned ready = 0;
    try {
        for (; ready < jobs_; ++ready) {
            if (refused(short_of_, shortage::need::chunks))
                break;
            while (slots_.size() < (ready + 1) * chunks_per_job)
                slots_.emplace_back();
            for (std::size_t i = ready * chunks_per_job; i < (ready + 1) * chunks_per_job; ++i) {
                chunk& made = slots_[i];
                made.storage.reserve(most_held_);
                // A chunk put before keeps its text where its storage went,
                // at once: where there is no room for its output, it is
                // judged here, from its text.
                if (i < put_ - written_ && !in_buffer_)
                    made.text = std::string_view(made.storage.data(), made.text.size());
                if (refused(short_of_, shortage::need::output))
                    throw std::bad_alloc();
                made.out.reserve(output_bytes);
            }
        }
    } catch (const std::bad_alloc&) {
    }
    for (unsigned i = 0; i < ready; ++i) {
        if (refused(short_of_, shortage::need::thread))
            break;
        workers_.emplace_back();
        if (!workers_.back().start(worker_body, this, stack_bytes)) {
            workers_.pop_back();
            break;
        }
    }
    keep_slots(workers_.empty() ? 1 : workers_.size() * chunks_per_job);
    chunk& first = slots_[0];
    if (in_buffer_ && workers_.empty()) {
        // Judged in the buffer, as one job would, in no more memory.
        std::string().swap(first.storage);
        std::string().swap(first.out);
    } else if (in_buffer_) {
        // The buffer is to move: the chunk takes its own room, made above.
        first.storage.assign(first.text);
        first.text = std::string_view(first.storage.data(), first.text.size());
        in_buffer_ = false;
    }
    // What was put is the workers' from now on.
    if (!workers_.empty() && put_ > written_) {
        published_ = put_;
        idle_.wake(false);
    }
}

void engine::keep_slots(std::size_t count)
{
    while (slots_.size() > count)
        slots_.pop_back();
}

void engine::stop_workers()
{
    stopping_ = true;
    idle_.wake(true);
    for (thread& worker : workers_)
        worker.join();
    workers_.clear();
}

void engine::worker()
{
    for (;;) {
        if (stopping_)
            return;
        unsigned long number = taken_;
        if (number == published_) {
            idle_.sleep_until([this] { return stopping_ || taken_ < published_; });
            continue;
        }
        // Taken by another worker since, where taken_ has moved on.
        if (!taken_.compare_exchange_weak(number, number + 1))
            continue;
        chunk& next = slot(number);
        try {
            judge_part(work_, ends_, next, longest_, short_of_);
        } catch (...) {
            // Handed back as far as it is judged, to be finished by the
            // calling thread; nothing escapes a worker.
        }
        next.done = true;
        writing_.wake(false);
    }
}

}

unsigned long count_line_ends(std::string_view text, bool cr_ends_lines)
{
    return line_ends{cr_ends_lines}.count(text);
}

outcome run(std::streambuf& in, std::streambuf& out, std::streambuf& messages, lines& work, const setup& setup)
{
    try {
        engine engine(in, out, messages, work, setup);
        return engine.run();
    } catch (const std::bad_alloc&) {
        // Not even the engine's buffer: no line is judged.
        outcome none;
        none.unjudged = 1;
        return none;
    }
}

}
