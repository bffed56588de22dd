// Command line of zekomat-cli: what the user asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace zekomat::cli {

struct Aufruf {
  bool hilfe = false;
  std::optional<int> rechtswert_feld;  // -x: field number from 1
  std::optional<int> hochwert_feld;    // -y
  std::optional<int> nummer_feld;      // -n: the point number before each BL line
  const Route* route = &kRouten[0];  // -e, else the first route (GRS80)
  bool zonenkennung = false;  // --zonenkennung: the UTM easting with the zone in front
  std::optional<std::string> protokoll;
  std::optional<unsigned> threads;  // -j: converting threads, else one per core
  std::optional<Trennung> trennung;  // --trennzeichen; none: the analysis decides
  std::string gk_datei;
  std::optional<std::string> bl_datei;  // missing or "-": standard output
  // --format, else the BL file's extension; the BL text on standard output.
  Ausgabeformat format = Ausgabeformat::Bl;
  bool umrechnen() const { return rechtswert_feld.has_value(); }
};

// Why the arguments cannot be followed: a German sentence saying what is
// wrong, and whether the usage text helps. It does not where the call asks
// for what this build does not contain (a route, the files for GIS
// programs): that sentence stands alone, so that it is what the user sees
// last.
struct Aufruffehler {
  std::string text;
  bool mit_hilfetext = true;
};

// Parses the arguments behind the program name. On wrong usage returns
// nothing and says why in `fehler`.
std::optional<Aufruf> LeseAufruf(const std::vector<std::string>& argumente, Aufruffehler& fehler);

// The usage text for --help and wrong calls.
std::string Hilfetext(const std::string& programm);

}  // namespace zekomat::cli
