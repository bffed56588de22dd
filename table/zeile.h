// A line of a GK file as the column analysis and the conversion run see it:
// its characters up to and including its line feed (the last line may have
// none), at most 499 of them before it. Columns behind the line are blank:
// nothing of an earlier, longer line shows there. Its fields stand in fixed
// columns, or one after the other with a separator between them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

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

// In a file of fields separated by semicolons, a line that begins with ";"
// is a data line whose first field is empty; only "#" begins a comment.
inline bool IstDatenzeile(std::string_view zeile, Trennung trennung) {
  if (trennung == Trennung::Semikolon && !zeile.empty() && zeile[0] == ';')
    return !IstLeerzeile(zeile);
  return IstDatenzeile(zeile);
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

// A field of a line of separated fields: its bytes [anfang, ende) in the
// line, blanks around it left out. A field that begins with a double quote
// has its text in quotes up to `schluss`, the closing quote (quotes are no
// part of the text), and what follows that up to `ende` behind it.
struct Feldstueck {
  std::size_t anfang = 0;
  std::size_t ende = 0;
  bool in_anfuehrung = false;
  std::size_t schluss = 0;
};

// Splits a line at its separators: tabs, semicolons or commas outside double
// quotes (a decimal comma, as in "2506200,412", separates nothing), or runs
// of blanks and tabs. Writes at most `hoechstens` fields into `felder` (may
// be null) and returns how many the line holds; a line of separated fields
// that holds no separator holds one.
std::size_t TeileZeile(std::string_view zeile, Trennung trennung, Feldstueck* felder,
                       std::size_t hoechstens);

// How many fields a line holds, split as TeileZeile splits it, for every
// separator at once: tabs, semicolons, commas, runs of blanks, every comma. One look at
// each character where the line holds no quote.
struct Feldzahlen {
  std::size_t tabulator = 0;
  std::size_t semikolon = 0;
  std::size_t komma = 0;
  std::size_t leerzeichen = 0;
  std::size_t jedes_komma = 0;
};
Feldzahlen ZaehleFelder(std::string_view zeile);

// A field's text: quotes resolved ("" in quotes is one quote); with
// `ohne_leerraum` every white-space character removed, as a coordinate is
// read. `text` has room for kMaxZeilenlaenge + 1 characters.
std::string_view Feldtext(std::string_view zeile, const Feldstueck& feld, bool ohne_leerraum,
                          char* text);

// Cuts the coordinate texts out of lines, as a field table says: by columns
// or by separators.
class Feldschneider {
 public:
  Feldschneider(Trennung trennung, const std::vector<FeldSatz>& saetze);
  // The line whose fields come next.
  void nimm(std::string_view zeile);
  // The text of field `index` (from 0) without white space; empty where the
  // line has no such field. `text` has room for kMaxZeilenlaenge + 1.
  std::string_view text(std::size_t index, char* text) const;
  // The text of field `index` as it stands, white space only at its ends
  // removed: a point number or another field as the user wrote it. It
  // stands in `text` or in the line itself.
  std::string_view feldtext(std::size_t index, char* text) const;
  // Of a line cut at 499 characters, `danach` being the characters behind
  // the cut: whether field `index` runs on behind it. Its text reaches the
  // line's last character, and the first of `danach` is neither white space
  // nor a separator (a decimal comma, as far as the line and `danach` show
  // it, separates nothing).
  bool geht_weiter(std::size_t index, std::string_view danach) const;

 private:
  Trennung trennung_;
  const std::vector<FeldSatz>& saetze_;
  std::string_view zeile_;
  std::size_t anzahl_ = 0;  // fields of the line, as far as they are split
  Feldstueck felder_[kMaxFelder];
};

}  // namespace zekomat
