// zekomat-referenz: the yardsticks of the speed comparison.
//   zekomat-referenz -x N -y M ELLIPSOID GK BL   straightforward conversion
//                                                 (ELLIPSOID: GRS80, WGS84, Bessel)
//   zekomat-referenz --zeilen GK                  one plain fgets pass
// How the fields are found (their columns or their separator) and the header
// line come from the engine's analysis.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "tests/referenz/referenzlauf.h"

namespace {

class Schweigen : public zekomat::Reporter {
 public:
  void melde(const zekomat::Meldung&) override {}
};

int Aufruf(const char* programm) {
  std::fprintf(stderr,
               "Aufruf: %s -x N -y M GRS80|WGS84|Bessel GK BL\n"
               "        %s --zeilen GK\n",
               programm, programm);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zekomat;
  if (argc == 3 && std::strcmp(argv[1], "--zeilen") == 0) {
    const std::int64_t zeilen = referenz::ZaehleZeilen(argv[2]);
    std::printf("%lld\n", static_cast<long long>(zeilen));
    return zeilen < 0 ? 2 : 0;
  }
  if (argc != 8 || std::strcmp(argv[1], "-x") != 0 || std::strcmp(argv[3], "-y") != 0)
    return Aufruf(argv[0]);
  const int x = std::atoi(argv[2]);
  const int y = std::atoi(argv[4]);
  const std::string name = argv[5];
  const Ellipsoid* ellipsoid = name == "WGS84" ? &kWGS84 : name == "GRS80" ? &kGRS80 : nullptr;

  Schweigen schweigen;
  Engine engine(schweigen);
  if (engine.analysiere(argv[6]) != AnalyseErgebnis::Abgeschlossen || x < 1 || y < 1 ||
      x > engine.tabelle().feld_anzahl() || y > engine.tabelle().feld_anzahl())
    return 2;
  const bool geschrieben =
      referenz::Referenzlauf(argv[6], engine.tabelle(), x - 1, y - 1, ellipsoid, argv[7]);
  return geschrieben ? 0 : 2;
}
