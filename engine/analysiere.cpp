// "Analyse": the column analysis of the GK file (analyseregeln.h), its
// passes read in parts side by side (teilleser.h); a completed analysis
// replaces the field table.
#include "analyse/analyseregeln.h"
#include "analyse/teilleser.h"
#include "engine/engine.h"

namespace zekomat {

AnalyseErgebnis Engine::analysiere(const std::string& gk_pfad) {
  const Beschaeftigt beschaeftigt(beschaeftigt_);
  const AnalyseErgebnis ergebnis = analysiere_datei(gk_pfad);
  pruefe_protokoll();
  return ergebnis;
}

AnalyseErgebnis Engine::analysiere_datei(const std::string& gk_pfad) {
  // Until this analysis completes, no run may use the table.
  tabelle_.loese_von_datei();
  vorschlag_.reset();
  Teilleser teilleser(reporter_, threads_);
  LaeuferVon<Teilleser> laeufer(teilleser);
  const Analysebefund befund =
      Analysiere(laeufer, {gk_pfad, trennung_, vorbelegen_}, reporter_, log_);
  if (befund.ergebnis != AnalyseErgebnis::Abgeschlossen) return befund.ergebnis;
  vorschlag_ = befund.vorschlag;
  tabelle_.ersetze(befund.saetze, gk_pfad, befund.trennung, befund.kopfzeile, befund.vorspann);
  SageErgebnis(befund, reporter_, log_);
  return AnalyseErgebnis::Abgeschlossen;
}

}  // namespace zekomat
