// The terminal of a command-line program (on Windows its console): whether
// the program writes to one, and on Windows how it is set up for the
// program's text. konsole.cpp holds the POSIX calls, konsole_windows.cpp
// those of Windows.
#pragma once

#include <cstdio>

namespace zekomat {

// Whether the stream goes to a terminal, not into a file or a pipe.
bool IstTerminal(std::FILE* strom);

#if defined(_WIN32)
// The console shows the program's output as UTF-8, and the console on
// stderr takes escape sequences (the one that clears a progress line).
void RichteKonsoleEin();
#endif

}  // namespace zekomat
