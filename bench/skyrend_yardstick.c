/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* The skyrend dialogue, with no terminal to pause at, in plain C stdio: the
   yardstick the benchmark measures skyrend against. Same bytes out. */
#include <math.h>
#include <stdio.h>

int main(void)
{
    const float k = 1.334e-10f;
    float mass = 0, radius = 0;
    for (;;) {
        printf("To calculate escape velocity (km/s), enter body mass (kg) and press enter: \n");
        if (scanf("%f", &mass) != 1)
            return 0;
        printf("To calculate escape velocity (km/s), enter planet radius (km) and press enter: \n");
        if (scanf("%f", &radius) != 1)
            return 0;
        float q = (float)((double)k * (double)mass / ((double)radius * 1000.0));
        float s = (float)sqrt((double)q);
        float v = (float)((double)s / 1000.0);
        printf("\nEscape velocity is: %g km/s\n\nPress enter to recalculate.", (double)v);
    }
}
