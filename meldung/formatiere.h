// printf-style formatting into a std::string, for message texts.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "meldung/fehlergrund.h"
#include "meldung/meldung.h"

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

// A count in German: thousands grouped by points ("150.000", "-1.234").
inline std::string Tausender(std::int64_t anzahl) {
  std::string ziffern = std::to_string(anzahl);
  const int vorzeichen = anzahl < 0 ? 1 : 0;
  for (int stelle = static_cast<int>(ziffern.size()) - 3; stelle > vorzeichen; stelle -= 3)
    ziffern.insert(static_cast<std::size_t>(stelle), 1, '.');
  return ziffern;
}

enum class Dateiart { Gk, Bl };

// The lines that name the file a message is about and the reason:
// "\nGK-Datei: PATH\n(REASON)".
inline std::string NenneDatei(Dateiart art, const std::string& pfad, const std::string& grund) {
  return std::string(art == Dateiart::Gk ? "\nGK-Datei: " : "\nBL-Datei: ") + pfad + "\n(" +
         grund + ")";
}

// The same with the reason of an errno value or of kKeinDateiname and the like.
inline std::string NenneDatei(Dateiart art, const std::string& pfad, int fehlernummer) {
  return NenneDatei(art, pfad, Fehlergrund(fehlernummer));
}

// The warning that a Ctrl-Z in line `zeile` ended the text before more of it.
inline Meldung StrgZMeldung(std::int64_t zeile) {
  return {Formatiere("In Zeile %lld steht ein Dateiende-Zeichen (Strg-Z).\n"
                     "Der Rest der Datei wurde nicht gelesen.",
                     static_cast<long long>(zeile)),
          "Dateiende", Symbol::Warnung};
}

// The message shown when a file cannot be opened, with the reason as a text
// (such as GDAL's).
inline Meldung NichtEroeffnet(Dateiart art, const std::string& pfad, const std::string& grund) {
  return {"konnte nicht eröffnet werden" + NenneDatei(art, pfad, grund), std::nullopt,
          Symbol::Keins};
}

// The message shown when a file cannot be opened.
inline Meldung NichtEroeffnet(Dateiart art, const std::string& pfad, int fehlernummer) {
  if (art == Dateiart::Gk && fehlernummer == kKeineRegulaereDatei)
    return {std::string(kGkMussDateiSein) + "\nGK-Datei: " + pfad, std::nullopt, Symbol::Keins};
  return NichtEroeffnet(art, pfad, Fehlergrund(fehlernummer));
}

}  // namespace zekomat
