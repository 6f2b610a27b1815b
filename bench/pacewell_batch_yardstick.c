/* SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors */
/* SPDX-License-Identifier: MIT */

/* pacewell's batch mode in plain C stdio: the yardstick the benchmark
   measures pacewell --batch against. Same bytes out for good input. */
#include <stdio.h>

int main(void)
{
    float choice, first, second;
    while (scanf("%f %f %f", &choice, &first, &second) == 3)
        printf("%g\n", (double)(choice == 2.0f ? first * second : first / second));
    return 0;
}
