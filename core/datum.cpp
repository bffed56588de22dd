// Datum shift from the Bessel ellipsoid (DHDN) to WGS84 or GRS80.
//
// Three stages: Bessel geographic coordinates at height 0 to geocentric
// cartesian coordinates; a 7-parameter similarity transformation (scale on
// the diagonal only); cartesian coordinates back to geographic coordinates on
// the target ellipsoid, the latitude by fixed-point iteration.
//
// One parameter set serves the whole of Germany. Together with the
// footpoint series, it is about half a metre from the official
// transformation (correction grid BeTA2007) in the south-west and grows
// towards the north and east, to 5 to 7 m on the coast and 10 m in the
// north-eastern corner; the README ("Genauigkeit") gives the figures. The set stays as it is: stored BL
// files rely on its numbers.
#include "core/core.h"

#include <cmath>

namespace zekomat {

const Ellipsoid kBessel{6377397.155, 0.006674372229629428};
const Ellipsoid kWGS84{6378137, 0.0066943799};
const Ellipsoid kGRS80{6378137, 0.0066943800229};

namespace {

// The one parameter set of the similarity transformation, DHDN -> target.
constexpr double kDx = 591.28;  // translations, m
constexpr double kDy = 81.35;
constexpr double kDz = 396.39;
// Rotations about the X, Y and Z axes in radians: -1.477", 0.0736", 1.458".
constexpr double kRx = -7.16069806998785e-06;
constexpr double kRy = 3.56822869296619e-07;
constexpr double kRz = 7.06858347057704e-06;
constexpr double kS = 9.82e-06;  // scale difference (9.82 ppm): the factor is 1 + s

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

// X' = T + (1 + s) R X in the coordinate-frame form (EPSG method 9607),
// with the small-angle rotation matrix
//       |  1   rz  -ry |
//   R = | -rz   1   rx |
//       |  ry  -rx   1 |
// A positive angle turns the coordinate frame anticlockwise about its axis,
// seen from the positive end towards the origin (the point turns the other
// way); in the position-vector form (EPSG 9606) the same set has the
// opposite signs. Products of s with an angle are below a millimetre and
// left out: the scale stands on the diagonal only.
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

// Latitudes on the target ellipsoid by fixed-point iteration, starting from
// the geocentric latitude; no height is computed. The iterations of the
// points run in step, each until its own difference is below the tolerance:
// while one waits for its sine or arc tangent, the processor works on the
// others. Each point's passes are exactly those of its own iteration.
void Breiten(const Kartesisch* p, std::size_t anzahl, const Ellipsoid& ziel, double* phi) {
  double abstand_polachse[kGruppe];
  bool fertig[kGruppe];
  for (std::size_t i = 0; i < anzahl; ++i) {
    abstand_polachse[i] = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
    phi[i] = std::atan(p[i].z / abstand_polachse[i]);
    fertig[i] = false;
  }
  for (std::size_t offen = anzahl; offen > 0;) {
    for (std::size_t i = 0; i < anzahl; ++i) {
      if (fertig[i]) continue;
      const double vorher = phi[i];
      const double sin_phi = std::sin(vorher);
      const double n = Querkruemmungsradius(ziel, sin_phi);
      phi[i] = std::atan((sin_phi * (ziel.e2 * n) + p[i].z) / abstand_polachse[i]);
      // A NaN difference ends the iteration as well.
      if (!(std::fabs(phi[i] - vorher) >= kBreitenToleranz)) {
        fertig[i] = true;
        --offen;
      }
    }
  }
}

}  // namespace

void Datumsuebergaenge(const Geographisch* bessel, std::size_t anzahl, const Ellipsoid& ziel,
                       Geographisch* ergebnis) {
  const double pi = 4 * std::atan(1.0);
  Kartesisch ziel_xyz[kGruppe];
  double lambda_ziel[kGruppe];
  double phi_ziel[kGruppe];
  for (std::size_t i = 0; i < anzahl; ++i) {
    const double phi = (bessel[i].breite / 180) * pi;
    const double lambda = (bessel[i].laenge / 180) * pi;
    ziel_xyz[i] = Aehnlichkeitstransformation(GeographischZuKartesisch(phi, lambda, kBessel));
    lambda_ziel[i] = Laenge(ziel_xyz[i], pi);
  }
  Breiten(ziel_xyz, anzahl, ziel, phi_ziel);
  for (std::size_t i = 0; i < anzahl; ++i)
    ergebnis[i] = {(phi_ziel[i] / pi) * 180, (lambda_ziel[i] / pi) * 180};
}

Geographisch Datumsuebergang(Geographisch bessel, const Ellipsoid& ziel) {
  Geographisch ergebnis;
  Datumsuebergaenge(&bessel, 1, ziel, &ergebnis);
  return ergebnis;
}

}  // namespace zekomat
