/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* skyrend's batch mode in plain C stdio: the yardstick the benchmark
   measures skyrend --batch against. Same bytes out for the benchmark's
   input: one line for each line, the escape velocity, or an empty line for
   a line that is not two numbers or whose velocity is impossible. */
#include <math.h>
#include <stdio.h>

int main(void)
{
    const float k = 1.334e-10f;
    static char line[65536 + 3];
    while (fgets(line, sizeof line, stdin)) {
        float mass, radius;
        int end = 0;
        if (sscanf(line, "%f %f %n", &mass, &radius, &end) == 2 && line[end] == '\0' && mass >= 0 && radius >= 0 &&
            (mass != 0 || radius != 0)) {
            float q = (float)((double)k * (double)mass / ((double)radius * 1000.0));
            float s = (float)sqrt((double)q);
            float v = (float)((double)s / 1000.0);
            printf("%g\n", (double)v);
        } else {
            putchar('\n');
        }
    }
    return 0;
}
