// "Analyse": the column analysis of the GK file (analyseregeln.h), its
// passes read in parts side by side (teilleser.h); a completed analysis
// replaces the field table and keeps the numbers of the first data lines,
// whose points a map shows.
#include <algorithm>
#include <cmath>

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
  anfangswerte_ = befund.anfangswerte;
  anfangszeilen_ = befund.anfangszeilen;
  tabelle_.ersetze(befund.saetze, gk_pfad, befund.trennung, befund.kopfzeile, befund.vorspann);
  SageErgebnis(befund, reporter_, log_);
  return AnalyseErgebnis::Abgeschlossen;
}

namespace {

Kartenpunkt PunktAus(double rechtswert, double hochwert, std::int64_t zeile) {
  return {GKInvers(rechtswert, hochwert), GkPunktBeiDeutschland(rechtswert, hochwert), rechtswert,
          hochwert, zeile};
}

}  // namespace

std::optional<Kartenpunkte> Engine::anfangspunkte() const {
  const std::optional<std::size_t> rechts = tabelle_.feld_mit(Kennzeichen::Rechtswert);
  const std::optional<std::size_t> hoch = tabelle_.feld_mit(Kennzeichen::Hochwert);
  if (!rechts || !hoch) return std::nullopt;
  Kartenpunkte karte;
  if (*rechts >= anfangswerte_.size() || *hoch >= anfangswerte_.size()) return karte;
  const std::vector<double>& r = anfangswerte_[*rechts];
  const std::vector<double>& h = anfangswerte_[*hoch];
  for (std::size_t z = 0; z < std::min({r.size(), h.size(), anfangszeilen_.size()}); ++z)
    if (!std::isnan(r[z]) && !std::isnan(h[z]))
      karte.punkte.push_back(PunktAus(r[z], h[z], anfangszeilen_[z]));
  karte.alle = static_cast<std::int64_t>(karte.punkte.size());
  karte.ausserhalb = std::count_if(karte.punkte.begin(), karte.punkte.end(),
                                   [](const Kartenpunkt& p) { return !p.bei_deutschland; });
  return karte;
}

}  // namespace zekomat
