// Whether a point lies in Germany or at most 25 km outside its border:
// known places, the raster against the exact answer from the whole outline,
// and inputs that are no coordinates. The borders between the states: where
// they run, that they close around the city states and meet one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "gebiet/deutschland.h"
#include "gebiet/umriss.h"

namespace zekomat {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Kilometres of a degree of latitude on the sphere of 6371 km.
constexpr double kKmProGrad = 6371 * kPi / 180;

struct Ort {
  const char* name;
  double laenge;
  double breite;
  bool nahe;
};

// The distances in the comments were measured on the outline of
// res/deutschland.txt independently of the library: great circles on the
// sphere of 6371 km to the segments cut into pieces of 50 m.
TEST(LiegtBeiDeutschland, KnownPlaces) {
  const Ort orte[] = {
      // In Germany, or at the border as the 1:10m outline draws it.
      {"Berlin", 13.405, 52.52, true},     // inside, 60.5 km from the border
      {"Muenchen", 11.576, 48.137, true},  // inside, 60.9 km
      {"Dresden", 13.74, 51.05, true},     // inside, 31.6 km
      {"Helgoland", 7.885, 54.18, true},   // 0.7 km outside the island's coarse ring
      {"Sylt", 8.31, 54.91, true},         // Westerland, inside, 0.9 km
      {"Ruegen", 13.43, 54.42, true},      // Bergen, inside, 7.7 km
      {"Konstanz", 9.175, 47.66, true},    // 1.1 km outside, in the lake
      {"Aachen", 6.08, 50.776, true},      // inside, 6.1 km
      {"Goerlitz", 14.99, 51.155, true},   // 0.6 km outside, across the Neisse
      {"Passau", 13.46, 48.574, true},     // 0.1 km outside
      {"Flensburg", 9.44, 54.78, true},    // inside, 3.2 km
      {"Oberstdorf", 10.28, 47.41, true},  // inside, 6.9 km
      // Outside, at most 25 km from the border.
      {"Basel", 7.59, 47.56, true},              // 1.5 km
      {"Strasbourg", 7.75, 48.58, true},         // 3.9 km
      {"Salzburg", 13.04, 47.80, true},          // 5.9 km
      {"Szczecin", 14.55, 53.43, true},          // 12.4 km
      {"Venlo", 6.17, 51.37, true},              // 2.0 km
      {"Zuerich", 8.54, 47.37, true},            // 24.5 km
      {"east of Szczecin", 14.72, 53.43, true},  // 23.6 km, almost due east
      // Farther than 25 km.
      {"south of Zuerich", 8.54, 47.34, false},              // 27.8 km
      {"farther east of Szczecin", 14.78, 53.43, false},     // 27.5 km
      {"Brno", 16.61, 49.19, false},                         // 209 km
      {"Olomouc", 17.25, 49.59, false},                      // 222 km
      {"Praha", 14.42, 50.08, false},                        // 82.6 km
      {"Wien", 16.37, 48.21, false},                         // 195 km
      {"Amsterdam", 4.90, 52.37, false},                     // 93.6 km
      {"Kobenhavn", 12.57, 55.68, false},                    // 121 km
      {"Poznan", 16.93, 52.41, false},                       // 152 km
      {"North Sea west of Sylt", 7.05, 54.9, false},         // 79.2 km
      {"North Sea north-west of Borkum", 6.3, 54.3, false},  // 79.3 km
      // Rechtswert and Hochwert of points around Dresden swapped.
      {"Moravia", 17.1, 48.8, false},  // 241 km
  };
  for (const Ort& ort : orte) {
    SCOPED_TRACE(ort.name);
    EXPECT_EQ(LiegtBeiDeutschland(ort.laenge, ort.breite), ort.nahe);
    EXPECT_EQ(LiegtBeiDeutschlandGenau(ort.laenge, ort.breite), ort.nahe);
  }
}

void ErwarteGenaueAntwort(double laenge, double breite) {
  ASSERT_EQ(LiegtBeiDeutschland(laenge, breite), LiegtBeiDeutschlandGenau(laenge, breite))
      << laenge << " " << breite;
}

// The raster's cells answer from their class or from the segments near
// them; every point must get the answer of the whole outline. Evenly over a
// box a little larger than the raster's, and 20 to 30 km around the
// vertices of the border, where the edge cells lie.
TEST(LiegtBeiDeutschland, RasterGivesTheExactAnswer) {
  for (std::uint32_t i = 0; i < kPunkteOhneRaster; ++i) LiegtBeiDeutschland(10, 51);
  std::mt19937_64 zufall(276);
  std::uniform_real_distribution<double> laenge(5.0, 15.9);
  std::uniform_real_distribution<double> breite(46.8, 55.6);
  for (int i = 0; i < 100000; ++i) ErwarteGenaueAntwort(laenge(zufall), breite(zufall));

  const std::size_t punkte = gebiet::kUmrissRingEnden[gebiet::kUmrissRingAnzahl - 1];
  std::uniform_int_distribution<std::size_t> ecke(0, punkte - 1);
  std::uniform_real_distribution<double> richtung(0, 2 * kPi);
  std::uniform_real_distribution<double> abstand_km(20, 30);
  for (int i = 0; i < 100000; ++i) {
    const gebiet::UmrissPunkt& p = gebiet::kUmrissPunkte[ecke(zufall)];
    const double winkel = richtung(zufall);
    const double km = abstand_km(zufall);
    const double b = p.breite + km * std::sin(winkel) / kKmProGrad;
    const double l = p.laenge + km * std::cos(winkel) / (kKmProGrad * std::cos(b * kPi / 180));
    ErwarteGenaueAntwort(l, b);
  }
}

TEST(LiegtBeiDeutschland, NoNumberLiesAnywhere) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double faelle[][2] = {
      {nan, 52.52},  {13.405, nan}, {nan, nan},     {inf, 52.52},
      {-inf, 52.52}, {13.405, inf}, {13.405, -inf},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(testing::Message() << f[0] << " " << f[1]);
    EXPECT_FALSE(LiegtBeiDeutschland(f[0], f[1]));
    EXPECT_FALSE(LiegtBeiDeutschlandGenau(f[0], f[1]));
  }
}

// Kilometres from p to the nearest segment of the lines, in p's plane.
double AbstandKm(gebiet::UmrissPunkt p, const std::vector<Grenzlinie>& linien) {
  const double km_laenge = kKmProGrad * std::cos(p.breite * kPi / 180);
  double naechster = std::numeric_limits<double>::infinity();
  for (const Grenzlinie& linie : linien)
    for (std::size_t i = 0; i + 1 < linie.anzahl; ++i) {
      const gebiet::UmrissPunkt& a = linie.punkte[i];
      const gebiet::UmrissPunkt& b = linie.punkte[i + 1];
      const double ax = (a.laenge - p.laenge) * km_laenge, ay = (a.breite - p.breite) * kKmProGrad;
      const double dx = (b.laenge - a.laenge) * km_laenge, dy = (b.breite - a.breite) * kKmProGrad;
      const double quadrat = dx * dx + dy * dy;
      const double t = quadrat > 0 ? std::clamp(-(ax * dx + ay * dy) / quadrat, 0.0, 1.0) : 0.0;
      naechster = std::min(naechster, std::hypot(ax + t * dx, ay + t * dy));
    }
  return naechster;
}

// The rings of the outline as lines, each closed by its first point again.
std::vector<std::vector<gebiet::UmrissPunkt>> UmrissAlsLinien() {
  std::vector<std::vector<gebiet::UmrissPunkt>> linien;
  for (const Umrissring& ring : Umrissringe()) {
    linien.emplace_back(ring.punkte, ring.punkte + ring.anzahl);
    linien.back().push_back(ring.punkte[0]);
  }
  return linien;
}

std::vector<Grenzlinie> Sicht(const std::vector<std::vector<gebiet::UmrissPunkt>>& linien) {
  std::vector<Grenzlinie> sicht;
  for (const auto& linie : linien) sicht.push_back({linie.data(), linie.size()});
  return sicht;
}

bool Gleich(gebiet::UmrissPunkt a, gebiet::UmrissPunkt b) {
  return a.laenge == b.laenge && a.breite == b.breite;
}

struct Grenzort {
  const char* name;
  double laenge;
  double breite;
  double min_km;  // distance to the nearest state border
  double max_km;
};

// Places on a border between states and far from every one. The nearest
// state border of the places inside a state is the one named.
TEST(Landesgrenzen, RunBetweenTheStates) {
  const std::vector<Grenzlinie> linien = Landesgrenzen();
  ASSERT_GE(linien.size(), 20u);
  const Grenzort orte[] = {
      {"Ulm / Neu-Ulm, Danube (Bavaria / Baden-Wuerttemberg)", 10.0, 48.4, 0, 2},
      {"Mainz / Wiesbaden, Rhine (Rhineland-Palatinate / Hesse)", 8.26, 50.01, 0, 2},
      {"Hof, near Saxony and Thuringia", 11.92, 50.31, 0, 12},
      {"Muenchen (Baden-Wuerttemberg)", 11.576, 48.137, 80, 130},
      {"Hannover (North Rhine-Westphalia)", 9.74, 52.37, 30, 60},
      {"Koeln (Rhineland-Palatinate)", 6.96, 50.94, 25, 50},
  };
  for (const Grenzort& ort : orte) {
    SCOPED_TRACE(ort.name);
    const double km = AbstandKm({ort.laenge, ort.breite}, linien);
    EXPECT_GE(km, ort.min_km);
    EXPECT_LE(km, ort.max_km);
  }
}

// Every point lies in Germany, and the lines are the borders inside it, not
// the national border or the coast: few of their points lie within 1 km of
// the outline (some 0.6 %; with the national border, nearly half would).
TEST(Landesgrenzen, LieInsideTheOutline) {
  const auto umriss = UmrissAlsLinien();
  const std::vector<Grenzlinie> aussengrenze = Sicht(umriss);
  std::size_t punkte = 0, am_umriss = 0;
  for (const Grenzlinie& linie : Landesgrenzen()) {
    ASSERT_GE(linie.anzahl, 2u);
    for (std::size_t i = 0; i < linie.anzahl; ++i) {
      const gebiet::UmrissPunkt& p = linie.punkte[i];
      ASSERT_TRUE(LiegtBeiDeutschlandGenau(p.laenge, p.breite)) << p.laenge << " " << p.breite;
      ++punkte;
      if (AbstandKm(p, aussengrenze) < 1) ++am_umriss;
    }
  }
  EXPECT_LT(am_umriss * 50, punkte) << am_umriss << " of " << punkte << " points";
}

// Each end of a line is a point where states meet: the end of another line,
// or the national border (the ends there lie within 0.1 km of the outline).
// Thinning that moved or dropped an end, or a line cut short, leaves an end
// inside the country alone.
TEST(Landesgrenzen, MeetEachOtherOrTheNationalBorder) {
  const std::vector<Grenzlinie> linien = Landesgrenzen();
  const auto umriss = UmrissAlsLinien();
  const std::vector<Grenzlinie> aussengrenze = Sicht(umriss);
  for (std::size_t k = 0; k < linien.size(); ++k) {
    const Grenzlinie& linie = linien[k];
    for (const gebiet::UmrissPunkt& ende : {linie.punkte[0], linie.punkte[linie.anzahl - 1]}) {
      SCOPED_TRACE(testing::Message()
                   << "line " << k << ", end " << ende.laenge << " " << ende.breite);
      bool trifft = false;
      for (std::size_t j = 0; j < linien.size(); ++j) {
        const Grenzlinie& andere = linien[j];
        if (j == k) continue;
        trifft = trifft || Gleich(ende, andere.punkte[0]) ||
                 Gleich(ende, andere.punkte[andere.anzahl - 1]);
      }
      const bool geschlossen = Gleich(linie.punkte[0], linie.punkte[linie.anzahl - 1]);
      EXPECT_TRUE(trifft || geschlossen || AbstandKm(ende, aussengrenze) < 1);
    }
  }
}

// The even-odd rule over the line's segments.
bool Umschliesst(const Grenzlinie& linie, gebiet::UmrissPunkt p) {
  bool innen = false;
  for (std::size_t i = 0; i + 1 < linie.anzahl; ++i) {
    const gebiet::UmrissPunkt& a = linie.punkte[i];
    const gebiet::UmrissPunkt& b = linie.punkte[i + 1];
    if ((a.breite > p.breite) != (b.breite > p.breite) &&
        a.laenge + (p.breite - a.breite) * (b.laenge - a.laenge) / (b.breite - a.breite) > p.laenge)
      innen = !innen;
  }
  return innen;
}

// Berlin and the city of Bremen lie wholly inside another state: one line
// closes around each, and around no place outside them.
TEST(Landesgrenzen, CloseAroundTheCityStates) {
  struct Fall {
    const char* name;
    gebiet::UmrissPunkt ort;
    bool umschlossen;
  };
  const Fall faelle[] = {
      {"Berlin, Mitte", {13.40, 52.52}, true},        // inside Brandenburg
      {"Bremen, Marktplatz", {8.807, 53.076}, true},  // inside Lower Saxony
      {"Potsdam", {13.06, 52.40}, false},             // Brandenburg, beside Berlin
      {"Delmenhorst", {8.63, 53.05}, false},          // Lower Saxony, beside Bremen
      {"Muenchen", {11.576, 48.137}, false},
  };
  const std::vector<Grenzlinie> linien = Landesgrenzen();
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.name);
    std::size_t ringe = 0;
    for (const Grenzlinie& linie : linien)
      if (Gleich(linie.punkte[0], linie.punkte[linie.anzahl - 1]) && Umschliesst(linie, fall.ort))
        ++ringe;
    EXPECT_EQ(ringe, fall.umschlossen ? 1u : 0u);
  }
}

}  // namespace
}  // namespace zekomat
