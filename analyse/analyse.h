// The column analysis of a GK file: which fields its lines hold, how they
// are found (fixed columns or a separator), its header and titles, and which
// fields hold the Rechtswert and the Hochwert. The rules are in
// analyseregeln.h, the runner that reads the file for them in parts side by
// side in teilleser.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "log/tracelog.h"
#include "meldung/meldung.h"
#include "table/feldtabelle.h"

namespace zekomat {

class Laeufer;

enum class AnalyseErgebnis {
  Abgeschlossen,    // a new field table is in force
  NichtGeoeffnet,   // the GK file could not be opened or read
  Fehlgeschlagen,   // stopped with an error message: the old table stays
  Benutzerabbruch,  // cancelled through the progress report: the old table stays
};

// The fields that the first data lines show to hold the Rechtswert and the
// Hochwert, numbered from 1.
struct Vorschlag {
  int rechtswert_feld = 0;
  int hochwert_feld = 0;
};

// What the column analysis found in a file.
struct Analysebefund {
  AnalyseErgebnis ergebnis = AnalyseErgebnis::Fehlgeschlagen;
  // Where it completed: the new records, how their fields are found, the
  // header and title lines and the proposal, and the message that says so.
  std::vector<FeldSatz> saetze;
  Trennung trennung = Trennung::Spalten;
  std::int64_t kopfzeile = 0;
  std::vector<std::int64_t> vorspann;  // every line of the header and the titles
  std::optional<Vorschlag> vorschlag;
  Meldung ergebnismeldung;
  // The numbers of the first data lines (up to 1,000), as the proposal
  // reads them: by field, by line; NaN where a field holds no number.
  std::vector<std::vector<double>> anfangswerte;
  std::vector<std::int64_t> anfangszeilen;  // their line numbers (from 1)
};

// How the analysis is asked for.
struct Analyseauftrag {
  std::string gk_pfad;
  std::optional<Trennung> trennung;  // fields found only this way; none: the analysis decides
  bool vorbelegen = false;           // the proposed fields are labelled "X" and "Y"
};

// The column analysis of the file that `laeufer` reads: it says what goes
// wrong to `reporter` and leaves its trace lines in `log`, but the message
// of a completed analysis only SageErgebnis() says, once the caller has put
// the new records in force.
Analysebefund Analysiere(Laeufer& laeufer, const Analyseauftrag& auftrag, Reporter& reporter,
                         TraceLog& log);
void SageErgebnis(const Analysebefund& befund, Reporter& reporter, TraceLog& log);

}  // namespace zekomat
