// The per-point conversion entry: coordinate texts in, degree texts out.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/core.h"

namespace zekomat {
namespace {

bool IstLeerraum(char c) {  // isspace of the "C" locale
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IstZiffer(char c) { return c >= '0' && c <= '9'; }

// Index behind the digits that start at i.
std::size_t UeberZiffern(std::string_view s, std::size_t i) {
  while (i < s.size() && IstZiffer(s[i])) ++i;
  return i;
}

const char kUngueltig[] = "*";

void SchreibeUngueltig(Gradtext& text) {
  text.zeichen[0] = kUngueltig[0];
  text.laenge = 1;
}

}  // namespace

std::optional<double> LeseZahl(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IstLeerraum(text[i])) ++i;
  // One sign at most; from_chars takes a '-' but no '+', so the number handed
  // to it starts behind a '+'.
  const bool plus = i < text.size() && text[i] == '+';
  if (plus) ++i;
  const std::size_t anfang = i;
  if (!plus && i < text.size() && text[i] == '-') ++i;

  // Mantissa: digits, optionally a point and more digits; one digit at least.
  std::size_t ende = UeberZiffern(text, i);
  bool hat_ziffer = ende > i;
  if (ende < text.size() && text[ende] == '.') {
    const std::size_t bruch_ende = UeberZiffern(text, ende + 1);
    hat_ziffer = hat_ziffer || bruch_ende > ende + 1;
    ende = bruch_ende;
  }
  if (!hat_ziffer) return std::nullopt;

  // Exponent, only where at least one digit follows "e" and its sign.
  if (ende < text.size() && (text[ende] == 'e' || text[ende] == 'E')) {
    std::size_t e = ende + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    const std::size_t e_ende = UeberZiffern(text, e);
    if (e_ende > e) ende = e_ende;
  }

  const char* erstes = text.data() + anfang;
  const char* letztes = text.data() + ende;
  double wert = 0;
  const auto [ptr, ec] =
      std::from_chars(erstes, letztes, wert, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Overflow and underflow give what strtod gives: +-HUGE_VAL or the
    // nearest tiny value.
    const std::string kopie(erstes, letztes);
    return std::strtod(kopie.c_str(), nullptr);
  }
  return wert;
}

bool FormatiereGrad(double grad, Gradtext& text) {
  if (!std::isfinite(grad)) {
    SchreibeUngueltig(text);
    return false;
  }
  const auto ergebnis =
      std::to_chars(text.zeichen, text.zeichen + sizeof text.zeichen, grad,
                    std::chars_format::fixed, 6);
  text.laenge = static_cast<std::size_t>(ergebnis.ptr - text.zeichen);
  return true;
}

bool Umrechnung(std::string_view rechtswert, std::string_view hochwert,
                const Ellipsoid* ziel, Gradtext& breite, Gradtext& laenge) {
  const std::optional<double> gk_rechts = LeseZahl(rechtswert);
  const std::optional<double> gk_hoch = LeseZahl(hochwert);
  if (gk_rechts && gk_hoch) {
    Geographisch punkt = GKInvers(*gk_rechts, *gk_hoch);
    if (ziel != nullptr) punkt = Datumsuebergang(punkt, *ziel);
    if (FormatiereGrad(punkt.breite, breite) &&
        FormatiereGrad(punkt.laenge, laenge))
      return true;
  }
  SchreibeUngueltig(breite);
  SchreibeUngueltig(laenge);
  return false;
}

}  // namespace zekomat
