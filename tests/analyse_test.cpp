// Column analysis ("Analyse"): the fields it finds, its messages, its trace
// lines, the lines it passes over, the proposal of the Rechtswert and
// Hochwert fields, and what it does to the field table.
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "meldung/formatiere.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::Dateiende;
using test::EngineTest;
using test::Felder;
using test::GkNichtEroeffnet;
using test::KeinTrennzeichen;
using test::LiesDatei;
using test::SchreibeDatei;
using test::Ueberlauf;

// Title shared by the result messages that the tests spell out in full. The plain result for n
// fields comes from Felder(n), so this constant serves texts with something added, such as flagged
// or preassigned fields.
const char kErgebnis[] = "Ergebnis der Analyse";

// von and bis count columns from 1, whereas the trace lines count them from 0: a field traced with
// amin=2 and emax=6 is reported as "von 3 bis 7". zeile counts from 1 too. The two blanks before
// "steht" belong to the text, as messages are compared whole.
Meldung TrennzeichenImFeld(int feld, int von, int bis, int zeile) {
  return {Formatiere("Innerhalb des Feldes%d von %d bis %d  steht in Zeile %d "
                     "ein Trennzeichen!",
                     feld, von, bis, zeile),
          "Trennzeichen im Feld", Symbol::Fehler};
}

// The separator column is passed in, although it is emax + 1 in every expectation here, so that
// each expected line shows its three numbers. The line that closes the search also has this form:
// Ana(3, 999999, 0, 1) says that no line of the file holds a field 3.
std::string Ana(int k, int amin, int emax, int tr) {
  return Formatiere("ANA feld_amin[%d]=%d feld_emax[%d]=%d feld_tr[%d]=%d\n", k, amin, k,
                    emax, k, tr);
}

// err is 1 for a field with a separator inside it and 0 otherwise. The text is inserted as it was
// cut from the first data line, so a text that ends in LF makes the trace line break twice.
std::string Feld(int i, int amin, int emax, int err, const std::string& text) {
  return Formatiere("Feld %d amin=%d emax=%d tr=%d err=%d feld[i]=%s\n", i, amin, emax,
                    emax + 1, err, text.c_str());
}

// The part behind "format=" is fixed as empty here, which fits tables without assignments. A test
// with labelled fields has to look for its line itself, as the one for preassigned fields does
// with "format=X".
std::string Liste(int amin, int emax, const std::string& text) {
  return Formatiere("Liste amin=%d emax=%d tr=%d  feld=%s format=\n", amin, emax, emax + 1,
                    text.c_str());
}

// Builds the record expected for one field. The separator column follows from emax, and the label
// from the format text: "X" for Rechtswert, "Y" for Hochwert, empty for none. Some calls pass 0 or
// 1 for luecke, which convert to false and true.
FeldSatz Satz(const std::string& text, int amin, int emax, bool luecke = false,
              const std::string& format = "") {
  return {KennzeichenDes(format), text, amin, emax, emax + 1, luecke, ""};
}

// A table with assignments, as the column assignment leaves it; an analysis
// that does not complete must leave it exactly so.
std::vector<FeldSatz> AlteTabelle() {
  // The labels matter as much as the columns: an analysis that stopped halfway but had already
  // cleared the assignments would differ from this table in its second and third record.
  return {Satz("1001", 0, 3, 0, ""), Satz("3500000", 5, 11, 0, "X"),
          Satz("5500000", 13, 19, 0, "Y")};
}

// Fixture of the analysis tests. A test writes its content to a file and analyses it through
// Analysiere, then compares three results: the messages the reporter collected, the trace in the
// log and the field table. Messages and log pile up within a test, so loops clear the first and
// read the second with NeuerLog.
class Analyse : public EngineTest {
 protected:
  // The table is stored together with a file name, so a test can tell apart the two things a
  // failed analysis does: the records stay, but gk_datei() becomes empty.
  void SetzeAlteTabelle() { engine_.tabelle().ersetze(AlteTabelle(), ordner_ / "alt.pp"); }
  // Returns a copy, which lets a test keep the table of one analysis and compare it with that of a
  // later one.
  std::vector<FeldSatz> Tabelle() { return engine_.tabelle().feld_liste(); }
  // A reference to the reporter's own list: it holds everything reported since the last clear(),
  // over several analyses if nobody clears it in between.
  const std::vector<Meldung>& Meldungen() { return reporter_.meldungen; }
  // First trace line of an analysis. gkpfad_ is the path of the file analysed last through
  // Analysiere, so call this after the analysis, not before it, when file names change within a
  // test.
  std::string In() { return "m_sIN=" + gkpfad_ + "\n"; }
};

// --- Files that cannot be analysed ------------------------------------------------

TEST_F(Analyse, FileThatCannotBeOpenedChangesNothingButSaysWhy) {
  // Three ways to fail before a single line is read: no name, a name without a file, and a
  // directory. The reasons for the last two are derived from errno values, so the expectation
  // doesn't depend on the wording of the system.
  const struct {
    std::string pfad;
    std::string grund;
  } faelle[] = {
      {"", "kein Dateiname angegeben"},
      {ordner_ / "fehlt.pp", Fehlergrund(ENOENT)},
      {ordner_.pfad().string(), Fehlergrund(EISDIR)},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE("path \"" + f.pfad + "\"");
    SetzeAlteTabelle();
    reporter_.meldungen.clear();
    EXPECT_EQ(engine_.analysiere(f.pfad), AnalyseErgebnis::NichtGeoeffnet);
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{GkNichtEroeffnet(f.pfad, f.grund)});
    // The path is traced before the file is opened, hence this one line and no "ANA" line after
    // it. NeuerLog gives just what was added since its last call, so each round sees its own
    // trace.
    EXPECT_EQ(NeuerLog(), "m_sIN=" + f.pfad + "\n");
    EXPECT_EQ(Tabelle(), AlteTabelle());
    EXPECT_EQ(engine_.tabelle().gk_datei(), "") << "no run may use the old table";
  }
}

TEST_F(Analyse, ReadErrorLeavesTheTable) {
  // The test needs a file that opens but can't be read, which /proc offers; elsewhere it is
  // skipped rather than failed.
  if (!test::MitProc()) GTEST_SKIP() << "no /proc of Linux";
  SetzeAlteTabelle();
  // Reading /proc/self/mem from its start fails with an I/O error.
  EXPECT_NE(engine_.analysiere("/proc/self/mem"), AnalyseErgebnis::Abgeschlossen);
  // Exactly one message: the error must be reported, and no result message may follow it. The
  // check of the return value above leaves open which of the incomplete results comes back.
  EXPECT_EQ(Meldungen().size(), 1u);
  EXPECT_EQ(Tabelle(), AlteTabelle());
}

// --- Files without fields ------------------------------------------------------------

TEST_F(Analyse, FilesWithoutDataLinesGiveAnEmptyTable) {
  // The comment line of 600 characters is longer than a line is read; if its rest counted as a
  // line of its own, the x's would be data and give a field. The literal with Ctrl-Z is split
  // after \x1a because a hex escape takes in all hex digits that follow it, here "1234".
  const struct {
    const char* name;
    std::string inhalt;
    std::vector<Meldung> meldungen;
  } faelle[] = {
      {"empty file", "", {Felder(0)}},
      {"comment lines only", "# Nr Rechtswert Hochwert\n; Ende\n#", {Felder(0)}},
      {"comment lines with CR LF", "# a\r\n;b\r\n", {Felder(0)}},
      {"empty lines", "\n\n\r\n", {Felder(0)}},
      {"blanks, tabs and CRs", " \n  \n\t \n\t\r\r\n \r", {Felder(0)}},
      {"a comment line of 600 characters", "#" + std::string(600, 'x') + "\n", {Felder(0)}},
      {"only Ctrl-Z before the data", "\x1a" "1234 3500000\n", {Dateiende(1), Felder(0)}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    SetzeAlteTabelle();
    reporter_.meldungen.clear();
    EXPECT_EQ(Analysiere(f.inhalt), AnalyseErgebnis::Abgeschlossen);
    // The search for field 1 finds nothing and closes at once, so its bounds line is the whole
    // trace: no "Feld" and no "Liste" lines.
    EXPECT_EQ(NeuerLog(), In() + Ana(1, 999999, 0, 1));
    EXPECT_EQ(Meldungen(), f.meldungen);
    // An empty result is still a completed analysis. It replaces the old table with an empty one
    // and records the file name, unlike a failed analysis, which keeps the records and drops the
    // name.
    EXPECT_EQ(engine_.tabelle().feld_anzahl(), 0);
    EXPECT_EQ(engine_.tabelle().gk_datei(), gkpfad_);
  }
}

// --- Well-formed files -----------------------------------------------------------------

TEST_F(Analyse, TwoOneDigitFields) {
  EXPECT_EQ(Analysiere("1 2\n3 4\n"), AnalyseErgebnis::Abgeschlossen);
  // The order of the trace: the bounds of all fields first, with the line for field 3 that closes
  // the search, then one "Feld" line for each field found. Field 2 has its separator in column 3,
  // where both lines hold their LF.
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
  // The comment lines take no part in the bounds, though the first is full of words and blanks.
  // "3500000.000" has 11 characters from column 6, so it ends in column 16. The texts of the
  // fields come from the first data line, here the one of point 1001.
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
  // Bounds are taken over all lines. The numbers of field 1 start in columns 3, 2 and 0, which
  // gives 0 to 3, so the first text is "   7" with its blanks. Field 2 ends in column 14 because
  // of "3456789.12"; the first line has its LF there, so the LF becomes part of the text.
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
  // separator column of field 2 lies behind the last line.
  EXPECT_EQ(Analysiere("1 2\n3 456"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Log(), In() + Ana(1, 0, 0, 1) + Ana(2, 2, 4, 5) + Ana(3, 999999, 0, 1) +
                       Feld(1, 0, 0, 0, "1") + Feld(2, 2, 4, 0, "2\n") + Liste(0, 0, "1") +
                       Liste(2, 4, "2\n"));
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(2)});
}

TEST_F(Analyse, TwentyFieldsAtMostAndTheColumnsBehindAreNotExamined) {
  // 25 columns. Behind field 20 ("0") stands a column that line 2 splits
  // with a blank; were it examined, it would be flagged.
  const std::string vorne = "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 ";
  EXPECT_EQ(Analysiere(vorne + "uuu w x y\n" + vorne + "u u w x y\n"),
            AnalyseErgebnis::Abgeschlossen);
  std::string ana, feld, liste;
  std::vector<FeldSatz> saetze;
  // Field k stands in column 2 * (k - 1), one character wide: field 1 in column 0, field 20 in
  // column 38.
  for (int k = 1; k <= 20; ++k) {
    const int spalte = 2 * (k - 1);
    const std::string text(1, vorne[static_cast<std::size_t>(spalte)]);
    ana += Ana(k, spalte, spalte, spalte + 1);
    feld += Feld(k, spalte, spalte, 0, text);
    liste += Liste(spalte, spalte, text);
    saetze.push_back(Satz(text, spalte, spalte));
  }
  // No bounds line with 999999 here: the search ends because 20 fields are reached, not because a
  // field was missing.
  EXPECT_EQ(Log(), In() + ana + feld + liste);
  // It says that there is more than it takes.
  Meldung zwanzig = Felder(20);
  zwanzig.text += "\nNur die ersten 20 Felder werden verwendet.";
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{zwanzig});
  ASSERT_EQ(engine_.tabelle().feld_anzahl(), 20);
  EXPECT_EQ(Tabelle(), saetze);
  EXPECT_EQ(engine_.tabelle().satz(19), Satz("0", 38, 38));
}

TEST_F(Analyse, FieldOfFiftyColumnsIsAcceptedAndFiftyOneOverflow) {
  // Fifty digits from column 2 end in column 51, the widest field that is accepted.
  const std::string fuenfzig(50, '5');
  EXPECT_EQ(Analysiere("1 " + fuenfzig + " 3\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(3)});
  EXPECT_EQ(engine_.tabelle().satz(1), Satz(fuenfzig, 2, 51));
  // Discards the trace of the first analysis, so that the comparison further down sees the second
  // one alone.
  NeuerLog();

  SetzeAlteTabelle();
  reporter_.meldungen.clear();
  // The second line keeps runs of blanks from reading the file instead.
  EXPECT_EQ(Analysiere("1 " + fuenfzig + "5 3\n1 2\n"), AnalyseErgebnis::Fehlgeschlagen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Ueberlauf(2)});
  // The field before the wide one has its trace line, the wide one has none.
  EXPECT_EQ(NeuerLog(), In() + Ana(1, 0, 0, 1) + Ana(2, 2, 52, 53) + Ana(3, 54, 54, 55) +
                            Ana(4, 999999, 0, 1) + Feld(1, 0, 0, 0, "1"));
  EXPECT_EQ(Tabelle(), AlteTabelle());
}

TEST_F(Analyse, CrLfCrAndCtrlZGiveTheSameAnalysisAsLf) {
  const std::string lf = "1234 3500000 5500000\n1235 3456789 5567890\n\n";
  EXPECT_EQ(Analysiere(lf, "lf.pp"), AnalyseErgebnis::Abgeschlossen);
  // Cuts off the first line, which contains the path. The variants are written to another file,
  // and what remains must be the same for all of them.
  const std::string erwartet_log = NeuerLog().substr(In().size());
  const std::vector<FeldSatz> erwartet = Tabelle();
  ASSERT_EQ(erwartet.size(), 3u);

  // The number in Dateiende is the line in which the Ctrl-Z stands: 4 when it follows the three
  // lines of the LF text, 2 when it stands at the end of the second data line. That message comes
  // before the result message.
  const struct {
    const char* name;
    std::string inhalt;
    std::vector<Meldung> meldungen;
  } varianten[] = {
      {"CR LF", "1234 3500000 5500000\r\n1235 3456789 5567890\r\n\r\n", {Felder(3)}},
      {"CR alone", "1234 3500000 5500000\r1235 3456789 5567890\r\r", {Felder(3)}},
      {"CR alone, no line end at the end", "1234 3500000 5500000\r1235 3456789 5567890",
       {Felder(3)}},
      // Nothing behind a Ctrl-Z is read; here it would stop the analysis.
      {"Ctrl-Z before a line", lf + "\x1a" "12345678\n", {Dateiende(4), Felder(3)}},
      {"Ctrl-Z inside a line", "1234 3500000 5500000\n1235 3456789 5567890\x1a" "1\n",
       {Dateiende(2), Felder(3)}},
      {"Ctrl-Z with CR LF", "1234 3500000 5500000\r\n1235 3456789 5567890\r\n\r\n\x1a" "1\r\n",
       {Dateiende(4), Felder(3)}},
      // What old editors put behind the end of a text says nothing.
      {"Ctrl-Z with only line ends, blanks and Ctrl-Z behind it",
       lf + "\x1a\r\n \t\n\x1a\x1a", {Felder(3)}},
  };
  for (const auto& v : varianten) {
    SCOPED_TRACE(v.name);
    reporter_.meldungen.clear();
    EXPECT_EQ(Analysiere(v.inhalt, "variante.pp"), AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(NeuerLog(), In() + erwartet_log);
    EXPECT_EQ(Tabelle(), erwartet);
    EXPECT_EQ(Meldungen(), v.meldungen);
  }
}

TEST_F(Analyse, FieldThatNoLineHasClosesTheSearch) {
  // Field 2's bounds start from field 1's separator column, so its trace
  // line shows that column as feld_emax when no line has a field 2.
  const struct {
    // In the case with a LF behind the blank, field 2 gets amin=2 from the column of the LF but
    // keeps emax=1. A start behind its end means no field, so the search closes there just as it
    // does with 999999. In the last case the first line has its LF in column 3, so nothing is left
    // for the text of field 3 in column 4.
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

TEST_F(Analyse, LinesAreReadUpTo499CharactersAndTheRestIsPassedOver) {
  // A line of 499 characters ends field 2 in column 498 with its LF behind
  // it; a longer line is read as its first 499 characters and an LF, so the
  // digits behind them make no field of their own and no field wider.
  std::string zeile = "1234";
  // 489 characters filled up with blanks plus 10 digits make 499, so the digits take columns 489
  // to 498.
  zeile.resize(489, ' ');
  zeile += "3500000000";
  ASSERT_EQ(zeile.size(), 499u);
  const std::string erwartet_log = Ana(1, 0, 3, 4) + Ana(2, 489, 498, 499) +
                                   Ana(3, 999999, 0, 1) + Feld(1, 0, 3, 0, "1234") +
                                   Feld(2, 489, 498, 0, "3500000000") +
                                   Liste(0, 3, "1234") + Liste(489, 498, "3500000000");
  // The second line is as long as the limit, one character longer, and far longer. Without the
  // limit, the extra "9" would widen field 2 to column 499, and "77 88" would add a further field;
  // all three must give the same trace.
  for (const std::string& zweite : {zeile, zeile + "9", zeile + "77 88" + std::string(5000, '9')}) {
    SCOPED_TRACE(zweite.size());
    reporter_.meldungen.clear();
    EXPECT_EQ(Analysiere(zeile + "\n" + zweite + "\n"), AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(NeuerLog(), In() + erwartet_log);
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(2)});
  }
}

TEST_F(Analyse, CrLfSplitByTheReadBlockBoundaryIsOneLineEnd) {
  // Had the CR stayed in its line, field 2 would end one column further.
  const std::string inhalt = test::CrLfUeberBlockgrenze();
  // Checks the test data itself: the CR has to be the last of the first 1048576 bytes (2 to the
  // power of 20) and the LF the first one after them. At any other place the pair wouldn't be
  // split, and the test would pass without testing it.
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
  EXPECT_EQ(Analysiere("3500000\n5500000\n"), AnalyseErgebnis::Fehlgeschlagen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{KeinTrennzeichen(1, 1, 7, 1)});
  EXPECT_EQ(Log(), In() + Ana(1, 0, 6, 7));
  EXPECT_EQ(Tabelle(), AlteTabelle());
}

TEST_F(Analyse, LineNumbersCountEveryLineFromOne) {
  // 3 + 497 characters bring "3 4" to column 500, behind the 499 that are read; with 97 more
  // blanks and the LF the line has 601. If the rest were taken as a line of its own, the line with
  // the error would be reported as 4 instead of 3.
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
      {"a line of 600 characters counts once", lang + "5 6\n7\n", KeinTrennzeichen(1, 1, 1, 3)},
      {"a comment of 600 characters counts once", "#" + lang + "5 6\n7\n",
       KeinTrennzeichen(1, 1, 1, 3)},
      {"blank lines count", "1 2\n\n \t\n\r\n5\n", KeinTrennzeichen(1, 1, 1, 5)},
      {"CR LF lines count once", "1 2\r\n3 4\r\n5\r\n", KeinTrennzeichen(1, 1, 1, 3)},
      {"CR line ends", "1 2\r3 4\r5\r", KeinTrennzeichen(1, 1, 1, 3)},
      {"a lone CR in a file of LF lines is no line end", "1 2\r3 4\n5 6\n77 8\n",
       KeinTrennzeichen(1, 1, 2, 1)},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    SetzeAlteTabelle();
    reporter_.meldungen.clear();
    EXPECT_EQ(Analysiere(f.inhalt), AnalyseErgebnis::Fehlgeschlagen);
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{f.meldung});
    EXPECT_EQ(Tabelle(), AlteTabelle());
  }
  // Only at column 0 does "#" begin a comment: line 2 is data.
  ASSERT_EQ(Analysiere("# a\n #7 8\n"), AnalyseErgebnis::Abgeschlossen);
  ASSERT_EQ(Tabelle().size(), 2u);
  // The blank in column 0 isn't part of the text, as no line has a character of field 1 there: the
  // bounds start in column 1.
  EXPECT_EQ(Tabelle()[0].feld, "#7");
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
  // One message for each flagged field in the order of the search, then the result, which switches
  // to the plural and lists the numbers with commas.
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
  // In fixed columns, field 2 spans columns 3 to 9 over both lines; in line
  // 1 it holds "34 5", a blank inside. Field 3 stands only in line 2, so line
  // 1 gives it an empty text. Read as fields separated by blanks and tabs,
  // the file holds three fields in every line.
  engine_.setze_trennung(Trennung::Spalten);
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
                       Feld(2, 3, 9, 1, "34 5\n") + Feld(3, 11, 11, 0, ""));

  // Without a fixed choice the engine decides itself how to separate the fields. For this file it
  // takes the reading by blanks, says so in its message and records it in the table.
  engine_.setze_trennung(std::nullopt);
  reporter_.meldungen.clear();
  NeuerLog();
  EXPECT_EQ(Analysiere("12\t34 5\n12      34 5\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(), (std::vector<Meldung>{{"Die Punktdatei besteht aus 3 Feldern, getrennt "
                                                 "durch Leerzeichen.",
                                                 kErgebnis, Symbol::Information}}));
  EXPECT_EQ(engine_.tabelle().trennung(), Trennung::Leerzeichen);
}

// --- Lines that are no data lines, and short lines ----------------------------------------

TEST_F(Analyse, CommentAndBlankLinesAnywhereLeaveTheFieldsAsTheyAre) {
  const std::string daten = "1234 3500000 5500000\n1235 3456789 5567890\n";
  EXPECT_EQ(Analysiere(daten), AnalyseErgebnis::Abgeschlossen);
  const std::string erwartet_log = NeuerLog().substr(In().size());
  const std::vector<FeldSatz> erwartet = Tabelle();
  ASSERT_EQ(erwartet.size(), 3u);

  // The comment with 24 zero bytes is built from a count, since a literal would end at the first
  // of them when made into a string. Such a line must still be passed over whole, as must lines of
  // blanks or a tab before, between and behind the data.
  const std::string varianten[] = {
      "# Messung Nord 2023\n\n" + daten,
      "1234 3500000 5500000\n\n1235 3456789 5567890\n\n",
      "\n   \n\t\n" + daten + " \n\n",
      "1234 3500000 5500000\n#" + std::string(24, '\0') + "\n\n1235 3456789 5567890\n",
  };
  for (const std::string& inhalt : varianten) {
    SCOPED_TRACE(Sichtbar(inhalt));
    reporter_.meldungen.clear();
    EXPECT_EQ(Analysiere(inhalt), AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(NeuerLog(), In() + erwartet_log);
    EXPECT_EQ(Tabelle(), erwartet);
    EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(3)});
  }
}

TEST_F(Analyse, ColumnsBehindAShortLineAreBlank) {
  // Line 3 ends before or where field 2 begins; behind it, whatever a longer
  // line before it held, the columns are blank: a separator behind field 2
  // and nothing inside it.
  const std::string kommentare[] = {"#x\n", "#xx\n", "#xxxxxxx\n", ";2222222\n", "#xxx x  y\n"};
  for (const std::string& kommentar : kommentare) {
    SCOPED_TRACE(kommentar);
    // A short last line may be "1" without any line end: the column behind it counts as blank. "1"
    // with a LF isn't in the list because a LF in the separator column of field 1 stops the
    // analysis.
    for (const char* kurz : {"1 \n", "1", "1 "}) {
      reporter_.meldungen.clear();
      EXPECT_EQ(Analysiere("1 22222 3\n" + kommentar + kurz), AnalyseErgebnis::Abgeschlossen);
      EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(3)});
      EXPECT_EQ(Tabelle(), (std::vector<FeldSatz>{Satz("1", 0, 0), Satz("22222", 2, 6),
                                                  Satz("3", 8, 8)}));
    }
  }
}

TEST_F(Analyse, NothingCarriesOverFromAnEarlierFile) {
  // A file of long lines, then one of short lines: the second analysis is
  // that of a fresh engine.
  EXPECT_EQ(Analysiere("1234 3500000 5500000 9999999 8888888\n1235 3456789 5567890 9 8\n",
                       "a.pp"),
            AnalyseErgebnis::Abgeschlossen);
  NeuerLog();
  const std::string kurz = "1 2\n3 4\n\n5 6";
  EXPECT_EQ(Analysiere(kurz, "b.pp"), AnalyseErgebnis::Abgeschlossen);
  const std::string nach_langer = NeuerLog();

  // A second engine with its own reporter and log analyses the same file b.pp. As the path is the
  // same, even the first trace line must agree, and the logs can be compared as a whole.
  test::Protokollant frisch_reporter;
  Engine frisch(frisch_reporter);
  const std::string frisch_log = ordner_ / "frisch.txt";
  ASSERT_TRUE(frisch.log().oeffne(frisch_log));
  EXPECT_EQ(frisch.analysiere(gkpfad_), AnalyseErgebnis::Abgeschlossen);
  // The log is read back through its file, so what is still buffered has to be written out first.
  frisch.log().flush();
  EXPECT_EQ(nach_langer, LiesDatei(frisch_log));
  EXPECT_EQ(Tabelle(), frisch.tabelle().feld_liste());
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
      {"overflow", "1 " + std::string(60, '9') + "\n1 2 3\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    SetzeAlteTabelle();
    EXPECT_EQ(Analysiere(f.inhalt), AnalyseErgebnis::Fehlgeschlagen);
    EXPECT_EQ(Tabelle(), AlteTabelle());
    EXPECT_EQ(engine_.tabelle().gk_datei(), "") << "no run may use the old table";
  }
  SetzeAlteTabelle();
  EXPECT_EQ(engine_.analysiere(fehlt), AnalyseErgebnis::NichtGeoeffnet);
  EXPECT_EQ(Tabelle(), AlteTabelle());
  EXPECT_EQ(engine_.tabelle().gk_datei(), "");
}

TEST_F(Analyse, CompletedAnalysisReplacesTableAndClearsAssignments) {
  const std::string inhalt = "1001 3500000 5500000\n1002 3456789 5567890\n";
  EXPECT_EQ(Analysiere(inhalt), AnalyseErgebnis::Abgeschlossen);
  const std::string erster_log = NeuerLog();
  const std::vector<FeldSatz> erwartet = {Satz("1001", 0, 3), Satz("3500000", 5, 11),
                                          Satz("5500000", 13, 19)};
  EXPECT_EQ(Tabelle(), erwartet);
  EXPECT_EQ(engine_.tabelle().gk_datei(), gkpfad_);

  // Records are numbered from 0 here, while messages number fields from 1: record 1 is field 2.
  // With three records, 3 is out of range and is refused.
  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
  EXPECT_FALSE(engine_.tabelle().setze_kennzeichen(3, Kennzeichen::Rechtswert));

  // The same file again: the same table, the same trace, no assignment left.
  EXPECT_EQ(Analysiere(inhalt), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Tabelle(), erwartet);
  EXPECT_EQ(NeuerLog(), erster_log);
  // Two results because the messages weren't cleared between the analyses; the repeated one adds
  // no remark about the assignments it removed.
  EXPECT_EQ(Meldungen(), (std::vector<Meldung>{Felder(3), Felder(3)}));

  // A file without fields gives an empty table.
  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
  EXPECT_EQ(Analysiere("# nichts\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine_.tabelle().feld_anzahl(), 0);
}

// Works on a table alone, without an engine. Giving a label to a record takes it away from the
// record that had it, and a record holds one label at a time, so a new label replaces its old one.
TEST(FeldTabelle, OneRecordAtMostCarriesXAndOneY) {
  FeldTabelle tabelle;
  tabelle.ersetze({Satz("a", 0, 0), Satz("b", 2, 2), Satz("c", 4, 4)}, "punkte.pp");
  // Reads the table anew on each call, so it shows the labels as they are after the preceding
  // steps.
  const auto formate = [&] {
    std::vector<std::string> f;
    for (const FeldSatz& satz : tabelle.feld_liste())
      f.push_back(KennzeichenText(satz.kennzeichen));
    return f;
  };
  ASSERT_TRUE(tabelle.setze_kennzeichen(0, Kennzeichen::Rechtswert));
  ASSERT_TRUE(tabelle.setze_kennzeichen(1, Kennzeichen::Rechtswert));
  EXPECT_EQ(formate(), (std::vector<std::string>{"", "X", ""}));
  ASSERT_TRUE(tabelle.setze_kennzeichen(2, Kennzeichen::Hochwert));
  ASSERT_TRUE(tabelle.setze_kennzeichen(1, Kennzeichen::Hochwert));  // loses its X
  EXPECT_EQ(formate(), (std::vector<std::string>{"", "Y", ""}));
  ASSERT_TRUE(tabelle.setze_kennzeichen(0, Kennzeichen::Rechtswert));
  // Keins removes the label of this one record; the X just given to record 0 stays.
  ASSERT_TRUE(tabelle.setze_kennzeichen(1, Kennzeichen::Keins));
  EXPECT_EQ(formate(), (std::vector<std::string>{"X", "", ""}));
  // An index behind the last record changes nothing: it mustn't take the label from another record
  // before it is refused.
  EXPECT_FALSE(tabelle.setze_kennzeichen(3, Kennzeichen::Hochwert));
  EXPECT_EQ(formate(), (std::vector<std::string>{"X", "", ""}));
}

// --- Proposal of the Rechtswert and Hochwert fields ---------------------------------------

TEST_F(Analyse, FieldsOfRechtswerteAndHochwerteAreProposed) {
  // Each line has 31 characters with its LF. Dropping the first 31 later leaves 999 good lines, so
  // the line appended there is number 1000 and still counts, while a line behind the full text is
  // number 1001 and doesn't.
  std::string tausend;
  for (int i = 0; i < 1000; ++i) tausend += "1001  3500000.000  5500000.000\n";
  // The numbers in a Vorschlag count fields from 1, Rechtswert first. A field may mix zones, as
  // 2600000 and 4468000 do. 3800000 is 300 km from the meridian of zone 3 at 3500000, too far for
  // a Rechtswert. One unfit value within the lines examined is enough to lose the proposal.
  const struct {
    const char* name;
    std::string inhalt;
    std::optional<Vorschlag> vorschlag;
  } faelle[] = {
      {"number, Rechtswert, Hochwert, height",
       "# Nr  Rechtswert   Hochwert    Höhe\n"
       "1001  3500000.000  5500000.000  100.00\n"
       "1002  3456789.123  5567890.456   50.25\n",
       Vorschlag{2, 3}},
      {"Hochwert before Rechtswert", "1 5500000 2600000\n2 5900000 4468000\n", Vorschlag{3, 2}},
      {"decimal commas", "1 3500000,5 5500000,25\n", Vorschlag{2, 3}},
      {"a blank line and a comment between", "1 3500000 5500000\n\n; x\n2 3400000 5600000\n",
       Vorschlag{2, 3}},
      // 5,400,000 is a Rechtswert of zone 5 and a Hochwert of southern Germany.
      {"zone 5 Rechtswerte look like Hochwerte", "1 5400000 5500000\n", std::nullopt},
      {"two fields of Rechtswerte", "3500000 3600000 5500000\n", std::nullopt},
      {"a value that is no number", "1 3500000 5500000\n2 3500000 55000oo\n", std::nullopt},
      {"a line without the Hochwert", "1 3500000 5500000\n2 3500000\n", std::nullopt},
      {"a Rechtswert out of its zone", "1 3500000 5500000\n2 3800000 5500000\n", std::nullopt},
      {"only one field", "1 5500000\n", std::nullopt},
      {"no data line", "# nichts\n", std::nullopt},
      {"only the first 1000 data lines count", tausend + "1001  25062oo.412  56274S0.118\n", Vorschlag{2, 3}},
      {"the 1000th data line counts", tausend.substr(31) + "1001  3500000.000  55000000.00\n",
       std::nullopt},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    reporter_.meldungen.clear();
    ASSERT_EQ(Analysiere(f.inhalt), AnalyseErgebnis::Abgeschlossen);
    // An assertion, since the lines below read the proposal and may do so only if there is one.
    ASSERT_EQ(engine_.vorschlag().has_value(), f.vorschlag.has_value());
    if (f.vorschlag) {
      EXPECT_EQ(engine_.vorschlag()->rechtswert_feld, f.vorschlag->rechtswert_feld);
      EXPECT_EQ(engine_.vorschlag()->hochwert_feld, f.vorschlag->hochwert_feld);
    }
    // Without being asked to, the analysis labels nothing and says nothing of it.
    for (const FeldSatz& satz : Tabelle()) EXPECT_EQ(satz.kennzeichen, Kennzeichen::Keins);
    ASSERT_EQ(Meldungen().size(), 1u);
    EXPECT_EQ(Meldungen()[0].text.find("vorbelegt"), std::string::npos);
  }
}

TEST_F(Analyse, ProposedFieldsAreLabelledWhenAskedTo) {
  engine_.setze_vorbelegen(true);
  ASSERT_EQ(Analysiere("1 5500000 2600000\n2 5900000 4468000\n"), AnalyseErgebnis::Abgeschlossen);
  // The remark about the preassigned fields is appended to the usual result, with the field of the
  // Rechtswert named first even though it stands behind the Hochwert in the file.
  EXPECT_EQ(Meldungen(), (std::vector<Meldung>{{"Die Punkteatei besteht aus 3 Felder.\n"
                                                 "Rechtswert und Hochwert wurden vorbelegt "
                                                 "(Feld 3, Feld 2).",
                                                 kErgebnis, Symbol::Information}}));
  EXPECT_EQ(Tabelle(), (std::vector<FeldSatz>{Satz("1", 0, 0), Satz("5500000", 2, 8, 0, "Y"),
                                              Satz("2600000", 10, 16, 0, "X")}));
  EXPECT_NE(Log().find("Liste amin=10 emax=16 tr=17  feld=2600000 format=X\n"), std::string::npos);

  // A flagged field does not stop the proposal; no proposal labels nothing.
  reporter_.meldungen.clear();
  // Field 4 has a blank in column 20 of the second line and is flagged. The proposal rests on
  // fields 2 and 3 and isn't affected, so both remarks stand in one message.
  ASSERT_EQ(Analysiere("1 3500000 5500000 12345 x\n2 3500000 5500000 12 45 x\n"),
            AnalyseErgebnis::Abgeschlossen);
  ASSERT_EQ(Meldungen().size(), 2u);
  EXPECT_EQ(Meldungen()[1].text,
            "Die Punkteatei besteht aus 5 Felder.\nFeld 4 enthält ein Trennzeichen.\nEs ist nur "
            "als Bemerkung geeignet!\nRechtswert und Hochwert wurden vorbelegt (Feld 2, Feld 3).");
  reporter_.meldungen.clear();
  ASSERT_EQ(Analysiere("1 2\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Meldungen(), std::vector<Meldung>{Felder(2)});
  // The switch is still on and the table before had labels, but without a proposal the new table
  // has none.
  EXPECT_EQ(Tabelle(), (std::vector<FeldSatz>{Satz("1", 0, 0), Satz("2", 2, 2)}));
}

// The points of the first data lines for a map: read from the fields
// labelled now, a line without a number in either left out, a number
// outside the German grid never near Germany; a new assignment reads them
// anew, no "X" or no "Y" gives none, and an analysis that fails keeps them.
TEST_F(Analyse, FirstDataLinesGiveThePointsOfTheFieldsLabelledNow) {
  // Of the four data lines, 1002 has no number as Rechtswert and is left out. "0123.000000" is a
  // number, so 1003 counts as a point, but as one outside the grid. That makes three points, one
  // of them outside.
  ASSERT_EQ(Analysiere("# Nr  Rechtswert   Hochwert\n"
                       "1001  4590000.000  5820000.000\n"
                       "1002  kein         5820000.000\n"
                       "1003  4590000.000  0123.000000\n"
                       "1004  4591000.000  5821000.000\n"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine_.anfangspunkte(), std::nullopt);
  engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert);
  // One label isn't enough: there are no points until both a Rechtswert and a Hochwert field are
  // set.
  EXPECT_EQ(engine_.anfangspunkte(), std::nullopt);
  engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert);
  std::optional<Kartenpunkte> karte = engine_.anfangspunkte();
  ASSERT_TRUE(karte);
  // Refers into karte, so it has to be used before karte gets the points of the swapped fields
  // further down.
  const std::vector<Kartenpunkt>& punkte = karte->punkte;
  ASSERT_EQ(punkte.size(), 3u);
  EXPECT_EQ(karte->alle, 3);
  EXPECT_EQ(karte->ausserhalb, 1);
  EXPECT_FALSE(karte->aus_lauf);
  // Compared for exact equality, as the same conversion of the same two numbers must give the same
  // result. The check against 13.3 is independent of that: 90 km east of the 12 degree meridian,
  // where a degree of longitude is about 68 km, is some 1.3 degrees.
  const Geographisch erster = GKInvers(4590000, 5820000);
  EXPECT_EQ(punkte[0].lage.laenge, erster.laenge);
  EXPECT_EQ(punkte[0].lage.breite, erster.breite);
  EXPECT_NEAR(erster.laenge, 13.3, 0.1) << "by Berlin, zone 4";
  // Their lines in the file and their numbers, for the hint over a point.
  std::vector<std::int64_t> zeilen;
  for (const Kartenpunkt& punkt : punkte) zeilen.push_back(punkt.zeile);
  EXPECT_EQ(zeilen, (std::vector<std::int64_t>{2, 4, 5}));
  EXPECT_EQ(punkte[2].rechtswert, 4591000.0);
  EXPECT_EQ(punkte[2].hochwert, 5821000.0);
  EXPECT_TRUE(punkte[0].bei_deutschland);
  EXPECT_FALSE(punkte[1].bei_deutschland) << "Hochwert 123 m";
  EXPECT_TRUE(punkte[2].bei_deutschland);

  // Swapped: zone 5, 320 km east of its meridian, in no grid.
  engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Rechtswert);
  // The step before moved the X to the last record and with it removed the Y there; this one turns
  // record 1 into the Hochwert. Both labels have to be set again before points can be read.
  engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Hochwert);
  karte = engine_.anfangspunkte();
  ASSERT_TRUE(karte);
  ASSERT_EQ(karte->punkte.size(), 3u);
  // The same three lines give points, as the line with "kein" lacks a number in either order, but
  // now none of them lies in the grid.
  EXPECT_EQ(karte->ausserhalb, 3);
  for (const Kartenpunkt& punkt : karte->punkte) EXPECT_FALSE(punkt.bei_deutschland);

  // An analysis that does not complete leaves them with the table.
  EXPECT_EQ(engine_.analysiere(ordner_ / "fehlt.pp"), AnalyseErgebnis::NichtGeoeffnet);
  // The failed analysis kept table and labels, so the points of the earlier file can still be
  // read, although the table no longer names a file for a run.
  ASSERT_TRUE(engine_.anfangspunkte());
  EXPECT_EQ(engine_.anfangspunkte()->punkte.size(), 3u);
}

}  // namespace
}  // namespace zekomat
