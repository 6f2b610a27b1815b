// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// extract_float, parse_float and read_buffered_float side by side with the
// stream's own extraction of a float, the reference they must match: shared
// by the differential test and the fuzz target.
#ifndef FLOAT_READING_H
#define FLOAT_READING_H

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <locale>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "number.h"

namespace float_reading {

// A stream buffer over a string that hands out at most chunk characters at a
// time, as a pipe or a terminal does, and counts how often it is asked for
// more, so the two readers can be held to the same pattern of reads.
class ChunkBuffer : public std::streambuf {
public:
    ChunkBuffer(std::string_view data, std::size_t chunk)
        : data_(data)
        , chunk_(chunk ? chunk : data.size())
    {
    }

    // Characters taken so far.
    std::size_t position() const
    {
        return served_ - static_cast<std::size_t>(egptr() - gptr());
    }

    int refills() const
    {
        return refills_;
    }

    // The characters handed out and not yet taken, and taking count of
    // them: what read_buffered_float is given, as the console gives it.
    std::string_view buffered() const
    {
        return {gptr(), static_cast<std::size_t>(egptr() - gptr())};
    }

    void take(std::size_t count)
    {
        gbump(static_cast<int>(count));
    }

    // Puts this buffer, over the same data in chunks of the same size, where
    // other stands, as if it had been read as other was.
    void follow(const ChunkBuffer& other)
    {
        served_ = other.served_;
        refills_ = other.refills_;
        if (other.eback() == nullptr)
            return;
        char* const start = data_.data();
        const char* const theirs = other.data_.data();
        setg(start + (other.eback() - theirs), start + (other.gptr() - theirs), start + (other.egptr() - theirs));
    }

protected:
    int_type underflow() override
    {
        ++refills_;
        if (served_ == data_.size())
            return traits_type::eof();
        const std::size_t n = std::min(chunk_, data_.size() - served_);
        char* start = data_.data() + served_;
        setg(start, start, start + n);
        served_ += n;
        return traits_type::to_int_type(*start);
    }

private:
    std::string data_;
    std::size_t chunk_;
    std::size_t served_ = 0;
    int refills_ = 0;
};

// A value the readers never produce, so that one left untouched shows.
constexpr std::uint32_t untouched = 0x7fc5a5a5;

inline std::uint32_t bits(float value)
{
    std::uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

inline float from_bits(std::uint32_t b)
{
    float value;
    std::memcpy(&value, &b, sizeof value);
    return value;
}

// text with every byte outside printable ASCII written as \xHH, for reports.
inline std::string shown(std::string_view text)
{
    std::string out;
    for (char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += byte;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        }
    }
    return out.size() > 400 ? out.substr(0, 400) + "..." : out;
}

// Faults of the stream's conversion on some C runtimes, found by trying the
// stream itself. MinGW-w64's strtof, which its libstdc++ converts with, gets
// two kinds of token wrong that no one types: an exact decimal halfway
// between two denormals whose tie goes up to a power of two gives the
// smallest normal float instead (1.5 * 2^-149 reads as 2^-126), and an
// exponent beyond 19999 is taken as 19999 even where thousands of digits
// make up for it (0.<25000 zeros>1e25001 reads as 0). The readers give the
// correctly rounded value everywhere, as glibc's stream does; where the
// stream shows one of these faults, the value is checked against
// std::from_chars on the whole token instead.
struct Faults {
    bool denormal_ties = false;
    bool exponent_clamp = false;
};

inline Faults stream_faults()
{
    Faults faults;
    float value = 0;
    std::istringstream tie("0.0000000000000000000000000000000000000000000021019476964872256063855943749348741969"
                           "2039291281477365763560242583468662402879090222995728254318237304687500");
    tie.imbue(std::locale::classic());
    tie >> value;
    faults.denormal_ties = value != std::ldexp(1.0f, -148);
    std::istringstream clamp("0." + std::string(25000, '0') + "1e25001");
    clamp.imbue(std::locale::classic());
    clamp >> value;
    faults.exponent_clamp = value != 1.0f;
    return faults;
}

// Whether a difference between the readers on token is one of the faults
// of the stream: ours, the correctly rounded value, agrees with from_chars on
// the whole token, and the stream's result has the fault's mark.
inline bool stream_fault(const Faults& faults, std::string_view token, std::ios_base::iostate our_state,
                         float our_value, float their_value)
{
    if (our_state & std::ios_base::failbit || our_value == 0 || !std::isfinite(our_value))
        return false;
    std::string_view text = token.substr(!token.empty() && token[0] == '+');
    float whole;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size() || bits(whole) != bits(our_value))
        return false;
    const float smallest_normal = std::numeric_limits<float>::min();
    if (faults.denormal_ties && std::fabs(their_value) == smallest_normal && std::fabs(our_value) < smallest_normal)
        return true;
    const std::size_t mark = token.find_first_of("eE");
    if (faults.exponent_clamp && mark != token.npos) {
        const std::size_t digits = token.find_first_not_of("+-0", mark + 1);
        const std::string_view exponent = digits == token.npos ? "" : token.substr(digits);
        return exponent.size() > 5 || (exponent.size() == 5 && exponent > "19999");
    }
    return false;
}

// What comparing a stream found.
struct Comparison {
    std::string difference; // empty if none
    long numbers = 0; // extractions compared
    long faults = 0; // differences that were faults of the stream
};

// Reads data number after number with the stream and with our readers,
// each from a ChunkBuffer of its own, until the stream reaches the end:
// extract_float, and the console's way, read_buffered_float where it reads
// the number among the characters handed out, else extract_float. After a
// refused number all go on from where the stream left off, a character
// further if it took none. Ours must agree with the stream on every state,
// value, position and read, but for the faults of the stream. Where
// read_buffered_float declines, the console's way reads as extract_float
// has just read, and its buffer follows extract_float's.
inline Comparison compare_stream(std::string_view data, std::size_t chunk, const Faults& faults = {})
{
    Comparison result;
    ChunkBuffer theirs(data, chunk);
    std::istream stream(&theirs);
    stream.imbue(std::locale::classic());
    const auto& ctype = std::use_facet<std::ctype<char>>(std::locale::classic());
    ChunkBuffer ours(data, chunk);
    ChunkBuffer console(data, chunk);
    for (;;) {
        const std::size_t before = theirs.position();
        float their_value = from_bits(untouched);
        stream >> their_value;
        const std::ios_base::iostate their_state = stream.rdstate();
        ++result.numbers;
        // Whether a reader's reading agrees with the stream's; if not, says
        // how in result.
        const auto agrees = [&](const char* reader, const ChunkBuffer& buffer, std::ios_base::iostate our_state,
                                float our_value) {
            const bool same_reading = buffer.position() == theirs.position() && buffer.refills() == theirs.refills();
            if (same_reading && our_state == their_state && bits(our_value) == bits(their_value))
                return true;
            std::size_t start = before;
            while (start < theirs.position() && ctype.is(std::ctype_base::space, data[start]))
                ++start;
            const std::string_view token = data.substr(start, theirs.position() - start);
            if (same_reading && stream_fault(faults, token, our_state, our_value, their_value)) {
                ++result.faults;
                return true;
            }
            char report[300];
            std::snprintf(report, sizeof report,
                          "number %ld from byte %zu (chunks of %zu): %s state %d value %a (bits %08lx) position "
                          "%zu reads %d; the stream state %d value %a (bits %08lx) position %zu reads %d",
                          result.numbers, before, chunk, reader, int(our_state), double(our_value),
                          static_cast<unsigned long>(bits(our_value)), buffer.position(), buffer.refills(),
                          int(their_state), double(their_value), static_cast<unsigned long>(bits(their_value)),
                          theirs.position(), theirs.refills());
            result.difference = std::string(report) + "\n  in \"" + shown(data) + "\"";
            return false;
        };
        float our_value = from_bits(untouched);
        const std::ios_base::iostate our_state = number::extract_float(ours, our_value);
        if (!agrees("extract_float", ours, our_state, our_value))
            return result;
        float console_value = from_bits(untouched);
        if (const std::size_t taken = number::read_buffered_float(console.buffered(), console_value)) {
            console.take(taken);
            if (!agrees("read_buffered_float", console, std::ios_base::goodbit, console_value))
                return result;
        } else {
            console.follow(ours);
        }
        if (their_state & std::ios_base::eofbit)
            return result;
        if (their_state & std::ios_base::failbit) {
            stream.clear();
            if (theirs.position() == before) {
                theirs.sbumpc();
                ours.sbumpc();
                console.sbumpc();
            }
        }
    }
}

// Reads text with read_float, parse_float and read_buffered_float, and with
// the stream. The stream's reading counts for read_float only if text does
// not start with white space; read_float must then take what the stream
// takes, and parse_float succeed exactly where the number is the whole of
// text. read_buffered_float must take what the stream takes, white space and
// all, exactly where the stream reads a number that ends before text does,
// and else take nothing. Returns an empty string if they agree on that and
// on the values (or the difference is a fault of the stream), otherwise a
// description.
inline std::string compare_field(std::string_view text, const Faults& faults = {}, long* fault_count = nullptr)
{
    float prefix_value = from_bits(untouched);
    const std::size_t taken = number::read_float(text, prefix_value);
    float our_value = from_bits(untouched);
    const bool ours = number::parse_float(text, our_value);
    float buffered_value = from_bits(untouched);
    const std::size_t buffered_taken = number::read_buffered_float(text, buffered_value);

    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    float their_value = from_bits(untouched);
    const auto& ctype = std::use_facet<std::ctype<char>>(std::locale::classic());
    const bool at_start = !text.empty() && !ctype.is(std::ctype_base::space, text[0]);
    stream >> their_value;
    const auto their_taken = static_cast<std::size_t>(
        stream.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    const bool read = at_start && !stream.fail();
    const bool theirs = read && their_taken == text.size();
    const bool inside = !stream.fail() && their_taken < text.size();

    const bool same_prefix = read ? taken == their_taken && bits(prefix_value) == bits(their_value) : taken == 0;
    const bool same_whole = ours == theirs && (!ours || bits(our_value) == bits(their_value)) &&
        bits(our_value) == bits(ours ? prefix_value : from_bits(untouched));
    const bool same_buffered = inside ? buffered_taken == their_taken && bits(buffered_value) == bits(their_value)
                                      : buffered_taken == 0 && bits(buffered_value) == untouched;
    if (same_prefix && same_whole && same_buffered)
        return "";
    std::size_t start = 0;
    while (start < their_taken && ctype.is(std::ctype_base::space, text[start]))
        ++start;
    const bool fields_agree = (same_prefix && same_whole) ||
        (at_start && taken > 0 && taken == their_taken && bits(our_value) == bits(ours ? prefix_value : our_value) &&
         stream_fault(faults, text.substr(0, taken), std::ios_base::goodbit, prefix_value, their_value));
    const bool buffered_agrees = same_buffered ||
        (inside && buffered_taken == their_taken &&
         stream_fault(faults, text.substr(start, their_taken - start), std::ios_base::goodbit, buffered_value,
                      their_value));
    if (fields_agree && buffered_agrees) {
        if (fault_count)
            ++*fault_count;
        return "";
    }
    char report[400];
    std::snprintf(report, sizeof report,
                  "read_float takes %zu characters for %a, parse_float %s %a, read_buffered_float takes %zu for %a; "
                  "the stream %s %zu characters for %a",
                  taken, double(prefix_value), ours ? "reads" : "refuses", double(our_value), buffered_taken,
                  double(buffered_value), stream.fail() ? "refuses" : "takes", their_taken, double(their_value));
    return std::string(report) + "\n  in \"" + shown(text) + "\"";
}

}

#endif
