#include "tests/referenz/referenzlauf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "tests/referenz/text.h"

namespace zekomat::referenz {
namespace {

constexpr const char* kZiffern = "0123456789";

// A comment line begins with '#' or ';' (where semicolons part the fields,
// only with '#': ';' begins an empty first field there), a blank line holds
// only blanks, tabs and CRs: neither gives a BL line.
bool GibtKeinenPunkt(const std::string& zeile, Trennung trennung) {
  const bool kommentar =
      !zeile.empty() && (zeile[0] == '#' || (zeile[0] == ';' && trennung != Trennung::Semikolon));
  return kommentar || zeile.find_first_not_of(" \t\r") == std::string::npos;
}

bool IstZiffer(char c) { return c >= '0' && c <= '9'; }

// The lines of the header and the titles above the data give no point.
bool IstVorspann(const FeldTabelle& tabelle, std::int64_t nummer) {
  const std::vector<std::int64_t>& vorspann = tabelle.vorspann();
  return std::find(vorspann.begin(), vorspann.end(), nummer) != vorspann.end();
}

// Whether the comma at `komma` is the decimal comma of a number of the form
// [sign]digits,digits that stands alone: the line's ends, blanks, tabs,
// semicolons or quotes around it.
bool IstDezimalkomma(const std::string& zeile, std::size_t komma) {
  std::size_t anfang = komma;
  while (anfang > 0 && IstZiffer(zeile[anfang - 1])) --anfang;
  std::size_t ende = komma + 1;
  while (ende < zeile.size() && IstZiffer(zeile[ende])) ++ende;
  if (anfang == komma || ende == komma + 1) return false;
  if (anfang > 0 && (zeile[anfang - 1] == '+' || zeile[anfang - 1] == '-')) --anfang;
  const auto allein = [&](std::size_t i) {
    return i >= zeile.size() || zeile[i] == ' ' || zeile[i] == '\t' || zeile[i] == '\r' ||
           zeile[i] == ';' || zeile[i] == '"';
  };
  return (anfang == 0 || allein(anfang - 1)) && allein(ende);
}

// Whether the character at `i` parts two fields where `trennung` says how
// they are parted. A comma does not where it is a decimal comma, unless
// every comma is to part them.
bool IstTrennstelle(const std::string& zeile, std::size_t i, Trennung trennung) {
  const char c = zeile[i];
  switch (trennung) {
    case Trennung::Tabulator: return c == '\t';
    case Trennung::Semikolon: return c == ';';
    case Trennung::Komma: return c == ',' && !IstDezimalkomma(zeile, i);
    case Trennung::JedesKomma: return c == ',';
    case Trennung::Leerzeichen: return c == ' ' || c == '\t';
    case Trennung::Spalten: break;
  }
  return false;
}

// Blanks before a field are no part of it, nor are tabs unless they part
// the fields.
bool IstVorFeld(char c, Trennung trennung) {
  return c == ' ' || (c == '\t' && trennung != Trennung::Tabulator);
}

// The fields of a line that a separator parts. A field that begins with a
// double quote (blanks before it left out) runs to the closing quote, across
// separators, and "" inside is one quote; what follows the closing quote up
// to the next separator belongs to the field too. The quotes themselves are
// no part of it; a quote elsewhere is. Every separator ends a field, so
// ";;" holds an empty one; only blanks and tabs (Leerzeichen) part the
// fields in runs, and those at the line's start and end part nothing.
std::vector<std::string> GetrennteFelder(const std::string& zeile, Trennung trennung) {
  std::vector<std::string> felder;
  std::size_t i = 0;
  for (;;) {
    while (i < zeile.size() && IstVorFeld(zeile[i], trennung)) ++i;
    if (trennung == Trennung::Leerzeichen && i == zeile.size()) return felder;
    std::string& feld = felder.emplace_back();
    if (i < zeile.size() && zeile[i] == '"') {
      for (++i; i < zeile.size(); ++i) {
        if (zeile[i] == '"' && (i + 1 == zeile.size() || zeile[i + 1] != '"')) {
          ++i;  // the closing quote
          break;
        }
        if (zeile[i] == '"') ++i;  // "" is one quote
        feld += zeile[i];
      }
    }
    for (; i < zeile.size() && !IstTrennstelle(zeile, i, trennung); ++i) feld += zeile[i];
    if (i == zeile.size()) return felder;
    ++i;  // the separator
  }
}

// The texts of the line's fields as the table finds them: the columns of
// each record, or the fields the separator parts.
std::vector<std::string> Feldtexte(const std::string& zeile, const FeldTabelle& tabelle) {
  if (tabelle.trennung() != Trennung::Spalten) return GetrennteFelder(zeile, tabelle.trennung());
  std::vector<std::string> felder;
  for (const FeldSatz& satz : tabelle.feld_liste()) {
    std::string& feld = felder.emplace_back();
    for (std::size_t c = static_cast<std::size_t>(satz.amin);
         c <= static_cast<std::size_t>(satz.emax) && c < zeile.size(); ++c)
      feld += zeile[c];
  }
  return felder;
}

// Field `index` (from 0) of the texts without white space; empty where the
// line has no such field.
std::string Feldtext(const std::vector<std::string>& felder, int index) {
  std::string text;
  if (index >= 0 && static_cast<std::size_t>(index) < felder.size())
    for (const char c : felder[static_cast<std::size_t>(index)])
      if (!std::isspace(static_cast<unsigned char>(c))) text += c;
  return text;
}

// [sign] digits, one comma, digits: a German decimal comma.
bool IstKommazahl(const std::string& text) {
  const std::size_t anfang = text.find_first_of("+-") == 0 ? 1 : 0;
  const std::size_t komma = text.find_first_not_of(kZiffern, anfang);
  return komma != std::string::npos && komma > anfang && text[komma] == ',' &&
         komma + 1 < text.size() && text.find_first_not_of(kZiffern, komma + 1) == std::string::npos;
}

// A field text as a coordinate: one decimal number as strtod reads it, with
// nothing behind it, or the decimal-comma form, read with a point in place
// of its comma. Only digits, signs, points and exponent letters may stand in
// it, which keeps out "inf", "nan" and hexadecimal numbers. (sscanf's "%lf"
// would not do: glibc's takes "1e" and "1e+" whole, as the number 1.)
bool LiesZahl(std::string text, double& wert) {
  if (IstKommazahl(text)) text[text.find(',')] = '.';
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  char* ende = nullptr;
  wert = std::strtod(text.c_str(), &ende);
  return ende == text.c_str() + text.size();
}

bool IstWeiss(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Of a line cut behind its 499th character, `danach` being the (up to two)
// characters behind the cut: whether field `index` (from 0) of the `felder`
// the line holds runs on behind it. It does where the cut line's last
// character is its text (fixed columns: the record's columns hold it;
// separated fields: it is the line's last field) and the first character
// behind the cut goes on with it, being neither white space nor a separator
// (a decimal comma, as far as the line and `danach` show one, parts no
// fields).
bool LaeuftWeiter(const std::string& zeile, const std::string& danach, const FeldTabelle& tabelle,
                  std::size_t felder, int index) {
  if (zeile.empty() || danach.empty() || IstWeiss(zeile.back()) || IstWeiss(danach[0]))
    return false;
  if (tabelle.trennung() == Trennung::Spalten) {
    const FeldSatz& satz = tabelle.feld_liste()[static_cast<std::size_t>(index)];
    const int letzte = static_cast<int>(zeile.size()) - 1;
    return satz.amin <= letzte && letzte <= satz.emax;
  }
  if (index < 0 || static_cast<std::size_t>(index) + 1 != felder) return false;
  return !IstTrennstelle(zeile + danach, zeile.size(), tabelle.trennung());
}

// The BL line of a data line: longitude and latitude, or "* *". `danach`:
// the characters behind the cut of a line of more than 499, else empty.
void SchreibePunkt(std::FILE* bl, const std::string& zeile, const std::string& danach,
                   const FeldTabelle& tabelle, int rechtswert, int hochwert,
                   const Ellipsoid* ellipsoid) {
  const std::vector<std::string> felder = Feldtexte(zeile, tabelle);
  const bool abgeschnitten = LaeuftWeiter(zeile, danach, tabelle, felder.size(), rechtswert) ||
                             LaeuftWeiter(zeile, danach, tabelle, felder.size(), hochwert);
  double rechts = 0;
  double hoch = 0;
  Geographisch punkt{NAN, NAN};
  if (!abgeschnitten && LiesZahl(Feldtext(felder, rechtswert), rechts) &&
      LiesZahl(Feldtext(felder, hochwert), hoch)) {
    punkt = GKInvers(rechts, hoch);
    if (ellipsoid != nullptr) punkt = Datumsuebergang(punkt, *ellipsoid);
  }
  if (std::isfinite(punkt.breite) && std::isfinite(punkt.laenge))
    std::fprintf(bl, "%.6f %.6f\n", punkt.laenge, punkt.breite);
  else
    std::fputs("* *\n", bl);
}

// Whether the record's last field stands in quotes that do not close: its
// cell goes on in the next line.
bool LetztesFeldOffen(const std::string& satz, Trennung trennung) {
  if (trennung == Trennung::Spalten) return false;
  for (std::size_t i = 0;;) {
    while (i < satz.size() && IstVorFeld(satz[i], trennung)) ++i;
    if (i < satz.size() && satz[i] == '"') {
      bool zu = false;
      for (++i; i < satz.size() && !zu; ++i) {
        if (satz[i] != '"') continue;
        if (i + 1 < satz.size() && satz[i + 1] == '"')
          ++i;  // "" is one quote
        else
          zu = true;
      }
      if (!zu) return true;
    }
    while (i < satz.size() && !IstTrennstelle(satz, i, trennung)) ++i;
    if (i >= satz.size()) return false;
    ++i;  // the separator
  }
}

// A line as read, with what stood behind its cut.
struct Gelesen {
  std::string zeile;
  std::string danach;
};

// The records of the text: a line, or where the last field of a data line
// opens quotes that close in a line below, the lines up to there, joined by
// their LFs, if they keep within 499 characters. Else the line stands
// alone, and the lines read behind it are taken anew.
class Datensaetze {
 public:
  Datensaetze(Text& text, Trennung trennung) : text_(text), trennung_(trennung) {}

  // The next record and how many lines it spans; false at the end.
  bool naechster(Gelesen& satz, std::int64_t& zeilen) {
    if (!lies(satz)) return false;
    zeilen = 1;
    if (GibtKeinenPunkt(satz.zeile, trennung_) || !LetztesFeldOffen(satz.zeile, trennung_))
      return true;
    std::vector<Gelesen> dazu;
    std::string verbunden = satz.zeile;
    for (Gelesen weitere; lies(weitere);) {
      verbunden += '\n' + weitere.zeile;
      dazu.push_back(std::move(weitere));
      if (verbunden.size() > kZeichen) break;
      if (!LetztesFeldOffen(verbunden, trennung_)) {
        satz.zeile = verbunden;
        zeilen += static_cast<std::int64_t>(dazu.size());
        return true;
      }
    }
    vorrat_.insert(vorrat_.begin(), dazu.begin(), dazu.end());
    return true;
  }

 private:
  bool lies(Gelesen& gelesen) {
    if (!vorrat_.empty()) {
      gelesen = std::move(vorrat_.front());
      vorrat_.pop_front();
      return true;
    }
    if (!text_.zeile(gelesen.zeile)) return false;
    gelesen.danach = text_.danach();
    return true;
  }

  Text& text_;
  Trennung trennung_;
  std::deque<Gelesen> vorrat_;  // lines read, to be taken anew
};

}  // namespace

bool Referenzlauf(const std::string& gk_pfad, const FeldTabelle& tabelle, int rechtswert,
                  int hochwert, const Ellipsoid* ellipsoid, const std::string& bl_pfad) {
  const Datei gk(std::fopen(gk_pfad.c_str(), "rb"));
  const Datei bl(std::fopen(bl_pfad.c_str(), "w"));
  if (!gk || !bl) return false;
  Text text(gk.get());
  Datensaetze saetze(text, tabelle.trennung());
  Gelesen satz;
  std::int64_t zeilen = 0;
  for (std::int64_t nummer = 1; saetze.naechster(satz, zeilen); nummer += zeilen) {
    if (!IstVorspann(tabelle, nummer) && !GibtKeinenPunkt(satz.zeile, tabelle.trennung()))
      SchreibePunkt(bl.get(), satz.zeile, satz.danach, tabelle, rechtswert, hochwert, ellipsoid);
  }
  return !std::ferror(gk.get()) && std::fflush(bl.get()) == 0 && !std::ferror(bl.get());
}

std::int64_t ZaehleZeilen(const std::string& gk_pfad) {
  const Datei gk(std::fopen(gk_pfad.c_str(), "r"));
  if (!gk) return -1;
  std::vector<char> stueck(1 << 16);
  std::int64_t zeilen = 0;
  bool offen = false;  // a line has begun whose LF has not come yet
  while (std::fgets(stueck.data(), static_cast<int>(stueck.size()), gk.get()) != nullptr) {
    const std::size_t laenge = std::strlen(stueck.data());
    offen = laenge == 0 || stueck[laenge - 1] != '\n';
    if (!offen) ++zeilen;
  }
  return std::ferror(gk.get()) ? -1 : zeilen + (offen ? 1 : 0);
}

}  // namespace zekomat::referenz
