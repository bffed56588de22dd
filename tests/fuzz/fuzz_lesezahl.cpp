// Number reading, degree texts and the per-point conversion on arbitrary
// bytes, each against an independent yardstick:
//   LeseZahl        the longest beginning of the form scanf's "%lf" takes,
//                   read by strtod;
//   LeseKoordinate  a text without a comma: a number where strtod reads a
//                   decimal number that only white space follows, with
//                   LeseZahl's bits; a text of the decimal comma form: strtod
//                   of its point form; any other comma: no number;
//   FormatiereGrad  snprintf "%.6f", for doubles made from the input bytes,
//                   and FormatiereMeter snprintf "%.3f";
//   Umrechnungen    the same points converted one by one with Umrechnung,
//                   the shape of the texts, and im_netz against the bands of
//                   the German grid.
// Any difference aborts.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "tests/sichtbar.h"

namespace {

using namespace zekomat;

bool IstLeerraum(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IstZiffer(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Falsch(const char* was, std::string_view eingabe, const std::string& ist,
                         const std::string& soll) {
  std::fprintf(stderr, "%s of \"%s\": %s, expected %s\n", was,
               Sichtbar(eingabe.substr(0, 200)).c_str(), ist.c_str(), soll.c_str());
  std::abort();
}

std::string Bits(std::optional<double> wert) {
  if (!wert) return "no number";
  char text[64];
  std::snprintf(text, sizeof text, "%a", *wert);
  return text;
}

// The number at the start of `text` as scanf "%lf" sees it: white space,
// one sign, digits with at most one point (one digit at least), an exponent
// only with a digit; that text read by strtod.
std::optional<double> Yardstick(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IstLeerraum(text[i])) ++i;
  const std::size_t anfang = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t ziffern = 0;
  for (; i < text.size() && IstZiffer(text[i]); ++i) ++ziffern;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && IstZiffer(text[i]); ++i) ++ziffern;
  if (ziffern == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && IstZiffer(text[e])) {
      while (e < text.size() && IstZiffer(text[e])) ++e;
      i = e;
    }
  }
  const std::string zahl(text.substr(anfang, i - anfang));
  return std::strtod(zahl.c_str(), nullptr);
}

void PruefeLeseZahl(std::string_view text) {
  const std::optional<double> ist = LeseZahl(text);
  const std::optional<double> soll = Yardstick(text);
  const bool gleich = ist.has_value() == soll.has_value() &&
                      (!ist || std::memcmp(&*ist, &*soll, sizeof(double)) == 0);
  if (!gleich) Falsch("LeseZahl", text, Bits(ist), Bits(soll));
}

std::string_view OhneRandleerraum(std::string_view text) {
  const auto kein_leerraum = [](char c) { return !IstLeerraum(c); };
  const auto anfang = std::find_if(text.begin(), text.end(), kein_leerraum);
  const auto ende = std::find_if(text.rbegin(), text.rend(), kein_leerraum).base();
  return anfang < ende ? text.substr(static_cast<std::size_t>(anfang - text.begin()),
                                     static_cast<std::size_t>(ende - anfang))
                       : std::string_view();
}

// [sign] digits, one comma, digits: every byte but the sign and the comma is a
// digit, and the comma is neither first nor last.
bool IstKommaform(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  const std::size_t komma = text.find(',');
  const auto ziffern = std::count_if(text.begin(), text.end(), IstZiffer);
  return komma != std::string_view::npos && komma > 0 && komma + 1 < text.size() &&
         static_cast<std::size_t>(ziffern) + 1 == text.size();
}

// A text without a comma: strtod from the first byte that is no white space;
// a number when LeseZahl reads one, strtod read it as a decimal number (no
// hexadecimal form, which LeseZahl reads as its leading 0), and nothing but
// white space follows.
std::optional<double> KoordinateOhneKomma(std::string_view text) {
  const std::optional<double> zahl = LeseZahl(text);
  const std::string kopie(text);  // strtod stops at a NUL byte, which is no white space
  const char* anfang = kopie.c_str();
  while (IstLeerraum(*anfang)) ++anfang;
  char* ende = nullptr;
  std::strtod(anfang, &ende);
  const std::string_view gelesen(anfang, static_cast<std::size_t>(ende - anfang));
  const std::string_view rest(ende, static_cast<std::size_t>(kopie.c_str() + kopie.size() - ende));
  const bool dezimal = gelesen.find_first_not_of("+-.0123456789eE") == std::string_view::npos;
  if (!zahl || !dezimal || !std::all_of(rest.begin(), rest.end(), IstLeerraum)) return std::nullopt;
  return zahl;
}

std::optional<double> KoordinateYardstick(std::string_view text) {
  if (text.find(',') == std::string_view::npos) return KoordinateOhneKomma(text);
  const std::string_view kern = OhneRandleerraum(text);
  if (!IstKommaform(kern)) return std::nullopt;
  std::string punktform(kern);
  std::replace(punktform.begin(), punktform.end(), ',', '.');
  return std::strtod(punktform.c_str(), nullptr);
}

void PruefeLeseKoordinate(std::string_view text) {
  const std::optional<double> ist = LeseKoordinate(text);
  const std::optional<double> soll = KoordinateYardstick(text);
  const bool gleich = ist.has_value() == soll.has_value() &&
                      (!ist || std::memcmp(&*ist, &*soll, sizeof(double)) == 0);
  if (!gleich) Falsch("LeseKoordinate", text, Bits(ist), Bits(soll));
}

// The German grid by its bands: a Rechtswert from 250 to 750 km into one of
// the zones 2 to 5, a Hochwert from 5,200 to 6,200 km.
bool ImDeutschenNetz(double rechtswert, double hochwert) {
  bool rechts = false;
  for (double zone = 2; zone <= 5; ++zone)
    rechts = rechts || (rechtswert >= zone * 1e6 + 250000 && rechtswert <= zone * 1e6 + 750000);
  return rechts && hochwert >= 5200000 && hochwert <= 6200000;
}

// A text of `formatiere` against snprintf with `stellen` decimals.
void PruefeFest(const char* name, bool (*formatiere)(double, Gradtext&), int stellen,
                double wert) {
  Gradtext text;
  const bool endlich = formatiere(wert, text);
  char soll[400];
  if (std::isfinite(wert))
    std::snprintf(soll, sizeof soll, "%.*f", stellen, wert);
  else
    std::strcpy(soll, "*");
  if (endlich != std::isfinite(wert) || text.laenge > sizeof text.zeichen ||
      text.sicht() != soll) {
    char bits[64];
    std::snprintf(bits, sizeof bits, "%a", wert);
    Falsch(name, bits, std::string(text.sicht()), soll);
  }
}

// The six-decimal degree text and the millimetre text of a value.
void PruefeGrad(double wert) {
  PruefeFest("FormatiereGrad", FormatiereGrad, 6, wert);
  PruefeFest("FormatiereMeter", FormatiereMeter, 3, wert);
}

// Doubles from eight bytes each: the bits as they are, and a mantissa with a
// small binary exponent, which lands in the range of degree values and on
// exact ties of half a millionth.
void PruefeGradAus(const std::uint8_t* daten, std::size_t groesse) {
  for (std::size_t i = 0; i + 8 <= groesse; i += 8) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, daten + i, sizeof bits);
    double wert = 0;
    std::memcpy(&wert, &bits, sizeof wert);
    PruefeGrad(wert);
    const double mantisse = static_cast<double>(bits >> 11);
    const int exponent = static_cast<int>(bits & 0x3F) - 60;
    const double klein = std::ldexp(mantisse, exponent);
    PruefeGrad((bits & 0x40) != 0 ? -klein : klein);
  }
}

// A degree text: "*", or an optional '-', digits, '.', six digits.
bool IstGradtext(std::string_view text) {
  if (text == "*") return true;
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  const std::size_t punkt = text.find('.');
  if (punkt == 0 || punkt == std::string_view::npos || text.size() - punkt != 7) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != punkt && !IstZiffer(text[i])) return false;
  return true;
}

// Up to eight texts from the input, cut at LF bytes: Rechtswert and Hochwert
// of up to four points, converted together and one by one onto each target.
void PruefeUmrechnung(std::string_view text) {
  std::vector<std::string_view> teile;
  while (teile.size() < 2 * kGruppe) {
    const std::size_t lf = text.find('\n');
    teile.push_back(text.substr(0, lf));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  if (teile.size() % 2 != 0) teile.push_back(std::string_view());
  const std::size_t anzahl = teile.size() / 2;
  std::string_view rechts[kGruppe];
  std::string_view hoch[kGruppe];
  for (std::size_t i = 0; i < anzahl; ++i) {
    rechts[i] = teile[2 * i];
    hoch[i] = teile[2 * i + 1];
  }

  const Ellipsoid* const ziele[] = {nullptr, &kWGS84, &kGRS80};
  for (const Ellipsoid* ziel : ziele) {
    Gradtext breiten[kGruppe];
    Gradtext laengen[kGruppe];
    bool gueltig[kGruppe];
    bool im_netz[kGruppe];
    Umrechnungen(rechts, hoch, anzahl, ziel, breiten, laengen, gueltig, im_netz);
    for (std::size_t i = 0; i < anzahl; ++i) {
      Gradtext breite;
      Gradtext laenge;
      const bool einzeln = Umrechnung(rechts[i], hoch[i], ziel, breite, laenge);
      const std::string eingabe = std::string(rechts[i]) + " | " + std::string(hoch[i]);
      const std::string ist = std::string(breiten[i].sicht()) + " " +
                              std::string(laengen[i].sicht()) + (gueltig[i] ? " ok" : " no");
      const std::string soll = std::string(breite.sicht()) + " " + std::string(laenge.sicht()) +
                               (einzeln ? " ok" : " no");
      if (ist != soll) Falsch("Umrechnungen", eingabe, ist, soll);
      const std::optional<double> x = LeseKoordinate(rechts[i]);
      const std::optional<double> y = LeseKoordinate(hoch[i]);
      const bool sterne = breite.sicht() == "*" && laenge.sicht() == "*";
      if (!IstGradtext(breite.sicht()) || !IstGradtext(laenge.sicht()) ||
          einzeln == sterne || (!(x && y) && einzeln))
        Falsch("Umrechnung", eingabe, soll, "two degree texts, or * * without a result");
      if (im_netz[i] != (x && y && ImDeutschenNetz(*x, *y)))
        Falsch("im_netz", eingabe, im_netz[i] ? "in the grid" : "outside", "the other");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view text(reinterpret_cast<const char*>(daten), groesse);
  PruefeLeseZahl(text);
  PruefeLeseKoordinate(text);
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos;
       lf = text.find('\n', lf + 1)) {
    PruefeLeseZahl(text.substr(lf + 1));
    PruefeLeseKoordinate(text.substr(lf + 1));
  }
  if (const std::optional<double> zahl = LeseZahl(text)) PruefeGrad(*zahl);
  PruefeGradAus(daten, groesse);
  PruefeUmrechnung(text);
  return 0;
}
