// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The line editor's model, its keys typed as a terminal sends them and what
// it renders read back by a model terminal: the line, the screen, the
// cursor, the scrollback and the bytes written.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "keys.h"
#include "line_editor.h"
#include "number.h"
#include "terminal_model.h"

namespace {

using console::key;
using console::keystroke;
using console::line_editor;
using namespace std::string_literals;

const std::string menu = "Type 1 (speed), 2 (distance) or 3 (time) and press enter: ";
const std::string distance = "To get speed (m/s), enter distance (m), and press enter: ";

// Splits bytes into keys as key mode reads them (with no pause between
// bytes, so a lone ESC takes the next byte).
std::vector<keystroke> keys_of(std::string_view bytes)
{
    std::vector<keystroke> keys;
    for (std::size_t i = 0; i < bytes.size();) {
        keystroke k;
        k.bytes += bytes[i++];
        while (!console::complete(k.bytes) && i < bytes.size() &&
               console::continues(k.bytes, static_cast<unsigned char>(bytes[i])))
            k.bytes += bytes[i++];
        k.code = console::decode(k.bytes);
        keys.push_back(k);
    }
    return keys;
}

// An editor at a prompt on a model terminal, the prompt written there first.
struct editing {
    editing(const std::string& prompt, std::size_t columns, std::size_t rows)
        : screen(columns, rows)
    {
        screen.write(prompt);
        editor.start(prompt, columns, rows);
    }

    // Types bytes; with each_key, renders after every key, as when no more
    // bytes are waiting each time, else once after all of them.
    line_editor::outcome type(std::string_view bytes, bool each_key = false)
    {
        line_editor::outcome last = line_editor::outcome::unchanged;
        for (const keystroke& k : keys_of(bytes)) {
            last = editor.apply(k);
            if (each_key)
                screen.write(editor.render());
        }
        screen.write(editor.render());
        return last;
    }

    line_editor editor;
    terminal_model screen;
};

// The keys of the terminal tests, as tmux sends them.
const std::string left = "\x1b[D", right = "\x1b[C", home = "\x1b[1~", end = "\x1b[4~", del = "\x1b[3~",
                  up = "\x1b[A", down = "\x1b[B", backspace = "\x7f";

TEST(LineEditor, Edits)
{
    struct edit {
        std::string typed; // at the distance prompt
        std::string shown; // the line on the screen
        std::string speed; // the speed computed from it, for a time of 1
    };
    const edit cases[] = {
        {"1737" + left + left + ".", "17.37", "17.37"},
        {"x1737" + home + del + end + "0", "17370", "17370"},
        {"12\x01\x04", "2", "2"},
        {"1299" + left + left + "\x0b", "12", "12"},
        {"9912" + left + left + "\x15", "12", "12"},
        {"5 abc\x17", "5", "5"},
        {"1\u00e92" + left + backspace, "12", "12"},
        {"2\x02"
         "3\x06\x08"
         "4\x05"
         "5",
         "345", "345"},
        // Keys with no meaning here leave nothing behind in the line.
        {"1\x1b[15~\x0c\x1bx\x1b[1;5D\x1b[5~"
         "2",
         "12", "12"},
        // Nor do characters that would not show: a C1 control, a zero width
        // space, a broken UTF-8 sequence (a lead byte, then a digit).
        {"12\xc2\x9b\u200b"
         "3\xe9"
         "4",
         "1234", "1234"},
    };
    for (const edit& c : cases) {
        SCOPED_TRACE(c.shown);
        editing e(distance, 120, 30);
        e.type(c.typed);
        EXPECT_EQ(e.screen.row(0), distance + c.shown);
        float value = 0;
        ASSERT_GT(number::read_float(e.editor.line(), value), 0U);
        char text[number::number_chars];
        EXPECT_EQ(std::string(text, number::format_number(text, value / 1.0f)), c.speed);
    }
}

TEST(LineEditor, EnterEndsTheLineAndCtrlDOnAnEmptyLineTheInput)
{
    editing e(menu, 80, 24);
    EXPECT_EQ(e.type("\x04"), line_editor::outcome::input_ended);
    EXPECT_EQ(e.type("1\x04"), line_editor::outcome::unchanged);
    EXPECT_EQ(e.type("\r"), line_editor::outcome::line_done);
    EXPECT_EQ(e.type("\n"), line_editor::outcome::line_done);
    e.screen.write(e.editor.finish());
    EXPECT_EQ(e.screen.row(0), menu + "1");
    EXPECT_EQ(e.screen.x(), 0U);
    EXPECT_EQ(e.screen.y(), 1U);
}

TEST(LineEditor, UpRecallsEarlierLinesOfAnyPromptAndDownReturnsToTheEdit)
{
    line_editor editor;
    for (const char* line : {"2", "3", "4", "4"}) {
        editor.start(menu, 80, 24);
        editor.apply({key::text, line});
        editor.finish();
    }
    editor.start(distance, 80, 24);
    for (int i = 0; i < 3; ++i)
        editor.apply({key::up, "\x1b[A"});
    // A repeated line is kept once.
    EXPECT_EQ(editor.line(), "2");
    EXPECT_EQ(editor.apply({key::up, "\x1b[A"}), line_editor::outcome::unchanged);
    editor.start(distance, 80, 24);
    editor.apply({key::text, "7"});
    editor.apply({key::up, up});
    editor.apply({key::up, up});
    editor.apply({key::down, down});
    EXPECT_EQ(editor.line(), "4");
    EXPECT_EQ(editor.cursor(), 1U);
    editor.apply({key::up, up});
    editor.apply({key::down, down});
    editor.apply({key::down, down});
    EXPECT_EQ(editor.line(), "7");
    EXPECT_EQ(editor.apply({key::down, down}), line_editor::outcome::unchanged);
}

TEST(LineEditor, ALineWiderThanTheWindowWrapsAndTheCursorFollows)
{
    editing e(distance, 40, 24);
    const std::string digits = "123456789012345678901234567890";
    e.type("1\x7f" + digits + home + right + right + "." + end + backspace);
    const std::string line = distance + "12." + digits.substr(2, digits.size() - 3);
    EXPECT_EQ(e.screen.row(0), "To get speed (m/s), enter distance (m),");
    EXPECT_EQ(e.screen.row(1), line.substr(40, 40));
    EXPECT_EQ(e.screen.row(2), line.substr(80));
    e.type(home);
    EXPECT_EQ(e.screen.x(), distance.size() % 40);
    EXPECT_EQ(e.screen.y(), 1U);
    // A line that fills its last row puts the cursor on the next, with no
    // blank row left after Enter.
    editing full(distance, 40, 24);
    full.type(std::string(80 - distance.size(), '7'));
    EXPECT_EQ(full.screen.x(), 0U);
    EXPECT_EQ(full.screen.y(), 2U);
    full.screen.write(full.editor.finish());
    EXPECT_EQ(full.screen.y(), 2U);
    EXPECT_EQ(full.screen.row(2), "");
}

TEST(LineEditor, AWindowOneColumnWideHoldsACharacterARow)
{
    editing e("> ", 1, 10);
    e.type("123" + home);
    EXPECT_EQ(e.screen.row(2), "1");
    EXPECT_EQ(e.screen.row(4), "3");
    EXPECT_EQ(e.screen.x(), 0U);
    EXPECT_EQ(e.screen.y(), 2U);
    e.type(right + "9");
    EXPECT_EQ(e.editor.line(), "1923");
    EXPECT_EQ(e.screen.row(3), "9");
    EXPECT_EQ(e.screen.row(5), "3");
    EXPECT_EQ(e.screen.y(), 4U);
}

TEST(LineEditor, AWideCharacterThatMeetsTheLastColumnGoesWholeToTheNextRow)
{
    // 58 columns of prompt and 21 digits leave one column, too few for it.
    editing e(menu, 80, 24);
    e.type(std::string(21, '1') + "\u4e2d");
    EXPECT_EQ(e.screen.row(1), "\u4e2d");
    EXPECT_EQ(e.screen.x(), 2U);
    EXPECT_EQ(e.screen.y(), 1U);
    e.type(left);
    EXPECT_EQ(e.screen.x(), 0U);
    EXPECT_EQ(e.screen.y(), 1U);
    e.type(left + "5");
    EXPECT_EQ(e.screen.row(0), menu + std::string(20, '1') + "51");
    EXPECT_EQ(e.screen.row(1), "\u4e2d");
    EXPECT_EQ(e.screen.x(), 79U);
    EXPECT_EQ(e.screen.y(), 0U);
    e.type(end + "2");
    EXPECT_EQ(e.screen.row(1), "\u4e2d2");
    EXPECT_EQ(e.screen.x(), 3U);
    EXPECT_EQ(e.screen.y(), 1U);
}

TEST(LineEditor, EmojiOfTheFirstPlaneTakeTwoColumnsAsOnTheTerminal)
{
    const std::string emoji = "\u2705\u274c\u231a\u2615\u26a1\u2b50";
    editing e(menu, 80, 24);
    e.type(emoji + "12" + home + end + "3");
    EXPECT_EQ(e.editor.line(), emoji + "123");
    EXPECT_EQ(e.screen.row(0), menu + emoji + "123");
    EXPECT_EQ(e.screen.x(), menu.size() + 15);
    e.type(home + right + right + "4");
    EXPECT_EQ(e.screen.row(0), menu + "\u2705\u274c4\u231a\u2615\u26a1\u2b50123");
    EXPECT_EQ(e.screen.x(), menu.size() + 5);
}

TEST(LineEditor, CharactersThatTakeNoColumnAreRefused)
{
    for (const char* invisible : {"\u0301", "\u200b", "\u2028", "\ufeff", "\u00ad", "\xc2\x85", "\u20d7", "\u1dc0",
                                  "\u1ab0", "\ufe20", "\u0483", "\u05b0", "\u064b", "\u0e31", "\u1160"}) {
        editing e(menu, 80, 24);
        e.type(std::string("1") + invisible + "2");
        EXPECT_EQ(e.editor.line(), "12") << invisible;
    }
    editing e(menu, 80, 24);
    e.type("\t1\U0001f600");
    EXPECT_EQ(e.editor.line(), "\t1\U0001f600");
    EXPECT_EQ(e.screen.row(0), menu + " 1\U0001f600");
    EXPECT_EQ(e.screen.x(), menu.size() + 4);
}

TEST(LineEditor, AKeyThatChangesNothingDrawsNothing)
{
    editing e(menu, 80, 24);
    e.type("12" + home);
    for (const std::string& nothing : {left, home, up, down, backspace, "\x15"s, "\x17"s, "\x1b[15~"s, "\x0c"s}) {
        EXPECT_EQ(e.editor.apply(keys_of(nothing).at(0)), line_editor::outcome::unchanged) << nothing;
        EXPECT_EQ(e.editor.render(), "");
    }
}

TEST(LineEditor, AtTheCapTheBellRingsOncePerRender)
{
    editing e(menu, 80, 24);
    e.type(std::string(line_editor::longest_line, '1'));
    EXPECT_EQ(e.editor.line().size(), line_editor::longest_line);
    EXPECT_EQ(e.type("2222"), line_editor::outcome::refused);
    EXPECT_EQ(e.screen.bells(), 1U);
    e.type("33", true);
    EXPECT_EQ(e.screen.bells(), 3U);
    EXPECT_EQ(e.editor.line(), std::string(line_editor::longest_line, '1'));
    // A two-byte character does not fit where one byte would.
    editing almost(menu, 80, 24);
    almost.type(std::string(line_editor::longest_line - 1, '1') + "\u00e9" + "2");
    EXPECT_EQ(almost.editor.line(), std::string(line_editor::longest_line - 1, '1') + "2");
}

TEST(LineEditor, APasteWritesAtMostFourBytesForEachByteAndTwoScreens)
{
    for (const bool each_key : {true, false}) {
        SCOPED_TRACE(each_key ? "drawn after every byte" : "drawn once");
        editing e(distance, 80, 24);
        const std::size_t pasted = 20000;
        const std::size_t before = e.screen.written();
        e.type(std::string(pasted, '7'), each_key);
        EXPECT_LE(e.screen.written() - before, 4 * pasted + 2 * std::size_t{80} * 24);
        EXPECT_EQ(e.editor.line().size(), line_editor::longest_line);
    }
}

TEST(LineEditor, ALineTallerThanTheWindowIsShownInPartAroundTheCursor)
{
    terminal_model screen(80, 24);
    screen.write(menu + "1\r\n\r\n" + distance);
    line_editor editor;
    editor.start(distance, 80, 24);
    std::string digits;
    for (int i = 0; i < 2000; ++i)
        digits += static_cast<char>('0' + i % 10);
    for (const char c : digits) {
        editor.apply({key::text, std::string(1, c)});
        screen.write(editor.render());
    }
    for (const keystroke& k : keys_of(home + "5")) {
        editor.apply(k);
        screen.write(editor.render());
    }
    EXPECT_EQ(screen.row(0), (distance + "5" + digits).substr(0, 80));
    EXPECT_EQ(screen.row(23), (distance + "5" + digits).substr(std::size_t{23} * 80, 80));
    EXPECT_EQ(screen.x(), distance.size() + 1);
    EXPECT_EQ(screen.y(), 0U);
    // What scrolled away is what stood above the prompt, no copy of the line.
    for (const std::string& row : screen.scrollback())
        EXPECT_EQ(row.find("0123456789"), std::string::npos) << row;
    for (const keystroke& k : keys_of(end)) {
        editor.apply(k);
        screen.write(editor.render());
    }
    const std::string all = distance + "5" + digits;
    const std::size_t last_row = all.size() / 80;
    EXPECT_EQ(screen.row(screen.y()), all.substr(last_row * 80));
    EXPECT_EQ(screen.x(), all.size() % 80);
    for (const std::string& row : screen.scrollback())
        EXPECT_EQ(row.find("0123456789"), std::string::npos) << row;
}

// A dialogue's rows above the prompt, a prompt on the line's row, and the
// window, for the tests of a line taller than the window.
struct dialogue {
    std::string above; // what was written before the prompt's row began
    std::string prompt; // before, on the line's row
    std::size_t columns, rows;
};

// The rows the dialogue's text takes above the prompt, as a terminal wraps
// them.
std::vector<std::string> rows_of(const std::string& text, std::size_t columns)
{
    terminal_model tall(columns, 1000);
    tall.write(text);
    std::vector<std::string> rows;
    for (std::size_t y = 0; y < tall.y(); ++y)
        rows.push_back(tall.row(y));
    return rows;
}

// The screen's rows, the cursor and the scrollback's size, for a failure.
std::string dump(const terminal_model& screen, std::size_t rows)
{
    std::ostringstream shown;
    shown << "screen (cursor at " << screen.x() << ", " << screen.y() << ", " << screen.scrollback().size()
          << " rows in the scrollback):\n";
    for (std::size_t y = 0; y < rows; ++y)
        shown << '|' << screen.row(y) << '\n';
    return shown.str();
}

// What a person must see of a line of ASCII text after any key: the
// dialogue's rows not in the scrollback at the top, then rows of the line
// in order from some row on, the cursor on its own, then blank rows; the
// whole line where it fits the window. The scrollback holds rows of the
// dialogue only, each once: never a row of the line.
testing::AssertionResult line_shown(const dialogue& d, const std::vector<std::string>& above,
                                    const line_editor& editor, const terminal_model& screen)
{
    const std::vector<std::string>& back = screen.scrollback();
    const std::string all = d.prompt + editor.line();
    const std::size_t at = d.prompt.size() + editor.cursor();
    const std::size_t row = at / d.columns, total = all.size() / d.columns + 1;
    auto failure = [&]() { return testing::AssertionFailure() << dump(screen, d.rows); };
    for (std::size_t i = 0; i < back.size(); ++i)
        if (i >= above.size() || back[i] != above[i])
            return failure() << "the scrollback's row " << i << " is no row of the dialogue: " << back[i];
    const std::size_t kept = above.size() - back.size();
    for (std::size_t y = 0; y < kept; ++y)
        if (screen.row(y) != above[back.size() + y])
            return failure() << "the dialogue's row " << y << " is not on the screen";
    if (screen.y() < kept || row < screen.y() - kept || screen.x() != at % d.columns)
        return failure() << "the cursor is not at the line's row " << row << ", column " << at % d.columns;
    const std::size_t first = row - (screen.y() - kept);
    if (total <= d.rows && first != 0)
        return failure() << "a line that fits the window is shown from its row " << first;
    for (std::size_t y = kept; y < d.rows; ++y) {
        const std::size_t r = first + y - kept;
        std::string expected = r * d.columns < all.size() ? all.substr(r * d.columns, d.columns) : "";
        expected.erase(expected.find_last_not_of(' ') + 1);
        if (screen.row(y) != expected)
            return failure() << "the screen's row " << y << " is not the line's row " << r << ": " << expected;
    }
    return testing::AssertionSuccess();
}

// Types script at the dialogue's prompt, the text in one paste drawn once
// it is in, or every key drawn, and checks the screen after each key drawn.
void edit_tall_line(const dialogue& d, const std::string& script, bool each_key)
{
    terminal_model screen(d.columns, d.rows);
    screen.write(d.above + d.prompt);
    line_editor editor;
    editor.start(d.prompt, d.columns, d.rows);
    const std::vector<std::string> above = rows_of(d.above, d.columns);
    const std::vector<keystroke> keys = keys_of(script);
    for (std::size_t n = 0; n < keys.size(); ++n) {
        editor.apply(keys[n]);
        if (each_key || keys[n].code != key::text || n + 1 == keys.size()) {
            screen.write(editor.render());
            ASSERT_TRUE(line_shown(d, above, editor, screen)) << "after key " << n << " of " << keys.size();
        }
    }
}

TEST(LineEditor, ALineTallerThanTheWindowSendsNoRowIntoTheScrollback)
{
    const std::string mass = "To calculate escape velocity (km/s), enter body mass (kg) and press enter: \r\n";
    const dialogue dialogues[] = {
        {mass, "", 20, 8},   {menu + "1\r\n\r\n", distance, 20, 8},
        {mass, "", 7, 3},    {menu + "1\r\n\r\n", distance, 19, 5},
        {"", "12345", 5, 2}, {mass, "", 1, 4},
        {mass, "", 20, 1},   {menu + "1\r\n\r\n", distance, 80, 24},
    };
    const std::string sevens(200, '7');
    const std::vector<std::string> scripts = {
        sevens + home + end + "\x15",
        sevens + home + "\x0b",
        sevens + home + end + "\x17",
        sevens + "\x15" + "12",
        sevens + home + right + right + "\x0b" + end + "\x15",
        sevens + left + left + "\x15" + backspace + del + home + del,
        sevens + home + std::string(5, '\x06') + "\x15" + end + std::string(150, '\x7f'),
        sevens + " " + sevens + "\x17\x17" + home + end + "\x15",
    };
    for (const dialogue& d : dialogues)
        for (const std::string& script : scripts)
            for (const bool each_key : {false, true}) {
                SCOPED_TRACE(testing::Message() << d.columns << "x" << d.rows << ", prompt '" << d.prompt << "'"
                                                << (each_key ? ", drawn after every key" : ""));
                edit_tall_line(d, script, each_key);
            }
}

}
