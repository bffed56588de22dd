// The console on Windows.
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include "plattform/konsole.h"

namespace zekomat {

bool IstTerminal(std::FILE* strom) { return _isatty(_fileno(strom)) != 0; }

void RichteKonsoleEin() {
  SetConsoleOutputCP(CP_UTF8);
  const HANDLE fehler = GetStdHandle(STD_ERROR_HANDLE);
  DWORD modus = 0;
  if (GetConsoleMode(fehler, &modus))
    SetConsoleMode(fehler, modus | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

}  // namespace zekomat
