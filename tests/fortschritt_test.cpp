// Progress reports during long analyses and runs, and cancelling them.
#include <gtest/gtest.h>

#include "testhilfe.h"

namespace zekomat::test {
namespace {

// 100000 data lines of 16 bytes: each pass of the analysis asks every 16384
// lines whether to go on; the run asks between its blocks of 1 MiB, that is
// after 65536 lines.
constexpr int kPunkte = 100000;
std::string VielePunkte() {
  std::string inhalt;
  for (int i = 0; i < kPunkte; ++i) inhalt += "3500000 5500000\n";
  return inhalt;
}

class Fortschrittsprotokoll : public Protokollant {
 public:
  bool weiter(const Fortschritt& stand) override {
    staende.push_back(stand);
    return abbruch_in_durchgang != stand.durchgang;
  }
  std::vector<Fortschritt> staende;
  int abbruch_in_durchgang = -1;
};

class FortschrittTest : public testing::Test {
 protected:
  TempOrdner ordner_;
  Fortschrittsprotokoll reporter_;
  Engine engine_{reporter_};
  std::string gk_ = ordner_ / "punkte.pp";
  std::string bl_ = ordner_ / "punkte.bl";

  void SetUp() override { SchreibeDatei(gk_, VielePunkte()); }

  LaufErgebnis Starte() {
    engine_.tabelle().setze_format(0, Kennzeichen::Rechtswert);
    engine_.tabelle().setze_format(1, Kennzeichen::Hochwert);
    return engine_.starte(gk_, [this] { return LaufZiel{bl_, nullptr, &kWGS84}; });
  }
};

TEST_F(FortschrittTest, EveryPassReportsItsLinesAndBytes) {
  // Two fields: the pass that counts the fields of the separators, the
  // bounds and check passes of fields 1 and 2, the bounds pass of field 3;
  // the short pass for the field texts and the proposal (the first 1000
  // data lines) reports nothing. With a second thread each pass
  // reads the file in two halves side by side, and the first half reports
  // how far it has come.
  const std::vector<std::pair<unsigned, int>> faelle = {{1, 6}, {2, 3}};
  for (const auto& [threads, berichte] : faelle) {
    engine_.setze_threads(threads);
    reporter_.staende.clear();
    ASSERT_EQ(engine_.analysiere(gk_), AnalyseErgebnis::Abgeschlossen);
    std::vector<int> berichtet;
    for (const Fortschritt& s : reporter_.staende) {
      berichtet.push_back(s.durchgang);
      EXPECT_EQ(s.zeilen % 16384, 0);
      // The first part ends at a line start, within a line of its share.
      EXPECT_GE(s.groesse, kPunkte * 16u / threads);
      EXPECT_LE(s.groesse, kPunkte * 16u / threads + 16);
      EXPECT_LE(s.gelesen, s.groesse);
    }
    std::vector<int> erwartet;
    for (int durchgang = 1; durchgang <= 6; ++durchgang)
      erwartet.insert(erwartet.end(), berichte, durchgang);
    EXPECT_EQ(berichtet, erwartet) << threads << " threads";
  }

  reporter_.staende.clear();
  EXPECT_EQ(Starte().status, LaufStatus::Fertig);
  ASSERT_EQ(reporter_.staende.size(), 1u);
  EXPECT_EQ(reporter_.staende[0].durchgang, 0);
  EXPECT_EQ(reporter_.staende[0].zeilen, 65536);
}

TEST_F(FortschrittTest, CancelledAnalysisKeepsTheTable) {
  ASSERT_EQ(engine_.analysiere(gk_), AnalyseErgebnis::Abgeschlossen);
  engine_.tabelle().setze_format(0, Kennzeichen::Rechtswert);
  const std::vector<FeldSatz> vorher = engine_.tabelle().feld_liste();
  reporter_.meldungen.clear();

  reporter_.abbruch_in_durchgang = 2;
  EXPECT_EQ(engine_.analysiere(gk_), AnalyseErgebnis::Benutzerabbruch);
  EXPECT_EQ(engine_.tabelle().feld_liste(), vorher);
  ASSERT_EQ(reporter_.meldungen.size(), 1u);
  EXPECT_EQ(reporter_.meldungen[0],
            (Meldung{"Die Analyse wurde in Zeile 16384 abgebrochen.\n"
                     "Die Feldliste bleibt unverändert.",
                     "Abbruch", Symbol::Warnung}));

  // The records stay for the dialog to show, but no run may use them.
  EXPECT_EQ(engine_.tabelle().gk_datei(), "");
  reporter_.meldungen.clear();
  reporter_.abbruch_in_durchgang = -1;
  EXPECT_EQ(Starte().status, LaufStatus::AnalyseFehlt);
  EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{AnalyseFehlt(gk_)});
  EXPECT_FALSE(std::filesystem::exists(bl_));
}

TEST_F(FortschrittTest, CancelledRunSaysAfterWhichLineItStopped) {
  ASSERT_EQ(engine_.analysiere(gk_), AnalyseErgebnis::Abgeschlossen);
  reporter_.meldungen.clear();
  reporter_.abbruch_in_durchgang = 0;
  const LaufErgebnis ergebnis = Starte();
  EXPECT_EQ(ergebnis.status, LaufStatus::Abgebrochen);
  EXPECT_EQ(ergebnis.datenzeilen, 65536);
  ASSERT_EQ(reporter_.meldungen.size(), 1u);
  EXPECT_EQ(reporter_.meldungen[0],
            (Meldung{"Die Umrechnung wurde nach Zeile 65536 abgebrochen.\n"
                     "Die BL-Datei bleibt unverändert.",
                     "Abbruch", Symbol::Warnung}));
  // Neither a BL file nor a temporary one is left.
  EXPECT_FALSE(std::filesystem::exists(bl_));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ordner_.pfad()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace zekomat::test
