#include "umrechnung/kartenprobe.h"

#include <algorithm>

namespace zekomat {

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
    punkte.erase(std::remove_if(punkte.begin(), punkte.end(),
                                [doppelt](const Kartenpunkt& p) {
                                  return (Kartenauswahl::Mischung(p.zeile) & doppelt) != 0;
                                }),
                 punkte.end());
    maske.store(doppelt, std::memory_order_relaxed);
  }
}

std::vector<Kartenpunkt> Kartenprobe::punkte() const {
  std::vector<Kartenpunkt> alle = innen_.punkte;
  alle.insert(alle.end(), aussen_.punkte.begin(), aussen_.punkte.end());
  return alle;
}

}  // namespace zekomat
