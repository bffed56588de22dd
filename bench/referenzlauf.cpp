/*
 * Converts a GK file into BL text in a single sequential pass with C stdio, and separately counts
 * the reads such a pass takes. Each line passes through column cutting, number parsing, the
 * inverse projection and an optional datum shift before the next one is read, so no state carries
 * over between points.
 */
#include "bench/referenzlauf.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zekomat::bench {
namespace {

struct DateiSchliessen {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Datei = std::unique_ptr<std::FILE, DateiSchliessen>;

// The field's columns of the line, without white space.
void Feldtext(const char* zeile, const FeldSatz& satz, char* text) {
  const std::size_t laenge = std::strlen(zeile);
  std::size_t n = 0;
  // Both column bounds are zero-based and inclusive: amin 2 and emax 5 take zeile[2] to zeile[5].
  // A line ending before amin yields an empty text, which sscanf then rejects.
  for (std::size_t c = static_cast<std::size_t>(satz.amin);
       c <= static_cast<std::size_t>(satz.emax) && c < laenge; ++c)
    if (!std::isspace(static_cast<unsigned char>(zeile[c]))) text[n++] = zeile[c];
  text[n] = '\0';
}

}  // namespace

bool Referenzlauf(const std::string& gk_pfad, const FeldSatz& rechtswert,
                  const FeldSatz& hochwert, const Ellipsoid* ellipsoid,
                  const std::string& bl_pfad) {
  const Datei gk(std::fopen(gk_pfad.c_str(), "r"));
  const Datei bl(std::fopen(bl_pfad.c_str(), "w"));
  if (!gk || !bl) return false;
  char zeile[kZeilenpufferGroesse];
  char xwert[kZeilenpufferGroesse];
  char ywert[kZeilenpufferGroesse];
  while (std::fgets(zeile, sizeof zeile, gk.get()) != nullptr) {
    if (zeile[0] == '#' || zeile[0] == ';') continue;
    Feldtext(zeile, rechtswert, xwert);
    Feldtext(zeile, hochwert, ywert);
    double rechts = 0;
    double hoch = 0;
    // NAN stays in place when either field fails to parse, which leads to the "* *" line below.
    Geographisch punkt{NAN, NAN};
    if (std::sscanf(xwert, "%lf", &rechts) == 1 && std::sscanf(ywert, "%lf", &hoch) == 1) {
      punkt = GKInvers(rechts, hoch);
      if (ellipsoid != nullptr) punkt = Datumsuebergang(punkt, *ellipsoid);
    }
    if (std::isfinite(punkt.breite) && std::isfinite(punkt.laenge))
      std::fprintf(bl.get(), "%.6f %.6f\n", punkt.laenge, punkt.breite);
    else
      std::fputs("* *\n", bl.get());
  }
  // Flushing here brings late write errors into the result, since the deleter discards what fclose
  // returns.
  return !std::ferror(gk.get()) && std::fflush(bl.get()) == 0 && !std::ferror(bl.get());
}

std::int64_t ZaehleZeilen(const std::string& gk_pfad) {
  const Datei gk(std::fopen(gk_pfad.c_str(), "r"));
  if (!gk) return -1;
  char zeile[kZeilenpufferGroesse];
  std::int64_t zeilen = 0;
  while (std::fgets(zeile, sizeof zeile, gk.get()) != nullptr) ++zeilen;
  return std::ferror(gk.get()) ? -1 : zeilen;
}

}  // namespace zekomat::bench
