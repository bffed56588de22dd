#include "ausgabe/gistext.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "core/core.h"

namespace zekomat {
namespace {

// CSV lines end as GDAL ends them on each system.
#if defined(_WIN32)
constexpr char kCsvZeilenende[] = "\r\n";
#else
constexpr char kCsvZeilenende[] = "\n";
#endif

// ---- Coordinates ----

// Whether `text` is a value below 1e9 in fixed point with `stellen`
// decimals, as the BL file writes it: printed with those decimals, or with
// 15 significant digits, the double nearest to it gives the text again, so
// that it serves instead of printing.
bool IstFesttext(std::string_view text, std::size_t stellen) {
  const std::size_t anfang = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t punkt = text.find('.');
  if (punkt == std::string_view::npos || punkt == anfang || punkt - anfang > 9 ||
      text.size() - punkt - 1 != stellen || (text[anfang] == '0' && punkt - anfang > 1))
    return false;
  for (std::size_t i = anfang; i < text.size(); ++i)
    if (i != punkt && (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

// A coordinate of a point: the double nearest to its text, or the text
// where it serves (IstFesttext).
struct Koordinate {
  double wert = 0;
  std::string_view fest;
};

// Empty for "*" and any other text that is no finite number as a whole.
std::optional<Koordinate> LiesKoordinate(std::string_view text, int stellen) {
  if (IstFesttext(text, static_cast<std::size_t>(stellen))) return Koordinate{0, text};
  double wert = 0;
  const char* ende = text.data() + text.size();
  const std::from_chars_result r = std::from_chars(text.data(), ende, wert);
  if (r.ec != std::errc() || r.ptr != ende || !std::isfinite(wert)) return std::nullopt;
  return Koordinate{wert, {}};
}

// ---- JSON strings ----

// How a text is escaped in a JSON string. json-c writes backspace and form
// feed as \b and \f; a text in brackets or braces has them as \u0008 and
// \u000c, as every other control character. "/" becomes "\/" only in the
// collection's name.
struct JsonArt {
  bool kurz_bf = true;
  bool schraegstrich = false;
};

void HaengeJsonAn(std::string& ziel, std::string_view text, JsonArt art) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t frei = 0;  // the first byte not yet appended
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const char* kurz = c == '"'                        ? "\\\""
                       : c == '\\'                     ? "\\\\"
                       : c == '\n'                     ? "\\n"
                       : c == '\r'                     ? "\\r"
                       : c == '\t'                     ? "\\t"
                       : c == '\b' && art.kurz_bf      ? "\\b"
                       : c == '\f' && art.kurz_bf      ? "\\f"
                       : c == '/' && art.schraegstrich ? "\\/"
                                                       : nullptr;
    if (kurz == nullptr && c >= 0x20) continue;
    ziel.append(text.data() + frei, i - frei);
    frei = i + 1;
    if (kurz != nullptr) {
      ziel += kurz;
    } else {
      const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      ziel.append(u, sizeof u);
    }
  }
  ziel.append(text.data() + frei, text.size() - frei);
}

// A text that reads as a JSON array or object.
bool InKlammern(std::string_view text) {
  return text.size() >= 2 && ((text.front() == '[' && text.back() == ']') ||
                              (text.front() == '{' && text.back() == '}'));
}

void HaengeJsonTextAn(std::string& ziel, std::string_view text) {
  std::string puffer;
  const std::string_view utf8 = GisUtf8(text, puffer);
  ziel += '"';
  HaengeJsonAn(ziel, utf8, {!InKlammern(utf8), false});
  ziel += '"';
}

// ---- Numbers as GDAL writes them ----

// A number's text, short enough for every format below: "%.18g", or "%.Nf"
// of a value below 1e50 with 15 decimals at most.
struct Zahltext {
  char z[96];
  std::size_t n = 0;
  std::string_view sicht() const { return {z, n}; }
};

void Schreibe(Zahltext& t, double wert, std::chars_format art, int stellen) {
  t.n =
      static_cast<std::size_t>(std::to_chars(t.z, t.z + sizeof t.z, wert, art, stellen).ptr - t.z);
}

// Adds 1 to the last digit, carrying over "9"s (GDAL's roundup).
void RundeAuf(Zahltext& t) {
  const std::size_t anfang = t.z[0] == '-' ? 1 : 0;
  for (std::size_t pos = t.n; pos-- > anfang;) {
    if (t.z[pos] == '.') continue;
    if (++t.z[pos] <= '9') return;
    t.z[pos] = '0';
  }
  std::memmove(t.z + anfang + 1, t.z + anfang, t.n - anfang);
  t.z[anfang] = '1';
  ++t.n;
}

bool AlleGleich(const Zahltext& t, std::size_t von, std::size_t bis, char c) {
  for (std::size_t i = von; i <= bis; ++i)
    if (t.z[t.n - i] != c) return false;
  return true;
}

// GDAL's rounding of fixed-point texts longer than ten characters: five
// zeros (or nines) before the last digit are taken for the error of binary
// numbers and cut off, the nines rounded up; so are eight before the last
// two where enough digits stand before the point.
void RundeWieGdal(Zahltext& t) {
  const char* punkt = static_cast<const char*>(std::memchr(t.z, '.', t.n));
  if (punkt == nullptr || t.n <= 10) return;
  const std::size_t i = t.n;
  const std::size_t punkt_pos = static_cast<std::size_t>(punkt - t.z);
  const std::size_t vor_punkt = punkt_pos - 1 - (t.z[0] == '-' ? 1 : 0);
  const auto lang = [&](char c, std::size_t luecke) {
    if (punkt_pos >= i - luecke) return false;
    for (std::size_t k = 3; k <= 7; ++k)
      if (vor_punkt < k + 1 && t.z[i - k] != c) return false;
    return t.z[i - 8] == c && t.z[i - 9] == c;
  };
  if (AlleGleich(t, 2, 6, '0')) {
    t.n -= 1;
  } else if (lang('0', 8)) {
    t.n -= 8;
  } else if (AlleGleich(t, 2, 6, '9')) {
    t.n = i - 6;
    RundeAuf(t);
  } else if (lang('9', 9)) {
    t.n = i - 9;
    RundeAuf(t);
  }
}

// Zeros at the end of the decimals go, but for one behind the point.
void OhneEndnullen(Zahltext& t) {
  if (std::memchr(t.z, '.', t.n) == nullptr) return;
  while (t.z[t.n - 1] == '0') --t.n;
  if (t.z[t.n - 1] == '.') t.z[t.n++] = '0';
}

void Kopiere(Zahltext& t, std::string_view text) {
  std::memcpy(t.z, text.data(), text.size());
  t.n = text.size();
}

// A GeoJSON coordinate: "%.Nf", rounded as GDAL rounds, without zeros at
// the end; above 1e50 "%.18g".
void HaengeGeoJsonZahlAn(std::string& ziel, const Koordinate& k, int stellen) {
  Zahltext t;
  if (std::fabs(k.wert) > 1e50) {
    Schreibe(t, k.wert, std::chars_format::general, 18);
    ziel.append(t.z, t.n);
    return;
  }
  if (k.fest.empty())
    Schreibe(t, k.wert, std::chars_format::fixed, stellen);
  else
    Kopiere(t, k.fest);
  RundeWieGdal(t);
  OhneEndnullen(t);
  ziel.append(t.z, t.n);
}

// The digits before the point of a Festtext, "0" for "-0".
std::string_view Vorkomma(std::string_view fest) {
  const std::string_view ganz = fest.substr(0, fest.find('.'));
  return ganz == "-0" ? "0" : ganz;
}

bool IstGanzzahl(const Koordinate& k) {
  if (!k.fest.empty())
    return k.fest.find_first_not_of('0', k.fest.find('.') + 1) == std::string_view::npos;
  return k.wert >= INT_MIN && k.wert <= INT_MAX &&
         k.wert == static_cast<double>(static_cast<int>(k.wert));
}

void HaengeGanzzahlAn(std::string& ziel, const Koordinate& k) {
  if (k.fest.empty())
    ziel += std::to_string(static_cast<int>(k.wert));
  else
    ziel += Vorkomma(k.fest);
}

// "%.15f" of a value below 1, "%.15G" of any other; a Festtext gives them
// itself: its decimals filled up to 15, or cut behind their last digit that
// is not 0 (and the point with them where none is). True below 1.
bool SchreibeWkt(Zahltext& t, const Koordinate& k) {
  if (k.fest.empty()) {
    const bool unter_eins = std::fabs(k.wert) < 1;
    Schreibe(t, k.wert, unter_eins ? std::chars_format::fixed : std::chars_format::general, 15);
    return unter_eins;
  }
  Kopiere(t, k.fest);
  if (Vorkomma(k.fest) == "0") {
    for (std::size_t i = k.fest.size() - k.fest.find('.') - 1; i < 15; ++i) t.z[t.n++] = '0';
    return true;
  }
  while (t.z[t.n - 1] == '0') --t.n;
  if (t.z[t.n - 1] == '.') --t.n;
  return false;
}

// A coordinate of a WKT point as GDAL writes it: below 1 "%.15f" rounded as
// GDAL rounds, from 1 on "%.15G"; zeros at the end cut off, and ".0" behind
// a number of digits only.
void HaengeWktZahlAn(std::string& ziel, const Koordinate& k) {
  Zahltext t;
  if (SchreibeWkt(t, k)) {
    RundeWieGdal(t);
  } else {
    for (std::size_t i = 0; i < t.n; ++i)
      if (t.z[i] == 'e') t.z[i] = 'E';
  }
  OhneEndnullen(t);
  ziel.append(t.z, t.n);
  if (t.sicht().find_first_not_of("0123456789") == std::string_view::npos) ziel += ".0";
}

// A CSV file's X and Y: two whole numbers as such.
void HaengeCsvPunktAn(std::string& ziel, const Koordinate& x, const Koordinate& y) {
  if (IstGanzzahl(x) && IstGanzzahl(y)) {
    HaengeGanzzahlAn(ziel, x);
    ziel += ',';
    HaengeGanzzahlAn(ziel, y);
    return;
  }
  HaengeWktZahlAn(ziel, x);
  ziel += ',';
  HaengeWktZahlAn(ziel, y);
}

// ---- CSV texts ----

bool IstLeerraum(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IstZiffer(char c) { return c >= '0' && c <= '9'; }

// Whether strtod takes the number at the start of `text` (spaces before it)
// as infinite: its value, as far as it reads, beyond the largest double.
bool UnendlichGelesen(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IstLeerraum(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  double wert = 0;
  const std::from_chars_result r =
      std::from_chars(text.data() + i, text.data() + text.size(), wert);
  if (r.ec != std::errc::result_out_of_range) return false;
  // Out of range: infinite where the first significant digit stands in
  // front of the point, taking the exponent in; else it is too small.
  long stelle = 0;  // of the first significant digit, 0 for the ones
  bool gefunden = false;
  bool nach_punkt = false;
  std::size_t k = i;
  for (; k < text.size() && (IstZiffer(text[k]) || text[k] == '.'); ++k) {
    if (text[k] == '.') {
      nach_punkt = true;
    } else if (!gefunden && text[k] != '0') {
      gefunden = true;
      if (nach_punkt) --stelle;
    } else if (gefunden && !nach_punkt) {
      ++stelle;
    } else if (!gefunden && nach_punkt) {
      --stelle;
    }
  }
  long exponent = 0;
  if (k + 1 < text.size() && (text[k] == 'e' || text[k] == 'E')) {
    const char* anfang = text.data() + k + (text[k + 1] == '+' ? 2 : 1);
    if (std::from_chars(anfang, text.data() + text.size(), exponent).ec ==
        std::errc::result_out_of_range)
      exponent = text[k + 1] == '-' ? LONG_MIN / 2 : LONG_MAX / 2;
  }
  return stelle + exponent > 0;
}

// Whether GDAL takes a CSV text for a number (CPLGetValueType): spaces
// around it, a sign, digits with at most one point, an exponent behind "e"
// or "d" in either case; a number that overflows to infinity is a text.
bool IstCsvZahl(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IstLeerraum(text[i])) ++i;
  if (i == text.size()) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  bool punkt = false, exponent = false, hinter_exponent = false, ziffer = false;
  std::size_t exponent_pos = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IstZiffer(c)) {
      hinter_exponent = false;
      ziffer = true;
    } else if (IstLeerraum(c)) {
      while (i < text.size() && IstLeerraum(text[i])) ++i;
      if (i < text.size()) return false;
      break;
    } else if (c == '-' || c == '+') {
      if (!hinter_exponent) return false;
      hinter_exponent = false;
    } else if (c == '.') {
      if (punkt || hinter_exponent) return false;
      punkt = true;
    } else if (c == 'd' || c == 'D' || c == 'e' || c == 'E') {
      const char danach = i + 1 < text.size() ? text[i + 1] : '\0';
      if (!ziffer || !(danach == '+' || danach == '-' || IstZiffer(danach)) || exponent)
        return false;
      exponent = hinter_exponent = true;
      exponent_pos = i + 1;
    } else {
      return false;
    }
  }
  if (exponent && text.size() - exponent_pos > 3 && UnendlichGelesen(text)) return false;
  return true;
}

// A CSV value or name: in quotes, each quote doubled, where `immer` or
// where it holds a quote, comma, semicolon, tab or line break.
void HaengeCsvTextAn(std::string& ziel, std::string_view text, bool immer) {
  if (!immer && text.find_first_of("\",;\t\n\r") == std::string_view::npos) {
    ziel += text;
    return;
  }
  ziel += '"';
  for (const char c : text) {
    if (c == '"') ziel += '"';
    ziel += c;
  }
  ziel += '"';
}

// ---- Attribute names ----

std::string GeoJsonKopf(const GisAufbau& aufbau, std::string_view ebene) {
  std::string kopf = "{\n\"type\": \"FeatureCollection\",\n";
  if (!ebene.empty() && !GleichOhneFall(ebene, "OGRGeoJSON")) {
    kopf += "\"name\": \"";
    HaengeJsonAn(kopf, ebene, {true, true});
    kopf += "\",\n";
  }
  const std::string urn = aufbau.epsg == 4326
                              ? "urn:ogc:def:crs:OGC:1.3:CRS84"
                              : "urn:ogc:def:crs:EPSG::" + std::to_string(aufbau.epsg);
  kopf += "\"crs\": { \"type\": \"name\", \"properties\": { \"name\": \"" + urn + "\" } },\n";
  kopf += "\"features\": [\n";
  return kopf;
}

std::string CsvKopf(const std::vector<std::string>& namen) {
  std::string kopf = "X,Y";
  for (const std::string& name : namen) {
    kopf += ',';
    HaengeCsvTextAn(kopf, name, false);
  }
  // GDAL gives a file of a single attribute an empty second one.
  if (namen.size() == 1) kopf += ',';
  return kopf + kCsvZeilenende;
}

}  // namespace

bool IstGisText(Ausgabeformat format) {
  return format == Ausgabeformat::GeoJson || format == Ausgabeformat::Csv;
}

std::string GisTextEbene(const std::string& pfad) {
  const std::string stamm = pfad == "-" ? "" : std::filesystem::u8path(pfad).stem().u8string();
  return stamm.empty() ? "punkte" : stamm;
}

std::vector<std::string> GisTextNamen(Ausgabeformat format, const GisAufbau& aufbau) {
  std::vector<std::string> vergeben;
  if (format == Ausgabeformat::Csv) vergeben = {"X", "Y"};
  std::vector<std::string> namen;
  if (aufbau.mit_nummer) {
    vergeben.emplace_back("nr");
    namen.emplace_back("nr");
  }
  std::vector<std::string> felder;
  std::string puffer;
  for (const std::string& feld : aufbau.felder) felder.emplace_back(GisUtf8(feld, puffer));
  for (std::string& name : EindeutigeNamen(vergeben, felder)) namen.push_back(std::move(name));
  return namen;
}

GisText::GisText(Ausgabeformat format, const GisAufbau& aufbau, std::string_view ebene)
    : format_(format), mit_nummer_(aufbau.mit_nummer), stellen_(aufbau.meter ? 3 : 6) {
  const std::vector<std::string> namen = GisTextNamen(format, aufbau);
  attribute_ = namen.size();
  if (format == Ausgabeformat::Csv) {
    kopf_ = CsvKopf(namen);
  } else {
    kopf_ = GeoJsonKopf(aufbau, ebene);
    ende_ = "\n]\n}\n";
    trenner_ = ",\n";
    for (const std::string& name : namen) {
      std::string schluessel = " \"";
      HaengeJsonAn(schluessel, name, {});
      schluessel_.push_back(schluessel + "\": ");
    }
  }
  const std::vector<std::string_view> leer(attribute_);
  const GisPunkt ohne_texte{"0", "0", "", leer.data()};
  std::string satz;
  schreibe(&ohne_texte, 1, satz);
  satz_ohne_texte_ = satz.size();
}

void GisText::schreibe(const GisPunkt* punkte, std::size_t anzahl, std::string& text) const {
  // Room for the records at once: a block's text is reused, and grows to
  // twice what it needs where it doubles as it is filled.
  std::size_t umfang = anzahl * satz_ohne_texte_;
  for (std::size_t i = 0; i < anzahl; ++i) {
    umfang += punkte[i].laenge.size() + punkte[i].breite.size() + punkte[i].nummer.size();
    for (std::size_t k = 0; k < attribute_ - (mit_nummer_ ? 1 : 0); ++k)
      umfang += punkte[i].felder[k].size();
  }
  text.reserve(text.size() + umfang);
  for (std::size_t i = 0; i < anzahl; ++i) {
    if (format_ == Ausgabeformat::Csv)
      schreibe_csv(punkte[i], text);
    else
      schreibe_geojson(punkte[i], text);
  }
}

void GisText::schreibe_geojson(const GisPunkt& punkt, std::string& text) const {
  text += trenner_;
  text += "{ \"type\": \"Feature\", \"properties\": {";
  for (std::size_t i = 0; i < attribute_; ++i) {
    if (i > 0) text += ',';
    text += schluessel_[i];
    const bool nummer = mit_nummer_ && i == 0;
    HaengeJsonTextAn(text, nummer ? punkt.nummer : punkt.felder[i - (mit_nummer_ ? 1 : 0)]);
  }
  text += " }, \"geometry\": ";
  const std::optional<Koordinate> x = LiesKoordinate(punkt.laenge, stellen_);
  const std::optional<Koordinate> y = LiesKoordinate(punkt.breite, stellen_);
  if (!x || !y) {
    text += "null }";
    return;
  }
  text += "{ \"type\": \"Point\", \"coordinates\": [ ";
  HaengeGeoJsonZahlAn(text, *x, stellen_);
  text += ", ";
  HaengeGeoJsonZahlAn(text, *y, stellen_);
  text += " ] } }";
}

void GisText::schreibe_csv(const GisPunkt& punkt, std::string& text) const {
  const std::optional<Koordinate> x = LiesKoordinate(punkt.laenge, stellen_);
  const std::optional<Koordinate> y = LiesKoordinate(punkt.breite, stellen_);
  if (x && y)
    HaengeCsvPunktAn(text, *x, *y);
  else
    text += ',';
  bool leer = true;
  std::string puffer;
  for (std::size_t i = 0; i < attribute_; ++i) {
    text += ',';
    const bool nummer = mit_nummer_ && i == 0;
    const std::string_view wert =
        GisUtf8(nummer ? punkt.nummer : punkt.felder[i - (mit_nummer_ ? 1 : 0)], puffer);
    HaengeCsvTextAn(text, wert, IstCsvZahl(wert));
    leer = leer && wert.empty();
  }
  // GDAL gives a record of a single attribute, empty, an empty second one.
  if (attribute_ == 1 && leer) text += ',';
  text += kCsvZeilenende;
}

bool GisTextDatei::oeffne(const std::string& pfad, const GisText& text) {
  if (pfad == "-") {
    nimm(stdout, text);
    return true;
  }
  return datei_.oeffne(pfad) && beginne(text);
}

void GisTextDatei::nimm(std::FILE* strom, const GisText& text) {
  datei_.nimm(strom);
  beginne(text);
}

bool GisTextDatei::beginne(const GisText& text) {
  text_ = &text;
  erster_ = true;
  return datei_.schreibe(text.kopf().data(), text.kopf().size());
}

bool GisTextDatei::schreibe(std::string_view saetze) {
  if (erster_ && !saetze.empty()) {
    saetze.remove_prefix(text_->trenner());
    erster_ = false;
  }
  return datei_.schreibe(saetze.data(), saetze.size());
}

bool GisTextDatei::schliesse(bool uebernehmen) {
  if (text_ != nullptr) datei_.schreibe(text_->ende().data(), text_->ende().size());
  text_ = nullptr;
  return datei_.schliesse(uebernehmen);
}

}  // namespace zekomat
