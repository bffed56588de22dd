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
#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "file/engine.h"
#include "file/formatiere.h"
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

// One pass over the GK file from its start. On the caller's thread it asks
// the reporter every few thousand lines whether to go on; on a helper thread
// it looks at a stop flag instead.
class Durchgang {
 public:
  Durchgang(GkLeser& leser, Reporter* reporter, int nummer, const std::atomic<bool>* halt)
      : leser_(leser), reporter_(reporter), nummer_(nummer), halt_(halt) {
    leser_.zurueckspulen();
  }

  // The next line, or false at the end of the file or when cancelled.
  bool zeile() {
    std::string_view stueck;
    if (!leser_.naechste_zeile(stueck)) return false;
    if ((++zeilen_ & kAbstand) != 0) return true;
    abgebrochen_ = reporter_ != nullptr
                       ? !reporter_->weiter({nummer_, zeilen_, leser_.gelesen(), leser_.groesse()})
                       : halt_->load(std::memory_order_relaxed);
    return !abgebrochen_;
  }
  // The next data line: comment lines are passed over.
  bool datenzeile() {
    while (zeile())
      if (!IstKommentar(leser_.c_zeile())) return true;
    return false;
  }

  std::string_view c_zeile() const { return leser_.c_zeile(); }
  char spalte(int c) const { return leser_.spalte(static_cast<std::size_t>(c)); }
  std::int64_t zeilen() const { return zeilen_; }
  Schritt ende() const {
    if (abgebrochen_) return Schritt::Benutzerabbruch;
    return leser_.lesefehler() ? Schritt::Lesefehler : Schritt::Weiter;
  }

 private:
  static constexpr std::int64_t kAbstand = (1 << 14) - 1;

  GkLeser& leser_;
  Reporter* reporter_;
  int nummer_;
  const std::atomic<bool>* halt_;
  std::int64_t zeilen_ = 0;
  bool abgebrochen_ = false;
};

// What a bounds pass finds for field k.
struct Grenzen {
  int amin = kNichtGesehen;
  int emax = 0;
  Schritt schritt = Schritt::Weiter;
  std::int64_t abbruchzeile = 0;
};

// Bounds pass of field k: the union of the columns that the data lines show
// for it, searched from the previous field's separator column on. It looks
// at the lines alone, not at what earlier lines left in the line buffer.
Grenzen MesseGrenzen(Durchgang& durchgang, int k, int vorher_tr, int emax_anfang) {
  Grenzen g;
  g.emax = emax_anfang;
  while (durchgang.datenzeile()) {
    const std::string_view zeile = durchgang.c_zeile();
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
  g.abbruchzeile = durchgang.zeilen();
  return g;
}

class Spaltenanalyse {
 public:
  // `vorleser`, when open on the same file, lets the bounds pass of the next
  // field run on a second thread beside the check pass of this one.
  Spaltenanalyse(GkLeser& leser, GkLeser* vorleser, TraceLog& log, Reporter& reporter)
      : leser_(leser), vorleser_(vorleser), log_(log), reporter_(reporter) {}

  // Field search, field texts and the new records; Weiter when completed.
  Schritt fuehre_aus(std::vector<FeldSatz>& saetze);
  // The line of the pass in which the user cancelled.
  std::int64_t abbruchzeile() const { return abbruchzeile_; }

 private:
  // Bounds of field k, measured on this thread or, when `vorlauf` runs,
  // taken from it.
  Grenzen grenzen(int k, std::future<Grenzen>& vorlauf);
  void starte_vorlauf(int k, std::future<Grenzen>& vorlauf);
  Schritt pruefe_trenner(int k);
  Schritt lies_feldtexte();
  Schritt beende(const Durchgang& durchgang);

  GkLeser& leser_;
  GkLeser* vorleser_;
  TraceLog& log_;
  Reporter& reporter_;
  std::atomic<bool> halt_{false};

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

Schritt Spaltenanalyse::beende(const Durchgang& durchgang) {
  const Schritt schritt = durchgang.ende();
  if (schritt == Schritt::Benutzerabbruch) abbruchzeile_ = durchgang.zeilen();
  return schritt;
}

// The value that the trace line shows for a field no line has: its emax
// before the pass.
int EmaxAnfang(int k, const std::array<int, kMaxFelder + 1>& feld_tr) {
  return k == 2 ? feld_tr[1] : 0;
}

Grenzen Spaltenanalyse::grenzen(int k, std::future<Grenzen>& vorlauf) {
  ++durchgang_;
  if (vorlauf.valid()) return vorlauf.get();
  Durchgang durchgang(leser_, &reporter_, durchgang_, nullptr);
  return MesseGrenzen(durchgang, k, k == 1 ? 0 : feld_tr_[k - 1], EmaxAnfang(k, feld_tr_));
}

void Spaltenanalyse::starte_vorlauf(int k, std::future<Grenzen>& vorlauf) {
  if (vorleser_ == nullptr || k > kMaxFelder) return;
  const int vorher_tr = feld_tr_[k - 1];
  const int emax_anfang = EmaxAnfang(k, feld_tr_);
  vorlauf = std::async(std::launch::async, [this, k, vorher_tr, emax_anfang] {
    Durchgang durchgang(*vorleser_, nullptr, 0, &halt_);
    return MesseGrenzen(durchgang, k, vorher_tr, emax_anfang);
  });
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

  Durchgang durchgang(leser_, &reporter_, ++durchgang_, nullptr);
  while (durchgang.zeile()) {
    if (IstKommentar(durchgang.c_zeile())) continue;
    const long long zeilennummer = durchgang.zeilen();

    int c = amin;
    while (c <= emax && !zeigt_feld(durchgang.spalte(c))) ++c;
    if (c <= emax && feld_err_[k] == 0) {
      int g = c;
      while (g <= emax && !IstTrenner(durchgang.spalte(g))) ++g;
      int danach = g;
      while (danach <= emax && IstTrenner(durchgang.spalte(danach))) ++danach;
      const bool ende_am_trenner = zeilenende_trennt && IstZeilenende(durchgang.spalte(tr));
      if (g <= emax && danach <= emax && !ende_am_trenner) {
        reporter_.melde({Formatiere("Innerhalb des Feldes%d von %d bis %d  steht "
                                    "in Zeile %lld ein Trennzeichen!",
                                    k, amin + 1, emax + 1, zeilennummer),
                         "Trennzeichen im Feld", Symbol::Fehler});
        feld_err_[k] = 1;
      }
    }

    const char trenner = durchgang.spalte(tr);
    if (!IstTrenner(trenner) && !(zeilenende_trennt && IstZeilenende(trenner))) {
      reporter_.melde({Formatiere("Nach Feld%d von %d bis %d  steht in Zeile "
                                  "%lld kein Trennzeichen!\nAbbruch erfolgt!",
                                  k, amin + 1, emax + 1, zeilennummer),
                       "Kein Trennzeichen", Symbol::Fehler});
      return Schritt::Abbruch;
    }
  }
  return beende(durchgang);
}

// Field texts from the first data line, as they stand in the buffer's columns
// amin..emax (up to a NUL); then the reading goes on to the second data line.
Schritt Spaltenanalyse::lies_feldtexte() {
  Durchgang durchgang(leser_, &reporter_, ++durchgang_, nullptr);
  if (durchgang.datenzeile()) {
    for (int i = 1; i <= anzahl_; ++i) {
      if (feld_emax_[i] - feld_amin_[i] > kMaxFeldbreite - 1) {
        reporter_.melde({Formatiere("Größe des Feldes %d überschreitet die "
                                    "maximale Länge von 50!", i),
                         "Überlauf", Symbol::Fehler});
        return Schritt::Abbruch;
      }
      std::string& text = feld_[i];
      text.clear();
      for (int c = feld_amin_[i]; c <= feld_emax_[i] && durchgang.spalte(c) != '\0'; ++c)
        text += durchgang.spalte(c);
      log_.zeile("Feld %d amin=%d emax=%d tr=%d err=%d feld[i]=%s\n", i,
                 feld_amin_[i], feld_emax_[i], feld_tr_[i], feld_err_[i],
                 text.c_str());
    }
    durchgang.datenzeile();
  }
  return beende(durchgang);
}

// The passes follow one another as the rules give them; with a second
// reader, the bounds pass of field k + 1 (which needs only the separator
// column of field k) runs beside the check pass of field k, and its outcome
// is taken, in turn, only when that check pass has completed.
Schritt Spaltenanalyse::fuehre_aus(std::vector<FeldSatz>& saetze) {
  std::future<Grenzen> vorlauf;
  const auto halte_vorlauf_an = [&] {
    halt_ = true;
    if (vorlauf.valid()) vorlauf.wait();
  };
  for (int k = 1; k <= kMaxFelder; ++k) {
    const Grenzen g = grenzen(k, vorlauf);
    if (g.schritt != Schritt::Weiter) {
      if (g.schritt == Schritt::Benutzerabbruch) abbruchzeile_ = g.abbruchzeile;
      return g.schritt;
    }
    feld_amin_[k] = g.amin;
    feld_emax_[k] = g.emax;
    feld_tr_[k] = g.emax + 1;
    log_.zeile("ANA feld_amin[%d]=%d feld_emax[%d]=%d feld_tr[%d]=%d\n", k, g.amin,
               k, g.emax, k, feld_tr_[k]);
    if (g.amin > g.emax) break;

    starte_vorlauf(k + 1, vorlauf);
    const Schritt schritt = pruefe_trenner(k);
    if (schritt != Schritt::Weiter) {
      halte_vorlauf_an();
      return schritt;
    }
    anzahl_ = k;
  }
  halte_vorlauf_an();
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
  GkLeser vorleser;
  const bool nebenher = threads_ > 1 && vorleser.oeffne(gk_pfad);

  std::vector<FeldSatz> saetze;
  Spaltenanalyse analyse(leser, nebenher ? &vorleser : nullptr, log_, reporter_);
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
