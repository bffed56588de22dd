// Column analysis: finds the fields of a GK file by their columns alone.
//
// For every field k the file is read twice from its start: a bounds pass that
// finds the field's columns (amin..emax, separator column tr = emax + 1), and
// a check pass that tests every data line for a separator behind the field
// and for separators inside it. A last, short pass takes the field texts from
// the first data line and looks at the numbers of the first data lines for a
// proposal of the Rechtswert and Hochwert fields. Comment and blank lines
// take no part; the columns behind the end of a short line are blank.
#include <array>
#include <atomic>
#include <cerrno>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "file/engine.h"
#include "file/formatiere.h"
#include "file/gkleser.h"

namespace zekomat {
namespace {

constexpr int kNichtGesehen = 999999;  // amin of a field no line has shown yet
constexpr int kVorschlagszeilen = 1000;  // data lines whose numbers make the proposal

bool IstTrenner(char c) { return c == ' ' || c == '\t'; }

enum class Schritt {
  Weiter,
  Abbruch,           // stopped with an error message
  Lesefehler,
  Benutzerabbruch,   // cancelled through the progress report
};

// One pass over the GK file from its start. On the caller's thread it asks
// the reporter every few thousand lines whether to go on; on a helper thread
// it looks at a stop flag instead.
class Durchgang {
 public:
  Durchgang(GkLeser& leser, Reporter* reporter, int nummer, const std::atomic<bool>* halt)
      : leser_(leser), reporter_(reporter), nummer_(nummer), halt_(halt) {
    // A line that never ends is passed over a block at a time: it can be
    // cancelled too.
    leser_.setze_weiter([this] { return weiter(); });
  }
  ~Durchgang() { leser_.setze_weiter(nullptr); }
  Durchgang(const Durchgang&) = delete;
  Durchgang& operator=(const Durchgang&) = delete;

  // The next data line, passing over comment and blank lines; false at the
  // end of the file or when cancelled.
  bool datenzeile() {
    std::string_view zeile;
    while (leser_.naechste_zeile(zeile)) {
      if ((leser_.zeilen() & kAbstand) == 0 && !weiter()) return false;
      if (IstDatenzeile(leser_.c_zeile())) return true;
    }
    return false;
  }

  // The current line as C sees it, and its number from 1 in the file or part.
  std::string_view zeile() const { return leser_.c_zeile(); }
  std::int64_t zeilen() const { return leser_.zeilen(); }
  Schritt ende() const {
    if (abgebrochen_ || leser_.abgebrochen()) return Schritt::Benutzerabbruch;
    return leser_.lesefehler() ? Schritt::Lesefehler : Schritt::Weiter;
  }

 private:
  static constexpr std::int64_t kAbstand = (1 << 14) - 1;

  bool weiter() {
    abgebrochen_ = reporter_ != nullptr ? !reporter_->weiter({nummer_, leser_.zeilen(), leser_.gelesen(),
                                                              leser_.bereichsgroesse()})
                                        : halt_->load(std::memory_order_relaxed);
    return !abgebrochen_;
  }

  GkLeser& leser_;
  Reporter* reporter_;
  int nummer_;
  const std::atomic<bool>* halt_;
  bool abgebrochen_ = false;
};

// What a bounds pass finds for field k in the data lines of a part.
struct Grenzen {
  int amin = kNichtGesehen;
  int emax = 0;
  Schritt schritt = Schritt::Weiter;
  std::int64_t zeilen = 0;
};

// Bounds pass of field k: the union of the columns that the data lines show
// for it, searched from the previous field's separator column on.
Grenzen MesseGrenzen(Durchgang& durchgang, int k, int vorher_tr, int emax_anfang) {
  Grenzen g;
  g.emax = emax_anfang;
  while (durchgang.datenzeile()) {
    const std::string_view zeile = durchgang.zeile();
    const int laenge = static_cast<int>(zeile.size());
    int anfang = vorher_tr;
    while (anfang < laenge && IstTrenner(zeile[anfang])) ++anfang;
    if (anfang >= laenge) continue;
    // The field ends before the first blank, tab or LF; a line of blanks and
    // tabs that ends in its LF gives an end one column before the start.
    int ende = anfang;
    while (ende < laenge && !IstTrenner(zeile[ende]) && zeile[ende] != '\n') ++ende;
    --ende;
    if (k == 1) {
      if (anfang < g.amin) g.amin = anfang;
      if (ende > g.emax) g.emax = ende;
    } else {
      if (anfang < g.amin && anfang > vorher_tr) g.amin = anfang;
      if (ende > g.emax && ende > vorher_tr) g.emax = ende;
    }
  }
  g.schritt = durchgang.ende();
  g.zeilen = durchgang.zeilen();
  return g;
}

// What a check pass finds in a part: the first line with a separator inside
// the field, and the first line without a separator behind it, where the
// pass stops (line numbers within the part, 0 for none).
struct Pruefung {
  std::int64_t innen = 0;
  std::int64_t ohne = 0;
  Schritt schritt = Schritt::Weiter;
  std::int64_t zeilen = 0;
};

// Check pass of field k over the columns amin..emax and tr of every data
// line. Fields 1 and 2 are shown by any character but blank and tab; fields
// 3 to 20 not by the LF either. Behind fields 2 to 20 the LF counts as
// separator.
Pruefung PruefeTrenner(Durchgang& durchgang, int k, int amin, int emax) {
  const int tr = emax + 1;
  const bool zeilenende_trennt = k >= 2;
  const auto zeigt_feld = [&](char c) { return !IstTrenner(c) && !(k >= 3 && c == '\n'); };

  Pruefung p;
  while (durchgang.datenzeile()) {
    const std::string_view zeile = durchgang.zeile();
    const auto spalte = [&](int c) { return Spalte(zeile, static_cast<std::size_t>(c)); };

    int c = amin;
    while (c <= emax && !zeigt_feld(spalte(c))) ++c;
    if (c <= emax && p.innen == 0) {
      int g = c;
      while (g <= emax && !IstTrenner(spalte(g))) ++g;
      int danach = g;
      while (danach <= emax && IstTrenner(spalte(danach))) ++danach;
      const bool ende_am_trenner = zeilenende_trennt && spalte(tr) == '\n';
      if (g <= emax && danach <= emax && !ende_am_trenner) p.innen = durchgang.zeilen();
    }

    const char trenner = spalte(tr);
    if (!IstTrenner(trenner) && !(zeilenende_trennt && trenner == '\n')) {
      p.ohne = durchgang.zeilen();
      break;
    }
  }
  p.schritt = durchgang.ende();
  p.zeilen = durchgang.zeilen();
  return p;
}

// Which fields hold, in every one of the first data lines, a number that
// looks like a Rechtswert or a Hochwert of the German grid.
class Wertebild {
 public:
  explicit Wertebild(int anzahl)
      : rechtswerte_(static_cast<std::size_t>(anzahl) + 1, true),
        hochwerte_(static_cast<std::size_t>(anzahl) + 1, true) {}

  void sieh(std::string_view zeile, const std::vector<FeldSatz>& saetze) {
    char text[kMaxZeilenlaenge + 1];
    for (std::size_t i = 0; i < saetze.size(); ++i) {
      const std::optional<double> wert = LeseKoordinate(SchneideFeld(zeile, saetze[i], text));
      rechtswerte_[i + 1] = rechtswerte_[i + 1] && wert && IstGkRechtswert(*wert);
      hochwerte_[i + 1] = hochwerte_[i + 1] && wert && IstGkHochwert(*wert);
    }
    ++zeilen_;
  }
  std::int64_t zeilen() const { return zeilen_; }

  // The Hochwert first: its values also look like Rechtswerte of zone 5 in
  // much of Germany, a Rechtswert never like a Hochwert.
  std::optional<Vorschlag> vorschlag() const {
    if (zeilen_ == 0) return std::nullopt;
    const int hochwert = EinzigesFeld(hochwerte_, 0);
    if (hochwert == 0) return std::nullopt;
    const int rechtswert = EinzigesFeld(rechtswerte_, hochwert);
    if (rechtswert == 0) return std::nullopt;
    return Vorschlag{rechtswert, hochwert};
  }

 private:
  // The one field marked in `felder` other than `ausser`, or 0.
  static int EinzigesFeld(const std::vector<bool>& felder, int ausser) {
    int gefunden = 0;
    for (int i = 1; i < static_cast<int>(felder.size()); ++i) {
      if (i == ausser || !felder[static_cast<std::size_t>(i)]) continue;
      if (gefunden != 0) return 0;
      gefunden = i;
    }
    return gefunden;
  }

  std::vector<bool> rechtswerte_;
  std::vector<bool> hochwerte_;
  std::int64_t zeilen_ = 0;
};

// A part of the GK file that starts at the beginning of a line, with a reader
// of its own, so that the parts of a pass can be read side by side.
struct Teil {
  GkLeser leser;
  std::int64_t zeilen = 0;  // lines of the part
};

class Spaltenanalyse {
 public:
  Spaltenanalyse(std::vector<std::unique_ptr<Teil>>& teile, TraceLog& log, Reporter& reporter)
      : teile_(teile), log_(log), reporter_(reporter) {}

  // Field search, field texts and the new records; Weiter when completed.
  Schritt fuehre_aus(std::vector<FeldSatz>& saetze);
  // The line of the pass in which the user cancelled.
  std::int64_t abbruchzeile() const { return abbruchzeile_; }
  const std::optional<Vorschlag>& vorschlag() const { return vorschlag_; }

 private:
  // Runs `arbeit` for every part, the first on this thread, the others
  // beside it, and gives their results in part order.
  template <class Ergebnis, class Arbeit>
  std::vector<Ergebnis> in_teilen(Arbeit arbeit);
  Durchgang beginne(std::size_t i);
  Schritt grenzlauf(int k);
  // After the first pass: the lines of the parts, and whether text follows
  // a Ctrl-Z.
  void merke_teile(const std::vector<Grenzen>& teile);
  Schritt pruefe_trenner(int k);
  Schritt lies_feldtexte(std::vector<FeldSatz>& saetze);

  std::vector<std::unique_ptr<Teil>>& teile_;
  std::size_t aktive_teile_ = 0;  // parts up to the one where a Ctrl-Z ends the text
  TraceLog& log_;
  Reporter& reporter_;
  std::atomic<bool> halt_{false};

  // Working arrays, indexed by field number; entry 0 stands for no field.
  std::array<int, kMaxFelder + 1> feld_amin_{};
  std::array<int, kMaxFelder + 1> feld_emax_{};
  std::array<int, kMaxFelder + 1> feld_tr_{};
  std::array<int, kMaxFelder + 1> feld_err_{};
  int anzahl_ = 0;
  int durchgang_ = 0;
  std::int64_t abbruchzeile_ = 0;
  std::optional<Vorschlag> vorschlag_;
};

template <class Ergebnis, class Arbeit>
std::vector<Ergebnis> Spaltenanalyse::in_teilen(Arbeit arbeit) {
  std::vector<std::future<Ergebnis>> nebenher;
  for (std::size_t i = 1; i < aktive_teile_; ++i)
    nebenher.push_back(std::async(std::launch::async, arbeit, i));
  std::vector<Ergebnis> ergebnisse{arbeit(0)};
  if (ergebnisse[0].schritt == Schritt::Benutzerabbruch) halt_ = true;
  for (std::future<Ergebnis>& f : nebenher) ergebnisse.push_back(f.get());
  halt_ = false;
  return ergebnisse;
}

Durchgang Spaltenanalyse::beginne(std::size_t i) {
  teile_[i]->leser.zurueckspulen();
  return Durchgang(teile_[i]->leser, i == 0 ? &reporter_ : nullptr, durchgang_, &halt_);
}

Schritt Spaltenanalyse::grenzlauf(int k) {
  ++durchgang_;
  const int vorher_tr = k == 1 ? 0 : feld_tr_[k - 1];
  const int emax_anfang = k == 2 ? feld_tr_[1] : 0;
  if (k == 1) aktive_teile_ = teile_.size();
  const std::vector<Grenzen> teile = in_teilen<Grenzen>([&](std::size_t i) {
    Durchgang durchgang = beginne(i);
    return MesseGrenzen(durchgang, k, vorher_tr, emax_anfang);
  });

  Grenzen g;
  g.emax = emax_anfang;
  for (std::size_t i = 0; i < aktive_teile_; ++i) {
    if (teile[i].schritt != Schritt::Weiter) {
      if (teile[i].schritt == Schritt::Benutzerabbruch) abbruchzeile_ = teile[i].zeilen;
      return teile[i].schritt;
    }
    g.amin = std::min(g.amin, teile[i].amin);
    g.emax = std::max(g.emax, teile[i].emax);
    // A Ctrl-Z ends the text: the parts behind it are no part of it.
    if (k == 1 && teile_[i]->leser.strg_z()) aktive_teile_ = i + 1;
  }
  if (k == 1) merke_teile(teile);
  feld_amin_[k] = g.amin;
  feld_emax_[k] = g.emax;
  feld_tr_[k] = g.emax + 1;
  log_.zeile("ANA feld_amin[%d]=%d feld_emax[%d]=%d feld_tr[%d]=%d\n", k, g.amin, k,
             g.emax, k, feld_tr_[k]);
  return Schritt::Weiter;
}

void Spaltenanalyse::merke_teile(const std::vector<Grenzen>& teile) {
  std::int64_t davor = 0;  // lines of the parts before the last one read
  for (std::size_t i = 0; i < aktive_teile_; ++i) {
    teile_[i]->zeilen = teile[i].zeilen;
    if (i + 1 < aktive_teile_) davor += teile[i].zeilen;
  }
  GkLeser& letzter = teile_[aktive_teile_ - 1]->leser;
  if (letzter.strg_z() && letzter.text_hinter_strg_z())
    reporter_.melde(StrgZMeldung(davor + letzter.strg_z_zeile()));
}

// The parts' findings in file order, as one pass over the whole file would
// have reported them: the separator inside the field at most once per field,
// and the first line without a separator stops the analysis.
Schritt Spaltenanalyse::pruefe_trenner(int k) {
  ++durchgang_;
  const std::vector<Pruefung> teile = in_teilen<Pruefung>([&](std::size_t i) {
    Durchgang durchgang = beginne(i);
    return PruefeTrenner(durchgang, k, feld_amin_[k], feld_emax_[k]);
  });
  std::int64_t davor = 0;  // lines of the parts before
  for (std::size_t i = 0; i < teile.size(); ++i) {
    const Pruefung& p = teile[i];
    if (p.innen != 0 && feld_err_[k] == 0) {
      reporter_.melde({Formatiere("Innerhalb des Feldes%d von %d bis %d  steht "
                                  "in Zeile %lld ein Trennzeichen!",
                                  k, feld_amin_[k] + 1, feld_emax_[k] + 1,
                                  static_cast<long long>(davor + p.innen)),
                       "Trennzeichen im Feld", Symbol::Fehler});
      feld_err_[k] = 1;
    }
    if (p.ohne != 0) {
      reporter_.melde({Formatiere("Nach Feld%d von %d bis %d  steht in Zeile "
                                  "%lld kein Trennzeichen!\nAbbruch erfolgt!",
                                  k, feld_amin_[k] + 1, feld_emax_[k] + 1,
                                  static_cast<long long>(davor + p.ohne)),
                       "Kein Trennzeichen", Symbol::Fehler});
      return Schritt::Abbruch;
    }
    if (p.schritt != Schritt::Weiter) {
      if (p.schritt == Schritt::Benutzerabbruch) abbruchzeile_ = p.zeilen;
      return p.schritt;
    }
    davor += teile_[i]->zeilen;
  }
  return Schritt::Weiter;
}

// Field texts from the first data line, as they stand in its columns
// amin..emax; then the numbers of the first data lines for the proposal.
Schritt Spaltenanalyse::lies_feldtexte(std::vector<FeldSatz>& saetze) {
  GkLeser& leser = teile_[0]->leser;
  leser.begrenze(0, UINT64_MAX);
  Durchgang durchgang(leser, &reporter_, ++durchgang_, &halt_);
  saetze.clear();
  if (durchgang.datenzeile()) {
    const std::string_view zeile = durchgang.zeile();
    for (int i = 1; i <= anzahl_; ++i) {
      if (feld_emax_[i] - feld_amin_[i] > kMaxFeldbreite - 1) {
        reporter_.melde({Formatiere("Größe des Feldes %d überschreitet die "
                                    "maximale Länge von 50!", i),
                         "Überlauf", Symbol::Fehler});
        return Schritt::Abbruch;
      }
      const auto amin = static_cast<std::size_t>(feld_amin_[i]);
      const auto breite = static_cast<std::size_t>(feld_emax_[i] - feld_amin_[i] + 1);
      const std::string text(amin < zeile.size() ? zeile.substr(amin, breite) : std::string_view());
      log_.zeile("Feld %d amin=%d emax=%d tr=%d err=%d feld[i]=%s\n", i, feld_amin_[i],
                 feld_emax_[i], feld_tr_[i], feld_err_[i], text.c_str());
      saetze.push_back({"", text, feld_amin_[i], feld_emax_[i], feld_tr_[i], feld_err_[i]});
    }
    Wertebild bild(anzahl_);
    do {
      bild.sieh(durchgang.zeile(), saetze);
    } while (bild.zeilen() < kVorschlagszeilen && durchgang.datenzeile());
    vorschlag_ = bild.vorschlag();
  }
  const Schritt schritt = durchgang.ende();
  if (schritt == Schritt::Benutzerabbruch) abbruchzeile_ = durchgang.zeilen();
  return schritt;
}

Schritt Spaltenanalyse::fuehre_aus(std::vector<FeldSatz>& saetze) {
  for (int k = 1; k <= kMaxFelder; ++k) {
    Schritt schritt = grenzlauf(k);
    if (schritt != Schritt::Weiter) return schritt;
    if (feld_amin_[k] > feld_emax_[k]) break;
    schritt = pruefe_trenner(k);
    if (schritt != Schritt::Weiter) return schritt;
    anzahl_ = k;
  }
  return lies_feldtexte(saetze);
}

// The file in as many parts as threads convert, split at line starts; one
// part where the file cannot be opened again or its size is unknown. Empty
// when the file cannot be opened; `fehlernummer` then says why.
std::vector<std::unique_ptr<Teil>> Teile(const std::string& gk_pfad, unsigned threads,
                                         int& fehlernummer) {
  std::vector<std::unique_ptr<Teil>> teile;
  teile.push_back(std::make_unique<Teil>());
  if (!teile[0]->leser.oeffne(gk_pfad)) {
    fehlernummer = teile[0]->leser.fehlernummer();
    return {};
  }
  const std::uint64_t groesse = teile[0]->leser.groesse();
  std::vector<std::uint64_t> grenzen{0};
  for (unsigned i = 1; i < threads && groesse > 0; ++i)
    grenzen.push_back(std::max(grenzen.back(), teile[0]->leser.zeilenanfang_ab(groesse * i / threads)));
  grenzen.push_back(UINT64_MAX);
  for (std::size_t i = 1; i + 1 < grenzen.size(); ++i) {
    teile.push_back(std::make_unique<Teil>());
    if (!teile.back()->leser.oeffne(gk_pfad)) {
      teile.resize(1);
      grenzen = {0, UINT64_MAX};
      break;
    }
  }
  for (std::size_t i = 0; i < teile.size(); ++i) teile[i]->leser.begrenze(grenzen[i], grenzen[i + 1]);
  return teile;
}

// Why the reading of a part failed.
int Lesefehlernummer(const std::vector<std::unique_ptr<Teil>>& teile) {
  for (const std::unique_ptr<Teil>& teil : teile)
    if (teil->leser.lesefehler()) return teil->leser.fehlernummer();
  return EIO;
}

// "1, 3, 5" for the fields with a separator inside.
std::string MarkierteFelder(const std::vector<FeldSatz>& saetze, int& anzahl) {
  std::string liste;
  anzahl = 0;
  for (std::size_t i = 0; i < saetze.size(); ++i) {
    if (saetze[i].err != 1) continue;
    if (anzahl++ > 0) liste += ", ";
    liste += std::to_string(i + 1);
  }
  return liste;
}

// The result of a completed analysis, as its message says it.
Meldung Ergebnismeldung(const std::vector<FeldSatz>& saetze) {
  const int anzahl = static_cast<int>(saetze.size());
  int markiert = 0;
  const std::string liste = MarkierteFelder(saetze, markiert);
  const char* const titel = "Ergebnis der Analyse";
  if (markiert == 0)
    return {Formatiere("Die Punkteatei besteht aus %d Felder.", anzahl), titel, Symbol::Information};
  if (markiert == 1)
    return {Formatiere("Die Punkteatei besteht aus %d Felder.\nFeld %s enthält ein "
                       "Trennzeichen.\nEs ist nur als Bemerkung geeignet!",
                       anzahl, liste.c_str()),
            titel, Symbol::Fehler};
  return {Formatiere("Die Punkteatei besteht aus %d Felder.\nDie Felder %s enthalten "
                     "Trennzeichen.\nSie sind nur als Bemerkung geeignet!",
                     anzahl, liste.c_str()),
          titel, Symbol::Fehler};
}

}  // namespace

AnalyseErgebnis Engine::analysiere(const std::string& gk_pfad) {
  // Until this analysis completes, no run may use the table.
  tabelle_.loese_von_datei();
  vorschlag_.reset();
  log_.zeile("m_sIN=%s\n", gk_pfad.c_str());
  int fehlernummer = 0;
  std::vector<std::unique_ptr<Teil>> teile = Teile(gk_pfad, threads_, fehlernummer);
  if (teile.empty()) {
    reporter_.melde(NichtEroeffnet(Dateiart::Gk, gk_pfad, fehlernummer));
    return AnalyseErgebnis::NichtGeoeffnet;
  }

  std::vector<FeldSatz> saetze;
  Spaltenanalyse analyse(teile, log_, reporter_);
  switch (analyse.fuehre_aus(saetze)) {
    case Schritt::Weiter:
      break;
    case Schritt::Abbruch:
      return AnalyseErgebnis::Abgebrochen;
    case Schritt::Lesefehler:
      // A file that cannot be read through (a folder, say) is no GK file.
      reporter_.melde(NichtEroeffnet(Dateiart::Gk, gk_pfad, Lesefehlernummer(teile)));
      return AnalyseErgebnis::NichtGeoeffnet;
    case Schritt::Benutzerabbruch:
      reporter_.melde({Formatiere("Die Analyse wurde in Zeile %lld abgebrochen.\n"
                                  "Die Feldliste bleibt unverändert.",
                                  static_cast<long long>(analyse.abbruchzeile())),
                       "Abbruch", Symbol::Warnung});
      return AnalyseErgebnis::Abgebrochen;
  }
  teile.clear();  // closes the GK file

  vorschlag_ = analyse.vorschlag();
  Meldung ergebnis = Ergebnismeldung(saetze);
  if (vorschlag_ && vorbelegen_) {
    saetze[static_cast<std::size_t>(vorschlag_->rechtswert_feld - 1)].format = "X";
    saetze[static_cast<std::size_t>(vorschlag_->hochwert_feld - 1)].format = "Y";
    ergebnis.text += Formatiere("\nRechtswert und Hochwert wurden vorbelegt (Feld %d, Feld %d).",
                                vorschlag_->rechtswert_feld, vorschlag_->hochwert_feld);
  }
  tabelle_.ersetze(std::move(saetze), gk_pfad);

  reporter_.melde(ergebnis);
  if (ergebnis.symbol == Symbol::Information)
    for (const FeldSatz& satz : tabelle_.feld_liste())
      log_.zeile("Liste amin=%d emax=%d tr=%d  feld=%s format=%s\n", satz.amin,
                 satz.emax, satz.tr, satz.feld.c_str(), satz.format.c_str());
  return AnalyseErgebnis::Abgeschlossen;
}

}  // namespace zekomat
