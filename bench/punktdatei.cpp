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

// "%lld.%0*lld" of a non-negative value in units of 10^-stellen, with
// `zeichen` as the decimal separator.
int Dezimal(char* ziel, std::size_t platz, std::int64_t wert, int stellen, char zeichen) {
  std::int64_t teiler = 1;
  for (int i = 0; i < stellen; ++i) teiler *= 10;
  return std::snprintf(ziel, platz, "%lld%c%0*lld", static_cast<long long>(wert / teiler), zeichen,
                       stellen, static_cast<long long>(wert % teiler));
}

// The line above the points; none for the comma file.
const char* Vorspann(Punktformat format) {
  switch (format) {
    case Punktformat::Spalten: return "#    Nr   Rechtswert     Hochwert     H\xC3\xB6he\n";
    case Punktformat::Semikolon: return "Nr;Rechtswert;Hochwert;H\xC3\xB6he\n";
    case Punktformat::Komma: break;
  }
  return "";
}

// The line of point `nr` into `ziel`; its length. The comma file's point
// number is the tens and the last digit of `nr`, parted by a comma.
int Punktzeile(char* ziel, std::size_t platz, Punktformat format, std::int64_t nr,
               std::int64_t rechtswert, std::int64_t hochwert, std::int64_t hoehe) {
  const char zeichen = format == Punktformat::Semikolon ? ',' : '.';
  char rw[32], hw[32], h[32];
  Dezimal(rw, sizeof rw, rechtswert, 3, zeichen);
  Dezimal(hw, sizeof hw, hochwert, 3, zeichen);
  Dezimal(h, sizeof h, hoehe, 2, zeichen);
  const long long n = static_cast<long long>(nr);
  switch (format) {
    case Punktformat::Spalten: return std::snprintf(ziel, platz, "%7lld  %11s  %11s  %7s\n", n, rw, hw, h);
    case Punktformat::Semikolon: return std::snprintf(ziel, platz, "%lld;%s;%s;%s\n", n, rw, hw, h);
    case Punktformat::Komma: break;
  }
  return std::snprintf(ziel, platz, "\"%lld,%lld\",%s,%s,%s\n", n / 10, n % 10, rw, hw, h);
}

}  // namespace

bool SchreibePunktdatei(const std::string& pfad, std::int64_t punkte, Punktformat format,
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

  belegt = static_cast<std::size_t>(std::snprintf(puffer.data(), puffer.size(), "%s", Vorspann(format)));
  for (std::int64_t nr = 1; nr <= punkte; ++nr) {
    // Millimetres for the grid coordinates, centimetres for the height.
    const std::int64_t zone = 2 + Zufall(erzeuger, 3);
    const std::int64_t rechtswert =
        zone * 1000000000 + 500000000 - 150000000 + Zufall(erzeuger, 300000000);
    const std::int64_t hochwert = 5200000000 + Zufall(erzeuger, 900000000);
    const std::int64_t hoehe = Zufall(erzeuger, 300000);

    if (puffer.size() - belegt < 128) schreibe_puffer();
    belegt += static_cast<std::size_t>(Punktzeile(puffer.data() + belegt, puffer.size() - belegt,
                                                  format, nr, rechtswert, hochwert, hoehe));
  }
  schreibe_puffer();
  return std::fclose(datei) == 0 && ok;
}

}  // namespace zekomat::bench
