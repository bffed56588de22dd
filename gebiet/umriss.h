// The outline of Germany from res/deutschland.txt and the borders between
// its states from res/laender.txt, compiled in (einbetten.cmake writes them
// at build time): the points of all rings, or of all lines, one after the
// other, longitude and latitude in decimal degrees, and where each ends. A
// ring is closed: its last point joins its first. A line is not.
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

extern const UmrissPunkt kGrenzlinienPunkte[];
// One past the last point of each line, in kGrenzlinienPunkte.
extern const std::size_t kGrenzlinienEnden[];
extern const std::size_t kGrenzlinienAnzahl;

}  // namespace zekomat::gebiet
