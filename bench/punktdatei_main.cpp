// zekomat-punktdatei [--semikolon | --komma] PUNKTE DATEI: writes a realistic
// GK test file, in right-aligned columns, or the same points as a semicolon
// file with decimal commas and a header line (--semikolon), or as a comma
// file with quoted point numbers (--komma).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/punktdatei.h"

int main(int argc, char** argv) {
  using zekomat::bench::Punktformat;
  Punktformat format = Punktformat::Spalten;
  int erstes = 1;  // the first argument behind the option
  if (argc == 4 && std::strcmp(argv[1], "--semikolon") == 0) {
    format = Punktformat::Semikolon;
    erstes = 2;
  } else if (argc == 4 && std::strcmp(argv[1], "--komma") == 0) {
    format = Punktformat::Komma;
    erstes = 2;
  }
  if (argc != erstes + 2) {
    std::fprintf(stderr, "Aufruf: %s [--semikolon | --komma] PUNKTE DATEI\n", argv[0]);
    return 1;
  }
  const long long punkte = std::atoll(argv[erstes]);
  const char* datei = argv[erstes + 1];
  if (punkte <= 0 || !zekomat::bench::SchreibePunktdatei(datei, punkte, format)) {
    std::fprintf(stderr, "%s: konnte nicht geschrieben werden\n", datei);
    return 2;
  }
  return 0;
}
