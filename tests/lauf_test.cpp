// Conversion run ("Start"): the BL bytes, the trace lines, the line counter,
// the cutting of the Rechtswert and Hochwert out of each line, the points
// without valid coordinates or outside the grid, the lines that are read
// otherwise than they stand, and the run's failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "engine/engine.h"
#include "meldung/formatiere.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::EngineTest;
using test::LiesDatei;
using test::SchreibeDatei;
using test::AnalyseFehlt;
using test::Ausserhalb;
using test::Dateiende;
using test::Ergebnis;
using test::Felder;
using test::kZuweisungFehlt;
using test::Ungueltig;
using test::Zeilenlaenge;

const Meldung kBlIstGk = {"Die BL-Datei darf nicht die GK-Datei sein!", "Abbruch",
                          Symbol::Fehler};
const Meldung kSchreibfehler = {"Die BL-Datei konnte nicht vollständig geschrieben werden!\n"
                                "BL-Datei: /dev/full\n(" + std::string(Fehlergrund(ENOSPC)) + ")",
                                "Schreibfehler", Symbol::Fehler};
// Takes the result by value and hands back the changed copy, so it can wrap a call of Ergebnis
// directly in an expectation.
LaufErgebnis MitAusserhalb(LaufErgebnis e, std::int64_t anzahl, std::int64_t erste) {
  e.ausserhalb = anzahl;
  e.erste_ausserhalb = erste;
  return e;
}

// `n` is the 0-based line counter of the trace, one less than the line number in messages and
// results. Comment and blank lines advance it too. The texts are those cut from the line, with
// white space already removed.
std::string Gk(int n, const std::string& x, const std::string& y) {
  return Formatiere("GK-Zeile=%d xwert=%s ywert=%s\n", n, x.c_str(), y.c_str());
}

// The trace gives the latitude as xwert and the longitude as ywert, the reverse of the BL file,
// which has the longitude first. Swapping the arguments here would hide a mix-up of the two.
std::string Bl(int n, const std::string& breite, const std::string& laenge) {
  return Formatiere("BL-Zeile=%d xwert=%s ywert=%s\n", n, breite.c_str(), laenge.c_str());
}

FeldSatz Satz(const std::string& format, int amin, int emax) {
  return {KennzeichenDes(format), "", amin, emax, emax + 1, false, ""};
}

// The usual layout: Rechtswert in columns 0 to 11, Hochwert in 13 to 24.
std::vector<FeldSatz> Standard() { return {Satz("X", 0, 11), Satz("Y", 13, 24)}; }

// Rechtswert and Hochwert at columns 0 and 13, without line end.
std::string Werte(const std::string& x, const std::string& y) {
  // Blanks fill the gap up to column 13: "3456789.123" has 11 characters and gets two. A
  // Rechtswert of 13 or more characters is not cut, but pushes the Hochwert out of its columns.
  std::string zeile = x;
  if (zeile.size() < 13) zeile.resize(13, ' ');
  return zeile + y;
}
// One complete line, so that a file is a chain of such calls. A "#" put before it turns the whole
// line into a comment.
std::string Z(const std::string& x, const std::string& y) { return Werte(x, y) + "\n"; }
// The same, filled with blanks to a piece of exactly 500 characters.
std::string Stueck500(const std::string& x, const std::string& y) {
  // One character more than the 499 that are read, so a line that begins with such a piece counts
  // as long even when its LF follows at once.
  std::string zeile = Werte(x, y);
  zeile.resize(500, ' ');
  return zeile;
}

// Runs of hand-made tables: each run takes `tabelle_` as the table found in
// its GK file, unless the test analysed a file itself.
class Lauf : public EngineTest {
 protected:
  // Hides the method of the base class in order to drop the hand-made table first. Otherwise the
  // next Starte would put that table over the analysed one and lose the labels set in between.
  AnalyseErgebnis Analysiere(const std::string& inhalt, const std::string& name = "punkte.pp") {
    tabelle_.reset();
    return EngineTest::Analysiere(inhalt, name);
  }

  LaufErgebnis Starte(const std::string& gk, const char* route = "WGS84",
                      const std::string& bl = "") {
    gkpfad_ = gk;
    bl_ = bl.empty() ? blpfad_ : bl;
    if (tabelle_) engine_.tabelle().ersetze(*tabelle_, gk);
    return engine_.starte(gk, LaufZiel{bl_, nullptr, RouteNachName(route)});
  }
  LaufErgebnis StarteMit(const std::string& inhalt, const char* route = "WGS84") {
    return Starte(GkDatei(inhalt), route);
  }

  // Reads the default BL path, not the one of the last run: after a run to another target it still
  // shows the older file.
  std::string BlDatei() { return LiesDatei(blpfad_); }
  // The first two trace lines of a run, built from what the last Starte remembered. A run that
  // cannot open its GK file writes only the first of them.
  std::string Pfade() { return "m_sIN=" + gkpfad_ + "\nm_sBL=" + bl_ + "\n"; }
  // Messages pile up over several runs; a test that checks one run alone clears them before it.
  const std::vector<Meldung>& Meldungen() { return reporter_.meldungen; }

  std::optional<std::vector<FeldSatz>> tabelle_ = Standard();
  std::string blpfad_ = ordner_ / "punkte.bl";
  std::string bl_;
};

// --- The whole road -----------------------------------------------------------------

// An analysed file with its fields 2 and 3 labelled: every data line gives
// its BL line and its two trace lines, numbered by the line counter. The run
// reads the table and changes nothing in it.
TEST_F(Lauf, AnalysedFileIsConvertedLineByLine) {
  const struct {
    const char* name;
    std::string gk;
    std::vector<FeldSatz> felder;  // as the analysis finds them
    int zeilen[4];                 // the line counters of the four points
  } faelle[] = {
      {"comment lines before and between the points",
       GkDatei("# Nr  Rechtswert   Hochwert\n"
               "1001  3500000.000  5500000.000\n"
               "1002  3456789.123  5567890.456\n"
               "; Zone 4\n"
               "1003  4468000.000  5322000.000\n"
               "1004  2600000.000  5900000.000\n"),
       {{Kennzeichen::Keins, "1001", 0, 3, 4, false, ""},
        {Kennzeichen::Keins, "3500000.000", 6, 16, 17, false, ""},
        {Kennzeichen::Keins, "5500000.000", 19, 29, 30, false, ""}},
       {1, 2, 4, 5}},
      // As DOS programs write it: CR LF line ends and a Ctrl-Z at its end.
      {"DOS file",
       std::string(ZEKOMAT_TEST_DATA) + "/dos_punkte.pp",
       {{Kennzeichen::Keins, "1001", 1, 4, 5, false, ""},
        {Kennzeichen::Keins, "3500000.000", 7, 17, 18, false, ""},
        {Kennzeichen::Keins, "5500000.000", 20, 30, 31, false, ""},
        {Kennzeichen::Keins, "173.40", 34, 39, 40, false, ""}},
       {2, 3, 4, 5}},
  };
  const char* const rechtswerte[] = {"3500000.000", "3456789.123", "4468000.000", "2600000.000"};
  const char* const hochwerte[] = {"5500000.000", "5567890.456", "5322000.000", "5900000.000"};
  const char* const breiten[] = {"49.636715", "50.245505", "48.035309", "53.222609"};
  const char* const laengen[] = {"8.998957", "8.393153", "11.569472", "7.496594"};
  tabelle_.reset();
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    ASSERT_EQ(engine_.analysiere(f.gk), AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(engine_.tabelle().feld_liste(), f.felder);
    ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
    ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
    const std::vector<FeldSatz> tabelle = engine_.tabelle().feld_liste();
    NeuerLog();
    reporter_.meldungen.clear();

    EXPECT_EQ(Starte(f.gk, "WGS84"), Ergebnis(LaufStatus::Fertig, 4));
    std::string bl;
    std::string log = Pfade();
    for (int i = 0; i < 4; ++i) {
      bl += std::string(laengen[i]) + " " + breiten[i] + "\n";
      log += Gk(f.zeilen[i], rechtswerte[i], hochwerte[i]) +
             Bl(f.zeilen[i], breiten[i], laengen[i]);
    }
    EXPECT_EQ(BlDatei(), bl);
    EXPECT_EQ(NeuerLog(), log);
    EXPECT_TRUE(Meldungen().empty());
    EXPECT_EQ(engine_.tabelle().feld_liste(), tabelle);
  }
}

TEST_F(Lauf, EllipsoidDecidesTheResult) {
  const std::string gk = GkDatei(Z("3500000", "5500000") + Z("3456789.123", "5567890.456") +
                                 Z("4468000", "5322000") + Z("2600000", "5900000"));
  const struct {
    const char* name;
    const char* route;
    std::string bl;
  } faelle[] = {
      {"WGS84", "WGS84",
       "8.998957 49.636715\n8.393153 50.245505\n11.569472 48.035309\n7.496594 53.222609\n"},
      {"GRS80", "GRS80",
       "8.998957 49.636715\n8.393153 50.245505\n11.569472 48.035309\n7.496594 53.222609\n"},
      {"none: Bessel", "Bessel",
       "9.000000 49.637822\n8.394121 50.246685\n11.570838 48.036213\n7.497483 53.224127\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(Starte(gk, f.route), Ergebnis(LaufStatus::Fertig, 4));
    // Each run writes the BL file anew.
    EXPECT_EQ(BlDatei(), f.bl);
  }
  EXPECT_TRUE(Meldungen().empty());
}

TEST_F(Lauf, CrLfCrAndCtrlZReadLikeLfLines) {
  const std::string lf = Z("3500000", "5500000") + Z("2600000", "5900000");
  // The LF file sets the expected bytes; every other form of line end below must give the same BL
  // file.
  EXPECT_EQ(StarteMit(lf), Ergebnis(LaufStatus::Fertig, 2));
  const std::string erwartet = BlDatei();
  EXPECT_EQ(erwartet, "8.998957 49.636715\n7.496594 53.222609\n");
  // The points without line ends, so that each case can add its own.
  const std::string a = Werte("3500000", "5500000");
  const std::string b = Werte("2600000", "5900000");
  // In the last case the second point stands before the Ctrl-Z and is still converted; only the
  // "99" behind it is lost. Its literal is split because the hex escape would otherwise swallow
  // the digits. With nothing but line ends behind the Ctrl-Z, nothing is lost: the line stays 0
  // and no warning comes.
  const struct {
    const char* name;
    std::string inhalt;
    std::int64_t strg_z_zeile;
    std::vector<Meldung> meldungen;
  } faelle[] = {
      {"CR LF", a + "\r\n" + b + "\r\n", 0, {}},
      {"CR alone", a + "\r" + b + "\r", 0, {}},
      {"CR alone, the last line without it", a + "\r" + b, 0, {}},
      {"Ctrl-Z at the end, line ends behind it", a + "\r\n" + b + "\r\n\x1a\r\n", 0, {}},
      {"Ctrl-Z before a third point", lf + "\x1a" + Z("2600000", "5900000"), 3, {Dateiende(3)}},
      {"Ctrl-Z inside the second line", a + "\n" + b + "\x1a" "99\n", 2, {Dateiende(2)}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    reporter_.meldungen.clear();
    // Two points in every case, also where a third stands behind the Ctrl-Z: what is not read does
    // not count as a data line.
    LaufErgebnis e = Ergebnis(LaufStatus::Fertig, 2);
    e.strg_z_zeile = f.strg_z_zeile;
    EXPECT_EQ(StarteMit(f.inhalt), e);
    EXPECT_EQ(BlDatei(), erwartet);
    EXPECT_EQ(Meldungen(), f.meldungen);
  }
}

// The fields are exactly the seven columns of each number. A line that were torn or joined where
// two read blocks meet would give a wrong coordinate, a "* *" or a wrong count.
TEST_F(Lauf, LinesAcrossTheReadBlockBoundaryAreConvertedWhole) {
  tabelle_ = {Satz("X", 0, 6), Satz("Y", 13, 19)};
  EXPECT_EQ(StarteMit(test::CrLfUeberBlockgrenze(50000)), Ergebnis(LaufStatus::Fertig, 50000));
  std::string erwartet;
  for (int i = 0; i < 50000; ++i) erwartet += "8.998957 49.636715\n";
  // Compared as a bool, because a failing EXPECT_EQ would print both texts: 50000 lines of 19
  // bytes make 950000 bytes each.
  EXPECT_TRUE(BlDatei() == erwartet) << "BL file of " << BlDatei().size() << " bytes";
  EXPECT_TRUE(Meldungen().empty());
}

// --- Line counter, comment lines, blank and long lines -------------------------------------

TEST_F(Lauf, LineCounterStartsAtZeroAndCountsCommentLines) {
  // Only "#" or ";" in column 0 makes a comment line; " #500000" is the
  // Rechtswert text of a data line and holds no number.
  EXPECT_EQ(StarteMit("# Nr Rechtswert Hochwert\n"
                      "; Zone 3\n" +
                      Z("3500000", "5500000") + "#" + Z("2600000", "5900000") +
                      Z(" #500000", "5500000") + Z("3456789.123", "5567890.456")),
            Ergebnis(LaufStatus::Fertig, 3, 1, 5));
  // The comment lines leave no trace in the BL file, but the data line without a number gets its
  // "* *", so that the BL lines stay in step with the data lines.
  EXPECT_EQ(BlDatei(), "8.998957 49.636715\n* *\n8.393153 50.245505\n");
  EXPECT_EQ(Log(), Pfade() + Gk(2, "3500000", "5500000") + Bl(2, "49.636715", "8.998957") +
                       Gk(4, "#500000", "5500000") + Bl(4, "*", "*") +
                       Gk(5, "3456789.123", "5567890.456") + Bl(5, "50.245505", "8.393153"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Ungueltig(1, 5)});
}

TEST_F(Lauf, LongLinesAreOneLineWithTheirFieldsInTheFirst499Characters) {
  // A comment of 600 characters is one comment line. Behind the first 500
  // characters of a data line there may be anything: a "#", an LF, a whole
  // second point; it is passed over, and the run says so once. The last
  // line has no LF.
  const std::string gk = "#" + std::string(600, 'k') + "\n" + Stueck500("3500000", "5500000") +
                         "#3456789 5567890\n" + Stueck500("3456789.123", "5567890.456") + "\n" +
                         Stueck500("4468000", "5322000") + Z("2600000", "5900000") +
                         Werte("3500000", "5500000");
  LaufErgebnis e = Ergebnis(LaufStatus::Fertig, 4);
  e.lange_zeilen = 3;
  e.erste_lange = 2;
  EXPECT_EQ(StarteMit(gk), e);
  EXPECT_EQ(BlDatei(),
            "8.998957 49.636715\n"
            "8.393153 50.245505\n"
            "11.569472 48.035309\n"
            "8.998957 49.636715\n");
  // The counters run on without a gap, which shows that the rest of a long line is not taken for a
  // line of its own.
  EXPECT_EQ(Log(), Pfade() + Gk(1, "3500000", "5500000") + Bl(1, "49.636715", "8.998957") +
                       Gk(2, "3456789.123", "5567890.456") + Bl(2, "50.245505", "8.393153") +
                       Gk(3, "4468000", "5322000") + Bl(3, "48.035309", "11.569472") +
                       Gk(4, "3500000", "5500000") + Bl(4, "49.636715", "8.998957"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Zeilenlaenge(3, 2)});
}

TEST_F(Lauf, BlankLinesGiveNoBlLine) {
  // Blank are the empty line, the one of blanks, tab and CR, the one with a tab alone, and the
  // single blank at the end without LF.
  const std::string gk = "\n" + Z("3500000", "5500000") + "\n  \t \r\n\t\n" +
                         Z("2600000", "5900000") + "\n" + " ";
  EXPECT_EQ(StarteMit(gk), Ergebnis(LaufStatus::Fertig, 2));
  EXPECT_EQ(BlDatei(), "8.998957 49.636715\n7.496594 53.222609\n");
  // The points stand at counters 1 and 5: blank lines give no output but are counted, so that the
  // numbers match the file.
  EXPECT_EQ(Log(), Pfade() + Gk(1, "3500000", "5500000") + Bl(1, "49.636715", "8.998957") +
                       Gk(5, "2600000", "5900000") + Bl(5, "53.222609", "7.496594"));
  EXPECT_TRUE(Meldungen().empty());
}

// --- Cutting the fields out ------------------------------------------------------------------

// A NUL byte is a character of its line: a coordinate that holds one is no
// number (5553870.551 read up to its NUL would be 0.56 m off), a line of a
// NUL alone is a data line, and the number keeps its bytes in the BL line,
// as the field texts do in the trace log.
TEST_F(Lauf, NulIsACharacterOfItsLine) {
  using namespace std::string_literals;
  EXPECT_EQ(StarteMit("3500000      5553870\0.551\n"s
                      "3500000\0" "99   5500000\n"
                      "\0\n"
                      "3500000      5500000\n"),
            Ergebnis(LaufStatus::Fertig, 4, 3, 1));
  EXPECT_EQ(BlDatei(), "* *\n* *\n* *\n8.998957 49.636715\n");
  EXPECT_EQ(Log(), Pfade() + "GK-Zeile=0 xwert=3500000 ywert=5553870\0.551\n"s + Bl(0, "*", "*") +
                       "GK-Zeile=1 xwert=3500000\0" "99 ywert=5500000\n"s + Bl(1, "*", "*") +
                       "GK-Zeile=2 xwert=\0 ywert=\n"s + Bl(2, "*", "*") +
                       Gk(3, "3500000", "5500000") + Bl(3, "49.636715", "8.998957"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Ungueltig(3, 1)});

  tabelle_ = {Satz("X", 0, 11), Satz("Y", 13, 24), Satz("N", 26, 30)};
  reporter_.meldungen.clear();
  EXPECT_EQ(StarteMit("3500000      5500000      a\0b\n"s), Ergebnis(LaufStatus::Fertig, 1));
  EXPECT_EQ(BlDatei(), "a\0b 8.998957 49.636715\n"s);
}

TEST_F(Lauf, FieldTextsEndWithTheLineAndAtTheLastColumn) {
  using namespace std::string_literals;
  // Hochwert in columns 0 to 11, Rechtswert in 13 to 40. On Bessel a point
  // on a central meridian has the longitude 3 times its zone.
  tabelle_ = {Satz("Y", 0, 11), Satz("X", 13, 40)};
  EXPECT_EQ(StarteMit("5500000      2500000\n"s  // the line ends inside X
                          "5500000\n"              // ... before X begins
                          "5500000     \n"         // ... right before X
                          "5500000      3500000 \r\n"   // ... behind X, with CR LF
                          " \t \n"                        // blanks only: no point
                          "5500000      5500000",          // no LF
                      "Bessel"),
            MitAusserhalb(Ergebnis(LaufStatus::Fertig, 5, 2, 2), 2, 1));
  EXPECT_EQ(BlDatei(),
            "6.000000 49.637822\n"
            "* *\n"
            "* *\n"
            "9.000000 49.637822\n"
            "15.000000 49.637822\n");
  EXPECT_EQ(Log(), Pfade() + Gk(0, "2500000", "5500000") + Bl(0, "49.637822", "6.000000") +
                       Gk(1, "", "5500000") + Bl(1, "*", "*") +
                       Gk(2, "", "5500000") + Bl(2, "*", "*") +
                       Gk(3, "3500000", "5500000") + Bl(3, "49.637822", "9.000000") +
                       Gk(5, "5500000", "5500000") + Bl(5, "49.637822", "15.000000"));
  // Luxembourg and Bohemia: far from Germany.
  EXPECT_EQ(Meldungen(), (std::vector<Meldung>{Ungueltig(2, 2), Ausserhalb(2, 1)}));

  // A narrow field takes nothing behind its last column.
  tabelle_ = {Satz("Y", 0, 11), Satz("X", 13, 19)};
  reporter_.meldungen.clear();
  EXPECT_EQ(StarteMit("5500000      45000009999\n", "Bessel"), Ergebnis(LaufStatus::Fertig, 1));
  EXPECT_EQ(BlDatei(), "12.000000 49.637822\n");
  EXPECT_TRUE(Meldungen().empty());

  // A record whose first column lies behind its last one gives no text.
  tabelle_ = {Satz("Y", 0, 11), Satz("X", 19, 13)};
  EXPECT_EQ(StarteMit("5500000      4500000\n", "Bessel"), Ergebnis(LaufStatus::Fertig, 1, 1, 1));
  EXPECT_EQ(BlDatei(), "* *\n");
}

TEST_F(Lauf, WhiteSpaceInsideAFieldTextIsRemoved) {
  // Blanks, tabs, vertical tab, form feed and a CR, inside or around the digits: each of these
  // lines must come out as the same two numbers.
  const std::string zeilen[] = {
      Z("3 500 000", "5 500 000"),
      Z("3\t500\t000", " 5500000"),
      Z("\v3500000\f", "5500000\t"),
      Werte("3500\r000", "5500000") + "\r\n",  // a lone CR stays in the line
  };
  std::string gk, log, bl;
  for (int n = 0; n < 4; ++n) {
    gk += zeilen[n];
    // The trace shows the texts after the removal, so all four lines expect plain digits.
    log += Gk(n, "3500000", "5500000") + Bl(n, "49.636715", "8.998957");
    bl += "8.998957 49.636715\n";
  }
  // Bytes from 0x80 on are no white space: they stay in the text, which is
  // then no number.
  gk += Z("3500000\xa0", "5500000");
  // In Latin-1 this byte is a no-break space. Removing it would make the point valid and change
  // both the trace and the BL file.
  log += Gk(4, "3500000\xa0", "5500000") + Bl(4, "*", "*");
  bl += "* *\n";
  EXPECT_EQ(StarteMit(gk), Ergebnis(LaufStatus::Fertig, 5, 1, 5));
  EXPECT_EQ(BlDatei(), bl);
  EXPECT_EQ(Log(), Pfade() + log);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Ungueltig(1, 5)});
}

TEST_F(Lauf, TextsLongerThanFifteenCharactersAreNotCut) {
  tabelle_ = {Satz("X", 0, 29), Satz("Y", 31, 60)};
  const std::string x = "3500000.000000000001";
  const std::string y = "5500000.0000000000001";
  std::string zeile1 = x;
  zeile1.resize(31, ' ');
  zeile1 += y + "\n";
  // Far outside any zone and on Bessel, the longitude text grows long.
  std::string zeile2 = "12345678901234";
  zeile2.resize(31, ' ');
  zeile2 += "5500000\n";
  Gradtext breite, laenge;
  ASSERT_TRUE(Umrechnung("12345678901234", "5500000", nullptr, breite, laenge));
  ASSERT_EQ(laenge.sicht(), "37037039.541698");
  const std::string lat(breite.sicht());

  EXPECT_EQ(StarteMit(zeile1 + zeile2, "Bessel"),
            MitAusserhalb(Ergebnis(LaufStatus::Fertig, 2), 1, 2));
  EXPECT_EQ(BlDatei(), "9.000000 49.637822\n37037039.541698 " + lat + "\n");
  EXPECT_EQ(Log(), Pfade() + Gk(0, x, y) + Bl(0, "49.637822", "9.000000") +
                       Gk(1, "12345678901234", "5500000") + Bl(1, lat, "37037039.541698"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Ausserhalb(1, 2)});
}

// --- Labels -------------------------------------------------------------------------------------

TEST_F(Lauf, LabelsCompareExactly) {
  // Field 1 "2600000", field 2 "3500000", field 3 "5500000", field 4 "x".
  const std::string gk = GkDatei("2600000  3500000  5500000  x\n");
  const struct {
    std::vector<std::string> labels;
    const char* bl;
  } faelle[] = {
      {{"X", "", "Y", ""}, "7.384366 49.629545\n"},
      {{"", "X", "Y", ""}, "9.000000 49.637822\n"},
      {{"X", "", "Y", "Y "}, "7.384366 49.629545\n"},
      {{"X", "", "Y", "x"}, "7.384366 49.629545\n"},
      {{"X", "y", "Y", "XX"}, "7.384366 49.629545\n"},
      {{"X", "", "Y", " Y"}, "7.384366 49.629545\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(testing::PrintToString(f.labels));
    tabelle_ = {Satz(f.labels[0], 0, 7), Satz(f.labels[1], 9, 16), Satz(f.labels[2], 18, 25),
                Satz(f.labels[3], 27, 34)};
    EXPECT_EQ(Starte(gk, "Bessel"), Ergebnis(LaufStatus::Fertig, 1));
    EXPECT_EQ(BlDatei(), f.bl);
  }
  EXPECT_TRUE(Meldungen().empty());
}

TEST_F(Lauf, WithoutBothLabelsNothingIsOpenedOrWritten) {
  const std::string gk = GkDatei(Z("3500000", "5500000"));
  const std::vector<std::vector<std::string>> faelle = {
      {}, {"X"}, {"Y"}, {"X", "X"}, {"x", "y"}, {"X ", "Y"}, {"X", "Y "},
      {"Rechtswert", "Hochwert"}, {"", ""}, {"XY", "YX"},
  };
  for (const auto& labels : faelle) {
    SCOPED_TRACE(testing::PrintToString(labels));
    std::vector<FeldSatz> saetze;
    for (std::size_t i = 0; i < labels.size(); ++i)
      saetze.push_back(Satz(labels[i], static_cast<int>(13 * i), static_cast<int>(13 * i + 11)));
    tabelle_ = saetze;
    SchreibeDatei(blpfad_, "alt\n");
    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(gk), Ergebnis(LaufStatus::ZuweisungFehlt));
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{kZuweisungFehlt});
    EXPECT_EQ(BlDatei(), "alt\n");
    EXPECT_EQ(NeuerLog(), "");
  }
  // Not even a GK file that cannot be opened is looked at.
  tabelle_ = {Satz("X", 0, 11)};
  reporter_.meldungen.clear();
  EXPECT_EQ(Starte(ordner_ / "fehlt.pp"), Ergebnis(LaufStatus::ZuweisungFehlt));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{kZuweisungFehlt});
  EXPECT_EQ(NeuerLog(), "");
}

TEST_F(Lauf, OnlyTheFileOfTheLastCompletedAnalysisIsConverted) {
  const std::string a = GkDatei("1001 3500000 5500000\n1002 3456789 5567890\n", "a.pp");
  const std::string b = GkDatei("Nr.1 4500000x5500000\n12345\n", "b.pp");
  SchreibeDatei(blpfad_, "alt\n");
  const auto refused = [&](const std::string& gk) {
    SCOPED_TRACE(gk);
    reporter_.meldungen.clear();
    NeuerLog();
    EXPECT_EQ(Starte(gk), Ergebnis(LaufStatus::AnalyseFehlt));
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{AnalyseFehlt(gk)});
    EXPECT_EQ(NeuerLog(), "");
    EXPECT_EQ(BlDatei(), "alt\n");
  };
  tabelle_.reset();

  // Nothing analysed yet.
  refused(a);
  ASSERT_EQ(engine_.analysiere(a), AnalyseErgebnis::Abgeschlossen);
  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
  // Another file than the analysed one, which would not even pass an analysis.
  refused(b);
  // The analysis of b stops: neither b nor a is converted with a's columns.
  reporter_.meldungen.clear();
  ASSERT_EQ(engine_.analysiere(b), AnalyseErgebnis::Fehlgeschlagen);
  refused(b);
  refused(a);
  // The analysed file under another name of the same file is converted.
  reporter_.meldungen.clear();
  ASSERT_EQ(engine_.analysiere(a), AnalyseErgebnis::Abgeschlossen);
  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
  reporter_.meldungen.clear();
  EXPECT_EQ(Starte((ordner_.pfad() / "." / "a.pp").string()), Ergebnis(LaufStatus::Fertig, 2));
  EXPECT_EQ(BlDatei(), "8.998957 49.636715\n8.393151 50.245501\n");
  EXPECT_TRUE(Meldungen().empty());
}

// --- What the user wrote is what is read ---------------------------------------------------------

// Files as users write them, each analysed, its fields 2 and 3 assigned and
// converted to WGS84: what the analysis and the run say, and the BL file.
TEST_F(Lauf, EveryLineIsReadAsTheUserWroteIt) {
  const std::string p1 = "2001  2506200.412  5627450.118";
  const std::string p2 = "2002  2567350.245  5645210.837";
  const std::string bl1 = "6.087290 50.782460\n";
  const std::string bl2 = "6.957547 50.938220\n";
  const std::string beide = p1 + "\n" + p2 + "\n";
  const struct {
    const char* name;
    std::string inhalt;
    std::vector<Meldung> analyse;
    std::string bl;
    std::vector<Meldung> lauf;
  } faelle[] = {
      {"a comment, an empty line, then aligned data", "# Messung Nord 2023\n\n" + beide,
       {Felder(3)}, bl1 + bl2, {}},
      {"empty lines between the points and at the end", p1 + "\n\n" + p2 + "\n\n",
       {Felder(3)}, bl1 + bl2, {}},
      {"lines of blanks, tabs and CRs", p1 + "\n  \t\r\n" + p2 + "\n \n", {Felder(3)},
       bl1 + bl2, {}},
      {"a comment of 600 characters", "#" + std::string(600, 'c') + "\n" + beide, {Felder(3)},
       bl1 + bl2, {}},
      {"a data line of 700 characters", "# Kopf\n" + p1 + std::string(600, ' ') + "1 2 3\n" + p2,
       {Felder(3)}, bl1 + bl2, {Zeilenlaenge(1, 2)}},
      {"CR line ends", p1 + "\r" + p2 + "\r", {Felder(3)}, bl1 + bl2, {}},
      {"a Ctrl-Z between the points", p1 + "\n\x1a" + p2 + "\n", {Dateiende(2), Felder(3)},
       bl1, {Dateiende(2)}},
      {"a Ctrl-Z with only line ends behind it", beide + "\x1a\r\n", {Felder(3)}, bl1 + bl2, {}},
      {"letters in the numbers and a unit behind them",
       p1 + "\n2003  25062oo.412  5627450.118\n2004  2506200.412  56274S0.118\n"
            "2005  2506200.412m 5627450.118\n",
       {Felder(3)}, bl1 + "* *\n* *\n* *\n", {Ungueltig(3, 2)}},
      {"decimal commas", "2001  2506200,412  5627450,118\n2002  2567350,245  5645210,837\n",
       {Felder(3)}, bl1 + bl2, {}},
      {"commas that make no decimal number", "2001  2506200,4,2  5627450,118\n2002  2567350.245  5645210,\n",
       {Felder(3)}, "* *\n* *\n", {Ungueltig(2, 1)}},
      {"Rechtswert and Hochwert swapped",
       "2001  5627450.118  2506200.412\n2002  5645210.837  2567350.245\n", {Felder(3)},
       "16.238642 22.653030\n16.417123 23.203614\n", {Ausserhalb(2, 1)}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    reporter_.meldungen.clear();
    ASSERT_EQ(Analysiere(f.inhalt), AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(Meldungen(), f.analyse);
    ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
    ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(gkpfad_).status, LaufStatus::Fertig);
    EXPECT_EQ(BlDatei(), f.bl);
    EXPECT_EQ(Meldungen(), f.lauf);
  }
}

// --- Points without valid coordinates ----------------------------------------------------------

TEST_F(Lauf, PointsWithoutNumbersOrFiniteResultsAreMarked) {
  EXPECT_EQ(StarteMit("# Punkte\n" + Z("3500000", "5500000") + Z("", "5500000") +
                      Z("abc", "5500000") + "; dazwischen\n" + Z("inf", "5500000") +
                      Z("3500000", "nan") + Z("1e400", "5500000") + Z("3500000", "") +
                      Z("500000", "5500000") + "\n"),
            MitAusserhalb(Ergebnis(LaufStatus::Fertig, 8, 6, 3), 1, 10));
  EXPECT_EQ(BlDatei(),
            "8.998957 49.636715\n* *\n* *\n* *\n* *\n* *\n* *\n0.000242 49.636688\n");
  // Counters 0 and 4 are the comment lines. Points without numbers are traced too, with the text
  // as it was found.
  EXPECT_EQ(Log(), Pfade() + Gk(1, "3500000", "5500000") + Bl(1, "49.636715", "8.998957") +
                       Gk(2, "", "5500000") + Bl(2, "*", "*") +
                       Gk(3, "abc", "5500000") + Bl(3, "*", "*") +
                       Gk(5, "inf", "5500000") + Bl(5, "*", "*") +
                       Gk(6, "3500000", "nan") + Bl(6, "*", "*") +
                       Gk(7, "1e400", "5500000") + Bl(7, "*", "*") +
                       Gk(8, "3500000", "") + Bl(8, "*", "*") +
                       Gk(9, "500000", "5500000") + Bl(9, "49.636688", "0.000242"));
  // One warning each, after the run, with the 1-based number of the first
  // line; a point without numbers is no point outside the grid.
  EXPECT_EQ(Meldungen(), (std::vector<Meldung>{Ungueltig(6, 3), Ausserhalb(1, 10)}));
  // The reporter keeps the log as it stood at each message. That the first copy equals the
  // finished log shows that every trace line is written before the first warning.
  ASSERT_EQ(reporter_.log_beim_melden.size(), 2u);
  EXPECT_EQ(reporter_.log_beim_melden[0], Log());
}

TEST_F(Lauf, FieldsMustBeWholeNumbers) {
  const struct {
    const char* x;
    const char* y;
    const char* bl;
  } faelle[] = {
      {"3500000,75", "5500000", "9.000010 49.637822\n"},
      {"3500000.75", "5500000", "9.000010 49.637822\n"},
      {"3500000", "5500000,5", "9.000000 49.637827\n"},
      {"3.5e6", "55e5", "9.000000 49.637822\n"},
      {"+3500000", "5500000.", "9.000000 49.637822\n"},
      {"3500000abc", "5500000", "* *\n"},
      {"3500000", "5500000e", "* *\n"},
      {"25062oo.412", "5500000", "* *\n"},
      {"3500000", "56274S0.118", "* *\n"},
      {"3500000m", "5500000", "* *\n"},
      {"3500000,", "5500000", "* *\n"},
      {",5", "5500000", "* *\n"},
      {"3500000,5,0", "5500000", "* *\n"},
      {"3.500.000,5", "5500000", "* *\n"},
      {"3500000,5e0", "5500000", "* *\n"},
      {"3500000", "0x1A", "* *\n"},
      {"inf", "5500000", "* *\n"},
      {"3500000", "NaN", "* *\n"},
      {"infinity", "5500000", "* *\n"},
      {"3500000", ".", "* *\n"},
      {"e6", "5500000", "* *\n"},
      {"+-3500000", "5500000", "* *\n"},
      {"3500000", "-+5500000", "* *\n"},
      {"3500000", "--5500000", "* *\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(std::string(f.x) + " " + f.y);
    reporter_.meldungen.clear();
    const bool gueltig = std::string(f.bl) != "* *\n";
    EXPECT_EQ(StarteMit(Z(f.x, f.y), "Bessel"),
              Ergebnis(LaufStatus::Fertig, 1, gueltig ? 0 : 1, gueltig ? 0 : 1));
    EXPECT_EQ(BlDatei(), f.bl);
    EXPECT_EQ(Meldungen(), gueltig ? std::vector<Meldung>{}
                                   : std::vector<Meldung>{Ungueltig(1, 1)});
  }
}

// --- Files that are empty or cannot be used ---------------------------------------------------------

TEST_F(Lauf, GkFileWithoutDataLinesGivesAnEmptyBlFile) {
  for (const std::string& inhalt :
       {std::string(), std::string("# nur\n; Kommentare"), std::string("\n \n\t\r\n")}) {
    SCOPED_TRACE(Sichtbar(inhalt));
    // The run must replace this content even though it has no line to write.
    SchreibeDatei(blpfad_, "alt\n");
    EXPECT_EQ(StarteMit(inhalt), Ergebnis(LaufStatus::Fertig, 0));
    // Tells an empty BL file from a missing one, which reading its content alone might not.
    EXPECT_TRUE(std::filesystem::exists(blpfad_));
    EXPECT_EQ(BlDatei(), "");
    EXPECT_EQ(NeuerLog(), Pfade());
  }
  EXPECT_TRUE(Meldungen().empty());

  // A Ctrl-Z before the first line: the BL file is empty, and the run says
  // that the rest was not read.
  LaufErgebnis e = Ergebnis(LaufStatus::Fertig, 0);
  e.strg_z_zeile = 1;
  EXPECT_EQ(StarteMit("\x1a" + Z("3500000", "5500000")), e);
  EXPECT_EQ(BlDatei(), "");
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Dateiende(1)});
}

TEST_F(Lauf, GkFileThatCannotBeOpened) {
  const struct {
    std::string pfad;
    int grund;
  } faelle[] = {{ordner_ / "fehlt.pp", ENOENT}, {ordner_.pfad().string(), EISDIR}};
  for (const auto& f : faelle) {
    SCOPED_TRACE("path \"" + f.pfad + "\"");
    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(f.pfad), Ergebnis(LaufStatus::GkNichtGeoeffnet));
    EXPECT_EQ(Meldungen(), (std::vector<Meldung>{{"konnte nicht eröffnet werden\nGK-Datei: " +
                                                      f.pfad + "\n(" + Fehlergrund(f.grund) + ")",
                                                  std::nullopt, Symbol::Keins}}));
    EXPECT_EQ(NeuerLog(), "m_sIN=" + f.pfad + "\n");
  }
  // An empty path was never analysed.
  reporter_.meldungen.clear();
  EXPECT_EQ(Starte(""), Ergebnis(LaufStatus::AnalyseFehlt));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{AnalyseFehlt("")});
  EXPECT_EQ(NeuerLog(), "");
  EXPECT_FALSE(std::filesystem::exists(blpfad_));
}

TEST_F(Lauf, BlFileThatCannotBeOpened) {
  const std::string gk = GkDatei(Z("3500000", "5500000"));
  const std::string ordner = ordner_.pfad().string();
  const std::string gruende[] = {Fehlergrund(ENOENT), Fehlergrund(EISDIR),
                                 "kein Dateiname angegeben"};
  int fall = 0;
  for (const std::string& bl : {ordner_ / "fehlt/punkte.bl", ordner, std::string()}) {
    SCOPED_TRACE("BL path \"" + bl + "\"");
    const std::string grund = gruende[fall++];
    reporter_.meldungen.clear();
    if (bl.empty()) {
      // An empty BL path, as the dialog hands it over.
      EXPECT_EQ(engine_.starte(gk, LaufZiel{"", nullptr, RouteNachName("WGS84")}),
                Ergebnis(LaufStatus::BlNichtGeoeffnet));
    } else {
      EXPECT_EQ(Starte(gk, "WGS84", bl), Ergebnis(LaufStatus::BlNichtGeoeffnet));
    }
    EXPECT_EQ(Meldungen(), (std::vector<Meldung>{{"konnte nicht eröffnet werden\nBL-Datei: " +
                                                      bl + "\n(" + grund + ")",
                                                  std::nullopt, Symbol::Keins}}));
    EXPECT_EQ(NeuerLog(), "m_sIN=" + gk + "\nm_sBL=" + bl + "\n");
  }
  EXPECT_EQ(LiesDatei(gk), Z("3500000", "5500000"));
}

TEST_F(Lauf, BlFileThatIsTheGkFileIsNotTouched) {
  const std::string inhalt = Z("3500000", "5500000");
  const std::string gk = GkDatei(inhalt);
  const std::filesystem::path hardlink = ordner_.pfad() / "zweiter-name.bl";
  std::filesystem::create_hard_link(gk, hardlink);
  std::vector<std::string> namen = {gk, (ordner_.pfad() / "." / "punkte.pp").string(),
                                    (ordner_.pfad() / "sub" / ".." / "punkte.pp").string(),
                                    hardlink.string()};
#if !defined(_WIN32)
  // Windows makes symbolic links only for programs with a right of their own.
  const std::filesystem::path symlink = ordner_.pfad() / "verweis.bl";
  std::filesystem::create_symlink(gk, symlink);
  namen.push_back(symlink.string());
#endif
  for (const std::string& bl : namen) {
    SCOPED_TRACE("BL path " + bl);
    std::filesystem::create_directories(ordner_.pfad() / "sub");
    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(gk, "WGS84", bl), Ergebnis(LaufStatus::BlIstGk));
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{kBlIstGk});
    EXPECT_EQ(NeuerLog(), "m_sIN=" + gk + "\nm_sBL=" + bl + "\n");
    EXPECT_EQ(LiesDatei(gk), inhalt);
  }
}

// Reading /proc/self/mem from its start fails with an I/O error. The BL file
// takes its place only when the run has completed: a failed run creates
// none, leaves an existing one as it was, and leaves no temporary file.
TEST_F(Lauf, ReadErrorInTheGkFileLeavesTheBlFileAsItWas) {
  if (!test::MitProc()) GTEST_SKIP() << "no /proc of Linux";
  const Meldung lesefehler = {"Die GK-Datei konnte nicht vollständig gelesen werden!\n"
                              "GK-Datei: /proc/self/mem\n(" + std::string(Fehlergrund(EIO)) + ")",
                              "Lesefehler", Symbol::Fehler};
  for (const bool mit_bl : {false, true}) {
    SCOPED_TRACE(mit_bl ? "a BL file there before" : "no BL file before");
    if (mit_bl) SchreibeDatei(blpfad_, "alt\n");
    reporter_.meldungen.clear();
    NeuerLog();
    EXPECT_EQ(Starte("/proc/self/mem"), Ergebnis(LaufStatus::Lesefehler));
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{lesefehler});
    EXPECT_EQ(NeuerLog(), Pfade());
    EXPECT_EQ(std::filesystem::exists(blpfad_), mit_bl);
    if (mit_bl) {
      EXPECT_EQ(BlDatei(), "alt\n");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ordner_.pfad()),
                            std::filesystem::directory_iterator()),
              mit_bl ? 2 : 1) << "the log and the BL file alone";
  }
}

#if !defined(_WIN32)
// The new BL file keeps the permissions of the one it replaces, and a BL
// path that is a link writes through to the file it points to.
TEST_F(Lauf, CompletedRunKeepsPermissionsAndLinks) {
  namespace fs = std::filesystem;
  const std::string gk = GkDatei(Z("3500000", "5500000"));
  SchreibeDatei(blpfad_, "alt\n");
  fs::permissions(blpfad_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Starte(gk).status, LaufStatus::Fertig);
  EXPECT_EQ(BlDatei(), "8.998957 49.636715\n");
  EXPECT_EQ(fs::status(blpfad_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  fs::create_directory(ordner_.pfad() / "woanders");
  const std::string ziel = ordner_ / "woanders/ziel.bl";
  SchreibeDatei(ziel, "alt\n");
  const std::string verweis = ordner_ / "verweis.bl";
  fs::create_symlink(ziel, verweis);
  EXPECT_EQ(Starte(gk, "WGS84", verweis).status, LaufStatus::Fertig);
  EXPECT_TRUE(fs::is_symlink(verweis));
  EXPECT_EQ(LiesDatei(ziel), "8.998957 49.636715\n");
}
#endif

TEST_F(Lauf, WriteErrorInTheBlFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // A few lines stay in the stream's buffer: the error shows when it closes.
  // Over a megabyte of BL lines: it shows during the run.
  for (const int punkte : {2, 70000}) {
    SCOPED_TRACE(punkte);
    std::string gk;
    for (int i = 0; i < punkte; ++i) gk += Z("3500000", "5500000");
    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(GkDatei(gk), "WGS84", "/dev/full").status, LaufStatus::Schreibfehler);
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{kSchreibfehler});
  }
}

TEST_F(Lauf, WriteErrorTraceEndsWithTheLinesConverted) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(StarteMit(Z("3500000", "5500000")).status, LaufStatus::Fertig);
  NeuerLog();
  EXPECT_EQ(Starte(gkpfad_, "WGS84", "/dev/full").status, LaufStatus::Schreibfehler);
  EXPECT_EQ(NeuerLog(), Pfade() + Gk(0, "3500000", "5500000") + Bl(0, "49.636715", "8.998957"));
}

// --- The trace log of a long run ------------------------------------------------------------------

TEST_F(Lauf, TraceLogTakesTheFirstThousandPointsAndCountsTheRest) {
  // The trace must not depend on the number of threads, neither in its order nor in where it
  // stops.
  for (const unsigned threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    engine_.setze_threads(threads);
    // Exactly at the limit, where no closing line may follow, then above it, and far above it:
    // 2500 points leave 1500 uncounted in detail, 60000 leave 59000.
    for (const int punkte : {1000, 2500, 60000}) {
      SCOPED_TRACE(punkte);
      std::string gk = "# Kopf\n";
      std::string log = "";
      for (int i = 0; i < punkte; ++i) {
        gk += Z("3500000", "5500000");
        // The counter is i + 1 because the comment line has the 0.
        if (i < 1000) log += Gk(i + 1, "3500000", "5500000") + Bl(i + 1, "49.636715", "8.998957");
      }
      if (punkte > 1000) log += Formatiere("… %d weitere Punkte nicht protokolliert\n", punkte - 1000);
      NeuerLog();
      // The limit concerns the trace alone; the result still counts every point.
      EXPECT_EQ(StarteMit(gk).datenzeilen, punkte);
      EXPECT_TRUE(NeuerLog() == Pfade() + log);
    }
  }
}

// --- The BL stream of the caller ---------------------------------------------------------------------

TEST_F(Lauf, CallersStreamIsWrittenAndLeftOpen) {
  std::FILE* strom = std::tmpfile();
  ASSERT_NE(strom, nullptr);
  const std::string gk = GkDatei(Z("3500000", "5500000") + Z("2600000", "5900000"));
  gkpfad_ = gk;
  bl_ = "-";
  engine_.tabelle().ersetze(Standard(), gk);
  EXPECT_EQ(engine_.starte(gk, LaufZiel{"-", strom, RouteNachName("WGS84")}),
            Ergebnis(LaufStatus::Fertig, 2));
  ASSERT_NE(std::fputs("weiter\n", strom), EOF);  // still open
  std::rewind(strom);
  char puffer[128] = {};
  const std::size_t n = std::fread(puffer, 1, sizeof puffer - 1, strom);
  std::fclose(strom);
  EXPECT_EQ(std::string(puffer, n), "8.998957 49.636715\n7.496594 53.222609\nweiter\n");
  EXPECT_FALSE(std::filesystem::exists(ordner_ / "-"));
  EXPECT_EQ(Log().substr(0, Pfade().size()), Pfade());
  EXPECT_TRUE(Meldungen().empty());
}

// --- One thing at a time -------------------------------------------------------------------------

// A reporter whose messages do what a click handled by the dialog's event
// loop does while a message box stands.
class Zwischenrufer : public Reporter {
 public:
  void melde(const Meldung&) override {
    if (beim_melden) beim_melden();
  }
  std::function<void()> beim_melden;
};

// An analysis or a run begun while another is under way would replace the
// field table under it: the program ends there. Both report a file that is
// not there at once, the analysis because it cannot open it, the run
// because it was never analysed.
TEST(LaufDeathTest, NoAnalysisOrRunBeginsWhileOneIsUnderWay) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Zwischenrufer reporter;
  Engine engine(reporter);
  const std::function<void()> aufrufe[] = {
      [&] { engine.analysiere("/fehlt/punkte.pp"); },
      [&] { engine.starte("/fehlt/punkte.pp", LaufZiel{"/fehlt/punkte.bl"}); },
  };
  for (const auto& erster : aufrufe) {
    for (const auto& zweiter : aufrufe) {
      reporter.beim_melden = zweiter;
      EXPECT_DEATH(erster(), "Analyse oder Umrechnung begonnen");
    }
  }
  // One after the other they are welcome, and the engine is idle again.
  bool beschaeftigt = false;
  reporter.beim_melden = [&] { beschaeftigt = engine.beschaeftigt(); };
  for (const auto& aufruf : aufrufe) {
    aufruf();
    EXPECT_TRUE(beschaeftigt) << "busy while it reports";
    EXPECT_FALSE(engine.beschaeftigt());
  }
}

// --- The points for a map -------------------------------------------------------------

// The point of line `zeile` of PunkteMitLeerzeilen: every odd line a point
// near Frankfurt (zone 3), every 20,000th of them far north of the grid.
std::pair<int, int> PunktDerZeile(std::int64_t zeile) {
  const std::int64_t i = (zeile - 1) / 2;
  const int hoch = i % 20000 == 7 ? 6900000 : 5550000 + static_cast<int>(i / 1000) * 10;
  return {3470000 + static_cast<int>(i % 1000) * 10, hoch};
}

// `punkte` points, a blank line after each.
std::string PunkteMitLeerzeilen(int punkte) {
  std::string text;
  for (int i = 0; i < punkte; ++i) {
    const auto [rechts, hoch] = PunktDerZeile(2 * i + 1);
    text += Z(std::to_string(rechts), std::to_string(hoch)) + "\n";
  }
  return text;
}

// A run keeps a sample of its points, evenly spread and the same from any
// number of threads, also where every other line is blank; the points far
// from Germany are all kept beside the others, and counted with them.
TEST_F(Lauf, RunKeepsASampleOfItsPointsWithTheirLines) {
  const std::string gk = GkDatei(PunkteMitLeerzeilen(100000));
  std::vector<std::int64_t> erste_zeilen;
  for (const unsigned threads : {1u, 4u}) {
    engine_.setze_threads(threads);
    ASSERT_EQ(Starte(gk).status, LaufStatus::Fertig);
    const std::optional<Kartenpunkte>& karte = engine_.laufpunkte();
    ASSERT_TRUE(karte);
    EXPECT_TRUE(karte->aus_lauf);
    EXPECT_EQ(karte->alle, 100000);
    EXPECT_EQ(karte->ausserhalb, 5);
    std::vector<std::int64_t> innen;
    std::vector<std::int64_t> aussen;
    for (const Kartenpunkt& p : karte->punkte) {
      const auto [rechts, hoch] = PunktDerZeile(p.zeile);
      ASSERT_EQ(p.rechtswert, rechts) << p.zeile;
      ASSERT_EQ(p.hochwert, hoch) << p.zeile;
      const Geographisch lage = Datumsuebergang(GKInvers(rechts, hoch), kWGS84);
      ASSERT_EQ(p.lage.laenge, lage.laenge) << p.zeile;
      ASSERT_EQ(p.lage.breite, lage.breite) << p.zeile;
      (p.bei_deutschland ? innen : aussen).push_back(p.zeile);
      ASSERT_TRUE(p.bei_deutschland || aussen.size() <= 5) << "those in Germany come first";
    }
    EXPECT_EQ(aussen, (std::vector<std::int64_t>{15, 40015, 80015, 120015, 160015}));
    EXPECT_GT(innen.size(), Kartenprobe::kHoechstens / 2);
    EXPECT_LE(innen.size(), Kartenprobe::kHoechstens);
    EXPECT_TRUE(std::is_sorted(innen.begin(), innen.end()));
    // Spread over the whole file: a quarter of them in each quarter.
    const auto im_viertel =
        std::count_if(innen.begin(), innen.end(), [](std::int64_t z) { return z > 150000; });
    EXPECT_NEAR(static_cast<double>(im_viertel) / innen.size(), 0.25, 0.02);
    if (erste_zeilen.empty()) erste_zeilen = innen;
    EXPECT_EQ(innen, erste_zeilen) << threads << " threads";
  }

  // A small run keeps every point; a run that ends otherwise keeps none.
  ASSERT_EQ(StarteMit(PunkteMitLeerzeilen(10)).status, LaufStatus::Fertig);
  EXPECT_EQ(engine_.laufpunkte()->punkte.size(), 10u);
  EXPECT_EQ(Starte(gk, "WGS84", "/dev/full").status, LaufStatus::Schreibfehler);
  EXPECT_FALSE(engine_.laufpunkte());
}

}  // namespace
}  // namespace zekomat
