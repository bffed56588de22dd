// Runs that write a file for GIS programs: each format with and without a
// point number and a point without coordinates, read back through OGR; the
// reference of each route; many blocks on several threads in file order;
// a cancelled run; files that cannot be opened or written.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <cpl_json.h>

#include "ausgabe/gisdatei.h"
#include "core/core.h"
#include "engine/engine.h"
#include "gishilfe.h"
#include "meldung/fehlergrund.h"
#include "meldung/formatiere.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

namespace fs = std::filesystem;
using test::Gelesen;
using test::kLesarten;
using test::Lesart;
using test::Lies;
using test::LiesDatei;
using test::SchreibeDatei;
using test::Ungueltig;

// A semicolon file with a header; the point in line 3 has no coordinates.
const std::string kKopf = "Punkt;Rechtswert;Hochwert;Bemerkung\n";
const std::string kErster = "2001;2506200,412;5627450,118;Grenzstein\n";
// One unreadable coordinate is enough to make a point invalid: the Hochwert of this line is a
// proper number. The remark is empty as well.
const std::string kOhne = "2002;fehlt;5645210,837;\n";
const std::string kDritter = "2003;2567350,245;5645210,837;Mast\n";

// `zeilen` points in fixed columns over several blocks of the run, every
// 7001st without coordinates.
std::string VieleZeilen(int zeilen) {
  std::string gk;
  // With 70000 points the largest values are 3609997 and 5989993. Both keep seven digits, so the
  // columns stay aligned and the analysis can read the file by position.
  for (int i = 0; i < zeilen; ++i) {
    gk += Formatiere("%6d  %d.%03d  %d.%03d\n", i + 1, 3400000 + i * 3, i % 1000,
                     5500000 + i * 7, (i * 7) % 1000);
    // An additional line, not a replacement: i = 0, 7001, ..., 63009 gives 10 of them for 70000
    // points. The blanks before "fehlt" make it end in the same column as a Rechtswert, so the
    // alignment holds.
    if (i % 7001 == 0) gk += Formatiere("%6d        fehlt  5500000.000\n", -i);
  }
  return gk;
}

class GisLaufTest : public test::EngineTest {
 protected:
  // GDAL finds no driver before registration, and the tests read their results back through OGR.
  // Once for each suite is enough.
  static void SetUpTestSuite() { GDALAllRegister(); }

  // Analyses `inhalt` and labels field 2 "X", field 3 "Y" and, `mit_nummer`,
  // field 1 "N".
  void AnalysiereMit(const std::string& inhalt, bool mit_nummer) {
    ASSERT_EQ(Analysiere(inhalt), AnalyseErgebnis::Abgeschlossen);
    ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
    ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
    ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(
        0, mit_nummer ? Kennzeichen::Punktnummer : Kennzeichen::Keins));
    reporter_.meldungen.clear();
  }

  LaufErgebnis Starte(const std::string& pfad, Ausgabeformat format,
                      const char* route = "WGS84", bool zonenkennung = false) {
    return engine_.starte(gkpfad_,
                          LaufZiel{pfad, nullptr, RouteNachName(route), format, zonenkennung});
  }

  // The names in the test folder besides the GK file and the trace log.
  std::vector<std::string> Dateien() {
    std::vector<std::string> namen;
    for (const fs::directory_entry& eintrag : fs::directory_iterator(ordner_.pfad())) {
      const std::string name = eintrag.path().filename().string();
      if (name != "punkte.pp" && name != "zekomat.txt") namen.push_back(name);
    }
    // The order of a directory_iterator is unspecified, so the names are sorted before they are
    // compared.
    std::sort(namen.begin(), namen.end());
    return namen;
  }
};

class GisLauf : public GisLaufTest,
                public testing::WithParamInterface<
                    std::tuple<Lesart, bool /*mit_nummer*/, bool /*ungueltig*/>> {};

TEST_P(GisLauf, RecordsOfTheRunReadBackThroughOgr) {
  const auto& [lesart, mit_nummer, mit_ungueltigem] = GetParam();
  AnalysiereMit(kKopf + kErster + (mit_ungueltigem ? kOhne : "") + kDritter, mit_nummer);
  const std::string pfad = ordner_ / lesart.name;
  const LaufErgebnis e = Starte(pfad, lesart.format);
  EXPECT_EQ(e.status, LaufStatus::Fertig);
  EXPECT_EQ(e.datenzeilen, mit_ungueltigem ? 3 : 2);
  EXPECT_EQ(e.ungueltige_zeilen, mit_ungueltigem ? 1 : 0);
  EXPECT_EQ(reporter_.meldungen,
            mit_ungueltigem ? std::vector<Meldung>{Ungueltig(1, 3)} : std::vector<Meldung>{});

  const Gelesen gelesen = Lies(pfad, lesart);
  const auto zeile = [&, mit_nummer = mit_nummer](const std::string& nummer,
                                                  const std::string& punkt) {
    return (mit_nummer ? nummer + " " : "") + punkt + "\n";
  };
  std::string bl = zeile("2001", "6.087290 50.782460");
  if (mit_ungueltigem && lesart.behaelt_ungueltige) bl += zeile("2002", "* *");
  bl += zeile("2003", "6.957547 50.938220");
  EXPECT_EQ(gelesen.bl, bl);
  EXPECT_EQ(gelesen.laenge, "6.087290");
  EXPECT_EQ(gelesen.breite, "50.782460");
  EXPECT_EQ(gelesen.nummer, mit_nummer ? "2001" : "");
  if (test::LiestAttribute(lesart.format)) EXPECT_EQ(gelesen.bemerkung, "Grenzstein");
  EXPECT_EQ(gelesen.epsg, lesart.epsg.value_or(4326));
  EXPECT_EQ(Dateien().size(), lesart.format == Ausgabeformat::Shapefile ? 5u : 1u);
}

// GoogleTest accepts letters, digits and underscores in these names and needs them to be unique.
// The extension without its dot supplies the first part, as in "gpkg_mit_nummer_mit_ungueltigem",
// so two entries of kLesarten must not share an extension.
std::string FallName(const testing::TestParamInfo<GisLauf::ParamType>& info) {
  const auto& [lesart, mit_nummer, mit_ungueltigem] = info.param;
  return fs::path(lesart.name).extension().string().substr(1) +
         (mit_nummer ? "_mit_nummer" : "_ohne_nummer") +
         (mit_ungueltigem ? "_mit_ungueltigem" : "");
}

INSTANTIATE_TEST_SUITE_P(Formate, GisLauf,
                         testing::Combine(testing::ValuesIn(kLesarten), testing::Bool(),
                                          testing::Bool()),
                         FallName);

// Each route names its reference, and the records hold the numbers of the
// BL file of the same run.
TEST_F(GisLaufTest, EachRouteNamesItsReferenceAndGivesTheNumbersOfTheBlFile) {
  AnalysiereMit(kKopf + kErster + kOhne + kDritter, true);
  const struct {
    const char* name;
    const char* route;
    int epsg;
  } faelle[] = {
      {"WGS84", "WGS84", 4326},
      {"GRS80", "GRS80", 4326},
      {"Bessel: DHDN", "Bessel", 4314},
      {"official: ETRS89", "ETRS89", 4258},
  };
  const std::string bl = ordner_ / "punkte.bl";
  const std::string gpkg = ordner_ / "punkte.gpkg";
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    ASSERT_EQ(Starte(bl, Ausgabeformat::Bl, f.route).status, LaufStatus::Fertig);
    ASSERT_EQ(Starte(gpkg, Ausgabeformat::GeoPackage, f.route).status,
              LaufStatus::Fertig);
    const Gelesen gelesen = Lies(gpkg, kLesarten[0]);
    EXPECT_EQ(gelesen.bl, LiesDatei(bl));
    EXPECT_EQ(gelesen.epsg, f.epsg);
  }
}

// The UTM routes write eastings and northings in their projected reference,
// ETRS89 / UTM zone 32N or 33N, or with the zone in front of the easting
// EPSG:4647 or 5650; the records hold the numbers of the BL file (a CSV file
// names no reference). GeoJSON names it in the member "crs".
TEST_F(GisLaufTest, UtmRoutesWriteEastingAndNorthingInTheirProjectedReference) {
  AnalysiereMit(kKopf + kErster + kDritter, true);
  const struct {
    const char* route;
    bool zonenkennung;
    int epsg;
  } faelle[] = {{"UTM32", false, 25832}, {"UTM32", true, 4647},
                {"UTM33", false, 25833}, {"UTM33", true, 5650}};
  const std::string bl = ordner_ / "punkte.bl";
  for (const auto& f : faelle) {
    ASSERT_EQ(Starte(bl, Ausgabeformat::Bl, f.route, f.zonenkennung).status, LaufStatus::Fertig);
    for (const Lesart& lesart : kLesarten) {
      if (lesart.format == Ausgabeformat::Kml || lesart.format == Ausgabeformat::Gpx) continue;
      SCOPED_TRACE(std::string(f.route) + (f.zonenkennung ? " with zone, " : ", ") + lesart.name);
      const std::string pfad = ordner_ / lesart.name;
      ASSERT_EQ(Starte(pfad, lesart.format, f.route, f.zonenkennung).status,
                LaufStatus::Fertig);
      const Gelesen gelesen = Lies(pfad, lesart, 3);
      EXPECT_EQ(gelesen.bl, LiesDatei(bl));
      EXPECT_EQ(gelesen.epsg, lesart.epsg.value_or(f.epsg));
      // A Shapefile's .prj left beside the next CSV file would give it a
      // reference.
      if (lesart.format == Ausgabeformat::Shapefile)
        for (const std::string& datei : Ausgabedateien(pfad, lesart.format)) fs::remove(datei);
    }
  }
  EXPECT_EQ(LiesDatei(bl), "2001 32872194.120 5663603.526\n2003 32935301.583 5673819.616\n");
  const std::string geojson = LiesDatei(ordner_ / "punkte.geojson");
  EXPECT_NE(geojson.find("\"urn:ogc:def:crs:EPSG::5650\""), std::string::npos) << geojson;
  EXPECT_NE(geojson.find("[ 32872194.12, 5663603.526 ]"), std::string::npos) << geojson;
}

// KML and GPX hold WGS84: a run without datum shift or onto UTM is refused
// before any file is written; every route that gives WGS84 or ETRS89 writes them.
TEST_F(GisLaufTest, KmlAndGpxWithoutDatumShiftAreRefusedBeforeAnythingIsWritten) {
  AnalysiereMit(kKopf + kErster + kDritter, true);
  const Meldung verweigert{
      "KML und GPX enthalten WGS84-Koordinaten: bitte WGS84, GRS80 oder ETRS89 wählen.",
      "Bezugssystem", Symbol::Fehler};
  const Meldung verweigert_utm{
      "KML und GPX enthalten WGS84-Koordinaten, keine UTM-Koordinaten: bitte GeoPackage, "
      "GeoJSON, CSV oder Shapefile wählen, oder WGS84, GRS80 oder ETRS89.",
      "Bezugssystem", Symbol::Fehler};
  for (const char* name : {"punkte.kml", "punkte.gpx"}) {
    SCOPED_TRACE(name);
    const std::string pfad = ordner_ / name;
    const Ausgabeformat format = FormatNachDateiname(name);
    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(pfad, format, "Bessel").status, LaufStatus::Wgs84Verlangt);
    EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{verweigert});
    EXPECT_EQ(Dateien(), std::vector<std::string>{});
    // Nor do eastings and northings go in, with or without the zone.
    for (const char* route : {"UTM32", "UTM33"}) {
      reporter_.meldungen.clear();
      EXPECT_EQ(Starte(pfad, format, route, route[4] == '3').status, LaufStatus::Wgs84Verlangt);
      EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{verweigert_utm});
      EXPECT_EQ(Dateien(), std::vector<std::string>{});
    }
    EXPECT_EQ(Starte(pfad, format, "GRS80").status, LaufStatus::Fertig);
    EXPECT_EQ(Starte(pfad, format, "ETRS89").status, LaufStatus::Fertig);
    fs::remove(pfad);
  }
  EXPECT_EQ(Starte(ordner_ / "punkte.geojson", Ausgabeformat::GeoJson, "Bessel").status,
            LaufStatus::Fertig);
}

// A Shapefile's texts longer than the 254 bytes of a DBF field are cut, and
// the run says so once, with the first line; other formats keep them whole.
TEST_F(GisLaufTest, TextsCutForAShapefileAreCountedAndWarnedOnce) {
  const std::string lang(300, 'l');
  AnalysiereMit(kKopf + kErster + "2002;2567350,245;5645210,837;" + lang + "\n" + kOhne +
                    "2004;2567350,245;5645210,837;" + lang + "\n",
                true);
  const LaufErgebnis e = Starte(ordner_ / "punkte.shp", Ausgabeformat::Shapefile);
  EXPECT_EQ(e.status, LaufStatus::Fertig);
  EXPECT_EQ(e.gekuerzte_texte, 2);
  EXPECT_EQ(e.erste_gekuerzte, 3);
  EXPECT_EQ(reporter_.meldungen,
            (std::vector<Meldung>{
                Ungueltig(1, 4),
                {"Texte länger als 254 Byte wurden gekürzt: 2 (erste: Zeile 3).", "Shapefile",
                 Symbol::Warnung}}));
  reporter_.meldungen.clear();
  const std::string gpkg = ordner_ / "punkte.gpkg";
  EXPECT_EQ(Starte(gpkg, Ausgabeformat::GeoPackage).gekuerzte_texte, 0);
  EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{Ungueltig(1, 4)});
  GDALDatasetUniquePtr datensatz(GDALDataset::Open(gpkg.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  ASSERT_TRUE(datensatz);
  const OGRFeatureUniquePtr zweiter(datensatz->GetLayer(0)->GetFeature(2));
  ASSERT_TRUE(zweiter);
  EXPECT_EQ(test::Feld(*zweiter, "Bemerkung"), lang);
}

// Blocks converted side by side are written in file order, the same on one
// thread and on three, and a GeoPackage holds the points of the BL file.
TEST_F(GisLaufTest, ManyBlocksOnSeveralThreadsGiveTheRecordsInFileOrder) {
  const std::string gk = VieleZeilen(70000);
  // Each line takes 33 bytes, so 70010 lines make 2310330 bytes, above the 2097152 required here.
  // A smaller file might fit into too few blocks to show an error in their order.
  ASSERT_GT(gk.size(), 2u << 20) << "several blocks";
  AnalysiereMit(gk, true);
  const std::string bl = ordner_ / "punkte.bl";
  ASSERT_EQ(Starte(bl, Ausgabeformat::Bl).status, LaufStatus::Fertig);
  const std::string gpkg = ordner_ / "punkte.gpkg";
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    engine_.setze_threads(threads);
    const LaufErgebnis e = Starte(gpkg, Ausgabeformat::GeoPackage);
    EXPECT_EQ(e.status, LaufStatus::Fertig);
    // 70000 points plus the 10 lines without coordinates.
    EXPECT_EQ(e.datenzeilen, 70010);
    EXPECT_EQ(e.ungueltige_zeilen, 10);
    // EXPECT_TRUE on the comparison instead of EXPECT_EQ, which would print both texts of several
    // megabytes on a failure.
    EXPECT_TRUE(Lies(gpkg, kLesarten[0]).bl == LiesDatei(bl)) << "the records differ";
  }
}

// GeoJSON and CSV, which the converting threads write as text: the bytes
// GDAL's writer (GisDatei) gives for the points of the BL file and the
// fields of the GK lines, on one thread and on three.
TEST_F(GisLaufTest, GeoJsonAndCsvGiveGdalsBytesOnEveryNumberOfThreads) {
  const std::string gk = VieleZeilen(70000);
  AnalysiereMit(gk, true);
  const std::string bl = ordner_ / "punkte.bl";
  ASSERT_EQ(Starte(bl, Ausgabeformat::Bl).status, LaufStatus::Fertig);
  const auto woerter = [](const std::string& text) {
    std::vector<std::vector<std::string>> zeilen;
    std::istringstream strom(text);
    for (std::string zeile; std::getline(strom, zeile);) {
      std::istringstream w(zeile);
      zeilen.emplace_back(std::istream_iterator<std::string>(w),
                          std::istream_iterator<std::string>());
    }
    return zeilen;
  };
  const std::vector<std::vector<std::string>> bl_zeilen = woerter(LiesDatei(bl));
  const std::vector<std::vector<std::string>> gk_zeilen = woerter(gk);
  ASSERT_EQ(bl_zeilen.size(), gk_zeilen.size());
  std::vector<std::vector<std::string_view>> felder;  // behind the number
  std::vector<GisPunkt> punkte;
  for (const std::vector<std::string>& zeile : gk_zeilen) felder.push_back({zeile[1], zeile[2]});
  for (std::size_t i = 0; i < bl_zeilen.size(); ++i)
    punkte.push_back({bl_zeilen[i][1], bl_zeilen[i][2], gk_zeilen[i][0], felder[i].data()});
  fs::create_directory(ordner_.pfad() / "gdal");
  for (const Lesart& lesart : {kLesarten[1], kLesarten[4]}) {
    SCOPED_TRACE(lesart.name);
    GisDatei gdal;
    const std::string erwartet = ordner_ / ("gdal/" + std::string(lesart.name));
    ASSERT_TRUE(gdal.oeffne(erwartet, lesart.format, {4326, true, {"feld2", "feld3"}}));
    ASSERT_TRUE(gdal.schreibe(punkte.data(), punkte.size()));
    ASSERT_TRUE(gdal.schliesse(true));
    for (const unsigned threads : {1u, 3u}) {
      engine_.setze_threads(threads);
      const std::string pfad = ordner_ / lesart.name;
      ASSERT_EQ(Starte(pfad, lesart.format).status, LaufStatus::Fertig);
      EXPECT_TRUE(LiesDatei(pfad) == LiesDatei(erwartet)) << threads << " threads";
    }
  }
}

// Cancels a run once its first block is written.
class Abbrecher : public test::Protokollant {
 public:
  // Agrees while no line is reported and whenever durchgang is above 0. The first report with
  // lines in durchgang 0 ends the run, while the analysis, which uses the same reporter in the
  // test below, must still finish.
  bool weiter(const Fortschritt& stand) override {
    return stand.durchgang > 0 || stand.zeilen == 0;
  }
};

TEST_F(GisLaufTest, CancelledRunLeavesAnOldGeoPackageAsItWas) {
  Abbrecher abbrecher;
  Engine engine(abbrecher);
  const std::string gk = GkDatei(VieleZeilen(70000));
  ASSERT_EQ(engine.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
  for (const auto& [feld, label] : {std::pair{0, Kennzeichen::Punktnummer},
                                    {1, Kennzeichen::Rechtswert},
                                    {2, Kennzeichen::Hochwert}})
    ASSERT_TRUE(engine.tabelle().setze_kennzeichen(feld, label));
  const std::string gpkg = ordner_ / "punkte.gpkg";
  const std::string alt("alt\0\xFF\n", 6);
  SchreibeDatei(gpkg, alt);
  abbrecher.meldungen.clear();

  const LaufErgebnis e = engine.starte(
      gk, LaufZiel{gpkg, nullptr, RouteNachName("WGS84"), Ausgabeformat::GeoPackage});
  EXPECT_EQ(e.status, LaufStatus::Abgebrochen);
  EXPECT_GT(e.datenzeilen, 0);
  ASSERT_EQ(abbrecher.meldungen.size(), 1u);
  EXPECT_NE(abbrecher.meldungen[0].text.find("\nDie BL-Datei bleibt unverändert."),
            std::string::npos)
      << abbrecher.meldungen[0].text;
  EXPECT_EQ(LiesDatei(gpkg), alt);
  EXPECT_EQ(Dateien(), std::vector<std::string>{"punkte.gpkg"});
}

// A cancelled run onto a stream leaves the records written so far there,
// and the file's end behind them, as GDAL's writer left it: a GeoJSON file
// that reads.
TEST_F(GisLaufTest, CancelledGeoJsonOnAStreamEndsAsAWholeFile) {
  Abbrecher abbrecher;
  Engine engine(abbrecher);
  const std::string gk = GkDatei(VieleZeilen(70000));
  ASSERT_EQ(engine.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
  ASSERT_TRUE(engine.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
  ASSERT_TRUE(engine.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
  std::FILE* strom = std::tmpfile();
  ASSERT_NE(strom, nullptr);
  const LaufErgebnis e =
      engine.starte(gk, LaufZiel{"-", strom, RouteNachName("WGS84"), Ausgabeformat::GeoJson});
  EXPECT_EQ(e.status, LaufStatus::Abgebrochen);
  std::string text(static_cast<std::size_t>(std::ftell(strom)), '\0');
  std::rewind(strom);
  ASSERT_EQ(std::fread(text.data(), 1, text.size(), strom), text.size());
  std::fclose(strom);
  CPLJSONDocument json;
  ASSERT_TRUE(json.LoadMemory(text)) << text.substr(text.size() - 200);
  const int saetze = json.GetRoot().GetArray("features").Size();
  EXPECT_GT(saetze, 0);
  EXPECT_LT(saetze, 70010);
}

// A text format goes onto the caller's stream; a GeoPackage cannot.
TEST_F(GisLaufTest, TextFormatsGoOntoAStreamAndAGeoPackageDoesNot) {
  AnalysiereMit(kKopf + kErster + kOhne + kDritter, true);
  std::FILE* strom = std::tmpfile();
  ASSERT_NE(strom, nullptr);
  const auto starte = [&](Ausgabeformat format) {
    return engine_.starte(gkpfad_, LaufZiel{"-", strom, RouteNachName("WGS84"), format});
  };
  EXPECT_EQ(starte(Ausgabeformat::GeoJson).status, LaufStatus::Fertig);
  std::string text(static_cast<std::size_t>(std::ftell(strom)), '\0');
  std::rewind(strom);
  ASSERT_EQ(std::fread(text.data(), 1, text.size(), strom), text.size());
  CPLJSONDocument json;
  ASSERT_TRUE(json.LoadMemory(text)) << text;
  EXPECT_EQ(json.GetRoot().GetArray("features").Size(), 3);
  EXPECT_EQ(json.GetRoot().GetArray("features")[2].GetObj("properties").GetString("nr"), "2003");

  reporter_.meldungen.clear();
  EXPECT_EQ(starte(Ausgabeformat::GeoPackage).status, LaufStatus::BlNichtGeoeffnet);
  EXPECT_EQ(reporter_.meldungen,
            std::vector<Meldung>{NichtEroeffnet(Dateiart::Bl, "-", kKeineRegulaereDatei)});
  std::fclose(strom);
}

TEST_F(GisLaufTest, FilesThatCannotBeOpenedOrWrittenAreNamedWithTheReason) {
  AnalysiereMit(kKopf + kErster + kDritter, true);
  fs::create_directory(ordner_.pfad() / "ordner.gpkg");
  const struct {
    std::string pfad;
    Ausgabeformat format;
    LaufStatus status;
    Meldung meldung;
  } faelle[] = {
      {ordner_ / "fehlt/punkte.gpkg", Ausgabeformat::GeoPackage, LaufStatus::BlNichtGeoeffnet,
       {"konnte nicht eröffnet werden\nBL-Datei: " + (ordner_ / "fehlt/punkte.gpkg") + "\n(" +
            Fehlergrund(ENOENT) + ")",
        std::nullopt, Symbol::Keins}},
      {ordner_ / "ordner.gpkg", Ausgabeformat::GeoPackage, LaufStatus::BlNichtGeoeffnet,
       {"konnte nicht eröffnet werden\nBL-Datei: " + (ordner_ / "ordner.gpkg") +
            "\n(keine gewöhnliche Datei)",
        std::nullopt, Symbol::Keins}},
      {ordner_ / "fehlt/punkte.geojson", Ausgabeformat::GeoJson, LaufStatus::BlNichtGeoeffnet,
       {"konnte nicht eröffnet werden\nBL-Datei: " + (ordner_ / "fehlt/punkte.geojson") + "\n(" +
            Fehlergrund(ENOENT) + ")",
        std::nullopt, Symbol::Keins}},
#if !defined(_WIN32)
      {"/dev/full", Ausgabeformat::Kml, LaufStatus::Schreibfehler,
       {"Die BL-Datei konnte nicht vollständig geschrieben werden!\nBL-Datei: /dev/full\n(" +
            std::string(Fehlergrund(ENOSPC)) + ")",
        "Schreibfehler", Symbol::Fehler}},
      {"/dev/full", Ausgabeformat::Csv, LaufStatus::Schreibfehler,
       {"Die BL-Datei konnte nicht vollständig geschrieben werden!\nBL-Datei: /dev/full\n(" +
            std::string(Fehlergrund(ENOSPC)) + ")",
        "Schreibfehler", Symbol::Fehler}},
#endif
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.pfad);
    reporter_.meldungen.clear();
    EXPECT_EQ(Starte(f.pfad, f.format).status, f.status);
    EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{f.meldung});
  }
  EXPECT_EQ(Dateien(), std::vector<std::string>{"ordner.gpkg"});
}

}  // namespace
}  // namespace zekomat
