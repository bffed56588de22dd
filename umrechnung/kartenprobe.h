// The points a map shows of a run: a bounded sample, evenly thinned over
// the whole file, that the converting threads fill as they go. Points in
// Germany and points outside it are thinned each on their own, so that a
// few points of a typo stay on the map among millions of good ones.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/core.h"

namespace zekomat {

// A point for a map: where it lands, whether it lies in Germany or near it
// (as the run checks its points), its Rechtswert and Hochwert as read, and
// its line in the file (from 1).
struct Kartenpunkt {
  Geographisch lage;
  bool bei_deutschland = false;
  double rechtswert = 0;
  double hochwert = 0;
  std::int64_t zeile = 0;
};

// Which points a block keeps, chosen when it begins: a point is kept where
// the mix of its line number has no bit of the mask of its kind set. Each
// mask is one less than a power of two, so a point kept under a mask is
// kept under every smaller one.
class Kartenauswahl {
 public:
  Kartenauswahl(std::uint64_t maske_innen, std::uint64_t maske_aussen)
      : maske_innen_(maske_innen), maske_aussen_(maske_aussen) {}
  // Whether the point of line `zeile` (from 1, as Kartenpunkt::zeile) is kept.
  bool nimmt(std::int64_t zeile, bool bei_deutschland) const {
    return (Mischung(zeile) & (bei_deutschland ? maske_innen_ : maske_aussen_)) == 0;
  }

  // The bits of a line number spread over all 64 (the finaliser of
  // SplitMix64, Steele, Lea and Flood 2014): lines at a regular spacing,
  // as of a file with a blank line after every point, are not thinned away
  // together.
  static std::uint64_t Mischung(std::int64_t zeile) {
    auto z = static_cast<std::uint64_t>(zeile);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t maske_innen_;
  std::uint64_t maske_aussen_;
};

// The sample of a run. The converting threads ask auswahl() at the start
// of a block and keep the points it takes; the run's own thread hands the
// blocks' points in, in file order, and the sample thins itself to at most
// kHoechstens points of each kind by doubling that kind's spacing.
class Kartenprobe {
 public:
  static constexpr std::size_t kHoechstens = std::size_t{1} << 15;

  // Before the run: the spacing of the points in Germany that a file of
  // `bytes` is expected to need, at some 40 bytes a line, as a GK line of
  // number, Rechtswert, Hochwert and height takes. The blocks the threads
  // convert before the first is taken back then keep no more than they
  // would later; a file of longer lines gives a smaller sample. Files of
  // unknown size (0) begin with every point.
  void erwarte(std::int64_t bytes);

  Kartenauswahl auswahl() const {
    return {innen_.maske.load(std::memory_order_relaxed),
            aussen_.maske.load(std::memory_order_relaxed)};
  }
  // A block's kept points, in file order.
  void nimm(const std::vector<Kartenpunkt>& punkte);
  // The kept points, those in Germany first, each kind in file order; the
  // sample is left empty.
  std::vector<Kartenpunkt> nimm_punkte();

 private:
  struct Art {
    // Room for one point more than it keeps, which thins it: the vector
    // never doubles beyond.
    Art() { punkte.reserve(kHoechstens + 1); }
    std::vector<Kartenpunkt> punkte;
    std::atomic<std::uint64_t> maske{0};
    void nimm(const Kartenpunkt& punkt);
  };
  Art innen_;
  Art aussen_;
};

}  // namespace zekomat
