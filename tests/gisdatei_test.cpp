// The output files for GIS programs: the choice of format, each format
// written and read back through OGR as a GIS program reads it, the
// temporary files that keep an existing file as it was, streams, and the
// reasons of failures.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <cpl_json.h>
#include <expat.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "ausgabe/ausgabeformat.h"
#include "ausgabe/gisdatei.h"
#include "gishilfe.h"
#include "meldung/fehlergrund.h"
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

// The rows pin down what counts as an extension. Letter case is ignored (P.GPKG, punkte.Csv) and
// the last extension decides, so punkte.gpkg.bl is Bl. A dot in a folder's name does not count,
// and a name that is nothing but ".gpkg" has no extension.
TEST(Ausgabeformat, FileNameExtensionChoosesTheFormatAndEverythingElseIsBl) {
  const std::pair<const char*, Ausgabeformat> faelle[] = {
      {"punkte.gpkg", Ausgabeformat::GeoPackage}, {"/a/b/P.GPKG", Ausgabeformat::GeoPackage},
      {"punkte.geojson", Ausgabeformat::GeoJson}, {"punkte.kml", Ausgabeformat::Kml},
      {"punkte.gpx", Ausgabeformat::Gpx},         {"punkte.Csv", Ausgabeformat::Csv},
      {"punkte.shp", Ausgabeformat::Shapefile},   {"punkte.bl", Ausgabeformat::Bl},
      {"punkte.txt", Ausgabeformat::Bl},          {"punkte", Ausgabeformat::Bl},
      {"-", Ausgabeformat::Bl},                   {"punkte.gpkg.bl", Ausgabeformat::Bl},
      {"ordner.gpkg/punkte", Ausgabeformat::Bl},  {".gpkg", Ausgabeformat::Bl},
      {"punkte.json", Ausgabeformat::Bl},
  };
  for (const auto& [pfad, format] : faelle) EXPECT_EQ(FormatNachDateiname(pfad), format) << pfad;
}

// Unlike the choice by file name, an unknown name here gives nullopt and does not fall back to Bl,
// so a caller can tell a mistyped format from a wish for Bl. The whole name has to match: "GPKG "
// with its trailing space is refused, and so is "Shapefile" without "esri".
TEST(Ausgabeformat, ForcedNameIsGdalsDriverNameInAnyLetterCase) {
  const std::pair<const char*, std::optional<Ausgabeformat>> faelle[] = {
      {"GPKG", Ausgabeformat::GeoPackage},
      {"gpkg", Ausgabeformat::GeoPackage},
      {"GeoJSON", Ausgabeformat::GeoJson},
      {"KML", Ausgabeformat::Kml},
      {"gpx", Ausgabeformat::Gpx},
      {"CSV", Ausgabeformat::Csv},
      {"esri shapefile", Ausgabeformat::Shapefile},
      {"BL", Ausgabeformat::Bl},
      {"Shapefile", std::nullopt},
      {"GPKG ", std::nullopt},
      {"LIBKML", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, format] : faelle) EXPECT_EQ(FormatNachName(name), format) << name;
  // FormatName and FormatNachName have to be inverses. The list is written out by hand, so a new
  // value of the enum is checked here once it is added.
  for (const Ausgabeformat format :
       {Ausgabeformat::Bl, Ausgabeformat::GeoPackage, Ausgabeformat::GeoJson, Ausgabeformat::Kml,
        Ausgabeformat::Gpx, Ausgabeformat::Csv, Ausgabeformat::Shapefile})
    EXPECT_EQ(FormatNachName(FormatName(format)), format) << FormatName(format);
}

// Three points of a run; the second has no valid coordinates ("* *").
const std::string_view kFelder1[] = {"Stein, alt", "173.40"};
// The empty remark sits in the record without coordinates. The comma in the first record's "Stein,
// alt" makes a format that separates by commas quote the field.
const std::string_view kFelder2[] = {"", "53.12"};
const std::string_view kFelder3[] = {"Grenzstein", "38.75"};
const GisPunkt kPunkte[] = {
    {"6.087290", "50.782460", "2001", kFelder1},
    {"*", "*", "2002", kFelder2},
    {"14.989906", "51.149254", "2003", kFelder3},
};

// The two names belong to the two texts of each kFelder array. A point gets a bare pointer to its
// texts without a count, so an array with fewer texts than there are names here would be read past
// its end.
GisAufbau Aufbau(int epsg, bool mit_nummer) { return {epsg, mit_nummer, {"Bemerkung", "Höhe"}}; }

// Writes the three points, or the two with coordinates, in two blocks.
void SchreibeBeispiel(GisDatei& datei, bool mit_ungueltigem) {
  // The record without coordinates is the second one. With it, the blocks hold 2 and 1 points;
  // without it, the first block stops after 1 and the second starts at index 2, so the middle
  // point is skipped.
  if (mit_ungueltigem) {
    EXPECT_TRUE(datei.schreibe(kPunkte, 2));
  } else {
    EXPECT_TRUE(datei.schreibe(kPunkte, 1));
  }
  EXPECT_TRUE(datei.schreibe(kPunkte + 2, 1));
}

// A case is one way of reading, with or without the number column, and with or without the point
// that has no coordinates. Each case runs on its own fixture object and so in its own folder,
// while the drivers are registered once for the suite.
class GisFormat
    : public testing::TestWithParam<std::tuple<Lesart, bool /*mit_nummer*/, bool /*ungueltig*/>> {
 protected:
  static void SetUpTestSuite() { GDALAllRegister(); }
  test::TempOrdner ordner_;
};

// Writes a file, closes it and reads it back through Lies. The expected values are those of the
// first point, compared as text, so a lost or rounded decimal shows.
TEST_P(GisFormat, RecordsReadBackAsWritten) {
  const auto& [lesart, mit_nummer, mit_ungueltigem] = GetParam();
  // The reference system is tied to the number flag, so both systems run through every format
  // without a fourth parameter that would double the cases.
  const int epsg = mit_nummer ? 4258 : 4326;
  const std::string pfad = ordner_ / lesart.name;
  GisDatei datei;
  ASSERT_TRUE(datei.oeffne(pfad, lesart.format, Aufbau(epsg, mit_nummer))) << datei.fehlergrund();
  SchreibeBeispiel(datei, mit_ungueltigem);
  // The file has to be closed with true before it is read: that is what puts the new file in its
  // place.
  ASSERT_TRUE(datei.schliesse(true)) << datei.fehlergrund();
  EXPECT_FALSE(datei.direkt());

  const Gelesen gelesen = Lies(pfad, lesart);
  // A point without coordinates has two possible fates. A format that can hold a record without
  // geometry keeps it, giving 3 records of which 1 has no point; the others leave it out, giving 2
  // and 0.
  const bool ungueltiger_satz = mit_ungueltigem && lesart.behaelt_ungueltige;
  EXPECT_EQ(gelesen.saetze, ungueltiger_satz ? 3 : 2);
  EXPECT_EQ(gelesen.ohne_punkt, ungueltiger_satz ? 1 : 0);
  EXPECT_EQ(gelesen.laenge, "6.087290");
  EXPECT_EQ(gelesen.breite, "50.782460");
  EXPECT_EQ(gelesen.nummer, mit_nummer ? "2001" : "");
  // Whether attributes can be compared depends on the format, and LiestAttribute decides it for
  // all tests here.
  if (test::LiestAttribute(lesart.format)) EXPECT_EQ(gelesen.bemerkung, "Stein, alt");
  // A Lesart with a system of its own expects that one whatever the file was opened with; the
  // others expect the system passed to oeffne.
  EXPECT_EQ(gelesen.epsg, lesart.epsg.value_or(epsg));
}

// Builds the case name from the extension without its dot and the two flags: a name ending in
// .gpkg with both flags set gives "gpkg_mit_nummer_mit_ungueltigem". GoogleTest takes letters,
// digits and underscores and wants unique names, so two rows of kLesarten must not share an
// extension.
std::string FallName(const testing::TestParamInfo<GisFormat::ParamType>& info) {
  const auto& [lesart, mit_nummer, mit_ungueltigem] = info.param;
  std::string name = fs::path(lesart.name).extension().string().substr(1);
  return name + (mit_nummer ? "_mit_nummer" : "_ohne_nummer") +
         (mit_ungueltigem ? "_mit_ungueltigem" : "");
}

// Each row of kLesarten runs four times, once for each combination of the two flags. A new row is
// therefore covered here and in GisOgrinfo without further code.
INSTANTIATE_TEST_SUITE_P(Formate, GisFormat,
                         testing::Combine(testing::ValuesIn(kLesarten), testing::Bool(),
                                          testing::Bool()),
                         FallName);

// ogrinfo, GDAL's own reader, reads every file as a whole.
class GisOgrinfo : public testing::TestWithParam<Lesart> {};

TEST_P(GisOgrinfo, ReadsTheWholeFile) {
  // The shell's "command -v" returns 0 when the tool is found. Without it the case is skipped, so
  // a machine that lacks GDAL's command line tools does not report a failure.
  if (std::system("command -v ogrinfo > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ogrinfo";
  test::TempOrdner ordner;
  const std::string pfad = ordner / GetParam().name;
  GisDatei datei;
  ASSERT_TRUE(datei.oeffne(pfad, GetParam().format, Aufbau(4258, true)));
  SchreibeBeispiel(datei, true);
  ASSERT_TRUE(datei.schliesse(true));
  // Error output is merged into the pipe, as the search for "ERROR" below would otherwise miss it.
  // The quotes keep a path with spaces in one piece, and -so limits the output to the summary that
  // holds the count.
  std::FILE* ausgabe = popen(("ogrinfo -ro -al -so '" + pfad + "' 2>&1").c_str(), "r");
  ASSERT_NE(ausgabe, nullptr);
  std::string text;
  char zeile[512];
  while (std::fgets(zeile, sizeof zeile, ausgabe) != nullptr) text += zeile;
  // The pipe is read to its end first, then pclose gives the exit status of ogrinfo.
  EXPECT_EQ(pclose(ausgabe), 0) << text;
  const std::string saetze = GetParam().behaelt_ungueltige ? "3" : "2";
  // The line feed belongs to the search text: without it a count of 30 would pass for 3.
  EXPECT_NE(text.find("Feature Count: " + saetze + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Formate, GisOgrinfo, testing::ValuesIn(kLesarten),
                         [](const testing::TestParamInfo<Lesart>& info) {
                           return fs::path(info.param.name).extension().string().substr(1);
                         });

// Checks the structure on the parsed document and the spelling of the coordinates on the raw text,
// since a parsed number no longer shows whether it had trailing zeros.
TEST(GisGeoJson, IsAFeatureCollectionWithTheBlNumbers) {
  test::TempOrdner ordner;
  const std::string pfad = ordner / "punkte.geojson";
  GisDatei datei;
  ASSERT_TRUE(datei.oeffne(pfad, Ausgabeformat::GeoJson, Aufbau(4258, true)));
  SchreibeBeispiel(datei, true);
  ASSERT_TRUE(datei.schliesse(true));
  const std::string text = LiesDatei(pfad);
  CPLJSONDocument json;
  ASSERT_TRUE(json.LoadMemory(text)) << text;
  const CPLJSONObject wurzel = json.GetRoot();
  EXPECT_EQ(wurzel.GetString("type"), "FeatureCollection");
  // The path with slashes steps down through nested objects. 4258 is used because it differs from
  // the WGS 84 that a GeoJSON reader assumes when a file names no system.
  EXPECT_EQ(wurzel.GetString("crs/properties/name"), "urn:ogc:def:crs:EPSG::4258");
  const CPLJSONArray saetze = wurzel.GetArray("features");
  ASSERT_EQ(saetze.Size(), 3);
  // Index 1 is the point without coordinates: the record stays in its place with a null geometry
  // and is not dropped.
  EXPECT_EQ(saetze[1].GetObj("geometry").GetType(), CPLJSONObject::Type::Null);
  // JSON numbers without the trailing zeros of the six decimals.
  EXPECT_NE(text.find("\"coordinates\": [ 6.08729, 50.78246 ]"), std::string::npos) << text;
  // Here all six decimals count, so none may be cut off.
  EXPECT_NE(text.find("\"coordinates\": [ 14.989906, 51.149254 ]"), std::string::npos) << text;
}

// Attribute names that the number, the format or an earlier field has
// already are numbered; names and texts that are not UTF-8 are read as
// Windows-1252.
TEST(GisNamen, TakenNamesAreNumberedAndWindowsTextBecomesUtf8) {
  GDALAllRegister();
  test::TempOrdner ordner;
  // The byte FC is "ü" in Windows-1252 and cannot occur in UTF-8, which is what makes the text
  // recognisable as not UTF-8.
  const std::string_view texte[] = {"Gr\xFCn", "a", "b", "c"};
  const GisPunkt punkt{"6.087290", "50.782460", "2001", texte};
  // The two rows differ in the names their format has taken beforehand: "fid" in the first, "x"
  // and "y" in the second. Both also have the number column "nr".
  const struct {
    Lesart lesart;
    std::vector<std::string> namen;
  } faelle[] = {
      {kLesarten[0], {"H\xF6he", "NR", "fid", "nr_2"}},
      {kLesarten[4], {"x", "Y", "Nr", "nr"}},
  };
  // Names are compared without regard to letter case, and the number rises until the name is free.
  // In the first row "NR" meets "nr" and becomes "NR_2"; the later "nr_2" meets that one and
  // becomes "nr_2_2". In the second row "Nr" becomes "Nr_2", so for "nr" the candidate nr_2 is
  // taken as well and it becomes "nr_3".
  const std::vector<std::vector<std::string>> erwartet = {
      {"nr", "Höhe", "NR_2", "fid_2", "nr_2_2"},
      {"nr", "x_2", "Y_2", "Nr_2", "nr_3"},
  };
  for (std::size_t i = 0; i < std::size(faelle); ++i) {
    SCOPED_TRACE(faelle[i].lesart.name);
    const std::string pfad = ordner / faelle[i].lesart.name;
    GisDatei datei;
    ASSERT_TRUE(datei.oeffne(pfad, faelle[i].lesart.format, {4326, true, faelle[i].namen}));
    ASSERT_TRUE(datei.schreibe(&punkt, 1));
    ASSERT_TRUE(datei.schliesse(true));
    // GDAL expects the open options as a list that ends in a null pointer, so one is added to a
    // copy of the row's options.
    std::vector<const char*> optionen = faelle[i].lesart.oeffnen;
    optionen.push_back(nullptr);
    GDALDatasetUniquePtr datensatz(GDALDataset::Open(
        pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, optionen.data(), nullptr));
    ASSERT_TRUE(datensatz);
    // The layer belongs to the dataset, so this reference is valid as long as datensatz lives.
    OGRLayer& ebene = *datensatz->GetLayer(0);
    std::vector<std::string> namen;
    const OGRFeatureDefn& felder = *ebene.GetLayerDefn();
    for (int feld = 0; feld < felder.GetFieldCount(); ++feld)
      namen.push_back(felder.GetFieldDefn(feld)->GetNameRef());
    EXPECT_EQ(namen, erwartet[i]);
    const OGRFeatureUniquePtr satz(ebene.GetNextFeature());
    ASSERT_TRUE(satz);
    // Field 0 is the number, so field 1 is the first text, the one given in Windows-1252.
    EXPECT_STREQ(satz->GetFieldAsString(1), "Grün");
  }
}

// Why `text` is no well-formed XML with namespaces (expat's reason and
// line); empty where it is.
std::string XmlFehler(const std::string& text) {
  XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');  // every prefix declared
  // The whole text goes in as one final piece. XML_TRUE marks the end, so an element left open
  // counts as an error too and is not taken for input still to come.
  const bool gut = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) ==
                   XML_STATUS_OK;
  // Reason and line are held by the parser, so they are copied into the string before the parser
  // is freed.
  const std::string fehler =
      gut ? "" : std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " in line " +
                     std::to_string(XML_GetCurrentLineNumber(parser));
  XML_ParserFree(parser);
  return fehler;
}

// Header names that no XML element name can be: KML keeps each as it is
// (escaped in its attributes), GPX makes an element name of it, "_" for
// every character no name may hold. Both files are well-formed, and GDAL's
// reader and ogrinfo read every attribute back under its name.
TEST(GisNamen, KmlKeepsOddNamesAndGpxMakesValidOnes) {
  GDALAllRegister();
  test::TempOrdner ordner;
  // The first three names differ only in characters that an element name cannot hold, so they
  // become equal in GPX. "x&amp;y" is meant literally: a reader must get back these seven
  // characters and not "x&y".
  const std::vector<std::string> namen = {
      "Höhe (m)", "Höhe [m]", "Höhe/m",  "Höhe=NN", "Lage & Höhe", "a<b>c",
      "q\"r",     "x&amp;y",  "1. Wert", "xml_alt", "Tab\tx",      "Bemerkung"};
  // A run of forbidden characters becomes one "_" and one at the end is dropped, so "Höhe (m)"
  // gives "Höhe_m". The next two names come to the same and are numbered _2 and _3. A name may not
  // begin with a digit, and names beginning with "xml" are reserved, so both get a "_" in front;
  // the dot in "1. Wert" is allowed and stays.
  const std::vector<std::string> gpx = {
      "Höhe_m", "Höhe_m_2", "Höhe_m_3", "Höhe_NN",  "Lage_Höhe", "a_b_c",
      "q_r",    "x_amp_y",  "_1._Wert", "_xml_alt", "Tab_x",     "Bemerkung"};
  std::vector<std::string> werte;
  // Each value carries its position, w1 to w12, so a value that lands under a neighbour's name is
  // noticed.
  for (std::size_t i = 0; i < namen.size(); ++i) werte.push_back("w" + std::to_string(i + 1));
  // These are views into werte, so werte must not change from here on.
  const std::vector<std::string_view> texte(werte.begin(), werte.end());
  const GisPunkt punkt{"6.087290", "50.782460", "2001", texte.data()};
  // The rows are taken by position: these two have to stay the KML and the GPX entry of kLesarten,
  // as the choice of expected names below knows no other format.
  for (const Lesart& lesart : {kLesarten[2], kLesarten[3]}) {
    SCOPED_TRACE(lesart.name);
    const std::string pfad = ordner / lesart.name;
    GisDatei datei;
    ASSERT_TRUE(datei.oeffne(pfad, lesart.format, {4326, true, namen}));
    ASSERT_TRUE(datei.schreibe(&punkt, 1));
    ASSERT_TRUE(datei.schliesse(true)) << datei.fehlergrund();
    EXPECT_EQ(XmlFehler(LiesDatei(pfad)), "");

    GDALDatasetUniquePtr datensatz(
        GDALDataset::Open(pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    ASSERT_TRUE(datensatz);
    // A Lesart that names a layer is read from that layer, since its first one need not be the one
    // with the points.
    OGRLayer* ebene = lesart.ebene != nullptr ? datensatz->GetLayerByName(lesart.ebene)
                                              : datensatz->GetLayer(0);
    ASSERT_NE(ebene, nullptr);
    const OGRFeatureUniquePtr satz(ebene->GetNextFeature());
    ASSERT_TRUE(satz);
    EXPECT_EQ(test::Feld(*satz, lesart.nummer), "2001");
    for (std::size_t i = 0; i < namen.size() && test::LiestAttribute(lesart.format); ++i) {
      // Index 10 is the name with the tab, which reads back as "Tab_x" from KML as well. GPX
      // attributes are written in the namespace with the prefix ogr, and GDAL's reader puts that
      // prefix in front of the element name.
      const std::string name =
          lesart.format == Ausgabeformat::Kml ? (i == 10 ? "Tab_x" : namen[i]) : "ogr_" + gpx[i];
      EXPECT_EQ(test::Feld(*satz, name.c_str()), werte[i]) << name;
    }
    // No skip here: a missing ogrinfo would otherwise end the test after the first format, and the
    // checks above are worth having without it.
    if (std::system("command -v ogrinfo > /dev/null 2>&1") == 0) {
      // Without -so, as the records themselves have to be printed for a value to be found.
      std::FILE* ausgabe = popen(("ogrinfo -ro -al '" + pfad + "' 2>&1").c_str(), "r");
      ASSERT_NE(ausgabe, nullptr);
      std::string text;
      char zeile[512];
      while (std::fgets(zeile, sizeof zeile, ausgabe) != nullptr) text += zeile;
      EXPECT_EQ(pclose(ausgabe), 0) << text;
      EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
      // w12 is the value of the last attribute, so finding it shows that ogrinfo got through the
      // whole record.
      EXPECT_NE(text.find("w12"), std::string::npos) << text;
    }
  }
}

// Every text reads back as it was in every format: GDAL's GeoJSON writer
// would write a text that reads as JSON as an array or object, its GPX
// writer a text that reads as XML as elements. The XML formats are
// well-formed. GDAL's GPX reader leaves out the line feeds of a text, which
// the file holds.
TEST(GisTexte, OddTextsReadBackByteForByteInEveryFormat) {
  GDALAllRegister();
  test::TempOrdner ordner;
  // Besides complete JSON and XML there are texts that merely begin like them ("[", "<", "{kein
  // JSON}"), so a check of the first character alone is put to the test as well. The character
  // outside the Basic Multilingual Plane takes four bytes in UTF-8.
  const std::vector<std::string> werte = {
      "[1, 2]",      "{\"a\": 1}",      "<b>fett</b>", "<!-- x -->", "a & b < c > d",
      "\"zitiert\"", "Zeile 1\nZeile 2", "Tab\tx",      "Back\\slash", "ü € \xF0\x9F\x98\x80",
      "<![CDATA[x]]>", "{kein JSON}",   "[",           "<",          "<a/><b/>"};
  std::vector<std::string> namen;
  for (std::size_t i = 0; i < werte.size(); ++i) namen.push_back("f" + std::to_string(i + 1));
  const std::vector<std::string_view> texte(werte.begin(), werte.end());
  // The numbers are texts that read as JSON too, as the number column passes through the same
  // writers. Both points share one array of texts.
  const GisPunkt punkte[] = {{"6.087290", "50.782460", "[1001]", texte.data()},
                             {"6.087290", "50.782460", "{\"n\": 2}", texte.data()}};
  for (const Lesart& lesart : kLesarten) {
    SCOPED_TRACE(lesart.name);
    const std::string pfad = ordner / lesart.name;
    GisDatei datei;
    ASSERT_TRUE(datei.oeffne(pfad, lesart.format, {4326, true, namen}));
    ASSERT_TRUE(datei.schreibe(punkte, 2));
    ASSERT_TRUE(datei.schliesse(true)) << datei.fehlergrund();
    if (lesart.format == Ausgabeformat::Kml || lesart.format == Ausgabeformat::Gpx) {
      EXPECT_EQ(XmlFehler(LiesDatei(pfad)), "");
    }
    const bool gpx = lesart.format == Ausgabeformat::Gpx;
    if (gpx) {
      // Looks at the raw file, since the reader drops the line feed. The ">" and "<" around the
      // text show that nothing was added or trimmed at its ends.
      EXPECT_NE(LiesDatei(pfad).find(">Zeile 1\nZeile 2<"), std::string::npos);
    }

    std::vector<const char*> optionen = lesart.oeffnen;
    optionen.push_back(nullptr);
    GDALDatasetUniquePtr datensatz(GDALDataset::Open(
        pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, optionen.data(), nullptr));
    ASSERT_TRUE(datensatz);
    OGRLayer* ebene = lesart.ebene != nullptr ? datensatz->GetLayerByName(lesart.ebene)
                                              : datensatz->GetLayer(0);
    ASSERT_NE(ebene, nullptr);
    std::vector<std::string> nummern;
    for (const OGRFeatureUniquePtr& satz : *ebene) {
      nummern.push_back(test::Feld(*satz, lesart.nummer));
      for (std::size_t i = 0; i < werte.size() && test::LiestAttribute(lesart.format); ++i) {
        const std::string name = (gpx ? "ogr_" : "") + namen[i];
        // Index 6 is the text of two lines, the one value that GDAL's GPX reader does not give
        // back as the file holds it.
        const std::string wert = gpx && i == 6 ? "Zeile 1Zeile 2" : werte[i];
        EXPECT_EQ(test::Feld(*satz, name.c_str()), wert) << name;
      }
    }
    // Checked for every format, even where the attributes are not read, and in the order of
    // writing.
    EXPECT_EQ(nummern, (std::vector<std::string>{"[1001]", "{\"n\": 2}"}));
  }
}

// GDAL takes C strings: a NUL byte in a number or a field becomes U+FFFD
// and the text goes on behind it, in UTF-8 and in Windows-1252 alike.
TEST(GisTexte, NulBecomesTheReplacementCharacterInEveryFormat) {
  GDALAllRegister();
  using namespace std::string_literals;
  test::TempOrdner ordner;
  // The suffix s makes a std::string that knows its length; a plain C string would end at the NUL
  // and the test would check nothing.
  const std::string bemerkung = "Gr\xFC\0n"s;
  // The literal is split because \0 followed by 01 would be read as the single octal escape \001.
  // The suffix applies to both parts joined together.
  const std::string nummer = "20\0" "01"s;
  const std::string_view texte[] = {bemerkung, "a"};
  const GisPunkt punkt{"6.087290", "50.782460", nummer, texte};
  for (const Lesart& lesart : kLesarten) {
    SCOPED_TRACE(lesart.name);
    const std::string pfad = ordner / lesart.name;
    GisDatei datei;
    ASSERT_TRUE(datei.oeffne(pfad, lesart.format, Aufbau(4326, true)));
    ASSERT_TRUE(datei.schreibe(&punkt, 1));
    ASSERT_TRUE(datei.schliesse(true)) << datei.fehlergrund();
    const Gelesen gelesen = Lies(pfad, lesart);
    // EF BF BD is U+FFFD in UTF-8. The literal is split again, as a hex escape would swallow the
    // digits that follow it.
    EXPECT_EQ(gelesen.nummer, "20\xEF\xBF\xBD" "01");
    if (test::LiestAttribute(lesart.format)) {
      // The byte FC has become C3 BC, the UTF-8 form of "ü", and the "n" behind the NUL is still
      // there.
      EXPECT_EQ(gelesen.bemerkung, "Gr\xC3\xBC\xEF\xBF\xBDn");
    }
  }
}

// A DBF holds 10 bytes of a field name and 254 of a text: both are cut on a
// UTF-8 character boundary (the .cpg says UTF-8), names stay distinct, and
// the cut texts are counted with the line of the first.
TEST(GisShapefile, NamesAndTextsAreCutOnACharacterBoundary) {
  GDALAllRegister();
  test::TempOrdner ordner;
  const std::string pfad = ordner / "punkte.shp";
  // The two sides of the limit: 254 bytes fit unchanged, and 255 are one too many.
  const std::string a254(254, 'a');
  const std::string a255(255, 'a');
  std::string ae200;  // 400 bytes in UTF-8
  for (int i = 0; i < 200; ++i) ae200 += "ä";
  // As given these are 200 bytes and would fit, but in UTF-8 they are 400. The text is thus cut
  // only if its length is measured after the conversion.
  const std::string windows(200, '\xE4');  // the same in Windows-1252
  // 253 + 2 = 255 bytes. A cut at byte 254 would go through the middle of "ü", so the whole
  // character has to go and 253 bytes are left.
  const std::string x253 = std::string(253, 'x') + "ü";
  const std::string_view texte1[] = {a254, "kurz", "ok"};
  const std::string_view texte2[] = {a255, ae200, "ok"};
  const std::string_view texte3[] = {"kurz", windows, x253};
  // The last value of a point is the line it came from, the one erste_gekuerzte reports.
  const GisPunkt punkte[] = {{"6.087290", "50.782460", "1", texte1, 4},
                             {"*", "*", "2", texte2, 7},  // left out: not cut
                             {"6.087290", "50.782460", "3", texte2, 9},
                             {"6.087290", "50.782460", "4", texte3, 12}};
  GisDatei datei;
  ASSERT_TRUE(datei.oeffne(pfad, Ausgabeformat::Shapefile,
                           {4326, true, {"Höhe_Ä_ö_ü_ß", "Höhe_Ä_ö_x", "Bemerkungen"}}));
  ASSERT_TRUE(datei.schreibe(punkte, std::size(punkte)));
  EXPECT_EQ(datei.gekuerzte_texte(), 4);
  EXPECT_EQ(datei.erste_gekuerzte(), 9);
  ASSERT_TRUE(datei.schliesse(true)) << datei.fehlergrund();
  // The counts outlast the closing, so a caller can report them afterwards.
  EXPECT_EQ(datei.gekuerzte_texte(), 4);
  EXPECT_EQ(datei.erste_gekuerzte(), 9);

  GDALDatasetUniquePtr datensatz(GDALDataset::Open(pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  ASSERT_TRUE(datensatz);
  OGRLayer& ebene = *datensatz->GetLayer(0);
  std::vector<std::string> namen;
  for (int feld = 0; feld < ebene.GetLayerDefn()->GetFieldCount(); ++feld)
    namen.push_back(ebene.GetLayerDefn()->GetFieldDefn(feld)->GetNameRef());
  // "Höhe_Ä_" is 9 bytes and the next "ö" would make 11, so the name ends there. The second name
  // comes to the same: to make room for "_2" it is shortened to the 8 bytes of "Höhe_Ä", which
  // gives exactly 10. "Bemerkungen" loses its eleventh letter.
  EXPECT_EQ(namen, (std::vector<std::string>{"nr", "Höhe_Ä_", "Höhe_Ä_2", "Bemerkunge"}));
  std::string ae127;
  for (int i = 0; i < 127; ++i) ae127 += "ä";
  // 127 characters of two bytes fill the 254 bytes exactly. The record with the number 2 is
  // missing, as it has no coordinates.
  const std::vector<std::vector<std::string>> erwartet = {
      {"1", a254, "kurz", "ok"},
      {"3", a254, ae127, "ok"},
      {"4", "kurz", ae127, std::string(253, 'x')},
  };
  std::vector<std::vector<std::string>> gelesen;
  for (const OGRFeatureUniquePtr& satz : ebene) {
    std::vector<std::string> werte;
    for (int feld = 0; feld < 4; ++feld) werte.push_back(satz->GetFieldAsString(feld));
    gelesen.push_back(werte);
  }
  EXPECT_EQ(gelesen, erwartet);

  // A file opened anew counts from 0.
  ASSERT_TRUE(datei.oeffne(pfad, Ausgabeformat::Shapefile, {4326, true, {"a"}}));
  // The same object is used again here: oeffne has to reset the counts of the run before.
  EXPECT_EQ(datei.gekuerzte_texte(), 0);
  EXPECT_TRUE(datei.schliesse(false));
}

TEST(GisGeoPackage, TransactionsCarryOnOverManyBlocks) {
  GDALAllRegister();
  test::TempOrdner ordner;
  const std::string pfad = ordner / "viele.gpkg";
  GisDatei datei;
  ASSERT_TRUE(datei.oeffne(pfad, Ausgabeformat::GeoPackage, {4326, true, {}}));
  std::vector<std::string> nummern;
  // More points than one transaction holds, so a new one has to begin while points are still
  // coming in, and the last one is not full when the file is closed.
  const std::size_t anzahl = GisDatei::kTransaktion + 1000;
  for (std::size_t i = 0; i < anzahl; ++i) nummern.push_back(std::to_string(i + 1));
  std::vector<GisPunkt> punkte;
  // The layout has no field names, so the points need no texts.
  for (const std::string& nummer : nummern) punkte.push_back({"9.178321", "48.779764", nummer});
  // Blocks that do not end where a transaction ends.
  for (std::size_t erster = 0; erster < anzahl; erster += 30000)
    ASSERT_TRUE(datei.schreibe(punkte.data() + erster, std::min<std::size_t>(30000, anzahl - erster)));
  ASSERT_TRUE(datei.schliesse(true)) << datei.fehlergrund();

  GDALDatasetUniquePtr datensatz(GDALDataset::Open(pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  ASSERT_TRUE(datensatz);
  OGRLayer& ebene = *datensatz->GetLayer(0);
  EXPECT_EQ(ebene.GetFeatureCount(), static_cast<GIntBig>(anzahl));
  // The last number lies in the unfilled last transaction; finding it once shows that closing
  // commits the rest and that nothing was written twice.
  ebene.SetAttributeFilter(("nr = '" + std::to_string(anzahl) + "'").c_str());
  EXPECT_EQ(ebene.GetFeatureCount(), 1);
}

// The layer is named after the file; a name that GDAL or SQLite keeps for
// itself gets "punkte_" before it, and the file is written all the same.
TEST(GisGeoPackage, ReservedLayerNamesGetAValidOne) {
  GDALAllRegister();
  test::TempOrdner ordner;
  // The prefixes are matched in any letter case. "GPKG" is replaced even standing alone, whereas
  // "sqlite" is a valid name as long as no underscore follows. A hyphen or bracket matters at the
  // start only, so "alt-neu" stays.
  const std::pair<const char*, const char*> faelle[] = {
      {"gpkg_punkte.gpkg", "punkte_gpkg_punkte"}, {"GPKG.gpkg", "punkte_GPKG"},
      {"sqlite_punkte.gpkg", "punkte_sqlite_punkte"}, {"SQLite_Master.gpkg", "punkte_SQLite_Master"},
      {"-alt.gpkg", "punkte_-alt"},                {"(1).gpkg", "punkte_(1)"},
      {"alt-neu.gpkg", "alt-neu"},                 {"Höhe 1.gpkg", "Höhe 1"},
      {"sqlite.gpkg", "sqlite"},
  };
  for (const auto& [name, ebene] : faelle) {
    SCOPED_TRACE(name);
    const std::string pfad = ordner / name;
    GisDatei datei;
    ASSERT_TRUE(datei.oeffne(pfad, Ausgabeformat::GeoPackage, Aufbau(4326, true)))
        << datei.fehlergrund();
    SchreibeBeispiel(datei, true);
    ASSERT_TRUE(datei.schliesse(true)) << datei.fehlergrund();
    GDALDatasetUniquePtr datensatz(GDALDataset::Open(pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    ASSERT_TRUE(datensatz);
    ASSERT_EQ(datensatz->GetLayerCount(), 1);
    EXPECT_STREQ(datensatz->GetLayer(0)->GetName(), ebene);
    EXPECT_EQ(datensatz->GetLayer(0)->GetFeatureCount(), 3);
  }
}

// A GeoPackage there already keeps its other layers; a run replaces only
// the layer of its points, and one that does not complete leaves the file
// as it was.
TEST(GisGeoPackage, ARunReplacesItsOwnLayerOnly) {
  GDALAllRegister();
  test::TempOrdner ordner;
  const std::string pfad = ordner / "projekt.gpkg";
  {
    // The block ends the life of the dataset, which closes the file and writes it out before the
    // runs below open it.
    GDALDriver* treiber = GetGDALDriverManager()->GetDriverByName("GPKG");
    GDALDatasetUniquePtr datensatz(treiber->Create(pfad.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_TRUE(datensatz);
    for (const char* name : {"strassen", "gebaeude"}) {
      // Tables without geometry, to show that layers of a quite different kind survive as well.
      OGRLayer* ebene = datensatz->CreateLayer(name, nullptr, wkbNone, nullptr);
      ASSERT_NE(ebene, nullptr);
      OGRFieldDefn feld("name", OFTString);
      ASSERT_EQ(ebene->CreateField(&feld), OGRERR_NONE);
      OGRFeatureUniquePtr satz(OGRFeature::CreateFeature(ebene->GetLayerDefn()));
      satz->SetField("name", name);
      ASSERT_EQ(ebene->CreateFeature(satz.get()), OGRERR_NONE);
    }
  }
  EXPECT_TRUE(Inhalt(pfad).ist_geopackage);
  // The file is a GeoPackage, but there is no layer of the points in it yet; after the first run
  // the same call names "projekt".
  EXPECT_EQ(Inhalt(pfad).ebene, std::nullopt);
  // Each run has a GisDatei of its own, so nothing but the file carries over from one to the next.
  const auto lauf = [&](bool uebernehmen) {
    GisDatei datei;
    ASSERT_TRUE(datei.oeffne(pfad, Ausgabeformat::GeoPackage, Aufbau(4326, true)))
        << datei.fehlergrund();
    SchreibeBeispiel(datei, true);
    ASSERT_TRUE(datei.schliesse(uebernehmen)) << datei.fehlergrund();
  };
  const auto ebenen = [&] {
    GDALDatasetUniquePtr datensatz(GDALDataset::Open(pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    std::map<std::string, GIntBig> saetze;
    // A file that cannot be opened gives an empty map, so the comparison fails with a readable
    // message where a null pointer would crash.
    for (int i = 0; datensatz && i < datensatz->GetLayerCount(); ++i)
      saetze[datensatz->GetLayer(i)->GetName()] = datensatz->GetLayer(i)->GetFeatureCount();
    return saetze;
  };
  const std::map<std::string, GIntBig> mit_punkten = {{"strassen", 1}, {"gebaeude", 1}, {"projekt", 3}};
  lauf(true);
  EXPECT_EQ(ebenen(), mit_punkten);
  EXPECT_EQ(Inhalt(pfad).ebene, "projekt");
  // The whole content is compared byte for byte, which is stricter than comparing layers: even a
  // change inside the database that no reader would notice has to be absent.
  const std::string vorher = test::LiesDatei(pfad);
  lauf(false);
  EXPECT_EQ(test::LiesDatei(pfad), vorher) << "a run that did not complete";
  lauf(true);
  // The layer "projekt" still has 3 records after the second completed run; points added to the
  // old layer would make it 6.
  EXPECT_EQ(ebenen(), mit_punkten) << "the layer replaced, not added to";

  // A file of that name that is no GeoPackage is replaced whole.
  const std::string text = ordner / "notiz.gpkg";
  test::SchreibeDatei(text, "alt\n");
  EXPECT_FALSE(Inhalt(text).ist_geopackage);
}

TEST(GisGeoPackage, SpatialIndexOnlyWhenAskedFor) {
  GDALAllRegister();
  test::TempOrdner ordner;
  for (const bool index : {false, true}) {
    SCOPED_TRACE(index);
    const std::string pfad = ordner / (index ? "mit.gpkg" : "ohne.gpkg");
    GisDatei datei;
    ASSERT_TRUE(datei.oeffne(pfad, Ausgabeformat::GeoPackage, {4326, true, {}, index}));
    SchreibeBeispiel(datei, true);
    ASSERT_TRUE(datei.schliesse(true));
    GDALDatasetUniquePtr datensatz(GDALDataset::Open(pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    ASSERT_TRUE(datensatz);
    // GDAL reports this capability for a GeoPackage layer that has a spatial index, so no
    // knowledge of the index tables is needed.
    EXPECT_EQ(datensatz->GetLayer(0)->TestCapability(OLCFastSpatialFilter) != 0, index);
  }
}

// The names in a folder, sorted.
std::vector<std::string> Eintraege(const fs::path& ordner) {
  std::vector<std::string> namen;
  for (const fs::directory_entry& eintrag : fs::directory_iterator(ordner))
    namen.push_back(eintrag.path().filename().string());
  // A directory is listed in no defined order, so the names are sorted to be comparable with a
  // fixed list.
  std::sort(namen.begin(), namen.end());
  return namen;
}

TEST(GisErsetzen, CancelledGeoPackageLeavesTheOldFileAndNoTemporaryOne) {
  test::TempOrdner ordner;
  const std::string pfad = ordner / "punkte.gpkg";
  // The explicit length of 6 keeps the NUL and what follows it. Such bytes would show a file that
  // had been rewritten as text.
  const std::string alt("alt\0\xFF\n", 6);
  SchreibeDatei(pfad, alt);
  GisDatei datei;
  ASSERT_TRUE(datei.oeffne(pfad, Ausgabeformat::GeoPackage, Aufbau(4326, true)));
  SchreibeBeispiel(datei, true);
  EXPECT_EQ(Eintraege(ordner.pfad()).size(), 2u);  // the file and the new one's folder
  // Giving up the new file as asked is a success, so false as the argument still gives true as the
  // result.
  EXPECT_TRUE(datei.schliesse(false));
  EXPECT_EQ(LiesDatei(pfad), alt);
  EXPECT_EQ(Eintraege(ordner.pfad()), std::vector<std::string>{"punkte.gpkg"});
}

#if !defined(_WIN32)
// The .qix belongs to the old geometry and would send a reader to wrong records, so it has to go.
// The .prj and .cpg had no predecessor, yet they have to get the mode 0640 of the others.
TEST(GisErsetzen, ShapefileReplacesEveryFileKeepsTheModeAndDropsTheOldIndex) {
  test::TempOrdner ordner;
  for (const char* endung : {".shp", ".shx", ".dbf", ".qix"}) {
    const std::string alt = ordner / (std::string("punkte") + endung);
    SchreibeDatei(alt, "alt\n");
    ASSERT_EQ(chmod(alt.c_str(), 0640), 0);
  }
  GisDatei datei;
  ASSERT_TRUE(datei.oeffne(ordner / "punkte.shp", Ausgabeformat::Shapefile, Aufbau(4326, true)));
  SchreibeBeispiel(datei, true);
  ASSERT_TRUE(datei.schliesse(true)) << datei.fehlergrund();
  EXPECT_EQ(Eintraege(ordner.pfad()),
            (std::vector<std::string>{"punkte.cpg", "punkte.dbf", "punkte.prj", "punkte.shp",
                                      "punkte.shx"}));
  for (const char* endung : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
    struct stat info;
    ASSERT_EQ(stat((ordner / (std::string("punkte") + endung)).c_str(), &info), 0);
    // The mask leaves the permission bits; st_mode also holds the type of the file.
    EXPECT_EQ(info.st_mode & 0777, 0640u) << endung;
  }
  // Two records, as a shapefile leaves out the point without coordinates.
  EXPECT_EQ(Lies(ordner / "punkte.shp", kLesarten[5]).saetze, 2);
}

TEST(GisSignal, SignalRemovesTheTemporaryFiles) {
  for (const Lesart& lesart : {kLesarten[0], kLesarten[5], kLesarten[1]}) {
    SCOPED_TRACE(lesart.name);
    test::TempOrdner ordner;
    const std::string pfad = ordner / lesart.name;
    SchreibeDatei(pfad, "alt\n");
    // The child gets a copy of all unwritten stdio buffers. They are emptied first so that no
    // output can appear twice.
    std::fflush(nullptr);
    const pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
      // The child sets up the handling before it opens the file and then raises the signal while
      // the temporary files exist. It uses no test macros, as a failure noted in the child would
      // not reach the parent.
      EntferneTemporaereBeiSignal();
      GisDatei datei;
      if (datei.oeffne(pfad, lesart.format, Aufbau(4326, true)) && datei.schreibe(kPunkte, 3))
        std::raise(SIGTERM);
      // Reached if opening or writing failed, or if the signal did not end the process. The parent
      // then sees a normal exit and fails at WIFSIGNALED. _exit skips the exit handlers copied
      // from the parent.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(kind, &status, 0), kind);
    // The process still has to die from the signal after cleaning up, so that a calling shell sees
    // the true cause.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(LiesDatei(pfad), "alt\n");
    EXPECT_EQ(Eintraege(ordner.pfad()), std::vector<std::string>{lesart.name});
  }
}
#endif

TEST(GisStrom, StreamGetsWhatTheFileGets) {
  test::TempOrdner ordner;
  for (const Lesart& lesart : kLesarten) {
    if (!IstTextformat(lesart.format)) continue;
    SCOPED_TRACE(lesart.name);
    const std::string pfad = ordner / lesart.name;
    GisDatei datei;
    ASSERT_TRUE(datei.oeffne(pfad, lesart.format, Aufbau(4258, true)));
    SchreibeBeispiel(datei, true);
    ASSERT_TRUE(datei.schliesse(true));

    std::FILE* strom = std::tmpfile();
    ASSERT_NE(strom, nullptr);
    // The object is used again after closing, this time on a stream that the caller has opened.
    // There is no temporary file, so direkt() is true.
    ASSERT_TRUE(datei.nimm(strom, lesart.format, Aufbau(4258, true)));
    EXPECT_TRUE(datei.direkt());
    SchreibeBeispiel(datei, true);
    ASSERT_TRUE(datei.schliesse(true));
    // After closing, the position in the stream is the number of bytes written. The stream has to
    // be left open and flushed, as it is rewound, read and closed here.
    std::string geschrieben(static_cast<std::size_t>(std::ftell(strom)), '\0');
    std::rewind(strom);
    ASSERT_EQ(std::fread(geschrieben.data(), 1, geschrieben.size(), strom), geschrieben.size());
    std::fclose(strom);
    EXPECT_EQ(geschrieben, LiesDatei(pfad));
  }
}

TEST(GisFehler, ReasonsOfFilesThatCannotBeWritten) {
#if defined(_WIN32)
  const char geraet[] = "NUL";
#else
  const char geraet[] = "/dev/null";
#endif
  test::TempOrdner ordner;
  // A folder whose name looks like an output file: it exists, but it must not be replaced.
  fs::create_directory(ordner.pfad() / "ordner.gpkg");
  const struct {
    std::string pfad;
    Ausgabeformat format;
    int fehlernummer;
  } faelle[] = {
      {ordner / "fehlt/punkte.gpkg", Ausgabeformat::GeoPackage, ENOENT},
      {ordner / "fehlt/punkte.shp", Ausgabeformat::Shapefile, ENOENT},
      {ordner / "fehlt/punkte.geojson", Ausgabeformat::GeoJson, ENOENT},
      {ordner / "ordner.gpkg", Ausgabeformat::GeoPackage, kKeineRegulaereDatei},
      {geraet, Ausgabeformat::Shapefile, kKeineRegulaereDatei},
      {"-", Ausgabeformat::GeoPackage, kKeineRegulaereDatei},
      {"", Ausgabeformat::GeoPackage, kKeinDateiname},
      {"", Ausgabeformat::Kml, kKeinDateiname},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.pfad + " " + FormatName(fall.format));
    GisDatei datei;
    EXPECT_FALSE(datei.oeffne(fall.pfad, fall.format, Aufbau(4326, false)));
    EXPECT_EQ(datei.fehlernummer(), fall.fehlernummer);
    // For a failure with a number the reason is the general text for that number, in contrast to
    // the failures inside GDAL below.
    EXPECT_EQ(datei.fehlergrund(), Fehlergrund(fall.fehlernummer));
    // After a failed oeffne, writing has to be refused and not crash.
    EXPECT_FALSE(datei.schreibe(kPunkte, 1));
  }
  // No attempt may leave anything behind, neither a temporary file nor the missing folder "fehlt".
  EXPECT_EQ(Eintraege(ordner.pfad()), std::vector<std::string>{"ordner.gpkg"});
}

TEST(GisFehler, GdalsMessageWhereGdalFails) {
  test::TempOrdner ordner;
  GisDatei datei;
  // 1 is no reference system of the EPSG list, so GDAL itself fails and there is no errno. The
  // number stays 0 to say that the reason is GDAL's own text, and what had been created by then is
  // removed.
  EXPECT_FALSE(datei.oeffne(ordner / "punkte.gpkg", Ausgabeformat::GeoPackage, Aufbau(1, true)));
  EXPECT_EQ(datei.fehlernummer(), 0);
  EXPECT_FALSE(datei.fehlergrund().empty());
  EXPECT_TRUE(Eintraege(ordner.pfad()).empty());
}

#if !defined(_WIN32)
TEST(GisFehler, FullDiskIsNoticedForTextFormats) {
  GisDatei datei;
  // Linux's /dev/full can be opened, but each write to it fails with ENOSPC. It is a device, so
  // the output goes to it directly.
  ASSERT_TRUE(datei.oeffne("/dev/full", Ausgabeformat::GeoJson, Aufbau(4326, true)));
  EXPECT_TRUE(datei.direkt());
  // With fewer points the data could stay in the buffer, and the error would not appear until the
  // file is closed.
  std::vector<GisPunkt> punkte(20000, kPunkte[0]);  // more than the stream's buffer
  EXPECT_FALSE(datei.schreibe(punkte.data(), punkte.size()));
  // An error while writing must not be lost: closing reports it again, and its number is still
  // there afterwards.
  EXPECT_FALSE(datei.schliesse(true));
  EXPECT_EQ(datei.fehlernummer(), ENOSPC);
}

TEST(GisFehler, FileTheUserMayNotWriteAndAFolderWithoutRoomAreRefused) {
  test::TempOrdner ordner;
  const std::string nur_lesen = ordner / "nur_lesen.gpkg";
  SchreibeDatei(nur_lesen, "alt\n");
  // The folder can be written to, so replacing the file by a new one would work. The refusal
  // therefore has to come from the permissions of the file itself.
  ASSERT_EQ(chmod(nur_lesen.c_str(), 0444), 0);
  const fs::path zu = ordner.pfad() / "zu";
  fs::create_directory(zu);
  const std::string drin = (zu / "punkte.gpkg").string();
  SchreibeDatei(drin, "alt\n");
  // The opposite case: the file inside may be written, but the folder takes no new entries and so
  // no temporary file.
  ASSERT_EQ(chmod(zu.c_str(), 0555), 0);
  // Permission bits do not hold back root, so the attempts run through OhnePrivilegien; run as
  // root directly, both files could be opened.
  test::OhnePrivilegien(ordner.pfad(), false, [&] {
    for (const std::string& pfad : {nur_lesen, drin}) {
      GisDatei datei;
      EXPECT_FALSE(datei.oeffne(pfad, Ausgabeformat::GeoPackage, Aufbau(4326, true))) << pfad;
      EXPECT_EQ(datei.fehlernummer(), EACCES) << pfad;
      EXPECT_EQ(LiesDatei(pfad), "alt\n");
    }
  });
  // The folder is made writable again, as the file in it could not be deleted otherwise.
  chmod(zu.c_str(), 0755);
}
#endif

}  // namespace
}  // namespace zekomat
