// The ZEKOMAT engine, without any window: the column analysis of a GK file
// and the conversion run that writes the BL file. It owns what lives as long
// as the program (field table, line buffer, trace log) and does in each call
// exactly what the dialog's "Analyse" and "Start" buttons do, in the same
// order and with the same messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/core.h"
#include "file/meldung.h"
#include "log/tracelog.h"
#include "table/feldtabelle.h"

namespace zekomat {

enum class AnalyseErgebnis {
  Abgeschlossen,   // a new field table is in force
  NichtGeoeffnet,  // the GK file could not be opened or read
  Abgebrochen,     // stopped with an error: the old table stays
};

// Where the BL file goes and onto which ellipsoid; read by the run once the
// GK file is open (the dialog's data exchange happens at that moment).
struct LaufZiel {
  std::string bl_pfad;                // as shown in the trace log
  std::FILE* bl_strom = nullptr;      // if set, written instead of bl_pfad, left open
  const Ellipsoid* ellipsoid = nullptr;  // null: stay on Bessel
};

enum class LaufStatus {
  Fertig,            // every data line converted (some may be marked "* *")
  ZuweisungFehlt,    // no field labelled "X" or none "Y"
  GkNichtGeoeffnet,
  BlIstGk,           // the BL file names the GK file
  BlNichtGeoeffnet,
  Lesefehler,
  Schreibfehler,
  Abgebrochen,       // cancelled by the user through the progress report
};

struct LaufErgebnis {
  LaufStatus status = LaufStatus::Fertig;
  std::int64_t datenzeilen = 0;         // BL lines written
  std::int64_t ungueltige_zeilen = 0;   // of them marked "* *"
  std::int64_t erste_ungueltige = 0;    // 1-based line number, 0 if none
};

// Whether two paths name the same file: the same text, or the same file
// reached through links or another relative path.
bool IstDieselbeDatei(const std::string& a, const std::string& b);

// One converting thread per processor core.
unsigned StandardThreads();

class Engine {
 public:
  explicit Engine(Reporter& reporter) : reporter_(reporter) {}

  FeldTabelle& tabelle() { return tabelle_; }
  // Threads that convert in a run; 1 converts on the caller's thread.
  void setze_threads(unsigned threads) { threads_ = threads > 0 ? threads : 1; }
  unsigned threads() const { return threads_; }
  const Zeilenpuffer& zeilenpuffer() const { return zeilenpuffer_; }
  TraceLog& log() { return log_; }

  // "Analyse": finds the fields of the GK file, reports the result and, when
  // it completes, replaces the field table.
  AnalyseErgebnis analysiere(const std::string& gk_pfad);

  // "Start": converts every data line of the GK file into a BL line.
  // `datenaustausch` is called once, after the GK file has been opened.
  LaufErgebnis starte(const std::string& gk_pfad,
                      const std::function<LaufZiel()>& datenaustausch);

 private:
  Reporter& reporter_;
  FeldTabelle tabelle_;
  Zeilenpuffer zeilenpuffer_;
  TraceLog log_;
  unsigned threads_ = StandardThreads();
};

}  // namespace zekomat
