// Excel's "Unicode-Text": a tab-separated file of UTF-16 (little endian,
// with its byte order mark) and CR LF line ends, below a German header, with
// umlauts in its remarks. The engine analyses and converts it as the same
// file in UTF-8: the same fields, names and BL text, with one thread and
// with several; the straightforward run of tests/referenz writes the same.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/core.h"
#include "engine/engine.h"
#include "testhilfe.h"
#include "tests/referenz/referenzlauf.h"

namespace zekomat {
namespace {

using test::LiesDatei;

const std::string kUtf16 = std::string(ZEKOMAT_TEST_DATA) + "/unicode_text.txt";
const std::string kUtf8 = std::string(ZEKOMAT_TEST_DATA) + "/unicode_text_utf8.txt";

// What an analysis and a run of a file give.
struct Ausgang {
  AnalyseErgebnis analyse = AnalyseErgebnis::Fehlgeschlagen;
  std::vector<Meldung> meldungen;
  std::vector<FeldSatz> felder;
  LaufErgebnis lauf;
  std::string bl;
};

class UnicodeText : public test::EngineTest {
 protected:
  // Analyses `gk` and converts it with the point number from field 1, the
  // Rechtswert from field 2 and the Hochwert from field 3.
  Ausgang Verarbeite(const std::string& gk, unsigned threads) {
    engine_.setze_threads(threads);
    reporter_.meldungen.clear();
    Ausgang a;
    a.analyse = engine_.analysiere(gk);
    a.meldungen = reporter_.meldungen;
    a.felder = engine_.tabelle().feld_liste();
    FeldTabelle& tabelle = engine_.tabelle();
    if (!tabelle.setze_kennzeichen(0, Kennzeichen::Punktnummer) ||
        !tabelle.setze_kennzeichen(1, Kennzeichen::Rechtswert) ||
        !tabelle.setze_kennzeichen(2, Kennzeichen::Hochwert))
      return a;
    a.lauf = engine_.starte(gk, LaufZiel{blpfad_, nullptr, RouteNachName("WGS84")});
    a.bl = LiesDatei(blpfad_);
    return a;
  }

  std::string blpfad_ = ordner_ / "punkte.bl";
};

TEST_F(UnicodeText, IsAnalysedAndConvertedAsTheSameFileInUtf8) {
  const std::vector<FeldSatz> felder = {
      {Kennzeichen::Keins, "1001", 0, 0, 0, false, "Punkt"},
      {Kennzeichen::Keins, "3500000.000", 0, 0, 0, false, "Rechtswert"},
      {Kennzeichen::Keins, "5500000.000", 0, 0, 0, false, "Hochwert"},
      {Kennzeichen::Keins, "Grenzstein am M\xC3\xBChlbach", 0, 0, 0, false, "Bemerkung"}};
  const std::string bl = "1001 8.998957 49.636715\n1002 8.393153 50.245505\n"
                         "1003 11.569472 48.035309\n1004 7.496594 53.222609\n";
  const Ausgang utf8 = Verarbeite(kUtf8, 1);
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(testing::Message() << threads << " thread(s)");
    const Ausgang utf16 = Verarbeite(kUtf16, threads);
    EXPECT_EQ(utf16.analyse, AnalyseErgebnis::Abgeschlossen);
    EXPECT_EQ(utf16.meldungen, utf8.meldungen);
    EXPECT_EQ(utf16.felder, felder);
    EXPECT_EQ(utf16.felder, utf8.felder);
    EXPECT_EQ(utf16.lauf, test::Ergebnis(LaufStatus::Fertig, 4));
    EXPECT_EQ(utf16.bl, bl);
    EXPECT_EQ(utf16.bl, utf8.bl);
  }

  // Without the numbers, as the straightforward run writes the BL file.
  const std::string referenz = ordner_ / "referenz.bl";
  ASSERT_TRUE(referenz::Referenzlauf(kUtf16, engine_.tabelle(), 1, 2, &kWGS84, referenz));
  EXPECT_EQ(LiesDatei(referenz), "8.998957 49.636715\n8.393153 50.245505\n"
                                 "11.569472 48.035309\n7.496594 53.222609\n");
}

}  // namespace
}  // namespace zekomat
