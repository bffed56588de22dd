// The outline of Germany as border segments, the exact tests on them, and
// the raster that answers most points without them.
//
// Distances are taken in the plane of the point asked about: x = Δlongitude
// · cos(latitude) · R, y = Δlatitude · R, on a sphere of radius R. Over
// 25 km this equirectangular approximation lies far within a percent of the
// distance on the ellipsoid: the sphere against the ellipsoid's radii of
// curvature at German latitudes makes some 0.3 %, the meridians converging
// over 25 km some 0.01 %.
#include "gebiet/deutschland.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "gebiet/umriss.h"

namespace zekomat {
namespace {

using gebiet::UmrissPunkt;

// Mean radius of the earth (km), IUGG.
constexpr double kErdradiusKm = 6371;
constexpr double kPi = 3.14159265358979323846;
// Kilometres of one degree of latitude.
constexpr double kKmProGrad = kErdradiusKm * kPi / 180;
constexpr double kSaumQuadrat = kDeutschlandSaumKm * kDeutschlandSaumKm;

struct Strecke {
  UmrissPunkt a;
  UmrissPunkt b;
};

// Kilometres of one degree of longitude at the latitude, on the sphere.
double KmProGradLaenge(double breite_grad) {
  return std::cos(breite_grad * (kPi / 180)) * kKmProGrad;
}

// Squared distance (km²) from p to the segment, in the plane where a degree
// of longitude is km_laenge kilometres.
double AbstandQuadrat(UmrissPunkt p, double km_laenge, const Strecke& s) {
  const double ax = (s.a.laenge - p.laenge) * km_laenge;
  const double ay = (s.a.breite - p.breite) * kKmProGrad;
  const double dx = (s.b.laenge - s.a.laenge) * km_laenge;
  const double dy = (s.b.breite - s.a.breite) * kKmProGrad;
  const double laenge_quadrat = dx * dx + dy * dy;
  // The foot of the perpendicular from p, kept on the segment: 0 at a, 1 at b.
  const double t =
      laenge_quadrat > 0 ? std::clamp(-(ax * dx + ay * dy) / laenge_quadrat, 0.0, 1.0) : 0.0;
  const double x = ax + t * dx;
  const double y = ay + t * dy;
  return x * x + y * y;
}

// Whether one of the segments [anfang, ende) lies at most 25 km from p, in
// p's plane.
bool NaheStrecke(UmrissPunkt p, const Strecke* anfang, const Strecke* ende) {
  const double km_laenge = KmProGradLaenge(p.breite);
  return std::any_of(anfang, ende, [&](const Strecke& s) {
    return AbstandQuadrat(p, km_laenge, s) <= kSaumQuadrat;
  });
}

// The border: the segments of every ring, the closing one included.
class Grenze {
 public:
  Grenze() {
    std::size_t anfang = 0;
    for (std::size_t ring = 0; ring < gebiet::kUmrissRingAnzahl; ++ring) {
      const std::size_t ende = gebiet::kUmrissRingEnden[ring];
      for (std::size_t i = anfang; i < ende; ++i)
        strecken_.push_back(
            {gebiet::kUmrissPunkte[i], gebiet::kUmrissPunkte[i + 1 < ende ? i + 1 : anfang]});
      anfang = ende;
    }
  }

  const std::vector<Strecke>& strecken() const { return strecken_; }

  // Calls f with the longitude of every crossing of the border with the
  // parallel of latitude `breite`. A segment crosses it when one end lies
  // north of it and the other does not, so that a vertex on the parallel
  // counts once.
  template <class F>
  void kreuzungen(double breite, F f) const {
    for (const Strecke& s : strecken_)
      if ((s.a.breite > breite) != (s.b.breite > breite))
        f(s.a.laenge +
          (breite - s.a.breite) * (s.b.laenge - s.a.laenge) / (s.b.breite - s.a.breite));
  }

  // The even-odd rule over all rings: inside when the parallel crosses the
  // border east of the point an odd number of times.
  bool innen(UmrissPunkt p) const {
    bool innen = false;
    kreuzungen(p.breite, [&](double laenge) {
      if (laenge > p.laenge) innen = !innen;
    });
    return innen;
  }

  bool liegt_bei(UmrissPunkt p) const {
    return innen(p) || NaheStrecke(p, strecken_.data(), strecken_.data() + strecken_.size());
  }

 private:
  std::vector<Strecke> strecken_;
};

const Grenze& DieGrenze() {
  static const Grenze grenze;
  return grenze;
}

// Cell size of the raster (degrees): about 2 km each way at German
// latitudes, small against the 25 km, so that only the cells near the line
// 25 km outside the border need segments.
constexpr double kZelleLaenge = 0.03;
constexpr double kZelleBreite = 0.02;
// Allowance (km) for rounding: of the cell index of a point, which may put a
// point on a cell's edge into its neighbour, and of the distances. A metre
// is far above both.
constexpr double kRundungKm = 0.001;

// A raster over the box of Germany widened by 25 km. Each cell either lies
// wholly in the zone (Germany and the 25 km around it), wholly outside it,
// or is an edge cell: wholly outside Germany, with the segments that may
// come within 25 km of one of its points. The answer is that of
// Grenze::liegt_bei for every point.
//
// Why: a point P of a cell lies at most h from the cell's centre C, in C's
// plane (h, half the diagonal); distances in P's plane differ from those in
// C's by at most the share e (the cosines of the latitudes). If C lies in
// Germany, P does too, or lies at most h (1 + e) from where the line C-P
// leaves it, far less than 25 km. If C lies outside at distance d from the
// border, P lies between (d - h) (1 - e) and (d + h) (1 + e) from it, and
// outside Germany when d > h.
class Raster {
 public:
  explicit Raster(const Grenze& grenze) {
    lege_ausdehnung_fest(grenze);
    std::vector<double> naechste(zellen_.size(), std::numeric_limits<double>::infinity());
    bestimme_innen_und_abstaende(grenze, naechste);
    ordne_zellen_ein(naechste);
    sammle_randstrecken(grenze);
  }

  bool liegt_bei(UmrissPunkt p) const {
    // NaN and infinity fail these comparisons as well. One branch for all
    // four: points of a wrong file lie on every side.
    const double x = (p.laenge - laenge0_) * (1 / kZelleLaenge);
    const double y = (p.breite - breite0_) * (1 / kZelleBreite);
    const bool im_raster = (x >= 0) & (x < static_cast<double>(spalten_)) & (y >= 0) &
                           (y < static_cast<double>(zeilen_.size()));
    if (!im_raster) return false;
    const std::size_t zelle =
        zellen_[static_cast<std::size_t>(y) * spalten_ + static_cast<std::size_t>(x)];
    if (zelle < kRand) return zelle == kInnen;
    const Strecke* anfang = randstrecken_.data() + randanfang_[zelle - kRand];
    return NaheStrecke(p, anfang, randstrecken_.data() + randanfang_[zelle - kRand + 1]);
  }

 private:
  // A cell's entry: one of these, or kRand + the number of the edge cell.
  // Two bytes a cell keep the raster (some 280 KB) in the processor's
  // cache, which points spread over Germany would otherwise miss.
  using Eintrag = std::uint16_t;
  static constexpr Eintrag kAussen = 0;
  static constexpr Eintrag kInnen = 1;
  static constexpr Eintrag kRand = 2;

  // A row of cells, in its centres' plane.
  struct Zeile {
    double breite;      // latitude of the centres
    double km_laenge;   // km of a degree of longitude there
    double innen_bis;   // a centre outside at most this far (km): wholly in the zone
    double reichweite;  // segments farther than this (km) from a centre play no part
  };

  // The raster's box: the outline's box, 25 km more on each side (east and
  // west at the latitude where a degree of longitude is shortest), and a
  // cell more against rounding. Beyond it no point lies within 25 km.
  void lege_ausdehnung_fest(const Grenze& grenze) {
    double west = 180, ost = -180, sued = 90, nord = -90;
    for (const Strecke& s : grenze.strecken()) {
      west = std::min(west, s.a.laenge);
      ost = std::max(ost, s.a.laenge);
      sued = std::min(sued, s.a.breite);
      nord = std::max(nord, s.a.breite);
    }
    const double saum_breite = kDeutschlandSaumKm / kKmProGrad;
    const double saum_laenge = kDeutschlandSaumKm / KmProGradLaenge(nord + saum_breite);
    laenge0_ = west - saum_laenge - kZelleLaenge;
    breite0_ = sued - saum_breite - kZelleBreite;
    spalten_ = static_cast<std::size_t>(
        std::ceil((ost + saum_laenge + kZelleLaenge - laenge0_) / kZelleLaenge));
    const auto zeilen = static_cast<std::size_t>(
        std::ceil((nord + saum_breite + kZelleBreite - breite0_) / kZelleBreite));
    double reichweite = 0;
    for (std::size_t j = 0; j < zeilen; ++j) {
      zeilen_.push_back(zeile(j));
      reichweite = std::max(reichweite, zeilen_.back().reichweite);
    }
    zellen_.assign(zeilen * spalten_, kAussen);
    // The widening of a segment's box in which fuer_zellen_bei seeks cells.
    reichweite_laenge_ =
        reichweite / KmProGradLaenge(breite0_ + static_cast<double>(zeilen) * kZelleBreite) +
        kZelleLaenge;
    reichweite_breite_ = reichweite / kKmProGrad + kZelleBreite;
  }

  Zeile zeile(std::size_t j) const {
    Zeile z;
    z.breite = breite0_ + (static_cast<double>(j) + 0.5) * kZelleBreite;
    z.km_laenge = KmProGradLaenge(z.breite);
    const double h = 0.5 * std::hypot(kZelleLaenge * z.km_laenge, kZelleBreite * kKmProGrad);
    const double e = std::max(KmProGradLaenge(z.breite - 0.5 * kZelleBreite) / z.km_laenge - 1,
                              1 - KmProGradLaenge(z.breite + 0.5 * kZelleBreite) / z.km_laenge);
    z.innen_bis = (kDeutschlandSaumKm - kRundungKm) / (1 + e) - h;
    z.reichweite = (kDeutschlandSaumKm + kRundungKm) / (1 - e) + h;
    return z;
  }

  UmrissPunkt mitte(std::size_t i, const Zeile& z) const {
    return {laenge0_ + (static_cast<double>(i) + 0.5) * kZelleLaenge, z.breite};
  }

  // Marks the cells whose centre lies in Germany (the crossings of each
  // row's parallel, counted east of each centre as Grenze::innen counts
  // them) and finds, for the others, the distance to the nearest segment
  // within reach.
  void bestimme_innen_und_abstaende(const Grenze& grenze, std::vector<double>& naechste) {
    std::vector<double> kreuzungen;
    for (std::size_t j = 0; j < zeilen_.size(); ++j) {
      kreuzungen.clear();
      grenze.kreuzungen(zeilen_[j].breite, [&](double laenge) { kreuzungen.push_back(laenge); });
      std::sort(kreuzungen.begin(), kreuzungen.end());
      for (std::size_t i = 0; i < spalten_; ++i) {
        const auto oestlich =
            kreuzungen.end() -
            std::upper_bound(kreuzungen.begin(), kreuzungen.end(), mitte(i, zeilen_[j]).laenge);
        if (oestlich % 2 != 0) zellen_[j * spalten_ + i] = kInnen;
      }
    }
    // A cell that one segment puts wholly in the zone stays there whatever
    // the others give: it is marked at once and passed over by the rest.
    const auto aussen = [this](std::size_t zelle) { return zellen_[zelle] != kInnen; };
    for (const Strecke& s : grenze.strecken())
      fuer_zellen_bei(s, aussen, [&](std::size_t zelle, double abstand_quadrat, const Zeile& z) {
        naechste[zelle] = std::min(naechste[zelle], abstand_quadrat);
        if (std::sqrt(abstand_quadrat) <= z.innen_bis) zellen_[zelle] = kInnen;
      });
    for (double& abstand : naechste) abstand = std::sqrt(abstand);
  }

  void ordne_zellen_ein(const std::vector<double>& naechste) {
    for (std::size_t j = 0; j < zeilen_.size(); ++j)
      for (std::size_t i = 0; i < spalten_; ++i) {
        const std::size_t zelle = j * spalten_ + i;
        if (zellen_[zelle] == kInnen) continue;
        if (naechste[zelle] <= zeilen_[j].innen_bis) {
          zellen_[zelle] = kInnen;
        } else if (naechste[zelle] < zeilen_[j].reichweite) {
          // The outline has some 2,200 edge cells, far below what an entry holds.
          if (randanfang_.size() + kRand > std::numeric_limits<Eintrag>::max()) std::abort();
          zellen_[zelle] = static_cast<Eintrag>(kRand + randanfang_.size());
          randanfang_.push_back(0);  // filled by sammle_randstrecken
        }
      }
  }

  // The segments within reach of each edge cell, in the order of the
  // border, one edge cell after the other.
  void sammle_randstrecken(const Grenze& grenze) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> paare;  // edge cell, segment
    const std::vector<Strecke>& strecken = grenze.strecken();
    const auto am_rand = [this](std::size_t zelle) { return zellen_[zelle] >= kRand; };
    for (std::size_t k = 0; k < strecken.size(); ++k)
      fuer_zellen_bei(strecken[k], am_rand, [&](std::size_t zelle, double, const Zeile&) {
        paare.emplace_back(zellen_[zelle] - kRand, static_cast<std::uint32_t>(k));
      });
    std::sort(paare.begin(), paare.end());
    std::size_t p = 0;
    for (std::size_t rand = 0; rand < randanfang_.size(); ++rand) {
      randanfang_[rand] = randstrecken_.size();
      for (; p < paare.size() && paare[p].first == rand; ++p)
        randstrecken_.push_back(strecken[paare[p].second]);
    }
    randanfang_.push_back(randstrecken_.size());
  }

  // Calls f with every cell that `gesucht` takes and whose centre lies
  // within the row's reach of the segment, the squared distance (km²) in
  // the centre's plane and the cell's row; the distance is worked out only
  // for the cells taken. The cells are sought in the segment's box widened
  // by the largest reach (east and west where a degree of longitude is
  // shortest), and a cell more on each side.
  template <class Gesucht, class F>
  void fuer_zellen_bei(const Strecke& s, Gesucht gesucht, F f) const {
    const auto bereich = [](double von, double bis, double ursprung, double zelle,
                            std::size_t anzahl) {
      const double erste = std::max(0.0, std::floor((von - ursprung) / zelle));
      const double letzte =
          std::min(static_cast<double>(anzahl) - 1, std::floor((bis - ursprung) / zelle));
      return std::make_pair(static_cast<std::ptrdiff_t>(erste),
                            static_cast<std::ptrdiff_t>(letzte));
    };
    const auto [i0, i1] = bereich(std::min(s.a.laenge, s.b.laenge) - reichweite_laenge_,
                                  std::max(s.a.laenge, s.b.laenge) + reichweite_laenge_, laenge0_,
                                  kZelleLaenge, spalten_);
    const auto [j0, j1] = bereich(std::min(s.a.breite, s.b.breite) - reichweite_breite_,
                                  std::max(s.a.breite, s.b.breite) + reichweite_breite_, breite0_,
                                  kZelleBreite, zeilen_.size());
    for (std::ptrdiff_t j = j0; j <= j1; ++j) {
      const Zeile& z = zeilen_[static_cast<std::size_t>(j)];
      const double reichweite_quadrat = z.reichweite * z.reichweite;
      for (std::ptrdiff_t i = i0; i <= i1; ++i) {
        const std::size_t zelle =
            static_cast<std::size_t>(j) * spalten_ + static_cast<std::size_t>(i);
        if (!gesucht(zelle)) continue;
        const double abstand_quadrat =
            AbstandQuadrat(mitte(static_cast<std::size_t>(i), z), z.km_laenge, s);
        if (abstand_quadrat < reichweite_quadrat) f(zelle, abstand_quadrat, z);
      }
    }
  }

  double laenge0_ = 0;  // south-west corner of the raster (degrees)
  double breite0_ = 0;
  std::size_t spalten_ = 0;
  std::vector<Zeile> zeilen_;
  double reichweite_laenge_ = 0;  // degrees, see fuer_zellen_bei
  double reichweite_breite_ = 0;
  std::vector<Eintrag> zellen_;  // row by row, from the south-west
  std::vector<std::size_t>
      randanfang_;  // edge cell k: randstrecken_[randanfang_[k], randanfang_[k+1])
  std::vector<Strecke> randstrecken_;
};

const Raster& DasRaster() {
  static const Raster raster(DieGrenze());
  return raster;
}

// The rings or lines of embedded points, each `{punkte, anzahl}`: they
// follow one another in `punkte`, and `enden` holds one past the last point
// of each.
template <class Teil>
std::vector<Teil> Teile(const UmrissPunkt* punkte, const std::size_t* enden, std::size_t anzahl) {
  std::vector<Teil> teile;
  std::size_t anfang = 0;
  for (std::size_t teil = 0; teil < anzahl; ++teil) {
    teile.push_back({punkte + anfang, enden[teil] - anfang});
    anfang = enden[teil];
  }
  return teile;
}

}  // namespace

bool LiegtBeiDeutschland(double laenge_grad, double breite_grad) {
  // The count stops at kPunkteOhneRaster; from there the threads only read
  // it.
  static std::atomic<std::uint32_t> ohne_raster{0};
  if (ohne_raster.load(std::memory_order_relaxed) < kPunkteOhneRaster &&
      ohne_raster.fetch_add(1, std::memory_order_relaxed) < kPunkteOhneRaster)
    return LiegtBeiDeutschlandGenau(laenge_grad, breite_grad);
  return DasRaster().liegt_bei({laenge_grad, breite_grad});
}

bool LiegtBeiDeutschlandGenau(double laenge_grad, double breite_grad) {
  if (!std::isfinite(laenge_grad) || !std::isfinite(breite_grad)) return false;
  return DieGrenze().liegt_bei({laenge_grad, breite_grad});
}

std::vector<Umrissring> Umrissringe() {
  return Teile<Umrissring>(gebiet::kUmrissPunkte, gebiet::kUmrissRingEnden,
                           gebiet::kUmrissRingAnzahl);
}

std::vector<Grenzlinie> Landesgrenzen() {
  return Teile<Grenzlinie>(gebiet::kGrenzlinienPunkte, gebiet::kGrenzlinienEnden,
                           gebiet::kGrenzlinienAnzahl);
}

}  // namespace zekomat
