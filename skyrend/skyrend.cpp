// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// skyrend: the escape velocity at the surface of a celestial body, from its
// mass in kilograms and its radius in kilometres, in kilometres per second.
// One calculation after another, until the input ends.

#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string_view>

#include "numread.h"
#include "streams.h"
#include "terminal.h"

int main()
{
    streams::prepare();
    // Twice the gravitational constant, in m^3 kg^-1 s^-2.
    constexpr float gravitation_factor = 1.334e-10f;
    static_assert(std::bit_cast<std::uint32_t>(gravitation_factor) == 0x2F12ACC3);
    const double per_kilo = 1000.0;
    float body_mass = 0;
    float planet_radius = 0;

    for (;;) {
        if (!read_number(std::cin, std::cout,
                         "To calculate escape velocity (km/s), enter body mass (kg) and press enter: \n",
                         body_mass) ||
            !read_number(std::cin, std::cout,
                         "To calculate escape velocity (km/s), enter planet radius (km) and press enter: \n",
                         planet_radius))
            return finish(std::cout, "skyrend");

        // Worked in double, rounded to single precision at these three points
        // and nowhere else: the printed digits depend on it.
        const float quotient = static_cast<float>(double(gravitation_factor) * double(body_mass) /
                                                  (double(planet_radius) * per_kilo));
        const float metres_per_second = static_cast<float>(std::sqrt(double(quotient)));
        const float escape_velocity = static_cast<float>(double(metres_per_second) / per_kilo);

        std::cout << "\nEscape velocity is: ";
        write_number(std::cout, escape_velocity);
        const std::string_view pause = "Press enter to recalculate.";
        std::cout << " km/s\n\n" << pause;
        if (terminal::read_key(pause) == terminal::enter)
            terminal::clear_window();
    }
}
