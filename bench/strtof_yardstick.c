/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* Batch mode in plain C with strtof instead of sscanf: the second
   yardstick the benchmark measures skyrend --batch and pacewell --batch
   against, the program named by the first argument, with --append too
   where the second is --append. Same bytes out for the benchmark's input as
   the program's *_batch_yardstick.c and *_append_yardstick.c. */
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

/* skyrend's result for line into result; returns whether it gives one. */
static int escape_velocity(const char* line, float* result)
{
    const float k = 1.334e-10f;
    float n[2];
    if (!read_numbers(line, n, 2) || n[0] < 0 || n[1] < 0 || (n[0] == 0 && n[1] == 0))
        return 0;
    float q = (float)((double)k * (double)n[0] / ((double)n[1] * 1000.0));
    float s = (float)sqrt((double)q);
    *result = (float)((double)s / 1000.0);
    return 1;
}

/* pacewell's result for line into result; returns whether it gives one. */
static int motion(const char* line, float* result)
{
    float n[3];
    if (!read_numbers(line, n, 3))
        return 0;
    *result = n[0] == 2.0f ? n[1] * n[2] : n[1] / n[2];
    return !isnan(*result);
}

int main(int argc, char** argv)
{
    if (argc < 2 || (strcmp(argv[1], "skyrend") != 0 && strcmp(argv[1], "pacewell") != 0)) {
        fputs("usage: strtof_yardstick skyrend|pacewell [--append]\n", stderr);
        return 2;
    }
    int (*const result_of)(const char*, float*) = strcmp(argv[1], "skyrend") == 0 ? escape_velocity : motion;
    const int append = argc > 2 && strcmp(argv[2], "--append") == 0;
    static char line[65536 + 3];
    while (fgets(line, sizeof line, stdin)) {
        float result = 0;
        const int good = result_of(line, &result);
        if (append) {
            line[strcspn(line, "\n")] = '\0';
            fputs(line, stdout);
            putchar(' ');
        }
        if (good)
            printf("%g", (double)result);
        putchar('\n');
    }
    return 0;
}
