# SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
# SPDX-License-Identifier: MIT

# Read by cpack for each package it makes.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_CALC_STATIC)
  message(FATAL_ERROR "A Debian package links its programs against shared libraries: "
                      "configure the build with -DCALC_STATIC=OFF")
endif()
