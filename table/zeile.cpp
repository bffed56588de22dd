/*
 * Splits lines into fields and copies out their texts. TeileZeile does the splitting and records
 * byte positions only; Feldtext later turns such a position into text, resolving quotes.
 * ZaehleFelder counts fields for all five separators, with quicker scans where a line holds no
 * quote, and must agree with TeileZeile there. Feldschneider puts fixed columns and separated
 * fields behind one interface: nimm sets the line, and the other methods then refer to that line.
 */
#include "table/zeile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zekomat {
namespace {

bool IstZiffer(char c) { return c >= '0' && c <= '9'; }
bool IstLeer(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A comma between digits inside a number of the form [sign]digits,digits
// (bounded by blanks, tabs, semicolons, quotes or the line's ends) is the
// number's decimal comma.
bool IstDezimalkomma(std::string_view zeile, std::size_t komma) {
  // A further comma is no boundary, so in "1,2,3" both commas separate, while the one in "1,2" is
  // a decimal comma.
  const auto begrenzt = [](char c) { return IstLeer(c) || c == ';' || c == '"'; };
  std::size_t anfang = komma;
  while (anfang > 0 && IstZiffer(zeile[anfang - 1])) --anfang;
  std::size_t ende = komma + 1;
  while (ende < zeile.size() && IstZiffer(zeile[ende])) ++ende;
  if (anfang == komma || ende == komma + 1) return false;
  if (anfang > 0 && (zeile[anfang - 1] == '+' || zeile[anfang - 1] == '-')) --anfang;
  return (anfang == 0 || begrenzt(zeile[anfang - 1])) &&
         (ende == zeile.size() || begrenzt(zeile[ende]));
}

// The end of a quoted field that begins at `pos` (its opening quote): the
// position of its closing quote, or the line's end.
std::size_t AnfuehrungsEnde(std::string_view zeile, std::size_t pos) {
  for (std::size_t i = pos + 1; i < zeile.size(); ++i) {
    if (zeile[i] != '"') continue;
    // A doubled quote is text, not the end; both characters are skipped so that the second is not
    // taken for the closing quote.
    if (i + 1 < zeile.size() && zeile[i + 1] == '"') {
      ++i;
      continue;
    }
    return i;
  }
  return zeile.size();
}

// The words of a line: runs of characters other than blanks and tabs. The
// analysis counts them in every data line, so 16 bytes are looked at at once.
std::size_t ZaehleWoerter(std::string_view zeile) {
  std::size_t woerter = 0;
  unsigned vorher_leer = 1;  // the character before the first one counts as blank
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  for (; i + 16 <= zeile.size(); i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zeile.data() + i));
    const auto leer = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, blank), _mm_cmpeq_epi8(b, tab))));
    // A word starts where a character is no blank and the one before is.
    const unsigned davor_leer = ((leer << 1) | vorher_leer) & 0xFFFFu;
    // In a block that begins "ab cd" and goes on with letters, leer has bit 2 and davor_leer bits
    // 0 and 3 if a blank came before; both are starts, so two words are added.
    woerter += static_cast<std::size_t>(__builtin_popcount(~leer & davor_leer & 0xFFFFu));
    // The block's last character is carried over, so a word that runs across the border of two
    // blocks is counted once.
    vorher_leer = (leer >> 15) & 1u;
  }
#endif
  // Takes the last characters, fewer than 16, or the whole line where SSE2 is not available.
  for (; i < zeile.size(); ++i) {
    const unsigned leer = zeile[i] == ' ' || zeile[i] == '\t';
    woerter += static_cast<std::size_t>((leer == 0u) & (vorher_leer != 0u));
    vorher_leer = leer;
  }
  return woerter;
}

// Blanks around a field are no part of it; with tabs as separators, only
// blanks.
bool UmgibtFeld(char c, Trennung trennung) {
  return c == ' ' || (c == '\t' && trennung != Trennung::Tabulator);
}

bool IstTrennstelle(std::string_view zeile, std::size_t i, Trennung trennung) {
  if (trennung == Trennung::Leerzeichen) return zeile[i] == ' ' || zeile[i] == '\t';
  if (zeile[i] != Trennzeichen(trennung)) return false;
  return trennung != Trennung::Komma || !IstDezimalkomma(zeile, i);
}

}  // namespace

char Trennzeichen(Trennung trennung) {
  switch (trennung) {
    case Trennung::Tabulator: return '\t';
    case Trennung::Semikolon: return ';';
    case Trennung::Komma:
    case Trennung::JedesKomma: return ',';
    default: return ' ';
  }
}

// Each round takes one field: skip blanks, pass over a quoted part, search for the separator, trim
// the end. With semicolons, the line "a;b";2 with its quotes gives a first field with anfang 1,
// schluss 4 and ende 5, as the semicolon in quotes is passed over, and a second field [6, 7).
std::size_t TeileZeile(std::string_view zeile, Trennung trennung, Feldstueck* felder,
                       std::size_t hoechstens, bool* letztes_offen) {
  while (!zeile.empty() && (zeile.back() == '\n' || zeile.back() == '\r')) zeile.remove_suffix(1);
  const bool leerzeichen = trennung == Trennung::Leerzeichen;
  const auto umgibt = [&](char c) { return UmgibtFeld(c, trennung); };
  std::size_t anzahl = 0;
  std::size_t pos = 0;
  for (;;) {
    while (pos < zeile.size() && umgibt(zeile[pos])) ++pos;
    // Blanks at the line's end begin no further field, and a blank line has none. With the other
    // separators an empty rest does count: "a;" holds two fields.
    if (leerzeichen && pos == zeile.size()) {
      if (letztes_offen != nullptr) *letztes_offen = false;  // the last field has ended
      return anzahl;
    }
    Feldstueck feld;
    feld.anfang = pos;
    std::size_t weiter = pos;  // where the search for the separator goes on
    if (pos < zeile.size() && zeile[pos] == '"') {
      feld.in_anfuehrung = true;
      feld.anfang = pos + 1;
      feld.schluss = AnfuehrungsEnde(zeile, pos);
      // Without a closing quote schluss is the line's length, so the position is held at the end.
      weiter = std::min(feld.schluss + 1, zeile.size());
    }
    while (weiter < zeile.size() && !IstTrennstelle(zeile, weiter, trennung)) ++weiter;
    feld.ende = std::max(weiter, feld.in_anfuehrung ? std::min(feld.schluss + 1, zeile.size()) : pos);
    while (feld.ende > feld.schluss + 1 && umgibt(zeile[feld.ende - 1])) --feld.ende;
    if (!feld.in_anfuehrung)
      while (feld.ende > feld.anfang && umgibt(zeile[feld.ende - 1])) --feld.ende;
    // Counting goes on after `felder` is full, so the result may exceed `hoechstens`; a caller
    // must limit it before using it as an index bound.
    if (felder != nullptr && anzahl < hoechstens) felder[anzahl] = feld;
    ++anzahl;
    if (weiter == zeile.size()) {
      if (letztes_offen != nullptr)
        *letztes_offen = feld.in_anfuehrung && feld.schluss == zeile.size();
      return anzahl;
    }
    pos = weiter + 1;
  }
}

bool AnfuehrungOffen(std::string_view satz, Trennung trennung) {
  // A line without any quote cannot end in an open one, which saves the splitting.
  if (trennung == Trennung::Spalten || satz.find('"') == std::string_view::npos) return false;
  bool offen = false;
  TeileZeile(satz, trennung, nullptr, 0, &offen);
  return offen;
}

bool Datensatzsammler::offen(std::string_view satz) const {
  if (trennung_) return AnfuehrungOffen(satz, *trennung_);
  return std::any_of(std::begin(kTrennzeichenArten), std::end(kTrennzeichenArten),
                     [&](Trennung trennung) { return AnfuehrungOffen(satz, trennung); });
}

Feldzahlen ZaehleFelder(std::string_view zeile) {
  while (!zeile.empty() && (zeile.back() == '\n' || zeile.back() == '\r')) zeile.remove_suffix(1);
  Feldzahlen zahlen;
  // Separators inside quotes must not count, so such a line is split in full once for each
  // separator.
  if (zeile.find('"') != std::string_view::npos) {
    bool offen[5] = {};
    zahlen.tabulator = TeileZeile(zeile, Trennung::Tabulator, nullptr, 0, &offen[0]);
    zahlen.semikolon = TeileZeile(zeile, Trennung::Semikolon, nullptr, 0, &offen[1]);
    zahlen.komma = TeileZeile(zeile, Trennung::Komma, nullptr, 0, &offen[2]);
    zahlen.leerzeichen = TeileZeile(zeile, Trennung::Leerzeichen, nullptr, 0, &offen[3]);
    zahlen.jedes_komma = TeileZeile(zeile, Trennung::JedesKomma, nullptr, 0, &offen[4]);
    for (unsigned i = 0; i < 5; ++i) zahlen.offen |= static_cast<unsigned>(offen[i]) << i;
    return zahlen;
  }
  // Most lines hold no tab, semicolon or comma at all.
  const auto zaehle = [&](char zeichen) {
    if (std::memchr(zeile.data(), zeichen, zeile.size()) == nullptr) return std::size_t{1};
    return 1 + static_cast<std::size_t>(std::count(zeile.begin(), zeile.end(), zeichen));
  };
  zahlen.tabulator = zaehle('\t');
  zahlen.semikolon = zaehle(';');
  zahlen.komma = zahlen.jedes_komma = 1;
  for (std::size_t i = zeile.find(','); i != std::string_view::npos; i = zeile.find(',', i + 1)) {
    // "2506200,412" leaves komma at 1 and raises jedes_komma to 2.
    zahlen.komma += !IstDezimalkomma(zeile, i);
    ++zahlen.jedes_komma;
  }
  zahlen.leerzeichen = ZaehleWoerter(zeile);
  return zahlen;
}

std::string_view Feldtext(std::string_view zeile, const Feldstueck& feld, bool ohne_leerraum,
                          char* text) {
  std::size_t n = 0;
  const auto nimm = [&](char c) {
    if (!(ohne_leerraum && IstLeerraum(c))) text[n++] = c;
  };
  if (!feld.in_anfuehrung) {
    for (std::size_t i = feld.anfang; i < feld.ende; ++i) nimm(zeile[i]);
    return {text, n};
  }
  const std::size_t schluss = std::min(feld.schluss, feld.ende);
  for (std::size_t i = feld.anfang; i < schluss; ++i) {
    // For a""b in quotes the first quote of the pair is skipped and the second taken, which gives
    // a"b.
    if (zeile[i] == '"') ++i;  // "" in quotes stands for one quote
    if (i < schluss) nimm(zeile[i]);
  }
  // Characters behind the closing quote still belong to the field: "a"b gives ab.
  for (std::size_t i = schluss + 1; i < feld.ende; ++i) nimm(zeile[i]);
  return {text, n};
}

// The records are held by reference, so the vector must outlive this object.
Feldschneider::Feldschneider(Trennung trennung, const std::vector<FeldSatz>& saetze)
    : trennung_(trennung), saetze_(saetze) {}

// Only a view of the line is kept; its characters must stay in place until the fields have been
// read.
void Feldschneider::nimm(std::string_view zeile) {
  zeile_ = zeile;
  if (trennung_ != Trennung::Spalten)
    anzahl_ = std::min(TeileZeile(zeile, trennung_, felder_, kMaxFelder), std::size_t{kMaxFelder});
}

// In fixed columns `index` must name an existing record, since it is not checked; with separators
// a missing field gives empty text.
std::string_view Feldschneider::text(std::size_t index, char* text) const {
  if (trennung_ == Trennung::Spalten) return SchneideFeld(zeile_, saetze_[index], text);
  if (index >= anzahl_) return {text, 0};
  return Feldtext(zeile_, felder_[index], true, text);
}

std::string_view Feldschneider::feldtext(std::size_t index, char* text) const {
  std::string_view feld;
  if (trennung_ == Trennung::Spalten) {
    const FeldSatz& satz = saetze_[index];
    const std::size_t anfang = std::min(zeile_.size(), static_cast<std::size_t>(satz.amin));
    // The count is emax + 1 - amin, so columns 3 to 7 give five characters; substr stops at the
    // end of a shorter line. The result points into the line, and `text` stays unused.
    feld = zeile_.substr(anfang, static_cast<std::size_t>(satz.emax) + 1 - anfang);
  } else if (index < anzahl_) {
    feld = Feldtext(zeile_, felder_[index], false, text);
  }
  while (!feld.empty() && IstLeerraum(feld.front())) feld.remove_prefix(1);
  while (!feld.empty() && IstLeerraum(feld.back())) feld.remove_suffix(1);
  return feld;
}

bool Feldschneider::geht_weiter(std::size_t index, std::string_view danach) const {
  std::string_view zeile = zeile_;
  if (!zeile.empty() && zeile.back() == '\n') zeile.remove_suffix(1);
  if (zeile.empty() || danach.empty() || IstLeerraum(zeile.back()) || IstLeerraum(danach[0]))
    return false;
  if (trennung_ == Trennung::Spalten) {
    const FeldSatz& satz = saetze_[index];
    // The field can run on only if the last column read lies within its own columns.
    const int letzte = static_cast<int>(zeile.size()) - 1;
    return satz.amin <= letzte && letzte <= satz.emax;
  }
  if (index >= anzahl_ || felder_[index].ende != zeile.size()) return false;
  // The line as far as it is known.
  std::string bekannt(zeile);
  // The comma test needs the digits on both sides of the cut: with "2506200" before it and ",412"
  // behind it, the comma is a decimal one and the field runs on.
  bekannt += danach;
  return !IstTrennstelle(bekannt, zeile.size(), trennung_);
}

}  // namespace zekomat
