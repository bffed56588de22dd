// Every column as the user meant it: which lines are header and titles,
// how a CSV file splits as GIS programs read it, and which fields the
// analysis proposes as Rechtswert and Hochwert, from their names, their
// numbers and where their points land.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::EngineTest;

// Three points around Dresden in zone 5, where Rechtswerte (5.41 million)
// and Hochwerte (5.66 million) both look like either: "R;H" gives their
// order, "H;R" the other.
const char kDresdenRH[] =
    "1;5411000.10;5657000.20\n2;5412000.10;5658000.20\n3;5413500.00;5655000.00\n";
// The same three points as in kDresdenRH, line for line, with fields 2 and 3 changed over. Keep
// the two in step: the cases below expect the proposal 2, 3 from one and 3, 2 from the other, so a
// difference can only come from the order and the names of the fields.
const char kDresdenHR[] =
    "1;5657000.20;5411000.10\n2;5658000.20;5412000.10\n3;5655000.00;5413500.00\n";

// Begins the message for files of separated fields; the text for fixed columns begins otherwise
// and stands whole in its cases. The result of a run is test::Ergebnis, which must be written with
// its namespace here.
std::string Ergebnis(const std::string& text) { return "Die Punktdatei besteht aus " + text; }

// Both helpers read the table that the last analysis left in the engine, so they mean something
// only after Analysiere().
class Kopf : public EngineTest {
 protected:
  // The names of the fields as the table holds them.
  std::vector<std::string> Namen() {
    std::vector<std::string> namen;
    // One entry per field in field order, with "" for a field without a name, so comparing the
    // vectors also checks the number of fields.
    for (const FeldSatz& satz : engine_.tabelle().feld_liste()) namen.push_back(satz.name);
    return namen;
  }
  // The sample text the table keeps for each field; an empty field stays in the list as "", so the
  // later fields keep their places.
  std::vector<std::string> Texte() {
    std::vector<std::string> texte;
    for (const FeldSatz& satz : engine_.tabelle().feld_liste()) texte.push_back(satz.feld);
    return texte;
  }
};

// One GK file and everything its analysis must give: the fields, the proposal and the message are
// checked together, since a wrong split shows in all three.
struct Fall {
  const char* name;
  std::string inhalt;
  std::vector<std::string> namen;
  std::vector<std::string> texte;  // of the first data line
  // Field numbers from 1, the Rechtswert first: {3, 2} means Rechtswert in field 3, Hochwert in
  // field 2. With nullopt the engine must propose nothing, and the message asks the user to assign
  // the fields. So in "2001,2506200,412,5627450,118,173,4", where 2506200,412 may be one number
  // with a decimal comma or two fields.
  std::optional<std::pair<int, int>> vorschlag;
  // The whole text, compared exactly: hints on titles, names and surplus fields follow the first
  // sentence on lines of their own within this one message.
  std::string meldung;  // the result of the analysis
};

TEST_F(Kopf, FieldsNamesAndProposalAsTheUserMeantThem) {
  // Why the location can decide: 5411000.10 as Rechtswert lies in zone 5, 500000 - 411000.10 =
  // 88999.90 m west of the meridian 15 degrees east, and with the Hochwert 5657000.20 that is
  // Dresden. Read the other way, 5657000.20 lies 157000.20 m east of that meridian, and the
  // Hochwert 5411000.10 puts the point in Moravia. Where both readings fall inside Germany, or
  // both outside, there is nothing to choose by.
  const std::vector<Fall> faelle = {
      // X and Y decide nothing: in German surveying y is the Rechtswert.
      {"Y;X around Dresden: the numbers and the location decide", "Punkt;Y;X\n" + std::string(kDresdenRH),
       {"Punkt", "Y", "X"}, {"1", "5411000.10", "5657000.20"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.\nFeld 2 heißt „Y“ und enthält den "
                "Rechtswert: ZEKOMAT nennt den Rechtswert X und den Hochwert Y.")},
      {"x;y in the other order", "Nr;x;y\n" + std::string(kDresdenHR), {"Nr", "x", "y"},
       {"1", "5657000.20", "5411000.10"}, std::pair{3, 2},
       Ergebnis("3 Feldern, getrennt durch Semikolon.\nFeld 3 heißt „y“ und enthält den "
                "Rechtswert: ZEKOMAT nennt den Rechtswert X und den Hochwert Y.")},
      {"X_GK;Y_GK, X the easting", "Nr;X_GK;Y_GK\n" + std::string(kDresdenRH),
       {"Nr", "X_GK", "Y_GK"}, {"1", "5411000.10", "5657000.20"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.")},
      // Unambiguous names propose where the numbers agree, and not where
      // they put the points in Moravia.
      {"RW;HW as the numbers show", "Nr;RW;HW\n" + std::string(kDresdenRH), {"Nr", "RW", "HW"},
       {"1", "5411000.10", "5657000.20"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.")},
      {"RW;HW against the numbers", "Nr;RW;HW\n" + std::string(kDresdenHR), {"Nr", "RW", "HW"},
       {"1", "5657000.20", "5411000.10"}, std::nullopt,
       Ergebnis("3 Feldern, getrennt durch Semikolon.\nDie Namen „RW“ (Feld 2) und „HW“ "
                "(Feld 3) passen nicht zu ihren Zahlen: bitte Rechtswert und Hochwert "
                "zuweisen.")},
      {"Ostwert;Nordwert [m] with a suffix", "Nr;Nordwert [m];Ostwert\n" + std::string(kDresdenHR),
       {"Nr", "Nordwert [m]", "Ostwert"}, {"1", "5657000.20", "5411000.10"}, std::pair{3, 2},
       Ergebnis("3 Feldern, getrennt durch Semikolon.")},
      {"both orders outside Germany", "Nr;A;B\n1;5700000.00;5710000.00\n2;5701000.00;5711000.00\n",
       {"Nr", "A", "B"}, {"1", "5700000.00", "5710000.00"}, std::nullopt,
       Ergebnis("3 Feldern, getrennt durch Semikolon.\nRechtswert und Hochwert lassen sich "
                "nicht sicher erkennen: bitte zuweisen.")},
      {"both orders in Germany", "1;5400000.00;5410000.00\n2;5401000.00;5411000.00\n",
       {"", "", ""}, {"1", "5400000.00", "5410000.00"}, std::nullopt,
       Ergebnis("3 Feldern, getrennt durch Semikolon.\nRechtswert und Hochwert lassen sich "
                "nicht sicher erkennen: bitte zuweisen.")},
      // Headers with digits, and title lines above them.
      {"digits in the names",
       "Punkt;Rechtswert;Hochwert;Höhe DHHN2016;Bemerkung\n1;3500000;5500000;110.5;Mauer 2\n",
       {"Punkt", "Rechtswert", "Hochwert", "Höhe DHHN2016", "Bemerkung"},
       {"1", "3500000", "5500000", "110.5", "Mauer 2"}, std::pair{2, 3},
       Ergebnis("5 Feldern, getrennt durch Semikolon.")},
      {"Punkt1;RW_2023;HW_2023", "Punkt1;RW_2023;HW_2023\n1;3500000;5500000\n",
       {"Punkt1", "RW_2023", "HW_2023"}, {"1", "3500000", "5500000"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.")},
      {"col0,f1,INTCOL2", "col0,f1,INTCOL2\n1,3500000.5,5500000.5\n",
       {"col0", "f1", "INTCOL2"}, {"1", "3500000.5", "5500000.5"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Komma.")},
      {"a title line", "Koordinatenliste Projekt Nord\nNr;RW;HW\n1;3500000;5500000\n",
       {"Nr", "RW", "HW"}, {"1", "3500000", "5500000"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.\nZeile 1 wurde als Titel übersprungen.")},
      {"two title lines, a comment between",
       "Koordinatenliste Projekt Nord\n# Stand\nDatum: 03.01.2027\nNr;RW;HW\n1;3500000;5500000\n",
       {"Nr", "RW", "HW"}, {"1", "3500000", "5500000"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.\nZeilen 1 bis 3 wurden als Titel "
                "übersprungen.")},
      {"titles alone", "Koordinatenliste\nProjekt Nord\n1;3500000;5500000\n", {"", "", ""},
       {"1", "3500000", "5500000"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.\nZeilen 1 bis 2 wurden als Titel "
                "übersprungen.")},
      {"a unit line below the header", "Nr;RW;HW\nEinheit m\n1;3500000;5500000\n",
       {"Nr", "RW", "HW"}, {"1", "3500000", "5500000"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.\nZeile 2 wurde als Titel übersprungen.")},
      // CSV as GIS programs read it.
      {"blanks after the commas of aligned lines",
       "3001, 5400157.556, 5904418.620\n3002, 5400257.556, 5904518.620\n", {"", "", ""},
       {"3001", "5400157.556", "5904418.620"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Komma.")},
      {"blanks after the semicolons of aligned lines",
       "3001; 5400157.556; 5904418.620\n3002; 5400257.556; 5904518.620\n", {"", "", ""},
       {"3001", "5400157.556", "5904418.620"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.")},
      {"an empty first field", ";5411000.10;5657000.20\n;5412000.10;5658000.20\n", {"", "", ""},
       {"", "5411000.10", "5657000.20"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.")},
      {"rows with more and fewer fields than the header",
       "Nr;RW;HW\n1;3500000;5500000\n2;3510000;5510000;Mauer\n3;3520000\n4;1;2;3;4\n",
       {"Nr", "RW", "HW"}, {"1", "3500000", "5500000"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.\nZeilen mit mehr Feldern als der Kopf: 2 "
                "(erste: Zeile 3).")},
      {"a header that begins with ';' names an empty first field",
       ";RW;HW;Bemerkung\n;3500000;5500000;a\n;3510000;5510000;b\n", {"", "RW", "HW", "Bemerkung"},
       {"", "3500000", "5500000", "a"}, std::pair{2, 3},
       Ergebnis("4 Feldern, getrennt durch Semikolon.")},
      {"many ';' comments above the header of a file of blanks",
       std::string(30, ';') + "\n" + [] {
         std::string zeilen;
         // With the line of 30 semicolons above, these 30 lines bring 60 semicolons ahead of a
         // header and two data lines that have none. The separator must not be taken from them,
         // and being comments here they must not be reported as skipped titles, unlike the ";"
         // line of the next case.
         for (int i = 0; i < 30; ++i) zeilen += "; Kommentar " + std::to_string(i) + "\n";
         return zeilen;
       }() + "Nr RW HW\n1 3500000 5500000\n2 3510000 5510000\n",
       {"Nr", "RW", "HW"}, {"1", "3500000", "5500000"}, std::pair{2, 3},
       "Die Punkteatei besteht aus 3 Felder."},
      {"a ';' comment above the header of a semicolon file is a title",
       "; Kommentar\nNr;RW;HW\n1;3500000;5500000\n", {"Nr", "RW", "HW"},
       {"1", "3500000", "5500000"}, std::pair{2, 3},
       Ergebnis("3 Feldern, getrennt durch Semikolon.\nZeile 1 wurde als Titel übersprungen.")},
      {"runs of blanks behind a header, rows ragged",
       "Nr RW HW Bemerkung\n1 3500000 5500000 Mauer\n  2 3510000 5510000\n"
       "3\t3520000  5520000 Mauer alt\n",
       {"Nr", "RW", "HW", "Bemerkung"}, {"1", "3500000", "5500000", "Mauer"}, std::pair{2, 3},
       Ergebnis("4 Feldern, getrennt durch Leerzeichen.\nZeilen mit mehr Feldern als der Kopf: 1 "
                "(erste: Zeile 4).")},
      {"commas between whole numbers behind R,H", "R,H\n3500000,5500000\n3510000,5510000\n",
       {"R", "H"}, {"3500000", "5500000"}, std::pair{1, 2},
       Ergebnis("2 Feldern, getrennt durch Komma.")},
      {"decimal commas that part the fields",
       "2001,2506200,412,5627450,118,173,4\n2002,2567350,245,5645210,837,53,12\n",
       {"", "", "", "", "", "", ""}, {"2001", "2506200", "412", "5627450", "118", "173", "4"},
       std::nullopt,
       Ergebnis("7 Feldern, getrennt durch Komma.\nDie Kommas können auch Dezimalkommas sein: "
                "Werte mit Dezimalkomma müssen in Anführungszeichen stehen. Bitte Rechtswert "
                "und Hochwert zuweisen.")},
  };
  // All cases go through the same engine, so names, texts or a proposal left over from one file
  // would show in the next. A failed ASSERT ends the whole test, and the cases after it do not
  // run.
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // The reporter collects across analyses; without this the comparison at the end of the loop
    // would also see the messages of the earlier cases.
    reporter_.meldungen.clear();
    ASSERT_EQ(Analysiere(f.inhalt), AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(Namen(), f.namen);
    EXPECT_EQ(Texte(), f.texte);
    const std::optional<Vorschlag>& v = engine_.vorschlag();
    // Must stay an ASSERT: it ensures that f.vorschlag holds a value wherever v does, which the
    // dereference below relies on.
    ASSERT_EQ(v.has_value(), f.vorschlag.has_value());
    if (v) {
      EXPECT_EQ(std::pair(v->rechtswert_feld, v->hochwert_feld), *f.vorschlag);
    }
    // Exactly one message: a second one, such as a separate warning, fails the case as much as a
    // wrong text.
    EXPECT_EQ(reporter_.meldungen,
              (std::vector<Meldung>{{f.meldung, "Ergebnis der Analyse", Symbol::Information}}));
  }
}

// Here the places of the columns, not a separator, part the fields, yet the title line, the header
// and the hint on swapped names must come out as in the separated files.
TEST_F(Kopf, FixedColumnsTakeTheirNamesAndTitlesAlike) {
  ASSERT_EQ(Analysiere("Koordinatenliste Projekt Nord\nNr   X            Y\n"
                       "1    5657000.20   5411000.10\n2    5658000.20   5412000.10\n"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Namen(), (std::vector<std::string>{"Nr", "X", "Y"}));
  // Guards the access through the optional in the next line.
  ASSERT_TRUE(engine_.vorschlag());
  // The column named X holds 5657000.20, which fits Dresden only as Hochwert, so the Rechtswert
  // must be the third field in spite of the names.
  EXPECT_EQ(engine_.vorschlag()->rechtswert_feld, 3);
  EXPECT_EQ(reporter_.meldungen,
            (std::vector<Meldung>{{"Die Punkteatei besteht aus 3 Felder.\nZeile 1 wurde als "
                                   "Titel übersprungen.\nFeld 3 heißt „Y“ und enthält den "
                                   "Rechtswert: ZEKOMAT nennt den Rechtswert X und den Hochwert Y.",
                                   "Ergebnis der Analyse", Symbol::Information}}));
}

// The run: header and title lines give no point, the proposal puts the
// points around Dresden, and the swapped order is said, though its numbers
// lie in the grid.
TEST_F(Kopf, TheRunConvertsWhatTheProposalMeantAndWarnsOfTheSwappedOrder) {
  const std::string bl = ordner_ / "punkte.bl";
  ASSERT_EQ(Analysiere("Koordinatenliste Dresden\nPunkt;Y;X\n" + std::string(kDresdenRH)),
            AnalyseErgebnis::Abgeschlossen);
  // The table counts fields from 0, the proposal from 1: index 1 is field 2. The marks are set by
  // hand to the order 2, 3 that the table test expects as the proposal for this header and these
  // points.
  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
  // Drops the message of the analysis, so that the check for an empty list below speaks of the run
  // alone.
  reporter_.meldungen.clear();
  // The file has five lines; the title and the header do not count, which leaves 3 data lines.
  EXPECT_EQ(engine_.starte(gkpfad_, LaufZiel{bl, nullptr, RouteNachName("WGS84")}),
            test::Ergebnis(LaufStatus::Fertig, 3));
  // Longitude comes first, then latitude, in degrees with six decimals, one line per point in file
  // order.
  EXPECT_EQ(test::LiesDatei(bl),
            "13.729054 51.041303\n13.743065 51.050444\n13.765167 51.023710\n");
  EXPECT_TRUE(reporter_.meldungen.empty());

  // Field 3 becomes Rechtswert while field 2 still has that mark from above; the next call gives
  // field 2 the Hochwert. Both must be done before the run starts.
  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Rechtswert));
  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Hochwert));
  EXPECT_EQ(engine_.starte(gkpfad_, LaufZiel{bl, nullptr, RouteNachName("WGS84")}),
            test::MitAusserhalb(test::Ergebnis(LaufStatus::Fertig, 3), 3, 3));
  // The list was empty after the first run and is not cleared in between, so this one warning
  // comes from the swapped run.
  EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{test::Ausserhalb(3, 3)});
}

}  // namespace
}  // namespace zekomat
