// The per-point conversion entry: coordinate texts in, degree texts out.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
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


const char kUngueltig[] = "*";

void SchreibeUngueltig(Gradtext& text) {
  text.zeichen[0] = kUngueltig[0];
  text.laenge = 1;
}

constexpr std::uint64_t kSkalen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The units of the last of `stellen` decimals (1 to 6) in a finite value
// `betrag` >= 0 below 2^63 units and below 2^52, by exact integer
// arithmetic: the value is m * 2^e, so its units are m * 10^stellen * 2^e,
// rounded to the nearest integer and to even on a tie, as printf rounds.
// None for larger values. A template, so that the scale is a constant.
template <int stellen>
std::optional<std::uint64_t> Einheiten(double betrag) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 u128;
  constexpr std::uint64_t skala = kSkalen[stellen];
  if (!(betrag < 9.2e18 / static_cast<double>(skala) && betrag < 4.5e15)) return std::nullopt;
  // betrag = mantisse / 2^verschiebung, from the bits of the double; a
  // subnormal value is far below half a unit.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &betrag, sizeof bits);
  const int exponent_bits = static_cast<int>(bits >> 52);
  const std::uint64_t mantisse = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int verschiebung = exponent_bits == 0 ? 1075 : 1075 - exponent_bits;  // at least 1 here
  const u128 zaehler = static_cast<u128>(mantisse) * skala;
  std::uint64_t einheiten = 0;
  if (verschiebung < 74) {  // else the value is below half a unit
    const u128 ganz = zaehler >> verschiebung;
    const u128 rest = zaehler - (ganz << verschiebung);
    const u128 haelfte = static_cast<u128>(1) << (verschiebung - 1);
    einheiten = static_cast<std::uint64_t>(ganz);
    if (rest > haelfte || (rest == haelfte && (einheiten & 1) != 0)) ++einheiten;
  }
  return einheiten;
#else
  (void)betrag;
  return std::nullopt;
#endif
}

// Writes `einheiten` units of the last of `stellen` decimals as "%.<stellen>f"
// does, with a minus sign in front where `negativ`.
template <int stellen>
void SchreibeEinheiten(std::uint64_t einheiten, bool negativ, Gradtext& text) {
  constexpr std::uint64_t skala = kSkalen[stellen];
  char* p = text.zeichen;
  if (negativ) *p++ = '-';
  const auto ergebnis = std::to_chars(p, text.zeichen + sizeof text.zeichen, einheiten / skala);
  p = ergebnis.ptr;
  *p++ = '.';
  std::uint64_t nachkomma = einheiten % skala;
  for (int i = stellen - 1; i >= 0; --i, nachkomma /= 10)
    p[i] = static_cast<char>('0' + nachkomma % 10);
  text.laenge = static_cast<std::size_t>(p + stellen - text.zeichen);
}

// "%.<stellen>f" of `wert` (stellen 1 to 6): by integer arithmetic where
// that takes it, else correctly rounded from the double's exact value by
// to_chars, as glibc's printf; "*" and false for a value that is not finite.
template <int stellen>
bool SchreibeFest(double wert, Gradtext& text) {
  if (!std::isfinite(wert)) {
    SchreibeUngueltig(text);
    return false;
  }
  if (const std::optional<std::uint64_t> einheiten = Einheiten<stellen>(std::fabs(wert))) {
    SchreibeEinheiten<stellen>(*einheiten, std::signbit(wert), text);
    return true;
  }
  const auto ergebnis = std::to_chars(text.zeichen, text.zeichen + sizeof text.zeichen, wert,
                                      std::chars_format::fixed, stellen);
  text.laenge = static_cast<std::size_t>(ergebnis.ptr - text.zeichen);
  return true;
}

// The number at the start of `text` as LeseZahl reads it, and where it ends:
// `ende` points behind its last character (to the start when there is none).
struct Zahlanfang {
  std::optional<double> wert;
  const char* ende;
};

Zahlanfang LeseZahlanfang(std::string_view text) {
  constexpr std::uint64_t kGenau = std::uint64_t{1} << 53;
  static constexpr double kZehnhoch[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = text.data();
  const char* const ende = p + text.size();
  while (p < ende && IstLeerraum(*p)) ++p;
  // One sign at most; from_chars takes a '-' but no '+'.
  const char* const anfang = p < ende && *p == '+' ? p + 1 : p;
  const bool negativ = p < ende && *p == '-';
  p = anfang + (negativ ? 1 : 0);

  // Mantissa: digits, optionally a point and more digits; one digit at least.
  // Its digits, read as an integer of at most 2^53, and a power of ten of at
  // most 22 are exact doubles, so their quotient is the correctly rounded
  // value, as from_chars would give it.
  std::uint64_t ziffern = 0;
  bool genau = true;
  int stellen = 0;
  int nachkomma = 0;
  const auto lies_ziffern = [&](int& zaehler) {
    for (; p < ende && IstZiffer(*p); ++p, ++zaehler) {
      genau = genau && ziffern <= (kGenau - 9) / 10;
      if (genau) ziffern = ziffern * 10 + static_cast<std::uint64_t>(*p - '0');
    }
  };
  lies_ziffern(stellen);
  if (p < ende && *p == '.') {
    ++p;
    lies_ziffern(nachkomma);
  }
  if (stellen + nachkomma == 0) return {std::nullopt, text.data()};

  // Exponent, only where at least one digit follows "e" and its sign.
  bool exponent = false;
  if (p < ende && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e < ende && (*e == '+' || *e == '-')) ++e;
    const char* e_ende = e;
    while (e_ende < ende && IstZiffer(*e_ende)) ++e_ende;
    exponent = e_ende > e;
    if (exponent) p = e_ende;
  }
  if (genau && !exponent && nachkomma <= 22) {
    const double betrag = static_cast<double>(ziffern) / kZehnhoch[nachkomma];
    return {negativ ? -betrag : betrag, p};
  }

  double wert = 0;
  const auto [ptr, ec] = std::from_chars(anfang, p, wert, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Overflow and underflow give what strtod gives: +-HUGE_VAL or the
    // nearest tiny value.
    const std::string kopie(anfang, p);
    return {std::strtod(kopie.c_str(), nullptr), p};
  }
  return {wert, p};
}

// A text without the white space at its ends.
std::string_view OhneRandleerraum(std::string_view text) {
  while (!text.empty() && IstLeerraum(text.front())) text.remove_prefix(1);
  while (!text.empty() && IstLeerraum(text.back())) text.remove_suffix(1);
  return text;
}

// The decimal comma form: [sign] digits, the comma at `komma`, digits.
bool IstDezimalkomma(std::string_view text, std::size_t komma) {
  const std::size_t erste_ziffer = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const auto nur_ziffern = [](std::string_view teil) {
    return !teil.empty() && std::all_of(teil.begin(), teil.end(), IstZiffer);
  };
  return nur_ziffern(text.substr(erste_ziffer, komma - erste_ziffer)) &&
         nur_ziffern(text.substr(komma + 1));
}

}  // namespace

std::optional<double> LeseZahl(std::string_view text) { return LeseZahlanfang(text).wert; }

std::optional<double> LeseKoordinate(std::string_view text) {
  text = OhneRandleerraum(text);
  const Zahlanfang zahl = LeseZahlanfang(text);
  if (zahl.ende == text.data() + text.size()) return zahl.wert;  // none for an empty text
  // Otherwise only a decimal comma where the reading stopped leaves a number.
  if (*zahl.ende != ',') return std::nullopt;
  const std::size_t komma = static_cast<std::size_t>(zahl.ende - text.data());
  if (!IstDezimalkomma(text, komma)) return std::nullopt;
  // The same number with a point: the same reading and the same bits.
  std::string mit_punkt(text);
  mit_punkt[komma] = '.';
  return LeseZahl(mit_punkt);
}

bool FormatiereGrad(double grad, Gradtext& text) {
  return SchreibeFest<6>(grad, text);
}

bool FormatiereMeter(double meter, Gradtext& text) {
  return SchreibeFest<3>(meter, text);
}

bool FormatiereOstwertMitZone(double ost, int zone, Gradtext& text) {
  constexpr std::int64_t kMillimeterProZone = 1000000000;
  const std::optional<std::uint64_t> betrag = Einheiten<3>(std::fabs(ost));
  // Not finite, or beyond 2^52 m, where the zone's millions are lost in the
  // double anyway.
  if (!betrag) return SchreibeFest<3>(ost + zone * 1e6, text);
  const auto millimeter = static_cast<std::int64_t>(*betrag);
  const std::int64_t summe =
      zone * kMillimeterProZone + (std::signbit(ost) ? -millimeter : millimeter);
  SchreibeEinheiten<3>(static_cast<std::uint64_t>(summe < 0 ? -summe : summe), summe < 0, text);
  return true;
}

void Umrechnungen(const std::string_view* rechtswerte, const std::string_view* hochwerte,
                  std::size_t anzahl, const Ellipsoid* ziel, Gradtext* breiten,
                  Gradtext* laengen, bool* gueltig, bool* im_netz, Geographisch* lagen) {
  // The points with numbers, on Bessel, then carried to the target together.
  Geographisch punkte[kGruppe]{};
  std::size_t mit_zahlen[kGruppe];
  std::size_t n = 0;
  for (std::size_t i = 0; i < anzahl; ++i) {
    const std::optional<double> gk_rechts = LeseKoordinate(rechtswerte[i]);
    const std::optional<double> gk_hoch = LeseKoordinate(hochwerte[i]);
    gueltig[i] = gk_rechts && gk_hoch;
    if (im_netz != nullptr)
      im_netz[i] = gueltig[i] && IstGkRechtswert(*gk_rechts) && IstGkHochwert(*gk_hoch);
    if (gueltig[i]) {
      punkte[n] = GKInvers(*gk_rechts, *gk_hoch);
      mit_zahlen[n++] = i;
    }
  }
  if (ziel != nullptr) Datumsuebergaenge(punkte, n, *ziel, punkte);
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t i = mit_zahlen[j];
    gueltig[i] = FormatiereGrad(punkte[j].breite, breiten[i]) &&
                 FormatiereGrad(punkte[j].laenge, laengen[i]);
    if (lagen != nullptr) lagen[i] = punkte[j];
  }
  for (std::size_t i = 0; i < anzahl; ++i) {
    if (gueltig[i]) continue;
    SchreibeUngueltig(breiten[i]);
    SchreibeUngueltig(laengen[i]);
    if (lagen != nullptr) lagen[i] = {NAN, NAN};
  }
}

bool Umrechnung(std::string_view rechtswert, std::string_view hochwert,
                const Ellipsoid* ziel, Gradtext& breite, Gradtext& laenge) {
  bool gueltig = false;
  Umrechnungen(&rechtswert, &hochwert, 1, ziel, &breite, &laenge, &gueltig);
  return gueltig;
}

}  // namespace zekomat
