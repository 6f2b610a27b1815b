/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* pacewell's batch mode with --append in plain C stdio: the yardstick the
   benchmark measures pacewell --batch --append against. Same bytes out for
   the benchmark's input: each line, a blank, and the result, or nothing
   after the blank for a line that is not three numbers or whose result is
   NaN. */
#include <math.h>
#include <stdio.h>
#include <string.h>

int main(void)
{
    static char line[65536 + 3];
    while (fgets(line, sizeof line, stdin)) {
        float choice, first, second, result = NAN;
        int end = 0;
        if (sscanf(line, "%f %f %f %n", &choice, &first, &second, &end) == 3 && line[end] == '\0')
            result = choice == 2.0f ? first * second : first / second;
        line[strcspn(line, "\n")] = '\0';
        fputs(line, stdout);
        putchar(' ');
        if (!isnan(result))
            printf("%g", (double)result);
        putchar('\n');
    }
    return 0;
}
