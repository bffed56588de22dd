/*
 * Thins each kind of point in its own list under its own mask: every bit added to a mask drops
 * about half of what stayed before.
 */
#include "umrechnung/kartenprobe.h"

#include <algorithm>

namespace zekomat {

void Kartenprobe::erwarte(std::int64_t bytes) {
  constexpr std::int64_t kBytesJeZeile = 40;
  const std::int64_t zeilen = bytes / kBytesJeZeile;
  std::uint64_t maske = 0;
  // 4,000,000 bytes make 100,000 lines; 100,000 and 50,000 exceed 32,768, 25,000 does not, so the
  // mask ends at 3 and about one point in four stays.
  while (zeilen / static_cast<std::int64_t>(maske + 1) > static_cast<std::int64_t>(kHoechstens))
    maske = 2 * maske + 1;
  innen_.maske.store(maske, std::memory_order_relaxed);
}

void Kartenprobe::nimm(const std::vector<Kartenpunkt>& punkte) {
  for (const Kartenpunkt& punkt : punkte) (punkt.bei_deutschland ? innen_ : aussen_).nimm(punkt);
}

// A block may have begun under a smaller mask: what the present one no
// longer takes is left out here.
void Kartenprobe::Art::nimm(const Kartenpunkt& punkt) {
  const std::uint64_t jetzt = maske.load(std::memory_order_relaxed);
  if ((Kartenauswahl::Mischung(punkt.zeile) & jetzt) != 0) return;
  punkte.push_back(punkt);
  for (std::uint64_t doppelt = 2 * jetzt + 1; punkte.size() > kHoechstens;
       doppelt = 2 * doppelt + 1) {
    // The points that stay hold their file order; if a pass drops none, the loop tries the next
    // wider mask.
    punkte.erase(std::remove_if(punkte.begin(), punkte.end(),
                                [doppelt](const Kartenpunkt& p) {
                                  return (Kartenauswahl::Mischung(p.zeile) & doppelt) != 0;
                                }),
                 punkte.end());
    maske.store(doppelt, std::memory_order_relaxed);
  }
}

std::vector<Kartenpunkt> Kartenprobe::nimm_punkte() {
  std::vector<Kartenpunkt> alle = std::move(innen_.punkte);
  alle.insert(alle.end(), aussen_.punkte.begin(), aussen_.punkte.end());
  // Both masks keep their values; only the points are given up.
  aussen_.punkte.clear();
  return alle;
}

}  // namespace zekomat
