// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// pacewell: uniform motion, distance = speed x time, solved for whichever of
// the three the user asks for, in metres, seconds and metres per second.
// One calculation after another, until the input ends.

#include <iostream>

#include "numread.h"
#include "streams.h"

int main()
{
    streams::prepare();
    // Kept from pass to pass; each pass reads its two inputs afresh.
    float choice = 0;
    float speed = 0;
    float distance = 0;
    float time = 0;

    for (;;) {
        if (!read_number(std::cin, std::cout, "Type 1 (speed), 2 (distance) or 3 (time) and press enter: ", choice))
            return finish(std::cout, "pacewell");
        std::cout << '\n';

        // Each result is computed in single precision, so it is the exact
        // product or quotient rounded once.
        if (choice == 2.0f) {
            if (!read_number(std::cin, std::cout,
                             "To get distance (m), enter speed (m/s), and press enter: ", speed) ||
                !read_number(std::cin, std::cout, "To get distance (m), enter time (s), and press enter: ", time))
                return finish(std::cout, "pacewell");
            distance = speed * time;
            std::cout << "\nDistance (m) is: ";
            write_number(std::cout, distance);
            std::cout << "\n\n";
        } else if (choice == 3.0f) {
            if (!read_number(std::cin, std::cout,
                             "To get time (s), enter distance (m), and press enter: ", distance) ||
                !read_number(std::cin, std::cout, "To get time (s), enter speed (m/s), and press enter: ", speed))
                return finish(std::cout, "pacewell");
            time = distance / speed;
            std::cout << "\nTime (s) is: ";
            write_number(std::cout, time);
            std::cout << "\n\n";
        } else {
            if (!read_number(std::cin, std::cout,
                             "To get speed (m/s), enter distance (m), and press enter: ", distance) ||
                !read_number(std::cin, std::cout, "To get speed (m/s), enter time (s), and press enter: ", time))
                return finish(std::cout, "pacewell");
            speed = distance / time;
            std::cout << "\nSpeed (m/s) is: ";
            write_number(std::cout, speed);
            std::cout << "\n\n";
        }
    }
}
