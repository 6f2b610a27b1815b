// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// pacewell: uniform motion, distance = speed x time, solved for whichever of
// the three the user asks for, in metres, seconds and metres per second.
// One calculation after another, until the input ends: a dialogue, or with
// --batch one line of input and one of output for each.

#include <array>
#include <cmath>
#include <iostream>
#include <new>
#include <string_view>

#include "batch.h"
#include "cmdline.h"
#include "console.h"

namespace {

// The usage text up to the program's own options; cmdline::answer adds what
// both programs share.
constexpr std::string_view help = "Usage: pacewell [-b | --batch [-a | --append] [-c WHAT | --compute WHAT]\n"
                                  "                [-f LIST | --fields LIST] [-d C | --separator C]\n"
                                  "                [--decimal-mark M] [-j N | --jobs N] [FILE...]]\n"
                                  "       pacewell -h | --help | --version\n"
                                  "\n"
                                  "Solves distance = speed x time for speed (m/s), distance (m) or time (s).\n"
                                  "\n"
                                  "With no options, asks which to compute (1 speed, 2 distance, 3 time), then\n"
                                  "for the other two, and prints the result, one calculation after another\n"
                                  "until the input ends.\n"
                                  "\n"
                                  "Examples:\n"
                                  "  pacewell\n"
                                  "  pacewell --batch < motion.csv > results.txt\n"
                                  "  pacewell --batch --append motion.csv > motion-with-results.csv\n"
                                  "  pacewell --batch --compute speed --fields distance_m,time_s runs.csv\n"
                                  "\n"
                                  "Options:\n"
                                  "  -b, --batch        read each FILE in turn (standard input if none, or for -),\n"
                                  "                     each line the choice, which must be 1, 2 or 3, and the\n"
                                  "                     two inputs in the order the dialogue asks for them\n"
                                  "                     (1: distance, time; 2: speed, time; 3: distance,\n"
                                  "                     speed), or with -c the two inputs alone, with any names\n"
                                  "                     before them, and write one line for each line: the\n"
                                  "                     result, result for a header, or an empty line for a\n"
                                  "                     blank line, a comment (#) or a bad line, which is\n"
                                  "                     reported on standard error; fields are separated by\n"
                                  "                     ';', ',', tabs, '|' or blanks, as the first line has\n"
                                  "                     them, and may be quoted as in CSV\n"
                                  "  -a, --append       write each line back, with the result as a last field\n"
                                  "  -c, --compute WHAT\n"
                                  "                     compute WHAT, speed, distance or time, on every line,\n"
                                  "                     from the two inputs it takes, in the order above\n"
                                  "  -f, --fields LIST  take the numbers from the fields in LIST, counted from 1\n"
                                  "                     or named as in the header: three, as in -f 2,3,4, or\n"
                                  "                     with -c two, as in -f distance_m,time_s\n";

// Each result is computed in single precision, so it is the exact product or
// quotient rounded once.

// Returns the distance in m covered at speed in m/s in time in s.
float distance_of(float speed, float time)
{
    return speed * time;
}

// Returns the speed in m/s that covers distance in m in time in s.
float speed_of(float distance, float time)
{
    return distance / time;
}

// Returns the time in s that distance in m takes at speed in m/s.
float time_of(float distance, float speed)
{
    return distance / speed;
}

// The result for one line of batch mode: the choice, 1 speed, 2 distance
// or 3 time, then the two inputs in the order the dialogue asks for them.
// Zero divided by zero has none. Any other choice is refused, unlike the
// menu's, which computes a speed: in a table, a column taken for the
// choice by mistake would otherwise give numbers that look right. Every
// rule is applied and the choice takes its result from an array, with the
// choice and the result checked in one test: a catalogue's choices follow
// no pattern the processor could guess at a branch.
const char* result_of(const float* numbers, float& result)
{
    const float choice = numbers[0];
    const std::array<float, 3> results{speed_of(numbers[1], numbers[2]), distance_of(numbers[1], numbers[2]),
                                       time_of(numbers[1], numbers[2])};
    const bool speed = choice == 1.0f, distance = choice == 2.0f, time = choice == 3.0f;
    result = results[std::size_t{distance} + 2 * std::size_t{time}];
    const bool chosen = speed | distance | time;
    if (!chosen | std::isnan(result))
        return chosen ? "no result for zero divided by zero" : "no choice of 1, 2 or 3";
    return nullptr;
}

// One quantity on every line by rule, as --compute asks: its two inputs in
// the order the dialogue asks for them.
template <float (*rule)(float, float)> const char* computed_by(const float* numbers, float& result)
{
    result = rule(numbers[0], numbers[1]);
    return std::isnan(result) ? "no result for zero divided by zero" : nullptr;
}

constexpr table::calculation motions = table::calculation_of<result_of>(
    3, "result", {{{"choice"}, {"first input"}, {"second input"}}}, "--compute computes one thing on every line");

// What --compute asks for, in the order of cmdline::computed after none.
constexpr std::array<table::calculation, 3> computed{
    table::calculation_of<computed_by<speed_of>>(2, "speed_m_s", {{{"distance"}, {"time"}}}),
    table::calculation_of<computed_by<distance_of>>(2, "distance_m", {{{"speed"}, {"time"}}}),
    table::calculation_of<computed_by<time_of>>(2, "time_s", {{{"distance"}, {"speed"}}}),
};

}

int main(int argc, char** argv)
try {
    const cmdline::command command = cmdline::parse(
        cmdline::arguments(argc, argv),
        {{3, "the choice and the two inputs"},
         {{{2, "the distance and the time"}, {2, "the speed and the time"}, {2, "the distance and the speed"}}}});
    if (command.run != cmdline::mode::dialogue && command.run != cmdline::mode::batch)
        return cmdline::answer(command, "pacewell", help);
    const bool batch_mode = command.run == cmdline::mode::batch;
    console::open(batch_mode ? console::line_editing::off : console::line_editing::on);
    if (batch_mode) {
        return batch::run("pacewell", command,
                          command.compute == cmdline::computed::none
                              ? motions
                              : computed.at(static_cast<std::size_t>(command.compute) - 1));
    }

    // Kept from pass to pass; each pass reads its two inputs afresh.
    float choice = 0;
    float speed = 0;
    float distance = 0;
    float time = 0;

    for (;;) {
        if (!console::read_number("Type 1 (speed), 2 (distance) or 3 (time) and press enter: ", choice))
            return console::finish("pacewell");
        console::write("\n");

        if (choice == 2.0f) {
            if (!console::read_number("To get distance (m), enter speed (m/s), and press enter: ", speed) ||
                !console::read_number("To get distance (m), enter time (s), and press enter: ", time))
                return console::finish("pacewell");
            distance = distance_of(speed, time);
            console::write("\nDistance (m) is: ");
            console::write_number(distance);
        } else if (choice == 3.0f) {
            if (!console::read_number("To get time (s), enter distance (m), and press enter: ", distance) ||
                !console::read_number("To get time (s), enter speed (m/s), and press enter: ", speed))
                return console::finish("pacewell");
            time = time_of(distance, speed);
            console::write("\nTime (s) is: ");
            console::write_number(time);
        } else {
            if (!console::read_number("To get speed (m/s), enter distance (m), and press enter: ", distance) ||
                !console::read_number("To get speed (m/s), enter time (s), and press enter: ", time))
                return console::finish("pacewell");
            speed = speed_of(distance, time);
            console::write("\nSpeed (m/s) is: ");
            console::write_number(speed);
        }
        console::write("\n\n");
    }
} catch (const std::bad_alloc&) {
    // Anywhere, from setting up the streams to a line of the dialogue.
    return console::out_of_memory("pacewell");
}
