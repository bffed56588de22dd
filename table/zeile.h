// A line of a GK file as the column analysis and the conversion run see it:
// its characters up to and including its line feed (the last line may have
// none), at most 499 of them before it. Columns behind the line are blank:
// nothing of an earlier, longer line shows there. Its fields stand in fixed
// columns, or one after the other with a separator between them; separated
// fields make records, which span several lines where a cell in quotes
// holds a line break (Datensatzsammler).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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
// With `letztes_offen`, also says whether the last field stands in quotes
// that do not close (AnfuehrungOffen).
std::size_t TeileZeile(std::string_view zeile, Trennung trennung, Feldstueck* felder,
                       std::size_t hoechstens, bool* letztes_offen = nullptr);

// How many fields a line holds, split as TeileZeile splits it, for every
// separator at once: tabs, semicolons, commas, runs of blanks, every comma. One look at
// each character where the line holds no quote.
struct Feldzahlen {
  std::size_t tabulator = 0;
  std::size_t semikolon = 0;
  std::size_t komma = 0;
  std::size_t leerzeichen = 0;
  std::size_t jedes_komma = 0;
  // Where the last field stands in quotes that do not close
  // (AnfuehrungOffen): a bit for each of the five, in their order, from bit 0.
  unsigned offen = 0;
};
Feldzahlen ZaehleFelder(std::string_view zeile);

// The character that separates the fields: a tab, ";" or ","; a blank for
// runs of blanks and for fixed columns.
char Trennzeichen(Trennung trennung);

// The separators that the analysis may find by itself (every comma only
// the user chooses).
constexpr Trennung kTrennzeichenArten[] = {Trennung::Tabulator, Trennung::Semikolon,
                                           Trennung::Komma, Trennung::Leerzeichen};

// Whether the last field of a record of separated fields begins with a
// double quote (blanks before it left out) that does not close: a
// spreadsheet's cell with a line break, whose record goes on in the next
// line. Never so in fixed columns.
bool AnfuehrungOffen(std::string_view satz, Trennung trennung);

// Joins the lines of a file of separated fields into its records: a record
// goes on in the next line while its last field stands in open quotes, as
// long as it keeps within kMaxZeilenlaenge characters. A quote that has not
// closed by then opens nothing: its line is a record of its own, and the
// lines behind it are taken anew. Only a data line begins such a record;
// inside it, every line belongs to the cell.
class Datensatzsammler {
 public:
  explicit Datensatzsammler(Trennung trennung) : trennung_(trennung) {}
  // Records of any of the separators at once, while it is not known which
  // parts the fields: a quote opens a cell where one of them opens it, and
  // a line that begins with ";" may begin a record.
  static Datensatzsammler JedeTrennung() { return Datensatzsammler(std::nullopt); }

  // Takes the next line, with its LF, and its number; calls
  // gib(satz, nummer, zeilen) for every record it completes: its text, the
  // number of its first line and how many lines it spans.
  template <class Gib>
  void nimm(std::string_view zeile, std::int64_t nummer, Gib&& gib);
  // At the end of the lines: what still waits is taken line by line.
  template <class Gib>
  void beende(Gib&& gib);
  // Whether a record has begun that is not complete yet.
  bool wartet() const { return !enden_.empty(); }
  // Its lines' numbers, counted `davor` lines further on.
  void verschiebe(std::int64_t davor) { erste_nummer_ += davor; }

 private:
  explicit Datensatzsammler(std::optional<Trennung> trennung) : trennung_(trennung) {}
  template <class Gib>
  void loese_auf(Gib&& gib);
  bool beginnt(std::string_view zeile) const {
    return IstDatenzeile(zeile, trennung_.value_or(Trennung::Semikolon));
  }
  bool offen(std::string_view satz) const;

  std::optional<Trennung> trennung_;  // none: any separator
  std::string satz_;                 // the lines of the record begun
  std::int64_t erste_nummer_ = 0;    // of its first line
  std::vector<std::size_t> enden_;   // where each of its lines ends in satz_
};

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

template <class Gib>
void Datensatzsammler::nimm(std::string_view zeile, std::int64_t nummer, Gib&& gib) {
  if (enden_.empty()) {
    if (!beginnt(zeile) || !offen(zeile)) {
      gib(zeile, nummer, std::int64_t{1});
      return;
    }
    satz_.assign(zeile);
    erste_nummer_ = nummer;
    enden_.push_back(satz_.size());
    return;
  }
  satz_.append(zeile);
  enden_.push_back(satz_.size());
  const std::size_t zeichen = satz_.size() - (satz_.back() == '\n' ? 1 : 0);
  if (zeichen > kMaxZeilenlaenge) {
    loese_auf(gib);
  } else if (!offen(satz_)) {
    gib(std::string_view(satz_), erste_nummer_, static_cast<std::int64_t>(enden_.size()));
    enden_.clear();
  }
}

template <class Gib>
void Datensatzsammler::beende(Gib&& gib) {
  while (!enden_.empty()) loese_auf(gib);
}

// The record begun holds no whole cell: its first line is a record of its
// own, and the lines behind it are taken anew.
template <class Gib>
void Datensatzsammler::loese_auf(Gib&& gib) {
  const std::string satz = std::move(satz_);
  const std::vector<std::size_t> enden = std::move(enden_);
  const std::int64_t nummer = erste_nummer_;
  satz_.clear();
  enden_.clear();
  gib(std::string_view(satz).substr(0, enden[0]), nummer, std::int64_t{1});
  for (std::size_t i = 1; i < enden.size(); ++i)
    nimm(std::string_view(satz).substr(enden[i - 1], enden[i] - enden[i - 1]),
         nummer + static_cast<std::int64_t>(i), gib);
}

}  // namespace zekomat
