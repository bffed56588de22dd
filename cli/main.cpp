// zekomat-cli: the ZEKOMAT engine as a batch tool. One column analysis per
// call, exactly as the dialog's first "Analyse" does it, then optionally one
// conversion run.
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cli/aufruf.h"
#include "engine/engine.h"
#include "meldung/formatiere.h"
#include "plattform/konsole.h"

#if defined(_WIN32)
#include "plattform/dateien.h"
#endif

namespace zekomat::cli {
namespace {

// Process exit status, handed from Hauptprogramm through main to the shell. Zero also covers
// --help and a call that only analyses.
enum Rueckgabe {
  kAllesUmgerechnet = 0,
  kFalscherAufruf = 1,
  kFehler = 2,
  kZeilenNichtUmgerechnet = 3,  // marked "* *", or not read behind a Ctrl-Z
};

// The program's name: the file name of the executable without extension.
std::string Programmname(const char* argv0) {
  std::string name = argv0 != nullptr ? argv0 : "zekomat-cli";
  const std::size_t trenner = name.find_last_of("/\\");
  if (trenner != std::string::npos) name.erase(0, trenner + 1);
  // The directory part is already gone, so a dot in a folder name cannot cut the name short:
  // "/opt/a.b/tool.exe" gives "tool". A dot in first place stays, since cutting there would leave
  // nothing.
  const std::size_t punkt = name.rfind('.');
  if (punkt != std::string::npos && punkt > 0) name.erase(punkt);
  return name.empty() ? "zekomat-cli" : name;
}

// Everything the program shows goes through SchreibeText (plattform/), so
// that a console of Windows shows its umlauts.
//
// Messages go to stderr as "CAPTION: TEXT"; a message without a caption of
// its own carries the program's name. A warning that the analysis and then
// the run both give (a Ctrl-Z before further text) is shown once per call.
// On a terminal, work that takes longer than a second shows a progress
// line on stderr, overwritten in place and cleared before any message.
class StderrReporter : public Reporter {
 public:
  explicit StderrReporter(std::string programm)
      : programm_(std::move(programm)), terminal_(IstTerminal(stderr)) {}

  void melde(const Meldung& meldung) override {
    if (meldung.symbol == Symbol::Information && !informationen_zeigen_) return;
    const std::string zeilen = meldung.titel.value_or(programm_) + ": " + meldung.text;
    if (meldung.symbol == Symbol::Warnung && !gezeigte_warnungen_.insert(zeilen).second) return;
    raeume_auf();
    SchreibeText(stderr, zeilen + "\n");
  }

  bool weiter(const Fortschritt& stand) override {
    using namespace std::chrono;
    // Ctrl-C cancels a run until its last question, where the BL file is
    // still as it was; after it, the run completes.
    if (stand.letzte) IgnoriereAbbruchsignale();
    if (!terminal_ || steady_clock::now() - start_ < seconds(1)) return true;
    const int prozent =
        stand.groesse > 0 ? static_cast<int>(100 * stand.gelesen / stand.groesse) : 0;
    SchreibeText(stderr,
                 stand.durchgang > 0
                     ? Formatiere("\rAnalyse, Durchgang %d: %3d %%", stand.durchgang, prozent)
                     : Formatiere("\rUmrechnung: %3d %% (%lld Zeilen)", prozent,
                                  static_cast<long long>(stand.zeilen)));
    zeile_sichtbar_ = true;
    return true;
  }

  void raeume_auf() {
    if (!zeile_sichtbar_) return;
    SchreibeText(stderr, "\r\033[K");
    zeile_sichtbar_ = false;
  }
  void zeige_informationen(bool ja) { informationen_zeigen_ = ja; }
  void fehler(const std::string& text) { melde({text, std::nullopt, Symbol::Fehler}); }

 private:
  std::string programm_;
  bool terminal_;
  bool zeile_sichtbar_ = false;
  bool informationen_zeigen_ = true;
  std::set<std::string> gezeigte_warnungen_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// False if a line could not be written.
bool DruckeFeldliste(const FeldTabelle& tabelle) {
  bool geschrieben = true;
  for (int r = 0; r < tabelle.feld_anzahl(); ++r) {
    std::string text = tabelle.satz(r).feld;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    geschrieben &= SchreibeText(stdout, Formatiere("%d\t%s\t%s\n", r + 1, text.c_str(),
                                                   Feldname(tabelle.satz(r), r + 1).c_str()));
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) && geschrieben;
}

bool OeffneProtokoll(TraceLog& log, const std::string& pfad) {
  if (!log.oeffne(pfad)) return false;
  log.schreibe_banner(Ortszeit());
  return true;
}

int Umrechnen(Engine& engine, StderrReporter& reporter, const Aufruf& aufruf) {
  FeldTabelle& tabelle = engine.tabelle();
  for (const int feld : {*aufruf.rechtswert_feld, *aufruf.hochwert_feld,
                         aufruf.nummer_feld.value_or(0)}) {
    if (feld > tabelle.feld_anzahl()) {
      reporter.fehler("Feld " + std::to_string(feld) + " gibt es nicht: die GK-Datei hat " +
                      std::to_string(tabelle.feld_anzahl()) + " Felder.");
      return kFehler;
    }
  }
  tabelle.setze_kennzeichen(*aufruf.rechtswert_feld - 1, Kennzeichen::Rechtswert);
  tabelle.setze_kennzeichen(*aufruf.hochwert_feld - 1, Kennzeichen::Hochwert);
  if (aufruf.nummer_feld)
    tabelle.setze_kennzeichen(*aufruf.nummer_feld - 1, Kennzeichen::Punktnummer);

  const LaufZiel ziel{aufruf.bl_datei.value_or("-"), aufruf.bl_datei ? nullptr : stdout,
                      aufruf.route, aufruf.format, aufruf.zonenkennung};
  const LaufErgebnis ergebnis = engine.starte(aufruf.gk_datei, ziel);
  reporter.raeume_auf();
  if (ergebnis.status != LaufStatus::Fertig) return kFehler;
  if (const std::optional<Meldung> gitter = Gittermeldung(ergebnis)) {
    reporter.zeige_informationen(true);  // those of the analysis stayed hidden
    reporter.melde(*gitter);
  }
  if (engine.log().fehlernummer() != 0) return kFehler;  // the engine has said so
  // Lines behind a Ctrl-Z were not converted either.
  const bool unvollstaendig = ergebnis.ungueltige_zeilen > 0 || ergebnis.strg_z_zeile > 0;
  return unvollstaendig ? kZeilenNichtUmgerechnet : kAllesUmgerechnet;
}

// `befehlszeile`: the program's name, then its arguments.
int Hauptprogramm(const std::vector<std::string>& befehlszeile) {
  WaehleMeldungssprache();
  const std::string programm =
      Programmname(befehlszeile.empty() ? nullptr : befehlszeile[0].c_str());
  StderrReporter reporter(programm);
  const std::vector<std::string> argumente(
      befehlszeile.begin() + (befehlszeile.empty() ? 0 : 1), befehlszeile.end());

  Aufruffehler fehler;
  const std::optional<Aufruf> aufruf = LeseAufruf(argumente, fehler);
  if (!aufruf) {
    reporter.fehler(fehler.text);
    if (fehler.mit_hilfetext) SchreibeText(stderr, Hilfetext(programm));
    return kFalscherAufruf;
  }
  if (aufruf->hilfe) {
    SchreibeText(stdout, Hilfetext(programm));
    return kAllesUmgerechnet;
  }

  if (aufruf->gk_datei == "-") {
    reporter.fehler(kGkMussDateiSein);
    return kFehler;
  }
  EntferneTemporaereBeiSignal();
  Engine engine(reporter);
  if (aufruf->threads) engine.setze_threads(*aufruf->threads);
  engine.setze_trennung(aufruf->trennung);
  if (aufruf->protokoll && !OeffneProtokoll(engine.log(), *aufruf->protokoll)) {
    reporter.fehler("Die Protokolldatei \"" + *aufruf->protokoll +
                    "\" konnte nicht angelegt werden.");
    return kFehler;
  }

  reporter.zeige_informationen(!aufruf->umrechnen());
  const AnalyseErgebnis analyse = engine.analysiere(aufruf->gk_datei);
  reporter.raeume_auf();
  if (analyse != AnalyseErgebnis::Abgeschlossen) return kFehler;
  if (!aufruf->umrechnen()) {
    if (const std::optional<Vorschlag>& vorschlag = engine.vorschlag())
      SchreibeText(stderr, Formatiere("Vorschlag: -x %d -y %d\n", vorschlag->rechtswert_feld,
                                      vorschlag->hochwert_feld));
    if (!DruckeFeldliste(engine.tabelle())) {
      reporter.fehler("Die Feldliste konnte nicht vollständig geschrieben werden.");
      return kFehler;
    }
    return engine.log().fehlernummer() != 0 ? kFehler : kAllesUmgerechnet;
  }
  return Umrechnen(engine, reporter, *aufruf);
}

}  // namespace
}  // namespace zekomat::cli

#if defined(_WIN32)
// Windows gives the arguments as UTF-16 text: the engine takes them as UTF-8.
// While the program runs, the console on stderr takes the escape sequence
// that clears the progress line.
int wmain(int argc, wchar_t** argv) {
  const zekomat::Fortschrittskonsole konsole;
  return zekomat::cli::Hauptprogramm(zekomat::Utf8Argumente(argc, argv));
}
#else
int main(int argc, char** argv) {
  return zekomat::cli::Hauptprogramm(std::vector<std::string>(argv, argv + argc));
}
#endif
