// Separated fields, header lines and CSV: how a line is split, which way
// the analysis finds the fields of a file, and that the run then writes the
// BL text of the same points written in fixed columns.
#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "meldung/formatiere.h"
#include "table/zeile.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::EngineTest;
using test::Felder;
using test::KeinTrennzeichen;

// Two levels are tested here. Single lines go straight through the splitter, whose texts this
// helper collects, and its field counts are compared with those of the separate counting function
// on random lines. Whole files go through the engine: they are analysed, their Rechtswert and
// Hochwert columns are labelled, and a run writes a BL file that is compared as text. Labels must
// be set between analysis and run, and the message list is cleared before a step whose messages
// are compared, because it keeps growing otherwise.
std::vector<std::string> Texte(std::string_view zeile, Trennung trennung) {
  Feldstueck felder[kMaxFelder];
  // The returned count can exceed the capacity passed in, as the calls with capacity 0 further
  // down rely on. The loop is therefore capped at kMaxFelder to stay inside the array.
  const std::size_t anzahl = TeileZeile(zeile, trennung, felder, kMaxFelder);
  std::vector<std::string> texte;
  // One buffer serves every field of the line, so each result must become a string of its own
  // before the next call may overwrite it.
  char text[kMaxZeilenlaenge + 1];
  for (std::size_t i = 0; i < std::min<std::size_t>(anzahl, kMaxFelder); ++i)
    texte.emplace_back(Feldtext(zeile, felder[i], false, text));
  return texte;
}

TEST(TeileZeile, SplitsAtTheSeparatorOutsideQuotes) {
  const struct {
    const char* name;
    std::string zeile;
    Trennung trennung;
    // Expected texts are what remains after unquoting and trimming: a doubled quote becomes one,
    // and blanks outside the quotes at either end go. The vector's length checks the field count
    // too, so "1;2;" must give three entries, the last one empty.
    std::vector<std::string> texte;
  } faelle[] = {
      {"semicolons and decimal commas", "2001;2506200,412;5627450,118\n", Trennung::Semikolon,
       {"2001", "2506200,412", "5627450,118"}},
      {"an empty last field", "1;2;\n", Trennung::Semikolon, {"1", "2", ""}},
      {"empty fields between", ";;x", Trennung::Semikolon, {"", "", "x"}},
      {"blanks around fields", " 1 ; 2 \r\n", Trennung::Semikolon, {"1", "2"}},
      {"a quoted separator", "1;\"a;b\";3", Trennung::Semikolon, {"1", "a;b", "3"}},
      {"a doubled quote", "1,\"Mauer \"\"neu\"\"\",2", Trennung::Komma, {"1", "Mauer \"neu\"", "2"}},
      {"commas between fields with points", "1,2506200.412,5627450.118", Trennung::Komma,
       {"1", "2506200.412", "5627450.118"}},
      {"a decimal comma separates nothing", "2506200,412 5627450,118", Trennung::Komma,
       {"2506200,412 5627450,118"}},
      {"a comma behind a number separates", "1, 2506200.412, 5627450.118", Trennung::Komma,
       {"1", "2506200.412", "5627450.118"}},
      {"every comma, when asked for", "3500000,5500000", Trennung::JedesKomma,
       {"3500000", "5500000"}},
      {"tabs, blanks kept inside", "1\tStein alt\t 2 ", Trennung::Tabulator, {"1", "Stein alt", "2"}},
      {"two tabs make an empty field", "1\t\t2", Trennung::Tabulator, {"1", "", "2"}},
      {"runs of blanks and tabs", "  1   2506200.412\t 5627450.118  \n", Trennung::Leerzeichen,
       {"1", "2506200.412", "5627450.118"}},
      {"a quoted field with blanks", "1 \"Stein alt\" 2", Trennung::Leerzeichen,
       {"1", "Stein alt", "2"}},
      {"an unclosed quote runs to the end", "1;\"a;b", Trennung::Semikolon, {"1", "a;b"}},
      {"what follows the closing quote belongs to the field",
       "\"2506200.412\"m;\"25\"67350.245;\"x\" y ;z", Trennung::Semikolon,
       {"2506200.412m", "2567350.245", "x y", "z"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(Texte(f.zeile, f.trennung), f.texte);
  }
}

// One call to ZaehleFelder must give, for all five separators, the count that TeileZeile reaches
// with each of them singly. A change to the quote, blank or comma rules in one of the two has to
// be made in the other as well.
TEST(ZaehleFelder, CountsAsTeileZeileSplits) {
  // Random lines of the characters that matter, with and without quotes.
  const char zeichen[] = {' ', '\t', ';', ',', '"', '1', '2', 'a', '.', '-', '\r'};
  // The fixed seed makes a failing line come up again at the same n in the next run.
  std::mt19937 zufall(7);
  for (int n = 0; n < 20000; ++n) {
    // Lengths run from 0 to 39, so lines with nothing before the newline occur as well.
    std::string zeile(zufall() % 40, ' ');
    // sizeof is 11, the number of characters listed, because the braces add no terminating null.
    // Writing the set as a string literal would mix null characters into the lines.
    for (char& c : zeile) c = zeichen[zufall() % sizeof zeichen];
    // Even n drop their quotes, so half of the lines are certain to have none; the others may hold
    // unbalanced ones.
    if (n % 2 == 0) zeile.erase(std::remove(zeile.begin(), zeile.end(), '"'), zeile.end());
    zeile += '\n';
    const Feldzahlen zahlen = ZaehleFelder(zeile);
    SCOPED_TRACE(Sichtbar(zeile));
    // A null array with capacity 0 makes TeileZeile count without storing anything.
    ASSERT_EQ(zahlen.tabulator, TeileZeile(zeile, Trennung::Tabulator, nullptr, 0));
    ASSERT_EQ(zahlen.semikolon, TeileZeile(zeile, Trennung::Semikolon, nullptr, 0));
    ASSERT_EQ(zahlen.komma, TeileZeile(zeile, Trennung::Komma, nullptr, 0));
    ASSERT_EQ(zahlen.leerzeichen, TeileZeile(zeile, Trennung::Leerzeichen, nullptr, 0));
    ASSERT_EQ(zahlen.jedes_komma, TeileZeile(zeile, Trennung::JedesKomma, nullptr, 0));
  }
}

// Builds the whole message expected for a separated file, so that text, title and symbol are
// compared together. Files read in fixed columns are checked against Felder instead. Both comma
// modes use the word "Komma".
Meldung GetrenntMeldung(int anzahl, const char* wort) {
  return {Formatiere("Die Punktdatei besteht aus %d Feldern, getrennt durch %s.", anzahl, wort),
          "Ergebnis der Analyse", Symbol::Information};
}

class Getrennt : public EngineTest {};

// Each file with the way its fields are found, their names, the result
// message and the proposal; and its BL text equals that of the points in
// fixed columns.
TEST_F(Getrennt, EachKindOfFileIsReadItsWay) {
  const std::string spalten =
      "2001  2506200.412  5627450.118\n"
      "2002  2567350.245  5645210.837\n"
      "5002  5499430.208  5668240.935\n";
  ASSERT_EQ(Analysiere(spalten, "spalten.pp"), AnalyseErgebnis::Abgeschlossen);
  const std::string spalten_pfad = gkpfad_;
  // Field indexes count from 0 here, so 1 and 2 are the second and third columns.
  engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert);
  engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert);
  const std::string bl_pfad = ordner_ / "punkte.bl";
  ASSERT_EQ(engine_.starte(spalten_pfad, LaufZiel{bl_pfad, nullptr, RouteNachName("GRS80")}).status,
            LaufStatus::Fertig);
  // Read before the loop, because every case writes its run to the same path again.
  const std::string erwartet_bl = test::LiesDatei(bl_pfad);
  // Pinning the numbers keeps an error shared by all the ways of reading from passing unnoticed.
  // The leading digit of a Rechtswert times 3 is its central meridian: 2506200.412 lies about 6.2
  // km east of 6 degrees, hence 6.087290.
  ASSERT_EQ(erwartet_bl, "6.087290 50.782460\n6.957547 50.938220\n14.989906 51.149254\n");

  const struct {
    const char* name;
    std::string inhalt;
    // The character between the fields does not decide alone. Tabs in lines of equal layout give
    // Spalten, while point numbers 1, 22 and 333 shift the columns and the same tabs give
    // Tabulator.
    Trennung trennung;
    // One entry for each field, empty where the file has no header, so the comparison also checks
    // the number of fields.
    std::vector<std::string> namen;
    Meldung meldung;
    int rechtswert;  // field numbers of the proposal, 0: none
    int hochwert;
  } faelle[] = {
      {"aligned, tabs between the columns",
       "2001\t2506200.412\t5627450.118\n2002\t2567350.245\t5645210.837\n5002\t5499430.208\t5668240.935\n",
       Trennung::Spalten, {"", "", ""}, Felder(3), 2, 3},
      {"aligned, decimal commas",
       "2001  2506200,412  5627450,118\n2002  2567350,245  5645210,837\n5002  5499430,208  5668240,935\n",
       Trennung::Spalten, {"", "", ""}, Felder(3), 2, 3},
      {"aligned, a header of names",
       "Nr    Rechtswert   Hochwert\n" + spalten, Trennung::Spalten, {"Nr", "Rechtswert", "Hochwert"},
       Felder(3), 2, 3},
      {"tabs, columns of varying width",
       "1\t2506200.412\t5627450.118\n22\t2567350.245\t5645210.837\n333\t5499430.208\t5668240.935\n",
       Trennung::Tabulator, {"", "", ""}, GetrenntMeldung(3, "Tabulator"), 2, 3},
      {"semicolons, decimal commas, a header",
       "Nr;RW;HW\n2001;2506200,412;5627450,118\n2002;2567350,245;5645210,837\n5002;5499430,208;5668240,935\n",
       Trennung::Semikolon, {"Nr", "RW", "HW"}, GetrenntMeldung(3, "Semikolon"), 2, 3},
      {"commas, decimal points, quoted point numbers",
       "\"12-7\",2506200.412,5627450.118\n\"1,5\",2567350.245,5645210.837\n\"x\",5499430.208,5668240.935\n",
       Trennung::Komma, {"", "", ""}, GetrenntMeldung(3, "Komma"), 2, 3},
      {"semicolons with a quoted separator on every line, equal lengths",
       "\"Stein; alt\";2506200,412;5627450,118\n\"Mauer; neu\";2567350,245;5645210,837\n"
       "\"Pfahl; alt\";5499430,208;5668240,935\n",
       Trennung::Semikolon, {"", "", ""}, GetrenntMeldung(3, "Semikolon"), 2, 3},
      {"left-aligned point numbers, ragged, a header",
       "Punkt Rechts Hoch\n1 2506200.412 5627450.118\n10 2567350.245 5645210.837\n"
       "100  5499430.208   5668240.935\n",
       Trennung::Leerzeichen, {"Punkt", "Rechts", "Hoch"}, GetrenntMeldung(3, "Leerzeichen"), 2, 3},
      {"aligned, a header naming North and East first",
       "north       east        nr\n5627450.118 2506200.412 2001\n5645210.837 2567350.245 2002\n"
       "5668240.935 5499430.208 5002\n",
       Trennung::Spalten, {"north", "east", "nr"},
       Felder(3), 2, 1},
      {"aligned, a remark with a comma on every line",
       "2001  2506200.412  5627450.118  Kirche,Turm\n2002  2567350.245  5645210.837  Stein,alt\n"
       "5002  5499430.208  5668240.935  Baum,Eiche\n",
       Trennung::Spalten, {"", "", "", ""},
       Felder(4), 2, 3},
      {"semicolons, an empty first field",
       "2001;2506200,412;5627450,118\n;2567350,245;5645210,837\n5002;5499430,208;5668240,935\n",
       Trennung::Semikolon, {"", "", ""}, GetrenntMeldung(3, "Semikolon"), 2, 3},
      {"a CSV whose last column is sometimes empty",
       "2001;2506200,412;5627450,118;\n2002;2567350,245;5645210,837;Stein\n5002;5499430,208;5668240,935;\n",
       Trennung::Semikolon, {"", "", "", ""}, GetrenntMeldung(4, "Semikolon"), 2, 3},
  };
  // All cases share one engine, so each also shows that nothing of the previous file's separator,
  // names or labels carries over.
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    reporter_.meldungen.clear();
    ASSERT_EQ(Analysiere(f.inhalt), AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(engine_.tabelle().trennung(), f.trennung);
    std::vector<std::string> namen;
    for (const FeldSatz& satz : engine_.tabelle().feld_liste()) namen.push_back(satz.name);
    EXPECT_EQ(namen, f.namen);
    EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{f.meldung});
    // Has to be an ASSERT, since the next lines dereference the proposal.
    ASSERT_TRUE(engine_.vorschlag().has_value());
    EXPECT_EQ(engine_.vorschlag()->rechtswert_feld, f.rechtswert);
    EXPECT_EQ(engine_.vorschlag()->hochwert_feld, f.hochwert);

    // The proposal numbers fields from 1 and the table from 0, so field 2 becomes index 1. A case
    // expecting 0 would pass -1 here and needs a path of its own. With north first, the numbers
    // are 2 and 1, and the BL text must still be the same.
    engine_.tabelle().setze_kennzeichen(f.rechtswert - 1, Kennzeichen::Rechtswert);
    engine_.tabelle().setze_kennzeichen(f.hochwert - 1, Kennzeichen::Hochwert);
    reporter_.meldungen.clear();
    // Three data lines in every case: a header is not counted.
    EXPECT_EQ(engine_.starte(gkpfad_, LaufZiel{bl_pfad, nullptr, RouteNachName("GRS80")}).datenzeilen,
              3);
    EXPECT_EQ(test::LiesDatei(bl_pfad), erwartet_bl);
    EXPECT_TRUE(reporter_.meldungen.empty());
  }
}

// The steps share one engine and their order matters: a separator set by setze_trennung stays in
// force for later analyses, so the files whose separator must be found come first.
TEST_F(Getrennt, HeadersAndFilesNoWayReads) {
  // A header alone: no data line, no field.
  ASSERT_EQ(Analysiere("Nr;Rechtswert;Hochwert\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine_.tabelle().feld_anzahl(), 0);
  EXPECT_EQ(engine_.tabelle().kopfzeile(), 1);

  // A first line with digits but no number in a field is a header.
  reporter_.meldungen.clear();
  ASSERT_EQ(Analysiere("Punkt1;x;y\n2;3;4\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine_.tabelle().kopfzeile(), 1);
  // The table shows the text of the first data line and takes the name from the header above it.
  EXPECT_EQ(engine_.tabelle().satz(0).feld, "2");
  EXPECT_EQ(engine_.tabelle().satz(0).name, "Punkt1");

  // Lines of different numbers of fields, whichever way: today's stop and
  // what the file needs.
  reporter_.meldungen.clear();
  ASSERT_EQ(Analysiere("1;2;3\n1;2\n"), AnalyseErgebnis::Fehlgeschlagen);
  EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{KeinTrennzeichen(1, 1, 5, 1)});

  // More than 20 fields: the first 20 are used, and the result says so.
  std::string breit;
  // The last number is followed by the newline alone; a semicolon there would add an empty 23rd
  // field.
  for (int i = 1; i <= 22; ++i) breit += std::to_string(i) + (i < 22 ? ";" : "\n");
  reporter_.meldungen.clear();
  ASSERT_EQ(Analysiere(breit + breit), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine_.tabelle().feld_anzahl(), 20);
  Meldung zwanzig = GetrenntMeldung(20, "Semikolon");
  // The message counts the 20 fields used, not the 22 present, and the added sentence tells of the
  // cut.
  zwanzig.text += "\nNur die ersten 20 Felder werden verwendet.";
  EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{zwanzig});

  // Forced commas: every comma separates.
  engine_.setze_trennung(Trennung::JedesKomma);
  reporter_.meldungen.clear();
  ASSERT_EQ(Analysiere("3500000,5500000\n3456789,5567890\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine_.tabelle().feld_anzahl(), 2);
  EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{GetrenntMeldung(2, "Komma")});

  // Forced: that way, whatever the file; a line with fewer fields lacks them.
  engine_.setze_trennung(Trennung::Semikolon);
  reporter_.meldungen.clear();
  // Uneven lines like these stopped the analysis above, when the separator was still to be found;
  // with a forced one they pass.
  ASSERT_EQ(Analysiere("1;3500000;5500000\n2;3500000\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine_.tabelle().feld_anzahl(), 3);
  engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert);
  engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert);
  const std::string bl = ordner_ / "punkte.bl";
  const LaufErgebnis e = engine_.starte(gkpfad_, LaufZiel{bl, nullptr, RouteNachName("Bessel")});
  // A line without usable coordinates counts as a data line and as an invalid one, so the totals
  // are 2 and 1.
  EXPECT_EQ(e.datenzeilen, 2);
  EXPECT_EQ(e.ungueltige_zeilen, 1);
  // The short line still gets its "* *", which keeps BL lines in step with data lines. Rechtswert
  // 3500000 lies exactly on the 9 degree meridian, hence 9.000000.
  EXPECT_EQ(test::LiesDatei(bl), "9.000000 49.637822\n* *\n");
}

TEST_F(Getrennt, TraceOfASeparatedFile) {
  // Must precede the analysis, which then sets the proposed labels itself: no setze_kennzeichen
  // follows, yet X and Y appear in the log.
  engine_.setze_vorbelegen(true);
  ASSERT_EQ(Analysiere("Nr;Rechtswert;Hochwert\n7;3500000,5;5500000\n"), AnalyseErgebnis::Abgeschlossen);
  // The log is compared whole, so the order of its entries counts. Values appear as they stand in
  // the file, decimal comma included.
  EXPECT_EQ(Log(), "m_sIN=" + gkpfad_ +
                       "\nTrennung=Semikolon\nFeld 1 feld[i]=7\nFeld 2 feld[i]=3500000,5\n"
                       "Feld 3 feld[i]=5500000\nListe feld=7 format= name=Nr\n"
                       "Liste feld=3500000,5 format=X name=Rechtswert\n"
                       "Liste feld=5500000 format=Y name=Hochwert\n");
  // Finding the fields and labelling them are reported in one message. The extra parentheses stop
  // the macro from splitting its argument at the commas inside the braces.
  EXPECT_EQ(reporter_.meldungen,
            (std::vector<Meldung>{{"Die Punktdatei besteht aus 3 Feldern, getrennt durch "
                                   "Semikolon.\nRechtswert und Hochwert wurden vorbelegt (Feld 2, "
                                   "Feld 3).",
                                   "Ergebnis der Analyse", Symbol::Information}}));
}

}  // namespace
}  // namespace zekomat
