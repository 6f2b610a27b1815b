// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// pacewell: uniform motion, distance = speed x time, solved for whichever of
// the three the user asks for, in metres, seconds and metres per second.
// One calculation after another, until the input ends: a dialogue, or with
// --batch one line of input and one of output for each.

#include <array>
#include <cmath>
#include <iostream>
#include <string_view>

#include "batch.h"
#include "cmdline.h"
#include "console.h"

namespace {

// The usage text up to the program's own options; cmdline::answer adds what
// both programs share.
constexpr std::string_view help =
    "Usage: pacewell [-b | --batch [-a | --append] [-f LIST | --fields LIST] [-j N | --jobs N]\n"
    "                [FILE...]]\n"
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
    "\n"
    "Options:\n"
    "  -b, --batch        read each FILE in turn (standard input if none, or for -),\n"
    "                     each line the choice and the two inputs in the order the\n"
    "                     dialogue asks for them (1: distance, time; 2: speed,\n"
    "                     time; 3: distance, speed), with any names before them,\n"
    "                     and write one line for each line: the result, result\n"
    "                     for a header, or an empty line for a blank line, a\n"
    "                     comment (#) or a bad line, which is reported on standard\n"
    "                     error; fields are separated by ';', ',', tabs or blanks,\n"
    "                     as the first line has them, and may be quoted as in CSV\n"
    "  -a, --append       write each line back, with the result as a last field\n"
    "  -f, --fields LIST  take the three numbers from the fields in LIST, counted\n"
    "                     from 1, as in -f 2,3,4\n"
    "  -j, --jobs N       judge lines on N threads, from 1 to 64 (by default the\n"
    "                     processors there are to run on, at most 8); the output\n"
    "                     is the same, in the same order\n";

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

// The result for one line of batch mode: the choice, compared as the menu
// compares it, then the two inputs in the order the dialogue asks for them.
// Zero divided by zero has none. Both results there can be are worked out
// and the choice takes one from an array: a catalogue's choices follow no
// pattern, and the processor's guess at a branch between them, which the
// compiler makes of any plainer choice, cost more than the second step
// (batch mode with one job 1.05 times as fast). A time (3) and a speed (any
// other choice) are the same quotient of the two inputs.
const char* result_of(const float* numbers, float& result)
{
    const std::array<float, 2> results{speed_of(numbers[1], numbers[2]), distance_of(numbers[1], numbers[2])};
    result = results[numbers[0] == 2.0f ? 1 : 0];
    return std::isnan(result) ? "no result for zero divided by zero" : nullptr;
}

constexpr table::calculation motions = table::calculation_of<result_of>(3, "result");

}

int main(int argc, char** argv)
{
    const cmdline::command command = cmdline::parse(cmdline::arguments(argc, argv), motions.numbers);
    if (command.run != cmdline::mode::dialogue && command.run != cmdline::mode::batch)
        return cmdline::answer(command, "pacewell", help);
    const bool batch_mode = command.run == cmdline::mode::batch;
    console::open(batch_mode ? console::line_editing::off : console::line_editing::on);
    if (batch_mode)
        return batch::run("pacewell", command.inputs, {&motions, command.append, command.listed},
                          command.jobs != 0 ? command.jobs : cmdline::default_jobs());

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
}
