/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* pacewell's batch mode in plain C stdio: the yardstick the benchmark
   measures pacewell --batch against. Same bytes out for the benchmark's
   input: one line for each line, the result, or an empty line for a line
   that is not three numbers or whose result is NaN. */
#include <math.h>
#include <stdio.h>

int main(void)
{
    static char line[65536 + 3];
    while (fgets(line, sizeof line, stdin)) {
        float choice, first, second;
        int end = 0;
        if (sscanf(line, "%f %f %f %n", &choice, &first, &second, &end) == 3 && line[end] == '\0') {
            float result = choice == 2.0f ? first * second : first / second;
            if (!isnan(result)) {
                printf("%g\n", (double)result);
                continue;
            }
        }
        putchar('\n');
    }
    return 0;
}
