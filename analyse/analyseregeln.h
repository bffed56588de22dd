// The rules of the column analysis, line by line: the passes over the GK
// file, each a state that takes the data lines one by one and merges with
// the same pass over the stretch of the file behind it (durchgang.h says how
// a runner drives them). What the analysis makes of their findings, the
// order of its passes and its messages are in analyseregeln.cpp.
//
// Data lines are the lines that are neither comment nor blank
// (table/zeile.h), from the first line on in which a field is a number
// (Kopfsuche): the lines before it are the header, which names the fields,
// and titles, and the passes begin behind them.
//
// One pass over the file (Zeilenschau) gathers what both ways of finding the
// fields need. Separated fields: it counts the fields each data record
// holds when it is split at tabs, semicolons, commas or runs of blanks
// (Lesartenzaehlung; a record spans lines where a cell in quotes holds a
// line break). Fixed columns: it keeps the different patterns of the data
// lines (zeilenmuster.h), over which, field k by field k, a bounds rule
// (Grenzlauf) finds the field's columns amin..emax (separator column
// tr = emax + 1), and a check rule (Trennerpruefung) tests every data line
// for a separator behind the field and for separators inside it; where a
// file holds more patterns than there is room for, these two run as passes
// over the file, field by field. A last, short pass (Anfangslauf) takes the
// field texts from the first data record and looks at the numbers of the
// first data records for a proposal of the Rechtswert and Hochwert fields,
// from the numbers, where their points lie and the header's names
// (SchlageVor). The columns behind the end of a short line are blank.
//
// A rule of a line is changed in the nimm() of its pass. A new kind of pass
// is a class with nimm() and folge() here, named in durchgang.h and run
// from analyseregeln.cpp. The engine's runner and the plain one of
// tests/referenz drive every pass alike, but the plain one keeps no line
// patterns: every line goes through the rules, and the fixed columns are
// found by passes over the file; tests/referenzanalyse_test.cpp and the
// fuzz target fuzz_analyse_lauf check that they say the same.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyse/analyse.h"
#include "analyse/durchgang.h"
#include "analyse/zeilenmuster.h"
#include "log/tracelog.h"
#include "table/feldtabelle.h"
#include "table/zeile.h"

namespace zekomat {

constexpr int kNichtGesehen = 999999;    // amin of a field no line has shown yet
constexpr int kVorschlagszeilen = 1000;  // data lines whose numbers make the proposal

// Blanks and tabs stand between fixed columns.
inline bool IstTrenner(char c) { return c == ' ' || c == '\t'; }

// Header and title lines before the data, at most: a file of more lines
// without a number in front is read by the older rule (the first of them is
// the header).
constexpr std::size_t kHoechstensVorspann = 20;

// Whether a field of the line is a number as a coordinate is read
// (LeseKoordinate), however the line is split: at tabs, semicolons, commas
// or blanks; a line that begins with ";" only at semicolons.
bool HatZahlenfeld(std::string_view zeile);

// A record before the data: the number (from 1) of its first line, its
// text and how many lines it spans.
struct Vorspannzeile {
  std::int64_t nummer = 0;
  std::string text;
  std::int64_t zeilen = 1;
  // It begins with ";": a header or title only where semicolons part the
  // fields (";RW;HW" names an empty first field), elsewhere a comment.
  bool nur_semikolon = false;

  bool gilt(Trennung trennung) const { return !nur_semikolon || trennung == Trennung::Semikolon; }
};

// The header search, over the records of the file as any separator may
// join them (Datensatzsammler::JedeTrennung). The first data record is the
// first, neither comment nor blank, in which a field is a number
// (HatZahlenfeld; a line that begins with ";" counts only so, as
// semicolons may part its fields). The records before it that are neither
// comment nor blank are the Vorspann: the header that names the fields and
// title lines (WaehleKopf). Where no data record comes within the first
// kHoechstensVorspann such records, the first of them is the header.
class Kopfsuche {
 public:
  bool nimm(std::string_view zeile, std::int64_t nummer);
  // Once the runner has given its lines: the record that still waits.
  void beende();
  const std::vector<Vorspannzeile>& vorspann() const { return vorspann_; }
  // The first data record's first line (0: none found) and text.
  std::int64_t datenzeile() const { return datenzeile_; }
  const std::string& datentext() const { return datentext_; }
  // The passes read the file from here on.
  std::int64_t erste_zeile() const {
    if (datenzeile_ > 0) return datenzeile_;
    const Vorspannzeile* kopf = ersatzkopf();
    return kopf == nullptr ? 1 : kopf->nummer + kopf->zeilen;
  }
  // Without a data record in front: the header, the first record that is
  // no comment in any file; null if there is none.
  const Vorspannzeile* ersatzkopf() const {
    for (const Vorspannzeile& zeile : vorspann_)
      if (!zeile.nur_semikolon) return &zeile;
    return nullptr;
  }

 private:
  void nimm_satz(std::string_view satz, std::int64_t nummer, std::int64_t zeilen);

  Datensatzsammler sammler_ = Datensatzsammler::JedeTrennung();
  bool genug_ = false;
  std::vector<Vorspannzeile> vorspann_;
  std::int64_t datenzeile_ = 0;
  std::string datentext_;
};

// What the Vorspann is, for the fields found as `trennung` says, `felder`
// of them: the last Vorspann record that has as many fields as the first
// data record names them, the others are titles.
struct Kopfbefund {
  std::int64_t kopfzeile = 0;          // from 1; 0: none
  std::string kopftext;
  std::vector<std::int64_t> titel;     // the first lines of the titles passed over
  std::vector<std::int64_t> zeilen;    // every line of the header and the titles, ascending
};
Kopfbefund WaehleKopf(const Kopfsuche& kopf, Trennung trennung, std::size_t felder);

// The separators whose fields are counted: first those that may split the
// fields of any file, in the order in which they count, then runs of blanks,
// then every comma, which only the user chooses.
constexpr Trennung kTrennungen[] = {Trennung::Tabulator, Trennung::Semikolon, Trennung::Komma,
                                    Trennung::Leerzeichen, Trennung::JedesKomma};
constexpr std::size_t kLesarten = std::size(kTrennungen);
constexpr std::size_t kLeerzeichen = 3;

// The index of `trennung` in kTrennungen.
inline std::size_t Lesart(Trennung trennung) {
  return static_cast<std::size_t>(std::find(std::begin(kTrennungen), std::end(kTrennungen), trennung) -
                                  std::begin(kTrennungen));
}

// The number of fields each separator makes of a line, in the order of
// kTrennungen (that of Feldzahlen's members).
std::array<std::size_t, kLesarten> Lesarten(const Feldzahlen& zahlen);

// How many fields each separator makes of the data records: the fewest and
// the most, the records with more than the first data line, which has as
// many as a header has, and the records that span several lines (a cell
// with a line break, Datensatzsammler). A line that begins with ";" is a
// data line only where semicolons part the fields, and only with a number
// in a field: elsewhere, and without one, it is a comment.
class Lesartenzaehlung {
 public:
  // `erste`: the fields of the first data line, by separator.
  explicit Lesartenzaehlung(const std::array<std::size_t, kLesarten>& erste);

  bool nimm(std::string_view zeile, std::int64_t nummer);
  void folge(const Lesartenzaehlung& danach, std::int64_t davor);
  // Once every line has been taken: the records that still wait.
  void beende();
  // `anzahl` lines that split as `zeile` does, the first of them line
  // `nummer`, taken in any order: each a record of every separator at once,
  // as a line is that holds no quote, does not begin with ";" and comes
  // while no record waits.
  void zaehle_zeilen(std::string_view zeile, std::int64_t nummer, std::int64_t anzahl);
  // Whether a record waits for lines behind the stretch read.
  bool wartet() const {
    return std::any_of(sammler_.begin(), sammler_.end(),
                       [](const Datensatzsammler& s) { return s.wartet(); });
  }

  // Whether separator i splits every data record into the same number of
  // fields, two at least (of more than 20, the first 20 are used).
  bool gleichmaessig(std::size_t i) const {
    return wenigste_[i] != SIZE_MAX && wenigste_[i] == meiste_[i] && meiste_[i] >= 2;
  }
  // The most fields separator i makes of a data record.
  std::size_t meiste(std::size_t i) const { return meiste_[i]; }
  // The data records with more fields than the first, and the line (from
  // 1) of the first of them.
  std::int64_t mehr(std::size_t i) const { return mehr_[i]; }
  std::int64_t erste_mehr(std::size_t i) const { return erste_mehr_[i]; }
  // The data records of more than one line, and the first line of the
  // first of them.
  std::int64_t mehrzeilige(std::size_t i) const { return mehrzeilige_[i]; }
  std::int64_t erste_mehrzeilige(std::size_t i) const { return erste_mehrzeilige_[i]; }

 private:
  // A record of separator i, of `zeilen` lines from line `nummer` on.
  void zaehle_satz(std::size_t i, std::string_view satz, std::int64_t nummer, std::int64_t zeilen);
  void zaehle_felder(std::size_t i, std::size_t felder, std::int64_t nummer,
                     std::int64_t anzahl = 1);
  // Whether a record is data: a line that begins with ";" only where
  // semicolons part the fields, and only with a number in a field.
  struct Datenart {
    bool semikolonzeile = false;
    bool daten = false;
    bool ist_daten(Trennung trennung) const {
      return daten && (!semikolonzeile || trennung == Trennung::Semikolon);
    }
  };
  static Datenart Art(std::string_view satz);

  std::array<std::size_t, kLesarten> erste_;
  std::array<std::size_t, kLesarten> wenigste_;
  std::array<std::size_t, kLesarten> meiste_{};
  std::array<std::int64_t, kLesarten> mehr_{};
  std::array<std::int64_t, kLesarten> erste_mehr_{};
  std::array<std::int64_t, kLesarten> mehrzeilige_{};
  std::array<std::int64_t, kLesarten> erste_mehrzeilige_{};
  std::vector<Datensatzsammler> sammler_;  // by separator
  bool wartet_ = false;                    // a record of one of them waits
};

// The first pass: how many fields each separator makes of the data
// records (Lesartenzaehlung), and the patterns of the data lines
// (Zeilenmuster), which the rules of the fixed columns read instead of the
// file. A line that holds no quote, does not begin with ";" and comes while
// no record waits splits as every line of its pattern: it is counted with
// its pattern; the others, and those whose pattern finds no room, one by
// one.
class Zeilenschau {
 public:
  Zeilenschau(const std::array<std::size_t, kLesarten>& erste, std::size_t musterplatz)
      : lesarten_(erste), muster_(musterplatz) {}

  bool nimm(std::string_view zeile, std::int64_t nummer);
  void folge(const Zeilenschau& danach, std::int64_t davor) {
    lesarten_.folge(danach.lesarten_, davor);
    muster_.folge(danach.muster_, davor);
  }
  bool wartet() const { return lesarten_.wartet(); }
  // Once every line has been taken: the records that still wait, and the
  // lines counted with their patterns.
  void beende();

  const Lesartenzaehlung& lesarten() const { return lesarten_; }
  const Zeilenmuster& muster() const { return muster_; }

 private:
  Lesartenzaehlung lesarten_;
  Zeilenmuster muster_;
};

// Gives `pass` the patterns of the data lines as lines, each numbered as
// the first line that shows it, in file order, until it has had enough:
// for a rule that tells no digit from another and takes every data line
// alike, as a pass over the file would.
template <class Pass>
void GibMuster(const Zeilenmuster& muster, Pass& pass) {
  for (const Zeilenmuster::Muster& m : muster.muster())
    if (!pass.nimm(muster.text(m), m.erste)) return;
}

// Bounds pass of field k: the union of the columns that the data lines show
// for it, searched from the previous field's separator column on.
class Grenzlauf {
 public:
  Grenzlauf(int k, int vorher_tr, int emax_anfang)
      : k_(k), vorher_tr_(vorher_tr), emax_(emax_anfang) {}

  bool nimm(std::string_view zeile, std::int64_t /*nummer*/) {
    if (!IstDatenzeile(zeile)) return true;
    const int laenge = static_cast<int>(zeile.size());
    int anfang = vorher_tr_;
    while (anfang < laenge && IstTrenner(zeile[anfang])) ++anfang;
    if (anfang >= laenge) return true;
    // The field ends before the first blank, tab or LF; a line of blanks and
    // tabs that ends in its LF gives an end one column before the start.
    int ende = anfang;
    while (ende < laenge && !IstTrenner(zeile[ende]) && zeile[ende] != '\n') ++ende;
    --ende;
    if (k_ == 1) {
      amin_ = std::min(amin_, anfang);
      emax_ = std::max(emax_, ende);
    } else {
      if (anfang < amin_ && anfang > vorher_tr_) amin_ = anfang;
      if (ende > emax_ && ende > vorher_tr_) emax_ = ende;
    }
    return true;
  }
  void folge(const Grenzlauf& danach, std::int64_t /*davor*/) {
    amin_ = std::min(amin_, danach.amin_);
    emax_ = std::max(emax_, danach.emax_);
  }

  // The columns found; amin > emax: no data line shows the field.
  int amin() const { return amin_; }
  int emax() const { return emax_; }

 private:
  int k_;
  int vorher_tr_;
  int amin_ = kNichtGesehen;
  int emax_;
};

// Check pass of field k over the columns amin..emax and tr of every data
// line: the first line with a separator inside the field, and the first
// line without a separator behind it, where the pass stops. Fields 1 and 2
// are shown by any character but blank and tab; fields 3 to 20 not by the
// LF either. Behind fields 2 to 20 the LF counts as separator.
class Trennerpruefung {
 public:
  Trennerpruefung(int k, int amin, int emax) : k_(k), amin_(amin), emax_(emax) {}

  bool nimm(std::string_view zeile, std::int64_t nummer) {
    if (!IstDatenzeile(zeile)) return true;
    const int tr = emax_ + 1;
    const bool zeilenende_trennt = k_ >= 2;
    const auto spalte = [&](int c) { return Spalte(zeile, static_cast<std::size_t>(c)); };
    const auto zeigt_feld = [&](char c) { return !IstTrenner(c) && !(k_ >= 3 && c == '\n'); };

    int c = amin_;
    while (c <= emax_ && !zeigt_feld(spalte(c))) ++c;
    if (c <= emax_ && innen_ == 0) {
      int g = c;
      while (g <= emax_ && !IstTrenner(spalte(g))) ++g;
      int danach = g;
      while (danach <= emax_ && IstTrenner(spalte(danach))) ++danach;
      const bool ende_am_trenner = zeilenende_trennt && spalte(tr) == '\n';
      if (g <= emax_ && danach <= emax_ && !ende_am_trenner) innen_ = nummer;
    }

    const char trenner = spalte(tr);
    if (IstTrenner(trenner) || (zeilenende_trennt && trenner == '\n')) return true;
    ohne_ = nummer;
    return false;
  }
  void folge(const Trennerpruefung& danach, std::int64_t davor) {
    if (innen_ == 0 && danach.innen_ != 0) innen_ = davor + danach.innen_;
    if (danach.ohne_ != 0) ohne_ = davor + danach.ohne_;
  }

  // The lines found, 0 for none.
  std::int64_t innen() const { return innen_; }
  std::int64_t ohne() const { return ohne_; }

 private:
  int k_;
  int amin_;
  int emax_;
  std::int64_t innen_ = 0;
  std::int64_t ohne_ = 0;
};

// Whether a Rechtswert and a Hochwert are a point of the German grid that
// lands in Germany or near its border. On Bessel, without datum shift: it
// moves the point by some 100 m, far less than the 25 km that a point may
// lie outside the border.
bool GkPunktBeiDeutschland(double rechtswert, double hochwert);

// What the numbers of the first data lines show of each field: whether
// every one looks like a Rechtswert or a Hochwert of the German grid, where
// the points of two fields lie, and whether a field holds only a short run
// of digits (the decimals of a number whose decimal comma parts fields).
class Wertebild {
 public:
  explicit Wertebild(std::size_t anzahl) : werte_(anzahl), kurz_(anzahl, true) {}
  // The fields of the line that `schneider` has just taken, line `nummer`
  // of the file (from 1).
  void sieh(const Feldschneider& schneider, std::int64_t nummer);
  std::int64_t zeilen() const { return zeilen_; }

  // Fields by index (from 0). Whether every line's value in `rechts` looks
  // like a Rechtswert and in `hoch` like a Hochwert.
  bool plausibel(std::size_t rechts, std::size_t hoch) const;
  // Whether, read so, the points are plausible and all lie in Germany or
  // near its border.
  bool in_deutschland(std::size_t rechts, std::size_t hoch) const;
  // Whether the field holds 1 to 4 digits and nothing else in every line.
  bool nur_kurze_ziffern(std::size_t feld) const { return feld < kurz_.size() && kurz_[feld]; }
  std::size_t felder() const { return werte_.size(); }
  // The numbers by field, by line; NaN where a field holds no number.
  const std::vector<std::vector<double>>& werte() const { return werte_; }
  // The line numbers of the lines, in the order of werte()' lines.
  const std::vector<std::int64_t>& zeilen_nummern() const { return zeilen_nummern_; }

 private:
  std::vector<std::vector<double>> werte_;  // by field, by line; NaN: no number
  std::vector<std::int64_t> zeilen_nummern_;
  std::vector<bool> kurz_;
  std::int64_t zeilen_ = 0;
};

// The first data lines, from the start of the file: the first, whose texts
// the fields show, and the numbers of the first 1,000, which make the
// proposal. `saetze` cut the fields out of a line as `trennung` says (of
// separated fields only their number counts).
class Anfangslauf {
 public:
  Anfangslauf(Trennung trennung, std::vector<FeldSatz> saetze)
      : trennung_(trennung), saetze_(std::move(saetze)), bild_(saetze_.size()), sammler_(trennung) {}

  bool nimm(std::string_view zeile, std::int64_t nummer);
  // Once the runner has given its lines: the record that still waits.
  void beende();

  // The first data record, if there is one.
  const std::optional<std::string>& erste() const { return erste_; }
  const Wertebild& bild() const { return bild_; }

 private:
  void nimm_satz(std::string_view satz, std::int64_t nummer);

  Trennung trennung_;
  std::vector<FeldSatz> saetze_;
  Wertebild bild_;
  std::optional<std::string> erste_;
  Datensatzsammler sammler_;
};

// The proposal of the Rechtswert and Hochwert fields, from the names of the
// header and the numbers of the first data lines, and what the result of
// the analysis says of it.
struct Vorschlagsbefund {
  std::optional<Vorschlag> vorschlag;
  std::string hinweis;  // lines that begin with "\n", or empty
};
Vorschlagsbefund SchlageVor(const Wertebild& bild, const std::vector<FeldSatz>& saetze,
                            Trennung trennung);


}  // namespace zekomat
