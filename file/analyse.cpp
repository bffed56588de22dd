// Column analysis: finds the fields of a GK file, in fixed columns or
// separated by a character.
//
// Fixed columns: for every field k the file is read twice from its start: a
// bounds pass that finds the field's columns (amin..emax, separator column
// tr = emax + 1), and a check pass that tests every data line for a
// separator behind the field and for separators inside it. A last, short
// pass takes the field texts from the first data line and looks at the
// numbers of the first data lines for a proposal of the Rechtswert and
// Hochwert fields. Comment and blank lines take no part; the columns behind
// the end of a short line are blank.
//
// Separated fields: one pass counts the fields each data line holds when it
// is split at tabs, semicolons, commas or runs of blanks. A separator that
// splits every data line into the same number of fields wins over fixed
// columns unless those read the file without a word and find the same
// fields. The first line that is neither comment nor blank is a header when
// it holds no digit: it names the fields and is no data line.
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <future>
#include <iterator>
#include <system_error>
#include <memory>
#include <string>
#include <variant>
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
  Durchgang(GkLeser& leser, Reporter* reporter, int nummer, const std::atomic<bool>* halt,
            std::int64_t kopfzeile, Trennung trennung = Trennung::Spalten)
      : leser_(leser), reporter_(reporter), nummer_(nummer), halt_(halt), kopfzeile_(kopfzeile),
        trennung_(trennung) {
    // A line that never ends is passed over a block at a time: it can be
    // cancelled too.
    leser_.setze_weiter([this] { return weiter(); });
  }
  ~Durchgang() { leser_.setze_weiter(nullptr); }
  Durchgang(const Durchgang&) = delete;
  Durchgang& operator=(const Durchgang&) = delete;

  // The next data line, passing over comment and blank lines and the
  // header line; false at the end of the file or when cancelled.
  bool datenzeile() {
    std::string_view zeile;
    while (leser_.naechste_zeile(zeile)) {
      if ((leser_.zeilen() & kAbstand) == 0 && !weiter()) return false;
      if (IstDatenzeile(leser_.c_zeile(), trennung_) && leser_.zeilen() != kopfzeile_) return true;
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
  std::int64_t kopfzeile_;  // line number of the header in this part, 0: none
  Trennung trennung_;       // of the fields whose data lines are read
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
  explicit Wertebild(std::size_t anzahl)
      : rechtswerte_(anzahl + 1, true), hochwerte_(anzahl + 1, true) {}

  // The fields of the line that `schneider` has just taken.
  void sieh(const Feldschneider& schneider) {
    char text[kMaxZeilenlaenge + 1];
    for (std::size_t i = 1; i < rechtswerte_.size(); ++i) {
      const std::optional<double> wert = LeseKoordinate(schneider.text(i - 1, text));
      rechtswerte_[i] = rechtswerte_[i] && wert && IstGkRechtswert(*wert);
      hochwerte_[i] = hochwerte_[i] && wert && IstGkHochwert(*wert);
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

// The proposal from the first data lines of `durchgang`, the current one
// included, cut as `trennung` says.
std::optional<Vorschlag> SchlageVor(Durchgang& durchgang, Trennung trennung,
                                    const std::vector<FeldSatz>& saetze) {
  Feldschneider schneider(trennung, saetze);
  Wertebild bild(saetze.size());
  do {
    schneider.nimm(durchgang.zeile());
    bild.sieh(schneider);
  } while (bild.zeilen() < kVorschlagszeilen && durchgang.datenzeile());
  return bild.vorschlag();
}

// A part of the GK file, the bytes [von, bis), that starts at the beginning
// of a line, with a reader of its own, so that the parts of a pass can be
// read side by side.
struct Teil {
  GkLeser leser;
  std::uint64_t von = 0;
  std::uint64_t bis = UINT64_MAX;
  std::int64_t zeilen = 0;  // lines of the part
};

// Runs passes over the parts of the file side by side and keeps what the
// first pass found: the lines of every part and whether a Ctrl-Z ends the
// text in one of them (the parts behind it are no part of the text then).
class Teilleser {
 public:
  Teilleser(std::vector<std::unique_ptr<Teil>>& teile, Reporter& reporter, std::int64_t kopfzeile)
      : teile_(teile), aktive_teile_(teile.size()), reporter_(reporter), kopfzeile_(kopfzeile) {}

  // Runs arbeit(Durchgang&) for every part, the first on this thread, the
  // others beside it, and gives their results in part order.
  template <class Ergebnis, class Arbeit>
  std::vector<Ergebnis> durchgang(Arbeit arbeit);
  // A pass over the whole file on this thread, from its start, over the
  // data lines of a file whose fields `trennung` finds.
  Durchgang ganz(Trennung trennung = Trennung::Spalten);
  // Lines of the parts before part i.
  std::int64_t zeilen_vor(std::size_t i) const {
    std::int64_t zeilen = 0;
    for (std::size_t j = 0; j < i; ++j) zeilen += teile_[j]->zeilen;
    return zeilen;
  }

 private:
  Durchgang beginne(std::size_t i);
  template <class Ergebnis>
  void merke_ersten(std::vector<Ergebnis>& ergebnisse);

  std::vector<std::unique_ptr<Teil>>& teile_;
  std::size_t aktive_teile_;
  bool erster_ = true;
  Reporter& reporter_;
  std::int64_t kopfzeile_;
  std::atomic<bool> halt_{false};
  int nummer_ = 0;  // of the pass, for progress
};

template <class Ergebnis, class Arbeit>
std::vector<Ergebnis> Teilleser::durchgang(Arbeit arbeit) {
  ++nummer_;
  const auto teil = [&](std::size_t i) {
    Durchgang durchgang = beginne(i);
    return arbeit(durchgang);
  };
  std::vector<std::future<Ergebnis>> nebenher;
  for (std::size_t i = 1; i < aktive_teile_; ++i) {
    try {
      nebenher.push_back(std::async(std::launch::async, teil, i));
    } catch (const std::system_error&) {
      // No thread to be had: this part is read here, after the first.
      nebenher.push_back(std::async(std::launch::deferred, teil, i));
    }
  }
  std::vector<Ergebnis> ergebnisse{teil(0)};
  if (ergebnisse[0].schritt == Schritt::Benutzerabbruch) halt_ = true;
  for (std::future<Ergebnis>& f : nebenher) ergebnisse.push_back(f.get());
  halt_ = false;
  if (erster_) merke_ersten(ergebnisse);
  return ergebnisse;
}

Durchgang Teilleser::beginne(std::size_t i) {
  Teil& teil = *teile_[i];
  teil.leser.begrenze(teil.von, teil.bis);
  return Durchgang(teil.leser, i == 0 ? &reporter_ : nullptr, nummer_, &halt_,
                   i == 0 ? kopfzeile_ : 0);
}

Durchgang Teilleser::ganz(Trennung trennung) {
  GkLeser& leser = teile_[0]->leser;
  leser.begrenze(0, UINT64_MAX);
  return Durchgang(leser, &reporter_, ++nummer_, &halt_, kopfzeile_, trennung);
}

template <class Ergebnis>
void Teilleser::merke_ersten(std::vector<Ergebnis>& ergebnisse) {
  erster_ = false;
  for (std::size_t i = 0; i < ergebnisse.size(); ++i) {
    teile_[i]->zeilen = ergebnisse[i].zeilen;
    if (ergebnisse[i].schritt != Schritt::Weiter) return;
    if (!teile_[i]->leser.strg_z()) continue;
    aktive_teile_ = i + 1;
    ergebnisse.resize(aktive_teile_);
    GkLeser& leser = teile_[i]->leser;
    if (leser.text_hinter_strg_z()) reporter_.melde(StrgZMeldung(zeilen_vor(i) + leser.strg_z_zeile()));
    return;
  }
}

// What the fixed-column analysis says, held back until it is known whether
// its reading of the file counts: messages and trace lines in their order.
class Aufzeichnung {
 public:
  void melde(Meldung meldung) { eintraege_.emplace_back(std::move(meldung)); }
  void zeile(std::string text) { eintraege_.emplace_back(std::move(text)); }
  bool hat_meldungen() const {
    return std::any_of(eintraege_.begin(), eintraege_.end(),
                       [](const auto& e) { return std::holds_alternative<Meldung>(e); });
  }
  // Says it all, the last message with `zusatz` behind its text.
  void gib_weiter(Reporter& reporter, TraceLog& log, const std::string& zusatz) {
    std::size_t letzte = eintraege_.size();
    for (std::size_t i = 0; i < eintraege_.size(); ++i)
      if (std::holds_alternative<Meldung>(eintraege_[i])) letzte = i;
    for (std::size_t i = 0; i < eintraege_.size(); ++i) {
      if (const auto* text = std::get_if<std::string>(&eintraege_[i])) {
        log.schreibe(text->data(), text->size());
        continue;
      }
      Meldung meldung = std::get<Meldung>(eintraege_[i]);
      if (i == letzte) meldung.text += zusatz;
      reporter.melde(meldung);
    }
  }

 private:
  std::vector<std::variant<Meldung, std::string>> eintraege_;
};

// Fixed columns.
class Spaltenanalyse {
 public:
  Spaltenanalyse(Teilleser& teile, Aufzeichnung& ausgabe) : teile_(teile), ausgabe_(ausgabe) {}

  // Field search, field texts and the new records; Weiter when completed.
  Schritt fuehre_aus(std::vector<FeldSatz>& saetze);
  // The line of the pass in which the user cancelled.
  std::int64_t abbruchzeile() const { return abbruchzeile_; }
  const std::optional<Vorschlag>& vorschlag() const { return vorschlag_; }
  // Whether the lines hold more than the 20 fields that are found.
  bool mehr_felder() const { return mehr_felder_; }

 private:
  Schritt grenzlauf(int k);
  // A bounds pass behind field 20, without a trace line.
  Schritt suche_weiter();
  Schritt pruefe_trenner(int k);
  Schritt lies_feldtexte(std::vector<FeldSatz>& saetze);

  Teilleser& teile_;
  Aufzeichnung& ausgabe_;

  // Working arrays, indexed by field number; entry 0 stands for no field.
  std::array<int, kMaxFelder + 1> feld_amin_{};
  std::array<int, kMaxFelder + 1> feld_emax_{};
  std::array<int, kMaxFelder + 1> feld_tr_{};
  std::array<int, kMaxFelder + 1> feld_err_{};
  int anzahl_ = 0;
  std::int64_t abbruchzeile_ = 0;
  std::optional<Vorschlag> vorschlag_;
  bool mehr_felder_ = false;
};

Schritt Spaltenanalyse::suche_weiter() {
  const int vorher_tr = feld_tr_[kMaxFelder];
  for (const Grenzen& teil : teile_.durchgang<Grenzen>([&](Durchgang& durchgang) {
         return MesseGrenzen(durchgang, kMaxFelder + 1, vorher_tr, 0);
       })) {
    if (teil.schritt != Schritt::Weiter) {
      if (teil.schritt == Schritt::Benutzerabbruch) abbruchzeile_ = teil.zeilen;
      return teil.schritt;
    }
    mehr_felder_ = mehr_felder_ || teil.amin <= teil.emax;
  }
  return Schritt::Weiter;
}

Schritt Spaltenanalyse::grenzlauf(int k) {
  const int vorher_tr = k == 1 ? 0 : feld_tr_[k - 1];
  const int emax_anfang = k == 2 ? feld_tr_[1] : 0;
  const std::vector<Grenzen> teile = teile_.durchgang<Grenzen>(
      [&](Durchgang& durchgang) { return MesseGrenzen(durchgang, k, vorher_tr, emax_anfang); });

  Grenzen g;
  g.emax = emax_anfang;
  for (const Grenzen& teil : teile) {
    if (teil.schritt != Schritt::Weiter) {
      if (teil.schritt == Schritt::Benutzerabbruch) abbruchzeile_ = teil.zeilen;
      return teil.schritt;
    }
    g.amin = std::min(g.amin, teil.amin);
    g.emax = std::max(g.emax, teil.emax);
  }
  feld_amin_[k] = g.amin;
  feld_emax_[k] = g.emax;
  feld_tr_[k] = g.emax + 1;
  ausgabe_.zeile(Formatiere("ANA feld_amin[%d]=%d feld_emax[%d]=%d feld_tr[%d]=%d\n", k, g.amin,
                            k, g.emax, k, feld_tr_[k]));
  return Schritt::Weiter;
}

// The parts' findings in file order, as one pass over the whole file would
// have reported them: the separator inside the field at most once per field,
// and the first line without a separator stops the analysis.
Schritt Spaltenanalyse::pruefe_trenner(int k) {
  const std::vector<Pruefung> teile = teile_.durchgang<Pruefung>([&](Durchgang& durchgang) {
    return PruefeTrenner(durchgang, k, feld_amin_[k], feld_emax_[k]);
  });
  for (std::size_t i = 0; i < teile.size(); ++i) {
    const Pruefung& p = teile[i];
    const std::int64_t davor = teile_.zeilen_vor(i);
    if (p.innen != 0 && feld_err_[k] == 0) {
      // "Feldes%d" without a blank and the two blanks before "steht" are
      // kept as users and their scripts have always seen them.
      ausgabe_.melde({Formatiere("Innerhalb des Feldes%d von %d bis %d  steht "
                                 "in Zeile %lld ein Trennzeichen!",
                                 k, feld_amin_[k] + 1, feld_emax_[k] + 1,
                                 static_cast<long long>(davor + p.innen)),
                      "Trennzeichen im Feld", Symbol::Fehler});
      feld_err_[k] = 1;
    }
    if (p.ohne != 0) {
      ausgabe_.melde({Formatiere("Nach Feld%d von %d bis %d  steht in Zeile "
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
  }
  return Schritt::Weiter;
}

// Field texts from the first data line, as they stand in its columns
// amin..emax; then the numbers of the first data lines for the proposal.
Schritt Spaltenanalyse::lies_feldtexte(std::vector<FeldSatz>& saetze) {
  Durchgang durchgang = teile_.ganz();
  saetze.clear();
  if (durchgang.datenzeile()) {
    const std::string_view zeile = durchgang.zeile();
    for (int i = 1; i <= anzahl_; ++i) {
      if (feld_emax_[i] - feld_amin_[i] > kMaxFeldbreite - 1) {
        ausgabe_.melde({Formatiere("Größe des Feldes %d überschreitet die "
                                   "maximale Länge von 50!", i),
                        "Überlauf", Symbol::Fehler});
        return Schritt::Abbruch;
      }
      const auto amin = static_cast<std::size_t>(feld_amin_[i]);
      const auto breite = static_cast<std::size_t>(feld_emax_[i] - feld_amin_[i] + 1);
      const std::string text(amin < zeile.size() ? zeile.substr(amin, breite) : std::string_view());
      ausgabe_.zeile(Formatiere("Feld %d amin=%d emax=%d tr=%d err=%d feld[i]=%s\n", i,
                                feld_amin_[i], feld_emax_[i], feld_tr_[i], feld_err_[i],
                                text.c_str()));
      saetze.push_back({"", text, feld_amin_[i], feld_emax_[i], feld_tr_[i], feld_err_[i], ""});
    }
    vorschlag_ = SchlageVor(durchgang, Trennung::Spalten, saetze);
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
  if (anzahl_ == kMaxFelder) {
    const Schritt schritt = suche_weiter();
    if (schritt != Schritt::Weiter) return schritt;
  }
  return lies_feldtexte(saetze);
}

// The separators whose fields are counted: first those that may split the
// fields of any file, in the order in which they count, then runs of blanks,
// then every comma, which only the user chooses.
constexpr Trennung kTrennungen[] = {Trennung::Tabulator, Trennung::Semikolon, Trennung::Komma,
                                    Trennung::Leerzeichen, Trennung::JedesKomma};
constexpr std::size_t kLesarten = std::size(kTrennungen);
constexpr std::size_t kErsteTrenner = 3;  // tab, semicolon, comma
constexpr std::size_t kLeerzeichen = 3;

std::size_t Lesart(Trennung trennung) {
  return static_cast<std::size_t>(std::find(std::begin(kTrennungen), std::end(kTrennungen), trennung) -
                                  std::begin(kTrennungen));
}

// How many fields each separator makes of the data lines of a part: the
// fewest and the most.
struct Lesarten {
  std::array<std::size_t, kLesarten> wenigste;
  std::array<std::size_t, kLesarten> meiste{};
  std::int64_t datenzeilen = 0;
  Schritt schritt = Schritt::Weiter;
  std::int64_t zeilen = 0;

  Lesarten() { wenigste.fill(SIZE_MAX); }
  // Whether separator i splits every data line into the same number of
  // fields, two at least (of more than 20, the first 20 are used).
  bool gleichmaessig(std::size_t i) const {
    return datenzeilen > 0 && wenigste[i] == meiste[i] && meiste[i] >= 2;
  }
  void vereinige(const Lesarten& teil) {
    for (std::size_t i = 0; i < kLesarten; ++i) {
      wenigste[i] = std::min(wenigste[i], teil.wenigste[i]);
      meiste[i] = std::max(meiste[i], teil.meiste[i]);
    }
    datenzeilen += teil.datenzeilen;
  }
};

Lesarten ZaehleLesarten(Durchgang& durchgang) {
  Lesarten l;
  while (durchgang.datenzeile()) {
    const std::string_view zeile = durchgang.zeile();
    ++l.datenzeilen;
    const Feldzahlen zahlen = ZaehleFelder(zeile);
    const std::size_t felder[kLesarten] = {zahlen.tabulator, zahlen.semikolon, zahlen.komma,
                                           zahlen.leerzeichen, zahlen.jedes_komma};
    for (std::size_t i = 0; i < kLesarten; ++i) {
      l.wenigste[i] = std::min(l.wenigste[i], felder[i]);
      l.meiste[i] = std::max(l.meiste[i], felder[i]);
    }
  }
  l.schritt = durchgang.ende();
  l.zeilen = durchgang.zeilen();
  return l;
}

// The texts of a line's fields, quotes resolved, blanks around them left
// out, as many as `trennung` splits it into (at most 20).
std::vector<std::string> Feldtexte(std::string_view zeile, Trennung trennung) {
  Feldstueck felder[kMaxFelder];
  const std::size_t anzahl = std::min(TeileZeile(zeile, trennung, felder, kMaxFelder),
                                      std::size_t{kMaxFelder});
  std::vector<std::string> texte;
  char text[kMaxZeilenlaenge + 1];
  for (std::size_t i = 0; i < anzahl; ++i) texte.emplace_back(Feldtext(zeile, felder[i], false, text));
  return texte;
}

// The header line: the first line that is neither comment nor blank, when
// it holds no digit.
struct Kopf {
  std::int64_t zeile = 0;   // its number from 1, 0: none
  std::string text;
  std::uint64_t gelesen = 0;  // bytes of the file read up to it, at most
};

Kopf FindeKopf(GkLeser& leser, Reporter& reporter) {
  Kopf kopf;
  // A first line that never ends can be cancelled too.
  leser.setze_weiter([&] { return reporter.weiter({1, 0, leser.gelesen(), leser.groesse()}); });
  std::string_view zeile;
  while (leser.naechste_zeile(zeile)) {
    if (!IstDatenzeile(leser.c_zeile())) continue;
    if (IstKopfzeile(leser.c_zeile())) {
      kopf.zeile = leser.zeilen();
      kopf.text = leser.c_zeile();
      kopf.gelesen = leser.gelesen();
    }
    break;
  }
  leser.setze_weiter(nullptr);
  return kopf;
}

// The header's texts become the fields' names where it holds as many.
void Benenne(std::vector<FeldSatz>& saetze, const Kopf& kopf, Trennung trennung) {
  if (kopf.zeile == 0) return;
  const std::vector<std::string> namen =
      Feldtexte(kopf.text, trennung == Trennung::Spalten ? Trennung::Leerzeichen : trennung);
  if (namen.size() != saetze.size()) return;
  for (std::size_t i = 0; i < saetze.size(); ++i) saetze[i].name = namen[i];
}

// Whether a field's name is one of `namen` (lower case), in any letter case.
bool HeisstWie(const std::string& name, std::initializer_list<const char*> namen) {
  std::string klein = name;
  for (char& c : klein)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return std::any_of(namen.begin(), namen.end(), [&](const char* n) { return klein == n; });
}

// The proposal that the header names make: one Rechtswert and one Hochwert.
std::optional<Vorschlag> VorschlagDerNamen(const std::vector<FeldSatz>& saetze) {
  Vorschlag v;
  for (std::size_t i = 0; i < saetze.size(); ++i) {
    const int feld = static_cast<int>(i) + 1;
    if (HeisstWie(saetze[i].name, {"rechtswert", "rw", "rechts", "east", "x"})) {
      if (v.rechtswert_feld != 0) return std::nullopt;
      v.rechtswert_feld = feld;
    }
    if (HeisstWie(saetze[i].name, {"hochwert", "hw", "hoch", "north", "y"})) {
      if (v.hochwert_feld != 0) return std::nullopt;
      v.hochwert_feld = feld;
    }
  }
  if (v.rechtswert_feld == 0 || v.hochwert_feld == 0) return std::nullopt;
  return v;
}

const char* Wort(Trennung trennung) {
  switch (trennung) {
    case Trennung::Tabulator: return "Tabulator";
    case Trennung::Semikolon: return "Semikolon";
    case Trennung::Komma:
    case Trennung::JedesKomma: return "Komma";
    case Trennung::Leerzeichen: return "Leerzeichen";
    case Trennung::Spalten: break;
  }
  return "Spalten";
}

// The fields of a separated file, from its first data line, and the
// proposal its first data lines make.
Schritt LiesGetrennteFelder(Teilleser& teile, Trennung trennung, std::size_t anzahl,
                            std::vector<FeldSatz>& saetze, std::optional<Vorschlag>& vorschlag,
                            std::int64_t& abbruchzeile) {
  Durchgang durchgang = teile.ganz(trennung);
  saetze.clear();
  if (durchgang.datenzeile()) {
    std::vector<std::string> texte = Feldtexte(durchgang.zeile(), trennung);
    texte.resize(anzahl);
    for (std::string& text : texte) saetze.push_back({"", std::move(text), 0, 0, 0, 0, ""});
    vorschlag = SchlageVor(durchgang, trennung, saetze);
  }
  const Schritt schritt = durchgang.ende();
  if (schritt == Schritt::Benutzerabbruch) abbruchzeile = durchgang.zeilen();
  return schritt;
}

// The file in as many parts as threads convert, split at line starts, the
// first reaching at least to `ab`; one part where the file cannot be opened
// again or its size is unknown. Empty when the file cannot be opened;
// `fehlernummer` then says why.
std::vector<std::unique_ptr<Teil>> Teile(const std::string& gk_pfad, unsigned threads,
                                         int& fehlernummer, Kopf& kopf, Reporter& reporter) {
  // Each part has a read buffer of a MiB: more than eight help nothing.
  threads = std::min(threads, 8u);
  std::vector<std::unique_ptr<Teil>> teile;
  teile.push_back(std::make_unique<Teil>());
  GkLeser& erster = teile[0]->leser;
  if (!erster.oeffne(gk_pfad)) {
    fehlernummer = erster.fehlernummer();
    return {};
  }
  kopf = FindeKopf(erster, reporter);
  if (erster.abgebrochen()) return teile;
  const std::uint64_t groesse = erster.groesse();
  std::vector<std::uint64_t> grenzen{0};
  for (unsigned i = 1; i < threads && groesse > 0; ++i)
    grenzen.push_back(std::max({grenzen.back(), erster.zeilenanfang_ab(groesse * i / threads),
                                erster.zeilenanfang_ab(kopf.gelesen)}));
  grenzen.push_back(UINT64_MAX);
  for (std::size_t i = 1; i + 1 < grenzen.size(); ++i) {
    teile.push_back(std::make_unique<Teil>());
    if (!teile.back()->leser.oeffne(gk_pfad)) {
      teile.resize(1);
      grenzen = {0, UINT64_MAX};
      break;
    }
  }
  for (std::size_t i = 0; i < teile.size(); ++i) {
    teile[i]->von = grenzen[i];
    teile[i]->bis = grenzen[i + 1];
  }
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

// The result of a completed analysis, as its message says it. For fixed
// columns, "Punkteatei" and "aus %d Felder" are kept as users and their
// scripts have always seen them; the newer text for separated fields is
// written correctly.
Meldung Ergebnismeldung(const std::vector<FeldSatz>& saetze, Trennung trennung) {
  const int anzahl = static_cast<int>(saetze.size());
  const char* const titel = "Ergebnis der Analyse";
  if (trennung != Trennung::Spalten)
    return {Formatiere("Die Punktdatei besteht aus %d Feldern, getrennt durch %s.", anzahl,
                       Wort(trennung)),
            titel, Symbol::Information};
  int markiert = 0;
  const std::string liste = MarkierteFelder(saetze, markiert);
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

// The way the fields are found, when it is not forced: a separator that
// splits every data line alike, unless fixed columns read the file without
// a word and find as many fields or more (tabs between aligned columns, a
// comma in a remark); else fixed columns when they read it without a word,
// else runs of blanks when they split every line alike.
Trennung WaehleTrennung(const Lesarten& lesarten, bool spalten_ohne_wort, std::size_t spalten) {
  for (std::size_t i = 0; i < kErsteTrenner; ++i) {
    if (!lesarten.gleichmaessig(i)) continue;
    return spalten_ohne_wort && lesarten.meiste[i] <= spalten ? Trennung::Spalten : kTrennungen[i];
  }
  if (!spalten_ohne_wort && lesarten.gleichmaessig(kLeerzeichen)) return Trennung::Leerzeichen;
  return Trennung::Spalten;
}

const char kHinweis[] =
    "\nDie Felder müssen spaltenbündig stehen oder durch Tabulator, Semikolon, Komma oder "
    "Leerzeichen getrennt sein.";

}  // namespace

AnalyseErgebnis Engine::analysiere(const std::string& gk_pfad) {
  const AnalyseErgebnis ergebnis = analysiere_datei(gk_pfad);
  pruefe_protokoll();
  return ergebnis;
}

AnalyseErgebnis Engine::analysiere_datei(const std::string& gk_pfad) {
  // Until this analysis completes, no run may use the table.
  tabelle_.loese_von_datei();
  vorschlag_.reset();
  log_.zeile("m_sIN=%s\n", gk_pfad.c_str());
  int fehlernummer = 0;
  Kopf kopf;
  std::vector<std::unique_ptr<Teil>> teile = Teile(gk_pfad, threads_, fehlernummer, kopf, reporter_);
  if (teile.empty()) {
    reporter_.melde(NichtEroeffnet(Dateiart::Gk, gk_pfad, fehlernummer));
    return AnalyseErgebnis::NichtGeoeffnet;
  }
  Teilleser teilleser(teile, reporter_, kopf.zeile);
  std::int64_t abbruchzeile = 1;
  const auto misslungen = [&](Schritt schritt) {
    if (schritt == Schritt::Lesefehler) {
      // A file that cannot be read through (a folder, say) is no GK file.
      reporter_.melde(NichtEroeffnet(Dateiart::Gk, gk_pfad, Lesefehlernummer(teile)));
      return AnalyseErgebnis::NichtGeoeffnet;
    }
    if (schritt != Schritt::Benutzerabbruch) return AnalyseErgebnis::Fehlgeschlagen;
    reporter_.melde({Formatiere("Die Analyse wurde in Zeile %lld abgebrochen.\n"
                                "Die Feldliste bleibt unverändert.",
                                static_cast<long long>(abbruchzeile)),
                     "Abbruch", Symbol::Warnung});
    return AnalyseErgebnis::Benutzerabbruch;
  };

  if (teile[0]->leser.abgebrochen()) return misslungen(Schritt::Benutzerabbruch);

  // How many fields each separator finds; not needed where fixed columns
  // are forced.
  Lesarten lesarten;
  if (trennung_ != Trennung::Spalten) {
    for (const Lesarten& teil : teilleser.durchgang<Lesarten>(ZaehleLesarten)) {
      if (teil.schritt != Schritt::Weiter) {
        abbruchzeile = teil.zeilen;
        return misslungen(teil.schritt);
      }
      lesarten.vereinige(teil);
    }
  }

  // Fixed columns, their messages held back.
  std::vector<FeldSatz> saetze;
  Aufzeichnung spalten_ausgabe;
  Schritt spalten_schritt = Schritt::Abbruch;
  std::optional<Vorschlag> vorschlag;
  bool mehr_felder = false;  // than the 20 in the table
  if (!trennung_ || trennung_ == Trennung::Spalten) {
    Spaltenanalyse spalten(teilleser, spalten_ausgabe);
    spalten_schritt = spalten.fuehre_aus(saetze);
    abbruchzeile = spalten.abbruchzeile();
    if (spalten_schritt == Schritt::Lesefehler || spalten_schritt == Schritt::Benutzerabbruch)
      return misslungen(spalten_schritt);
    vorschlag = spalten.vorschlag();
    mehr_felder = spalten.mehr_felder();
  }
  const bool spalten_ohne_wort =
      spalten_schritt == Schritt::Weiter && !spalten_ausgabe.hat_meldungen();
  const Trennung trennung =
      trennung_.value_or(WaehleTrennung(lesarten, spalten_ohne_wort, saetze.size()));

  if (trennung == Trennung::Spalten) {
    const bool hinweis = !trennung_ && spalten_schritt == Schritt::Abbruch;
    spalten_ausgabe.gib_weiter(reporter_, log_, hinweis ? kHinweis : "");
    if (spalten_schritt != Schritt::Weiter) return AnalyseErgebnis::Fehlgeschlagen;
  } else {
    const std::size_t anzahl = std::min<std::size_t>(lesarten.meiste[Lesart(trennung)], kMaxFelder);
    mehr_felder = lesarten.meiste[Lesart(trennung)] > static_cast<std::size_t>(kMaxFelder);
    const Schritt schritt =
        LiesGetrennteFelder(teilleser, trennung, anzahl, saetze, vorschlag, abbruchzeile);
    if (schritt != Schritt::Weiter) return misslungen(schritt);
    log_.zeile("Trennung=%s\n", Wort(trennung));
    for (std::size_t i = 0; i < saetze.size(); ++i)
      log_.zeile("Feld %d feld[i]=%s\n", static_cast<int>(i) + 1, saetze[i].feld.c_str());
  }
  teile.clear();  // closes the GK file

  Benenne(saetze, kopf, trennung);
  if (const std::optional<Vorschlag> nach_namen = VorschlagDerNamen(saetze)) vorschlag = nach_namen;
  vorschlag_ = vorschlag;
  Meldung ergebnis = Ergebnismeldung(saetze, trennung);
  if (mehr_felder) ergebnis.text += "\nNur die ersten 20 Felder werden verwendet.";
  if (vorschlag_ && vorbelegen_) {
    saetze[static_cast<std::size_t>(vorschlag_->rechtswert_feld - 1)].format =
        KennzeichenText(Kennzeichen::Rechtswert);
    saetze[static_cast<std::size_t>(vorschlag_->hochwert_feld - 1)].format =
        KennzeichenText(Kennzeichen::Hochwert);
    ergebnis.text += Formatiere("\nRechtswert und Hochwert wurden vorbelegt (Feld %d, Feld %d).",
                                vorschlag_->rechtswert_feld, vorschlag_->hochwert_feld);
  }
  tabelle_.ersetze(std::move(saetze), gk_pfad, trennung, kopf.zeile);

  reporter_.melde(ergebnis);
  if (ergebnis.symbol != Symbol::Information) return AnalyseErgebnis::Abgeschlossen;
  for (const FeldSatz& satz : tabelle_.feld_liste()) {
    if (trennung == Trennung::Spalten)
      log_.zeile("Liste amin=%d emax=%d tr=%d  feld=%s format=%s\n", satz.amin, satz.emax,
                 satz.tr, satz.feld.c_str(), satz.format.c_str());
    else
      log_.zeile("Liste feld=%s format=%s name=%s\n", satz.feld.c_str(), satz.format.c_str(),
                 satz.name.c_str());
  }
  return AnalyseErgebnis::Abgeschlossen;
}

}  // namespace zekomat
