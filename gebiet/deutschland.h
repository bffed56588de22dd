// Whether a point lies in Germany or near it: a check of converted points
// against the outline of Germany (Natural Earth 1:10m, res/deutschland.txt,
// compiled in). A point whose Rechtswert and Hochwert were swapped, or
// whose numbers are plausible but wrong, lands outside it.
//
//   LiegtBeiDeutschland       the answer for millions of points: a raster
//                             over Germany, built once when the first
//                             kPunkteOhneRaster points have been answered
//                             without it (thread-safe), answers most points
//                             by one look-up and the rest from the border
//                             segments near them
//   LiegtBeiDeutschlandGenau  the same answer from the whole outline, by
//                             the even-odd rule over all rings and the
//                             distance to every border segment; some
//                             microseconds a point
//
// Longitude and latitude are decimal degrees on WGS84 or ETRS89; the
// datum of DHDN differs by some 100 m, which does not matter here. NaN and
// infinity lie nowhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gebiet/umriss.h"

namespace zekomat {

// How far outside the border a point still counts as near Germany (km).
constexpr double kDeutschlandSaumKm = 25;

// Whether the point lies in Germany or at most 25 km outside its border.
bool LiegtBeiDeutschland(double laenge_grad, double breite_grad);
// The points of a process that LiegtBeiDeutschland answers from the whole
// outline: the raster costs as much as some 2,000 of them to build (10 ms),
// which the few points of a small file would never win back.
constexpr std::uint32_t kPunkteOhneRaster = 1000;

// The same answer, without the raster.
bool LiegtBeiDeutschlandGenau(double laenge_grad, double breite_grad);

// A ring of the outline: `anzahl` points from `punkte`, the last joined to
// the first.
struct Umrissring {
  const gebiet::UmrissPunkt* punkte;
  std::size_t anzahl;
};
// The rings of the outline, for drawing it.
std::vector<Umrissring> Umrissringe();

// A border line between two states: `anzahl` points from `punkte`, not
// closed. Berlin's and the city of Bremen's lines close on themselves: their
// last point is their first.
struct Grenzlinie {
  const gebiet::UmrissPunkt* punkte;
  std::size_t anzahl;
};
// The borders between the German states (Natural Earth 1:10m,
// res/laender.txt, compiled in), without the national border, for drawing
// them over the outline.
std::vector<Grenzlinie> Landesgrenzen();

}  // namespace zekomat
