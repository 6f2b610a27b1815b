/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* skyrend's batch mode in plain C with strtof instead of sscanf: the
   second yardstick the benchmark measures skyrend --batch against, with
   --append too where its argument is --append. Same bytes out for the
   benchmark's input as skyrend_batch_yardstick.c and
   skyrend_append_yardstick.c. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Reads count numbers from line, separated and followed by white space
   only, as sscanf("%f %f %n") and a test of the end accept them. */
static int read_numbers(const char* line, float* numbers, int count)
{
    const char* p = line;
    for (int i = 0; i < count; ++i) {
        char* end;
        numbers[i] = strtof(p, &end);
        if (end == p || (i + 1 < count && *end != ' ' && *end != '\t'))
            return 0;
        p = end;
    }
    return p[strspn(p, " \t\n\v\f\r")] == '\0';
}

int main(int argc, char** argv)
{
    const int append = argc > 1 && strcmp(argv[1], "--append") == 0;
    const float k = 1.334e-10f;
    static char line[65536 + 3];
    while (fgets(line, sizeof line, stdin)) {
        float n[2];
        const int good = read_numbers(line, n, 2) && n[0] >= 0 && n[1] >= 0 && (n[0] != 0 || n[1] != 0);
        if (append) {
            line[strcspn(line, "\n")] = '\0';
            fputs(line, stdout);
            putchar(' ');
        }
        if (good) {
            float q = (float)((double)k * (double)n[0] / ((double)n[1] * 1000.0));
            float s = (float)sqrt((double)q);
            float v = (float)((double)s / 1000.0);
            printf("%g", (double)v);
        }
        putchar('\n');
    }
    return 0;
}
