/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* The pacewell dialogue in plain C stdio: the yardstick the benchmark
   measures pacewell against. Same bytes out. */
#include <stdio.h>

/* Repeats a round of menu choice, two operands and one printed result until scanf reads no number,
   at the end of the input or at text such as "x". Every such failure, in the menu or between
   operands, breaks to the same last newline and status 0. */
int main(void)
{
    float choice = 0, speed = 0, distance = 0, time = 0;
    for (;;) {
        printf("Type 1 (speed), 2 (distance) or 3 (time) and press enter: ");
        if (scanf("%f", &choice) != 1)
            break;
        printf("\n");
        if (choice == 2.0f) {
            printf("To get distance (m), enter speed (m/s), and press enter: ");
            if (scanf("%f", &speed) != 1)
                break;
            printf("To get distance (m), enter time (s), and press enter: ");
            if (scanf("%f", &time) != 1)
                break;
            distance = speed * time;
            printf("\nDistance (m) is: %g\n\n", (double)distance);
        } else if (choice == 3.0f) {
            printf("To get time (s), enter distance (m), and press enter: ");
            if (scanf("%f", &distance) != 1)
                break;
            printf("To get time (s), enter speed (m/s), and press enter: ");
            if (scanf("%f", &speed) != 1)
                break;
            /* Zero is not tested for: with IEEE floats, 5 / 0 prints inf. */
            time = distance / speed;
            printf("\nTime (s) is: %g\n\n", (double)time);
        } else {
            /* Any choice but exactly 2 or 3 lands here, so 1, 7 and 2.5 all ask for speed. */
            printf("To get speed (m/s), enter distance (m), and press enter: ");
            if (scanf("%f", &distance) != 1)
                break;
            printf("To get speed (m/s), enter time (s), and press enter: ");
            if (scanf("%f", &time) != 1)
                break;
            speed = distance / time;
            printf("\nSpeed (m/s) is: %g\n\n", (double)speed);
        }
    }
    /* Ends the line that the unanswered prompt left open. */
    printf("\n");
    return 0;
}
