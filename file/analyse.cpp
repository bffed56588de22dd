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
#include <memory>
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
      : leser_(leser), reporter_(reporter), nummer_(nummer), halt_(halt) {}

  // The next line, or false at the end of the file or when cancelled.
  bool zeile() {
    std::string_view stueck;
    if (!leser_.naechste_zeile(stueck)) return false;
    if (static_cast<int>(stueck.size()) > laengste_) laengste_ = static_cast<int>(stueck.size());
    if ((++zeilen_ & kAbstand) != 0) return true;
    abgebrochen_ = reporter_ != nullptr
                       ? !reporter_->weiter({nummer_, zeilen_, leser_.gelesen(), leser_.bereichsgroesse()})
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
  int laengste() const { return laengste_; }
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
  int laengste_ = -1;  // longest piece so far
  bool abgebrochen_ = false;
};

// What a bounds pass finds for field k in the data lines of a part.
struct Grenzen {
  int amin = kNichtGesehen;
  int emax = 0;
  Schritt schritt = Schritt::Weiter;
  std::int64_t zeilen = 0;
  int laengste = -1;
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
  g.zeilen = durchgang.zeilen();
  g.laengste = durchgang.laengste();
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

// A part of the GK file that starts at the beginning of a line, with a reader
// of its own, so that the parts of a pass can be read side by side. The
// first part's reader keeps the engine's line buffer; every later part keeps
// a buffer of its own that starts each pass as the engine's would stand
// there.
struct Teil {
  GkLeser leser;
  Zeilenpuffer puffer;
  Zeilenpuffer anfang;
  std::int64_t zeilen = 0;  // lines of the part
  int laengste = -1;        // longest piece of the part, -1 for none

  explicit Teil(Zeilenpuffer* eigener) : leser(eigener != nullptr ? eigener : &puffer) {}
};

// The bytes [0, laengste] of `von` over `auf`: what the line buffer holds
// after the pieces of a part, whose longest piece reaches column laengste.
void Ueberlagere(Zeilenpuffer& auf, const Zeilenpuffer& von, int laengste) {
  if (laengste >= 0) auf.uebernimm(von, static_cast<std::size_t>(laengste));
}

class Spaltenanalyse {
 public:
  Spaltenanalyse(std::vector<std::unique_ptr<Teil>>& teile, Zeilenpuffer& zeilenpuffer,
                 TraceLog& log, Reporter& reporter)
      : teile_(teile), zeilenpuffer_(zeilenpuffer), log_(log), reporter_(reporter) {}

  // Field search, field texts and the new records; Weiter when completed.
  Schritt fuehre_aus(std::vector<FeldSatz>& saetze);
  // The line of the pass in which the user cancelled.
  std::int64_t abbruchzeile() const { return abbruchzeile_; }

 private:
  // Runs `arbeit` for every part, the first on this thread, the others
  // beside it, and gives their results in part order.
  template <class Ergebnis, class Arbeit>
  std::vector<Ergebnis> in_teilen(Arbeit arbeit);
  // Rewinds the part and sets its line buffer to where the pass starts.
  Durchgang beginne(std::size_t i);
  Schritt grenzlauf(int k);
  Schritt pruefe_trenner(int k);
  Pruefung pruefe_teil(std::size_t i, int k);
  Schritt lies_feldtexte();
  // After the first pass: the line buffer after a whole pass, and at the
  // start of every part.
  void merke_anfaenge(const Zeilenpuffer& nach_erstem_teil);

  std::vector<std::unique_ptr<Teil>>& teile_;
  std::size_t aktive_teile_ = 0;  // parts up to the one where a Ctrl-Z ends the text
  Zeilenpuffer& zeilenpuffer_;
  Zeilenpuffer voll_;  // the line buffer after a whole pass
  bool voll_bekannt_ = false;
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
  Teil& teil = *teile_[i];
  teil.leser.zurueckspulen();
  if (i > 0)
    teil.puffer = teil.anfang;
  else if (voll_bekannt_)
    zeilenpuffer_ = voll_;
  return Durchgang(teil.leser, i == 0 ? &reporter_ : nullptr, durchgang_, &halt_);
}

void Spaltenanalyse::merke_anfaenge(const Zeilenpuffer& nach_erstem_teil) {
  voll_ = nach_erstem_teil;
  for (std::size_t i = 1; i < aktive_teile_; ++i) {
    teile_[i]->leser.zurueckspulen();  // writes its pieces into its buffer
    Ueberlagere(voll_, teile_[i]->puffer, teile_[i]->laengste);
  }
  Zeilenpuffer anfang = voll_;
  Ueberlagere(anfang, nach_erstem_teil, teile_[0]->laengste);
  for (std::size_t i = 1; i < aktive_teile_; ++i) {
    teile_[i]->anfang = anfang;
    Ueberlagere(anfang, teile_[i]->puffer, teile_[i]->laengste);
  }
  zeilenpuffer_ = voll_;
  voll_bekannt_ = true;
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
  for (std::size_t i = 0; i < teile.size() && i < aktive_teile_; ++i) {
    if (teile[i].schritt != Schritt::Weiter) {
      if (teile[i].schritt == Schritt::Benutzerabbruch) abbruchzeile_ = teile[i].zeilen;
      return teile[i].schritt;
    }
    g.amin = std::min(g.amin, teile[i].amin);
    g.emax = std::max(g.emax, teile[i].emax);
    if (k == 1) {
      teile_[i]->zeilen = teile[i].zeilen;
      teile_[i]->laengste = teile[i].laengste;
      // A Ctrl-Z ends the text: the parts behind it are no part of it.
      if (teile_[i]->leser.strg_z()) aktive_teile_ = i + 1;
    }
  }
  if (k == 1) {
    teile_[0]->leser.zurueckspulen();  // writes its pieces into the line buffer
    merke_anfaenge(zeilenpuffer_);
  }
  feld_amin_[k] = g.amin;
  feld_emax_[k] = g.emax;
  feld_tr_[k] = g.emax + 1;
  log_.zeile("ANA feld_amin[%d]=%d feld_emax[%d]=%d feld_tr[%d]=%d\n", k, g.amin, k,
             g.emax, k, feld_tr_[k]);
  return Schritt::Weiter;
}

// Check pass of field k over the buffer columns amin..emax and tr. Fields 1
// and 2 are shown by any character but blank and tab; fields 3 to 20 not by
// LF or NUL either. Behind fields 2 to 20 a line end counts as separator.
Pruefung Spaltenanalyse::pruefe_teil(std::size_t i, int k) {
  const int amin = feld_amin_[k];
  const int emax = feld_emax_[k];
  const int tr = feld_tr_[k];
  const bool zeilenende_trennt = k >= 2;
  const auto zeigt_feld = [&](char c) {
    return !IstTrenner(c) && !(k >= 3 && IstZeilenende(c));
  };

  Pruefung p;
  Durchgang durchgang = beginne(i);
  while (durchgang.zeile()) {
    if (IstKommentar(durchgang.c_zeile())) continue;

    int c = amin;
    while (c <= emax && !zeigt_feld(durchgang.spalte(c))) ++c;
    if (c <= emax && p.innen == 0) {
      int g = c;
      while (g <= emax && !IstTrenner(durchgang.spalte(g))) ++g;
      int danach = g;
      while (danach <= emax && IstTrenner(durchgang.spalte(danach))) ++danach;
      const bool ende_am_trenner = zeilenende_trennt && IstZeilenende(durchgang.spalte(tr));
      if (g <= emax && danach <= emax && !ende_am_trenner) p.innen = durchgang.zeilen();
    }

    const char trenner = durchgang.spalte(tr);
    if (!IstTrenner(trenner) && !(zeilenende_trennt && IstZeilenende(trenner))) {
      p.ohne = durchgang.zeilen();
      break;
    }
  }
  p.schritt = durchgang.ende();
  p.zeilen = durchgang.zeilen();
  return p;
}

// The parts' findings in file order, as one pass over the whole file would
// have reported them: the separator inside the field at most once per field,
// and the first line without a separator stops the analysis.
Schritt Spaltenanalyse::pruefe_trenner(int k) {
  ++durchgang_;
  const std::vector<Pruefung> teile =
      in_teilen<Pruefung>([&](std::size_t i) { return pruefe_teil(i, k); });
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
      if (i > 0) {
        // The line buffer stands as that part's reader left it.
        teile_[0]->leser.zurueckspulen();
        teile_[i]->leser.zurueckspulen();
        zeilenpuffer_ = teile_[i]->puffer;
      }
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

// Field texts from the first data line, as they stand in the buffer's columns
// amin..emax (up to a NUL); then the reading goes on to the second data line.
Schritt Spaltenanalyse::lies_feldtexte() {
  GkLeser& leser = teile_[0]->leser;
  leser.begrenze(0, UINT64_MAX);
  zeilenpuffer_ = voll_;
  Durchgang durchgang(leser, &reporter_, ++durchgang_, &halt_);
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
  const Schritt schritt = lies_feldtexte();
  if (schritt != Schritt::Weiter) return schritt;

  saetze.clear();
  for (int i = 1; i <= anzahl_; ++i)
    saetze.push_back({"", feld_[i], feld_amin_[i], feld_emax_[i], feld_tr_[i], feld_err_[i]});
  return Schritt::Weiter;
}

// The file in as many parts as threads convert, split at line starts; one
// part where the file cannot be opened again or its size is unknown.
std::vector<std::unique_ptr<Teil>> Teile(const std::string& gk_pfad, Zeilenpuffer& zeilenpuffer,
                                         unsigned threads) {
  std::vector<std::unique_ptr<Teil>> teile;
  teile.push_back(std::make_unique<Teil>(&zeilenpuffer));
  if (!teile[0]->leser.oeffne(gk_pfad)) return {};
  const std::uint64_t groesse = teile[0]->leser.groesse();
  std::vector<std::uint64_t> grenzen{0};
  for (unsigned i = 1; i < threads && groesse > 0; ++i)
    grenzen.push_back(std::max(grenzen.back(), teile[0]->leser.zeilenanfang_ab(groesse * i / threads)));
  grenzen.push_back(UINT64_MAX);
  for (std::size_t i = 1; i + 1 < grenzen.size(); ++i) {
    teile.push_back(std::make_unique<Teil>(nullptr));
    if (!teile.back()->leser.oeffne(gk_pfad)) {
      teile.resize(1);
      grenzen = {0, UINT64_MAX};
      break;
    }
  }
  for (std::size_t i = 0; i < teile.size(); ++i) teile[i]->leser.begrenze(grenzen[i], grenzen[i + 1]);
  return teile;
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
  std::vector<std::unique_ptr<Teil>> teile = Teile(gk_pfad, zeilenpuffer_, threads_);
  if (teile.empty()) {
    reporter_.melde(NichtEroeffnet());
    return AnalyseErgebnis::NichtGeoeffnet;
  }

  std::vector<FeldSatz> saetze;
  Spaltenanalyse analyse(teile, zeilenpuffer_, log_, reporter_);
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
  teile.clear();  // closes the GK file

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
