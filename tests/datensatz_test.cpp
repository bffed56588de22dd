// Records of separated fields over several lines: a cell in quotes that
// holds a line break, as spreadsheets write it, goes on in the next line.
// The line numbers of messages and trace lines still count the lines of
// the file; a quote that does not close within 499 characters opens
// nothing, so that a stray quote cannot swallow the points below it.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "table/zeile.h"
#include "testhilfe.h"
#include "tests/referenz/referenzlauf.h"

namespace zekomat {
namespace {

using test::Ergebnis;
using test::LiesDatei;
using test::Mal;

// The records that the lines give: text, first line, lines.
using Satz = std::tuple<std::string, std::int64_t, std::int64_t>;

std::vector<Satz> Saetze(const std::vector<std::string>& zeilen, Trennung trennung) {
  Datensatzsammler sammler(trennung);
  std::vector<Satz> saetze;
  const auto gib = [&](std::string_view satz, std::int64_t nummer, std::int64_t anzahl) {
    saetze.emplace_back(std::string(satz), nummer, anzahl);
  };
  for (std::size_t i = 0; i < zeilen.size(); ++i)
    sammler.nimm(zeilen[i], static_cast<std::int64_t>(i) + 1, gib);
  sammler.beende(gib);
  return saetze;
}

TEST(Datensatzsammler, JoinsTheLinesOfACellInQuotes) {
  const std::string lang(300, 'x');
  const struct {
    const char* name;
    Trennung trennung;
    std::vector<std::string> zeilen;
    std::vector<Satz> saetze;
  } faelle[] = {
      {"a cell over two lines", Trennung::Semikolon, {"1;\"Mauer\n", "alt\";2\n", "3;4\n"},
       {{"1;\"Mauer\nalt\";2\n", 1, 2}, {"3;4\n", 3, 1}}},
      {"a blank line and a comment line inside the cell", Trennung::Komma,
       {"1,\"a\n", "\n", "# b\n", "c\"\n"}, {{"1,\"a\n\n# b\nc\"\n", 1, 4}}},
      {"a doubled quote at a line's end stays open", Trennung::Semikolon,
       {"1;\"er sagte \"\"\n", "ja\"\"\"\n"}, {{"1;\"er sagte \"\"\nja\"\"\"\n", 1, 2}}},
      {"a quote inside an unquoted field opens nothing", Trennung::Semikolon,
       {"1;Rohr 5\"\n", "2;Rohr 3\"\n"}, {{"1;Rohr 5\"\n", 1, 1}, {"2;Rohr 3\"\n", 2, 1}}},
      {"a quote that never closes", Trennung::Semikolon, {"1;\"offen\n", "2;x\n", "3;y\n"},
       {{"1;\"offen\n", 1, 1}, {"2;x\n", 2, 1}, {"3;y\n", 3, 1}}},
      {"a quote that closes only behind 499 characters opens nothing; the lines below are "
       "taken anew",
       Trennung::Semikolon, {"1;\"" + lang + "\n", "2;\"" + lang + "\n", "b\"\n", "3\"\n"},
       {{"1;\"" + lang + "\n", 1, 1}, {"2;\"" + lang + "\nb\"\n", 2, 2}, {"3\"\n", 4, 1}}},
      {"tabs, and a quote behind blanks", Trennung::Tabulator, {"1\t  \"a\n", "b\"\t2\n"},
       {{"1\t  \"a\nb\"\t2\n", 1, 2}}},
      {"a comment line begins no record", Trennung::Semikolon, {"# \"a\n", "1;2\n"},
       {{"# \"a\n", 1, 1}, {"1;2\n", 2, 1}}},
      {"fixed columns have none", Trennung::Spalten, {"1 \"a\n", "b\" 2\n"},
       {{"1 \"a\n", 1, 1}, {"b\" 2\n", 2, 1}}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(Saetze(f.zeilen, f.trennung), f.saetze);
  }
}

class Datensaetze : public test::EngineTest {
 protected:
  // Runs the analysed file with fields 2 and 3 as Rechtswert and Hochwert
  // (and `nummer` as point number) and checks the BL file against the
  // straightforward run's.
  LaufErgebnis Starte(unsigned threads, int nummer = 0) {
    EXPECT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
    EXPECT_TRUE(engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
    if (nummer > 0) {
      EXPECT_TRUE(engine_.tabelle().setze_kennzeichen(nummer - 1, Kennzeichen::Punktnummer));
    }
    engine_.setze_threads(threads);
    reporter_.meldungen.clear();
    const LaufErgebnis e = engine_.starte(gkpfad_, LaufZiel{blpfad_, nullptr, RouteNachName("WGS84")});
    if (nummer == 0) {
      const std::string referenz = ordner_ / "referenz.bl";
      EXPECT_TRUE(referenz::Referenzlauf(gkpfad_, engine_.tabelle(), 1, 2, &kWGS84, referenz));
      EXPECT_EQ(LiesDatei(referenz), LiesDatei(blpfad_)) << "straightforward run";
    }
    return e;
  }
  std::string blpfad_ = ordner_ / "punkte.bl";
};

TEST_F(Datensaetze, LinesCountInMessagesAndTraceLines) {
  ASSERT_EQ(Analysiere("Nr;RW;HW;Bemerkung\n"
                       "1;3500000;5500000;\"Mauer\nalt\"\n"
                       "2;3510000;5510000;einfach\n"
                       "3;3520000;55200x0;\"zwei\n\nZeilen; mit Semikolon\"\n"
                       "4;3530000;5530000;\"\"\n"),
            AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine_.tabelle().feld_anzahl(), 4);
  EXPECT_EQ(engine_.tabelle().satz(3).feld, "Mauer\nalt");
  EXPECT_EQ(reporter_.meldungen,
            (std::vector<Meldung>{{"Die Punktdatei besteht aus 4 Feldern, getrennt durch "
                                   "Semikolon.\nDatensätze über mehrere Zeilen (Zeilenumbruch in "
                                   "Anführungszeichen): 2 (erste: Zeile 2).",
                                   "Ergebnis der Analyse", Symbol::Information}}));
  NeuerLog();
  EXPECT_EQ(Starte(1), Ergebnis(LaufStatus::Fertig, 4, 1, 5));
  EXPECT_EQ(LiesDatei(blpfad_),
            "8.998957 49.636715\n9.137649 49.726543\n* *\n9.416572 49.905692\n");
  const std::string log = NeuerLog();
  for (const char* zeile : {"GK-Zeile=1 xwert=3500000", "GK-Zeile=3 xwert=3510000",
                            "GK-Zeile=4 xwert=3520000", "GK-Zeile=7 xwert=3530000"})
    EXPECT_NE(log.find(zeile), std::string::npos) << zeile << "\n" << log;

  // A number in quotes keeps one BL line.
  ASSERT_EQ(Analysiere("Nr;RW;HW\n\"A\n1\";3500000;5500000\n"), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(Starte(1, 1), Ergebnis(LaufStatus::Fertig, 1));
  EXPECT_EQ(LiesDatei(blpfad_), "A 1 8.998957 49.636715\n");
}

// Records over several lines across the blocks of the run (a MiB each) and
// the parts of the analysis' threads: a part whose last record goes on
// behind it reads on through the next. Every way reads the same records.
TEST_F(Datensaetze, BlocksAndPartsBeginAtARecord) {
  std::string inhalt = "Nr;RW;HW;Bemerkung\n";
  for (int i = 0; i < 30000; ++i) {
    const std::string nr = std::to_string(i);
    inhalt += nr + ";35" + std::to_string(10000 + i % 90000) + ";55" +
              std::to_string(10000 + i % 90000) + ";";
    inhalt += i % 2 == 0 ? "\"Zeile 1\nZeile 2\n\"\"" + nr + "\"\"\"\n" : "eine\n";
  }
  inhalt += "1;3500000;5500000;\"offen\n" + Mal(40, "2;3500000;5500000;x\n");
  std::vector<FeldSatz> tabelle;
  for (const unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(testing::Message() << threads << " thread(s)");
    engine_.setze_threads(threads);
    reporter_.meldungen.clear();
    ASSERT_EQ(Analysiere(inhalt), AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(reporter_.meldungen,
              (std::vector<Meldung>{{"Die Punktdatei besteht aus 4 Feldern, getrennt durch "
                                     "Semikolon.\nDatensätze über mehrere Zeilen "
                                     "(Zeilenumbruch in Anführungszeichen): 15000 (erste: "
                                     "Zeile 2).",
                                     "Ergebnis der Analyse", Symbol::Information}}));
    if (tabelle.empty()) tabelle = engine_.tabelle().feld_liste();
    EXPECT_EQ(engine_.tabelle().feld_liste(), tabelle);
  }
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(testing::Message() << threads << " thread(s)");
    EXPECT_EQ(Starte(threads).datenzeilen, 30041);
  }
}

}  // namespace
}  // namespace zekomat
