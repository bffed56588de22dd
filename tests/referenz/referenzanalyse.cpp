#include "tests/referenz/referenzanalyse.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "analyse/durchgang.h"
#include "tests/referenz/text.h"

namespace zekomat::referenz {
namespace {

// A line as the passes take it: with its LF where it had one (a line of
// more than 499 characters as its first 499 and an LF).
std::string Passzeile(std::string zeile, const Text& text) {
  if (text.lang() || text.mit_lf()) zeile += '\n';
  return zeile;
}

// Reads the text once, line by line, and runs every pass over its lines,
// from the first on.
class Zeilenlaeufer {
 public:
  template <class Kopf>
  Schritt oeffne_mit(const std::string& pfad, Kopf& kopf) {
    if (!lies_text(pfad)) return Schritt::Lesefehler;
    gib(kopf, 1);  // a read error shows in the first pass
    kopf.beende();
    erste_ = kopf.erste_zeile();
    return Schritt::Durch;
  }
  template <class Pass>
  Schritt alle(Pass& pass) {
    return gib(pass, erste_);
  }
  template <class Pass>
  Schritt vom_anfang(Pass& pass) {
    return gib(pass, erste_);
  }

  std::int64_t abbruchzeile() const { return 0; }
  int fehlernummer() const { return fehlernummer_; }
  std::int64_t strg_z_zeile() const { return strg_z_zeile_; }
  void schliesse() { zeilen_.clear(); }

 private:
  // False when the file cannot be opened.
  bool lies_text(const std::string& pfad) {
    errno = 0;
    const Datei gk(std::fopen(pfad.c_str(), "rb"));
    if (!gk) {
      fehlernummer_ = errno;
      return false;
    }
    Text text(gk.get());
    std::string zeile;
    bool mit_lf = true;  // the last line ended in an LF, or there was none
    while (text.zeile(zeile)) {
      zeilen_.push_back(Passzeile(zeile, text));
      mit_lf = text.mit_lf();
    }
    fehlernummer_ = text.fehlernummer();
    const auto zeilen = static_cast<std::int64_t>(zeilen_.size());
    if (text.text_hinter_strg_z()) strg_z_zeile_ = zeilen + (mit_lf ? 1 : 0);
    return true;
  }

  // Gives `pass` the lines from line `erste` on until it has had enough.
  template <class Pass>
  Schritt gib(Pass& pass, std::int64_t erste) {
    for (auto i = static_cast<std::size_t>(erste - 1); i < zeilen_.size(); ++i)
      if (!pass.nimm(zeilen_[i], static_cast<std::int64_t>(i) + 1)) break;
    return fehlernummer_ != 0 ? Schritt::Lesefehler : Schritt::Durch;
  }

  std::vector<std::string> zeilen_;  // as the passes take them
  std::int64_t erste_ = 1;
  int fehlernummer_ = 0;
  std::int64_t strg_z_zeile_ = 0;
};

}  // namespace

Analysebefund Referenzanalyse(const Analyseauftrag& auftrag, Reporter& reporter, TraceLog& log) {
  Zeilenlaeufer zeilenlaeufer;
  LaeuferVon<Zeilenlaeufer> laeufer(zeilenlaeufer);
  Analysebefund befund = Analysiere(laeufer, auftrag, reporter, log);
  if (befund.ergebnis == AnalyseErgebnis::Abgeschlossen) SageErgebnis(befund, reporter, log);
  return befund;
}

}  // namespace zekomat::referenz
