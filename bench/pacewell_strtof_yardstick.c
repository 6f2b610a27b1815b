/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* pacewell's batch mode in plain C with strtof instead of sscanf: the
   second yardstick the benchmark measures pacewell --batch against, with
   --append too where its argument is --append. Same bytes out for the
   benchmark's input as pacewell_batch_yardstick.c and
   pacewell_append_yardstick.c. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Reads count numbers from line, separated and followed by white space
   only, as sscanf("%f %f %f %n") and a test of the end accept them. */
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
    static char line[65536 + 3];
    while (fgets(line, sizeof line, stdin)) {
        float n[3], result = NAN;
        if (read_numbers(line, n, 3))
            result = n[0] == 2.0f ? n[1] * n[2] : n[1] / n[2];
        if (append) {
            line[strcspn(line, "\n")] = '\0';
            fputs(line, stdout);
            putchar(' ');
        }
        if (!isnan(result))
            printf("%g", (double)result);
        putchar('\n');
    }
    return 0;
}
