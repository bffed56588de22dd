// How the engine speaks to its user: every message goes through a Reporter
// that the caller implements (message boxes in the dialog, stderr lines in
// the batch tool). The engine itself never shows anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zekomat {

enum class Symbol { Keins, Fehler, Information, Warnung };

struct Meldung {
  std::string text;                    // UTF-8, "\n" separates lines
  std::optional<std::string> titel;    // none: the caller shows the program's name
  Symbol symbol = Symbol::Keins;
};

// Where a long analysis or run stands.
struct Fortschritt {
  int durchgang = 0;          // pass over the file: analysis from 1, run 0
  std::int64_t zeilen = 0;    // lines read in this pass
  std::uint64_t gelesen = 0;  // bytes of the GK file read in this pass
  std::uint64_t groesse = 0;  // bytes of the GK file
  // The run's last question, after its last line has been written: what
  // follows (closing the output, its taking the BL file's place) can no
  // longer be cancelled, so a front end withdraws its cancel here.
  bool letzte = false;
};

class Reporter {
 public:
  virtual ~Reporter() = default;
  // Shown in the order the engine calls it; the engine goes on when it returns.
  virtual void melde(const Meldung& meldung) = 0;
  // Called every few thousand lines of every pass, and in a run once more
  // after its last line (Fortschritt::letzte); false cancels the analysis
  // or run.
  virtual bool weiter(const Fortschritt& /*stand*/) { return true; }
};

}  // namespace zekomat
