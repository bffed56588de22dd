#include "plattform/konsole.h"

#include <unistd.h>

namespace zekomat {

bool IstTerminal(std::FILE* strom) { return isatty(fileno(strom)) != 0; }

}  // namespace zekomat
