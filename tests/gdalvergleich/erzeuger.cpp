#include "tests/gdalvergleich/erzeuger.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>

namespace zekomat::test {
namespace {

constexpr int kPunkte = 40;  // data lines of a file

// The raw numbers of std::mt19937 are the same in every standard library;
// its distributions are not.
class Wuerfel {
 public:
  explicit Wuerfel(unsigned saat) : zufall_(saat) {}
  unsigned bis(unsigned n) { return static_cast<unsigned>(zufall_() % n); }
  // True once in `n` throws, on average.
  bool einmal_in(unsigned n) { return bis(n) == 0; }

 private:
  std::mt19937 zufall_;
};

// How a file writes its fields.
struct Schreibweise {
  char trenner = ';';
  char gdal_trenner = ';';         // between the fields of GDAL's copy
  bool dezimalkomma = true;        // of the coordinates
  bool leer_um_felder = false;     // blanks before and after unquoted fields (not in GDAL's copy)
  bool leer_nach_trenner = false;  // a blank behind every separator (not in GDAL's copy)
  bool zeilenumbrueche = true;     // remarks with a line break in quotes
  bool ungleich = true;            // rows of a field more or less than the header
  const char* zeilenende = "\n";
};

struct Feld {
  std::string text;
  bool zitiert = false;
};

// The file ZEKOMAT reads and GDAL's copy, line by line.
struct Texte {
  std::string gk;
  std::string gdal;
};

std::string Zitiert(const std::string& text) {
  std::string aus = "\"";
  for (const char c : text) {
    if (c == '"') aus += '"';
    aus += c;
  }
  return aus + '"';
}

// Whether a text must stand in quotes: it holds the separator, a quote or
// a line break.
bool BrauchtAnfuehrung(const std::string& text, char trenner) {
  return text.find_first_of(std::string{trenner, '"', '\n'}) != std::string::npos;
}

// `felder` with the file's separators between them.
void Haenge(Texte& texte, const std::vector<Feld>& felder, const Schreibweise& weise, Wuerfel& w) {
  for (std::size_t i = 0; i < felder.size(); ++i) {
    const Feld& feld = felder[i];
    const std::string text = feld.zitiert ? Zitiert(feld.text) : feld.text;
    if (i > 0) {
      texte.gk += weise.trenner;
      texte.gdal += weise.gdal_trenner;
      if (weise.leer_nach_trenner) texte.gk += ' ';
    }
    if (weise.leer_um_felder && !feld.zitiert) {
      const std::string vorher(w.bis(3), ' ');
      const std::string nachher(w.bis(3), ' ');
      texte.gk += vorher + text + nachher;
    } else {
      texte.gk += text;
    }
    texte.gdal += text;
  }
  texte.gk += weise.zeilenende;
  texte.gdal += weise.zeilenende;
}

Feld Nummer(int nummer, Wuerfel& w) {
  if (w.einmal_in(12)) return {"", false};
  const bool mit_buchstabe = w.einmal_in(10);
  const bool zitiert = w.einmal_in(8);
  return {std::to_string(nummer) + (mit_buchstabe ? "a" : ""), zitiert};
}

// A coordinate of zone 3 from `basis` (3500000 or 5500000) on, with three
// decimals.
std::string Koordinatentext(unsigned basis, Wuerfel& w, bool dezimalkomma) {
  const unsigned meter = w.bis(100000);
  const unsigned millimeter = w.bis(1000);
  char text[32];
  std::snprintf(text, sizeof text, "%u%c%03u", basis + meter, dezimalkomma ? ',' : '.', millimeter);
  return text;
}

Feld Koordinate(unsigned basis, Wuerfel& w, const Schreibweise& weise) {
  const std::string text = Koordinatentext(basis, w, weise.dezimalkomma);
  return {text, BrauchtAnfuehrung(text, weise.trenner) || w.einmal_in(6)};
}

Feld Bemerkung(Wuerfel& w, const Schreibweise& weise) {
  // The line break last: files without them leave it out.
  static const char* const kBemerkungen[] = {
      "Grenzstein", "Stein alt", "Mauer \"neu\"", "Ecke; Zaun", "Ecke, Zaun", "",
      "Grenzstein Süd", "Pfahl  Holz", "Zeile eins\nZeile zwei"};
  const auto anzahl = static_cast<unsigned>(std::size(kBemerkungen) - (weise.zeilenumbrueche ? 0 : 1));
  const std::string text = kBemerkungen[w.bis(anzahl)];
  return {text, BrauchtAnfuehrung(text, weise.trenner) || w.einmal_in(4)};
}

// Number, Rechtswert, Hochwert and remark; with ragged rows, now and then
// without the remark or with a field more.
std::vector<Feld> Punkt(int nummer, bool regelmaessig, Wuerfel& w, const Schreibweise& weise) {
  std::vector<Feld> felder;
  felder.push_back(Nummer(nummer, w));
  felder.push_back(Koordinate(3500000, w, weise));
  felder.push_back(Koordinate(5500000, w, weise));
  felder.push_back(Bemerkung(w, weise));
  if (regelmaessig || !weise.ungleich) return felder;
  const unsigned art = w.bis(8);
  if (art == 0) felder.pop_back();
  if (art == 1) felder.push_back({"Zusatz", false});
  return felder;
}

// kPunkte points below the header `kopf` (none where it is empty). The
// first data line is never ragged: without a header it decides the fields.
Texte Getrennt(unsigned saat, const std::vector<std::string>& kopf, const Schreibweise& weise) {
  Wuerfel w(saat);
  Texte texte;
  if (!kopf.empty()) {
    std::vector<Feld> namen;
    for (const std::string& name : kopf) namen.push_back({name, false});
    Haenge(texte, namen, weise, w);
  }
  for (int i = 0; i < kPunkte; ++i) Haenge(texte, Punkt(1001 + i, i == 0, w, weise), weise, w);
  return texte;
}

// Number, Rechtswert, Hochwert and remark in right-aligned columns, with
// `zwischen` between them in the GK file and `gdal_trenner` in GDAL's copy.
void HaengeBuendig(Texte& texte, const std::vector<std::string>& felder, const char* zwischen,
                   char gdal_trenner) {
  constexpr std::size_t kBreiten[] = {6, 11, 11, 0};
  for (std::size_t i = 0; i < felder.size(); ++i) {
    if (i > 0) {
      texte.gk += zwischen;
      texte.gdal += gdal_trenner;
    }
    texte.gk += std::string(kBreiten[i] - std::min(kBreiten[i], felder[i].size()), ' ') + felder[i];
    texte.gdal += felder[i];
  }
  texte.gk += '\n';
  texte.gdal += '\n';
}

Texte Buendig(unsigned saat, const char* zwischen, char gdal_trenner) {
  static const char* const kBemerkungen[] = {"Grenzstein", "Mast", "Baum", "Kirchturm"};
  Wuerfel w(saat);
  Texte texte;
  HaengeBuendig(texte, {"Nr", "Rechtswert", "Hochwert", "Bemerkung"}, zwischen, gdal_trenner);
  for (int i = 0; i < kPunkte; ++i) {
    const int nummer = w.einmal_in(5) ? 10000 + i : i + 1;
    const std::string rechts = Koordinatentext(3500000, w, false);
    const std::string hoch = Koordinatentext(5500000, w, false);
    const char* const bemerkung = kBemerkungen[w.bis(static_cast<unsigned>(std::size(kBemerkungen)))];
    HaengeBuendig(texte, {std::to_string(nummer), rechts, hoch, bemerkung}, zwischen, gdal_trenner);
  }
  return texte;
}

// Whole metres below the header "R,H": every comma separates.
Texte GanzeZahlen(unsigned saat) {
  Wuerfel w(saat);
  Texte texte{"R,H\n", "R,H\n"};
  for (int i = 0; i < kPunkte; ++i) {
    const unsigned rechts = w.bis(100000);
    const unsigned hoch = w.bis(100000);
    const std::string zeile =
        std::to_string(3500000 + rechts) + "," + std::to_string(5500000 + hoch) + "\n";
    texte.gk += zeile;
    texte.gdal += zeile;
  }
  return texte;
}

// `utf8` (of characters of the Basic Multilingual Plane) in UTF-16, a byte
// order mark in front.
std::string Utf16(const std::string& utf8, bool little_endian) {
  std::string aus;
  const auto einheit = [&](unsigned c) {
    const char hoch = static_cast<char>(c >> 8);
    const char tief = static_cast<char>(c & 0xFF);
    aus += little_endian ? std::string{tief, hoch} : std::string{hoch, tief};
  };
  einheit(0xFEFF);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto erstes = static_cast<unsigned char>(utf8[i]);
    const std::size_t laenge = erstes < 0x80 ? 1 : erstes < 0xE0 ? 2 : 3;
    unsigned c = laenge == 1 ? erstes : laenge == 2 ? erstes & 0x1Fu : erstes & 0x0Fu;
    for (std::size_t k = 1; k < laenge; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    einheit(c);
    i += laenge;
  }
  return aus;
}

}  // namespace

std::vector<ErzeugteDatei> ErzeugeDateien() {
  const std::vector<std::string> kopf = {"Nr", "RW", "HW", "Bemerkung"};
  const char* const leerraum =
      "blanks around fields and behind separators: ZEKOMAT leaves them out of the fields, GDAL "
      "keeps them; it reads the file without them";
  std::vector<ErzeugteDatei> dateien;
  const auto nimm = [&dateien](const char* name, const Texte& texte, const char* abweichung) {
    dateien.push_back({name, texte.gk, texte.gdal, abweichung});
  };

  Schreibweise semikolon;
  semikolon.leer_um_felder = true;
  nimm("semikolon", Getrennt(1, kopf, semikolon), leerraum);

  Schreibweise crlf;
  crlf.zeilenende = "\r\n";
  crlf.zeilenumbrueche = false;
  nimm("semikolon_crlf_kopf_mit_ziffern",
       Getrennt(2, {"Punkt1", "RW_2023", "HW_2023", "Bemerkung"}, crlf), nullptr);

  // The files below have no line breaks in quotes, and some no ragged rows,
  // so that each shows its own matter even where those are read wrong.
  Schreibweise schlicht;
  schlicht.zeilenumbrueche = false;
  schlicht.ungleich = false;
  nimm("semikolon_leerer_erster_name", Getrennt(3, {"", "RW", "HW", "Bemerkung"}, schlicht),
       nullptr);

  Schreibweise tabs_fuer_gdal;
  tabs_fuer_gdal.zeilenumbrueche = false;
  tabs_fuer_gdal.gdal_trenner = '\t';
  Texte ohne_kopf = Getrennt(4, {}, tabs_fuer_gdal);
  ohne_kopf.gdal = "field_1\tfield_2\tfield_3\tfield_4\n" + ohne_kopf.gdal;
  nimm("semikolon_ohne_kopf", ohne_kopf,
       "decimal commas in a file of semicolons without header: ZEKOMAT splits at the semicolons, "
       "GDAL at the commas; it reads the fields with tabs between them");

  Texte titel = Getrennt(5, kopf, schlicht);
  titel.gk = "Koordinatenverzeichnis der Gemarkung Musterdorf\n"
             "Lagestatus: Gauß-Krüger, Bessel-Ellipsoid\n" + titel.gk;
  nimm("semikolon_mit_titeln", titel,
       "title lines above the header: ZEKOMAT passes over them, GDAL would take the first for the "
       "header; it reads the file from the header on");

  const char* const utf16 =
      "UTF-16 with a byte order mark: GDAL 3.6 opens no such file; it reads the same text in UTF-8";
  const Texte umlaute = Getrennt(6, {"Nr", "RW", "HW", "Flurstück"}, schlicht);
  nimm("semikolon_utf16le", {Utf16(umlaute.gk, true), umlaute.gdal}, utf16);
  nimm("semikolon_utf16be", {Utf16(umlaute.gk, false), umlaute.gdal}, utf16);

  Schreibweise komma;
  komma.trenner = komma.gdal_trenner = ',';
  komma.leer_nach_trenner = true;
  nimm("komma_dezimalkomma_in_anfuehrung", Getrennt(7, kopf, komma), leerraum);
  nimm("komma_buendig", Buendig(8, ", ", ','), leerraum);
  nimm("komma_ganze_zahlen", GanzeZahlen(9), nullptr);

  Schreibweise tabulator;
  tabulator.trenner = tabulator.gdal_trenner = '\t';
  tabulator.zeilenumbrueche = false;
  nimm("tabulator", Getrennt(10, kopf, tabulator), nullptr);

  nimm("spaltenbuendig", Buendig(11, "  ", '\t'),
       "fields in aligned columns: ZEKOMAT reads the columns, GDAL would take each blank for a "
       "separator; it reads the fields with tabs between them");
  return dateien;
}

}  // namespace zekomat::test
