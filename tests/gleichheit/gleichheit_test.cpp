// The engine's BL file, written through its fast reading, parsing,
// formatting and threads, equals byte for byte that of the straightforward
// run with fgets, sscanf("%lf") and "%.6f", on a large generated file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "bench/punktdatei.h"
#include "bench/referenzlauf.h"
#include "file/engine.h"

namespace zekomat {
namespace {

class Schweigen : public Reporter {
 public:
  void melde(const Meldung&) override {}
};

std::string Inhalt(const std::string& pfad) {
  std::ifstream datei(pfad, std::ios::binary);
  return {std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>()};
}

TEST(Gleichheit, EngineWritesWhatTheStraightforwardRunWrites) {
  const std::filesystem::path ordner =
      std::filesystem::temp_directory_path() /
      ("zekomat-gleichheit-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(ordner);
  const std::string gk = (ordner / "punkte.pp").string();
  ASSERT_TRUE(bench::SchreibePunktdatei(gk, 300000));

  Schweigen schweigen;
  Engine engine(schweigen);
  ASSERT_EQ(engine.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
  engine.tabelle().setze_format(1, "X");
  engine.tabelle().setze_format(2, "Y");

  for (const Ellipsoid* ellipsoid : {&kWGS84, &kGRS80, static_cast<const Ellipsoid*>(nullptr)}) {
    const std::string referenz = (ordner / "referenz.bl").string();
    ASSERT_TRUE(bench::Referenzlauf(gk, engine.tabelle().satz(1), engine.tabelle().satz(2),
                                    ellipsoid, referenz));
    const std::string erwartet = Inhalt(referenz);
    for (const unsigned threads : {1u, 2u, 5u}) {
      engine.setze_threads(threads);
      const std::string bl = (ordner / "engine.bl").string();
      const LaufErgebnis ergebnis = engine.starte(gk, [&] { return LaufZiel{bl, nullptr, ellipsoid}; });
      EXPECT_EQ(ergebnis.status, LaufStatus::Fertig);
      EXPECT_EQ(ergebnis.datenzeilen, 300000);
      EXPECT_TRUE(Inhalt(bl) == erwartet) << threads << " threads differ from the straightforward run";
    }
  }
  std::filesystem::remove_all(ordner);
}

}  // namespace
}  // namespace zekomat
