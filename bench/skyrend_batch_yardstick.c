/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* skyrend's batch mode in plain C stdio: the yardstick the benchmark
   measures skyrend --batch against. Same bytes out for good input. */
#include <math.h>
#include <stdio.h>

int main(void)
{
    const float k = 1.334e-10f;
    float mass, radius;
    while (scanf("%f %f", &mass, &radius) == 2) {
        float q = (float)((double)k * (double)mass / ((double)radius * 1000.0));
        float s = (float)sqrt((double)q);
        float v = (float)((double)s / 1000.0);
        printf("%g\n", (double)v);
    }
    return 0;
}
