// The point number: a field labelled "N" puts its text before every BL line,
// as the user wrote it (blanks at its ends removed), also before "* *"; on
// the classical and the official route, in fixed columns and in separated
// fields, on one thread and on several. Without it the BL text is the same.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "amtlich/amtlich.h"
#include "core/core.h"
#include "engine/engine.h"
#include "meldung/formatiere.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::EngineTest;
using test::LiesDatei;

class Punktnummer : public EngineTest {
 protected:
  // Analyses `inhalt` and labels the fields (from 1) as given; 0: none.
  void AnalysiereMit(const std::string& inhalt, int nummer, int rechtswert, int hochwert) {
    ASSERT_EQ(Analysiere(inhalt), AnalyseErgebnis::Abgeschlossen);
    ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(rechtswert - 1, Kennzeichen::Rechtswert));
    ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(hochwert - 1, Kennzeichen::Hochwert));
    if (nummer > 0) {
      ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(nummer - 1, Kennzeichen::Punktnummer));
    }
  }

  LaufErgebnis Starte(const char* route = "WGS84") {
    return engine_.starte(gkpfad_, LaufZiel{blpfad_, nullptr, RouteNachName(route)});
  }

  std::string blpfad_ = ordner_ / "punkte.bl";
};

TEST_F(Punktnummer, NumberTextStandsBeforeEveryBlLine) {
  const struct {
    const char* name;
    std::string gk;
    int nummer, rechtswert, hochwert;
    const char* route;
    std::string bl;
  } faelle[] = {
      {"fixed columns, a point without coordinates keeps its number",
       "# Nr  Rechtswert   Hochwert\n"
       "2001  2506200.412  5627450.118\n"
       "2002        fehlt  5645210.837\n"
       "  3   2567350.245  5645210.837\n",
       1, 2, 3, "WGS84",
       "2001 6.087290 50.782460\n2002 * *\n3 6.957547 50.938220\n"},
      {"tabs, the number behind the coordinates, CR LF, a blank inside kept",
       "2506200.412\t5627450.118\tStein 17\r\n"
       "2567350.245\t5645210.837\tMast 3\r\n",
       3, 1, 2, "WGS84",
       "Stein 17 6.087290 50.782460\nMast 3 6.957547 50.938220\n"},
      {"semicolons and a header: quotes resolved, an empty number",
       "Nr;Rechtswert;Hochwert\n"
       "\"P \"\"1\"\"; alt\";2506200,412;5627450,118\n"
       "\"\";2567350,245;5645210,837\n",
       1, 2, 3, "WGS84",
       "P \"1\"; alt 6.087290 50.782460\n 6.957547 50.938220\n"},
      {"the official route",
       "2001  2506200.412  5627450.118\n"
       "2007        fehlt  5627450.118\n",
       1, 2, 3, "ETRS89",
       "2001 6.087293 50.782464\n2007 * *\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    // A program without the official transformation never offers it.
    if (!RouteNachName(f.route)->enthalten()) continue;
    AnalysiereMit(f.gk, f.nummer, f.rechtswert, f.hochwert);
    EXPECT_EQ(Starte(f.route).status, LaufStatus::Fertig);
    EXPECT_EQ(LiesDatei(blpfad_), f.bl);
  }
}

// Over several blocks and threads: each line begins with its number, the
// rest of it is the line of the run without number, and the trace log's
// point lines are the same with and without.
TEST_F(Punktnummer, SeveralThreadsWriteEveryLineWithItsNumber) {
  std::string gk;
  for (int i = 0; i < 70000; ++i) {
    gk += Formatiere("%6d  %d.%03d  %d.%03d\n", i + 1, 3400000 + i * 3, i % 1000,
                     5500000 + i * 7, (i * 7) % 1000);
    if (i % 7001 == 0) gk += Formatiere("%6d        fehlt  5500000.000\n", -i);
  }
  ASSERT_GT(gk.size(), 2u << 20) << "several blocks";
  AnalysiereMit(gk, 0, 2, 3);
  NeuerLog();
  engine_.setze_threads(1);
  ASSERT_EQ(Starte().status, LaufStatus::Fertig);
  const std::string ohne = LiesDatei(blpfad_);
  const std::string log_ohne = NeuerLog();

  ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(0, Kennzeichen::Punktnummer));
  // The first word of each GK line, then its BL line without number.
  std::string erwartet;
  std::size_t gk_pos = 0;
  for (std::size_t bl_pos = 0; bl_pos < ohne.size(); gk_pos = gk.find('\n', gk_pos) + 1) {
    const std::size_t anfang = gk.find_first_not_of(' ', gk_pos);
    const std::size_t bl_ende = ohne.find('\n', bl_pos) + 1;
    erwartet += gk.substr(anfang, gk.find(' ', anfang) - anfang) + " " +
                ohne.substr(bl_pos, bl_ende - bl_pos);
    bl_pos = bl_ende;
  }
  for (const unsigned threads : {1u, 2u, 3u}) {
    SCOPED_TRACE(threads);
    engine_.setze_threads(threads);
    ASSERT_EQ(Starte().status, LaufStatus::Fertig);
    EXPECT_TRUE(LiesDatei(blpfad_) == erwartet) << "the BL file differs";
    EXPECT_TRUE(NeuerLog() == log_ohne) << "the trace log differs";
  }
}

TEST(Feldtabelle, EachLabelStandsOnOneRecordAtMost) {
  FeldTabelle tabelle;
  tabelle.ersetze(std::vector<FeldSatz>(4), "punkte.pp");
  for (const auto& [zeile, label] : std::vector<std::pair<int, Kennzeichen>>{
           {0, Kennzeichen::Punktnummer},
           {1, Kennzeichen::Rechtswert},
           {2, Kennzeichen::Hochwert},
           {3, Kennzeichen::Punktnummer},
           {0, Kennzeichen::Rechtswert}})
    ASSERT_TRUE(tabelle.setze_kennzeichen(zeile, label));
  std::vector<std::string> labels;
  for (const FeldSatz& satz : tabelle.feld_liste())
    labels.push_back(KennzeichenText(satz.kennzeichen));
  EXPECT_EQ(labels, (std::vector<std::string>{"X", "", "Y", "N"}));
}

}  // namespace
}  // namespace zekomat
