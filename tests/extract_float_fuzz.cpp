// SPDX-FileCopyrightText: 2026 The skyrend and pacewell authors
// SPDX-License-Identifier: MIT

// libFuzzer target: extract_float, parse_float and read_buffered_float
// against the stream's own extraction of a float, on whatever bytes the
// fuzzer makes up, read whole and a few characters at a time. Any difference
// aborts the run.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "float_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const float_reading::Faults faults = float_reading::stream_faults();
    const std::string bytes(data, data + size);
    std::string difference = float_reading::compare_field(bytes, faults);
    for (std::size_t chunk : {std::size_t(0), std::size_t(1), std::size_t(5)}) {
        if (difference.empty())
            difference = float_reading::compare_stream(bytes, chunk, faults).difference;
    }
    if (!difference.empty()) {
        std::fprintf(stderr, "%s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
