// zekomat-cli: the ZEKOMAT engine as a batch tool. One column analysis per
// call, exactly as the dialog's first "Analyse" does it, then optionally one
// conversion run.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/aufruf.h"
#include "file/engine.h"

namespace zekomat::cli {
namespace {

enum Rueckgabe {
  kAllesUmgerechnet = 0,
  kFalscherAufruf = 1,
  kFehler = 2,
  kZeilenMarkiert = 3,
};

// The program's name: the file name of the executable without extension.
std::string Programmname(const char* argv0) {
  std::string name = argv0 != nullptr ? argv0 : "zekomat-cli";
  const std::size_t trenner = name.find_last_of("/\\");
  if (trenner != std::string::npos) name.erase(0, trenner + 1);
  const std::size_t punkt = name.rfind('.');
  if (punkt != std::string::npos && punkt > 0) name.erase(punkt);
  return name.empty() ? "zekomat-cli" : name;
}

// Messages go to stderr as "CAPTION: TEXT"; a message without a caption of
// its own carries the program's name.
class StderrReporter : public Reporter {
 public:
  explicit StderrReporter(std::string programm) : programm_(std::move(programm)) {}

  void melde(const Meldung& meldung) override {
    if (meldung.symbol == Symbol::Information && !informationen_zeigen_) return;
    std::fprintf(stderr, "%s: %s\n", meldung.titel.value_or(programm_).c_str(),
                 meldung.text.c_str());
  }
  void zeige_informationen(bool ja) { informationen_zeigen_ = ja; }
  void fehler(const std::string& text) { melde({text, std::nullopt, Symbol::Fehler}); }

 private:
  std::string programm_;
  bool informationen_zeigen_ = true;
};

void DruckeFeldliste(const FeldTabelle& tabelle) {
  for (int r = 0; r < tabelle.feld_anzahl(); ++r) {
    std::string text = tabelle.satz(r).feld;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::printf("%d\t%s\tFeld%d\n", r + 1, text.c_str(), r + 1);
  }
}

bool OeffneProtokoll(TraceLog& log, const std::string& pfad) {
  if (!log.oeffne(pfad)) return false;
  log.schreibe_banner(Ortszeit());
  return true;
}

int Umrechnen(Engine& engine, StderrReporter& reporter, const Aufruf& aufruf) {
  FeldTabelle& tabelle = engine.tabelle();
  for (const int feld : {*aufruf.rechtswert_feld, *aufruf.hochwert_feld}) {
    if (feld > tabelle.feld_anzahl()) {
      reporter.fehler("Feld " + std::to_string(feld) + " gibt es nicht: die GK-Datei hat " +
                      std::to_string(tabelle.feld_anzahl()) + " Felder.");
      return kFehler;
    }
  }
  tabelle.setze_format(*aufruf.rechtswert_feld - 1, "X");
  tabelle.setze_format(*aufruf.hochwert_feld - 1, "Y");

  const LaufZiel ziel{aufruf.bl_datei.value_or("-"),
                      aufruf.bl_datei ? nullptr : stdout, aufruf.ellipsoid};
  const LaufErgebnis ergebnis = engine.starte(aufruf.gk_datei, [&] { return ziel; });
  if (ergebnis.status != LaufStatus::Fertig) return kFehler;
  return ergebnis.ungueltige_zeilen > 0 ? kZeilenMarkiert : kAllesUmgerechnet;
}

int Hauptprogramm(int argc, char** argv) {
  const std::string programm = Programmname(argc > 0 ? argv[0] : nullptr);
  StderrReporter reporter(programm);
  const std::vector<std::string> argumente(argv + (argc > 0 ? 1 : 0), argv + argc);

  std::string fehler;
  const std::optional<Aufruf> aufruf = LeseAufruf(argumente, fehler);
  if (!aufruf) {
    reporter.fehler(fehler);
    std::fputs(Hilfetext(programm).c_str(), stderr);
    return kFalscherAufruf;
  }
  if (aufruf->hilfe) {
    std::fputs(Hilfetext(programm).c_str(), stdout);
    return kAllesUmgerechnet;
  }

  Engine engine(reporter);
  if (aufruf->protokoll && !OeffneProtokoll(engine.log(), *aufruf->protokoll)) {
    reporter.fehler("Die Protokolldatei \"" + *aufruf->protokoll +
                    "\" konnte nicht angelegt werden.");
    return kFehler;
  }

  reporter.zeige_informationen(!aufruf->umrechnen());
  if (engine.analysiere(aufruf->gk_datei) != AnalyseErgebnis::Abgeschlossen)
    return kFehler;
  if (!aufruf->umrechnen()) {
    DruckeFeldliste(engine.tabelle());
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      reporter.fehler("Die Feldliste konnte nicht vollständig geschrieben werden.");
      return kFehler;
    }
    return kAllesUmgerechnet;
  }
  return Umrechnen(engine, reporter, *aufruf);
}

}  // namespace
}  // namespace zekomat::cli

int main(int argc, char** argv) { return zekomat::cli::Hauptprogramm(argc, argv); }
