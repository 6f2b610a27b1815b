// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// A terminal for the unit tests, as small as will do: the sequences the line
// editor writes, autowrap with the cursor waiting in the last column as
// xterm and tmux keep it, wide characters moved whole to the next row, and
// the rows scrolled off the top counted as the scrollback. An erase to the
// end of the screen from its first cell puts the rows up to the last one
// written into the scrollback, as tmux does, so that what it would send
// there shows.
#ifndef TESTS_TERMINAL_MODEL_H
#define TESTS_TERMINAL_MODEL_H

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

class terminal_model {
public:
    terminal_model(std::size_t columns, std::size_t rows)
        : columns_(columns)
        , rows_(rows)
        , cells_(rows, std::vector<std::string>(columns))
    {
    }

    // Takes bytes as written to the terminal.
    void write(std::string_view bytes)
    {
        written_ += bytes.size();
        for (std::size_t i = 0; i < bytes.size();) {
            const char c = bytes[i];
            if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                std::size_t j = i + 2, n = 0;
                bool given = false;
                while (bytes[j] >= '0' && bytes[j] <= '9') {
                    n = n * 10 + static_cast<std::size_t>(bytes[j++] - '0');
                    given = true;
                }
                control(bytes[j], given ? n : 1);
                i = j + 1;
            } else if (c == '\x1b' && i + 1 < bytes.size() && (bytes[i + 1] == '7' || bytes[i + 1] == '8')) {
                if (bytes[i + 1] == '7')
                    saved_ = {x_, y_, pending_};
                else
                    std::tie(x_, y_, pending_) = saved_;
                i += 2;
            } else if (c == '\r') {
                x_ = 0;
                pending_ = false;
                ++i;
            } else if (c == '\n') {
                pending_ = false;
                next_row();
                ++i;
            } else if (c == '\a') {
                ++bells_;
                ++i;
            } else {
                std::size_t size = 1;
                const auto lead = static_cast<unsigned char>(c);
                if (lead >= 0xf0)
                    size = 4;
                else if (lead >= 0xe0)
                    size = 3;
                else if (lead >= 0xc0)
                    size = 2;
                put(std::string(bytes.substr(i, size)));
                i += size;
            }
        }
    }

    // Row y as shown, trailing blanks dropped.
    std::string row(std::size_t y) const
    {
        std::string text;
        for (const std::string& cell : cells_[y])
            text += cell.empty() ? " " : cell == "\x01" ? "" : cell;
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    std::size_t x() const
    {
        return x_;
    }
    std::size_t y() const
    {
        return y_;
    }
    const std::vector<std::string>& scrollback() const
    {
        return scrollback_;
    }
    std::size_t bells() const
    {
        return bells_;
    }
    std::size_t written() const
    {
        return written_;
    }

private:
    static std::size_t width(const std::string& c)
    {
        // The wide characters the tests use: CJK ideographs and emoji, those
        // outside the first plane and those within it, named here rather
        // than taken from the editor's table, which this model checks.
        for (const char* emoji : {"\u2705", "\u274c", "\u231a", "\u2615", "\u26a1", "\u2b50"})
            if (c == emoji)
                return 2;
        return c.size() >= 3 &&
                (static_cast<unsigned char>(c[0]) == 0xe4 || static_cast<unsigned char>(c[0]) == 0xf0)
            ? 2
            : 1;
    }

    void next_row()
    {
        if (y_ + 1 < rows_) {
            ++y_;
            return;
        }
        scrollback_.push_back(row(0));
        cells_.erase(cells_.begin());
        cells_.emplace_back(columns_);
    }

    void put(const std::string& c)
    {
        const std::size_t w = width(c);
        if (pending_ || x_ + w > columns_) {
            x_ = 0;
            pending_ = false;
            next_row();
        }
        cells_[y_][x_] = c;
        if (w == 2)
            cells_[y_][x_ + 1] = "\x01";
        x_ += w;
        if (x_ == columns_) {
            x_ = columns_ - 1;
            pending_ = true;
        }
    }

    void control(char final, std::size_t n)
    {
        pending_ = false;
        if (final == 'A') {
            y_ = n > y_ ? 0 : y_ - n;
        } else if (final == 'B') {
            y_ = y_ + n >= rows_ ? rows_ - 1 : y_ + n;
        } else if (final == 'C') {
            x_ = x_ + n >= columns_ ? columns_ - 1 : x_ + n;
        } else if (final == 'K') {
            for (std::size_t i = x_; i < columns_; ++i)
                cells_[y_][i].clear();
        } else if (final == 'J') {
            if (x_ == 0 && y_ == 0) {
                std::size_t written = rows_;
                while (written > 0 && row(written - 1).empty())
                    --written;
                for (std::size_t r = 0; r < written; ++r)
                    scrollback_.push_back(row(r));
            }
            for (std::size_t i = x_; i < columns_; ++i)
                cells_[y_][i].clear();
            for (std::size_t r = y_ + 1; r < rows_; ++r)
                cells_[r].assign(columns_, std::string());
        }
    }

    std::size_t columns_, rows_;
    std::vector<std::vector<std::string>> cells_;
    std::vector<std::string> scrollback_;
    std::size_t x_ = 0, y_ = 0;
    bool pending_ = false;
    std::tuple<std::size_t, std::size_t, bool> saved_{0, 0, false};
    std::size_t bells_ = 0;
    std::size_t written_ = 0;
};

#endif
