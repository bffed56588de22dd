// Conversion run: every data line of the GK file gives one BL line,
// longitude then latitude in decimal degrees.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "file/bldatei.h"
#include "file/engine.h"
#include "file/formatiere.h"
#include "file/gisdatei.h"
#include "file/gkleser.h"
#include "file/stapel.h"

namespace zekomat {
namespace {

constexpr std::size_t kStapelgroesse = 1 << 20;  // bytes of GK text per block
// Points whose GK-Zeile and BL-Zeile lines the trace log takes in a run: a
// run of millions of points would fill the disk with them.
constexpr std::int64_t kProtokollPunkte = 1000;
// The official route as the trace log names it.
constexpr char kAmtlich[] = "ETRS89 (amtlich, BeTA2007)";

// The first `punkte` points' trace lines of a block (two lines a point).
std::string_view ErstePunkte(const std::string& trace, std::int64_t punkte) {
  std::size_t ende = 0;
  for (std::int64_t zeilen = 2 * punkte; zeilen > 0 && ende < trace.size(); --zeilen)
    ende = trace.find('\n', ende) + 1;
  return {trace.data(), ende};
}

// The records that carry the Rechtswert ("X"), the Hochwert ("Y") and the
// point number ("N"), by their index; when several carry the same label,
// the last one in field order counts.
struct Zuweisung {
  std::optional<std::size_t> rechtswert;
  std::optional<std::size_t> hochwert;
  std::optional<std::size_t> nummer;
};

Zuweisung FindeZuweisung(const FeldTabelle& tabelle) {
  Zuweisung z;
  const std::vector<FeldSatz>& saetze = tabelle.feld_liste();
  for (std::size_t i = 0; i < saetze.size(); ++i) {
    if (saetze[i].format == KennzeichenText(Kennzeichen::Rechtswert)) z.rechtswert = i;
    if (saetze[i].format == KennzeichenText(Kennzeichen::Hochwert)) z.hochwert = i;
    if (saetze[i].format == KennzeichenText(Kennzeichen::Punktnummer)) z.nummer = i;
  }
  return z;
}

// What a GIS file takes of the run: the reference of its coordinates, the
// number, and the names of the other fields (their header's, else "feld"
// and their number).
GisAufbau Aufbau(const FeldTabelle& tabelle, const Umrechnungsauftrag& auftrag) {
  GisAufbau aufbau;
  // ETRS89 on the official route; the classical one gives WGS84 (or GRS80,
  // taken as WGS84), without datum shift DHDN's latitude and longitude.
  aufbau.epsg = auftrag.verfahren == Verfahren::Amtlich ? 4258
                : auftrag.ellipsoid != nullptr          ? 4326
                                                        : 4314;
  aufbau.mit_nummer = auftrag.nummer.has_value();
  for (const std::size_t feld : auftrag.attribute) {
    const std::string& name = tabelle.feld_liste()[feld].name;
    aufbau.felder.push_back(name.empty() ? "feld" + std::to_string(feld + 1) : name);
  }
  return aufbau;
}

// Every record but the number's gives an attribute of a GIS file.
std::vector<std::size_t> Attribute(const FeldTabelle& tabelle, std::optional<std::size_t> nummer) {
  std::vector<std::size_t> attribute;
  for (std::size_t feld = 0; feld < tabelle.feld_liste().size(); ++feld)
    if (feld != nummer) attribute.push_back(feld);
  return attribute;
}

// The file a run writes: the BL text, or a file for GIS programs, whose
// records the blocks' texts give (Umrechnungsauftrag::gis).
class Ausgabe {
 public:
  explicit Ausgabe(const Umrechnungsauftrag& auftrag) : auftrag_(auftrag) {}

  bool oeffne(const LaufZiel& ziel, const GisAufbau& aufbau) {
    if (ziel.format == Ausgabeformat::Bl) {
      if (ziel.bl_strom == nullptr) return bl_.oeffne(ziel.bl_pfad);
      bl_.nimm(ziel.bl_strom);
      return true;
    }
    gis_ = std::make_unique<GisDatei>();
    return ziel.bl_strom != nullptr ? gis_->nimm(ziel.bl_strom, ziel.format, aufbau)
                                    : gis_->oeffne(ziel.bl_pfad, ziel.format, aufbau);
  }
  bool schreibe(const Stapel& stapel) {
    return gis_ ? schreibe_gis(stapel) : bl_.schreibe(stapel.bl.data(), stapel.bl.size());
  }
  bool schliesse(bool uebernehmen) {
    return gis_ ? gis_->schliesse(uebernehmen) : bl_.schliesse(uebernehmen);
  }
  bool direkt() const { return gis_ ? gis_->direkt() : bl_.direkt(); }
  std::string fehlergrund() const {
    return gis_ ? gis_->fehlergrund() : Fehlergrund(bl_.fehlernummer());
  }

 private:
  bool schreibe_gis(const Stapel& stapel);

  const Umrechnungsauftrag& auftrag_;
  BlDatei bl_;
  std::unique_ptr<GisDatei> gis_;
  // The records of the block being written, and the texts they point to.
  std::vector<std::string_view> texte_;
  std::vector<GisPunkt> punkte_;
};

bool Ausgabe::schreibe_gis(const Stapel& stapel) {
  texte_.resize(stapel.zeilentexte.anzahl());
  for (std::size_t i = 0; i < texte_.size(); ++i) texte_[i] = stapel.zeilentexte[i];
  const std::size_t je_zeile = auftrag_.texte_je_zeile();
  const std::size_t vor_feldern = auftrag_.nummer ? 1 : 0;
  punkte_.resize(static_cast<std::size_t>(stapel.datenzeilen));
  for (std::size_t i = 0; i < punkte_.size(); ++i) {
    const std::string_view* zeile = texte_.data() + i * je_zeile;
    punkte_[i] = {stapel.gradtexte[2 * i], stapel.gradtexte[2 * i + 1],
                  vor_feldern > 0 ? zeile[0] : std::string_view(), zeile + vor_feldern};
  }
  return gis_->schreibe(punkte_.data(), punkte_.size());
}

}  // namespace

unsigned StandardThreads() {
  const unsigned kerne = std::thread::hardware_concurrency();
  return kerne > 0 ? kerne : 1;
}

unsigned HoechstensThreads() { return std::min(4 * StandardThreads(), 64u); }

bool IstDieselbeDatei(const std::string& a, const std::string& b) {
  if (a == b) return true;
  namespace fs = std::filesystem;
  std::error_code fehler;
  if (fs::equivalent(a, b, fehler) && !fehler) return true;
  // A file that is not there yet: the same path once spelled out.
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, fehler), fehler);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, fehler), fehler);
  return !fehler && pa == pb;
}

namespace {

// A warning of lines counted in a run, with the number of the first:
// `format` takes both as %lld.
void MeldeZaehlung(Reporter& reporter, std::int64_t anzahl, std::int64_t erste,
                   const char* format, const char* titel) {
  if (anzahl > 0)
    reporter.melde({Formatiere(format, static_cast<long long>(anzahl), static_cast<long long>(erste)),
                    titel, Symbol::Warnung});
}

// What a completed run has to tell besides its BL file, in this order: long
// lines, a Ctrl-Z before further text, points without coordinates, points
// outside the grid.
void MeldeWarnungen(const LaufErgebnis& e, Reporter& reporter) {
  MeldeZaehlung(reporter, e.lange_zeilen, e.erste_lange,
                "Zeilen mit mehr als 499 Zeichen: %lld (erste: Zeile %lld).\n"
                "Nur die ersten 499 Zeichen wurden gelesen.",
                "Zeilenlänge");
  if (e.strg_z_zeile > 0) reporter.melde(StrgZMeldung(e.strg_z_zeile));
  MeldeZaehlung(reporter, e.ungueltige_zeilen, e.erste_ungueltige,
                "Zeilen ohne gültige Koordinaten: %lld (erste: Zeile %lld).\n"
                "Sie sind in der BL-Datei mit * markiert.",
                "Umrechnung");
  MeldeZaehlung(reporter, e.ausserhalb, e.erste_ausserhalb,
                "Punkte außerhalb des deutschen Gauß-Krüger-Netzes: %lld (erste: Zeile %lld).\n"
                "Sind Rechtswert und Hochwert vertauscht?",
                "Plausibilität");
}

// Adds a block's counts to the run's.
void Zaehle(const Stapel& stapel, LaufErgebnis& e) {
  e.datenzeilen += stapel.datenzeilen;
  if (stapel.ungueltige > 0 && e.ungueltige_zeilen == 0) e.erste_ungueltige = stapel.erste_ungueltige;
  e.ungueltige_zeilen += stapel.ungueltige;
  if (stapel.ausserhalb > 0 && e.ausserhalb == 0) e.erste_ausserhalb = stapel.erste_ausserhalb;
  e.ausserhalb += stapel.ausserhalb;
}

}  // namespace

LaufErgebnis Engine::starte(const std::string& gk_pfad,
                            const std::function<LaufZiel()>& datenaustausch) {
  const LaufErgebnis ergebnis = starte_lauf(gk_pfad, datenaustausch);
  pruefe_protokoll();
  return ergebnis;
}

void Engine::pruefe_protokoll() {
  log_.flush();
  if (log_.fehlernummer() == 0 || protokollfehler_gemeldet_) return;
  protokollfehler_gemeldet_ = true;
  reporter_.melde({"Das Ablaufprotokoll konnte nicht vollständig geschrieben werden.\nProtokoll: " +
                       log_.pfad() + "\n(" + Fehlergrund(log_.fehlernummer()) + ")",
                   "Ablaufprotokoll", Symbol::Warnung});
}

LaufErgebnis Engine::starte_lauf(const std::string& gk_pfad,
                                 const std::function<LaufZiel()>& datenaustausch) {
  LaufErgebnis ergebnis;
  const std::string& analysiert = tabelle_.gk_datei();
  if (analysiert.empty() || !IstDieselbeDatei(analysiert, gk_pfad)) {
    reporter_.melde({"Bitte zuerst die GK-Datei analysieren!\n" + gk_pfad, "Analyse fehlt",
                     Symbol::Fehler});
    ergebnis.status = LaufStatus::AnalyseFehlt;
    return ergebnis;
  }
  const Zuweisung zuweisung = FindeZuweisung(tabelle_);
  if (!zuweisung.rechtswert || !zuweisung.hochwert) {
    reporter_.melde({"Bitte zuerst Rechtswert (X) und Hochwert (Y) je einem "
                     "Feld zuweisen!",
                     "Zuweisung fehlt", Symbol::Fehler});
    ergebnis.status = LaufStatus::ZuweisungFehlt;
    return ergebnis;
  }

  log_.zeile("m_sIN=%s\n", gk_pfad.c_str());
  GkLeser leser;
  if (!leser.oeffne(gk_pfad)) {
    reporter_.melde(NichtEroeffnet(Dateiart::Gk, gk_pfad, leser.fehlernummer()));
    ergebnis.status = LaufStatus::GkNichtGeoeffnet;
    return ergebnis;
  }

  const LaufZiel ziel = datenaustausch();
  log_.zeile("m_sBL=%s\n", ziel.bl_pfad.c_str());
  if (ziel.verfahren == Verfahren::Amtlich) log_.zeile("Transformation=%s\n", kAmtlich);
  if (ziel.bl_strom == nullptr && IstDieselbeDatei(gk_pfad, ziel.bl_pfad)) {
    reporter_.melde({"Die BL-Datei darf nicht die GK-Datei sein!", "Abbruch",
                     Symbol::Fehler});
    ergebnis.status = LaufStatus::BlIstGk;
    return ergebnis;
  }

  // The converting threads, with their transformations on the official
  // route: a missing grid is found before the BL file is touched.
  std::atomic<bool> protokoll_voll{false};
  Umrechnungsauftrag auftrag;
  auftrag.tabelle = &tabelle_;
  auftrag.rechtswert = *zuweisung.rechtswert;
  auftrag.hochwert = *zuweisung.hochwert;
  auftrag.nummer = zuweisung.nummer;
  auftrag.ellipsoid = ziel.ellipsoid;
  auftrag.verfahren = ziel.verfahren;
  auftrag.mit_trace = log_.offen();
  auftrag.protokoll_voll = &protokoll_voll;
  auftrag.gis = ziel.format != Ausgabeformat::Bl;
  if (auftrag.gis) auftrag.attribute = Attribute(tabelle_, zuweisung.nummer);
  Stapelband band(threads_, auftrag);
  if (!band.bereit()) {
    reporter_.melde({"Das Gitter BeTA2007 wurde nicht gefunden (Paket proj-data).",
                     "Amtliche Transformation", Symbol::Fehler});
    ergebnis.status = LaufStatus::GitterFehlt;
    return ergebnis;
  }
  Ausgabe bl(auftrag);
  if (!bl.oeffne(ziel, auftrag.gis ? Aufbau(tabelle_, auftrag) : GisAufbau())) {
    reporter_.melde(NichtEroeffnet(Dateiart::Bl, ziel.bl_pfad, bl.fehlergrund()));
    ergebnis.status = LaufStatus::BlNichtGeoeffnet;
    return ergebnis;
  }

  // Blocks of lines go through the converting threads and come back in
  // file order; between blocks the user may cancel.
  std::int64_t protokolliert = 0;  // points in the trace log
  bool schreibfehler = false;
  bool abgebrochen = false;
  bool dateiende = false;
  std::int64_t gelesene_zeilen = 0;
  std::int64_t geschriebene_zeilen = 0;
  const auto weiter = [&] {
    return reporter_.weiter({0, geschriebene_zeilen, leser.gelesen(), leser.groesse()});
  };
  leser.setze_weiter(weiter);  // also inside a line that never ends
  while (!schreibfehler && !abgebrochen) {
    while (!dateiende && band.hat_platz()) {
      Stapel& stapel = band.zu_fuellen();
      stapel.gk.clear();
      stapel.erste_zeile = gelesene_zeilen;
      stapel.zeilen = leser.lies_zeilen(stapel.gk, kStapelgroesse);
      dateiende = stapel.zeilen == 0;
      if (dateiende) break;
      gelesene_zeilen += stapel.zeilen;
      band.gib_ab();
    }
    if (band.leer()) break;

    const Stapel& stapel = band.aeltestes_ergebnis();
    const std::int64_t punkte = std::min(stapel.datenzeilen, kProtokollPunkte - protokolliert);
    const std::string_view trace = ErstePunkte(stapel.trace, punkte);
    log_.schreibe(trace.data(), trace.size());
    protokolliert += punkte;
    if (protokolliert == kProtokollPunkte) protokoll_voll = true;
    schreibfehler = !bl.schreibe(stapel);
    Zaehle(stapel, ergebnis);
    geschriebene_zeilen = stapel.erste_zeile + stapel.zeilen;
    band.gib_zurueck();
    const bool alles_geschrieben = band.leer() && leser.am_ende();
    abgebrochen = leser.abgebrochen() || (!alles_geschrieben && !weiter());
  }

  const bool lesefehler = leser.lesefehler();
  const bool vollstaendig = !abgebrochen && !lesefehler && !schreibfehler;
  if (vollstaendig) {
    ergebnis.lange_zeilen = leser.lange_zeilen();
    ergebnis.erste_lange = leser.erste_lange_zeile();
    if (leser.strg_z() && leser.text_hinter_strg_z()) ergebnis.strg_z_zeile = leser.strg_z_zeile();
  }
  leser.schliesse();
  schreibfehler = !bl.schliesse(vollstaendig) && !abgebrochen && !lesefehler;
  if (ergebnis.datenzeilen > protokolliert)
    log_.zeile("… %lld weitere Punkte nicht protokolliert\n",
               static_cast<long long>(ergebnis.datenzeilen - protokolliert));
  log_.flush();

  if (abgebrochen) {
    reporter_.melde({Formatiere("Die Umrechnung wurde nach Zeile %lld abgebrochen.\n%s",
                                static_cast<long long>(geschriebene_zeilen),
                                bl.direkt() ? "Die Ausgabe ist unvollständig."
                                            : "Die BL-Datei bleibt unverändert."),
                     "Abbruch", Symbol::Warnung});
    ergebnis.status = LaufStatus::Abgebrochen;
  } else if (lesefehler) {
    reporter_.melde({"Die GK-Datei konnte nicht vollständig gelesen werden!" +
                         NenneDatei(Dateiart::Gk, gk_pfad, leser.fehlernummer()),
                     "Lesefehler", Symbol::Fehler});
    ergebnis.status = LaufStatus::Lesefehler;
  } else if (schreibfehler) {
    reporter_.melde({"Die BL-Datei konnte nicht vollständig geschrieben werden!" +
                         NenneDatei(Dateiart::Bl, ziel.bl_pfad, bl.fehlergrund()),
                     "Schreibfehler", Symbol::Fehler});
    ergebnis.status = LaufStatus::Schreibfehler;
  } else {
    MeldeWarnungen(ergebnis, reporter_);
  }
  return ergebnis;
}

}  // namespace zekomat
