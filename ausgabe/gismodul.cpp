// Finds and loads the module for GIS files, from the places the build and
// the installation put it, seen from the running program (see Orte()).
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ausgabe/gisschreiber.h"
#include "plattform/modul.h"

namespace zekomat {
namespace {

namespace fs = std::filesystem;

// Whether the folder `ordner` is `bau` or lies inside it, both spelled out.
bool LiegtIn(const fs::path& ordner, const fs::path& bau) {
  std::error_code fehler;
  const fs::path innen = fs::weakly_canonical(ordner, fehler);
  const fs::path aussen = fs::weakly_canonical(bau, fehler);
  if (fehler) return false;
  const auto [ende, _] = std::mismatch(aussen.begin(), aussen.end(), innen.begin(), innen.end());
  return ende == aussen.end();
}

// Where the module may be, in the order looked at: beside the program; where
// the installation puts it, seen from the program's folder (so that an
// installation may move as a whole); for a program of the build folder (the
// tests', the benchmarks'), where the build puts it. Where the system does
// not tell the program's folder, only where the installation puts it.
std::vector<fs::path> Orte() {
  const fs::path programm = ProgrammOrdner();
  if (programm.empty()) return {fs::path(ZEKOMAT_GIS_MODUL_INSTALLIERT) / ZEKOMAT_GIS_MODUL};
  std::vector<fs::path> orte = {
      programm / ZEKOMAT_GIS_MODUL,
      (programm / ZEKOMAT_GIS_MODUL_VOM_PROGRAMM / ZEKOMAT_GIS_MODUL).lexically_normal()};
  if (LiegtIn(programm, ZEKOMAT_BAUORDNER))
    orte.push_back(fs::path(ZEKOMAT_GIS_MODUL_IM_BAU) / ZEKOMAT_GIS_MODUL);
  return orte;
}

struct Ladung {
  const GisModul* modul = nullptr;
  std::string grund;  // where there is none
};

// The system's reason behind the module's path, which it names itself
// where the module's own file is wrong, and not where a library is missing
// that the module needs (GDAL's).
std::string MitPfad(const fs::path& pfad, const std::string& grund) {
  const std::string vorne = pfad.string() + ": ";
  return grund.compare(0, vorne.size(), vorne) == 0 ? grund : vorne + grund;
}

// The first module found is the one: one that does not load is not passed
// over for another.
Ladung Lade() {
  const std::vector<fs::path> orte = Orte();
  for (const fs::path& ort : orte) {
    std::error_code fehler;
    if (!fs::exists(ort, fehler)) continue;
    std::string grund;
    const auto einstieg =
        reinterpret_cast<decltype(&zekomat_gis_modul)>(ModulFunktion(ort, kGisEinstieg, grund));
    if (einstieg == nullptr)
      return {nullptr, "Modul für GIS-Dateien nicht ladbar: " + MitPfad(ort, grund)};
    if (const GisModul* modul = einstieg(kGisSchnittstelle)) return {modul, ""};
    return {nullptr, "Modul für GIS-Dateien passt nicht zu diesem Programm: " + ort.string()};
  }
  return {nullptr, "Modul für GIS-Dateien nicht gefunden: " + orte.back().string()};
}

}  // namespace

const GisModul* LadeGisModul(std::string& grund) {
  static const Ladung ladung = Lade();
  grund = ladung.grund;
  return ladung.modul;
}

}  // namespace zekomat
