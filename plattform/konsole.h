// The terminal of a command-line program (on Windows its console): whether
// the program writes to one, how its text gets there, and on Windows how
// the console on stderr is set up for the progress line. konsole.cpp holds
// the POSIX calls, konsole_windows.cpp those of Windows.
#pragma once

#include <cstdio>
#include <string_view>

namespace zekomat {

// Whether the stream goes to a terminal (on Windows a console), not into a
// file, a pipe or a device such as NUL.
bool IstTerminal(std::FILE* strom);

// Writes the program's UTF-8 text to the stream: every text zekomat-cli
// shows goes through here. On a console of Windows as UTF-16 (WriteConsoleW),
// which shows it whatever the console's code page; into a file or a pipe,
// and on POSIX everywhere, as the bytes they are. False if not all of it
// was written.
bool SchreibeText(std::FILE* strom, std::string_view text);

#if defined(_WIN32)
// While it lives, the console on stderr takes escape sequences (the one
// that clears a progress line); then its mode is set back as it was found.
// The console's code page stays as it is.
class Fortschrittskonsole {
 public:
  Fortschrittskonsole();
  ~Fortschrittskonsole();
  Fortschrittskonsole(const Fortschrittskonsole&) = delete;
  Fortschrittskonsole& operator=(const Fortschrittskonsole&) = delete;

 private:
  void* konsole_ = nullptr;  // the console's handle; null: none on stderr
  unsigned long modus_ = 0;  // its mode as found
};
#endif

}  // namespace zekomat
