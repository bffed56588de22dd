#include "umrechnung/stapel.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#include "gebiet/deutschland.h"
#include "table/zeile.h"

namespace zekomat {
namespace {

// Blocks in flight, about 2 MiB each: two for every thread and two more, so
// that every thread has a block to convert while the caller fills the next
// and writes the oldest, and eight at least.
constexpr unsigned kStapelJeThread = 2;
constexpr unsigned kWenigstensStapel = 8;

void HaengeAn(std::string& ziel, std::int64_t zahl) {
  char text[24];
  const auto ergebnis = std::to_chars(text, text + sizeof text, zahl);
  ziel.append(text, ergebnis.ptr);
}

// "GK-Zeile=%d xwert=%s ywert=%s\n" and its BL-Zeile twin.
void TraceZeile(std::string& ziel, const char* art, std::int64_t zeile,
                std::string_view xwert, std::string_view ywert) {
  ziel += art;
  HaengeAn(ziel, zeile);
  ziel += " xwert=";
  ziel += xwert;
  ziel += " ywert=";
  ziel += ywert;
  ziel += '\n';
}

// Whether a converted point lies in Germany or near its border: a point
// far outside has swapped or wrong coordinates, however plausible their
// numbers look.
bool BeiDeutschland(const Geographisch& lage) {
  return LiegtBeiDeutschland(lage.laenge, lage.breite);
}

// The number a Rechtswert or Hochwert text holds; NaN for none.
double Zahl(std::string_view text) {
  return LeseKoordinate(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

// Counts a point in `anzahl` and keeps the line number of the first.
void Zaehle(std::int64_t& anzahl, std::int64_t& erste, std::int64_t zeile) {
  if (anzahl++ == 0) erste = zeile + 1;
}

// Keeps what the BL line or the GIS file takes of a data line besides its
// coordinates: the number and the attribute fields (Stapel::zeilentexte).
void BehalteTexte(Stapel& stapel, const Umrechnungsauftrag& auftrag,
                  const Feldschneider& schneider) {
  char text[kMaxZeilenlaenge + 1];
  if (auftrag.nummer) stapel.zeilentexte.haenge_an(schneider.feldtext(*auftrag.nummer, text));
  for (const std::size_t feld : auftrag.attribute)
    stapel.zeilentexte.haenge_an(schneider.feldtext(feld, text));
}

// Writes the block's converted point number `punkt` (from 0): its trace
// lines, its counts, and its BL line ("NUMMER " before it with a number
// field) or, for a GIS file, its coordinate texts. `im_netz`: its numbers
// lie in the German grid and the point near Germany.
void SchreibePunkt(Stapel& stapel, const Umrechnungsauftrag& auftrag, bool mit_trace,
                   std::size_t punkt, std::int64_t zeile, std::string_view x,
                   std::string_view y, const Gradtext& breite, const Gradtext& laenge,
                   bool gueltig, bool im_netz) {
  if (mit_trace) TraceZeile(stapel.trace, "GK-Zeile=", zeile, x, y);
  if (!gueltig) Zaehle(stapel.ungueltige, stapel.erste_ungueltige, zeile);
  if (gueltig && !im_netz) Zaehle(stapel.ausserhalb, stapel.erste_ausserhalb, zeile);
  if (mit_trace) TraceZeile(stapel.trace, "BL-Zeile=", zeile, breite.sicht(), laenge.sicht());
  if (auftrag.gis) {
    stapel.gradtexte.haenge_an(laenge.sicht());
    stapel.gradtexte.haenge_an(breite.sicht());
    stapel.gis_zeilen.push_back(zeile + 1);
    return;
  }
  if (auftrag.nummer) {
    // A number in quotes may hold a line break: the BL line keeps one line.
    for (const char c : stapel.zeilentexte[punkt * auftrag.texte_je_zeile()])
      stapel.bl += c == '\n' || c == '\r' ? ' ' : c;
    stapel.bl += ' ';
  }
  stapel.bl += laenge.sicht();
  stapel.bl += ' ';
  stapel.bl += breite.sicht();
  stapel.bl += '\n';
}

// Whether the cut at 499 characters left the line's Rechtswert or Hochwert
// unfinished: its text runs on behind the cut.
bool Abgeschnitten(const Feldschneider& schneider, const Umrechnungsauftrag& auftrag,
                   const Schnitt& schnitt) {
  return schneider.geht_weiter(auftrag.rechtswert, schnitt.danach()) ||
         schneider.geht_weiter(auftrag.hochwert, schnitt.danach());
}

// The cut of line `nummer` (from 1) among the cut lines from `schnitt` on,
// passing over those before it; null where that line was not cut.
const Schnitt* Geschnitten(const Schnitt*& schnitt, const Schnitt* ende, std::int64_t nummer) {
  while (schnitt != ende && schnitt->zeile < nummer) ++schnitt;
  return schnitt != ende && schnitt->zeile == nummer ? schnitt : nullptr;
}

// Calls punkt(zeile, schneider, ganz) for every data line of the block, in
// file order, with the schneider holding that line; `ganz` is false where
// the cut at 499 characters left its Rechtswert or Hochwert unfinished,
// a number that is none, and those lines are counted.
template <typename Punkt>
void FuerJedenPunkt(Stapel& stapel, const Umrechnungsauftrag& auftrag, Punkt&& punkt) {
  const FeldTabelle& tabelle = *auftrag.tabelle;
  Feldschneider schneider(tabelle.trennung(), tabelle.feld_liste());
  const char* const anfang = stapel.gk.data();
  const std::size_t groesse = stapel.gk.size();
  const Schnitt* schnitt = stapel.schnitte.data();  // the next cut line
  const Schnitt* const schnitte_ende = schnitt + stapel.schnitte.size();
  const Mehrzeilig* mehrzeilig = stapel.mehrzeilige.data();  // the next record of several lines
  const Mehrzeilig* const mehrzeilige_ende = mehrzeilig + stapel.mehrzeilige.size();
  std::int64_t zeile = stapel.erste_zeile;
  for (std::size_t pos = 0, zeilen = 1; pos < groesse; zeile += static_cast<std::int64_t>(zeilen)) {
    const std::int64_t im_stapel = zeile - stapel.erste_zeile;  // from 0
    std::size_t ende = Zeilenende(stapel.gk, pos);
    zeilen = 1;
    if (mehrzeilig != mehrzeilige_ende && mehrzeilig->zeile == im_stapel) {
      for (; zeilen < static_cast<std::size_t>(mehrzeilig->zeilen); ++zeilen)
        ende = Zeilenende(stapel.gk, ende);
      ++mehrzeilig;
    }
    const std::string_view text(anfang + pos, ende - pos);
    pos = ende;
    const Schnitt* hier = Geschnitten(schnitt, schnitte_ende, im_stapel + 1);
    if (!IstDatenzeile(text, tabelle.trennung()) || tabelle.ist_vorspann(zeile + 1)) continue;

    schneider.nimm(text);
    const bool ganz = hier == nullptr || !Abgeschnitten(schneider, auftrag, *hier);
    if (!ganz) Zaehle(stapel.abgeschnittene, stapel.erste_abgeschnittene, zeile);
    punkt(zeile, schneider, ganz);
  }
}

// The classical route: data lines are converted kGruppe at a time by the
// core and written in their order.
void WandleKlassischUm(Stapel& stapel, const Umrechnungsauftrag& auftrag, bool mit_trace,
                       const std::optional<Kartenauswahl>& auswahl) {
  char xwert[kGruppe][kMaxZeilenlaenge + 1];
  char ywert[kGruppe][kMaxZeilenlaenge + 1];
  std::string_view x[kGruppe];  // as the line holds them, for the trace
  std::string_view y[kGruppe];
  std::string_view zahl_x[kGruppe];  // as they are read: none where cut
  std::string_view zahl_y[kGruppe];
  std::int64_t zeilen[kGruppe];
  Gradtext breite[kGruppe];
  Gradtext laenge[kGruppe];
  bool gueltig[kGruppe];
  bool im_netz[kGruppe];
  Geographisch lagen[kGruppe];
  std::size_t n = 0;
  const auto wandle_gruppe_um = [&] {
    Umrechnungen(zahl_x, zahl_y, n, auftrag.route->ellipsoid, breite, laenge, gueltig, im_netz,
                 lagen);
    const auto erster = static_cast<std::size_t>(stapel.datenzeilen);
    for (std::size_t i = 0; i < n; ++i) {
      const bool bei = im_netz[i] && BeiDeutschland(lagen[i]);
      SchreibePunkt(stapel, auftrag, mit_trace, erster + i, zeilen[i], x[i], y[i], breite[i],
                    laenge[i], gueltig[i], bei);
      if (gueltig[i] && auswahl && auswahl->nimmt(zeilen[i] + 1, bei))
        stapel.kartenpunkte.push_back(
            {lagen[i], bei, Zahl(zahl_x[i]), Zahl(zahl_y[i]), zeilen[i] + 1});
    }
    stapel.datenzeilen += static_cast<std::int64_t>(n);
    n = 0;
  };

  FuerJedenPunkt(stapel, auftrag,
                 [&](std::int64_t zeile, const Feldschneider& schneider, bool ganz) {
    x[n] = schneider.text(auftrag.rechtswert, xwert[n]);
    y[n] = schneider.text(auftrag.hochwert, ywert[n]);
    zahl_x[n] = ganz ? x[n] : std::string_view();
    zahl_y[n] = ganz ? y[n] : std::string_view();
    BehalteTexte(stapel, auftrag, schneider);
    zeilen[n] = zeile;
    if (++n == kGruppe) wandle_gruppe_um();
  });
  if (n > 0) wandle_gruppe_um();
}

// Reads the block's points for the official route: their values (NaN for a
// text that is no number or was cut at 499 characters), line counters, grid
// checks, what the block keeps of their lines and, with the trace, their
// texts.
void LiesAmtlichePunkte(Stapel& stapel, const Umrechnungsauftrag& auftrag, bool mit_trace,
                        AmtlichePunkte& p) {
  p.rechtswerte.clear();
  p.hochwerte.clear();
  p.zeilen.clear();
  p.im_netz.clear();
  p.texte.leere();
  char xwert[kMaxZeilenlaenge + 1];
  char ywert[kMaxZeilenlaenge + 1];
  const double keine_zahl = std::numeric_limits<double>::quiet_NaN();
  FuerJedenPunkt(stapel, auftrag,
                 [&](std::int64_t zeile, const Feldschneider& schneider, bool ganz) {
    const std::string_view x = schneider.text(auftrag.rechtswert, xwert);
    const std::string_view y = schneider.text(auftrag.hochwert, ywert);
    const std::optional<double> rechts = ganz ? LeseKoordinate(x) : std::nullopt;
    const std::optional<double> hoch = ganz ? LeseKoordinate(y) : std::nullopt;
    p.rechtswerte.push_back(rechts.value_or(keine_zahl));
    p.hochwerte.push_back(hoch.value_or(keine_zahl));
    p.zeilen.push_back(zeile);
    p.im_netz.push_back(rechts && hoch && IstGkRechtswert(*rechts) && IstGkHochwert(*hoch));
    BehalteTexte(stapel, auftrag, schneider);
    if (!mit_trace) return;
    p.texte.haenge_an(x);
    p.texte.haenge_an(y);
  });
}

// The texts of an official point: the six-decimal longitude and latitude,
// or on a UTM route easting (with the zone in front where asked) and
// northing in millimetres. False, with "*" in both, where it has none.
bool AmtlicheTexte(const Umrechnungsauftrag& auftrag, double ost, double nord,
                   Gradtext& ost_text, Gradtext& nord_text) {
  const Route& route = *auftrag.route;
  if (!route.utm()) {
    const bool nord_gueltig = FormatiereGrad(nord, nord_text);
    return FormatiereGrad(ost, ost_text) && nord_gueltig;
  }
  const bool nord_gueltig = FormatiereMeter(nord, nord_text);
  const bool ost_gueltig = auftrag.zonenkennung
                               ? FormatiereOstwertMitZone(ost, route.utm_zone(), ost_text)
                               : FormatiereMeter(ost, ost_text);
  return ost_gueltig && nord_gueltig;
}

// Where official point `i` lies, in latitude and longitude, for the checks
// of plausibility: PROJ's result on the route to ETRS89. A UTM route gives
// none; there the classical inverse Gauss-Krüger projection on Bessel
// serves, some 100 m from ETRS89, enough for the outline of Germany and the
// band of a zone, at a fraction of the cost of a second transformation.
Geographisch AmtlicheLage(const Umrechnungsauftrag& auftrag, const AmtlichePunkte& p,
                          std::size_t i) {
  if (!auftrag.route->utm()) return {p.nord[i], p.ost[i]};
  return GKInvers(p.rechtswerte[i], p.hochwerte[i]);
}

// The official route: the block's points are read, transformed together
// through PROJ, and written in their order.
void WandleAmtlichUm(Stapel& stapel, const Umrechnungsauftrag& auftrag, bool mit_trace,
                     const std::optional<Kartenauswahl>& auswahl, Arbeitsplatz& platz) {
  AmtlichePunkte& p = platz.punkte;
  LiesAmtlichePunkte(stapel, auftrag, mit_trace, p);
  const std::size_t n = p.zeilen.size();
  p.ost.resize(n);
  p.nord.resize(n);
  p.gitter.resize(n);
  platz.transformation->transformiere(p.rechtswerte.data(), p.hochwerte.data(), n, p.ost.data(),
                                      p.nord.data(), p.gitter.data());
  stapel.gitterpunkte.assign(platz.transformation->gitter().size(), 0);
  for (const std::uint8_t gitter : p.gitter)
    if (gitter != amtlich::Transformation::kKeinGitter) ++stapel.gitterpunkte[gitter];
  Gradtext nord;
  Gradtext ost;
  for (std::size_t i = 0; i < n; ++i) {
    // The transformation gives both values or neither; "*" for none.
    const bool gueltig = AmtlicheTexte(auftrag, p.ost[i], p.nord[i], ost, nord);
    const Geographisch lage =
        gueltig ? AmtlicheLage(auftrag, p, i) : Geographisch{p.nord[i], p.ost[i]};
    if (gueltig && WeitAusserhalbDerZone(*auftrag.route, lage.laenge))
      Zaehle(stapel.ausserhalb_zone, stapel.erste_ausserhalb_zone, p.zeilen[i]);
    const std::string_view x = mit_trace ? p.texte[2 * i] : std::string_view();
    const std::string_view y = mit_trace ? p.texte[2 * i + 1] : std::string_view();
    const bool bei = p.im_netz[i] != 0 && BeiDeutschland(lage);
    SchreibePunkt(stapel, auftrag, mit_trace, i, p.zeilen[i], x, y, nord, ost, gueltig, bei);
    if (gueltig && auswahl && auswahl->nimmt(p.zeilen[i] + 1, bei))
      stapel.kartenpunkte.push_back({lage, bei, p.rechtswerte[i], p.hochwerte[i], p.zeilen[i] + 1});
  }
  stapel.datenzeilen += static_cast<std::int64_t>(n);
}

// Counts the lines of `text` into `zeilen`, looking at its LFs 64 bytes at
// a time; true where one of them has more than 499 characters.
bool ZaehleZeilen(const std::vector<char>& text, std::int64_t& zeilen) {
  using detail::kFenster;
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::int64_t anzahl = 0;
  std::size_t anfang = 0;  // of the line whose LF comes next
  bool lang = false;
  const auto lf_bei = [&](std::size_t lf) {
    lang = lang || lf - anfang > kMaxZeilenlaenge;
    anfang = lf + 1;
    ++anzahl;
  };
  std::size_t fenster = 0;
  for (; fenster + kFenster <= n; fenster += kFenster)
    for (std::uint64_t maske = detail::LfMaske(p + fenster); maske != 0; maske &= maske - 1)
      lf_bei(fenster + detail::ErstesBit(maske));
  for (std::size_t i = fenster; i < n; ++i)
    if (p[i] == '\n') lf_bei(i);
  if (anfang < n) {  // the last line, without LF
    lang = lang || n - anfang > kMaxZeilenlaenge;
    ++anzahl;
  }
  zeilen = anzahl;
  return lang;
}

// The cut of line `nummer` of a block, of more than 499 characters without
// its LF, as GkLeser::lange_zeile makes it.
Schnitt SchnittDerZeile(std::string_view zeile, std::int64_t nummer, Trennung trennung) {
  Schnitt schnitt;
  schnitt.zeile = nummer;
  const std::string_view rest = zeile.substr(kMaxZeilenlaenge);
  schnitt.anzahl = std::min(rest.size(), schnitt.zeichen.size());
  std::copy_n(rest.data(), schnitt.anzahl, schnitt.zeichen.data());
  schnitt.lang =
      ZaehltAlsLangeZeile(zeile.substr(0, kMaxZeilenlaenge), IstLeerzeile(rest), trennung);
  return schnitt;
}

// Cuts the lines of more than 499 characters in place to their first 499
// and an LF, their cuts merged with the reader's in line order.
void SchneideLangeZeilen(Stapel& stapel, Trennung trennung) {
  std::vector<char>& text = stapel.gk;
  std::vector<Schnitt> schnitte;
  std::size_t schreiben = 0;
  std::int64_t nummer = 0;
  for (std::size_t lesen = 0; lesen < text.size(); ++nummer) {
    const std::size_t ende = Zeilenende(text, lesen);
    const std::size_t zeichen = ende - lesen - (text[ende - 1] == '\n' ? 1 : 0);
    const bool lang = zeichen > kMaxZeilenlaenge;
    if (lang)
      schnitte.push_back(SchnittDerZeile({text.data() + lesen, zeichen}, nummer + 1, trennung));
    const std::size_t behalten = lang ? kMaxZeilenlaenge : ende - lesen;
    std::memmove(text.data() + schreiben, text.data() + lesen, behalten);
    schreiben += behalten;
    if (lang) text[schreiben++] = '\n';
    lesen = ende;
  }
  text.resize(schreiben);
  std::vector<Schnitt> alle(stapel.schnitte.size() + schnitte.size());
  std::merge(stapel.schnitte.begin(), stapel.schnitte.end(), schnitte.begin(), schnitte.end(),
             alle.begin(), [](const Schnitt& a, const Schnitt& b) { return a.zeile < b.zeile; });
  stapel.schnitte = std::move(alle);
}

// The long lines among the block's cut ones, numbered in the file.
void ZaehleLangeZeilen(Stapel& stapel) {
  stapel.lange_zeilen = stapel.erste_lange = 0;
  for (const Schnitt& schnitt : stapel.schnitte)
    if (schnitt.lang)
      Zaehle(stapel.lange_zeilen, stapel.erste_lange, stapel.erste_zeile + schnitt.zeile - 1);
}

// One transformation per thread into the route's target: the caller's
// chooses the operations, the others are copies of it. None where the grid
// is missing.
std::vector<Arbeitsplatz> Arbeitsplaetze(unsigned threads, const Route& route) {
  std::vector<Arbeitsplatz> plaetze(threads);
  if (route.verfahren != Verfahren::Amtlich) return plaetze;
  amtlich::Transformation& erste = plaetze[0].transformation.emplace(route.ziel);
  for (std::size_t i = 1; i < plaetze.size() && erste.bereit(); ++i)
    plaetze[i].transformation.emplace(erste.kopie());
  return plaetze;
}

// GeoJSON and CSV: the block's records, written here by the converting
// thread, so that the caller only writes them to the file.
void SchreibeGisText(Stapel& stapel, const Umrechnungsauftrag& auftrag, Arbeitsplatz& platz) {
  GisPunkte(stapel, auftrag, platz.gis_texte, platz.gis_punkte);
  auftrag.gistext->schreibe(platz.gis_punkte.data(), platz.gis_punkte.size(), stapel.bl);
}

}  // namespace

void GisPunkte(const Stapel& stapel, const Umrechnungsauftrag& auftrag,
               std::vector<std::string_view>& texte, std::vector<GisPunkt>& punkte) {
  texte.resize(stapel.zeilentexte.anzahl());
  for (std::size_t i = 0; i < texte.size(); ++i) texte[i] = stapel.zeilentexte[i];
  const std::size_t je_zeile = auftrag.texte_je_zeile();
  const std::size_t vor_feldern = auftrag.nummer ? 1 : 0;
  punkte.resize(static_cast<std::size_t>(stapel.datenzeilen));
  for (std::size_t i = 0; i < punkte.size(); ++i) {
    const std::string_view* zeile = texte.data() + i * je_zeile;
    punkte[i] = {stapel.gradtexte[2 * i], stapel.gradtexte[2 * i + 1],
                 vor_feldern > 0 ? zeile[0] : std::string_view(), zeile + vor_feldern,
                 stapel.gis_zeilen[i]};
  }
}

void SchneideZeilen(Stapel& stapel, Trennung trennung) {
  if (ZaehleZeilen(stapel.gk, stapel.zeilen)) SchneideLangeZeilen(stapel, trennung);
}

void WandleUm(Stapel& stapel, const Umrechnungsauftrag& auftrag, Arbeitsplatz& platz) {
  ZaehleLangeZeilen(stapel);
  stapel.bl.clear();
  stapel.trace.clear();
  stapel.zeilentexte.leere();
  stapel.gradtexte.leere();
  stapel.gis_zeilen.clear();
  stapel.datenzeilen = stapel.ungueltige = stapel.erste_ungueltige = 0;
  stapel.abgeschnittene = stapel.erste_abgeschnittene = 0;
  stapel.ausserhalb = stapel.erste_ausserhalb = 0;
  stapel.gitterpunkte.clear();
  stapel.ausserhalb_zone = stapel.erste_ausserhalb_zone = 0;
  const bool mit_trace = auftrag.mit_trace && !(auftrag.protokoll_voll != nullptr &&
                                                 auftrag.protokoll_voll->load(std::memory_order_relaxed));
  stapel.kartenpunkte.clear();
  std::optional<Kartenauswahl> auswahl;
  if (auftrag.kartenprobe != nullptr) auswahl = auftrag.kartenprobe->auswahl();
  if (auftrag.route->verfahren == Verfahren::Amtlich)
    WandleAmtlichUm(stapel, auftrag, mit_trace, auswahl, platz);
  else
    WandleKlassischUm(stapel, auftrag, mit_trace, auswahl);
  if (auftrag.gistext) SchreibeGisText(stapel, auftrag, platz);
}

// The caller's thread converts too while it waits, so n threads are the
// caller and n - 1 workers.
Stapelband::Stapelband(unsigned threads, const Umrechnungsauftrag& auftrag)
    : auftrag_(auftrag),
      arbeitsplaetze_(Arbeitsplaetze(threads, *auftrag.route)),
      stapel_(threads > 1 ? std::max(kWenigstensStapel, kStapelJeThread * threads + 2) : 1),
      fertig_(stapel_.size(), 0) {
  bereit_ = std::all_of(arbeitsplaetze_.begin(), arbeitsplaetze_.end(), [](const Arbeitsplatz& a) {
    return !a.transformation || a.transformation->bereit();
  });
  if (!bereit_) return;
  if (arbeitsplaetze_[0].transformation) gitter_ = arbeitsplaetze_[0].transformation->gitter();
  for (unsigned i = 1; i < threads; ++i) {
    try {
      arbeiter_.emplace_back(&Stapelband::arbeite, this, std::size_t{i});
    } catch (const std::system_error&) {
      break;  // the others convert all the same
    }
  }
}

Stapelband::~Stapelband() {
  {
    std::lock_guard<std::mutex> sperre(mutex_);
    aufhoeren_ = true;
  }
  arbeit_da_.notify_all();
  for (std::thread& t : arbeiter_) t.join();
}

void Stapelband::gib_ab() {
  if (arbeiter_.empty()) {
    Stapel& stapel = zu_fuellen();
    SchneideZeilen(stapel, auftrag_.tabelle->trennung());
    nummeriere(stapel);
    WandleUm(stapel, auftrag_, arbeitsplaetze_[0]);
    ++kopf_;
    return;
  }
  {
    std::lock_guard<std::mutex> sperre(mutex_);
    fertig_[kopf_ % stapel_.size()] = 0;
    ++kopf_;
  }
  arbeit_da_.notify_one();
}

Stapel& Stapelband::aeltestes_ergebnis() {
  const std::size_t platz = schwanz_ % stapel_.size();
  if (!arbeiter_.empty()) {
    std::unique_lock<std::mutex> sperre(mutex_);
    while (fertig_[platz] == 0) {
      if (vergeben_ < kopf_)
        wandle_naechsten_um(sperre, 0);
      else
        ergebnis_da_.wait(sperre);
    }
  }
  return stapel_[platz];
}

void Stapelband::nummeriere(Stapel& stapel) {
  stapel.erste_zeile = zeilen_davor_;
  zeilen_davor_ += stapel.zeilen;
  ++nummeriert_;
}

void Stapelband::wandle_naechsten_um(std::unique_lock<std::mutex>& sperre, std::size_t thread) {
  const std::size_t nummer = vergeben_++;
  const std::size_t platz = nummer % stapel_.size();
  Stapel& stapel = stapel_[platz];
  sperre.unlock();
  SchneideZeilen(stapel, auftrag_.tabelle->trennung());
  sperre.lock();
  nummeriert_da_.wait(sperre, [&] { return nummeriert_ == nummer; });
  nummeriere(stapel);
  sperre.unlock();
  nummeriert_da_.notify_all();
  WandleUm(stapel, auftrag_, arbeitsplaetze_[thread]);
  sperre.lock();
  fertig_[platz] = 1;
  ergebnis_da_.notify_all();
}

void Stapelband::arbeite(std::size_t thread) {
  std::unique_lock<std::mutex> sperre(mutex_);
  for (;;) {
    arbeit_da_.wait(sperre, [&] { return aufhoeren_ || vergeben_ < kopf_; });
    if (aufhoeren_) return;
    wandle_naechsten_um(sperre, thread);
  }
}

}  // namespace zekomat
