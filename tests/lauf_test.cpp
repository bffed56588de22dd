// Conversion run ("Start"): the BL bytes, the trace lines, the line counter,
// the cutting of the Rechtswert and Hochwert out of each line, the points
// without valid coordinates, and the run's failures.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/core.h"
#include "file/engine.h"
#include "file/formatiere.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::EngineTest;
using test::LiesDatei;
using test::SchreibeDatei;

Meldung Ungueltig(int anzahl, int erste) {
  return {Formatiere("Zeilen ohne gültige Koordinaten: %d (erste: Zeile %d).\nSie sind "
                     "in der BL-Datei mit * markiert.",
                     anzahl, erste),
          "Umrechnung", Symbol::Warnung};
}

const Meldung kZuweisungFehlt = {
    "Bitte zuerst Rechtswert (X) und Hochwert (Y) je einem Feld zuweisen!", "Zuweisung fehlt",
    Symbol::Fehler};
const Meldung kBlIstGk = {"Die BL-Datei darf nicht die GK-Datei sein!", "Abbruch",
                          Symbol::Fehler};
const Meldung kLesefehler = {"Die GK-Datei konnte nicht vollständig gelesen werden!",
                             "Lesefehler", Symbol::Fehler};
const Meldung kSchreibfehler = {"Die BL-Datei konnte nicht vollständig geschrieben werden!",
                                "Schreibfehler", Symbol::Fehler};

LaufErgebnis Ergebnis(LaufStatus status, std::int64_t daten = 0, std::int64_t ungueltig = 0,
                      std::int64_t erste = 0) {
  LaufErgebnis e;
  e.status = status;
  e.datenzeilen = daten;
  e.ungueltige_zeilen = ungueltig;
  e.erste_ungueltige = erste;
  return e;
}

std::string Gk(int n, const std::string& x, const std::string& y) {
  return Formatiere("GK-Zeile=%d xwert=%s ywert=%s\n", n, x.c_str(), y.c_str());
}

std::string Bl(int n, const std::string& breite, const std::string& laenge) {
  return Formatiere("BL-Zeile=%d xwert=%s ywert=%s\n", n, breite.c_str(), laenge.c_str());
}

FeldSatz Satz(const std::string& format, int amin, int emax) {
  return {format, "", amin, emax, emax + 1, 0};
}

// The usual layout: Rechtswert in columns 0 to 11, Hochwert in 13 to 24.
std::vector<FeldSatz> Standard() { return {Satz("X", 0, 11), Satz("Y", 13, 24)}; }

// Rechtswert and Hochwert at columns 0 and 13, without line end.
std::string Werte(const std::string& x, const std::string& y) {
  std::string zeile = x;
  if (zeile.size() < 13) zeile.resize(13, ' ');
  return zeile + y;
}
std::string Z(const std::string& x, const std::string& y) { return Werte(x, y) + "\n"; }
// The same, filled with blanks to a piece of exactly 500 characters.
std::string Stueck500(const std::string& x, const std::string& y) {
  std::string zeile = Werte(x, y);
  zeile.resize(500, ' ');
  return zeile;
}

class Lauf : public EngineTest {
 protected:
  Lauf() { engine_.tabelle().ersetze(Standard()); }

  LaufErgebnis Starte(const std::string& gk, const Ellipsoid* ellipsoid = &kWGS84,
                      const std::string& bl = "") {
    gkpfad_ = gk;
    bl_ = bl.empty() ? blpfad_ : bl;
    return engine_.starte(gk, [this, ellipsoid] {
      ++austausch_;
      return LaufZiel{bl_, nullptr, ellipsoid};
    });
  }
  LaufErgebnis StarteMit(const std::string& inhalt, const Ellipsoid* ellipsoid = &kWGS84) {
    return Starte(GkDatei(inhalt), ellipsoid);
  }

  std::string BlDatei() { return LiesDatei(blpfad_); }
  std::string Pfade() { return "m_sIN=" + gkpfad_ + "\nm_sBL=" + bl_ + "\n"; }
  const std::vector<Meldung>& Meldungen() { return reporter_.meldungen; }

  std::string blpfad_ = ordner_ / "punkte.bl";
  std::string bl_;
  int austausch_ = 0;
};

// --- The whole road -----------------------------------------------------------------

TEST_F(Lauf, AnalysedFileIsConvertedLineByLine) {
  ASSERT_EQ(Analysiere("# Nr  Rechtswert   Hochwert\n"
                       "1001  3500000.000  5500000.000\n"
                       "1002  3456789.123  5567890.456\n"
                       "; Zone 4\n"
                       "1003  4468000.000  5322000.000\n"
                       "1004  2600000.000  5900000.000\n"),
            AnalyseErgebnis::Abgeschlossen);
  ASSERT_TRUE(engine_.tabelle().setze_format(1, "X"));
  ASSERT_TRUE(engine_.tabelle().setze_format(2, "Y"));
  const std::string gk = gkpfad_;
  NeuerLog();
  reporter_.meldungen.clear();

  EXPECT_EQ(Starte(gk, &kWGS84), Ergebnis(LaufStatus::Fertig, 4));
  EXPECT_EQ(austausch_, 1);
  EXPECT_EQ(BlDatei(),
            "8.998957 49.636715\n"
            "8.393153 50.245505\n"
            "11.569472 48.035309\n"
            "7.496594 53.222609\n");
  EXPECT_EQ(NeuerLog(), Pfade() + Gk(1, "3500000.000", "5500000.000") +
                            Bl(1, "49.636715", "8.998957") +
                            Gk(2, "3456789.123", "5567890.456") +
                            Bl(2, "50.245505", "8.393153") +
                            Gk(4, "4468000.000", "5322000.000") +
                            Bl(4, "48.035309", "11.569472") +
                            Gk(5, "2600000.000", "5900000.000") +
                            Bl(5, "53.222609", "7.496594"));
  EXPECT_TRUE(Meldungen().empty());
  // The run reads the table and changes nothing in it.
  EXPECT_EQ(engine_.tabelle().satz(1).format, "X");
  EXPECT_EQ(engine_.tabelle().feld_anzahl(), 3);
}

TEST_F(Lauf, EllipsoidDecidesTheResult) {
  const std::string gk = GkDatei(Z("3500000", "5500000") + Z("3456789.123", "5567890.456") +
                                 Z("4468000", "5322000") + Z("2600000", "5900000"));
  const struct {
    const char* name;
    const Ellipsoid* ellipsoid;
    std::string bl;
  } faelle[] = {
      {"WGS84", &kWGS84,
       "8.998957 49.636715\n8.393153 50.245505\n11.569472 48.035309\n7.496594 53.222609\n"},
      {"GRS80", &kGRS80,
       "8.998957 49.636715\n8.393153 50.245505\n11.569472 48.035309\n7.496594 53.222609\n"},
      {"none: Bessel", nullptr,
       "9.000000 49.637822\n8.394121 50.246685\n11.570838 48.036213\n7.497483 53.224127\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(Starte(gk, f.ellipsoid), Ergebnis(LaufStatus::Fertig, 4));
    // Each run writes the BL file anew.
    EXPECT_EQ(BlDatei(), f.bl);
  }
  EXPECT_TRUE(Meldungen().empty());
}

TEST_F(Lauf, CrLfLinesAndCtrlZReadLikeLfLines) {
  const std::string lf = Z("3500000", "5500000") + Z("500000", "5500000");
  EXPECT_EQ(StarteMit(lf), Ergebnis(LaufStatus::Fertig, 2));
  const std::string erwartet = BlDatei();
  EXPECT_EQ(erwartet, "8.998957 49.636715\n0.000242 49.636688\n");
  for (const std::string& inhalt :
       {Werte("3500000", "5500000") + "\r\n" + Werte("500000", "5500000") + "\r\n",
        lf + "\x1a" + Z("2600000", "5900000"),
        Werte("3500000", "5500000") + "\r\n" + Werte("500000", "5500000") + "\r\n\x1a\r\n"}) {
    SCOPED_TRACE(Sichtbar(inhalt));
    EXPECT_EQ(StarteMit(inhalt), Ergebnis(LaufStatus::Fertig, 2));
    EXPECT_EQ(BlDatei(), erwartet);
  }
  EXPECT_TRUE(Meldungen().empty());
}

TEST_F(Lauf, DosFileWithCrLfAndCtrlZ) {
  // A file as DOS programs write it: CR LF line ends and a Ctrl-Z at its end.
  const std::string gk = std::string(ZEKOMAT_TEST_DATA) + "/dos_punkte.pp";
  gkpfad_ = gk;
  ASSERT_EQ(engine_.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine_.tabelle().feld_liste(),
            (std::vector<FeldSatz>{{"", "1001", 1, 4, 5, 0},
                                   {"", "3500000.000", 7, 17, 18, 0},
                                   {"", "5500000.000", 20, 30, 31, 0},
                                   {"", "173.40", 34, 39, 40, 0}}));
  ASSERT_TRUE(engine_.tabelle().setze_format(1, "X"));
  ASSERT_TRUE(engine_.tabelle().setze_format(2, "Y"));
  NeuerLog();
  reporter_.meldungen.clear();

  EXPECT_EQ(Starte(gk, &kWGS84), Ergebnis(LaufStatus::Fertig, 4));
  EXPECT_EQ(BlDatei(),
            "8.998957 49.636715\n"
            "8.393153 50.245505\n"
            "11.569472 48.035309\n"
            "7.496594 53.222609\n");
  EXPECT_EQ(NeuerLog(), Pfade() + Gk(2, "3500000.000", "5500000.000") +
                            Bl(2, "49.636715", "8.998957") +
                            Gk(3, "3456789.123", "5567890.456") +
                            Bl(3, "50.245505", "8.393153") +
                            Gk(4, "4468000.000", "5322000.000") +
                            Bl(4, "48.035309", "11.569472") +
                            Gk(5, "2600000.000", "5900000.000") +
                            Bl(5, "53.222609", "7.496594"));
  EXPECT_TRUE(Meldungen().empty());
}

TEST_F(Lauf, LinesAcrossTheReadBlockBoundaryAreConvertedWhole) {
  engine_.tabelle().ersetze({Satz("X", 0, 6), Satz("Y", 13, 19)});
  EXPECT_EQ(StarteMit(test::CrLfUeberBlockgrenze(50000)), Ergebnis(LaufStatus::Fertig, 50000));
  std::string erwartet;
  for (int i = 0; i < 50000; ++i) erwartet += "8.998957 49.636715\n";
  EXPECT_TRUE(BlDatei() == erwartet) << "BL file of " << BlDatei().size() << " bytes";
  EXPECT_TRUE(Meldungen().empty());
}

// --- Line counter, comment lines, pieces ---------------------------------------------------

TEST_F(Lauf, LineCounterStartsAtZeroAndCountsCommentLines) {
  // Only "#" or ";" in column 0 makes a comment line; " #500000" is the
  // Rechtswert text of a data line and holds no number.
  EXPECT_EQ(StarteMit("# Nr Rechtswert Hochwert\n"
                      "; Zone 3\n" +
                      Z("3500000", "5500000") + "#" + Z("2600000", "5900000") +
                      Z(" #500000", "5500000") + Z("3456789.123", "5567890.456")),
            Ergebnis(LaufStatus::Fertig, 3, 1, 5));
  EXPECT_EQ(BlDatei(), "8.998957 49.636715\n* *\n8.393153 50.245505\n");
  EXPECT_EQ(Log(), Pfade() + Gk(2, "3500000", "5500000") + Bl(2, "49.636715", "8.998957") +
                       Gk(4, "#500000", "5500000") + Bl(4, "*", "*") +
                       Gk(5, "3456789.123", "5567890.456") + Bl(5, "50.245505", "8.393153"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Ungueltig(1, 5)});
}

TEST_F(Lauf, LongLinesAreReadInPiecesOf500) {
  // Piece 1 begins with "#": a comment. Piece 3 is the LF behind exactly
  // 500 characters: an empty data line. Piece 5 is the rest of a long line.
  // The last line has no LF.
  const std::string gk = Stueck500("3500000", "5500000") + "#3456789 5567890\n" +
                         Stueck500("3456789.123", "5567890.456") + "\n" +
                         Stueck500("4468000", "5322000") + Z("2600000", "5900000") +
                         Werte("3500000", "5500000");
  EXPECT_EQ(StarteMit(gk), Ergebnis(LaufStatus::Fertig, 6, 1, 4));
  EXPECT_EQ(BlDatei(),
            "8.998957 49.636715\n"
            "8.393153 50.245505\n"
            "* *\n"
            "11.569472 48.035309\n"
            "7.496594 53.222609\n"
            "8.998957 49.636715\n");
  EXPECT_EQ(Log(), Pfade() + Gk(0, "3500000", "5500000") + Bl(0, "49.636715", "8.998957") +
                       Gk(2, "3456789.123", "5567890.456") + Bl(2, "50.245505", "8.393153") +
                       Gk(3, "", "") + Bl(3, "*", "*") +
                       Gk(4, "4468000", "5322000") + Bl(4, "48.035309", "11.569472") +
                       Gk(5, "2600000", "5900000") + Bl(5, "53.222609", "7.496594") +
                       Gk(6, "3500000", "5500000") + Bl(6, "49.636715", "8.998957"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Ungueltig(1, 4)});
}

// --- Cutting the fields out ------------------------------------------------------------------

TEST_F(Lauf, FieldTextsEndWithTheLineAndAtTheLastColumn) {
  using namespace std::string_literals;
  // Hochwert in columns 0 to 11, Rechtswert in 13 to 40. On Bessel a point
  // on a central meridian has the longitude 3 times its zone.
  engine_.tabelle().ersetze({Satz("Y", 0, 11), Satz("X", 13, 40)});
  EXPECT_EQ(StarteMit("5500000      2500000\n"s  // the line ends inside X
                          "5500000\n"              // ... before X begins
                          "5500000     \n"         // ... right before X
                          "5500000      3500000\0" "99\n"  // a NUL ends the line
                          "\0" "5500000      3500000\n"    // an empty line
                          "5500000      5500000",          // no LF
                      nullptr),
            Ergebnis(LaufStatus::Fertig, 6, 3, 2));
  EXPECT_EQ(BlDatei(),
            "6.000000 49.637822\n"
            "* *\n"
            "* *\n"
            "9.000000 49.637822\n"
            "* *\n"
            "15.000000 49.637822\n");
  EXPECT_EQ(Log(), Pfade() + Gk(0, "2500000", "5500000") + Bl(0, "49.637822", "6.000000") +
                       Gk(1, "", "5500000") + Bl(1, "*", "*") +
                       Gk(2, "", "5500000") + Bl(2, "*", "*") +
                       Gk(3, "3500000", "5500000") + Bl(3, "49.637822", "9.000000") +
                       Gk(4, "", "") + Bl(4, "*", "*") +
                       Gk(5, "5500000", "5500000") + Bl(5, "49.637822", "15.000000"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Ungueltig(3, 2)});

  // A narrow field takes nothing behind its last column.
  engine_.tabelle().ersetze({Satz("Y", 0, 11), Satz("X", 13, 19)});
  reporter_.meldungen.clear();
  EXPECT_EQ(StarteMit("5500000      45000009999\n", nullptr), Ergebnis(LaufStatus::Fertig, 1));
  EXPECT_EQ(BlDatei(), "12.000000 49.637822\n");
  EXPECT_TRUE(Meldungen().empty());

  // A record whose first column lies behind its last one gives no text.
  engine_.tabelle().ersetze({Satz("Y", 0, 11), Satz("X", 19, 13)});
  EXPECT_EQ(StarteMit("5500000      4500000\n", nullptr), Ergebnis(LaufStatus::Fertig, 1, 1, 1));
  EXPECT_EQ(BlDatei(), "* *\n");
}

TEST_F(Lauf, WhiteSpaceInsideAFieldTextIsRemoved) {
  const std::string zeilen[] = {
      Z("3 500 000", "5 500 000"),
      Z("3\t500\t000", " 5500000"),
      Z("\v3500000\f", "5500000\t"),
      Werte("3500\r000", "5500000") + "\r\n",  // a lone CR stays in the line
  };
  std::string gk, log, bl;
  for (int n = 0; n < 4; ++n) {
    gk += zeilen[n];
    log += Gk(n, "3500000", "5500000") + Bl(n, "49.636715", "8.998957");
    bl += "8.998957 49.636715\n";
  }
  // Bytes from 0x80 on are no white space and stay in the text.
  gk += Z("3500000\xa0", "5500000");
  log += Gk(4, "3500000\xa0", "5500000") + Bl(4, "49.636715", "8.998957");
  bl += "8.998957 49.636715\n";
  EXPECT_EQ(StarteMit(gk), Ergebnis(LaufStatus::Fertig, 5));
  EXPECT_EQ(BlDatei(), bl);
  EXPECT_EQ(Log(), Pfade() + log);
  EXPECT_TRUE(Meldungen().empty());
}

TEST_F(Lauf, TextsLongerThanFifteenCharactersAreNotCut) {
  engine_.tabelle().ersetze({Satz("X", 0, 29), Satz("Y", 31, 60)});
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

  EXPECT_EQ(StarteMit(zeile1 + zeile2, nullptr), Ergebnis(LaufStatus::Fertig, 2));
  EXPECT_EQ(BlDatei(), "9.000000 49.637822\n37037039.541698 " + lat + "\n");
  EXPECT_EQ(Log(), Pfade() + Gk(0, x, y) + Bl(0, "49.637822", "9.000000") +
                       Gk(1, "12345678901234", "5500000") + Bl(1, lat, "37037039.541698"));
}

// --- Labels -------------------------------------------------------------------------------------

TEST_F(Lauf, LastRecordWithALabelWinsAndLabelsCompareExactly) {
  // Field 1 "2500000", field 2 "3500000", field 3 "0", field 4 "5500000".
  const std::string gk = GkDatei("2500000  3500000  0        5500000\n");
  const struct {
    std::vector<std::string> labels;
    const char* bl;
  } faelle[] = {
      {{"X", "X", "Y", ""}, "9.000000 0.000000\n"},
      {{"X", "", "Y", "Y"}, "6.000000 49.637822\n"},
      {{"", "X", "Y", "Y"}, "9.000000 49.637822\n"},
      {{"X", "X", "Y", "Y"}, "9.000000 49.637822\n"},
      {{"X", "", "Y", "X "}, "6.000000 0.000000\n"},
      {{"X", "", "Y", "x"}, "6.000000 0.000000\n"},
      {{"X", "y", "Y", "XX"}, "6.000000 0.000000\n"},
      {{"X", "", "Y", " Y"}, "6.000000 0.000000\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(testing::PrintToString(f.labels));
    engine_.tabelle().ersetze({Satz(f.labels[0], 0, 7), Satz(f.labels[1], 9, 16),
                               Satz(f.labels[2], 18, 25), Satz(f.labels[3], 27, 34)});
    EXPECT_EQ(Starte(gk, nullptr), Ergebnis(LaufStatus::Fertig, 1));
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
    engine_.tabelle().ersetze(saetze);
    SchreibeDatei(blpfad_, "alt\n");
    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(gk), Ergebnis(LaufStatus::ZuweisungFehlt));
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{kZuweisungFehlt});
    EXPECT_EQ(BlDatei(), "alt\n");
    EXPECT_EQ(NeuerLog(), "");
  }
  // Not even a GK file that cannot be opened is looked at.
  engine_.tabelle().ersetze({Satz("X", 0, 11)});
  reporter_.meldungen.clear();
  EXPECT_EQ(Starte(ordner_ / "fehlt.pp"), Ergebnis(LaufStatus::ZuweisungFehlt));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{kZuweisungFehlt});
  EXPECT_EQ(austausch_, 0);
  EXPECT_EQ(NeuerLog(), "");
}

TEST_F(Lauf, ColumnsOfTheAnalysedFileServeForAnotherFile) {
  ASSERT_EQ(Analysiere("1001 3500000 5500000\n1002 3456789 5567890\n", "a.pp"),
            AnalyseErgebnis::Abgeschlossen);
  ASSERT_TRUE(engine_.tabelle().setze_format(1, "X"));
  ASSERT_TRUE(engine_.tabelle().setze_format(2, "Y"));
  // This file would not pass an analysis; the run does not look.
  const std::string b = GkDatei("Nr.1 4500000x5500000\n", "b.pp");
  EXPECT_EQ(Starte(b, nullptr), Ergebnis(LaufStatus::Fertig, 1));
  EXPECT_EQ(BlDatei(), "12.000000 49.637822\n");
}

// --- Points without valid coordinates ----------------------------------------------------------

TEST_F(Lauf, PointsWithoutNumbersOrFiniteResultsAreMarked) {
  EXPECT_EQ(StarteMit("# Punkte\n" + Z("3500000", "5500000") + Z("", "5500000") +
                      Z("abc", "5500000") + "; dazwischen\n" + Z("inf", "5500000") +
                      Z("3500000", "nan") + Z("1e400", "5500000") + Z("3500000", "") +
                      Z("500000", "5500000") + "\n"),
            Ergebnis(LaufStatus::Fertig, 9, 7, 3));
  EXPECT_EQ(BlDatei(),
            "8.998957 49.636715\n* *\n* *\n* *\n* *\n* *\n* *\n0.000242 49.636688\n* *\n");
  EXPECT_EQ(Log(), Pfade() + Gk(1, "3500000", "5500000") + Bl(1, "49.636715", "8.998957") +
                       Gk(2, "", "5500000") + Bl(2, "*", "*") +
                       Gk(3, "abc", "5500000") + Bl(3, "*", "*") +
                       Gk(5, "inf", "5500000") + Bl(5, "*", "*") +
                       Gk(6, "3500000", "nan") + Bl(6, "*", "*") +
                       Gk(7, "1e400", "5500000") + Bl(7, "*", "*") +
                       Gk(8, "3500000", "") + Bl(8, "*", "*") +
                       Gk(9, "500000", "5500000") + Bl(9, "49.636688", "0.000242") +
                       Gk(10, "", "") + Bl(10, "*", "*"));
  // One warning, after the run, with the 1-based number of the first line.
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Ungueltig(7, 3)});
  ASSERT_EQ(reporter_.log_beim_melden.size(), 1u);
  EXPECT_EQ(reporter_.log_beim_melden[0], Log());
}

TEST_F(Lauf, NumbersAreReadFromTheLongestValidBeginning) {
  const struct {
    const char* x;
    const char* y;
    const char* bl;
  } faelle[] = {
      {"3500000,75", "5500000", "9.000000 49.637822\n"},
      {"3500000", "5500000,5", "9.000000 49.637822\n"},
      {"3.5e6", "55e5", "9.000000 49.637822\n"},
      {"+3500000", "5500000.", "9.000000 49.637822\n"},
      {"3500000abc", "5500000e", "9.000000 49.637822\n"},
      {"3500000", "0x1A", "9.000000 0.000000\n"},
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
    EXPECT_EQ(StarteMit(Z(f.x, f.y), nullptr),
              Ergebnis(LaufStatus::Fertig, 1, gueltig ? 0 : 1, gueltig ? 0 : 1));
    EXPECT_EQ(BlDatei(), f.bl);
    EXPECT_EQ(Meldungen(), gueltig ? std::vector<Meldung>{}
                                   : std::vector<Meldung>{Ungueltig(1, 1)});
  }
}

// --- Files that are empty or cannot be used ---------------------------------------------------------

TEST_F(Lauf, GkFileWithoutDataLinesGivesAnEmptyBlFile) {
  for (const std::string& inhalt :
       {std::string(), std::string("# nur\n; Kommentare"), std::string("\x1a") + Z("1", "2")}) {
    SCOPED_TRACE(Sichtbar(inhalt));
    SchreibeDatei(blpfad_, "alt\n");
    EXPECT_EQ(StarteMit(inhalt), Ergebnis(LaufStatus::Fertig, 0));
    EXPECT_TRUE(std::filesystem::exists(blpfad_));
    EXPECT_EQ(BlDatei(), "");
    EXPECT_EQ(NeuerLog(), Pfade());
  }
  EXPECT_TRUE(Meldungen().empty());
}

TEST_F(Lauf, GkFileThatCannotBeOpened) {
  const std::string ordner = ordner_.pfad().string();
  for (const std::string& pfad : {std::string(), ordner_ / "fehlt.pp", ordner}) {
    SCOPED_TRACE("path \"" + pfad + "\"");
    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(pfad), Ergebnis(LaufStatus::GkNichtGeoeffnet));
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{NichtEroeffnet()});
    EXPECT_EQ(NeuerLog(), "m_sIN=" + pfad + "\n");
  }
  EXPECT_EQ(austausch_, 0);
  EXPECT_FALSE(std::filesystem::exists(blpfad_));
}

TEST_F(Lauf, BlFileThatCannotBeOpened) {
  const std::string gk = GkDatei(Z("3500000", "5500000"));
  const std::string ordner = ordner_.pfad().string();
  for (const std::string& bl : {ordner_ / "fehlt/punkte.bl", ordner, std::string()}) {
    SCOPED_TRACE("BL path \"" + bl + "\"");
    reporter_.meldungen.clear();
    austausch_ = 0;
    if (bl.empty()) {
      // An empty BL path, handed over by the data exchange.
      EXPECT_EQ(engine_.starte(gk, [this] {
                  ++austausch_;
                  return LaufZiel{"", nullptr, &kWGS84};
                }),
                Ergebnis(LaufStatus::BlNichtGeoeffnet));
    } else {
      EXPECT_EQ(Starte(gk, &kWGS84, bl), Ergebnis(LaufStatus::BlNichtGeoeffnet));
    }
    EXPECT_EQ(austausch_, 1);
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{NichtEroeffnet()});
    EXPECT_EQ(NeuerLog(), "m_sIN=" + gk + "\nm_sBL=" + bl + "\n");
  }
  EXPECT_EQ(LiesDatei(gk), Z("3500000", "5500000"));
}

TEST_F(Lauf, BlFileThatIsTheGkFileIsNotTouched) {
  const std::string inhalt = Z("3500000", "5500000");
  const std::string gk = GkDatei(inhalt);
  const std::filesystem::path symlink = ordner_.pfad() / "verweis.bl";
  const std::filesystem::path hardlink = ordner_.pfad() / "zweiter-name.bl";
  std::filesystem::create_symlink(gk, symlink);
  std::filesystem::create_hard_link(gk, hardlink);
  for (const std::string& bl :
       {gk, (ordner_.pfad() / "." / "punkte.pp").string(),
        (ordner_.pfad() / "sub" / ".." / "punkte.pp").string(), symlink.string(),
        hardlink.string()}) {
    SCOPED_TRACE("BL path " + bl);
    std::filesystem::create_directories(ordner_.pfad() / "sub");
    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(gk, &kWGS84, bl), Ergebnis(LaufStatus::BlIstGk));
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{kBlIstGk});
    EXPECT_EQ(NeuerLog(), "m_sIN=" + gk + "\nm_sBL=" + bl + "\n");
    EXPECT_EQ(LiesDatei(gk), inhalt);
  }
}

TEST_F(Lauf, ReadErrorInTheGkFile) {
  if (LiesDatei("/proc/self/status").empty()) GTEST_SKIP() << "no /proc";
  // Reading /proc/self/mem from its start fails with an I/O error.
  EXPECT_EQ(Starte("/proc/self/mem"), Ergebnis(LaufStatus::Lesefehler));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{kLesefehler});
  EXPECT_EQ(Log(), Pfade());
  // A run that fails creates no BL file.
  EXPECT_FALSE(std::filesystem::exists(blpfad_));
}

// The BL file takes its place only when the run has completed: an existing
// one stays as it was when the run fails, and no temporary file is left.
TEST_F(Lauf, FailedRunLeavesTheBlFileAsItWas) {
  if (LiesDatei("/proc/self/status").empty()) GTEST_SKIP() << "no /proc";
  SchreibeDatei(blpfad_, "alt\n");
  EXPECT_EQ(Starte("/proc/self/mem").status, LaufStatus::Lesefehler);
  EXPECT_EQ(BlDatei(), "alt\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ordner_.pfad()),
                          std::filesystem::directory_iterator()),
            2) << "the BL file and the log alone";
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
  EXPECT_EQ(Starte(gk, &kWGS84, verweis).status, LaufStatus::Fertig);
  EXPECT_TRUE(fs::is_symlink(verweis));
  EXPECT_EQ(LiesDatei(ziel), "8.998957 49.636715\n");
}
#endif

TEST_F(Lauf, WriteErrorInTheBlFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // A few lines stay in the stream's buffer: the error shows when it closes.
  const LaufErgebnis klein = StarteMit(Z("3500000", "5500000") + Z("2600000", "5900000"));
  EXPECT_EQ(klein.status, LaufStatus::Fertig);
  reporter_.meldungen.clear();
  EXPECT_EQ(Starte(gkpfad_, &kWGS84, "/dev/full").status, LaufStatus::Schreibfehler);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{kSchreibfehler});

  // Over a megabyte of BL lines: the error shows during the run.
  std::string viel;
  for (int i = 0; i < 70000; ++i) viel += Z("3500000", "5500000");
  reporter_.meldungen.clear();
  SchreibeDatei(gkpfad_, viel);
  EXPECT_EQ(Starte(gkpfad_, &kWGS84, "/dev/full").status, LaufStatus::Schreibfehler);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{kSchreibfehler});
}

TEST_F(Lauf, WriteErrorTraceEndsWithTheLinesConverted) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(StarteMit(Z("3500000", "5500000")).status, LaufStatus::Fertig);
  NeuerLog();
  EXPECT_EQ(Starte(gkpfad_, &kWGS84, "/dev/full").status, LaufStatus::Schreibfehler);
  EXPECT_EQ(NeuerLog(), Pfade() + Gk(0, "3500000", "5500000") + Bl(0, "49.636715", "8.998957"));
}

// --- The BL stream of the caller, the line buffer --------------------------------------------------

TEST_F(Lauf, CallersStreamIsWrittenAndLeftOpen) {
  std::FILE* strom = std::tmpfile();
  ASSERT_NE(strom, nullptr);
  const std::string gk = GkDatei(Z("3500000", "5500000") + Z("2600000", "5900000"));
  gkpfad_ = gk;
  bl_ = "-";
  EXPECT_EQ(engine_.starte(gk, [strom] { return LaufZiel{"-", strom, &kWGS84}; }),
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

TEST_F(Lauf, RunLeavesItsLastLineInTheLineBuffer) {
  EXPECT_EQ(StarteMit(Z("3500000", "5500000") + "#a\n" + "5"), Ergebnis(LaufStatus::Fertig, 2, 1, 3));
  EXPECT_EQ(engine_.zeilenpuffer().zeile(), "5");
  EXPECT_EQ(std::string(engine_.zeilenpuffer().daten(), 22),
            std::string("5\0\n\0" "000      5500000\n\0", 22));
}

}  // namespace
}  // namespace zekomat
