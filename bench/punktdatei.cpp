#include "bench/punktdatei.h"

#include <cstdio>
#include <random>
#include <vector>

namespace zekomat::bench {
namespace {

// An evenly spread integer from 0 to `obergrenze`, both included. The bias
// of the modulo is far below anything a speed measurement could notice.
std::int64_t Zufall(std::mt19937_64& erzeuger, std::int64_t obergrenze) {
  return static_cast<std::int64_t>(erzeuger() % static_cast<std::uint64_t>(obergrenze + 1));
}

// "%lld.%0*lld" of a non-negative value in units of 10^-stellen.
int Dezimal(char* ziel, std::size_t platz, std::int64_t wert, int stellen) {
  std::int64_t teiler = 1;
  for (int i = 0; i < stellen; ++i) teiler *= 10;
  return std::snprintf(ziel, platz, "%lld.%0*lld", static_cast<long long>(wert / teiler),
                       stellen, static_cast<long long>(wert % teiler));
}

}  // namespace

bool SchreibePunktdatei(const std::string& pfad, std::int64_t punkte,
                        std::uint64_t startwert) {
  std::FILE* datei = std::fopen(pfad.c_str(), "wb");
  if (datei == nullptr) return false;

  std::mt19937_64 erzeuger(startwert);
  std::vector<char> puffer(1 << 20);
  std::size_t belegt = 0;
  bool ok = true;
  const auto schreibe_puffer = [&] {
    ok = std::fwrite(puffer.data(), 1, belegt, datei) == belegt && ok;
    belegt = 0;
  };

  belegt = static_cast<std::size_t>(std::snprintf(
      puffer.data(), puffer.size(), "#    Nr   Rechtswert     Hochwert     H\xC3\xB6he\n"));
  for (std::int64_t nr = 1; nr <= punkte; ++nr) {
    // Millimetres for the grid coordinates, centimetres for the height.
    const std::int64_t zone = 2 + Zufall(erzeuger, 3);
    const std::int64_t rechtswert =
        zone * 1000000000 + 500000000 - 150000000 + Zufall(erzeuger, 300000000);
    const std::int64_t hochwert = 5200000000 + Zufall(erzeuger, 900000000);
    const std::int64_t hoehe = Zufall(erzeuger, 300000);

    char rw[32], hw[32], h[32];
    Dezimal(rw, sizeof rw, rechtswert, 3);
    Dezimal(hw, sizeof hw, hochwert, 3);
    Dezimal(h, sizeof h, hoehe, 2);
    if (puffer.size() - belegt < 128) schreibe_puffer();
    belegt += static_cast<std::size_t>(std::snprintf(puffer.data() + belegt, puffer.size() - belegt,
                                                     "%7lld  %11s  %11s  %7s\n",
                                                     static_cast<long long>(nr), rw, hw, h));
  }
  schreibe_puffer();
  return std::fclose(datei) == 0 && ok;
}

}  // namespace zekomat::bench
