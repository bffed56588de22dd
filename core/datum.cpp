// Datum shift from the Bessel ellipsoid (DHDN) to WGS84 or GRS80.
//
// Three stages: Bessel geographic coordinates at height 0 to geocentric
// cartesian coordinates; a 7-parameter similarity transformation (scale on
// the diagonal only); cartesian coordinates back to geographic coordinates on
// the target ellipsoid, the latitude by fixed-point iteration.
#include "core/core.h"

#include <cmath>

namespace zekomat {

const Ellipsoid kBessel{6377397.155, 0.006674372229629428};
const Ellipsoid kWGS84{6378137, 0.0066943799};
const Ellipsoid kGRS80{6378137, 0.0066943800229};

namespace {

// The one parameter set of the similarity transformation.
constexpr double kDx = 591.28;  // translations, m
constexpr double kDy = 81.35;
constexpr double kDz = 396.39;
constexpr double kRx = -7.16069806998785e-06;  // rotations, radians
constexpr double kRy = 3.56822869296619e-07;
constexpr double kRz = 7.06858347057704e-06;
constexpr double kS = 9.82e-06;  // scale difference: the factor is 1 + s

// The latitude iteration stops once two passes differ by less than this, rad.
constexpr double kBreitenToleranz = 1e-15;

struct Kartesisch {
  double x, y, z;  // geocentric, m
};

// Radius of curvature in the prime vertical, N = a / sqrt(1 - e2 sin^2 phi).
double Querkruemmungsradius(const Ellipsoid& e, double sin_phi) {
  return e.a / std::sqrt(1 - sin_phi * (sin_phi * e.e2));
}

Kartesisch GeographischZuKartesisch(double phi, double lambda,
                                    const Ellipsoid& e) {
  const double sin_phi = std::sin(phi);
  const double n = Querkruemmungsradius(e, sin_phi);
  return {std::cos(lambda) * (std::cos(phi) * n),
          std::sin(lambda) * (std::cos(phi) * n),
          sin_phi * ((1 - e.e2) * n)};
}

Kartesisch Aehnlichkeitstransformation(const Kartesisch& p) {
  const double m = 1 + kS;
  return {m * p.x + kRz * p.y - kRy * p.z + kDx,
          -kRz * p.x + m * p.y + kRx * p.z + kDy,
          kRy * p.x - kRx * p.y + m * p.z + kDz};
}

// Longitude from the one-argument arc tangent of Y/X, brought into the right
// half of the circle where X < 0.
double Laenge(const Kartesisch& p, double pi) {
  const double lambda = std::atan(p.y / p.x);
  if (p.x < 0) return p.y >= 0 ? lambda + pi : lambda - pi;
  return lambda;
}

// Latitude on the target ellipsoid by fixed-point iteration, starting from
// the geocentric latitude; no height is computed.
double Breite(const Kartesisch& p, const Ellipsoid& ziel) {
  const double abstand_polachse = std::sqrt(p.x * p.x + p.y * p.y);
  double phi = std::atan(p.z / abstand_polachse);
  for (;;) {
    const double vorher = phi;
    const double sin_phi = std::sin(vorher);
    const double n = Querkruemmungsradius(ziel, sin_phi);
    phi = std::atan((sin_phi * (ziel.e2 * n) + p.z) / abstand_polachse);
    // A NaN difference ends the iteration as well.
    if (!(std::fabs(phi - vorher) >= kBreitenToleranz)) return phi;
  }
}

}  // namespace

Geographisch Datumsuebergang(Geographisch bessel, const Ellipsoid& ziel) {
  const double pi = 4 * std::atan(1.0);
  const double phi = (bessel.breite / 180) * pi;
  const double lambda = (bessel.laenge / 180) * pi;
  const Kartesisch ziel_xyz =
      Aehnlichkeitstransformation(GeographischZuKartesisch(phi, lambda, kBessel));
  const double lambda_ziel = Laenge(ziel_xyz, pi);
  const double phi_ziel = Breite(ziel_xyz, ziel);
  return {(phi_ziel / pi) * 180, (lambda_ziel / pi) * 180};
}

}  // namespace zekomat
