/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* skyrend's batch mode with --append in plain C stdio: the yardstick the
   benchmark measures skyrend --batch --append against. Same bytes out for
   the benchmark's input: each line, a blank, and the escape velocity, or
   nothing after the blank for a line that is not two numbers or whose
   velocity is impossible. */
#include <math.h>
#include <stdio.h>
#include <string.h>

int main(void)
{
    const float k = 1.334e-10f;
    static char line[65536 + 3];
    while (fgets(line, sizeof line, stdin)) {
        float mass, radius;
        int end = 0;
        int good = sscanf(line, "%f %f %n", &mass, &radius, &end) == 2 && line[end] == '\0' && mass >= 0 &&
            radius >= 0 && (mass != 0 || radius != 0);
        line[strcspn(line, "\n")] = '\0';
        fputs(line, stdout);
        putchar(' ');
        if (good) {
            float q = (float)((double)k * (double)mass / ((double)radius * 1000.0));
            float s = (float)sqrt((double)q);
            float v = (float)((double)s / 1000.0);
            printf("%g", (double)v);
        }
        putchar('\n');
    }
    return 0;
}
