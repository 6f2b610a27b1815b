// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// skyrend: the escape velocity at the surface of a celestial body, from its
// mass in kilograms and its radius in kilometres, in kilometres per second.
// One calculation after another, until the input ends: a dialogue, or with
// --batch one line of input and one of output for each.

#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <new>
#include <string_view>

#include "batch.h"
#include "cmdline.h"
#include "console.h"

namespace {

// The usage text up to the program's own options; cmdline::answer adds what
// both programs share.
constexpr std::string_view help = "Usage: skyrend [-b | --batch [-a | --append] [-f LIST | --fields LIST]\n"
                                  "                [-d C | --separator C] [--decimal-mark M] [-j N | --jobs N]\n"
                                  "                [FILE...]]\n"
                                  "       skyrend -h | --help | --version\n"
                                  "\n"
                                  "Computes the escape velocity at the surface of a celestial body, in km/s,\n"
                                  "from the body's mass in kg and its radius in km.\n"
                                  "\n"
                                  "With no options, asks for the mass and the radius, prints the escape\n"
                                  "velocity and waits for a key (Enter clears the window), one calculation\n"
                                  "after another until the input ends.\n"
                                  "\n"
                                  "Examples:\n"
                                  "  skyrend\n"
                                  "  skyrend --batch < bodies.csv > velocities.txt\n"
                                  "  skyrend --batch --append bodies.csv > bodies-with-velocities.csv\n"
                                  "  skyrend --batch --fields mass_kg,radius_km bodies.csv\n"
                                  "\n"
                                  "Options:\n"
                                  "  -b, --batch        read each FILE in turn (standard input if none, or for -),\n"
                                  "                     each line a mass and a radius, with any names before\n"
                                  "                     them, and write one line for each line: the escape\n"
                                  "                     velocity, escape_velocity_km_s for a header, or an\n"
                                  "                     empty line for a blank line, a comment (#) or a bad\n"
                                  "                     line, which is reported on standard error; fields are\n"
                                  "                     separated by ';', ',', tabs, '|' or blanks, as the first\n"
                                  "                     line has them, and may be quoted as in CSV\n"
                                  "  -a, --append       write each line back, with the result as a last field\n"
                                  "  -f, --fields LIST  take the mass and the radius from the fields in LIST,\n"
                                  "                     counted from 1 or named as in the header, as in -f 2,3\n"
                                  "                     or -f mass_kg,radius_km\n";

// Twice the gravitational constant, in m^3 kg^-1 s^-2.
constexpr float gravitation_factor = 1.334e-10f;
static_assert(std::bit_cast<std::uint32_t>(gravitation_factor) == 0x2F12ACC3);

// Returns the escape velocity in km/s at the surface of a body of the given
// mass in kg and radius in km, worked in double and rounded to single
// precision at three points and nowhere else: the printed digits depend on
// it.
float escape_velocity(float body_mass, float planet_radius)
{
    const double per_kilo = 1000.0;
    const float quotient = static_cast<float>(double(gravitation_factor) * double(body_mass) /
                                              (double(planet_radius) * per_kilo));
    const float metres_per_second = static_cast<float>(std::sqrt(double(quotient)));
    return static_cast<float>(double(metres_per_second) / per_kilo);
}

// The escape velocity for one line of batch mode, the mass, then the radius;
// refused where the formula gives no velocity. -0 counts as 0, so that it
// gives 0 or infinity, as 0 does, and no NaN.
const char* escape_velocity_of(const float* numbers, float& result)
{
    if (numbers[0] < 0 || numbers[1] < 0)
        return "no escape velocity for a negative mass or radius";
    if (numbers[0] == 0 && numbers[1] == 0)
        return "no escape velocity for a mass and a radius of 0";
    result = escape_velocity(numbers[0] == 0 ? 0.0f : numbers[0], numbers[1] == 0 ? 0.0f : numbers[1]);
    return nullptr;
}

// A header that names the mass's field as a radius or a diameter, or the
// radius's as a mass, most likely has the two the other way round, as many
// catalogues have them.
constexpr table::calculation escape_velocities = table::calculation_of<escape_velocity_of>(
    2, "escape_velocity_km_s", {{{"mass", "radi diam"}, {"radius", "mass"}}});

}

int main(int argc, char** argv)
try {
    const cmdline::command command = cmdline::parse(cmdline::arguments(argc, argv),
                                                    {{2, "the mass and the radius"}});
    if (command.run != cmdline::mode::dialogue && command.run != cmdline::mode::batch)
        return cmdline::answer(command, "skyrend", help);
    const bool batch_mode = command.run == cmdline::mode::batch;
    console::open(batch_mode ? console::line_editing::off : console::line_editing::on);
    if (batch_mode)
        return batch::run("skyrend", command, escape_velocities);

    float body_mass = 0;
    float planet_radius = 0;
    for (;;) {
        if (!console::read_number("To calculate escape velocity (km/s), enter body mass (kg) and press enter: \n",
                                  body_mass) ||
            !console::read_number(
                "To calculate escape velocity (km/s), enter planet radius (km) and press enter: \n", planet_radius))
            return console::finish("skyrend");

        console::write("\nEscape velocity is: ");
        console::write_number(escape_velocity(body_mass, planet_radius));
        console::write(" km/s\n\n");
        if (console::pause("Press enter to recalculate."))
            console::clear_window();
    }
} catch (const std::bad_alloc&) {
    // Anywhere, from setting up the streams to a line of the dialogue.
    return console::out_of_memory("skyrend");
}
