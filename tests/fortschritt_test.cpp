// Progress reports during long analyses and runs, and cancelling them. How
// often they come is the engine's to tune; the tests hold it only to a
// report at least every kHoechstensZeilen lines and at most one a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include "testhilfe.h"

namespace zekomat::test {
namespace {

// Reports come at least this often, so that the progress dialog moves and a
// cancel takes hold soon, whatever the length of the file.
constexpr std::int64_t kHoechstensZeilen = 150000;

// 400000 data lines of 16 bytes: each half that a second thread reads in
// the analysis is longer than kHoechstensZeilen, and so is the run.
constexpr std::int64_t kPunkte = 400000;
constexpr std::uint64_t kZeilenbytes = 16;
std::string VielePunkte() { return Mal(kPunkte, "3500000 5500000\n"); }

// The reports of one pass over `zeilen` lines: at least one, each further
// on than the one before, and no stretch without a report longer than
// kHoechstensZeilen, up to the end of the lines.
void ErwarteRegelmaessig(const std::vector<Fortschritt>& staende, std::int64_t zeilen) {
  ASSERT_FALSE(staende.empty()) << "no progress reported";
  std::int64_t vorher = 0;
  for (const Fortschritt& s : staende) {
    EXPECT_GT(s.zeilen, vorher) << "two reports for one line";
    EXPECT_LE(s.zeilen - vorher, kHoechstensZeilen) << "no report from line " << vorher;
    vorher = s.zeilen;
  }
  EXPECT_LE(vorher, zeilen);
  EXPECT_LE(zeilen - vorher, kHoechstensZeilen) << "no report from line " << vorher;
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
    engine_.tabelle().setze_kennzeichen(0, Kennzeichen::Rechtswert);
    engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Hochwert);
    return engine_.starte(gk_, LaufZiel{bl_, nullptr, RouteNachName("WGS84")});
  }
};

TEST_F(FortschrittTest, EveryPassReportsItsLinesAndBytes) {
  // One pass counts the fields of the separators and keeps the line
  // patterns, over which the fixed columns are found; the short pass for
  // the field texts and the proposal (the first 1000 data lines) reports
  // nothing. With a second thread the pass reads the file in two halves
  // side by side, and the first half reports how far it has come.
  for (const unsigned threads : {1u, 2u}) {
    SCOPED_TRACE(testing::Message() << threads << " thread(s)");
    engine_.setze_threads(threads);
    reporter_.staende.clear();
    ASSERT_EQ(engine_.analysiere(gk_), AnalyseErgebnis::Abgeschlossen);
    for (const Fortschritt& s : reporter_.staende) {
      EXPECT_EQ(s.durchgang, 1);
      // The first part ends at a line start, within a line of its share.
      EXPECT_GE(s.groesse, kPunkte * kZeilenbytes / threads);
      EXPECT_LE(s.groesse, kPunkte * kZeilenbytes / threads + kZeilenbytes);
      EXPECT_LE(s.gelesen, s.groesse);
    }
    const std::uint64_t groesse = reporter_.staende.empty() ? 0 : reporter_.staende[0].groesse;
    ErwarteRegelmaessig(reporter_.staende, static_cast<std::int64_t>(groesse / kZeilenbytes));
  }

  reporter_.staende.clear();
  EXPECT_EQ(Starte().status, LaufStatus::Fertig);
  for (const Fortschritt& s : reporter_.staende) {
    EXPECT_EQ(s.durchgang, 0);
    EXPECT_EQ(s.groesse, kPunkte * kZeilenbytes);
    EXPECT_LE(s.gelesen, s.groesse);
  }
  ErwarteRegelmaessig(reporter_.staende, kPunkte);
}

TEST_F(FortschrittTest, CancelledAnalysisKeepsTheTable) {
  ASSERT_EQ(engine_.analysiere(gk_), AnalyseErgebnis::Abgeschlossen);
  engine_.tabelle().setze_kennzeichen(0, Kennzeichen::Rechtswert);
  const std::vector<FeldSatz> vorher = engine_.tabelle().feld_liste();
  reporter_.meldungen.clear();

  // The first report of the pass cancels: it is the last, and the message
  // names its line.
  reporter_.staende.clear();
  reporter_.abbruch_in_durchgang = 1;
  EXPECT_EQ(engine_.analysiere(gk_), AnalyseErgebnis::Benutzerabbruch);
  EXPECT_EQ(engine_.tabelle().feld_liste(), vorher);
  ASSERT_FALSE(reporter_.staende.empty());
  const Fortschritt abbruch = reporter_.staende.back();
  EXPECT_EQ(abbruch.durchgang, 1);
  EXPECT_EQ(reporter_.staende.size(), 1u);
  EXPECT_GT(abbruch.zeilen, 0);
  EXPECT_LT(abbruch.zeilen, kPunkte);
  ASSERT_EQ(reporter_.meldungen.size(), 1u);
  EXPECT_EQ(reporter_.meldungen[0],
            (Meldung{Formatiere("Die Analyse wurde in Zeile %lld abgebrochen.\n"
                                "Die Feldliste bleibt unverändert.",
                                static_cast<long long>(abbruch.zeilen)),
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
  // The first report of the run cancels: it is the last, and the run says
  // how far it had come.
  reporter_.meldungen.clear();
  reporter_.staende.clear();
  reporter_.abbruch_in_durchgang = 0;
  const LaufErgebnis ergebnis = Starte();
  EXPECT_EQ(ergebnis.status, LaufStatus::Abgebrochen);
  ASSERT_EQ(reporter_.staende.size(), 1u);
  const std::int64_t zeilen = reporter_.staende[0].zeilen;
  EXPECT_GT(zeilen, 0);
  EXPECT_LT(zeilen, kPunkte);
  EXPECT_EQ(ergebnis.datenzeilen, zeilen);
  ASSERT_EQ(reporter_.meldungen.size(), 1u);
  EXPECT_EQ(reporter_.meldungen[0],
            (Meldung{Formatiere("Die Umrechnung wurde nach Zeile %lld abgebrochen.\n"
                                "Die BL-Datei bleibt unverändert.",
                                static_cast<long long>(zeilen)),
                     "Abbruch", Symbol::Warnung}));
  // Neither a BL file nor a temporary one is left.
  EXPECT_FALSE(std::filesystem::exists(bl_));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ordner_.pfad()),
                          std::filesystem::directory_iterator()),
            1);
}

// A run's last question comes once its last line is written, and only
// then: a progress dialog withdraws its cancel there, before the output
// takes the BL file's place.
TEST_F(FortschrittTest, TheLastQuestionComesAfterTheLastLine) {
  ASSERT_EQ(engine_.analysiere(gk_), AnalyseErgebnis::Abgeschlossen);
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(testing::Message() << threads << " thread(s)");
    engine_.setze_threads(threads);
    reporter_.staende.clear();
    ASSERT_EQ(Starte().status, LaufStatus::Fertig);
    ASSERT_GE(reporter_.staende.size(), 2u);
    for (std::size_t i = 0; i + 1 < reporter_.staende.size(); ++i) {
      EXPECT_FALSE(reporter_.staende[i].letzte) << "question " << i;
      EXPECT_LT(reporter_.staende[i].zeilen, kPunkte) << "question " << i;
    }
    EXPECT_TRUE(reporter_.staende.back().letzte);
    EXPECT_EQ(reporter_.staende.back().zeilen, kPunkte);
    EXPECT_EQ(reporter_.staende.back().gelesen, kPunkte * kZeilenbytes);
  }
}

// A cancel that the user gave near the end of a run: at its last question,
// after every line was written, or while the last block was converted and
// written, after the question before it had been answered (a click that
// the progress dialog took in between). Either leaves the BL file as it
// was; written directly, the output is said to be incomplete.
struct SpaeterAbbruchFall {
  const char* name;
  bool waehrend_letztem_block;
  bool direkt;  // onto a stream of the caller's, not the BL file
};
void PrintTo(const SpaeterAbbruchFall& fall, std::ostream* os) { *os << fall.name; }

class SpaeterAbbruch : public Protokollant {
 public:
  explicit SpaeterAbbruch(const SpaeterAbbruchFall& fall, std::size_t fragen)
      : fall_(fall), fragen_(fragen) {}
  bool weiter(const Fortschritt& stand) override {
    if (stand.durchgang > 0) return true;
    ++gefragt;
    if (fall_.waehrend_letztem_block) {
      const bool geklickt = geklickt_;
      geklickt_ = gefragt == fragen_ - 1;  // after its answer
      return !geklickt;
    }
    return stand.zeilen < kPunkte;
  }
  std::size_t gefragt = 0;

 private:
  const SpaeterAbbruchFall fall_;
  const std::size_t fragen_;  // of the run, uncancelled
  bool geklickt_ = false;
};

class SpaeterAbbruchTest : public testing::TestWithParam<SpaeterAbbruchFall> {};

TEST_P(SpaeterAbbruchTest, LeavesTheBlFileAsItWas) {
  TempOrdner ordner;
  const std::string gk = ordner / "punkte.pp";
  const std::string bl = ordner / "punkte.bl";
  SchreibeDatei(gk, VielePunkte());
  const std::string alt = "3500000 5500000\nalt\n";
  SchreibeDatei(bl, alt);
  const auto starte = [&](Reporter& reporter, std::FILE* strom) {
    Engine engine(reporter);
    EXPECT_EQ(engine.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
    engine.tabelle().setze_kennzeichen(0, Kennzeichen::Rechtswert);
    engine.tabelle().setze_kennzeichen(1, Kennzeichen::Hochwert);
    return engine.starte(gk, LaufZiel{bl, strom, RouteNachName("WGS84")});
  };
  // The questions of the same run, uncancelled, onto a stream.
  Fortschrittsprotokoll zaehler;
  std::FILE* const leer = std::tmpfile();
  ASSERT_NE(leer, nullptr);
  ASSERT_EQ(starte(zaehler, leer).status, LaufStatus::Fertig);
  std::fclose(leer);
  const auto fragen = static_cast<std::size_t>(
      std::count_if(zaehler.staende.begin(), zaehler.staende.end(),
                    [](const Fortschritt& stand) { return stand.durchgang == 0; }));
  ASSERT_GE(fragen, 2u);

  SpaeterAbbruch reporter(GetParam(), fragen);
  std::FILE* const strom = GetParam().direkt ? std::tmpfile() : nullptr;
  const LaufErgebnis ergebnis = starte(reporter, strom);
  if (strom != nullptr) std::fclose(strom);
  EXPECT_EQ(ergebnis.status, LaufStatus::Abgebrochen);
  EXPECT_EQ(reporter.gefragt, fragen);
  EXPECT_EQ(ergebnis.datenzeilen, kPunkte);
  ASSERT_FALSE(reporter.meldungen.empty());
  EXPECT_EQ(reporter.meldungen.back(),
            (Meldung{Formatiere("Die Umrechnung wurde nach Zeile %lld abgebrochen.\n%s",
                                static_cast<long long>(kPunkte),
                                GetParam().direkt ? "Die Ausgabe ist unvollständig."
                                                  : "Die BL-Datei bleibt unverändert."),
                     "Abbruch", Symbol::Warnung}));
  EXPECT_EQ(LiesDatei(bl), alt);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ordner.pfad()),
                          std::filesystem::directory_iterator()),
            2);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, SpaeterAbbruchTest,
    testing::Values(SpaeterAbbruchFall{"BeiDerLetztenFrage", false, false},
                    SpaeterAbbruchFall{"WaehrendDesLetztenBlocks", true, false},
                    SpaeterAbbruchFall{"DirektBeiDerLetztenFrage", false, true}),
    [](const testing::TestParamInfo<SpaeterAbbruchFall>& info) { return info.param.name; });

}  // namespace
}  // namespace zekomat::test
