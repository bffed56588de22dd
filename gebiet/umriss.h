// The outline of Germany from res/deutschland.txt, compiled in
// (einbetten.cmake writes it at build time): the points of all rings one
// ring after the other, longitude and latitude in decimal degrees, and
// where each ring ends. A ring is closed: its last point joins its first.
#pragma once

#include <cstddef>

namespace zekomat::gebiet {

struct UmrissPunkt {
  double laenge;
  double breite;
};

extern const UmrissPunkt kUmrissPunkte[];
// One past the last point of each ring, in kUmrissPunkte.
extern const std::size_t kUmrissRingEnden[];
extern const std::size_t kUmrissRingAnzahl;

}  // namespace zekomat::gebiet
