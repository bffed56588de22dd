// Test data for speed measurements: a large GK file as a survey office
// would deliver it.
#pragma once

#include <cstdint>
#include <string>

namespace zekomat::bench {

constexpr std::uint64_t kStartwert = 20261215;

// How the point lines are written.
enum class Punktformat {
  Spalten,    // right-aligned columns behind a comment line
  Semikolon,  // a header line, then fields parted by ";", decimal commas
  Komma,      // fields parted by ",", the point number in quotes with a comma in it
};

// Writes a GK file of `punkte` points to `pfad`: one line per point with
// point number, Rechtswert, Hochwert and height. In columns, each is
// right-aligned below a comment line:
//
//   #    Nr   Rechtswert     Hochwert     Höhe
//         1  3508906.110  5574037.778  1183.77
//
// As a semicolon file with decimal commas, below a header line:
//
//   Nr;Rechtswert;Hochwert;Höhe
//   1;3508906,110;5574037,778;1183,77
//
// As a comma file, without a header, the point number in quotes:
//
//   "0,1",3508906.110,5574037.778,1183.77
//
// The points lie in zones 2 to 5 (Rechtswert k*1000000 + 500000 ± 150000 for
// k in 2..5, Hochwert 5200000 to 6100000, three decimals; height 0 to 3000 m,
// two decimals). The values come from std::mt19937_64 seeded with
// `startwert` through integer arithmetic only, so the same seed gives the
// same points in every format, and the same file, byte for byte, with every
// compiler and standard library. Returns false if the file could not be
// written completely.
bool SchreibePunktdatei(const std::string& pfad, std::int64_t punkte,
                        Punktformat format = Punktformat::Spalten,
                        std::uint64_t startwert = kStartwert);

}  // namespace zekomat::bench
