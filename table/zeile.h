// A line of a GK file as the column analysis and the conversion run see it:
// its characters up to and including its line feed (the last line may have
// none), at most 499 of them before it. Columns behind the line are blank:
// nothing of an earlier, longer line shows there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "table/feldtabelle.h"

namespace zekomat {

// Characters of a line that are read; a longer line keeps its first 499 and
// a line feed behind them.
constexpr std::size_t kMaxZeilenlaenge = 499;

// A comment line begins with "#" or ";".
inline bool IstKommentar(std::string_view zeile) {
  return !zeile.empty() && (zeile[0] == '#' || zeile[0] == ';');
}

// A blank line holds nothing but blanks, tabs, carriage returns and its
// line feed; like a comment line it is no data line.
inline bool IstLeerzeile(std::string_view zeile) {
  for (const char c : zeile)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// A data line is every line that is neither a comment nor blank.
inline bool IstDatenzeile(std::string_view zeile) {
  return !IstKommentar(zeile) && !IstLeerzeile(zeile);
}

// The character at column `spalte`; a blank behind the line's end.
inline char Spalte(std::string_view zeile, std::size_t spalte) {
  return spalte < zeile.size() ? zeile[spalte] : ' ';
}

// isspace of the "C" locale.
inline bool IstLeerraum(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A field's text in the line, columns amin..emax as far as the line reaches,
// with every white-space character removed; `text` has room for
// kMaxZeilenlaenge + 1 characters.
inline std::string_view SchneideFeld(std::string_view zeile, const FeldSatz& satz, char* text) {
  std::size_t n = 0;
  const std::size_t ende = std::min(zeile.size(), static_cast<std::size_t>(satz.emax) + 1);
  for (std::size_t c = static_cast<std::size_t>(satz.amin); c < ende; ++c)
    if (!IstLeerraum(zeile[c])) text[n++] = zeile[c];
  return {text, n};
}

}  // namespace zekomat
