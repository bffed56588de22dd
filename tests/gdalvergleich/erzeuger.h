// Generated GK files of separated fields: Gauss-Krüger points of zone 3
// (Rechtswert 3500000.000 to 3600000.000, Hochwert 5500000.000 to
// 5600000.000) with a number and a remark, written with semicolons, commas
// or tabs, quoted fields, doubled quotes, separators and line breaks in
// quotes, empty fields, blanks around fields and ragged rows. Each file comes
// from a fixed seed, so that every run checks the same bytes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zekomat::test {

struct ErzeugteDatei {
  const char* name;
  std::string gk;    // the file ZEKOMAT reads
  // The same fields as a file that GDAL reads as ZEKOMAT reads `gk`; where
  // it is not `gk` itself, `abweichung` says what ZEKOMAT does on purpose
  // otherwise than GDAL.
  std::string gdal;
  const char* abweichung = nullptr;
};

inline void PrintTo(const ErzeugteDatei& datei, std::ostream* os) { *os << datei.name; }

std::vector<ErzeugteDatei> ErzeugeDateien();

}  // namespace zekomat::test
