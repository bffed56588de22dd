// printf-style formatting into a std::string, for message texts.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "file/meldung.h"

namespace zekomat {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline std::string Formatiere(const char* format, ...) {
  va_list argumente;
  va_start(argumente, format);
  va_list kopie;
  va_copy(kopie, argumente);
  const int laenge = std::vsnprintf(nullptr, 0, format, kopie);
  va_end(kopie);
  std::string text(laenge > 0 ? static_cast<std::size_t>(laenge) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, argumente);
  va_end(argumente);
  return text;
}

// The message shown when a file cannot be opened; it names no file, the
// trace log holds the path.
inline Meldung NichtEroeffnet() { return {"konnte nicht eröffnet werden", std::nullopt, Symbol::Keins}; }

}  // namespace zekomat
