// The files a run writes: a Shapefile is more than its .shp, and none of
// the files it writes or removes may be the GK file.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ausgabe/ausgabeformat.h"
#include "engine/engine.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::LiesDatei;

TEST(Ausgabedateien, AShapefileIsEveryFileBesideIt) {
  EXPECT_EQ(Ausgabedateien("a/punkte.gpkg", Ausgabeformat::GeoPackage),
            std::vector<std::string>{"a/punkte.gpkg"});
  EXPECT_EQ(Ausgabedateien("a/punkte.shp", Ausgabeformat::Shapefile),
            (std::vector<std::string>{"a/punkte.shp", "a/punkte.shx", "a/punkte.dbf",
                                      "a/punkte.prj", "a/punkte.cpg", "a/punkte.qix",
                                      "a/punkte.sbn", "a/punkte.sbx"}));
  EXPECT_EQ(Ausgabedateien("P.SHP", Ausgabeformat::Shapefile)[2], "P.DBF");
  // Forced, a name without .shp gets one.
  EXPECT_EQ(Ausgabedateien("punkte", Ausgabeformat::Shapefile)[0], "punkte.shp");
}

class Nebendateien : public test::EngineTest {
 protected:
  // Runs the GK file `gk` (the example's points) into `bl` as a Shapefile.
  LaufErgebnis Starte(const std::string& gk, const std::string& bl) {
    engine_.setze_trennung(Trennung::Leerzeichen);
    EXPECT_EQ(engine_.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
    EXPECT_TRUE(engine_.tabelle().setze_kennzeichen(0, Kennzeichen::Rechtswert));
    EXPECT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Hochwert));
    reporter_.meldungen.clear();
    LaufZiel ziel{bl, nullptr, RouteNachName("WGS84")};
    ziel.format = Ausgabeformat::Shapefile;
    return engine_.starte(gk, ziel);
  }
};

TEST_F(Nebendateien, NoFileOfTheShapefileMayBeTheGkFile) {
  const std::string punkte = "3500000 5500000\n3510000 5510000\n";
  const struct {
    const char* gk;
    const char* bl;
  } faelle[] = {
      {"punkte.dbf", "punkte.shp"},
      {"punkte.prj", "punkte"},
      {"q.qix", "q.shp"},
      {"Q.DBF", "Q.SHP"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.gk);
    const std::string gk = GkDatei(punkte, f.gk);
    EXPECT_EQ(Starte(gk, ordner_ / f.bl).status, LaufStatus::BlIstGk);
    EXPECT_EQ(LiesDatei(gk), punkte);
    EXPECT_EQ(reporter_.meldungen,
              (std::vector<Meldung>{{"Die BL-Datei darf nicht die GK-Datei sein!", "Abbruch",
                                     Symbol::Fehler}}));
  }
#if !defined(_WIN32)
  // The same file under another name: a link (Windows has them only for
  // its administrators).
  const std::string gk = GkDatei(punkte, "eingabe.pp");
  std::filesystem::create_symlink(gk, ordner_ / "karte.dbf");
  EXPECT_EQ(Starte(gk, ordner_ / "karte.shp").status, LaufStatus::BlIstGk);
  EXPECT_EQ(LiesDatei(gk), punkte);
#endif
}

}  // namespace
}  // namespace zekomat
