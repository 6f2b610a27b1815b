// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

#include "parallel.h"
#include "sleeping_place.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace parallel {

namespace {

// A chunk holds at most this much input, unless one line is longer; a read
// asks for at most as much. Big enough that handing a chunk over costs
// nothing next to judging it, small enough that a few per thread fit the
// memory allowed.
constexpr std::size_t chunk_bytes = 65536;

// A chunk's output and messages together are written out once they reach
// this much, so that a chunk of short bad lines, each with a long message,
// holds no more than this; a chunk of good lines, even with each line
// written back, stays below it.
constexpr std::size_t output_bytes = 2 * chunk_bytes;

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
    std::string out;
    std::string messages;
    std::atomic<bool> done = false; // whether a worker has finished with it
};

// Counts the bytes of text that are byte, and where after is not 0 that
// are followed by after: thirty-two byte-wide counters side by side, which
// the compiler keeps in two vector registers, each taking at most 255
// before they are summed, so none can overflow. With sixteen, g++ 12 -O3
// for x86-64 unrolled the loop into sixteen registers' worth, spilled them,
// and took four times as long.
template <char after = 0> unsigned long count_byte(std::string_view text, char byte)
{
    constexpr std::size_t lanes = 32;
    // The last byte is followed by none.
    const std::size_t size = after == 0 || text.empty() ? text.size() : text.size() - 1;
    const auto counts = [text, byte](std::size_t at) -> unsigned char {
        if constexpr (after == 0)
            return text[at] == byte;
        else
            return static_cast<unsigned char>(static_cast<unsigned char>(text[at] == byte) &
                                              static_cast<unsigned char>(text[at + 1] == after));
    };
    unsigned long count = 0;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t stop = std::min(size, i + 255 * lanes);
        std::array<unsigned char, lanes> counters{};
        for (; i + lanes <= stop; i += lanes) {
            for (std::size_t k = 0; k < lanes; ++k)
                counters[k] = static_cast<unsigned char>(counters[k] + counts(i + k));
        }
        for (; i < stop; ++i)
            count += counts(i);
        for (const unsigned char counted : counters)
            count += counted;
    }
    return count;
}

// Where lines end: at an LF, and with cr also at a CR-LF or a lone CR. A CR
// that is the last byte read ends its line, and an LF read next is then
// passed over as the rest of that line end.
struct line_ends {
    bool cr;

    // The first stretch that find and find_last search with cr, about a
    // short line's worth.
    static constexpr std::size_t first_stretch = 64;

    // Returns where the first line end in text from from on starts, or npos.
    // With cr, each of the two bytes is looked for with memchr
    // (find_first_of would take a call for every byte), in stretches that
    // double: the next LF may lie far past a lone CR, and a search to it
    // would cost each line of a lone-CR input the rest of its chunk.
    std::size_t find(std::string_view text, std::size_t from) const
    {
        if (!cr)
            return text.find('\n', from);
        for (std::size_t stretch = first_stretch; from < text.size(); stretch *= 2) {
            const std::string_view part = text.substr(0, from + std::min(stretch, text.size() - from));
            const std::size_t lf = part.find('\n', from);
            const std::size_t at = part.substr(0, lf == npos ? part.size() : lf).find('\r', from);
            if (at != npos || lf != npos)
                return at != npos ? at : lf;
            from = part.size();
        }
        return npos;
    }

    // Returns where the last line end in text from from on that starts
    // before before starts, or npos; searched backwards as find searches.
    std::size_t find_last(std::string_view text, std::size_t from, std::size_t before) const
    {
        if (!cr) {
            const std::size_t lf = before > from ? text.rfind('\n', before - 1) : npos;
            return lf != npos && lf >= from ? lf : npos;
        }
        for (std::size_t stretch = first_stretch; before > from; stretch *= 2) {
            const std::size_t start = before - std::min(stretch, before - from);
            const std::string_view part = text.substr(start, before - start);
            const std::size_t lf = part.rfind('\n');
            const std::size_t after = lf == npos ? 0 : lf + 1;
            const std::size_t at = part.substr(after).rfind('\r');
            if (at != npos || lf != npos)
                return start + (at != npos ? after + at : lf);
            before = start;
        }
        return npos;
    }

    // Returns how many bytes the line end at at takes: 2 for a CR-LF.
    static std::size_t size(std::string_view text, std::size_t at)
    {
        return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    }

    // Returns where the text after the line end at at starts, past it: or
    // the end of text, where at is.
    static std::size_t past(std::string_view text, std::size_t at)
    {
        return at < text.size() ? at + size(text, at) : at;
    }

    // Returns how many line ends the whole lines of text hold.
    unsigned long count(std::string_view text) const
    {
        unsigned long lines = count_byte(text, '\n');
        // A CR-LF is one line end: its CR is not counted. Counted as the
        // LFs are, not found one by one, which costs a call for each line of
        // a lone-CR or CR-LF input.
        if (cr && text.find('\r') != text.npos)
            lines += count_byte(text, '\r') - count_byte<'\n'>(text, '\r');
        return lines;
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

// Judges the records of chunk from where it stands until all are judged,
// their output reaches output_bytes, or the next line is longer than
// longest, which only the calling thread may take.
void judge_part(const lines& work, const line_ends& ends, chunk& chunk, std::size_t longest)
{
    const std::string_view text = chunk.text;
    // Most inputs hold no CR at all: one look at the rest of the chunk saves
    // a second search in every line.
    const bool crs = text.find('\r', chunk.judged) != text.npos;
    const line_ends ends_here{ends.cr && crs};
    while (chunk.judged < text.size() && chunk.out.size() + chunk.messages.size() < output_bytes) {
        if (ends.cr || !crs) {
            chunk.judged += work.judge_quick(text.substr(chunk.judged), output_bytes - chunk.messages.size(),
                                             chunk.out, chunk.next);
            // Where it stopped, unless at the end of the chunk or with the
            // output full, is a line it leaves to judge: it is not asked
            // again.
            if (chunk.judged == text.size() || chunk.out.size() + chunk.messages.size() >= output_bytes)
                continue;
        }
        const std::size_t end = std::min(ends_here.find(text, chunk.judged), text.size());
        if (end - chunk.judged > longest)
            return;
        // Only a line that holds a quote is asked about: the chunk ends
        // after a whole record, so what is in it tells.
        if (chunk.quote < chunk.judged)
            chunk.quote = text.find('"', chunk.judged);
        const std::size_t last = chunk.quote < end
            ? record_end(work, text, chunk.judged, end, chunk.quote, longest, true)
            : end;
        const std::string_view record = text.substr(chunk.judged, last - chunk.judged);
        work.judge(record, chunk.next, chunk.out, chunk.messages);
        chunk.next += 1 + (last > end ? ends.count(record) : 0);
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
        , most_held_(chunk_bytes + setup.longest + 1)
        , slots_(jobs_ > 1 ? jobs_ * chunks_per_job : 1)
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
    // record that ends within chunk_bytes, or in the test build after the
    // record that makes its count; npos where none does. Sets full where
    // the chunk is to be put now, and quote to its first double quote, or
    // npos.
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
    // double quote, or npos.
    void put_chunk(std::size_t size, std::size_t quote);
    // Judges and writes every chunk put so far and flushes out.
    void drain();
    // Writes the chunks put so far in order: every one before until, waiting
    // for it if need be, and those after it that are finished already.
    void write_until(unsigned long until);
    // Finishes judging a chunk here and writes it.
    void finish_here(chunk& chunk);
    // Writes text to out (messages to messages); false once a write failed.
    bool write(std::string& text, std::string& messages);
    void start_workers();
    void stop_workers();
    void worker();

    std::streambuf& in_;
    std::streambuf& out_;
    std::streambuf& messages_;
    lines& work_;
    const unsigned jobs_;
    const std::size_t longest_;
    const line_ends ends_;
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

    // Chunk number n lives in slots_[n % slots_.size()]. Chunks before
    // written_ are out; those from written_ to put_ are being judged or wait
    // to be written; before the workers start, the one chunk put is judged
    // here instead once the input shows it is the only one.
    std::vector<chunk> slots_;
    unsigned long put_ = 0;
    unsigned long written_ = 0;
    std::string out_now_; // what the calling thread's own judging gave
    std::string messages_now_;

    // Shared with the workers, with no lock but where a thread must sleep:
    // the calling thread publishes chunks and stops the workers, a worker
    // takes the next chunk published by moving taken_ on, and a chunk's done
    // says it is judged. A lock that the writer and every worker took for
    // each chunk was, on a shared machine here, waited for more often than
    // any chunk.
    std::vector<std::thread> workers_;
    std::atomic<unsigned long> published_ = 0; // chunks workers may take
    std::atomic<unsigned long> taken_ = 0; // chunks workers have taken
    std::atomic<bool> stopping_ = false;
    sleeping_place idle_; // workers with no chunk to take
    sleeping_place writing_; // the calling thread, waiting for the chunk it writes next
};

outcome engine::run()
{
    while (read())
        hand_out(false, false);
    if (outcome_.written) {
        hand_out(true, true);
        if (in_long_line_)
            take_long_line(true);
        else
            hand_out_last();
        if (outcome_.written && !settled_) {
            work_.finish(out_now_, messages_now_);
            write(out_now_, messages_now_);
        }
        drain();
    }
    stop_workers();
    return outcome_;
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
            settled_ = work_.settle(record, line_, out_now_, messages_now_);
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
        if (most_chunk_lines == 0 && held.size() < chunk_bytes && !all)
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
    const std::size_t within = std::min(held.size(), chunk_bytes);
    full = held.size() >= chunk_bytes;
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
    work_.last(record, line_, out_now_, messages_now_);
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
    work_.long_line(held.substr(0, end), line_, long_line_starts_, last, out_now_, messages_now_);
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
    const std::string_view text(buffer_.data() + begin_, size);
    after_cr_ = ends_.cr && text.back() == '\r';
    if (jobs_ == 1) {
        // Judged at once, where it is.
        chunk& here = slots_[0];
        here.text = text;
        here.judged = 0;
        here.next = line_;
        here.quote = quote;
        finish_here(here);
        // Counted as they were judged, unless a write failed on the way.
        line_ = here.next;
        begin_ += size;
        return;
    }
    // A free slot: the chunk that had it is written.
    if (put_ - written_ == slots_.size())
        write_until(put_ - slots_.size() + 1);
    if (!outcome_.written)
        return;
    chunk& next = slots_[put_ % slots_.size()];
    if (begin_ == 0) {
        // The buffer becomes the chunk's, and the slot's old storage the
        // buffer, with the rest of what was read; never made smaller than it
        // is, as read would zero it again as it grew.
        std::swap(next.storage, buffer_);
        buffer_.resize(std::max(buffer_.size(), end_ - size));
        std::memcpy(buffer_.data(), next.storage.data() + size, end_ - size);
        end_ -= size;
    } else {
        next.storage.assign(text);
        begin_ += size;
    }
    next.text = std::string_view(next.storage.data(), size);
    next.judged = 0;
    next.next = line_;
    next.quote = quote;
    next.done = false;
    line_ += ends_.count(next.text);
    ++put_;
    // The workers start with the second chunk of an input.
    if (workers_.empty() && put_ - written_ > 1)
        start_workers();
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
        chunk& next = slots_[written_ % slots_.size()];
        if (workers_.empty()) {
            // Judged here: now if it must be out, else later.
            if (written_ >= until)
                return;
        } else if (!next.done) {
            // Waited for only if it must be out; taken at once if judged.
            if (written_ >= until)
                return;
            writing_.sleep_until([&next] { return next.done.load(); });
        }
        finish_here(next);
        ++written_;
    }
}

void engine::finish_here(chunk& chunk)
{
    for (;;) {
        if (!write(chunk.out, chunk.messages) || chunk.judged == chunk.text.size())
            return;
        judge_part(work_, ends_, chunk, longest_);
        const std::size_t end = std::min(ends_.find(chunk.text, chunk.judged), chunk.text.size());
        if (end - chunk.judged > longest_) {
            // Held whole since it fitted in the chunk, and taken whole.
            work_.long_line(chunk.text.substr(chunk.judged, end - chunk.judged), chunk.next++, true, true, chunk.out,
                            chunk.messages);
            chunk.judged = line_ends::past(chunk.text, end);
        }
    }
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

void engine::start_workers()
{
    stopping_ = false;
    taken_ = written_;
    published_ = written_;
    // With no thread to be had, the work is done here.
    for (unsigned i = 0; i < jobs_; ++i) {
        try {
            workers_.emplace_back(&engine::worker, this);
        } catch (const std::system_error&) {
            break;
        }
    }
}

void engine::stop_workers()
{
    stopping_ = true;
    idle_.wake(true);
    for (std::thread& worker : workers_)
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
        chunk& next = slots_[number % slots_.size()];
        judge_part(work_, ends_, next, longest_);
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
    engine engine(in, out, messages, work, setup);
    return engine.run();
}

}
