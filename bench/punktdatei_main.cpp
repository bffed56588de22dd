// zekomat-punktdatei PUNKTE DATEI: writes a realistic GK test file.
#include <cstdio>
#include <cstdlib>

#include "bench/punktdatei.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Aufruf: %s PUNKTE DATEI\n", argv[0]);
    return 1;
  }
  const long long punkte = std::atoll(argv[1]);
  if (punkte <= 0 || !zekomat::bench::SchreibePunktdatei(argv[2], punkte)) {
    std::fprintf(stderr, "%s: konnte nicht geschrieben werden\n", argv[2]);
    return 2;
  }
  return 0;
}
