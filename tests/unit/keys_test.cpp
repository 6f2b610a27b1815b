// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// Telling where a key ends in the bytes a terminal sends, and what it means;
// and reading keys whole from the bytes as they come.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "key_reader.h"
#include "keys.h"

namespace {

using console::key;

// Bytes as a terminal hands them over, all there at once, then none; and
// events between them, where a test puts them.
class bytes_typed final : public console::byte_source {
public:
    explicit bytes_typed(std::string_view bytes)
        : bytes_(bytes)
    {
    }

    key next_byte(int, unsigned char& byte) override
    {
        if (!events_.empty() && events_.front().first == at_) {
            const key event = events_.front().second;
            events_.erase(events_.begin());
            return event;
        }
        if (at_ == bytes_.size())
            return key::none;
        byte = static_cast<unsigned char>(bytes_[at_++]);
        return key::text;
    }

    // Has event end the wait for the byte at offset at.
    void event_at(std::size_t at, key event)
    {
        events_.emplace_back(at, event);
    }

private:
    std::string bytes_;
    std::size_t at_ = 0;
    std::vector<std::pair<std::size_t, key>> events_;
};

// Splits bytes into the keys the key reader reads from them.
std::vector<std::string> split(std::string_view bytes)
{
    bytes_typed source(bytes);
    console::key_reader reader;
    std::vector<std::string> keys;
    for (console::keystroke k = reader.read(source); k.code != key::none; k = reader.read(source))
        keys.push_back(k.bytes);
    return keys;
}

TEST(Keys, EachSequenceIsOneKey)
{
    // Escape before a character makes one key with it, even when that character is two bytes long,
    // as in the case of Escape and \xc3\xa9.
    for (const char* one : {"\x1b[D", "\x1b[1;5C", "\x1b[15~", "\x1b[3~", "\x1bOP", "\x1bOH", "\x1bx",
                            "\x1b\xc3\xa9", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\r", "\x7f", "7"}) {
        EXPECT_EQ(split(one), std::vector<std::string>{one}) << one;
    }
}

TEST(Keys, EachSequenceIsOneKeyAndLeavesWhatFollows)
{
    // Each sequence, followed by the next keys typed: the sequence is one
    // key, and each byte after it is a key of its own, none taken into it.
    for (const char* one : {
             "\x1b[[A",    "\x1b[[E", // the Linux console's F1 and F5
             "\x1b\x1b[A", "\x1b\x1b[1;5C", "\x1b\x1bOA", // Alt and an arrow
             "\x1bx",      "\x1b-", // Alt and a key
             "\x1bO2P",    "\x1bO1;5Q", // SS3 with modifiers
             "\x1b[?1;2c", "\x1b[>0;95;0c", "\x1b[<0;12;7M", "\x1b[1 q", "\x1b[12$~", "\x1b[6;5;9!p",
             "\x1b[200~",  "\x1b[Z",        "\x1b[1;2P",     "\x1b[=@", // any parameters and intermediates
         }) {
        const std::string typed = std::string(one) + "7\r";
        EXPECT_EQ(split(typed), (std::vector<std::string>{one, "7", "\r"})) << one + 1;
        EXPECT_EQ(console::decode(one), key::other) << one + 1;
    }
}

TEST(Keys, OnlyOneAltIsTaken)
{
    // Escape held down, or pressed again and again, gives a key each time,
    // not one that lasts as long as the keys come quickly.
    EXPECT_EQ(split("\x1b\x1b\x1b\x1b"), (std::vector<std::string>{"\x1b\x1b", "\x1b\x1b"}));
    EXPECT_EQ(split("\x1b\x1bx"), (std::vector<std::string>{"\x1b\x1b", "x"}));
    EXPECT_FALSE(console::complete("\x1b\x1b"));
    EXPECT_EQ(split("\x1b[[\r"), (std::vector<std::string>{"\x1b[[", "\r"}));
}

TEST(Keys, AKeyEndsAtAByteThatCannotBelongToIt)
{
    // \xe9 announces a three-byte character, but 4 cannot continue it, so the 4 must survive as a
    // key of its own. The literal is in two pieces because a hex escape would otherwise take in
    // the 4 as a digit.
    EXPECT_EQ(split("\xe9"
                    "4"),
              (std::vector<std::string>{"\xe9", "4"}));
    // Enter after an unfinished sequence must still arrive as Enter and not be swallowed.
    EXPECT_EQ(split("\x1b[\r"), (std::vector<std::string>{"\x1b[", "\r"}));
    EXPECT_EQ(split("\x1bO\x7f"), (std::vector<std::string>{"\x1bO", "\x7f"}));
    EXPECT_EQ(split("\xc3"
                    "\xc3\xa9"),
              (std::vector<std::string>{"\xc3", "\xc3\xa9"}));
    EXPECT_EQ(split("12\r"), (std::vector<std::string>{"1", "2", "\r"}));
    // A lone Escape waits for what follows, which a timeout ends.
    EXPECT_FALSE(console::complete("\x1b"));
    // Unlike after "\x1b[", a carriage return right after a lone Escape does join it.
    EXPECT_TRUE(console::continues("\x1b", '\r'));
}

TEST(Keys, Meanings)
{
    struct meaning {
        const char* bytes;
        key code;
    };
    // A modified arrow such as "\x1b[1;5D" is other and does not fall back to left. Text must be
    // valid UTF-8 that shows, or a tab: \xc2\x9b is a control character, \xe2\x80\x8b a zero width
    // space and \xcc\x81 a combining accent, while the last three rows are not valid UTF-8 at all.
    const meaning cases[] = {
        {"\r", key::enter},
        {"\n", key::line_feed},
        {"\x1b[D", key::left},
        {"\x1bOD", key::left},
        {"\x02", key::left},
        {"\x1b[C", key::right},
        {"\x06", key::right},
        {"\x1b[H", key::home},
        {"\x1b[1~", key::home},
        {"\x1b[7~", key::home},
        {"\x01", key::home},
        {"\x1b[F", key::end},
        {"\x1b[4~", key::end},
        {"\x1b[8~", key::end},
        {"\x05", key::end},
        {"\x1b[A", key::up},
        {"\x10", key::up},
        {"\x1b[B", key::down},
        {"\x0e", key::down},
        {"\x7f", key::backspace},
        {"\x08", key::backspace},
        {"\x1b[3~", key::erase},
        {"\x04", key::end_of_input},
        {"\x0b", key::kill_to_end},
        {"\x15", key::kill_to_start},
        {"\x17", key::kill_word},
        {"7", key::text},
        {"\t", key::text},
        {" ", key::text},
        {"\xc3\xa9", key::text},
        {"\xe4\xb8\xad", key::text},
        {"\xf0\x9f\x98\x80", key::text},
        {"\x1b[15~", key::other},
        {"\x1b[1;5D", key::other},
        {"\x1bx", key::other},
        {"\x1b", key::other},
        {"\x0c", key::other},
        {"\xc2\x9b", key::other},
        {"\xe2\x80\x8b", key::other},
        {"\xcc\x81", key::other},
        {"\xe9", key::other},
        {"\xc0\xaf", key::other},
        {"\xed\xa0\x80", key::other},
    };
    for (const meaning& m : cases)
        EXPECT_EQ(console::decode(m.bytes), m.code) << m.bytes;
}

}

namespace {

TEST(KeyReader, AnEventInTheMiddleOfAKeyDoesNotCutIt)
{
    bytes_typed source("\x1b[1;5C7");
    source.event_at(0, key::resized);
    source.event_at(3, key::resized);
    source.event_at(3, key::resumed);
    console::key_reader reader;
    EXPECT_EQ(reader.read(source).code, key::resized);
    const console::keystroke arrow = reader.read(source);
    EXPECT_EQ(arrow.bytes, "\x1b[1;5C");
    EXPECT_EQ(reader.read(source).bytes, "7");
    EXPECT_EQ(reader.read(source).code, key::none);
}

TEST(KeyReader, WhatIsWaitingIsKeptForTheNextRead)
{
    // The byte that ended a key, and a byte or an event found by asking
    // whether one waits, each come back as the next read, in order.
    bytes_typed source("\x1bx\xc3\xa9\r");
    source.event_at(2, key::resized);
    console::key_reader reader;
    EXPECT_TRUE(reader.byte_waiting(source));
    EXPECT_EQ(reader.read(source).bytes, "\x1bx");
    EXPECT_TRUE(reader.byte_waiting(source));
    EXPECT_EQ(reader.read(source).code, key::resized);
    EXPECT_TRUE(reader.byte_waiting(source));
    const console::keystroke accented = reader.read(source);
    EXPECT_EQ(accented.bytes, "\xc3\xa9");
    EXPECT_EQ(accented.code, key::text);
    EXPECT_EQ(reader.read(source).code, key::enter);
    EXPECT_FALSE(reader.byte_waiting(source));
}

}
