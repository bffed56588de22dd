// Gauss-Krüger inverse on the Bessel ellipsoid (DHDN, 3-degree zones), and
// the bounds of the German grid.
//
// Two stages, as in the classical hand computation:
//  1. The footpoint latitude phi_f: the latitude on the central meridian
//     whose meridian arc from the equator equals the Hochwert. It comes from
//     a series in sigma = Hochwert / (Bessel meridian quadrant), the inverse
//     of the Bessel meridian arc series rearranged as a polynomial in sigma^2:
//       phi_f["] = A sigma (1 + F1 sigma^2 + F2 sigma^4 + ... + F5 sigma^10),
//     with A in arc seconds. A is a little more than 324000" (90 degrees):
//     the polynomial takes the sum back to 90 degrees at the pole, where
//     the truncated series gives 90.0039 degrees.
//  2. Latitude and longitude from phi_f by the classical expansions in
//     y = (distance from the central meridian) / N_f, N_f the radius of
//     curvature in the prime vertical at phi_f: latitude to the fourth and
//     longitude to the fifth order in y, with t = tan phi_f and
//     eta^2 = e'^2 cos^2 phi_f.
//
// Accuracy: compared with a rigorous inverse transverse Mercator on the
// same ellipsoid (PROJ's tmerc), the footpoint series and its truncated
// expansions are 0.4 m off in the south of Germany and up to 2.1 m in the
// north, almost all of it in latitude. Against the official DHDN -> ETRS89
// transformation the whole classical route is judged in the README
// ("Genauigkeit"). The series stays as it is: stored BL files rely on its
// numbers.
//
// Sums run left to right and powers are built by repeated multiplication
// from the left, exactly as written here, so that every result is
// reproducible to the bit.
#include "core/core.h"

#include <cmath>

namespace zekomat {
namespace {

// Length of the Bessel meridian quadrant (equator to pole), m.
constexpr double kMeridianquadrant = 10000855.7646;
// Footpoint latitude series: the leading coefficient A in arc seconds, then
// the dimensionless coefficients F1 to F5 of sigma^2, sigma^4, ..., sigma^10.
constexpr double kFusspunktA = 325632.08677;
constexpr double kF1 = -0.00831729565;
constexpr double kF2 = 0.00424914906;
constexpr double kF3 = -0.00113566119;
constexpr double kF4 = 0.00022976983;
constexpr double kF5 = 5.62025e-06;
// Derived from the Bessel ellipsoid (a = 6377397.155 m, e^2 = 0.0066743722):
// the second eccentricity squared e'^2 = e^2 / (1 - e^2), and the polar
// radius of curvature c = a / sqrt(1 - e^2), m, so that the radius of
// curvature in the prime vertical is N = c / sqrt(1 + eta^2).
constexpr double kZweiteExzentrizitaet2 = 0.0067192188;
constexpr double kPolkruemmungsradius = 6398786.849;

constexpr double kBogensekundenProGrad = 3600;
constexpr double kMeterProZonenziffer = 1000000;
constexpr double kFalscherOstwert = 500000;  // false easting of every zone, m
constexpr double kGradProZone = 3;

// The German grid: zones 2 to 5 (central meridians 6 to 15 degrees east),
// at most 250 km either side of the central meridian, and the Hochwerte
// from south of the Alps to north of the coast.
constexpr double kErsteDeutscheZone = 2;
constexpr double kLetzteDeutscheZone = 5;
constexpr double kGroessterMeridianabstand = 250000;  // m
constexpr double kKleinsterDeutscherHochwert = 5200000;  // m
constexpr double kGroessterDeutscherHochwert = 6200000;  // m

// Degrees per radian, from pi = 4 atan(1) computed at run time.
double GradProRadiant() { return 180 / (4 * std::atan(1.0)); }

// Zone from the millions of the Rechtswert (floor, also below zero).
double Zone(double gk_rechtswert_m) { return std::floor(gk_rechtswert_m / kMeterProZonenziffer); }

// Distance from the zone's central meridian, m, positive east.
double Meridianabstand(double gk_rechtswert_m, double zone) {
  return gk_rechtswert_m - zone * kMeterProZonenziffer - kFalscherOstwert;
}

}  // namespace

Radiant Fusspunktbreite(double gk_hochwert_m) {
  const double rho = GradProRadiant();
  const double sigma = gk_hochwert_m / kMeridianquadrant;
  const double q = sigma * sigma;
  const double p = ((((kF5 * q + kF4) * q + kF3) * q + kF2) * q + kF1) * q + 1;
  const double breite_bogensekunden = (sigma * kFusspunktA) * p;
  return breite_bogensekunden / (kBogensekundenProGrad * rho);
}

Geographisch GKInvers(double gk_rechtswert_m, double gk_hochwert_m) {
  const double rho = GradProRadiant();

  // Quantities at the footpoint latitude.
  const Radiant phi_f = Fusspunktbreite(gk_hochwert_m);
  const double cf = std::cos(phi_f);
  const double eta2 = cf * cf * kZweiteExzentrizitaet2;
  const double n = kPolkruemmungsradius / std::sqrt(1 + eta2);
  const double t = std::tan(phi_f);

  // The easting from the zone's central meridian reduced by N.
  const double zone = Zone(gk_rechtswert_m);
  const double y = Meridianabstand(gk_rechtswert_m, zone) / n;

  const double y2 = y * y;
  const double y3 = y2 * y;
  const double y4 = y3 * y;
  const double y5 = y4 * y;

  // Latitude: phi_f - y^2 t (1 + eta^2) / 2
  //                 + y^4 t (5 + 3t^2 + 6eta^2 - 6eta^2 t^2) / 24
  const double term2 = y2 * t * (1 + eta2) / 2;
  const double klammer4 =
      ((3 * t) * t + 5) + 6 * eta2 - ((6 * eta2) * t) * t;
  const double term4 = y4 * t * klammer4 / 24;
  const double breite = (phi_f - term2 + term4) * rho;

  // Longitude difference: y - y^3 (2t^2 + 1 + eta^2) / 6
  //                         + y^5 (28t^2 + 5 + 24t^4) / 120
  const double klammer3 = (2 * t) * t + 1 + eta2;
  const double klammer5 = (28 * t) * t + 5 + (((24 * t) * t) * t) * t;
  const double l = y - y3 * klammer3 / 6 + y5 * klammer5 / 120;
  const double laenge = kGradProZone * zone + (l * rho) / cf;

  return {breite, laenge};
}

bool IstGkRechtswert(double rechtswert_m) {
  const double zone = Zone(rechtswert_m);
  // The comparisons are false for NaN and infinity as well.
  return zone >= kErsteDeutscheZone && zone <= kLetzteDeutscheZone &&
         std::fabs(Meridianabstand(rechtswert_m, zone)) <= kGroessterMeridianabstand;
}

bool IstGkHochwert(double hochwert_m) {
  return hochwert_m >= kKleinsterDeutscherHochwert && hochwert_m <= kGroessterDeutscherHochwert;
}

}  // namespace zekomat
