// Column analysis ("Analyse"): the fields it finds, its messages, its trace
// lines, the bytes it sees in the line buffer behind short lines, and what it
// does to the field table.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file/engine.h"
#include "file/formatiere.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::EngineTest;
using test::LiesDatei;
using test::SchreibeDatei;

const char kErgebnis[] = "Ergebnis der Analyse";

Meldung Felder(int anzahl) {
  return {Formatiere("Die Punkteatei besteht aus %d Felder.", anzahl), kErgebnis,
          Symbol::Information};
}

Meldung KeinTrennzeichen(int feld, int von, int bis, int zeile) {
  return {Formatiere("Nach Feld%d von %d bis %d  steht in Zeile %d kein "
                     "Trennzeichen!\nAbbruch erfolgt!",
                     feld, von, bis, zeile),
          "Kein Trennzeichen", Symbol::Fehler};
}

Meldung TrennzeichenImFeld(int feld, int von, int bis, int zeile) {
  return {Formatiere("Innerhalb des Feldes%d von %d bis %d  steht in Zeile %d "
                     "ein Trennzeichen!",
                     feld, von, bis, zeile),
          "Trennzeichen im Feld", Symbol::Fehler};
}

Meldung Ueberlauf(int feld) {
  return {Formatiere("Größe des Feldes %d überschreitet die maximale Länge von 50!", feld),
          "Überlauf", Symbol::Fehler};
}

std::string Ana(int k, int amin, int emax, int tr) {
  return Formatiere("ANA feld_amin[%d]=%d feld_emax[%d]=%d feld_tr[%d]=%d\n", k, amin, k,
                    emax, k, tr);
}

std::string Feld(int i, int amin, int emax, int err, const std::string& text) {
  return Formatiere("Feld %d amin=%d emax=%d tr=%d err=%d feld[i]=%s\n", i, amin, emax,
                    emax + 1, err, text.c_str());
}

std::string Liste(int amin, int emax, const std::string& text) {
  return Formatiere("Liste amin=%d emax=%d tr=%d  feld=%s format=\n", amin, emax, emax + 1,
                    text.c_str());
}

FeldSatz Satz(const std::string& text, int amin, int emax, int err = 0,
              const std::string& format = "") {
  return {format, text, amin, emax, emax + 1, err};
}

// A table with assignments, as the column assignment leaves it; an analysis
// that does not complete must leave it exactly so.
std::vector<FeldSatz> AlteTabelle() {
  return {Satz("1001", 0, 3, 0, ""), Satz("3500000", 5, 11, 0, "X"),
          Satz("5500000", 13, 19, 0, "Y")};
}

class Analyse : public EngineTest {
 protected:
  void SetzeAlteTabelle() { engine_.tabelle().ersetze(AlteTabelle()); }
  std::vector<FeldSatz> Tabelle() { return engine_.tabelle().feld_liste(); }
  const std::vector<Meldung>& Meldungen() { return reporter_.meldungen; }
  std::string In() { return "m_sIN=" + gkpfad_ + "\n"; }
};

// --- Files that cannot be analysed ------------------------------------------------

TEST_F(Analyse, FileThatCannotBeOpenedChangesNothing) {
  const std::string ordner = ordner_.pfad().string();
  for (const std::string& pfad : {std::string(), ordner_ / "fehlt.pp", ordner}) {
    SCOPED_TRACE("path \"" + pfad + "\"");
    SetzeAlteTabelle();
    reporter_.meldungen.clear();
    EXPECT_EQ(engine_.analysiere(pfad), AnalyseErgebnis::NichtGeoeffnet);
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{NichtEroeffnet()});
    EXPECT_EQ(NeuerLog(), "m_sIN=" + pfad + "\n");
    EXPECT_EQ(Tabelle(), AlteTabelle());
  }
}

TEST_F(Analyse, ReadErrorLeavesTheTable) {
  if (LiesDatei("/proc/self/status").empty()) GTEST_SKIP() << "no /proc";
  SetzeAlteTabelle();
  // Reading /proc/self/mem from its start fails with an I/O error.
  EXPECT_NE(engine_.analysiere("/proc/self/mem"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen().size(), 1u);
  EXPECT_EQ(Tabelle(), AlteTabelle());
}

// --- Files without fields ------------------------------------------------------------

TEST_F(Analyse, FilesWithoutFieldsGiveAnEmptyTable) {
  const struct {
    const char* name;
    std::string inhalt;
    std::string ana;
  } faelle[] = {
      {"empty file", "", Ana(1, 999999, 0, 1)},
      {"comment lines only", "# Nr Rechtswert Hochwert\n; Ende\n#", Ana(1, 999999, 0, 1)},
      {"comment lines with CR LF", "# a\r\n;b\r\n", Ana(1, 999999, 0, 1)},
      {"only Ctrl-Z before the data", "\x1a" "1234 3500000\n", Ana(1, 999999, 0, 1)},
      // A blank line's LF is taken as the start of field 1 and gives an end
      // one column before it.
      {"one blank and LF", " \n", Ana(1, 1, 0, 1)},
      {"two blanks and LF", "  \n", Ana(1, 2, 1, 2)},
      {"tab and blank", "\t \n\t \n", Ana(1, 2, 1, 2)},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    SetzeAlteTabelle();
    reporter_.meldungen.clear();
    EXPECT_EQ(Analysiere(f.inhalt), AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(NeuerLog(), In() + f.ana);
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(0)});
    EXPECT_EQ(engine_.tabelle().feld_anzahl(), 0);
  }
}

// --- Well-formed files -----------------------------------------------------------------

TEST_F(Analyse, TwoOneDigitFields) {
  EXPECT_EQ(Analysiere("1 2\n3 4\n"), AnalyseErgebnis::Abgeschlossen);
  const std::string bis_zur_meldung = In() + Ana(1, 0, 0, 1) + Ana(2, 2, 2, 3) +
                                      Ana(3, 999999, 0, 1) + Feld(1, 0, 0, 0, "1") +
                                      Feld(2, 2, 2, 0, "2");
  EXPECT_EQ(Log(), bis_zur_meldung + Liste(0, 0, "1") + Liste(2, 2, "2"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(2)});
  // The "Liste" lines follow the result message.
  ASSERT_EQ(reporter_.log_beim_melden.size(), 1u);
  EXPECT_EQ(reporter_.log_beim_melden[0], bis_zur_meldung);
  EXPECT_EQ(Tabelle(), (std::vector<FeldSatz>{Satz("1", 0, 0), Satz("2", 2, 2)}));
}

TEST_F(Analyse, CommentedFileWithRealCoordinates) {
  EXPECT_EQ(Analysiere("# Nr  Rechtswert   Hochwert\n"
                       "1001  3500000.000  5500000.000\n"
                       "; Zwischenbemerkung\n"
                       "1002  3456789.123  5567890.456\n"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Log(), In() + Ana(1, 0, 3, 4) + Ana(2, 6, 16, 17) + Ana(3, 19, 29, 30) +
                       Ana(4, 999999, 0, 1) + Feld(1, 0, 3, 0, "1001") +
                       Feld(2, 6, 16, 0, "3500000.000") + Feld(3, 19, 29, 0, "5500000.000") +
                       Liste(0, 3, "1001") + Liste(6, 16, "3500000.000") +
                       Liste(19, 29, "5500000.000"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(3)});
}

TEST_F(Analyse, RightAlignedNumbersFormOneFieldAndKeepTheirLeadingBlanks) {
  EXPECT_EQ(Analysiere("   7 3500000.5\n"
                       "  12 3456789.12\n"
                       "1234 4468000\n"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(2)});
  EXPECT_EQ(Tabelle(), (std::vector<FeldSatz>{Satz("   7", 0, 3), Satz("3500000.5\n", 5, 14)}));
  EXPECT_EQ(Log(), In() + Ana(1, 0, 3, 4) + Ana(2, 5, 14, 15) + Ana(3, 999999, 0, 1) +
                       Feld(1, 0, 3, 0, "   7") + Feld(2, 5, 14, 0, "3500000.5\n") +
                       Liste(0, 3, "   7") + Liste(5, 14, "3500000.5\n"));
}

TEST_F(Analyse, LastLineWithoutLineFeedEndsItsFieldAtItsLastCharacter) {
  // The first data line ends inside field 2, so its text keeps the LF; the
  // separator column of field 2 holds the NUL of the last line.
  EXPECT_EQ(Analysiere("1 2\n3 456"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Log(), In() + Ana(1, 0, 0, 1) + Ana(2, 2, 4, 5) + Ana(3, 999999, 0, 1) +
                       Feld(1, 0, 0, 0, "1") + Feld(2, 2, 4, 0, "2\n") + Liste(0, 0, "1") +
                       Liste(2, 4, "2\n"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(2)});
}

TEST_F(Analyse, TwentyFieldsAtMostAndTheColumnsBehindAreNotExamined) {
  // 25 columns. Behind field 20 ("t") stands a column that line 2 splits
  // with a blank; were it examined, it would be flagged.
  const std::string vorne = "a b c d e f g h i j k l m n o p q r s t ";
  EXPECT_EQ(Analysiere(vorne + "uuu w x y\n" + vorne + "u u w x y\n"),
            AnalyseErgebnis::Abgeschlossen);
  std::string ana, feld, liste;
  std::vector<FeldSatz> saetze;
  for (int k = 1; k <= 20; ++k) {
    const int spalte = 2 * (k - 1);
    const std::string text(1, vorne[static_cast<std::size_t>(spalte)]);
    ana += Ana(k, spalte, spalte, spalte + 1);
    feld += Feld(k, spalte, spalte, 0, text);
    liste += Liste(spalte, spalte, text);
    saetze.push_back(Satz(text, spalte, spalte));
  }
  EXPECT_EQ(Log(), In() + ana + feld + liste);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(20)});
  ASSERT_EQ(engine_.tabelle().feld_anzahl(), 20);
  EXPECT_EQ(Tabelle(), saetze);
  EXPECT_EQ(engine_.tabelle().satz(19), Satz("t", 38, 38));
}

TEST_F(Analyse, FieldOfFiftyColumnsIsAcceptedAndFiftyOneOverflow) {
  const std::string fuenfzig(50, '5');
  EXPECT_EQ(Analysiere("1 " + fuenfzig + " 3\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(3)});
  EXPECT_EQ(engine_.tabelle().satz(1), Satz(fuenfzig, 2, 51));
  NeuerLog();

  SetzeAlteTabelle();
  reporter_.meldungen.clear();
  EXPECT_EQ(Analysiere("1 " + fuenfzig + "5 3\n"), AnalyseErgebnis::Abgebrochen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Ueberlauf(2)});
  // The field before the wide one has its trace line, the wide one has none.
  EXPECT_EQ(NeuerLog(), In() + Ana(1, 0, 0, 1) + Ana(2, 2, 52, 53) + Ana(3, 54, 54, 55) +
                            Ana(4, 999999, 0, 1) + Feld(1, 0, 0, 0, "1"));
  EXPECT_EQ(Tabelle(), AlteTabelle());
}

TEST_F(Analyse, CrLfFileAndCtrlZGiveTheSameAnalysisAsLf) {
  const std::string lf = "1234 3500000 5500000\n1235 3456789 5567890\n\n";
  EXPECT_EQ(Analysiere(lf, "lf.pp"), AnalyseErgebnis::Abgeschlossen);
  const std::string erwartet_log = NeuerLog().substr(In().size());
  const std::vector<FeldSatz> erwartet = Tabelle();
  ASSERT_EQ(erwartet.size(), 3u);

  const std::string varianten[] = {
      "1234 3500000 5500000\r\n1235 3456789 5567890\r\n\r\n",
      // Nothing behind a Ctrl-Z is read; here it would stop the analysis.
      lf + "\x1a" "12345678\n",
      "1234 3500000 5500000\r\n1235 3456789 5567890\r\n\r\n\x1a" "1\r\n",
  };
  for (const std::string& inhalt : varianten) {
    SCOPED_TRACE(Sichtbar(inhalt));
    reporter_.meldungen.clear();
    EXPECT_EQ(Analysiere(inhalt, "variante.pp"), AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(NeuerLog(), In() + erwartet_log);
    EXPECT_EQ(Tabelle(), erwartet);
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(3)});
  }
}

TEST_F(Analyse, FieldThatNoLineHasClosesTheSearch) {
  // Field 2's bounds start from field 1's separator column, so its trace
  // line shows that column as feld_emax when no line has a field 2.
  const struct {
    const char* name;
    std::string inhalt;
    std::string log;
    std::vector<FeldSatz> saetze;
  } faelle[] = {
      {"nothing behind field 1", "1 ", Ana(1, 0, 0, 1) + Ana(2, 999999, 1, 2) +
           Feld(1, 0, 0, 0, "1") + Liste(0, 0, "1"), {Satz("1", 0, 0)}},
      {"blanks behind a wider field 1", "1234  ", Ana(1, 0, 3, 4) + Ana(2, 999999, 4, 5) +
           Feld(1, 0, 3, 0, "1234") + Liste(0, 3, "1234"), {Satz("1234", 0, 3)}},
      {"a LF behind the blank starts no field 2", "1 \n1 \n", Ana(1, 0, 0, 1) +
           Ana(2, 2, 1, 2) + Feld(1, 0, 0, 0, "1") + Liste(0, 0, "1"), {Satz("1", 0, 0)}},
      {"the first data line ends before field 3: empty text", "1 2\n1 2 3\n",
       Ana(1, 0, 0, 1) + Ana(2, 2, 2, 3) + Ana(3, 4, 4, 5) + Ana(4, 999999, 0, 1) +
           Feld(1, 0, 0, 0, "1") + Feld(2, 2, 2, 0, "2") + Feld(3, 4, 4, 0, "") +
           Liste(0, 0, "1") + Liste(2, 2, "2") + Liste(4, 4, ""),
       {Satz("1", 0, 0), Satz("2", 2, 2), Satz("", 4, 4)}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    reporter_.meldungen.clear();
    EXPECT_EQ(Analysiere(f.inhalt), AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(NeuerLog(), In() + f.log);
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(static_cast<int>(f.saetze.size()))});
    EXPECT_EQ(Tabelle(), f.saetze);
  }
}

TEST_F(Analyse, FieldEndingInColumn499HasItsSeparatorInTheLastBufferByte) {
  // A line of exactly 500 characters: its NUL in column 500 is the separator
  // of field 2, and its LF is a line of its own, whose tests find the 500
  // characters' bytes behind its LF and NUL.
  std::string zeile = "1234";
  zeile.resize(490, ' ');
  zeile += "3500000000\n";
  ASSERT_EQ(zeile.size(), 501u);
  EXPECT_EQ(Analysiere(zeile + zeile), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Log(), In() + Ana(1, 0, 3, 4) + Ana(2, 490, 499, 500) + Ana(3, 999999, 0, 1) +
                       Feld(1, 0, 3, 0, "1234") + Feld(2, 490, 499, 0, "3500000000") +
                       Liste(0, 3, "1234") + Liste(490, 499, "3500000000"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(2)});
}

TEST_F(Analyse, CrLfSplitByTheReadBlockBoundaryIsOneLineEnd) {
  // Had the CR stayed in its line, field 2 would end one column further.
  const std::string inhalt = test::CrLfUeberBlockgrenze();
  ASSERT_EQ(inhalt.substr(1048575, 2), "\r\n");
  EXPECT_EQ(Analysiere(inhalt), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Log(), In() + Ana(1, 0, 6, 7) + Ana(2, 13, 19, 20) + Ana(3, 999999, 0, 1) +
                       Feld(1, 0, 6, 0, "3500000") + Feld(2, 13, 19, 0, "5500000") +
                       Liste(0, 6, "3500000") + Liste(13, 19, "5500000"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(2)});
}

// --- Separator errors ------------------------------------------------------------------

TEST_F(Analyse, OneValuePerLineHasNoSeparatorAfterField1) {
  SetzeAlteTabelle();
  EXPECT_EQ(Analysiere("3500000\n5500000\n"), AnalyseErgebnis::Abgebrochen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{KeinTrennzeichen(1, 1, 7, 1)});
  EXPECT_EQ(Log(), In() + Ana(1, 0, 6, 7));
  EXPECT_EQ(Tabelle(), AlteTabelle());
}

TEST_F(Analyse, LineNumbersCountFromOneWithCommentLinesAndLongLinePieces) {
  const std::string lang = "1 2" + std::string(497, ' ') + "3 4" + std::string(97, ' ') + "\n";
  ASSERT_EQ(lang.size(), 601u);
  const struct {
    const char* name;
    std::string inhalt;
    Meldung meldung;
  } faelle[] = {
      {"first line", "3500000\n", KeinTrennzeichen(1, 1, 7, 1)},
      {"comment at the top", "# Kopf\n3500000\n", KeinTrennzeichen(1, 1, 7, 2)},
      {"comment between", "1 2\n; c\n3\n", KeinTrennzeichen(1, 1, 1, 3)},
      {"comment only at column 0", "# a\n #\n", KeinTrennzeichen(1, 2, 2, 2)},
      {"a line of 600 characters counts twice", lang + "5 6\n7\n", KeinTrennzeichen(1, 1, 1, 4)},
      {"an empty data line alone", "\n", KeinTrennzeichen(1, 1, 1, 1)},
      {"CR LF lines count once", "1 2\r\n3 4\r\n5\r\n", KeinTrennzeichen(1, 1, 1, 3)},
      {"a lone CR is no line end", "1 2\r3 4\n5 6\n77 8\n", KeinTrennzeichen(1, 1, 2, 1)},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    SetzeAlteTabelle();
    reporter_.meldungen.clear();
    EXPECT_EQ(Analysiere(f.inhalt), AnalyseErgebnis::Abgebrochen);
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{f.meldung});
    EXPECT_EQ(Tabelle(), AlteTabelle());
  }
}

TEST_F(Analyse, BlankInsideAFieldFlagsItOnceAndTheAnalysisGoesOn) {
  EXPECT_EQ(Analysiere("1 12345 7\n"
                       "1 12 45 7\n"
                       "1 1 345 7\n"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(),
            (std::vector<Meldung>{
                TrennzeichenImFeld(2, 3, 7, 2),
                {"Die Punkteatei besteht aus 3 Felder.\nFeld 2 enthält ein "
                 "Trennzeichen.\nEs ist nur als Bemerkung geeignet!",
                 kErgebnis, Symbol::Fehler}}));
  // No "Liste" lines when a field is flagged; the flagged field stays.
  EXPECT_EQ(Log(), In() + Ana(1, 0, 0, 1) + Ana(2, 2, 6, 7) + Ana(3, 8, 8, 9) +
                       Ana(4, 999999, 0, 1) + Feld(1, 0, 0, 0, "1") +
                       Feld(2, 2, 6, 1, "12345") + Feld(3, 8, 8, 0, "7"));
  EXPECT_EQ(Tabelle(), (std::vector<FeldSatz>{Satz("1", 0, 0), Satz("12345", 2, 6, 1),
                                              Satz("7", 8, 8)}));
  // The inner-separator message came after the bounds line of field 2 and
  // before that of field 3.
  ASSERT_EQ(reporter_.log_beim_melden.size(), 2u);
  EXPECT_EQ(reporter_.log_beim_melden[0], In() + Ana(1, 0, 0, 1) + Ana(2, 2, 6, 7));
}

TEST_F(Analyse, LineEndRightBehindTheFieldHidesTheBlankInside) {
  // Field 2 ends the line: its separator column holds the LF, and a field 2
  // or later with a LF there is not flagged.
  EXPECT_EQ(Analysiere("1 12345\n1 12 45\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(2)});
  EXPECT_EQ(Log(), In() + Ana(1, 0, 0, 1) + Ana(2, 2, 6, 7) + Ana(3, 999999, 0, 1) +
                       Feld(1, 0, 0, 0, "1") + Feld(2, 2, 6, 0, "12345") +
                       Liste(0, 0, "1") + Liste(2, 6, "12345"));
}

TEST_F(Analyse, SeveralFlaggedFieldsAreListed) {
  EXPECT_EQ(Analysiere("1 12345 12345 9 12345 8\n"
                       "1 12 45 12 45 9 12 45 8\n"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(),
            (std::vector<Meldung>{
                TrennzeichenImFeld(2, 3, 7, 2), TrennzeichenImFeld(3, 9, 13, 2),
                TrennzeichenImFeld(5, 17, 21, 2),
                {"Die Punkteatei besteht aus 6 Felder.\nDie Felder 2, 3, 5 enthalten "
                 "Trennzeichen.\nSie sind nur als Bemerkung geeignet!",
                 kErgebnis, Symbol::Fehler}}));
  EXPECT_EQ(engine_.tabelle().feld_anzahl(), 6);
}

TEST_F(Analyse, TabIsOneColumnAndDoesNotLineUpWithBlanks) {
  // Field 2 spans columns 3 to 9 over both lines. In line 1 the columns
  // behind its NUL still hold "4 5" of line 2 from the pass before, so
  // field 2 holds a blank there; field 3's text in line 1 is the "5" that
  // line 2 left in the line buffer.
  EXPECT_EQ(Analysiere("12\t34 5\n"
                       "12      34 5\n"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(),
            (std::vector<Meldung>{
                TrennzeichenImFeld(2, 4, 10, 1),
                {"Die Punkteatei besteht aus 3 Felder.\nFeld 2 enthält ein "
                 "Trennzeichen.\nEs ist nur als Bemerkung geeignet!",
                 kErgebnis, Symbol::Fehler}}));
  EXPECT_EQ(Log(), In() + Ana(1, 0, 1, 2) + Ana(2, 3, 9, 10) + Ana(3, 11, 11, 12) +
                       Ana(4, 999999, 0, 1) + Feld(1, 0, 1, 0, "12") +
                       Feld(2, 3, 9, 1, "34 5\n") + Feld(3, 11, 11, 0, "5"));
}

// --- Bytes behind the line's NUL ---------------------------------------------------------

TEST_F(Analyse, EmptyLastLinePassesOnWhatThePreviousLineLeft) {
  // The empty line's separator tests look behind its LF and NUL and find
  // the blanks and digits of the data line before it.
  EXPECT_EQ(Analysiere("1234 3500000 5500000\n"
                       "1235 3456789 5567890\n"
                       "\n"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(3)});
  EXPECT_EQ(Log(), In() + Ana(1, 0, 3, 4) + Ana(2, 5, 11, 12) + Ana(3, 13, 19, 20) +
                       Ana(4, 999999, 0, 1) + Feld(1, 0, 3, 0, "1234") +
                       Feld(2, 5, 11, 0, "3500000") + Feld(3, 13, 19, 0, "5500000") +
                       Liste(0, 3, "1234") + Liste(5, 11, "3500000") +
                       Liste(13, 19, "5500000"));
}

TEST_F(Analyse, EmptyLastLineFailsWhenAnEarlierLineLeftNuls) {
  // The same data, but a comment line of NUL bytes stands before the empty
  // line: it leaves a NUL in field 1's separator column.
  SetzeAlteTabelle();
  EXPECT_EQ(Analysiere("1234 3500000 5500000\n"
                       "1235 3456789 5567890\n"
                       "#" + std::string(24, '\0') + "\n"
                       "\n"),
            AnalyseErgebnis::Abgebrochen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{KeinTrennzeichen(1, 1, 4, 4)});
  EXPECT_EQ(Log(), In() + Ana(1, 0, 3, 4));
  EXPECT_EQ(Tabelle(), AlteTabelle());
}

TEST_F(Analyse, ShortLineBeforeField2PassesOnlyOnLeftSeparators) {
  // Line 3 ends before field 2 (columns 2 and 3). Field 2's separator column
  // 4 then holds what the line before it left there: the comment line in
  // between decides.
  const struct {
    const char* name;
    std::string kommentar;
    std::vector<Meldung> meldungen;
  } faelle[] = {
      {"comment too short: line 1's blank stays", "#x\n", {Felder(3)}},
      {"comment leaves its NUL", "#xx\n", {Felder(3)}},
      {"comment leaves its LF", "#xxx\n", {Felder(3)}},
      {"comment leaves a blank", "#xxx \n", {Felder(3)}},
      {"comment leaves a tab", "#xxx\t\n", {Felder(3)}},
      {"comment leaves a letter", "#xxxxxxx\n", {KeinTrennzeichen(2, 3, 4, 3)}},
      {"comment leaves a digit", ";2222222\n", {KeinTrennzeichen(2, 3, 4, 3)}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    SetzeAlteTabelle();
    reporter_.meldungen.clear();
    const AnalyseErgebnis ergebnis = Analysiere("1 22 3\n" + f.kommentar + "1 \n");
    EXPECT_EQ(Meldungen(), f.meldungen);
    if (f.meldungen[0] == Felder(3)) {
      EXPECT_EQ(ergebnis, AnalyseErgebnis::Abgeschlossen);
      EXPECT_EQ(Tabelle(), (std::vector<FeldSatz>{Satz("1", 0, 0), Satz("22", 2, 3),
                                                  Satz("3", 5, 5)}));
    } else {
      EXPECT_EQ(ergebnis, AnalyseErgebnis::Abgebrochen);
      EXPECT_EQ(Tabelle(), AlteTabelle());
    }
  }
}

TEST_F(Analyse, LineEndShowsFields1And2ButNotTheLaterOnes) {
  // Line 3 ends (LF, NUL) where field 2 begins; behind that, the comment
  // line left a blank and an "x" inside field 2's columns. The LF shows
  // field 2, so the blank counts as a separator inside it.
  EXPECT_EQ(Analysiere("1 22222 3\n"
                       "#xxx x  y\n"
                       "1 \n"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(),
            (std::vector<Meldung>{
                TrennzeichenImFeld(2, 3, 7, 3),
                {"Die Punkteatei besteht aus 3 Felder.\nFeld 2 enthält ein "
                 "Trennzeichen.\nEs ist nur als Bemerkung geeignet!",
                 kErgebnis, Symbol::Fehler}}));

  // The same for field 3: LF and NUL do not show it, the field begins at
  // the "x" and nothing but blanks follows, so nothing is flagged.
  reporter_.meldungen.clear();
  EXPECT_EQ(Analysiere("1 22222 33333 4\n"
                       "#xxxxxxxxx x  \n"
                       "1 22222 \n"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(4)});
  EXPECT_EQ(Tabelle(), (std::vector<FeldSatz>{Satz("1", 0, 0), Satz("22222", 2, 6),
                                              Satz("33333", 8, 12), Satz("4", 14, 14)}));
}

TEST_F(Analyse, LineBufferKeepsTheBytesOfEarlierFiles) {
  // After an analysis the buffer holds the second data line (the field
  // texts are read up to it). A later file with shorter lines overwrites
  // only its own bytes and its NUL.
  EXPECT_EQ(Analysiere("1234 3500000 5500000\n1235 3456789 5567890\n#c\n", "a.pp"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(std::string(engine_.zeilenpuffer().daten(), 23),
            std::string("1235 3456789 5567890\n\0\0", 23));
  EXPECT_EQ(Analysiere("1 2\n", "b.pp"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine_.zeilenpuffer().zeile(), "1 2\n");
  EXPECT_EQ(std::string(engine_.zeilenpuffer().daten(), 23),
            std::string("1 2\n\0" "3456789 5567890\n\0\0", 23));
}

// --- Field table lifecycle -----------------------------------------------------------------

TEST_F(Analyse, StoppedAnalysisLeavesTableAndAssignments) {
  const std::string fehlt = ordner_ / "fehlt.pp";
  const struct {
    const char* name;
    std::string inhalt;
  } faelle[] = {
      {"no separator", "1234 3500000 5500000\n1235 3456789\n12345678\n"},
      {"no separator after field 3", "1 2 3 45\n1 2 333\n"},
      {"overflow", "1 " + std::string(60, '9') + "\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    SetzeAlteTabelle();
    EXPECT_EQ(Analysiere(f.inhalt), AnalyseErgebnis::Abgebrochen);
    EXPECT_EQ(Tabelle(), AlteTabelle());
  }
  EXPECT_EQ(engine_.analysiere(fehlt), AnalyseErgebnis::NichtGeoeffnet);
  EXPECT_EQ(Tabelle(), AlteTabelle());
}

TEST_F(Analyse, CompletedAnalysisReplacesTableAndClearsAssignments) {
  const std::string inhalt = "1001 3500000 5500000\n1002 3456789 5567890\n";
  EXPECT_EQ(Analysiere(inhalt), AnalyseErgebnis::Abgeschlossen);
  const std::string erster_log = NeuerLog();
  const std::vector<FeldSatz> erwartet = {Satz("1001", 0, 3), Satz("3500000", 5, 11),
                                          Satz("5500000", 13, 19)};
  EXPECT_EQ(Tabelle(), erwartet);

  ASSERT_TRUE(engine_.tabelle().setze_format(1, "X"));
  ASSERT_TRUE(engine_.tabelle().setze_format(2, "Y"));
  EXPECT_FALSE(engine_.tabelle().setze_format(3, "X"));

  // The same file again: the same table, the same trace, no assignment left.
  EXPECT_EQ(Analysiere(inhalt), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Tabelle(), erwartet);
  EXPECT_EQ(NeuerLog(), erster_log);
  EXPECT_EQ(Meldungen(), (std::vector<Meldung>{Felder(3), Felder(3)}));

  // A file without fields gives an empty table.
  ASSERT_TRUE(engine_.tabelle().setze_format(1, "X"));
  EXPECT_EQ(Analysiere("# nichts\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine_.tabelle().feld_anzahl(), 0);
}

}  // namespace
}  // namespace zekomat
