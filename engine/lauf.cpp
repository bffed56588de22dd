// Conversion run: every data line of the GK file gives one BL line,
// longitude then latitude in decimal degrees.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ausgabe/bldatei.h"
#include "ausgabe/gisdatei.h"
#include "ausgabe/gistext.h"
#include "engine/engine.h"
#include "lesen/gkleser.h"
#include "meldung/formatiere.h"
#include "plattform/dateien.h"
#include "table/zeile.h"
#include "umrechnung/stapel.h"

namespace zekomat {
namespace {

// Points whose GK-Zeile and BL-Zeile lines the trace log takes in a run: a
// run of millions of points would fill the disk with them.
constexpr std::int64_t kProtokollPunkte = 1000;

// The first `punkte` points' trace lines of a block (two lines a point).
std::string_view ErstePunkte(const std::string& trace, std::int64_t punkte) {
  std::size_t ende = 0;
  for (std::int64_t zeilen = 2 * punkte; zeilen > 0 && ende < trace.size(); --zeilen)
    ende = trace.find('\n', ende) + 1;
  return {trace.data(), ende};
}

// A line as the records see it: cut at 499 characters, as the converting
// thread cuts it later, into `kurz`.
std::string_view GekuerzteZeile(std::string_view zeile,
                                std::array<char, kMaxZeilenlaenge + 1>& kurz) {
  const std::size_t zeichen = zeile.size() - (zeile.back() == '\n' ? 1 : 0);
  if (zeichen <= kMaxZeilenlaenge) return zeile;
  std::copy_n(zeile.data(), kMaxZeilenlaenge, kurz.data());
  kurz[kMaxZeilenlaenge] = '\n';
  return {kurz.data(), kurz.size()};
}

// The records assigned the Rechtswert, the Hochwert and the point number,
// by their index; when several carry the same assignment, the last one in
// field order counts.
struct Zuweisung {
  std::optional<std::size_t> rechtswert;
  std::optional<std::size_t> hochwert;
  std::optional<std::size_t> nummer;
};

Zuweisung FindeZuweisung(const FeldTabelle& tabelle) {
  return {tabelle.feld_mit(Kennzeichen::Rechtswert), tabelle.feld_mit(Kennzeichen::Hochwert),
          tabelle.feld_mit(Kennzeichen::Punktnummer)};
}

// What a GIS file takes of the run: the reference of its coordinates (its
// route's), the number, and the names of the other fields (their header's,
// else "feld" and their number).
GisAufbau Aufbau(const FeldTabelle& tabelle, const Umrechnungsauftrag& auftrag) {
  GisAufbau aufbau;
  const Route& route = *auftrag.route;
  aufbau.epsg = auftrag.zonenkennung && route.utm() ? route.epsg_zonenkennung : route.epsg;
  aufbau.meter = route.utm();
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

// The file a run writes: the BL text, GeoJSON or CSV, whose text the
// converting threads give (Stapel::bl), or another file for GIS programs,
// whose records the blocks' texts give (Umrechnungsauftrag::gis).
class Ausgabe {
 public:
  explicit Ausgabe(const Umrechnungsauftrag& auftrag) : auftrag_(auftrag) {}

  bool oeffne(const LaufZiel& ziel, const GisAufbau& aufbau) {
    if (auftrag_.gistext) {
      if (ziel.bl_strom == nullptr) return text_.oeffne(ziel.bl_pfad, *auftrag_.gistext);
      text_.nimm(ziel.bl_strom, *auftrag_.gistext);
      return true;
    }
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
    if (auftrag_.gistext) return text_.schreibe(stapel.bl);
    return gis_ ? schreibe_gis(stapel) : bl_.schreibe(stapel.bl.data(), stapel.bl.size());
  }
  bool schliesse(bool uebernehmen) {
    if (auftrag_.gistext) return text_.schliesse(uebernehmen);
    return gis_ ? gis_->schliesse(uebernehmen) : bl_.schliesse(uebernehmen);
  }
  bool direkt() const {
    if (auftrag_.gistext) return text_.direkt();
    return gis_ ? gis_->direkt() : bl_.direkt();
  }
  // Texts of a Shapefile cut to the bytes a DBF field holds.
  void zaehle_gekuerzte(LaufErgebnis& e) const {
    if (!gis_) return;
    e.gekuerzte_texte = gis_->gekuerzte_texte();
    e.erste_gekuerzte = gis_->erste_gekuerzte();
  }
  std::string fehlergrund() const {
    if (auftrag_.gistext) return Fehlergrund(text_.fehlernummer());
    return gis_ ? gis_->fehlergrund() : Fehlergrund(bl_.fehlernummer());
  }

 private:
  bool schreibe_gis(const Stapel& stapel) {
    GisPunkte(stapel, auftrag_, texte_, punkte_);
    return gis_->schreibe(punkte_.data(), punkte_.size());
  }

  const Umrechnungsauftrag& auftrag_;
  BlDatei bl_;
  GisTextDatei text_;
  std::unique_ptr<GisDatei> gis_;
  // The records of the block being written, and the texts they point to.
  std::vector<std::string_view> texte_;
  std::vector<GisPunkt> punkte_;
};

// Lines counted in a run, with the number of the first, as `format` says
// them: it takes both as %lld.
std::string Zaehlung(const char* format, std::int64_t anzahl, std::int64_t erste) {
  return Formatiere(format, static_cast<long long>(anzahl), static_cast<long long>(erste));
}

// A warning of such lines, where there are any.
void MeldeZaehlung(Reporter& reporter, std::int64_t anzahl, std::int64_t erste,
                   const char* format, const char* titel) {
  if (anzahl > 0) reporter.melde({Zaehlung(format, anzahl, erste), titel, Symbol::Warnung});
}

// The warning of lines longer than 499 characters; a third line counts
// those whose Rechtswert or Hochwert the cut left unfinished.
void MeldeLangeZeilen(const LaufErgebnis& e, Reporter& reporter) {
  if (e.lange_zeilen == 0) return;
  std::string text = Zaehlung("Zeilen mit mehr als 499 Zeichen: %lld (erste: Zeile %lld).\n"
                              "Nur die ersten 499 Zeichen wurden gelesen.",
                              e.lange_zeilen, e.erste_lange);
  if (e.abgeschnittene > 0)
    text += Zaehlung("\nZeilen mit abgeschnittenem Rechts- oder Hochwert: %lld (erste: Zeile "
                     "%lld); sie sind mit * markiert.",
                     e.abgeschnittene, e.erste_abgeschnittene);
  reporter.melde({text, "Zeilenlänge", Symbol::Warnung});
}

// What a completed run on `route` has to tell besides its BL file, in this
// order: long lines, a Ctrl-Z before further text, points without
// coordinates, points outside the grid, points far outside the UTM zone,
// texts a Shapefile cut.
void MeldeWarnungen(const LaufErgebnis& e, const Route& route, Reporter& reporter) {
  MeldeLangeZeilen(e, reporter);
  if (e.strg_z_zeile > 0) reporter.melde(StrgZMeldung(e.strg_z_zeile));
  MeldeZaehlung(reporter, e.ungueltige_zeilen, e.erste_ungueltige,
                "Zeilen ohne gültige Koordinaten: %lld (erste: Zeile %lld).\n"
                "Sie sind in der BL-Datei mit * markiert.",
                "Umrechnung");
  MeldeZaehlung(reporter, e.ausserhalb, e.erste_ausserhalb,
                "Punkte außerhalb des deutschen Gauß-Krüger-Netzes: %lld (erste: Zeile %lld).\n"
                "Sind Rechtswert und Hochwert vertauscht?",
                "Plausibilität");
  MeldeZaehlung(reporter, e.ausserhalb_zone, e.erste_ausserhalb_zone,
                ("Punkte weit außerhalb der UTM-Zone " + std::to_string(route.utm_zone()) +
                 ": %lld (erste: Zeile %lld).")
                    .c_str(),
                "Plausibilität");
  MeldeZaehlung(reporter, e.gekuerzte_texte, e.erste_gekuerzte,
                "Texte länger als 254 Byte wurden gekürzt: %lld (erste: Zeile %lld).",
                "Shapefile");
}

// Adds a block's count of lines and its first line to the run's.
void Addiere(std::int64_t& anzahl, std::int64_t& erste, std::int64_t dazu,
             std::int64_t erste_dazu) {
  if (dazu > 0 && anzahl == 0) erste = erste_dazu;
  anzahl += dazu;
}

// Adds a block's counts to the run's.
void Zaehle(const Stapel& stapel, LaufErgebnis& e) {
  e.datenzeilen += stapel.datenzeilen;
  Addiere(e.ungueltige_zeilen, e.erste_ungueltige, stapel.ungueltige, stapel.erste_ungueltige);
  Addiere(e.abgeschnittene, e.erste_abgeschnittene, stapel.abgeschnittene,
          stapel.erste_abgeschnittene);
  Addiere(e.ausserhalb, e.erste_ausserhalb, stapel.ausserhalb, stapel.erste_ausserhalb);
  Addiere(e.ausserhalb_zone, e.erste_ausserhalb_zone, stapel.ausserhalb_zone,
          stapel.erste_ausserhalb_zone);
  for (std::size_t g = 0; g < stapel.gitterpunkte.size() && g < e.gitter.size(); ++g)
    e.gitter[g].punkte += stapel.gitterpunkte[g];
}

// The grids a run on the official route may take, none counted yet.
std::vector<GitterPunkte> Gitter(const Stapelband& band) {
  std::vector<GitterPunkte> gitter;
  for (const std::string& name : band.gitter()) gitter.push_back({name, 0});
  return gitter;
}

// What every data line of a run is converted with: the assigned fields, the
// target, and for a GIS file the fields that become attributes.
Umrechnungsauftrag Auftrag(const FeldTabelle& tabelle, const Zuweisung& zuweisung,
                           const LaufZiel& ziel, bool mit_trace,
                           const std::atomic<bool>& protokoll_voll) {
  Umrechnungsauftrag auftrag;
  auftrag.tabelle = &tabelle;
  auftrag.rechtswert = *zuweisung.rechtswert;
  auftrag.hochwert = *zuweisung.hochwert;
  auftrag.nummer = zuweisung.nummer;
  auftrag.route = ziel.route;
  auftrag.zonenkennung = ziel.zonenkennung;
  auftrag.mit_trace = mit_trace;
  auftrag.protokoll_voll = &protokoll_voll;
  auftrag.gis = ziel.format != Ausgabeformat::Bl;
  if (auftrag.gis) auftrag.attribute = Attribute(tabelle, zuweisung.nummer);
  // GeoJSON and CSV are written as text by the converting threads; without
  // GDAL the program writes no file for GIS programs, and GisDatei says so.
  if (IstGisText(ziel.format) && GisDateienEnthalten())
    auftrag.gistext = std::make_shared<const GisText>(
        ziel.format, Aufbau(tabelle, auftrag),
        GisTextEbene(ziel.bl_strom != nullptr ? "-" : ziel.bl_pfad));
  return auftrag;
}

// A run that does not begin: what it says, and its status.
struct Verweigerung {
  Meldung meldung;
  LaufStatus status;
};

// Why a run of `gk_pfad` cannot begin with this field table, if it cannot:
// the table was found in no file or in another one, or no field is
// labelled "X" or none "Y".
std::optional<Verweigerung> PruefeTabelle(const FeldTabelle& tabelle, const Zuweisung& zuweisung,
                                          const std::string& gk_pfad) {
  const std::string& analysiert = tabelle.gk_datei();
  if (analysiert.empty() || !IstDieselbeDatei(analysiert, gk_pfad))
    return Verweigerung{
        {"Bitte zuerst die GK-Datei analysieren!\n" + gk_pfad, "Analyse fehlt", Symbol::Fehler},
        LaufStatus::AnalyseFehlt};
  if (!zuweisung.rechtswert || !zuweisung.hochwert)
    return Verweigerung{{"Bitte zuerst Rechtswert (X) und Hochwert (Y) je einem Feld zuweisen!",
                         "Zuweisung fehlt", Symbol::Fehler},
                        LaufStatus::ZuweisungFehlt};
  return std::nullopt;
}

// Whether the run would write or remove the GK file: the BL file, or for a
// Shapefile one of the files beside it, is the GK file.
bool SchreibtGkDatei(const std::string& gk_pfad, const LaufZiel& ziel) {
  const std::vector<std::string> dateien = Ausgabedateien(ziel.bl_pfad, ziel.format);
  return std::any_of(dateien.begin(), dateien.end(),
                     [&](const std::string& datei) { return IstDieselbeDatei(gk_pfad, datei); });
}

// KML and GPX hold WGS84 longitudes and latitudes by definition: a run
// whose points are in another reference than WGS84 or ETRS89 (which they
// take as WGS84), such as DHDN's without datum shift or UTM's eastings and
// northings, cannot write them.
std::optional<Verweigerung> PruefeBezug(const LaufZiel& ziel) {
  const bool wgs84_format = ziel.format == Ausgabeformat::Kml || ziel.format == Ausgabeformat::Gpx;
  const bool wgs84 = ziel.route->epsg == 4326 || ziel.route->epsg == 4258;
  if (!wgs84_format || wgs84) return std::nullopt;
  const char* text = ziel.route->utm()
                         ? "KML und GPX enthalten WGS84-Koordinaten, keine UTM-Koordinaten: bitte "
                           "GeoPackage, GeoJSON, CSV oder Shapefile wählen, oder WGS84, GRS80 "
                           "oder ETRS89."
                         : "KML und GPX enthalten WGS84-Koordinaten: bitte WGS84, GRS80 oder "
                           "ETRS89 wählen.";
  return Verweigerung{{text, "Bezugssystem", Symbol::Fehler}, LaufStatus::Wgs84Verlangt};
}

}  // namespace

// What a run holds from its opening to its end: its files, the converting
// threads, and how far it has come.
struct Engine::Lauf {
  Lauf(const std::string& gk, const LaufZiel& z) : gk_pfad(gk), ziel(z) {}

  // The converting threads, with their transformations on the official
  // route (they tell which grids the run may take).
  void oeffne_band(unsigned threads, LaufErgebnis& ergebnis);
  // Whether the threads can convert, then the BL file: a missing grid is
  // found before the BL file is touched.
  std::optional<Verweigerung> oeffne_ausgabe(const FeldTabelle& tabelle);
  // Hands blocks of lines on to the converting threads while the band has
  // room and the GK file has lines: a read block's whole lines each, which
  // the threads count and cut.
  void fuelle_band();
  // Where the block ends inside a record of separated fields, takes the
  // lines up to the record's end, and notes the records of more than one
  // line for the converting threads. Only a block with a double quote is
  // looked at line by line.
  void sammle_datensaetze(Stapel& stapel);
  // The trace lines of a block's points, while the trace log takes them.
  void protokolliere(const Stapel& stapel, TraceLog& log);
  // Says how the run ended and gives it its status: cancelled, a read or a
  // write error, or complete with what it warns about.
  void melde_ende(LaufErgebnis& ergebnis, Reporter& reporter) const;

  const std::string& gk_pfad;
  const LaufZiel& ziel;
  GkLeser leser;
  std::atomic<bool> protokoll_voll{false};
  Umrechnungsauftrag auftrag;
  std::optional<Stapelband> band;
  std::optional<Ausgabe> bl;
  Kartenprobe karte;

  std::int64_t geschriebene_zeilen = 0;
  std::int64_t lange_zeilen = 0;  // of the blocks written, and the first
  std::int64_t erste_lange = 0;
  std::int64_t protokolliert = 0;  // points in the trace log
  bool dateiende = false;
  bool abgebrochen = false;
  bool lesefehler = false;
  bool schreibfehler = false;
};

// Where the missing grid BeTA2007 is to come from: on Windows the zip's
// folder of PROJ's data, which PROJ looks for beside the programs' folder.
#if defined(_WIN32)
constexpr char kGitterFehlt[] =
    "Das Gitter BeTA2007 wurde nicht gefunden: der Ordner share\\proj aus dem ZIP-Archiv muss "
    "neben dem Ordner bin liegen.";
#else
constexpr char kGitterFehlt[] = "Das Gitter BeTA2007 wurde nicht gefunden (Paket proj-data).";
#endif

void Engine::Lauf::oeffne_band(unsigned threads, LaufErgebnis& ergebnis) {
  band.emplace(threads, auftrag);
  ergebnis.gitter = Gitter(*band);
}

std::optional<Verweigerung> Engine::Lauf::oeffne_ausgabe(const FeldTabelle& tabelle) {
  if (!band->bereit())
    return Verweigerung{{kGitterFehlt, "Amtliche Transformation", Symbol::Fehler},
                        LaufStatus::GitterFehlt};
  bl.emplace(auftrag);
  if (!bl->oeffne(ziel, auftrag.gis ? Aufbau(tabelle, auftrag) : GisAufbau()))
    return Verweigerung{NichtEroeffnet(Dateiart::Bl, ziel.bl_pfad, bl->fehlergrund()),
                        LaufStatus::BlNichtGeoeffnet};
  return std::nullopt;
}

void Engine::Lauf::fuelle_band() {
  while (!dateiende && band->hat_platz()) {
    Stapel& stapel = band->zu_fuellen();
    stapel.gk.clear();
    stapel.schnitte.clear();
    dateiende = !leser.lies_block(stapel.gk, stapel.schnitte);
    if (dateiende) return;
    sammle_datensaetze(stapel);
    band->gib_ab();
  }
}

void Engine::Lauf::sammle_datensaetze(Stapel& stapel) {
  stapel.mehrzeilige.clear();
  const Trennung trennung = auftrag.tabelle->trennung();
  if (trennung == Trennung::Spalten ||
      std::memchr(stapel.gk.data(), '"', stapel.gk.size()) == nullptr)
    return;
  Datensatzsammler sammler(trennung);
  const auto merke = [&](std::string_view, std::int64_t zeile, std::int64_t zeilen) {
    if (zeilen > 1) stapel.mehrzeilige.push_back({zeile, zeilen});
  };
  std::size_t pos = 0;
  std::int64_t zeile = 0;  // in the block
  std::array<char, kMaxZeilenlaenge + 1> kurz;
  const auto nimm_zeilen = [&] {
    while (pos < stapel.gk.size()) {
      const std::size_t ende = Zeilenende(stapel.gk, pos);
      sammler.nimm(GekuerzteZeile({stapel.gk.data() + pos, ende - pos}, kurz), zeile++, merke);
      pos = ende;
    }
  };
  nimm_zeilen();
  while (sammler.wartet()) {
    const std::size_t schnitte = stapel.schnitte.size();
    if (!leser.lies_block(stapel.gk, stapel.schnitte)) {
      sammler.beende(merke);
      break;
    }
    // The reader numbers its cuts among the lines it has just given.
    for (std::size_t i = schnitte; i < stapel.schnitte.size(); ++i)
      stapel.schnitte[i].zeile += zeile;
    nimm_zeilen();
  }
}

void Engine::Lauf::protokolliere(const Stapel& stapel, TraceLog& log) {
  const std::int64_t punkte = std::min(stapel.datenzeilen, kProtokollPunkte - protokolliert);
  const std::string_view trace = ErstePunkte(stapel.trace, punkte);
  log.schreibe(trace.data(), trace.size());
  protokolliert += punkte;
  if (protokolliert == kProtokollPunkte) protokoll_voll = true;
}

void Engine::Lauf::melde_ende(LaufErgebnis& ergebnis, Reporter& reporter) const {
  if (abgebrochen) {
    reporter.melde({Formatiere("Die Umrechnung wurde nach Zeile %lld abgebrochen.\n%s",
                               static_cast<long long>(geschriebene_zeilen),
                               bl->direkt() ? "Die Ausgabe ist unvollständig."
                                            : "Die BL-Datei bleibt unverändert."),
                    "Abbruch", Symbol::Warnung});
    ergebnis.status = LaufStatus::Abgebrochen;
  } else if (lesefehler) {
    reporter.melde({"Die GK-Datei konnte nicht vollständig gelesen werden!" +
                        NenneDatei(Dateiart::Gk, gk_pfad, leser.fehlernummer()),
                    "Lesefehler", Symbol::Fehler});
    ergebnis.status = LaufStatus::Lesefehler;
  } else if (schreibfehler) {
    reporter.melde({"Die BL-Datei konnte nicht vollständig geschrieben werden!" +
                        NenneDatei(Dateiart::Bl, ziel.bl_pfad, bl->fehlergrund()),
                    "Schreibfehler", Symbol::Fehler});
    ergebnis.status = LaufStatus::Schreibfehler;
  } else {
    MeldeWarnungen(ergebnis, *ziel.route, reporter);
  }
}

LaufErgebnis Engine::starte(const std::string& gk_pfad, const LaufZiel& ziel) {
  const Beschaeftigt beschaeftigt(beschaeftigt_);
  LaufErgebnis ergebnis;
  laufpunkte_.reset();
  if (const std::unique_ptr<Lauf> lauf = oeffne_lauf(gk_pfad, ziel, ergebnis)) {
    wandle_um(*lauf, ergebnis);
    beende_lauf(*lauf, ergebnis);
    if (ergebnis.status == LaufStatus::Fertig)
      laufpunkte_ =
          Kartenpunkte{lauf->karte.nimm_punkte(), ergebnis.datenzeilen - ergebnis.ungueltige_zeilen,
                       ergebnis.ausserhalb, true};
  }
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

std::unique_ptr<Engine::Lauf> Engine::oeffne_lauf(const std::string& gk_pfad,
                                                  const LaufZiel& ziel, LaufErgebnis& ergebnis) {
  const auto verweigert = [&](const Verweigerung& verweigerung) {
    reporter_.melde(verweigerung.meldung);
    ergebnis.status = verweigerung.status;
    return nullptr;
  };
  const Zuweisung zuweisung = FindeZuweisung(tabelle_);
  if (const std::optional<Verweigerung> v = PruefeTabelle(tabelle_, zuweisung, gk_pfad))
    return verweigert(*v);
  if (const std::optional<Verweigerung> v = PruefeBezug(ziel)) return verweigert(*v);

  log_.zeile("m_sIN=%s\n", gk_pfad.c_str());
  auto lauf = std::make_unique<Lauf>(gk_pfad, ziel);
  if (!lauf->leser.oeffne(gk_pfad))
    return verweigert({NichtEroeffnet(Dateiart::Gk, gk_pfad, lauf->leser.fehlernummer()),
                       LaufStatus::GkNichtGeoeffnet});
  lauf->leser.setze_trennung(tabelle_.trennung());
  log_.zeile("m_sBL=%s\n", ziel.bl_pfad.c_str());
  lauf->auftrag = Auftrag(tabelle_, zuweisung, ziel, log_.offen(), lauf->protokoll_voll);
  lauf->karte.erwarte(lauf->leser.groesse());
  lauf->auftrag.kartenprobe = &lauf->karte;
  lauf->oeffne_band(threads_, ergebnis);
  if (ziel.route->protokoll != nullptr)
    log_.zeile("Transformation=%s\n", ziel.route->protokoll_bei(ergebnis.weitere_gitter()));
  if (ziel.bl_strom == nullptr && SchreibtGkDatei(gk_pfad, ziel))
    return verweigert({{"Die BL-Datei darf nicht die GK-Datei sein!", "Abbruch", Symbol::Fehler},
                       LaufStatus::BlIstGk});

  if (const std::optional<Verweigerung> v = lauf->oeffne_ausgabe(tabelle_)) return verweigert(*v);
  return lauf;
}

void Engine::wandle_um(Lauf& lauf, LaufErgebnis& ergebnis) {
  const auto weiter = [this, &lauf](bool letzte) {
    return reporter_.weiter(
        {0, lauf.geschriebene_zeilen, lauf.leser.gelesen(), lauf.leser.groesse(), letzte});
  };
  // Asked also inside a line that never ends.
  lauf.leser.setze_weiter([weiter] { return weiter(false); });
  // Blocks of lines go through the converting threads and come back in
  // file order; after each the user may cancel. The question after the last
  // block is the run's last one: a cancel that came while the last blocks
  // were converted or written still leaves the BL file as it was, while
  // closing the output and its taking the BL file's place, which follow,
  // cannot be cancelled.
  lauf.fuelle_band();
  while (!lauf.schreibfehler && !lauf.abgebrochen && !lauf.band->leer()) {
    const Stapel& stapel = lauf.band->aeltestes_ergebnis();
    lauf.protokolliere(stapel, log_);
    lauf.schreibfehler = !lauf.bl->schreibe(stapel);
    Zaehle(stapel, ergebnis);
    lauf.karte.nimm(stapel.kartenpunkte);
    Addiere(lauf.lange_zeilen, lauf.erste_lange, stapel.lange_zeilen, stapel.erste_lange);
    lauf.geschriebene_zeilen = stapel.erste_zeile + stapel.zeilen;
    lauf.band->gib_zurueck();
    lauf.fuelle_band();
    lauf.abgebrochen = lauf.leser.abgebrochen() || !weiter(lauf.band->leer());
  }
}

void Engine::beende_lauf(Lauf& lauf, LaufErgebnis& ergebnis) {
  lauf.lesefehler = lauf.leser.lesefehler();
  const bool vollstaendig = !lauf.abgebrochen && !lauf.lesefehler && !lauf.schreibfehler;
  if (vollstaendig) {
    ergebnis.lange_zeilen = lauf.lange_zeilen;
    ergebnis.erste_lange = lauf.erste_lange;
    if (lauf.leser.strg_z() && lauf.leser.text_hinter_strg_z())
      ergebnis.strg_z_zeile = lauf.leser.strg_z_zeile_nach(lauf.geschriebene_zeilen);
  }
  lauf.leser.schliesse();
  lauf.schreibfehler =
      !lauf.bl->schliesse(vollstaendig) && !lauf.abgebrochen && !lauf.lesefehler;
  if (vollstaendig) lauf.bl->zaehle_gekuerzte(ergebnis);
  if (ergebnis.datenzeilen > lauf.protokolliert)
    log_.zeile("… %lld weitere Punkte nicht protokolliert\n",
               static_cast<long long>(ergebnis.datenzeilen - lauf.protokolliert));
  const std::string gitter = vollstaendig ? Gitterzeile(ergebnis) : std::string();
  if (!gitter.empty()) log_.zeile("%s\n", gitter.c_str());
  log_.flush();
  lauf.melde_ende(ergebnis, reporter_);
}

}  // namespace zekomat
