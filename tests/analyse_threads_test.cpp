// The column analysis gives the same messages, trace lines, table and
// proposal whether it reads the file in parts side by side or not; where the
// system starts no thread, the analysis and the run work with fewer.
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "testhilfe.h"

using namespace std::string_literals;

namespace zekomat::test {
namespace {

struct Ausgang {
  AnalyseErgebnis ergebnis;
  std::vector<Meldung> meldungen;
  std::string log;
  std::vector<FeldSatz> tabelle;
  std::optional<Vorschlag> vorschlag;
};

// Two analyses in a row (the second of another file), as a user would do
// them, with the given number of threads.
Ausgang Analysiere(unsigned threads, const std::string& erste, const std::string& zweite) {
  TempOrdner ordner;
  Protokollant reporter;
  Engine engine(reporter);
  engine.setze_threads(threads);
  const std::string log = ordner / "zekomat.txt";
  EXPECT_TRUE(engine.log().oeffne(log));
  SchreibeDatei(ordner / "a.pp", erste);
  SchreibeDatei(ordner / "b.pp", zweite);
  engine.analysiere(ordner / "a.pp");
  Ausgang a;
  a.ergebnis = engine.analysiere(ordner / "b.pp");
  engine.log().flush();
  a.meldungen = reporter.meldungen;
  a.log = LiesDatei(log);
  a.tabelle = engine.tabelle().feld_liste();
  a.vorschlag = engine.vorschlag();
  return a;
}

TEST(AnalyseMitThreads, SameOutcomeAsOneThread) {
  const std::string lang(600, '7');
  std::vector<std::pair<std::string, std::string>> faelle = {
      // an empty last line
      {"1 2 3\n", "1234 56 78\n1234 56 78\n\n"},
      // separator missing behind field 2, and behind field 3
      {"1\n", "1 22 3\n1 223 4\n"},
      {"", "1 2 33 4\n1 2 334\n"},
      // a blank inside field 2, then more fields
      {"9 9 9 9\n", "1 12345 7\n1 12 45 8\n"},
      // a field wider than 50 columns
      {"", "1 " + lang.substr(0, 51) + " 3\n"},
      // comment lines, a line of 600 characters, NUL bytes
      {"#\n", "# Kopf\n;x\n1 2 3\n" + lang + "\n1 2\0 3\n"s},
      // 21 fields, CR LF line ends, Ctrl-Z
      {"1 1\n",
       "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\r\n"
       "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\r\n\x1a"
       "5 5\n"},
  };
  // Files long enough that their parts hold the interesting lines: the file
  // is split into parts at line starts near its middle (or thirds).
  const auto mal = [](int n, const std::string& zeile) {
    std::string text;
    for (int i = 0; i < n; ++i) text += zeile;
    return text;
  };
  const std::string gut = "  1 3500000.0 5500000.0\n";
  faelle.push_back({"", mal(30, gut) + " 12 350000.00 5500000.0\n\n"});
  faelle.push_back({"", mal(30, gut) + "  1 3500000.005500000.0\n" + mal(5, gut)});
  faelle.push_back({"", mal(30, gut) + "  1 35000 0.0 5500000.0\n" + mal(5, gut)});
  faelle.push_back({"", mal(3, gut) + "  1 35000 0.0 5500000.0\n" + mal(30, gut) +
                            "  1 3500000.0 55000 0.0\n" + mal(5, gut)});
  faelle.push_back(
      {"", mal(10, gut) + "\x1a" + mal(30, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n")});
  faelle.push_back({"", mal(20, "1 2 3\n") + "1 2 3          x y\n" + mal(20, "1 2 3\n") + "\n"});
  faelle.push_back({"", mal(20, "1 2 3\n") + "1 2 3    x\n" + mal(20, "1 2\n")});
  faelle.push_back({mal(5, "1234567890123456789012345678901234567890\n"),
                    mal(20, "1 2\n") + "#\n" + mal(20, "1 2 3\n") + "4\n"});
  // Blank lines around the middle start the second part.
  faelle.push_back({"", mal(30, "1234 5 6\n") + mal(20, "\n") + mal(30, "1234 5 6\n") + "#234x5 6\n"});
  faelle.push_back({"", "\xEF\xBB\xBF" + mal(40, "12 3 4\n")});
  // Ctrl-Z with text behind it in the second part, CR line ends, a long line
  // across the middle, a proposal.
  faelle.push_back({"", mal(30, gut) + mal(5, gut) + "\x1a" + mal(20, gut)});
  faelle.push_back({"", mal(40, "  1 3500000.0 5500000.0\r")});
  faelle.push_back({"", mal(20, gut) + "  1 3500000.0 5500000.0" + std::string(900, ' ') + "x\n" +
                            mal(20, gut)});
  faelle.push_back({"", mal(30, "1 3500000,5 5500000,25\n") + "\n\n" + mal(30, "1 3500000 5500000\n")});
  for (const auto& [erste, zweite] : faelle) {
    const Ausgang eins = Analysiere(1, erste, zweite);
    for (const unsigned threads : {2u, 3u}) {
      const Ausgang zwei = Analysiere(threads, erste, zweite);
      EXPECT_EQ(eins.ergebnis, zwei.ergebnis) << Sichtbar(zweite);
      EXPECT_EQ(eins.meldungen, zwei.meldungen) << Sichtbar(zweite);
      // The trace log names the files of different temporary folders.
      const auto ohne_pfade = [](std::string log) {
        std::string aus;
        std::istringstream zeilen(log);
        for (std::string zeile; std::getline(zeilen, zeile);)
          if (zeile.rfind("m_sIN=", 0) != 0) aus += zeile + "\n";
        return aus;
      };
      EXPECT_EQ(ohne_pfade(eins.log), ohne_pfade(zwei.log)) << Sichtbar(zweite);
      EXPECT_EQ(eins.tabelle, zwei.tabelle) << Sichtbar(zweite);
      ASSERT_EQ(eins.vorschlag.has_value(), zwei.vorschlag.has_value()) << Sichtbar(zweite);
      if (eins.vorschlag) {
        EXPECT_EQ(eins.vorschlag->rechtswert_feld, zwei.vorschlag->rechtswert_feld);
        EXPECT_EQ(eins.vorschlag->hochwert_feld, zwei.vorschlag->hochwert_feld);
      }
    }
  }
}

#if !defined(_WIN32)
// Messages and BL file of an analysis and a run with `threads` threads.
struct Umgewandelt {
  std::vector<Meldung> meldungen;
  std::string bl;
};

Umgewandelt AnalysiereUndWandleUm(unsigned threads, const std::string& gk, const std::string& bl) {
  Protokollant reporter;
  Engine engine(reporter);
  engine.setze_threads(threads);
  if (engine.analysiere(gk) == AnalyseErgebnis::Abgeschlossen) {
    engine.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert);
    engine.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert);
    engine.starte(gk, LaufZiel{bl, nullptr, RouteNachName("WGS84")});
  }
  return {reporter.meldungen, LiesDatei(bl)};
}

TEST(ThreadsOhneSystem, AnalysisAndRunGoOnWithFewerThreads) {
  TempOrdner ordner;
  std::string inhalt;
  for (int i = 0; i < 150000; ++i)  // several parts and blocks
    inhalt += std::to_string(i) + " 3500000." + std::to_string(i % 1000) + " 5500000.5\n";
  inhalt += "7 35OOOOO 5500000\n";
  const std::string gk = ordner / "punkte.pp";
  SchreibeDatei(gk, inhalt);
  const Umgewandelt eins = AnalysiereUndWandleUm(1, gk, ordner / "eins.bl");
  ASSERT_EQ(eins.meldungen.size(), 2u);  // the analysis' result, the marked point
  OhnePrivilegien(ordner.pfad(), true, [&] {
    EXPECT_THROW(std::thread([] {}).join(), std::system_error);
    const Umgewandelt vier = AnalysiereUndWandleUm(4, gk, ordner / "vier.bl");
    EXPECT_EQ(vier.meldungen, eins.meldungen);
    EXPECT_EQ(vier.bl, eins.bl);
  });
}
#endif

}  // namespace
}  // namespace zekomat::test
