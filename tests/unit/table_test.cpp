// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The rules of a batch input, one function at a time: fields and quotes,
// where a record of several lines ends, the separator, numbers and their decimal mark, and the judgement of whole
// inputs line by line, with a calculation of the tests' own. Where lines end
// is the engine's, and tests/unit/parallel_test.cpp tests it.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "table.h"

namespace {

using namespace std::string_view_literals;

// The fields of line as read, each unquoted, and "!" for a fault at the end.
std::vector<std::string> split(std::string_view line, char separator)
{
    std::vector<std::string> found;
    table::fields reader(line, separator);
    table::field next;
    while (reader.read(next))
        found.push_back((next.quoted ? "q:" : "") + next.unquoted());
    if (reader.problem() == table::fields::fault::open_quote)
        found.emplace_back("!open");
    if (reader.problem() == table::fields::fault::after_quote)
        found.emplace_back("!after");
    return found;
}

TEST(Fields, SplitAtTheSeparatorOnly)
{
    using list = std::vector<std::string>;
    EXPECT_EQ(split("a,b,c", ','), (list{"a", "b", "c"}));
    EXPECT_EQ(split("  a , b\t,\tc  ", ','), (list{"a", "b", "c"}));
    EXPECT_EQ(split("a,,c,", ','), (list{"a", "", "c", ""}));
    EXPECT_EQ(split("a b;c d", ';'), (list{"a b", "c d"}));
    EXPECT_EQ(split("a,b;c", ';'), (list{"a,b", "c"}));
    EXPECT_EQ(split("Earth 2\t5\t 6 ", '\t'), (list{"Earth 2", "5", "6"}));
    EXPECT_EQ(split("\ta\t\tb", '\t'), (list{"", "a", "", "b"}));
    EXPECT_EQ(split("  a \t b   c  ", ' '), (list{"a", "b", "c"}));
    EXPECT_EQ(split("", ','), (list{""}));
}

TEST(Fields, QuotedAsRfc4180HasThem)
{
    using list = std::vector<std::string>;
    EXPECT_EQ(split(R"("a,b",c)", ','), (list{"q:a,b", "c"}));
    EXPECT_EQ(split(R"("say ""hi""";"")", ';'), (list{R"(q:say "hi")", "q:"}));
    EXPECT_EQ(split(R"( "a" , "b" )", ','), (list{"q:a", "q:b"}));
    EXPECT_EQ(split(R"("Earth 2" 5 "6")", ' '), (list{"q:Earth 2", "5", "q:6"}));
    EXPECT_EQ(split(R"(a"b,c)", ','), (list{R"(a"b)", "c"})); // a quote inside a field is data
    EXPECT_EQ(split(R"(a,"b,c)", ','), (list{"a", "!open"}));
    EXPECT_EQ(split(R"(a,"b""")", ','), (list{"a", R"(q:b")"}));
    EXPECT_EQ(split(R"(a,"b"x,c)", ','), (list{"a", "!after"}));
    EXPECT_EQ(split(R"("a""b)", ','), (list{"!open"}));
}

TEST(Separator, SemicolonThenCommaThenTabThenBlanks)
{
    EXPECT_EQ(table::separator_of("a,b;c"), ';');
    EXPECT_EQ(table::separator_of("a,b\tc"), ',');
    EXPECT_EQ(table::separator_of("a b\tc"), '\t');
    EXPECT_EQ(table::separator_of("a  b"), ' ');
    EXPECT_EQ(table::separator_of(R"("a;b",c)"), ',');
    EXPECT_EQ(table::separator_of(R"("a,b" c)"), ' ');
    EXPECT_EQ(table::separator_of(R"("a"";b",c)"), ',');
    EXPECT_EQ(table::separator_of(R"(a"b,c)"), ','); // a quote inside a field opens nothing
    EXPECT_EQ(table::separator_of(R"(5" disk;"x,y")"), ';');
}

TEST(Separator, APipeAfterTheTabAndBeforeBlanks)
{
    EXPECT_EQ(table::separator_of("| a | b |"), '|');
    EXPECT_EQ(table::separator_of("a|b c"), '|');
    EXPECT_EQ(table::separator_of("a|b\tc"), '\t');
    EXPECT_EQ(table::separator_of("a|b,c"), ',');
    EXPECT_EQ(table::separator_of("a|b;c"), ';');
    EXPECT_EQ(table::separator_of(R"("a|b" c)"), ' ');
    EXPECT_EQ(table::separator_of(R"(|"a;b"|"c,d"|)"), '|'); // a quote after a pipe opens a field
}

TEST(Fields, LineEndsInsideQuotesAreData)
{
    using list = std::vector<std::string>;
    EXPECT_EQ(split("a,\"x\ny\",1", ','), (list{"a", "q:x\ny", "1"}));
    EXPECT_EQ(split("\"x\r\n\"\"y\"\"\";1", ';'), (list{"q:x\r\n\"y\"", "1"}));
    EXPECT_EQ(split("\"x\ry\" 1", ' '), (list{"q:x\ry", "1"}));
    // A record cut at a stray quote's line end: the quote is open.
    EXPECT_EQ(split("\"a\nb\",\"c", ','), (list{"q:a\nb", "!open"}));
}

// What record_size finds in a text: the record, its bytes, or none where the
// text does not tell yet.
struct record_case {
    std::string text;
    char separator;
    bool at_end;
    std::optional<std::string> record; // nullopt: npos
};

void check_records(const std::vector<record_case>& cases)
{
    for (const record_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text.substr(0, 60) << "' (" << c.text.size()
                                        << " bytes) separated by '" << (c.separator == 0 ? '0' : c.separator)
                                        << "', at_end " << c.at_end);
        const std::size_t size = table::record_size(c.text, c.separator, c.at_end);
        if (!c.record) {
            EXPECT_EQ(size, std::string_view::npos);
            continue;
        }
        ASSERT_TRUE(c.text.starts_with(*c.record));
        EXPECT_EQ(size, c.record->size());
        // The same where the caller says where the first line ends.
        if (const std::size_t line = c.text.find_first_of("\r\n"); line != std::string::npos) {
            EXPECT_EQ(table::record_size(c.text, c.separator, c.at_end, line), size);
        }
    }
}

TEST(Records, QuotedFieldsHoldLineEnds)
{
    check_records({
        {"a,b\nc", ',', false, "a,b"},
        {"a,\"x\ny\",1\nb", ',', false, "a,\"x\ny\",1"},
        {"a,\"x\r\ny\",1\r\nb", ',', false, "a,\"x\r\ny\",1"},
        {"a,\"x\ry\",1\rb", ',', false, "a,\"x\ry\",1"},
        {"\"a\nb\",\"c\n\nd\"\ne", ',', false, "\"a\nb\",\"c\n\nd\""},
        // Doubled quotes, before a line end too: the field is still open.
        {"a,\"say \"\"hi\n\"\" there\",1\nz", ',', false, "a,\"say \"\"hi\n\"\" there\",1"},
        {"a,\"x\"\"\ny\",1\nz", ',', false, "a,\"x\"\"\ny\",1"},
        {"a,\"\"\"\"\nb\"\n", ',', false, "a,\"\"\"\""},
        // Blanks after the closing quote, before the separator or the line end.
        {"a, \"x\ny\" \t,1\nz", ',', false, "a, \"x\ny\" \t,1"},
        {"a,\"x\ny\"  \nz", ',', false, "a,\"x\ny\"  "},
        {"a\t \"x\ny\"\t1\nz", '\t', false, "a\t \"x\ny\"\t1"},
        {"\"x\ny\" 1\nz", ' ', false, "\"x\ny\" 1"},
        // The input's last record, with no line end after it.
        {"a,\"x\ny\",1", ',', true, "a,\"x\ny\",1"},
        {"a,\"x\ny\"", ',', true, "a,\"x\ny\""},
        {"abc", ',', true, "abc"},
    });
}

TEST(Records, AQuoteOpensAFieldOnlyAtItsStart)
{
    check_records({
        {"Probe 5\",1\n2\",3\n", ',', false, "Probe 5\",1"},
        {"a b \"x\ny\" c\nz", ',', false, "a b \"x"},
        {"a \"x\ny\"\nz", '\t', false, "a \"x"},
        {"a\"x\ny\"\nz", ' ', false, "a\"x"},
        {"# \"x\ny\"\nz", ',', false, "# \"x"},
        {"  # \"x\ny\"\nz", 0, false, "  # \"x"},
        // Text after a closing quote on the line: fields stops there.
        {"\"a\"x,\"b\nc\"\nz", ',', false, "\"a\"x,\"b"},
    });
}

TEST(Records, BeforeTheSeparatorIsSettledAFieldStartsAfterAnyThatCould)
{
    check_records({
        {"a b \"x\ny\" c\nz", 0, false, "a b \"x\ny\" c"},
        {"a;\"x\ny\";1\nz", 0, false, "a;\"x\ny\";1"},
        {"a\t\"x\ny\"\t1\nz", 0, false, "a\t\"x\ny\"\t1"},
        {"a,\"x\ny\" c\nz", 0, false, "a,\"x\ny\" c"},
        {"a,\"x\ny\";c\nz", 0, false, "a,\"x\ny\";c"},
        {"a,\"x\ny\"c\nz", 0, false, "a,\"x"},
        {"ab\"x\ny\"\nz", 0, false, "ab\"x"},
        {"\"a\nb\"|5|6\nz", 0, false, "\"a\nb\"|5|6"},
        {"|\"a\nb\"|5|6|\nz", 0, false, "|\"a\nb\"|5|6|"},
        // Once settled, only the separator separates.
        {"a,\"x\ny\" c\nz", ',', false, "a,\"x"},
        {"a,\"x\ny\";c\nz", ',', false, "a,\"x"},
    });
}

TEST(Records, AStrayQuoteCostsItsLineAlone)
{
    const std::string lines(100000, '\n');
    const std::string filler(table::line_limit, 'y');
    check_records({
        // Never closed, within the limit or at all.
        {"a,\"x\n" + lines, ',', false, "a,\"x"},
        {"a,\"x\ny\nz\n", ',', true, "a,\"x"},
        {"a,\"x\n" + filler + "\"\n", ',', false, "a,\"x"},
        // Closed, but followed by text.
        {"a,\"x\ny\"z,1\nb\n", ',', false, "a,\"x"},
        {"a,\"x\ny\" z\nb\n", ',', false, "a,\"x"},
        {"\"x\ny\"1\nb\n", ' ', false, "\"x"},
        // Closed within the limit, but the record goes on past it.
        {"a,\"x\ny\"," + filler + "\nb\n", ',', false, "a,\"x"},
        // The last quote of several lines is the stray one: the record
        // ends with its line.
        {"\"a\nb\",\"c\nd\ne\n", ',', true, "\"a\nb\",\"c"},
        {"\"a\nb\",\"c\nd\"e\nf\n", ',', false, "\"a\nb\",\"c"},
        {"\"a\nb\",\"c\n" + lines, ',', false, "\"a\nb\",\"c"},
        {"\"a\nb\",\"c\nd\"," + filler + "\n", ',', false, "\"a\nb\",\"c"},
        // A first line longer than the limit is no record.
        {"\"" + filler + "\n\"\n", ',', false, "\"" + filler},
    });
}

TEST(Records, UpToTheLimitExactly)
{
    // A record of line_limit bytes spans its lines; one byte more, and its
    // first line stands alone.
    const std::string start = "a,\"x\n";
    for (const std::size_t size : {table::line_limit, table::line_limit + 1}) {
        const std::string record = start + std::string(size - start.size() - 1, 'y') + "\"";
        const std::string text = record + "\nnext\n";
        check_records({{text, ',', false, size <= table::line_limit ? record : "a,\"x"},
                       {text, ',', true, size <= table::line_limit ? record : "a,\"x"}});
    }
}

TEST(Records, AtTheEndOfWhatIsReadUnlessTheInputEnds)
{
    check_records({
        // Open: it may still close.
        {"a,\"x\ny", ',', false, std::nullopt},
        {"a,\"x\ny", ',', true, "a,\"x"},
        // Closed by the last byte read, which may begin a doubled quote.
        {"a,\"x\ny\"", ',', false, std::nullopt},
        {"a,\"x\ny\"\"", ',', false, std::nullopt},
        // Closed, with no line end read after it.
        {"a,\"x\ny\",1", ',', false, std::nullopt},
        {"a,\"x\ny\" ", ',', false, std::nullopt},
        // A first line not ended yet.
        {"a,b", ',', false, std::nullopt},
        {"a,\"x", ',', false, std::nullopt},
        {"a,\"x", ',', true, "a,\"x"},
        // Past the limit, an open quote tells.
        {"a,\"x\n" + std::string(table::line_limit, 'y'), ',', false, "a,\"x"},
    });
}

// Where a record ends depends on nothing after it but where it is cut short
// at a later line end, with at_end, as a chunk of the input is: over random
// texts of quotes, separators, blanks and line ends, the record found in a
// text is found in every such part of it that holds the record, and a part
// read so far gives it or nothing; and the same where the caller says where
// the first line ends.
TEST(Records, ATextCutShortGivesTheSameRecord)
{
    const std::vector<std::string_view> pieces{"\"", "\"", "\"\"", ",",  ";", " ",
                                               "\t", "\n", "\r\n", "\r", "a", "bc"};
    std::mt19937 random(4180);
    std::size_t spanning = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (std::size_t i = random() % 16; i > 0; --i)
            text += pieces[random() % pieces.size()];
        for (const char separator : {'\0', ',', ';', '\t', ' '}) {
            const std::size_t size = table::record_size(text, separator, true);
            ASSERT_LE(size, text.size()) << "'" << text << "'";
            const std::size_t first = std::min(text.find_first_of("\r\n"), text.size());
            spanning += size > first;
            if (first < text.size()) {
                EXPECT_EQ(table::record_size(text, separator, true, first), size)
                    << "'" << text << "' with its first line's end, separated by '" << separator << "'";
            }
            for (std::size_t cut = 0; cut <= text.size(); ++cut) {
                const std::string_view part = std::string_view(text).substr(0, cut);
                const std::size_t so_far = table::record_size(part, separator, false);
                EXPECT_TRUE(so_far == std::string_view::npos || so_far == size)
                    << "'" << text << "' read to " << cut << ", separated by '" << separator << "'";
                const bool after_a_later_line_end = cut > size &&
                    (text[cut - 1] == '\n' || (text[cut - 1] == '\r' && text[cut] != '\n'));
                if (after_a_later_line_end) {
                    EXPECT_EQ(table::record_size(part, separator, true), size)
                        << "'" << text << "' cut at " << cut << ", separated by '" << separator << "'";
                }
            }
        }
    }
    EXPECT_GT(spanning, 1000U);
}

TEST(Numbers, ReadWithTheirMark)
{
    struct case_ {
        std::string_view text;
        char mark;
        table::reading how;
        float value;
        char seen;
    };
    using table::reading;
    for (const case_& c : std::vector<case_>{
             {"5.972e24", '.', reading::number, 5.972e24f, '.'},
             {"6371", '.', reading::number, 6371, 0},
             {"6371", ',', reading::number, 6371, 0},
             {".5", 0, reading::number, 0.5f, '.'},
             {"6371", 0, reading::number, 6371, 0},
             {"5.", 0, reading::number, 5, '.'},
             {"-0", '.', reading::number, -0.0f, 0},
             {"+1e-50", '.', reading::number, 0, 0},
             {"5,972E+24", ',', reading::number, 5.972e24f, ','},
             {"5,972E+24", 0, reading::number, 5.972e24f, ','},
             {",5", 0, reading::number, 0.5f, ','},
             {"5,972E+24", '.', reading::other_mark, 0, 0},
             {"6.371", ',', reading::other_mark, 0, 0},
             {"1.234,5", 0, reading::not_number, 0, 0},
             {"1,2,3", ',', reading::not_number, 0, 0},
             {"n.a", ',', reading::not_number, 0, 0},
             {"", '.', reading::empty, 0, 0},
             {"1e39", '.', reading::beyond, 0, 0},
             {"-1e400", '.', reading::beyond, 0, 0},
             {"1,5e39", ',', reading::beyond, 0, 0},
             {"inf", '.', reading::not_number, 0, 0},
             {"nan", '.', reading::not_number, 0, 0},
             {"1e", '.', reading::not_number, 0, 0},
             {"0x10", '.', reading::not_number, 0, 0},
             {"5.972e24kg", '.', reading::not_number, 0, 0},
             {" 5", '.', reading::not_number, 0, 0},
         }) {
        float value = 0;
        char seen = 'x';
        EXPECT_EQ(table::read_number(c.text, c.mark, value, seen), c.how) << c.text;
        if (c.how == reading::number) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
            EXPECT_EQ(seen, c.mark == 0 ? c.seen : 0) << c.text;
        }
    }
}

TEST(Place, NamesTheFileOrTheLine)
{
    EXPECT_EQ(table::place("", 4), "line 4:");
    EXPECT_EQ(table::place("bodies.csv", 4), "bodies.csv:4:");
    EXPECT_EQ(table::place("a\x1b[2J\xe2\x80\x8b.csv", 1), "a\\x1B[2J\\u{200B}.csv:1:");
}

// The tests' calculation: the sum of two numbers, refused for a negative
// first one.
const char* sum(const float* numbers, float& result)
{
    if (numbers[0] < 0)
        return "negative";
    result = numbers[0] + numbers[1];
    return nullptr;
}

constexpr table::calculation summing = table::calculation_of<sum>(2, "sum");
// The same made by hand, with no judge of lines of numbers alone.
constexpr table::calculation summing_by_hand{2, "sum", sum, nullptr};

// Three numbers weighed each by its own power of two, so that one read into
// another's place shows in the result.
const char* sum_three(const float* numbers, float& result)
{
    result = numbers[0] + 2 * numbers[1] + 4 * numbers[2];
    return nullptr;
}

constexpr table::calculation summing_three = table::calculation_of<sum_three>(3, "sum");

// A choice and a number: refused for a choice other than 1, 2 or 3, which
// judge reports in its own words, and for a negative number.
const char* choose(const float* numbers, float& result)
{
    if (numbers[0] != 1 && numbers[0] != 2 && numbers[0] != 3)
        return "no choice";
    if (numbers[1] < 0)
        return "negative";
    result = numbers[0] * numbers[1];
    return nullptr;
}

constexpr table::calculation choosing = table::calculation_of<choose>(2, "product", {}, "1 to 3");

// Judges lines as one input, one after another as batch mode does, as
// settings ask; returns each line's output and message as "output|message".
std::vector<std::string> judge_input(const table::settings& settings, const std::vector<std::string_view>& lines,
                                     std::string_view input = "in.csv")
{
    table::format format = table::start_of(settings);
    std::vector<std::string> got;
    unsigned long number = 0;
    for (const std::string_view line : lines) {
        const table::verdict verdict = table::judge(line, ++number, format, input, settings);
        std::string out(verdict.tail.data(), verdict.tail_size);
        EXPECT_EQ(out.back(), '\n');
        out.pop_back();
        // In append mode the tail goes in after the bytes of the line it
        // keeps, and the rest of the line follows it.
        if (settings.append) {
            const std::size_t kept = std::min(verdict.kept, line.size());
            out.insert(0, line.substr(0, kept));
            out.append(line.substr(kept));
        }
        got.push_back(out + (verdict.message.empty() ? "" : "|" + verdict.message));
        format = verdict.next;
    }
    return got;
}

// judge_input with the tests' sum, and its input's separator not fixed.
std::vector<std::string> judge_all(const std::vector<std::string_view>& lines, bool append = false,
                                   std::array<std::size_t, table::max_numbers> listed = {},
                                   std::string_view input = "in.csv")
{
    return judge_input({&summing, append, listed}, lines, input);
}

// judge_input with the tests' sum and the separator fixed, as -d fixes it.
std::vector<std::string> judge_separated(char separator, const std::vector<std::string_view>& lines,
                                         bool append = false)
{
    table::settings settings{&summing, append, {}};
    settings.separator = separator;
    return judge_input(settings, lines);
}

using list = std::vector<std::string>;

TEST(Judge, OneOutputForEachLine)
{
    EXPECT_EQ(judge_all({"a,b", "1,2", "", "# note", "x,y", ",", "3 , 4"}),
              (list{"sum", "3", "", "", "|in.csv:5: field 1 ('x') is not a number", "", "7"}));
}

TEST(Judge, TheHeaderIsTheFirstLineWithNoFieldLikeANumber)
{
    EXPECT_EQ(judge_all({"mass,radius", "1,2"}), (list{"sum", "3"}));
    EXPECT_EQ(judge_all({"\xEF\xBB\xBFmass,radius", "1,2"}), (list{"sum", "3"}));
    EXPECT_EQ(judge_all({"Plan\xE8te;masse;rayon", "x;1;2"}), (list{"sum", "3"}));
    EXPECT_EQ(judge_all({"# comment", "", "m r", "1 2"}), (list{"", "", "sum", "3"}));
    EXPECT_EQ(judge_all({"\"m\",\"r\"", "1,2"}), (list{"sum", "3"}));
    EXPECT_EQ(judge_all({"1kg,2", "m,r"}),
              (list{"|in.csv:1: field 1 ('1kg') is not a number", "|in.csv:2: field 1 ('m') is not a number"}));
    EXPECT_EQ(judge_all({"\"1\",\"2\""}), (list{"3"}));
    EXPECT_EQ(judge_all({"-.5;,5x"}), (list{"|in.csv:1: field 2 (',5x') is not a number"}));
    EXPECT_EQ(judge_all({"m\0,r"sv}), (list{"|in.csv:1: line holds a NUL byte"}));
}

// A line that holds a NUL byte is bad, wherever the separator stands, and
// settles nothing: not the separator, the header, the count of fields nor
// the decimal mark. In an input refused as a whole it has no message of its
// own.
TEST(Judge, ALineWithANulByteIsBadAndSettlesNothing)
{
    const std::string nul = "|in.csv:1: line holds a NUL byte";
    EXPECT_EQ(judge_all({"\0\0\0"sv, "m;r"sv, "1;2"sv}), (list{nul, "sum", "3"}));
    EXPECT_EQ(judge_all({"\0"sv, "1 2"sv}), (list{nul, "3"}));
    EXPECT_EQ(judge_all({"1;\0"sv, "1,2"sv}), (list{nul, "3"}));
    EXPECT_EQ(judge_all({"m\0,r,s"sv, "1,2"sv}), (list{nul, "3"}));
    EXPECT_EQ(judge_all({"\0 1 2 3"sv, "1 2"sv, "3 4"sv}), (list{nul, "3", "7"}));
    EXPECT_EQ(judge_all({"1;0,5\0"sv, "1;1.5"sv}), (list{nul, "2.5"}));
    EXPECT_EQ(judge_all({"sep=\0"sv, "1;2"sv}), (list{nul, "3"}));
    EXPECT_EQ(judge_all({"1,2"sv, "1,\0"sv, "\0"sv, "#\0"sv, "3,4"sv}),
              (list{"3", "|in.csv:2: line holds a NUL byte", "|in.csv:3: line holds a NUL byte",
                    "|in.csv:4: line holds a NUL byte", "7"}));
    table::settings named{&summing, false, {}};
    named.listed_names = {"mass"};
    EXPECT_EQ(judge_input(named, {"a,b"sv, "1\0,2"sv}),
              (list{"|in.csv:1: no field named 'mass' in the header", ""}));
}

TEST(Judge, LabelsBeforeTheNumbers)
{
    EXPECT_EQ(judge_all({"name,a,b", "Earth,1,2", "\"Mars, red\",2,3", "Moon,x,2", "1,2,3", "Io,1"}),
              (list{"sum", "3", "5", "|in.csv:4: field 2 ('x') is not a number", "|in.csv:5: 3 numbers, expected 2",
                    "|in.csv:6: 2 fields, expected 3 as on line 1"}));
    EXPECT_EQ(
        judge_all({"Earth,1", "Earth,Moon,1,2", "Io,1,2"}),
        (list{"|in.csv:1: field 1 ('Earth') is not a number", "3", "|in.csv:3: 3 fields, expected 4 as on line 2"}));
    EXPECT_EQ(judge_all({"1", "1 2"}), (list{"|in.csv:1: 1 field, expected at least 2", "3"}));
    EXPECT_EQ(
        judge_all({"x;0,5;1", "1.5;1;2", "y;1.5;2"}),
        (list{"1,5", "|in.csv:2: 3 numbers, expected 2",
              "|in.csv:3: field 2 ('1.5') has a decimal point, but the decimal mark is a comma as on line 1"}));
}

TEST(Judge, ListedFields)
{
    EXPECT_EQ(judge_all({"id,a,b", "7,1,2", "8,x,2", "9,1"}, false, {3, 2}),
              (list{"sum", "3", "|in.csv:3: field 2 ('x') is not a number",
                    "|in.csv:4: 2 fields, expected 3 as on line 1"}));
    // Fields the first line does not have refuse the input, in one message.
    EXPECT_EQ(judge_all({"1,2", "3,4"}, false, {3, 1}),
              (list{"|in.csv:1: --fields names field 3, but the line has 2 fields", ""}));
    EXPECT_EQ(judge_all({"a,b", "3,4"}, false, {3, 1}),
              (list{"|in.csv:1: --fields names field 3, but the header has 2 fields", ""}));
}

TEST(Judge, TheDecimalMarkOfASemicolonInput)
{
    EXPECT_EQ(judge_all({"1;2", "0,5;1", "1,25;1", "1.5;1", "x,5;1"}),
              (list{"3", "1,5", "2,25",
                    "|in.csv:4: field 1 ('1.5') has a decimal point, but the decimal mark is a comma as on line 2",
                    "|in.csv:5: field 1 ('x,5') is not a number"}));
    EXPECT_EQ(judge_all({"0.5;1", "0,5;1"}),
              (list{"1.5",
                    "|in.csv:2: field 1 ('0,5') has a decimal comma, but the decimal mark is a point as on "
                    "line 1"}));
    EXPECT_EQ(judge_all({"\"0,5\",1"}),
              (list{"|in.csv:1: field 1 ('0,5') has a decimal comma, which only an input separated by ';' or "
                    "read with --decimal-mark , may have"}));
    EXPECT_EQ(judge_all({"0,5,1"}), (list{"|in.csv:1: 3 numbers, expected 2"}));
}

TEST(Judge, WhatIsWrongAndWhere)
{
    EXPECT_EQ(judge_all({"1,", "1,1e39", "-1,2", "1,\"2", "\"1\"x,2", "1,2,3"}, false, {}, ""),
              (list{"|line 1: field 2 is empty", "|line 2: field 2 ('1e39') is beyond single precision",
                    "|line 3: negative", "|line 4: field 2 has a quote left open at the line end",
                    "|line 5: field 1 has text after its closing quote", "|line 6: 3 numbers, expected 2"}));
    EXPECT_EQ(judge_all({"1,\xe2\x80\xae"
                         "2"}),
              (list{"|in.csv:1: field 2 ('\\u{202E}2') is not a number"}));
}

TEST(Judge, AppendWritesTheLineBackWithTheResultLast)
{
    EXPECT_EQ(
        judge_all({"# c", "m;r", "1;2", "x;2", ";;", "", "1,5;2"}, true),
        (list{"# c", "m;r;sum", "1;2;3", "x;2;|in.csv:4: field 1 ('x') is not a number", ";;", "", "1,5;2;3,5"}));
    EXPECT_EQ(judge_all({"1 2", "a 2"}, true), (list{"1 2 3", "a 2 |in.csv:2: field 1 ('a') is not a number"}));
    EXPECT_EQ(judge_all({"1\t2"}, true), (list{"1\t2\t3"}));
}

TEST(Judge, PipesSeparateFields)
{
    EXPECT_EQ(
        judge_all({"| |", "m | r", "1 | 2", "a|b", "1|2,5"}),
        (list{"", "sum", "3", "|in.csv:4: field 1 ('a') is not a number",
              std::string("|in.csv:5: field 2 ('2,5') has a decimal comma, which only an input separated by ';' "
                          "or read with --decimal-mark , may have")}));
    EXPECT_EQ(judge_all({"1|2"}, true), (list{"1|2|3"}));
}

TEST(Judge, OuterPipesEncloseTheFields)
{
    EXPECT_EQ(judge_all({"| m | r |", "| 1 | 2 |", "|1|2|", "  | 3 | 4 |  ", "| x | 2 |", "| 1 | 2 | |", "| | |"}),
              (list{"sum", "3", "3", "7", "|in.csv:5: field 1 ('x') is not a number",
                    "|in.csv:6: 3 fields, expected 2 as on line 1", ""}));
    EXPECT_EQ(judge_all({"| name | a | b |", "| Earth | 1 | 2 |", "| Io | 1 | 2", "Io | 1 | 2 |"}),
              (list{"sum", "3", "3", "3"}));
    // Decided by the first line: pipes that do not enclose it separate
    // fields all through the input.
    EXPECT_EQ(judge_all({"1 | 2", "| 1 | 2 |"}), (list{"3", "|in.csv:2: 4 fields, expected 2 as on line 1"}));
    // Only in a '|' input.
    EXPECT_EQ(judge_all({"|1,2|"}), (list{"|in.csv:1: field 1 ('|1') is not a number"}));
    // A line of pipes is blank, and settles nothing.
    EXPECT_EQ(judge_all({"| |", "|1|2|"}), (list{"", "3"}));
}

TEST(Judge, AppendPutsTheResultInBeforeTheClosingPipe)
{
    EXPECT_EQ(judge_all({"| m | r |", "| 1 | 2 |", "|1|2|  ", "| x | 2 |", "| 1 | 2", "", "# c |", "| | |"}, true),
              (list{"| m | r | sum |", "| 1 | 2 | 3 |", "|1|2| 3 |  ",
                    "| x | 2 |  ||in.csv:4: field 1 ('x') is not a number", "| 1 | 2|3", "", "# c |", "| | |"}));
    EXPECT_EQ(judge_all({"\xEF\xBB\xBF| m | r |", "| 1 | 2 |"}, true),
              (list{"\xEF\xBB\xBF| m | r | sum |", "| 1 | 2 | 3 |"}));
    EXPECT_EQ(judge_all({"1|2", "1|2|"}, true),
              (list{"1|2|3", "1|2|||in.csv:2: 3 fields, expected 2 as on line 1"}));
}

TEST(Judge, AMarkdownRuleRowIsBlank)
{
    // Only before the data: among the data, dashes are missing values.
    EXPECT_EQ(judge_all({"| m | r |", "|---|:--:|", "| 1 | 2 |", "| - | - |"}),
              (list{"sum", "", "3", "|in.csv:4: field 1 ('-') is not a number"}));
    EXPECT_EQ(judge_all({"| m | r |", "| :-- | --: |", "| 1 | 2 |"}, true),
              (list{"| m | r | sum |", "| :-- | --: |---|", "| 1 | 2 | 3 |"}));
    EXPECT_EQ(judge_all({"m | r", "--- | ---", "1 | 2"}, true), (list{"m | r|sum", "--- | ---|---", "1 | 2|3"}));
    // Only in a '|' input.
    EXPECT_EQ(judge_all({"m r", "--- :-:"}), (list{"sum", "|in.csv:2: field 1 ('---') is not a number"}));
}

TEST(Judge, ASeparatorFixedForTheInput)
{
    // Not by the first line, which may still be the header.
    EXPECT_EQ(judge_separated(',', {"name;x,m,r", "a;1,1,2", "1;2"}),
              (list{"sum", "3", "|in.csv:3: 1 field, expected 3 as on line 1"}));
    EXPECT_EQ(judge_separated(',', {"1;2"}), (list{"|in.csv:1: 1 field, expected at least 2"}));
    EXPECT_EQ(judge_separated(';', {"m;r", "0,5;1"}), (list{"sum", "1,5"}));
    EXPECT_EQ(
        judge_separated(' ', {"m,n r", "1\t2", "1,5 2"}),
        (list{"sum", "3",
              "|in.csv:3: field 1 ('1,5') has a decimal comma, which only an input separated by ';' or read with "
              "--decimal-mark , may have"}));
    EXPECT_EQ(judge_separated('\t', {"m n,x\tr", "1\t2", "1 2"}),
              (list{"sum", "3", "|in.csv:3: 1 field, expected 2 as on line 1"}));
    EXPECT_EQ(judge_separated('\t', {"m\tr", "1\t2"}, true), (list{"m\tr\tsum", "1\t2\t3"}));
    EXPECT_EQ(judge_separated('|', {"m,n|r", "|---|---|", "1|2"}), (list{"sum", "", "3"}));
    EXPECT_EQ(judge_separated('|', {"| m | r |", "| 1 | 2 |"}, true), (list{"| m | r | sum |", "| 1 | 2 | 3 |"}));
}

TEST(Judge, AnExcelSepLineFixesTheSeparator)
{
    EXPECT_EQ(judge_all({"sep=;", "m;r", "0,5;1"}), (list{"", "sum", "1,5"}));
    EXPECT_EQ(judge_all({"sep=,", "m;n,r", "1;2,3"}),
              (list{"", "sum", "|in.csv:3: field 1 ('1;2') is not a number"}));
    EXPECT_EQ(judge_all({"sep=|", "| m | r |", "| 1 | 2 |"}), (list{"", "sum", "3"}));
    EXPECT_EQ(judge_all({"sep=\t", "m,n\tr", "1\t2"}), (list{"", "sum", "3"}));
    EXPECT_EQ(judge_all({"sep=;", "1;2"}), (list{"", "3"}));
    EXPECT_EQ(judge_all({"sep=;", "m;r", "1;2"}, true), (list{"sep=;", "m;r;sum", "1;2;3"}));
    EXPECT_EQ(judge_all({"\xEF\xBB\xBFsep=;", "1,5;2"}, true), (list{"\xEF\xBB\xBFsep=;", "1,5;2;3,5"}));
    EXPECT_EQ(judge_all({"sep=|", "| m | r |", "| 1 | 2 |"}, true),
              (list{"sep=|", "| m | r | sum |", "| 1 | 2 | 3 |"}));
    // Only as the first line.
    EXPECT_EQ(judge_all({"m;r", "sep=,"}), (list{"sum", "|in.csv:2: 1 field, expected 2 as on line 1"}));
    // The separator the command line fixes wins, and the line is still
    // Excel's.
    EXPECT_EQ(judge_separated(',', {"sep=;", "m;n,r", "1;2,3"}, true),
              (list{"sep=;", "m;n,r,sum", "1;2,3,|in.csv:3: field 1 ('1;2') is not a number"}));
}

TEST(Judge, ALineDependsOnlyOnTheSettledFormat)
{
    // Judged twice, or after other lines with the same format, a line gives
    // the same bytes and the same message.
    const table::settings settings{&summing, true, {}};
    table::format format;
    format.separator = ';';
    format.mark = ',';
    format.mark_line = 2;
    format.fields = 3;
    format.fields_line = 1;
    format.begun = true;
    for (const std::string_view line : {"Io;1,5;2"sv, "Io;1.5;2"sv, "Io;1;2;3"sv}) {
        const table::verdict first = table::judge(line, 9, format, "x", settings);
        table::judge("Eu;9;9", 10, format, "x", settings);
        const table::verdict second = table::judge(line, 9, format, "x", settings);
        EXPECT_EQ(std::string_view(first.tail.data(), first.tail_size),
                  std::string_view(second.tail.data(), second.tail_size));
        EXPECT_EQ(first.message, second.message);
    }
}

TEST(Judge, ALineTooLong)
{
    const table::settings settings{&summing, true, {}};
    table::format format;
    format.separator = ';';
    const table::verdict verdict = table::too_long(3, format, "", settings);
    EXPECT_EQ(std::string_view(verdict.tail.data(), verdict.tail_size), ";\n");
    EXPECT_EQ(verdict.message, "line 3: longer than 65536 bytes");
}

TEST(Judge, ARecordOfSeveralLinesAsOne)
{
    EXPECT_EQ(judge_all({"name,a,b", "\"Io,\nof Jupiter\",1,2", "\"x\r\ny\",1,\"2\""}), (list{"sum", "3", "3"}));
    EXPECT_EQ(judge_all({"name,a,b", "\"Io\nJupiter\",1,2"}, true), (list{"name,a,b,sum", "\"Io\nJupiter\",1,2,3"}));
    EXPECT_EQ(judge_all({"1,2", "\"a\nb\",1"}), (list{"3", "|in.csv:2: field 1 ('a\\x0Ab') is not a number"}));
    EXPECT_EQ(judge_all({"\"a\nb\",\"c"}, false, {}, ""),
              (list{"|line 1: field 2 has a quote left open at the line end"}));
}

// The format that the first line of an input settled: separated by
// separator, with mark as its decimal mark and fields fields.
table::format settled(char separator, char mark, std::size_t fields)
{
    table::format format;
    format.separator = separator;
    format.mark = mark;
    format.mark_line = 1;
    format.begun = true;
    format.fields = fields;
    format.fields_line = 1;
    return format;
}

// The quick path against the general rules: over lines made of numbers in
// every form, labels, quotes, comments and blanks, in every settled format,
// a line judged quickly gives exactly what judge gives, with no message and
// the format unchanged, and so does a line refused quickly, with judge's
// message; and the plain lines of a catalogue are judged quickly.
TEST(JudgeQuickly, GivesWhatJudgeGivesOrDeclines)
{
    // Numbers in every form, good and bad, none with a blank in it.
    std::vector<std::string> numbers;
    std::istringstream forms(
        "1 -2.5 +.5 5. 0 -0 1e5 1E-3 2.5e+30 1e 1e+ . - 0x10 1,5 0,25 1.5 inf nan 1e39 1e-50 123456789012345 "
        "1234567890123456 0.000000000000001234 00012 12345678901234567890 1e12345 1.2.3 3.4028235e38 7e-46 5, ,5");
    for (std::string form; forms >> form;)
        numbers.push_back(form);
    const std::vector<std::string> labels{"Earth", "",        "#x", "\"q\"",         "a\"b",    "x,5",  "-x",
                                          "1kg",   "Io Moon", ";",  "\"Mars, red\"", "\"a;b\"", "\"\"", "\"1\t2\""};
    const std::vector<std::string> blanks{"", "", " ", "\t", "  "};
    const std::vector<char> separators{' ', ',', ';', '\t', '|'};
    std::mt19937 random(18);
    const auto pick = [&random](const auto& from) { return from[random() % from.size()]; };
    // Lines tried and lines judged quickly, for two numbers and for three,
    // but for a choice, seldom 1, 2 or 3.
    std::array<std::size_t, 2> quick{}, tried{};
    std::size_t lean = 0; // of the lines judged quickly, those of numbers alone
    std::size_t refused = 0; // lines refused quickly
    for (const char separator : separators) {
        for (const char mark : {'.', ','}) {
            if (mark == ',' && separator != ';')
                continue;
            for (std::size_t fields = 2; fields <= 4; ++fields) {
                // Two numbers as they come (also by a calculation made by
                // hand, with no run of its own), listed in another order, or one
                // field twice; three as they come, as pacewell's, or listed.
                using listing = std::array<std::size_t, table::max_numbers>;
                for (const auto& [calculation, listed] :
                     {std::pair{&summing, listing{}}, std::pair{&summing_by_hand, listing{}},
                      std::pair{&summing, listing{2, 1}}, std::pair{&summing, listing{fields, fields}},
                      std::pair{&summing_three, listing{}}, std::pair{&summing_three, listing{3, 1, 2}},
                      std::pair{&choosing, listing{}}}) {
                    // A '|' input also with outer pipes, which only the
                    // general rules put a result in for.
                    for (const auto& [append, outer] : {std::pair{false, false}, std::pair{true, false},
                                                        std::pair{false, true}, std::pair{true, true}}) {
                        if (outer && separator != '|')
                            continue;
                        const table::settings settings{calculation, append, listed};
                        table::format format = settled(separator, mark, fields);
                        format.listed = listed;
                        format.outer_pipes = outer;
                        const table::quick_plan plan = table::plan_quick(format, settings);
                        EXPECT_EQ(plan.numbers_only,
                                  calculation->quick_run != nullptr && separator == ' ' &&
                                      fields == calculation->numbers && listed[0] == 0);
                        // Few random lines are numbers alone: more rounds
                        // for the plans that judge them in their own way.
                        const int rounds = plan.numbers_only ? 3000 : 300;
                        for (int round = 0; round < rounds; ++round) {
                            std::string line = pick(blanks);
                            const std::size_t count = fields - 1 + random() % 3;
                            for (std::size_t i = 0; i < count; ++i) {
                                if (i > 0)
                                    line += pick(blanks) + separator + pick(blanks);
                                line += random() % 4 == 0 ? pick(labels) : pick(numbers);
                            }
                            line += pick(blanks);
                            if (outer && random() % 2 == 0)
                                line.insert(0, 1, '|');
                            if (outer && random() % 2 == 0)
                                line += "|";
                            char tail[table::tail_chars];
                            const std::size_t size = table::judge_quick(line, plan, tail);
                            tried[calculation == &summing_three] += calculation != &choosing;
                            char refused_tail[table::tail_chars];
                            std::string message;
                            if (const std::size_t refused_size = table::refuse_quickly(line, 7, "in", plan,
                                                                                       refused_tail, message)) {
                                ++refused;
                                EXPECT_EQ(size, 0U) << "'" << line << "'";
                                const table::verdict verdict = table::judge(line, 7, format, "in", settings);
                                EXPECT_EQ(std::string_view(refused_tail, refused_size),
                                          std::string_view(verdict.tail.data(), verdict.tail_size))
                                    << "'" << line << "'";
                                EXPECT_EQ(message, verdict.message) << "'" << line << "'";
                                table::format after = format;
                                after.data_begun = true;
                                EXPECT_EQ(verdict.next, after) << "'" << line << "'";
                            }
                            // A NUL byte anywhere in it makes the line bad:
                            // both quick judges decline it.
                            std::string with_nul = line;
                            with_nul.insert(static_cast<std::size_t>(round) % (line.size() + 1), 1, '\0');
                            EXPECT_EQ(table::judge_quick(with_nul, plan, tail), 0U) << "'" << with_nul << "'";
                            std::array<char, 1024> nul_out;
                            EXPECT_EQ(
                                table::judge_quick_run(with_nul + "\n", plan, nul_out.data(), nul_out.size()).lines,
                                0U)
                                << "'" << with_nul << "'";
                            // The judge of a text's lines, which reads the
                            // numbers without a look at where the line ends
                            // and, for lines of numbers alone, finds the
                            // line end itself, writes the same (after the
                            // line itself in append mode) and declines the
                            // same lines. A lone CR ends a line as an LF
                            // does, at the end of the text too, whatever
                            // follows the text in memory.
                            for (const auto& [end, after] :
                                 {std::pair{"\n"sv, ""sv}, std::pair{"\r\n"sv, ""sv}, std::pair{"\r"sv, "\n"sv},
                                  std::pair{"\r5\n"sv, ""sv}}) {
                                const std::string held = line + std::string(end) + std::string(after);
                                const std::string_view ended = std::string_view(held).substr(
                                    0, held.size() - after.size());
                                std::array<char, 1024> out;
                                const table::judged_run run = table::judge_quick_run(ended, plan, out.data(),
                                                                                     out.size());
                                // One made by hand has no run: its lines
                                // are judged one by one.
                                const bool judged = size != 0 && calculation->quick_run != nullptr;
                                EXPECT_EQ(run.lines, judged ? 1U : 0U) << "'" << line << "'";
                                EXPECT_EQ(run.taken, judged ? line.size() + (end == "\r\n" ? 2 : 1) : 0U)
                                    << "'" << line << "'";
                                EXPECT_EQ(run.wanted, 0U);
                                const std::string expected = judged ? (append ? line : "") + std::string(tail, size)
                                                                    : "";
                                EXPECT_EQ(std::string_view(out.data(), run.written), expected) << "'" << line << "'";
                            }
                            if (size == 0)
                                continue;
                            quick[calculation == &summing_three] += calculation != &choosing;
                            lean += plan.numbers_only;
                            const table::verdict verdict = table::judge(line, 7, format, "in", settings);
                            EXPECT_EQ(std::string_view(tail, size),
                                      std::string_view(verdict.tail.data(), verdict.tail_size))
                                << "'" << line << "' separated by '" << separator << "'";
                            EXPECT_EQ(verdict.message, "") << "'" << line << "'";
                            EXPECT_EQ(verdict.next.fields, format.fields);
                            EXPECT_EQ(verdict.next.mark, format.mark);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(quick[0], tried[0] / 40);
    EXPECT_GT(quick[1], tried[1] / 400);
    EXPECT_GT(lean, 100U);
    EXPECT_GT(refused, 50U);

    const table::settings settings{&summing, false, {}};
    table::format format;
    format.separator = ' ';
    format.mark = '.';
    format.fields = 2;
    for (const std::string_view line : {"5.972e24 6371"sv, "  1.5\t-2  "sv, "7.342E22 1737.4"sv, ".5 5."sv}) {
        char tail[table::tail_chars];
        EXPECT_NE(table::judge_quick(line, table::plan_quick(format, settings), tail), 0U) << line;
    }
}

// A line of numbers is judged quickly up to the longest line judged, blanks
// and all, and beyond it is left to the general rules, by the lean judge of
// numbers alone and by the one that reads fields alike, and in append mode
// the line is written back whole.
TEST(JudgeQuickly, UpToTheLongestLine)
{
    for (const auto& [separator, append] : {std::pair{' ', false}, std::pair{';', false}, std::pair{' ', true}}) {
        const table::settings settings{&summing, append, {}};
        const table::quick_plan plan = table::plan_quick(settled(separator, '.', 2), settings);
        EXPECT_EQ(plan.numbers_only, separator == ' ');
        const std::string numbers = std::string("1") + separator + "2";
        // After a short line, whose result must be out before the run stops.
        const std::string first = std::string("3") + separator + "4";
        const std::string first_output = append ? first + separator + "7\n" : "7\n";
        for (const std::size_t size : {table::line_limit, table::line_limit + 1}) {
            const std::string line = numbers + std::string(size - numbers.size(), ' ');
            std::string text = first + "\n";
            text += line;
            text += "\n";
            std::string out(2 * table::line_limit, '\0');
            const table::judged_run run = table::judge_quick_run(text, plan, out.data(), out.size());
            const bool judged = size <= table::line_limit;
            std::string expected = first_output;
            if (judged)
                expected += append ? line + " 3\n" : "3\n";
            EXPECT_EQ(out.substr(0, run.written), expected) << "'" << separator << "', " << size;
            EXPECT_EQ(run.taken, judged ? text.size() : first.size() + 1) << "'" << separator << "', " << size;
        }
    }
}
}

// A run of lines goes on to the first line the general rules must decide, and
// stops before a line whose output would not fit, saying how much room it
// wants, where a second run takes up; it writes what judging each line
// quickly gives, by the lean judge of numbers alone and by the one that reads
// fields alike.
TEST(JudgeLines, GoesOnToALineItCannotJudgeOrOneThatDoesNotFit)
{
    for (const char separator : {' ', ';'}) {
        for (const bool append : {false, true}) {
            const table::quick_plan plan = table::plan_quick(settled(separator, '.', 2), {&summing, append, {}});
            EXPECT_EQ(plan.numbers_only, separator == ' ');
            const std::vector<std::string> lines{
                std::string("1") + separator + "2", std::string("30") + separator + "4.5",
                std::string(".5") + separator + "6", std::string("-1") + separator + "6"};
            const std::string text = lines[0] + "\n" + lines[1] + "\r\n" + lines[2] + "\n" + lines[3] + "\n7\n";
            // What each line gives, judged alone.
            std::vector<std::string> outputs;
            for (const std::string& line : lines) {
                char tail[table::tail_chars];
                const std::size_t size = table::judge_quick(line, plan, tail);
                outputs.push_back(size == 0 ? "" : (append ? line : "") + std::string(tail, size));
            }
            ASSERT_EQ(outputs[0], append ? lines[0] + separator + "3\n" : "3\n");
            ASSERT_EQ(outputs[3], ""); // a negative number, which the calculation refuses
            const std::size_t good_lines = lines[0].size() + lines[1].size() + lines[2].size() + 4;
            const std::string good_output = outputs[0] + outputs[1] + outputs[2];

            std::array<char, 1024> out;
            const table::judged_run whole = table::judge_quick_run(text, plan, out.data(), out.size());
            EXPECT_EQ(std::string_view(out.data(), whole.written), good_output);
            EXPECT_EQ(whole.taken, good_lines);
            EXPECT_EQ(whole.lines, 3U);
            EXPECT_EQ(whole.wanted, 0U);

            // Room for the first line's output and one byte short of what
            // the second may write.
            const std::size_t room = outputs[0].size() + (append ? lines[1].size() : 0) + table::tail_chars - 1;
            const table::judged_run first = table::judge_quick_run(text, plan, out.data(), room);
            EXPECT_EQ(std::string_view(out.data(), first.written), outputs[0]);
            EXPECT_EQ(first.taken, lines[0].size() + 1);
            EXPECT_EQ(first.lines, 1U);
            EXPECT_EQ(first.wanted, room + 1 - outputs[0].size());
            const table::judged_run rest = table::judge_quick_run(std::string_view(text).substr(first.taken), plan,
                                                                  out.data() + first.written, first.wanted);
            EXPECT_EQ(std::string_view(out.data(), first.written + rest.written), outputs[0] + outputs[1]);
            EXPECT_EQ(rest.lines, 1U);
            EXPECT_EQ(rest.wanted, (append ? lines[2].size() : 0) + table::tail_chars);

            const table::judged_run none = table::judge_quick_run(std::string_view(text).substr(good_lines), plan,
                                                                  out.data(), out.size());
            EXPECT_EQ(none.taken, 0U);
            EXPECT_EQ(none.lines, 0U);
            EXPECT_EQ(none.wanted, 0U);
        }
    }
}

// The decimal mark of a ';' input that waits for a number to show it, the
// fields the command line names, and a header whose names show the columns
// the other way round.
namespace {

// The verdict on line as the first line of an input read with settings.
table::verdict first_line(std::string_view line, const table::settings& settings)
{
    return table::judge(line, 1, table::start_of(settings), "in.csv", settings);
}

std::string tail_of(const table::verdict& verdict)
{
    return std::string(verdict.tail.data(), verdict.tail_size);
}

// Where the mark is not settled, a number that could be a grouped whole
// number (1 to 3 digits not beginning with 0, the mark, exactly 3 digits, no
// exponent, a sign maybe) settles nothing and holds its line; so does a
// result that would be written with a mark. A number with a mark in any
// other form settles it, for that line too.
TEST(WaitForTheMark, WhatHoldsALineAndWhatSettlesTheMark)
{
    struct case_ {
        std::string_view line;
        char mark; // the mark the line leaves, 0 for none
        bool held;
        std::string_view unclear;
        std::string_view output; // for a line not held, its output and message
    };
    for (const case_& c : std::vector<case_>{
             {"1.500;1", 0, true, "1.500", ""},
             {"12,371;1", 0, true, "12,371", ""},
             {"+1.500;1", 0, true, "+1.500", ""},
             {"1;-2.000", 0, true, "-2.000", ""}, // whose result, -1, has no mark
             {"\"1.500\";1", 0, true, "1.500", ""},
             {"1.500;2,000", 0, true, "1.500", ""}, // the first that could be grouped
             {"1e-1;0", 0, true, "", ""}, // no number with a mark, but the result 0.1
             {"0.500;1", '.', false, "", "1.5"},
             {"1234.500;1", '.', false, "", "1235.5"},
             {"1.5e3;1", '.', false, "", "1501"},
             {"1.50;1", '.', false, "", "2.5"},
             {"1.5000;1", '.', false, "", "2.5"},
             {".500;1", '.', false, "", "1.5"},
             {"1.;1", '.', false, "", "2"},
             {"1000,500;1", ',', false, "", "1001,5"},
             {"1;1,5", ',', false, "", "2,5"},
             // The comma shown by the second number makes the first, read
             // before it, one with the other mark.
             {"1.500;0,5", ',', false, "",
              "|in.csv:1: field 1 ('1.500') has a decimal point, but the decimal mark is a comma as on line 1"},
             {"1;1", 0, false, "", "2"},
             {"1e30;1e30", 0, false, "", "2e+30"},
             {"1;x", 0, false, "", "|in.csv:1: field 2 ('x') is not a number"},
             // In other inputs the mark is a point from the first line on.
             {"1.500,1", '.', false, "", "2.5"},
             {"1.500 1", '.', false, "", "2.5"},
         }) {
        const table::verdict verdict = first_line(c.line, {&summing, false, {}});
        EXPECT_EQ(verdict.next.mark, c.mark) << c.line;
        // The line that settled it, in a ';' input, for messages.
        EXPECT_EQ(verdict.next.mark_line, c.mark != 0 && verdict.next.separator == ';' ? 1U : 0U) << c.line;
        EXPECT_EQ(verdict.held, c.held) << c.line;
        EXPECT_EQ(verdict.unclear, c.unclear) << c.line;
        if (!c.held) {
            const std::string tail = tail_of(verdict);
            EXPECT_EQ(tail.substr(0, tail.size() - 1) + (verdict.message.empty() ? "" : "|" + verdict.message),
                      c.output)
                << c.line;
        }
    }
}

// A line that waits goes on waiting after the lines that follow it, which
// settle nothing; a later one that shows the mark plainly settles it, and
// once it is settled nothing is held.
TEST(WaitForTheMark, LaterLinesSettleTheMarkOnce)
{
    const table::settings settings{&summing, false, {}};
    table::verdict verdict = first_line("1.500;1", settings);
    ASSERT_TRUE(verdict.held);
    verdict = table::judge("2,000;1", 2, verdict.next, "in.csv", settings);
    EXPECT_TRUE(verdict.held);
    EXPECT_EQ(verdict.unclear, "2,000");
    verdict = table::judge("1;0,25", 3, verdict.next, "in.csv", settings);
    EXPECT_FALSE(verdict.held);
    EXPECT_EQ(verdict.next.mark, ',');
    EXPECT_EQ(verdict.next.mark_line, 3U);
    EXPECT_EQ(tail_of(verdict), "1,25\n");
    verdict = table::judge("1,500;1", 4, verdict.next, "in.csv", settings);
    EXPECT_FALSE(verdict.held);
    EXPECT_EQ(verdict.unclear, "");
    EXPECT_EQ(tail_of(verdict), "2,5\n");
}

// The mark fixed on the command line settles every input at once.
TEST(WaitForTheMark, NoneWithTheMarkGiven)
{
    for (const auto& [line, mark, output] : std::vector<std::tuple<std::string_view, char, std::string_view>>{
             {"1.500;1", '.', "2.5"},
             {"1e-1;0", '.', "0.1"},
             {"1.500;1", ',', "|in.csv:1: field 1 ('1.500') has a decimal point, but --decimal-mark gives a comma"},
             {"1,500;1", ',', "2,5"},
             {"1e-1;0", ',', "0,1"},
             {"1,5;1", '.', "|in.csv:1: field 1 ('1,5') has a decimal comma, but --decimal-mark gives a point"},
             // A comma separates nothing where the separator is found.
             {"1,5 1", ',', "2,5"},
             {"1,5\t1", ',', "2,5"},
             {"\"a, b\" 1,5 1", ',', "2,5"},
             {"1,5,1", ',', "|in.csv:1: 1 field, expected at least 2"},
         }) {
        table::settings settings{&summing, false, {}};
        settings.mark = mark;
        const table::verdict verdict = first_line(line, settings);
        EXPECT_FALSE(verdict.held) << line;
        EXPECT_EQ(verdict.next.mark, mark) << line;
        const std::string tail = tail_of(verdict);
        EXPECT_EQ(tail.substr(0, tail.size() - 1) + (verdict.message.empty() ? "" : "|" + verdict.message), output)
            << line;
    }
}

// The end of a wait: the mark a line showed; where none did, the comma;
// where only numbers that could be grouped did, the input refused with one
// message at the line of the first of them. The rest of the format stays.
TEST(WaitForTheMark, WhatItsEndLeaves)
{
    struct case_ {
        char mark;
        unsigned long mark_line;
        std::string_view unclear;
        unsigned long unclear_line;
        std::string_view input;
        char left; // the mark left
        unsigned long left_line;
        bool refused;
        std::string_view message;
    };
    table::format start;
    start.separator = ';';
    start.begun = true;
    start.fields = 3;
    start.fields_line = 1;
    for (const case_& c : std::vector<case_>{
             {'.', 5, "", 0, "in.csv", '.', 5, false, ""},
             {',', 5, "1.500", 2, "in.csv", ',', 5, false, ""},
             {'.', 5, "1.500", 2, "in.csv", '.', 5, false, ""},
             {0, 0, "", 0, "in.csv", ',', 0, false, ""},
             {0, 0, "1.500", 2, "in.csv", ',', 0, true,
              "in.csv:2: decimal mark unclear ('1.500'): give --decimal-mark . or ,"},
             {0, 0, "-12,371", 7, "", ',', 0, true,
              "line 7: decimal mark unclear ('-12,371'): give --decimal-mark . or ,"},
         }) {
        std::string message = "left from before";
        const table::format after = table::after_wait(start, c.mark, c.mark_line, c.unclear, c.unclear_line, c.input,
                                                      message);
        EXPECT_EQ(after.mark, c.left) << c.unclear << " " << c.mark;
        EXPECT_EQ(after.mark_line, c.left_line) << c.unclear << " " << c.mark;
        EXPECT_EQ(after.refused, c.refused) << c.unclear << " " << c.mark;
        EXPECT_EQ(message, c.message) << c.unclear << " " << c.mark;
        EXPECT_EQ(after.separator, ';');
        EXPECT_EQ(after.fields, 3U);
        EXPECT_EQ(after.fields_line, 1U);
    }
}

// The lines that waited, judged again by the format the wait's end leaves,
// read their numbers with that mark and say where it came from, or give
// what a bad line gives, with no message, where the input is refused.
TEST(WaitForTheMark, TheLinesThatWaitedJudgedByItsEnd)
{
    for (const bool append : {false, true}) {
        const table::settings settings{&summing, append, {}};
        table::format start = table::start_of(settings);
        start.separator = ';';
        start.begun = true;
        std::string message;
        const auto judged = [&](const table::format& format, std::string_view line) {
            const table::verdict verdict = table::judge(line, 3, format, "in.csv", settings);
            EXPECT_FALSE(verdict.held) << line;
            return (append ? std::string(line) : "") + tail_of(verdict) + verdict.message;
        };
        const table::format comma = table::after_wait(start, 0, 0, "", 0, "in.csv", message);
        EXPECT_EQ(judged(comma, "1;1.5"),
                  std::string(append ? "1;1.5;" : "") +
                      "\nin.csv:3: field 2 ('1.5') has a decimal point, but the decimal mark is a comma, as no "
                      "number before it showed one");
        EXPECT_EQ(judged(comma, "1e-1;0"), append ? "1e-1;0;0,1\n" : "0,1\n");
        const table::format shown = table::after_wait(start, ',', 4, "1.500", 2, "in.csv", message);
        EXPECT_EQ(judged(shown, "1;1.500"),
                  std::string(append ? "1;1.500;" : "") +
                      "\nin.csv:3: field 2 ('1.500') has a decimal point, but the decimal mark is a comma as on "
                      "line 4");
        EXPECT_EQ(judged(shown, "1;12,371"), append ? "1;12,371;13,371\n" : "13,371\n");
        const table::format refused = table::after_wait(start, 0, 0, "1.500", 2, "in.csv", message);
        EXPECT_EQ(judged(refused, "1;1.500"), append ? "1;1.500;\n" : "\n");
        EXPECT_EQ(judged(refused, "1;1"), append ? "1;1;\n" : "\n");
        EXPECT_EQ(judged(refused, "# note"), append ? "# note\n" : "\n");
    }
}

// The fields the command line names by their names in the header, exactly
// as they read there, unquoted and trimmed; numbers and names mixed.
TEST(FieldsByName, TheHeaderGivesTheirNumbers)
{
    struct case_ {
        std::string_view header;
        std::array<std::size_t, table::max_numbers> listed;
        std::array<std::string_view, table::max_numbers> names;
        std::array<std::size_t, table::max_numbers> found;
        std::string_view message; // "" for a header found
    };
    for (const case_& c : std::vector<case_>{
             {"id,b,a", {}, {"a", "b"}, {3, 2}, ""},
             {"id;\"mass; kg\";\"r\"", {}, {"mass; kg", "r"}, {2, 3}, ""},
             {"id ,  b , a", {}, {"a", "b"}, {3, 2}, ""},
             {"\"say \"\"a\"\"\",b,c", {}, {"say \"a\"", "b"}, {1, 2}, ""},
             {"id,b,a", {3, 0}, {"", "b"}, {3, 2}, ""},
             {"id,b,a", {0, 1}, {"b", ""}, {2, 1}, ""},
             {"id,b,a", {}, {"A", "b"}, {}, "in.csv:1: no field named 'A' in the header"},
             {"id,b,a", {}, {"a", "c"}, {}, "in.csv:1: no field named 'c' in the header"},
             {"id,b,a", {}, {"a ", "b"}, {}, "in.csv:1: no field named 'a ' in the header"},
             {"a,b,a", {}, {"a", "b"}, {}, "in.csv:1: field name 'a' is in the header twice, as fields 1 and 3"},
             {"id,b,a", {4, 0}, {"", "a"}, {}, "in.csv:1: --fields names field 4, but the header has 3 fields"},
         }) {
        table::settings settings{&summing, false, c.listed};
        settings.listed_names = c.names;
        const table::verdict header = first_line(c.header, settings);
        EXPECT_EQ(header.message, c.message) << c.header;
        EXPECT_EQ(header.next.refused, !c.message.empty()) << c.header;
        if (c.message.empty()) {
            EXPECT_EQ(tail_of(header), "sum\n") << c.header;
            EXPECT_EQ(header.next.listed, c.found) << c.header;
        } else {
            EXPECT_EQ(tail_of(header), "\n") << c.header;
        }
        // A line after it: its sum of the fields found, 1 + 20, or what a
        // bad line gives, with no message of its own.
        const table::verdict line = table::judge("1,20,1", 2, header.next, "in.csv", settings);
        const table::verdict other = table::judge("1;20;1", 2, header.next, "in.csv", settings);
        const table::verdict& data = header.next.separator == ';' ? other : line;
        EXPECT_EQ(tail_of(data), c.message.empty() ? "21\n" : "\n") << c.header;
        EXPECT_EQ(data.message, "") << c.header;
    }
    // Names with no header to find them in.
    table::settings settings{&summing, false, {}};
    settings.listed_names = {"a", "b"};
    const table::verdict verdict = first_line("1,2", settings);
    EXPECT_EQ(verdict.message, "in.csv:1: no header to find the fields --fields names");
    EXPECT_EQ(tail_of(table::judge("3,4", 2, verdict.next, "in.csv", settings)), "\n");
}

// A calculation of a mass and a radius, whose header is checked for names
// of the other quantity, as skyrend's is.
constexpr table::calculation weighing = table::calculation_of<sum>(2, "sum",
                                                                   {{{"mass", "radi diam"}, {"radius", "mass"}}});

// Names that show the columns the other way round: in the mass's field a
// word that begins "radi" or "diam", in the radius's a word that begins
// "mass", in any case, with words split at anything but a letter and where a
// lower-case letter meets an upper-case one. A clean swap is named back the
// right way round in the message; any other mistake gets the example.
TEST(SwappedColumns, WordsThatNameTheOtherQuantity)
{
    struct case_ {
        std::string_view mass, radius;
        std::string_view suggested; // "" where the names show no mistake
    };
    for (const case_& c : std::vector<case_>{
             {"radius_km", "mass_kg", "mass_kg,radius_km"},
             {"Radius (km)", "Masse", "3,2"}, // by number, with no blank for a shell
             {"RadiusKm", "MassKg", "MassKg,RadiusKm"},
             {"RADIUS", "MASS", "MASS,RADIUS"},
             {"planet radius", "body mass", "3,2"},
             {"kmRadius", "kgMass", "kgMass,kmRadius"},
             {"Radius2", "Mass1", "Mass1,Radius2"},
             {"diameter", "mass", "mass,diameter"},
             {"massRadius", "r", "mass_kg,radius_km"},
             {"radius", "radius2", "mass_kg,radius_km"},
             {"m", "masse", "mass_kg,radius_km"}, // one side only: no clean swap
             {"radius", "notes", "mass_kg,radius_km"},
             {"mass_kg", "radius_km", ""},
             {"Paradise", "Commass", ""},
             {"kmradius", "kgmass", ""},
             {"bodymass", "radius", ""},
             {"rad", "ma", ""},
         }) {
        const std::string header = "name," + std::string(c.mass) + "," + std::string(c.radius);
        for (const bool append : {false, true}) {
            const table::settings settings{&weighing, append, {}};
            const table::verdict verdict = first_line(header, settings);
            if (c.suggested.empty()) {
                EXPECT_EQ(verdict.message, "") << header;
                EXPECT_EQ(tail_of(verdict), append ? ",sum\n" : "sum\n") << header;
                continue;
            }
            EXPECT_EQ(verdict.message,
                      "in.csv:1: the header's field 2 ('" + std::string(c.mass) +
                          "') is taken as the mass and field 3 ('" + std::string(c.radius) +
                          "') is taken as the radius; choose the fields with --fields, as in -f " +
                          std::string(c.suggested))
                << header;
            EXPECT_EQ(tail_of(verdict), append ? ",\n" : "\n") << header;
            const table::verdict line = table::judge("Earth,1,2", 2, verdict.next, "in.csv", settings);
            EXPECT_EQ(tail_of(line), append ? ",\n" : "\n") << header;
            EXPECT_EQ(line.message, "") << header;
        }
        // Fields listed on the command line are taken as listed.
        const table::verdict listed = first_line(header, {&weighing, false, {2, 3}});
        EXPECT_EQ(listed.message, "") << header;
        EXPECT_EQ(tail_of(table::judge("Earth,1,2", 2, listed.next, "in.csv", {&weighing, false, {2, 3}})), "3\n");
    }
}

}
