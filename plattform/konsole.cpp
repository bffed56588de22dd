/*
 * Asks the stream's descriptor whether it is a terminal, and writes text bytes unchanged.
 */
#include "plattform/konsole.h"

#include <unistd.h>

namespace zekomat {

bool IstTerminal(std::FILE* strom) { return isatty(fileno(strom)) != 0; }

bool SchreibeText(std::FILE* strom, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), strom) == text.size();
}

}  // namespace zekomat
