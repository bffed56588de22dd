// Conversion run: every data line of the GK file gives one BL line,
// longitude then latitude in decimal degrees.
#include <filesystem>
#include <thread>
#include <string>

#include "file/bldatei.h"
#include "file/engine.h"
#include "file/formatiere.h"
#include "file/gkleser.h"
#include "file/stapel.h"

namespace zekomat {
namespace {

constexpr std::size_t kStapelgroesse = 1 << 20;  // bytes of GK text per block

// The records that carry the Rechtswert ("X") and the Hochwert ("Y"); when
// several carry the same label, the last one in field order counts.
struct Zuweisung {
  const FeldSatz* rechtswert = nullptr;
  const FeldSatz* hochwert = nullptr;
};

Zuweisung FindeZuweisung(const FeldTabelle& tabelle) {
  Zuweisung z;
  for (const FeldSatz& satz : tabelle.feld_liste()) {
    if (satz.format == "X") z.rechtswert = &satz;
    if (satz.format == "Y") z.hochwert = &satz;
  }
  return z;
}

}  // namespace

unsigned StandardThreads() {
  const unsigned kerne = std::thread::hardware_concurrency();
  return kerne > 0 ? kerne : 1;
}

bool IstDieselbeDatei(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code fehler;
  return std::filesystem::equivalent(a, b, fehler) && !fehler;
}

LaufErgebnis Engine::starte(const std::string& gk_pfad,
                            const std::function<LaufZiel()>& datenaustausch) {
  LaufErgebnis ergebnis;
  const Zuweisung zuweisung = FindeZuweisung(tabelle_);
  if (zuweisung.rechtswert == nullptr || zuweisung.hochwert == nullptr) {
    reporter_.melde({"Bitte zuerst Rechtswert (X) und Hochwert (Y) je einem "
                     "Feld zuweisen!",
                     "Zuweisung fehlt", Symbol::Fehler});
    ergebnis.status = LaufStatus::ZuweisungFehlt;
    return ergebnis;
  }

  log_.zeile("m_sIN=%s\n", gk_pfad.c_str());
  GkLeser leser(&zeilenpuffer_);
  if (!leser.oeffne(gk_pfad)) {
    reporter_.melde(NichtEroeffnet());
    ergebnis.status = LaufStatus::GkNichtGeoeffnet;
    return ergebnis;
  }

  const LaufZiel ziel = datenaustausch();
  log_.zeile("m_sBL=%s\n", ziel.bl_pfad.c_str());
  if (ziel.bl_strom == nullptr && IstDieselbeDatei(gk_pfad, ziel.bl_pfad)) {
    reporter_.melde({"Die BL-Datei darf nicht die GK-Datei sein!", "Abbruch",
                     Symbol::Fehler});
    ergebnis.status = LaufStatus::BlIstGk;
    return ergebnis;
  }
  BlDatei bl;
  if (ziel.bl_strom != nullptr)
    bl.nimm(ziel.bl_strom);
  else if (!bl.oeffne(ziel.bl_pfad)) {
    reporter_.melde(NichtEroeffnet());
    ergebnis.status = LaufStatus::BlNichtGeoeffnet;
    return ergebnis;
  }

  // Blocks of line pieces go through the converting threads and come back
  // in file order; between blocks the user may cancel.
  Umrechnungsauftrag auftrag{zuweisung.rechtswert, zuweisung.hochwert, ziel.ellipsoid,
                             log_.offen()};
  Stapelband band(threads_, auftrag);
  bool schreibfehler = false;
  bool abgebrochen = false;
  bool dateiende = false;
  std::int64_t gelesene_zeilen = 0;
  std::int64_t geschriebene_zeilen = 0;
  while (!schreibfehler && !abgebrochen) {
    while (!dateiende && band.hat_platz()) {
      Stapel& stapel = band.zu_fuellen();
      stapel.gk.clear();
      stapel.erste_zeile = gelesene_zeilen;
      stapel.stuecke = leser.lies_stuecke(stapel.gk, kStapelgroesse);
      dateiende = stapel.stuecke == 0;
      if (dateiende) break;
      gelesene_zeilen += stapel.stuecke;
      band.gib_ab();
    }
    if (band.leer()) break;

    const Stapel& stapel = band.aeltestes_ergebnis();
    log_.schreibe(stapel.trace.data(), stapel.trace.size());
    schreibfehler = !bl.schreibe(stapel.bl.data(), stapel.bl.size());
    ergebnis.datenzeilen += stapel.datenzeilen;
    if (stapel.ungueltige > 0 && ergebnis.ungueltige_zeilen == 0)
      ergebnis.erste_ungueltige = stapel.erste_ungueltige;
    ergebnis.ungueltige_zeilen += stapel.ungueltige;
    geschriebene_zeilen = stapel.erste_zeile + stapel.stuecke;
    band.gib_zurueck();
    const bool alles_geschrieben = band.leer() && leser.am_ende();
    abgebrochen = !alles_geschrieben &&
                  !reporter_.weiter({0, geschriebene_zeilen, leser.gelesen(), leser.groesse()});
  }

  const bool lesefehler = leser.lesefehler();
  leser.schliesse();
  const bool vollstaendig = !abgebrochen && !lesefehler && !schreibfehler;
  schreibfehler = !bl.schliesse(vollstaendig) && !abgebrochen && !lesefehler;
  log_.flush();

  if (abgebrochen) {
    reporter_.melde({Formatiere("Die Umrechnung wurde nach Zeile %lld abgebrochen.\n%s",
                                static_cast<long long>(geschriebene_zeilen),
                                bl.direkt() ? "Die Ausgabe ist unvollständig."
                                            : "Die BL-Datei bleibt unverändert."),
                     "Abbruch", Symbol::Warnung});
    ergebnis.status = LaufStatus::Abgebrochen;
  } else if (lesefehler) {
    reporter_.melde({"Die GK-Datei konnte nicht vollständig gelesen werden!",
                     "Lesefehler", Symbol::Fehler});
    ergebnis.status = LaufStatus::Lesefehler;
  } else if (schreibfehler) {
    reporter_.melde({"Die BL-Datei konnte nicht vollständig geschrieben werden!",
                     "Schreibfehler", Symbol::Fehler});
    ergebnis.status = LaufStatus::Schreibfehler;
  } else if (ergebnis.ungueltige_zeilen > 0) {
    reporter_.melde({Formatiere("Zeilen ohne gültige Koordinaten: %lld (erste: "
                                "Zeile %lld).\nSie sind in der BL-Datei mit * "
                                "markiert.",
                                static_cast<long long>(ergebnis.ungueltige_zeilen),
                                static_cast<long long>(ergebnis.erste_ungueltige)),
                     "Umrechnung", Symbol::Warnung});
  }
  return ergebnis;
}

}  // namespace zekomat
