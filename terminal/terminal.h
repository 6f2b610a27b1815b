// The keyboard and the window of the console the program runs in. Each
// platform has its own implementation file; CMake picks the one to build.
#ifndef TERMINAL_H
#define TERMINAL_H

#include <string_view>

namespace terminal {

// The code read_key reports for the Enter key.
constexpr int enter = 13;

// Flushes standard output and waits for one keystroke at the keyboard,
// without echo and without waiting for Enter, and returns its first code
// (enter for the Enter key). Exactly one key is taken, even one that arrives
// as several codes; input typed beyond it stays for later reads, and standard
// input is neither read nor needed. shown is what the program has written to
// ask for the key: if the wait is suspended and then resumed with standard
// output on the screen, it is written again. With no keyboard to read from,
// or when standard output can no longer be written, returns at once with a
// code other than enter.
int read_key(std::string_view shown);

// Flushes standard output, then clears the console window. If the window
// cannot be cleared, it is left as it is and nothing is reported.
void clear_window();

}

#endif
