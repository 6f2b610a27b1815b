#include "numread.h"

#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>

bool read_number(std::istream& in, std::ostream& out, std::string_view prompt, float& value)
{
    for (;;) {
        out << prompt;
        if (!out)
            return false;
        float number;
        // in is tied to out, so the prompt is flushed before the read waits.
        if (in >> number) {
            value = number;
            return true;
        }
        if (!in.eof()) {
            in.clear();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        if (in.eof()) {
            if (!prompt.empty() && prompt.back() != '\n')
                out << '\n';
            return false;
        }
    }
}

int finish(std::ostream& out, const char* program)
{
    if (out.flush())
        return 0;
    std::fprintf(stderr, "%s: cannot write to standard output\n", program);
    return 1;
}
