// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// The one table of powers of ten, for the reader's and the writer's fast
// paths alike.
#ifndef NUMBER_POWERS_OF_TEN_H
#define NUMBER_POWERS_OF_TEN_H

namespace number::detail {

// Exact powers of ten in double: 10^22 = 2^22 * 5^22, and 5^22 < 2^53.
inline constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The doubles nearest to 10^-k, for k from 0 to 22, which multiply where
// 10^k would divide: within a step of the quotient, and much quicker.
inline constexpr double tenths[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                    1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                    1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// The largest exponent in the tables.
inline constexpr int largest_exact_power = 22;

}

#endif
