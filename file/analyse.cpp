// Column analysis: finds the fields of a GK file by their columns alone.
//
// For every field k the file is read twice from its start: a bounds pass that
// finds the field's columns (amin..emax, separator column tr = emax + 1), and
// a check pass that tests every data line for a separator behind the field
// and for separators inside it. A last, short pass takes the field texts from
// the first data line. Each line is read into the shared line buffer, and the
// tests look at fixed columns of that buffer, so the bytes that longer, earlier
// lines left behind a short line take part in them.
#include <array>
#include <string>
#include <vector>

#include "file/engine.h"
#include "file/formatiere.h"
#include "file/fortschritt.h"
#include "file/gkleser.h"

namespace zekomat {
namespace {

constexpr int kNichtGesehen = 999999;  // amin of a field no line has shown yet

bool IstTrenner(char c) { return c == ' ' || c == '\t'; }
bool IstZeilenende(char c) { return c == '\n' || c == '\0'; }

enum class Schritt {
  Weiter,
  Abbruch,           // stopped with an error message
  Lesefehler,
  Benutzerabbruch,   // cancelled through the progress report
};

class Spaltenanalyse {
 public:
  Spaltenanalyse(GkLeser& leser, TraceLog& log, Reporter& reporter)
      : leser_(leser), log_(log), reporter_(reporter) {}

  // Field search, field texts and the new records; Weiter when completed.
  Schritt fuehre_aus(std::vector<FeldSatz>& saetze);
  // The line of the pass in which the user cancelled.
  std::int64_t abbruchzeile() const { return abbruchzeile_; }

 private:
  Schritt grenzlauf(int k);
  Schritt pruefe_trenner(int k);
  Schritt lies_feldtexte();
  // Reads up to the next data line; false at the end of the file or when the
  // user cancels (then abbruchzeile_ is set).
  bool lies_datenzeile(Fortschrittszaehler& zaehler);
  bool lies_zeile(Fortschrittszaehler& zaehler);
  Schritt ende_des_durchgangs() const;

  GkLeser& leser_;
  TraceLog& log_;
  Reporter& reporter_;

  // Working arrays, indexed by field number; entry 0 stands for no field.
  std::array<int, kMaxFelder + 1> feld_amin_{};
  std::array<int, kMaxFelder + 1> feld_emax_{};
  std::array<int, kMaxFelder + 1> feld_tr_{};
  std::array<int, kMaxFelder + 1> feld_err_{};
  std::array<std::string, kMaxFelder + 1> feld_{};
  int anzahl_ = 0;
  int durchgang_ = 0;
  std::int64_t abbruchzeile_ = 0;
};

bool Spaltenanalyse::lies_zeile(Fortschrittszaehler& zaehler) {
  std::string_view stueck;
  if (!leser_.naechste_zeile(stueck)) return false;
  if (zaehler.zeile()) return true;
  abbruchzeile_ = zaehler.zeilen();
  return false;
}

bool Spaltenanalyse::lies_datenzeile(Fortschrittszaehler& zaehler) {
  while (lies_zeile(zaehler))
    if (!IstKommentar(leser_.c_zeile())) return true;
  return false;
}

Schritt Spaltenanalyse::ende_des_durchgangs() const {
  if (abbruchzeile_ != 0) return Schritt::Benutzerabbruch;
  return leser_.lesefehler() ? Schritt::Lesefehler : Schritt::Weiter;
}

// Bounds pass of field k: the union of the columns that the data lines show
// for it, searched from the previous field's separator column on.
Schritt Spaltenanalyse::grenzlauf(int k) {
  const int vorher_tr = k == 1 ? 0 : feld_tr_[k - 1];
  int& amin = feld_amin_[k];
  int& emax = feld_emax_[k];
  amin = kNichtGesehen;
  emax = k == 2 ? feld_tr_[1] : 0;

  leser_.zurueckspulen();
  Fortschrittszaehler zaehler(reporter_, leser_, ++durchgang_);
  while (lies_datenzeile(zaehler)) {
    const std::string_view zeile = leser_.c_zeile();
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
      if (anfang < amin) amin = anfang;
      if (ende > emax) emax = ende;
    } else {
      if (anfang < amin && anfang > vorher_tr) amin = anfang;
      if (ende > emax && ende > vorher_tr) emax = ende;
    }
  }
  feld_tr_[k] = emax + 1;
  if (abbruchzeile_ != 0) return Schritt::Benutzerabbruch;
  log_.zeile("ANA feld_amin[%d]=%d feld_emax[%d]=%d feld_tr[%d]=%d\n", k, amin,
             k, emax, k, feld_tr_[k]);
  return ende_des_durchgangs();
}

// Check pass of field k over the buffer columns amin..emax and tr. Fields 1
// and 2 are shown by any character but blank and tab; fields 3 to 20 not by
// LF or NUL either. Behind fields 2 to 20 a line end counts as separator.
Schritt Spaltenanalyse::pruefe_trenner(int k) {
  const int amin = feld_amin_[k];
  const int emax = feld_emax_[k];
  const int tr = feld_tr_[k];
  const bool zeilenende_trennt = k >= 2;
  const auto zeigt_feld = [&](char c) {
    return !IstTrenner(c) && !(k >= 3 && IstZeilenende(c));
  };

  leser_.zurueckspulen();
  Fortschrittszaehler zaehler(reporter_, leser_, ++durchgang_);
  long long zeilennummer = 0;
  while (lies_zeile(zaehler)) {
    ++zeilennummer;
    if (IstKommentar(leser_.c_zeile())) continue;

    int c = amin;
    while (c <= emax && !zeigt_feld(leser_.spalte(c))) ++c;
    if (c <= emax && feld_err_[k] == 0) {
      int g = c;
      while (g <= emax && !IstTrenner(leser_.spalte(g))) ++g;
      int danach = g;
      while (danach <= emax && IstTrenner(leser_.spalte(danach))) ++danach;
      const bool ende_am_trenner = zeilenende_trennt && IstZeilenende(leser_.spalte(tr));
      if (g <= emax && danach <= emax && !ende_am_trenner) {
        reporter_.melde({Formatiere("Innerhalb des Feldes%d von %d bis %d  steht "
                                    "in Zeile %lld ein Trennzeichen!",
                                    k, amin + 1, emax + 1, zeilennummer),
                         "Trennzeichen im Feld", Symbol::Fehler});
        feld_err_[k] = 1;
      }
    }

    const char trenner = leser_.spalte(tr);
    if (!IstTrenner(trenner) && !(zeilenende_trennt && IstZeilenende(trenner))) {
      reporter_.melde({Formatiere("Nach Feld%d von %d bis %d  steht in Zeile "
                                  "%lld kein Trennzeichen!\nAbbruch erfolgt!",
                                  k, amin + 1, emax + 1, zeilennummer),
                       "Kein Trennzeichen", Symbol::Fehler});
      return Schritt::Abbruch;
    }
  }
  return ende_des_durchgangs();
}

// Field texts from the first data line, as they stand in the buffer's columns
// amin..emax (up to a NUL); then the reading goes on to the second data line.
Schritt Spaltenanalyse::lies_feldtexte() {
  leser_.zurueckspulen();
  Fortschrittszaehler zaehler(reporter_, leser_, ++durchgang_);
  if (lies_datenzeile(zaehler)) {
    for (int i = 1; i <= anzahl_; ++i) {
      if (feld_emax_[i] - feld_amin_[i] > kMaxFeldbreite - 1) {
        reporter_.melde({Formatiere("Größe des Feldes %d überschreitet die "
                                    "maximale Länge von 50!", i),
                         "Überlauf", Symbol::Fehler});
        return Schritt::Abbruch;
      }
      std::string& text = feld_[i];
      text.clear();
      for (int c = feld_amin_[i]; c <= feld_emax_[i] && leser_.spalte(c) != '\0'; ++c)
        text += leser_.spalte(c);
      log_.zeile("Feld %d amin=%d emax=%d tr=%d err=%d feld[i]=%s\n", i,
                 feld_amin_[i], feld_emax_[i], feld_tr_[i], feld_err_[i],
                 text.c_str());
    }
    lies_datenzeile(zaehler);
  }
  return ende_des_durchgangs();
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
  const Schritt schritt = lies_feldtexte();
  if (schritt != Schritt::Weiter) return schritt;

  saetze.clear();
  for (int i = 1; i <= anzahl_; ++i)
    saetze.push_back({"", feld_[i], feld_amin_[i], feld_emax_[i], feld_tr_[i], feld_err_[i]});
  return Schritt::Weiter;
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

}  // namespace

AnalyseErgebnis Engine::analysiere(const std::string& gk_pfad) {
  log_.zeile("m_sIN=%s\n", gk_pfad.c_str());
  GkLeser leser(&zeilenpuffer_);
  if (!leser.oeffne(gk_pfad)) {
    reporter_.melde(NichtEroeffnet());
    return AnalyseErgebnis::NichtGeoeffnet;
  }

  std::vector<FeldSatz> saetze;
  Spaltenanalyse analyse(leser, log_, reporter_);
  switch (analyse.fuehre_aus(saetze)) {
    case Schritt::Weiter:
      break;
    case Schritt::Abbruch:
      return AnalyseErgebnis::Abgebrochen;
    case Schritt::Lesefehler:
      // A file that cannot be read through (a folder, say) is no GK file.
      reporter_.melde(NichtEroeffnet());
      return AnalyseErgebnis::NichtGeoeffnet;
    case Schritt::Benutzerabbruch:
      reporter_.melde({Formatiere("Die Analyse wurde in Zeile %lld abgebrochen.\n"
                                  "Die Feldliste bleibt unverändert.",
                                  static_cast<long long>(analyse.abbruchzeile())),
                       "Abbruch", Symbol::Warnung});
      return AnalyseErgebnis::Abgebrochen;
  }
  tabelle_.ersetze(std::move(saetze));
  leser.schliesse();

  const int anzahl = tabelle_.feld_anzahl();
  int markiert = 0;
  const std::string liste = MarkierteFelder(tabelle_.feld_liste(), markiert);
  const char* const titel = "Ergebnis der Analyse";
  if (markiert == 0) {
    reporter_.melde({Formatiere("Die Punkteatei besteht aus %d Felder.", anzahl),
                     titel, Symbol::Information});
    for (const FeldSatz& satz : tabelle_.feld_liste())
      log_.zeile("Liste amin=%d emax=%d tr=%d  feld=%s format=%s\n", satz.amin,
                 satz.emax, satz.tr, satz.feld.c_str(), satz.format.c_str());
  } else if (markiert == 1) {
    reporter_.melde({Formatiere("Die Punkteatei besteht aus %d Felder.\nFeld %s "
                                "enthält ein Trennzeichen.\nEs ist nur als "
                                "Bemerkung geeignet!",
                                anzahl, liste.c_str()),
                     titel, Symbol::Fehler});
  } else {
    reporter_.melde({Formatiere("Die Punkteatei besteht aus %d Felder.\nDie "
                                "Felder %s enthalten Trennzeichen.\nSie sind "
                                "nur als Bemerkung geeignet!",
                                anzahl, liste.c_str()),
                     titel, Symbol::Fehler});
  }
  return AnalyseErgebnis::Abgeschlossen;
}

}  // namespace zekomat
