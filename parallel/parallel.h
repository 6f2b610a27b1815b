// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Working on the lines of an input on several threads at once, with the
// results written in input order: the input is cut into chunks of whole
// lines, worker threads judge the chunks, and the calling thread reads the
// input and writes each chunk's results once every chunk before it is out.
// What a line gives is the caller's business (a lines object); this only
// reads, cuts, hands out and writes.
#ifndef PARALLEL_H
#define PARALLEL_H

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace parallel {

// What is done with the lines of one input. Lines are handed over without
// their line end: an LF, and where setup::cr_ends_lines says so a CR-LF or a
// lone CR too (otherwise a CR is part of the line). Each call appends what the
// line gives to out, for standard output, and any message to messages, as
// whole lines of text, for standard error. A line may be a record of several
// lines, as record_size says, handed over whole with the line ends inside it
// and numbered by its first line; each of its lines is counted.
class lines {
public:
    lines() = default;
    lines(const lines&) = delete;
    lines& operator=(const lines&) = delete;
    lines(lines&&) = delete;
    lines& operator=(lines&&) = delete;
    virtual ~lines() = default;

    // Judges line number, one line at a time in input order on the calling
    // thread, while the start of the input is still settling how later lines
    // are read. Returns true once that is settled: every later line goes to
    // judge instead.
    virtual bool settle(std::string_view line, unsigned long number, std::string& out, std::string& messages) = 0;

    // Judges line number once the start of the input is settled, and
    // returns true. Called on any thread, for several lines at once and in
    // no particular order, so it must change nothing that another call can
    // see. Returns false, giving nothing, for a line that would settle more
    // of the start, where settle left some of it open: that line and every
    // later one then go to settle again, in order, and whatever was judged
    // after it is judged again.
    virtual bool judge(std::string_view line, unsigned long number, std::string& out,
                       std::string& messages) const = 0;

    // Judges, as judge would one by one, the lines at the start of text that
    // it can judge at once and that give no message, while out holds fewer
    // than limit bytes. text is whole lines, each ending in an LF, or where
    // setup::cr_ends_lines says so in a CR-LF or a lone CR, and holds a CR
    // only where one ends a line. Returns how many bytes of text they
    // took, line ends included, after adding their count to judged. Where it
    // is called, and what it may change, as for judge. This one judges none:
    // it is there to be quicker than judge where most lines are plain.
    virtual std::size_t judge_quick(std::string_view text, std::size_t limit, std::string& out,
                                    unsigned long& judged) const
    {
        (void)text;
        (void)limit;
        (void)out;
        (void)judged;
        return 0;
    }

    // Returns the size of the record that starts text, whose first line is
    // line_size bytes long and holds a double quote: up to the line end of
    // its last line, not counting that line end. Where text holds no line
    // end after the record, returns text.size() if at_end (the input's
    // last record), else npos; npos too where text, at most setup::longest
    // bytes and not all of the input, does not tell yet. A record longer
    // than setup::longest is taken as its first line alone. What it returns
    // must depend only on the bytes up to the record's end and on the
    // settled start, and must be the same, with at_end, for text cut short
    // after the line end of any later record: a chunk ends there. Where it is
    // called, and what it may change, as for judge; on the calling thread
    // while the start settles, after every line before text is settled.
    // This one takes every line as a record of its own.
    virtual std::size_t record_size(std::string_view text, std::size_t line_size, bool at_end) const
    {
        (void)text;
        (void)at_end;
        return line_size;
    }

    // Takes line number, longer than setup::longest, on the calling thread
    // and after every line before it: piece by piece as it is read, or whole
    // where it happened to fit in a chunk. first is true for the piece that
    // starts the line, last for the piece that ends it (which may be empty).
    // Once the start is settled, it must change nothing judge sees.
    virtual void long_line(std::string_view piece, unsigned long number, bool first, bool last, std::string& out,
                           std::string& messages) = 0;

    // Judges the input's last line where it has no line end, on the calling
    // thread after every line before it, whether or not the start is
    // settled; a line longer than setup::longest goes to long_line instead.
    virtual void last(std::string_view line, unsigned long number, std::string& out, std::string& messages) = 0;

    // Gives what is still kept once the input has ended, on the calling
    // thread after every line: a lines object may keep lines back while the
    // start settles, whatever pauses the input makes.
    virtual void finish(std::string& out, std::string& messages)
    {
        (void)out;
        (void)messages;
    }
};

// A test's say in what the engine gets, heard in the test build alone:
// before the engine takes a thread, a worker's chunks, the room for a
// chunk's output, or memory to judge a line, it asks here, and takes a no
// as it takes the platform's. Asked on any thread, several at once.
class shortage {
public:
    enum class need { thread, chunks, output, judging };
    shortage() = default;
    shortage(const shortage&) = delete;
    shortage& operator=(const shortage&) = delete;
    shortage(shortage&&) = delete;
    shortage& operator=(shortage&&) = delete;
    virtual ~shortage() = default;
    virtual bool grants(need what) = 0;
};

// How the work is shared out.
struct setup {
    unsigned jobs = 1; // threads judging lines at most; 1 judges them on the calling thread
    std::size_t longest = 65537; // the longest line, without its line end, handed over whole
    bool cr_ends_lines = false; // whether a CR-LF and a lone CR end lines as well as an LF
    // The most that what a line gives to out exceeds the line by, without
    // its line end: chunks are cut so that their output stays within the
    // engine's bound.
    std::size_t most_added = 64;
    shortage* short_of = nullptr; // a test's, or none
};

// Returns how many line ends text holds: its LFs, and where cr_ends_lines,
// its CR-LFs and lone CRs too, each as one; as the engine counts the lines of
// a record it hands over.
unsigned long count_line_ends(std::string_view text, bool cr_ends_lines);

// What came of an input.
struct outcome {
    bool written = true; // false once a write to out failed: the reading then stopped
    bool complained = false; // whether any line gave a message
    // Where the calling thread ran out of memory, the number of the first
    // line not judged, and nothing more was read; else 0.
    unsigned long unjudged = 0;
};

// Reads in to its end, hands each line (or record) to work as lines
// describes, and writes what the lines give to out and their messages to
// messages, both in input order and each chunk's messages after its output.
// Before a read that may wait (where in.in_avail() is 0), every line read so
// far is judged and written and out is flushed, but for a record that may
// still go on, so a program feeding one line at a time gets its answer
// before it sends the next. So where in.in_avail() is not 0,
// in.sgetn(s, n) must give at least one byte without waiting and never wait
// to fill n, and it gives 0 only at the end of the input or after a failed
// read. Worker threads start only once the input holds more than one
// chunk, and all have ended when this returns; where a thread or its
// memory cannot be had, the work goes on with those that could, and a chunk
// a worker could not finish is finished by another thread.
// Memory stays within a bound set by the threads that run, whatever the
// input. A failed write to out stops everything at once, nothing more is
// read or written, and the outcome says so; one to messages is not noticed.
// Where the calling thread runs out of memory, every line judged before it
// is written, in order, and the outcome says where it stopped.
outcome run(std::streambuf& in, std::streambuf& out, std::streambuf& messages, lines& work, const setup& setup);

}

#endif
