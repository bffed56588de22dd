// Coordinate conversion core: the mathematics of one point.
//
//   GKInvers         Gauss-Krüger grid (Rechtswert, Hochwert in m, Bessel,
//                    3-degree zones) -> latitude, longitude on Bessel (degrees)
//   Datumsuebergang  Bessel latitude, longitude -> target ellipsoid, through
//                    geocentric cartesian coordinates and a 7-parameter
//                    similarity transformation
//   Umrechnung       the per-point entry: two coordinate texts in, the
//                    latitude and longitude texts ("%.6f") out
//   FormatiereMeter  the text of a grid coordinate in millimetres ("%.3f")
//   IstGkRechtswert, IstGkHochwert
//                    whether a coordinate lies in the German grid
//
// Pure functions: no state, no I/O, no allocation. Every formula keeps the
// prescribed order of operations so that results are bit-reproducible; the
// library must be built with -ffp-contract=off and without -ffast-math.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zekomat {

// Latitude and longitude in decimal degrees, positive north and east.
struct Geographisch {
  double breite;
  double laenge;
};

// An ellipsoid of revolution: semi-major axis a in metres and first
// eccentricity squared e2.
struct Ellipsoid {
  double a;
  double e2;
};

extern const Ellipsoid kBessel;
extern const Ellipsoid kWGS84;
extern const Ellipsoid kGRS80;

// An angle in radians (Geographisch holds degrees).
using Radiant = double;

// Footpoint latitude (Fußpunktbreite) for a Hochwert in metres: the
// latitude whose meridian arc length equals the Hochwert.
Radiant Fusspunktbreite(double gk_hochwert_m);

// Gauss-Krüger inverse on the Bessel ellipsoid: latitude and longitude in
// degrees. The zone number is the millions of the Rechtswert; no argument
// is range-checked.
Geographisch GKInvers(double gk_rechtswert_m, double gk_hochwert_m);

// The German Gauss-Krüger grid. A Rechtswert belongs to it when its zone
// (the millions, floor(R / 1e6)) is 2, 3, 4 or 5 and it lies at most 250 km
// from the zone's central meridian (Rechtswert zone * 1e6 + 500000); a
// Hochwert when it lies from 5,200,000 to 6,200,000 m. NaN and infinity
// belong to neither.
bool IstGkRechtswert(double rechtswert_m);
bool IstGkHochwert(double hochwert_m);

// Carries a Bessel point (height 0) to the target ellipsoid.
Geographisch Datumsuebergang(Geographisch bessel, const Ellipsoid& ziel);

// Points converted together, at most: their latitude iterations run side by
// side, which keeps the processor busy while one of them waits for its sine
// or arc tangent. Every point's result is exactly its own.
constexpr std::size_t kGruppe = 4;

// Datumsuebergang for `anzahl` (at most kGruppe) points at once.
void Datumsuebergaenge(const Geographisch* bessel, std::size_t anzahl, const Ellipsoid& ziel,
                       Geographisch* ergebnis);

// Whether two texts are the same but for the letter case of A to Z, as
// names given on the command line are taken.
bool GleichOhneFall(std::string_view a, std::string_view b);

// Reads a number as scanf's "%lf" does in the "C" locale: leading white space
// is skipped, then the longest beginning of the form [sign] digits [. digits]
// [e|E [sign] digits] is the value; the rest is ignored. "inf", "nan" and
// hexadecimal forms are no numbers. Empty when no number stands at the start.
std::optional<double> LeseZahl(std::string_view text);

// Reads a coordinate field: after the white space at both ends is skipped,
// the text must be one number as LeseZahl reads it, with nothing behind it,
// and then gives LeseZahl's value. A German decimal comma is taken as well:
// [sign] digits, one comma, digits (no point, no exponent) gives exactly the
// value of the text with a point in its place. Empty for any other text,
// e.g. "25062oo.412", "2506200.412m", "1,", "1.000,5" or "1,5e3".
std::optional<double> LeseKoordinate(std::string_view text);

// Room for "%.6f" (or "%.3f") of any finite double: sign, 309 integer
// digits, the point, six decimals.
struct Gradtext {
  char zeichen[320];
  std::size_t laenge = 0;
  std::string_view sicht() const { return {zeichen, laenge}; }
};

// Writes a value in decimal degrees as "%.6f" does (fixed point, six
// decimals, rounded); a value that is not finite is written as "*".
// Returns false for a value that is not finite.
bool FormatiereGrad(double grad, Gradtext& text);

// Writes a grid coordinate in metres as "%.3f" does (fixed point, three
// decimals: millimetres, rounded); a value that is not finite is written as
// "*". Returns false for a value that is not finite.
bool FormatiereMeter(double meter, Gradtext& text);

// Writes an easting of UTM zone `zone` with the zone number in front
// (Zonenkennung): zone * 1,000,000 m plus the easting as FormatiereMeter
// rounds it, added in decimal, so that the text is the zone's digits in
// front of FormatiereMeter's for an easting of 0 to 999,999.999 m
// (32512345.678 for 512345.678), and 32872194.120 for -127805.880 in zone
// 33. "*" and false for a value that is not finite.
bool FormatiereOstwertMitZone(double ost, int zone, Gradtext& text);

// The per-point conversion. `ziel` is the selected target ellipsoid, or null
// when none is selected: the result then stays on Bessel. A point whose
// Rechtswert or Hochwert text is no number for LeseKoordinate, or whose result
// is not finite, yields "*" and "*" and the result false.
bool Umrechnung(std::string_view rechtswert, std::string_view hochwert,
                const Ellipsoid* ziel, Gradtext& breite, Gradtext& laenge);

// Umrechnung for `anzahl` (at most kGruppe) points at once; gueltig[i] is
// what Umrechnung would return for point i. Where `im_netz` is not null,
// im_netz[i] tells whether both texts of point i were read as numbers and
// lie in the German grid (IstGkRechtswert and IstGkHochwert); where `lagen`
// is not null, lagen[i] is the latitude and longitude that the texts of
// point i give (NaN where it gives none).
void Umrechnungen(const std::string_view* rechtswerte, const std::string_view* hochwerte,
                  std::size_t anzahl, const Ellipsoid* ziel, Gradtext* breiten,
                  Gradtext* laengen, bool* gueltig, bool* im_netz = nullptr,
                  Geographisch* lagen = nullptr);

}  // namespace zekomat
