// GeoJSON and CSV written as text (GisText, GisTextDatei): byte for byte
// what GDAL's drivers write through GisDatei for the same points, for odd
// numbers, texts and names and for random ones; read back through OGR; the
// text of Windows-1252 and of NUL bytes.
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "ausgabe/gisdatei.h"
#include "ausgabe/gistext.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using namespace std::string_literals;
using test::LiesDatei;

// Points whose texts the test keeps.
struct Punkte {
  // Parallel columns: index i in all four is one point. add() fills them together, and gis()
  // counts its points by `felder`, so a point without attributes still needs its empty entry
  // there.
  std::vector<std::string> laengen, breiten, nummern;
  std::vector<std::vector<std::string>> felder;

  void add(std::string laenge, std::string breite, std::string nummer,
           std::vector<std::string> texte) {
    laengen.push_back(std::move(laenge));
    breiten.push_back(std::move(breite));
    nummern.push_back(std::move(nummer));
    felder.push_back(std::move(texte));
  }
  // GisPunkt views of them; `ansichten` keeps the fields' views.
  std::vector<GisPunkt> gis(std::vector<std::vector<std::string_view>>& ansichten) const {
    // The views point into this Punkte and into `ansichten`, so both must outlive the returned
    // points and stay unchanged while these are in use. The outer vector gets its full size before
    // the loop takes any pointer into it.
    ansichten.assign(felder.size(), {});
    std::vector<GisPunkt> punkte;
    for (std::size_t i = 0; i < felder.size(); ++i) {
      ansichten[i].assign(felder[i].begin(), felder[i].end());
      // A GisPunkt gets only a pointer to its fields here and no count. Each point therefore needs
      // as many texts as the GisAufbau it is written with has names. The last value numbers the
      // points from 1.
      punkte.push_back({laengen[i], breiten[i], nummern[i], ansichten[i].data(),
                        static_cast<std::int64_t>(i + 1)});
    }
    return punkte;
  }
};

// The file `name` written with `punkte` in blocks of `block`: by GDAL
// (GisDatei) into one folder and as text (GisTextDatei) into another.
struct Beide {
  std::string gdal, text;
};

// Gives both writers the same points in the same blocks and returns the two files' whole contents
// for comparison. Seven points in blocks of 3 go out as 3, 3 and 1; without points the loop does
// not run, and the files are only opened and closed. The checks are EXPECT because ASSERT cannot
// be used in a function that returns a value.
Beide Schreibe(Ausgabeformat format, const GisAufbau& aufbau, const Punkte& p,
               const std::string& name = "punkte", std::size_t block = 3) {
  std::vector<std::vector<std::string_view>> ansichten;
  const std::vector<GisPunkt> punkte = p.gis(ansichten);
  test::TempOrdner ordner;
  const std::string endung = format == Ausgabeformat::Csv ? ".csv" : ".geojson";
  const std::string pfad_gdal = ordner / (name + endung);
  // The same file name in a second folder: GeoJSON names its collection after the file, so
  // differing names would make the bytes differ.
  const std::string pfad_text = ordner / ("text/" + name + endung);
  // The folder has to exist before text.oeffne() creates its file there.
  std::filesystem::create_directory(ordner.pfad() / "text");
  GisDatei gdal;
  EXPECT_TRUE(gdal.oeffne(pfad_gdal, format, aufbau)) << gdal.fehlergrund();
  const GisText gistext(format, aufbau, GisTextEbene(pfad_text));
  GisTextDatei text;
  EXPECT_TRUE(text.oeffne(pfad_text, gistext));
  // `erster` is the index of the block's first point; the min() shortens the last block to what is
  // left.
  for (std::size_t erster = 0; erster < punkte.size(); erster += block) {
    const std::size_t anzahl = std::min(block, punkte.size() - erster);
    EXPECT_TRUE(gdal.schreibe(punkte.data() + erster, anzahl));
    std::string saetze;
    // `gistext` only turns points into text, and `text` puts that text into the file. The header
    // comes from the same `gistext`, handed over in oeffne().
    gistext.schreibe(punkte.data() + erster, anzahl, saetze);
    EXPECT_TRUE(text.schreibe(saetze));
  }
  // Both files are closed before they are read, so that whatever is written at closing is among
  // the bytes compared.
  EXPECT_TRUE(gdal.schliesse(true));
  EXPECT_TRUE(text.schliesse(true));
  return {LiesDatei(pfad_gdal), LiesDatei(pfad_text)};
}

// The random test picks from this list by `durchgang % 2`; a third format would need that changed
// too.
constexpr Ausgabeformat kFormate[] = {Ausgabeformat::GeoJson, Ausgabeformat::Csv};

// Coordinate texts as the BL file has them, and others a caller may give:
// whole numbers, negative zero, GDAL's rounding of runs of zeros and nines,
// huge and tiny values, texts that are no number.
const std::pair<const char*, const char*> kKoordinaten[] = {
    {"6.087290", "50.782460"},
    {"*", "*"},
    {"6.000000", "50.000000"},
    {"6.000000", "50.500000"},
    {"-6.000000", "50.500000"},
    {"0.000000", "0.000000"},
    {"-0.000000", "51.000000"},
    {"0.000000", "-0.250000"},
    {"0.500000", "-0.999999"},
    {"-123.999995", "45.100001"},
    {"-150.100001", "-89.999999"},
    {"-179.999999", "-100.000001"},
    {"1234.999999", "-1234.000001"},
    {"-1000.000009", "99999.900000"},
    {"179.999999", "89.999999"},
    {"*", "50.000000"},
    {"6.087290", "abc"},
    {"1e60", "2e-5"},
    {"-1e51", "1e50"},
    {"6.0872905", "50.78246049999"},
    {"2147483647.000000", "1.000000"},
    {"2147483648.000000", "1.000000"},
    {"-2147483648.000000", "-2147483649.000000"},
    {"1e16", "1.5e20"},
    {"0.000001", "-0.000001"},
    {"0.1234567890123456", "0.99999999999999994"},
    {"32872194.120", "5663603.526"},
    {"499999.000", "5500000.000"},
    {"32499924.832", "5498239.500"},
    {"-0.001", "0.999"},
    {"5e-324", "1e-310"},
    {"1.7976931348623157e308", "-1e300"},
};

// Texts of a GK file's fields: empty, numbers CSV quotes, texts that read
// as JSON, control characters, quotes and backslashes, Windows-1252, broken
// and unusual UTF-8, NUL bytes.
const std::vector<std::string> kTexte = {
    "",
    "a",
    "Stein, alt",
    "173.40",
    "1e5",
    " 12 ",
    "-",
    "+",
    ".",
    "1.2.3",
    "1e+400",
    "1e-400",
    "1d+400",
    "1E4000",
    "-1e+0400",
    "1e5.5",
    "12e",
    "1e+",
    "0x10",
    "1 2",
    "[1, 2]",
    "{\"a\": 1}",
    "{kein JSON}",
    "[",
    "{}",
    "[\b\f\x01]",
    "\"zitiert\"",
    "Back\\slash",
    "Tab\tx",
    "Zeile 1\nZeile 2",
    "\r",
    "\b\f\x01\x1f\x7f",
    "a/b",
    "Grün",
    "Gr\xFCn",
    "\x80\x81\x8d\x8f\x90\x9d\x9f",
    "\xC3",
    "\xED\xA0\x80",
    "\xEF\xBF\xBE",
    "\xF4\x90\x80\x80",
    "\xE0\x80\x80",
    "\xF0\x8F\xBF\xBF",
    "\xF0\x9F\x98\x80",
    "\xC2\xA0",
    "semi;colon",
    "  ",
    "1,5",
    "x\"y",
    "20\0"
    "01"s,
    "Gr\xFC\0n"s,
    "\0"s,
    "ü\0ä"s,
    "<b>x</b>",
    "€",
    "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
    "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
    "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
    "99999999999999999999999999999999999999999d+1000",
};

// The names of the fields: ones the number or the format has, in other
// letter cases, Windows-1252, characters JSON and CSV escape or quote.
const std::vector<std::string> kNamen = {"Bemerkung", "x",       "Y",   "Nr",   "nr",
                                         "H\xF6he",   "Höhe",    "a/b", "q\"r", "Tab\tx",
                                         "",          "1. Wert", "X_2", "x,y",  "Nr"};

// Two sets of points: every odd coordinate with a changing mix of texts, then every text at one
// plain coordinate. Each set is written with and without number, in degrees and in metres.
TEST(GisText, OddCoordinatesAndTextsGiveGdalsBytes) {
  GDALAllRegister();
  for (const Ausgabeformat format : kFormate) {
    SCOPED_TRACE(FormatName(format));
    Punkte punkte;
    // The texts run on from row to row: with 15 names and 55 texts, row 1 starts at text 15 and
    // row 4 at 60 % 55 = 5. As 15 and 55 share the factor 5, a column meets only every fifth text
    // here, 11 of them.
    for (std::size_t i = 0; i < std::size(kKoordinaten); ++i) {
      std::vector<std::string> texte;
      for (std::size_t k = 0; k < kNamen.size(); ++k)
        texte.push_back(kTexte[(i * kNamen.size() + k) % kTexte.size()]);
      punkte.add(kKoordinaten[i].first, kKoordinaten[i].second, kTexte[i % kTexte.size()], texte);
    }
    // Closes that gap: each text stands once in every column and as the number. The 15 is the size
    // of `kNamen` and must change with it.
    for (std::size_t i = 0; i < kTexte.size(); ++i)
      punkte.add("6.087290", "50.782460", kTexte[i], std::vector<std::string>(15, kTexte[i]));
    for (const bool mit_nummer : {true, false}) {
      for (const bool meter : {false, true}) {
        // The same coordinate texts serve degrees and metres, so the odd values are also written
        // with the decimals of the other unit.
        const GisAufbau aufbau{meter ? 25832 : 4258, mit_nummer, kNamen, false, meter};
        const Beide beide = Schreibe(format, aufbau, punkte);
        // The message ends in the two flags run together, such as "truefalse" for with number and
        // in degrees.
        EXPECT_EQ(beide.text, beide.gdal) << mit_nummer << meter;
      }
    }
  }
}

// Each route's reference, metres with three decimals; a file of no record,
// of no attribute and of one, which CSV gives an empty second.
TEST(GisText, ReferencesAndFilesOfFewAttributesGiveGdalsBytes) {
  GDALAllRegister();
  Punkte grad;
  // Between them the three records have a text in the first field only, in none and in the second
  // only; cut to one field, two of them are left with nothing but an empty text.
  grad.add("6.087290", "50.782460", "2001", {"a", ""});
  grad.add("*", "*", "", {"", ""});
  grad.add("14.000000", "51.149254", "2003", {"", "b"});
  Punkte meter;
  meter.add("32872194.120", "5663603.526", "1", {"", ""});
  meter.add("499999.000", "5500000.100", "2", {"x", "y"});
  // `meter` picks the set of points as well as the format of the numbers. Whether the points lie
  // in the reference's area does not matter, since only the two outputs are compared.
  const struct {
    int epsg;
    bool meter;
  } bezuege[] = {{4326, false}, {4258, false}, {4314, false}, {25832, true},
                 {25833, true}, {4647, true},  {5650, true}};
  for (const Ausgabeformat format : kFormate) {
    for (const auto& bezug : bezuege) {
      SCOPED_TRACE(std::string(FormatName(format)) + " " + std::to_string(bezug.epsg));
      const Punkte& punkte = bezug.meter ? meter : grad;
      for (const std::vector<std::string>& namen :
           std::vector<std::vector<std::string>>{{}, {"a"}, {"a", "b"}}) {
        for (const bool mit_nummer : {false, true}) {
          // A copy, because resize() drops texts that the next, longer list of names needs again.
          Punkte gekuerzt = punkte;
          for (std::vector<std::string>& texte : gekuerzt.felder) texte.resize(namen.size());
          const GisAufbau aufbau{bezug.epsg, mit_nummer, namen, false, bezug.meter};
          const Beide beide = Schreibe(format, aufbau, gekuerzt);
          EXPECT_EQ(beide.text, beide.gdal) << namen.size() << " " << mit_nummer;
          // The file of no record: what remains is what opening and closing write.
          EXPECT_EQ(Schreibe(format, aufbau, Punkte()).text,
                    Schreibe(format, aufbau, Punkte()).gdal);
        }
      }
    }
  }
}

// GeoJSON names its collection after the file, and GDAL's default name
// not at all.
TEST(GisText, CollectionNamesGiveGdalsBytes) {
  // The names vary what could go wrong between path and collection name: characters JSON escapes,
  // a dot inside the name or at its start, and GDAL's default name in two letter cases. The text
  // writer gets its name from the path through GisTextEbene().
  GDALAllRegister();
  Punkte punkte;
  punkte.add("6.087290", "50.782460", "1", {"a"});
  for (const char* name : {"punkte", "Höhe 1", "a\"b\\c", "ogrgeojson", "OGRGeoJSON", "x.y",
                           "Tab\tname", ".versteckt"}) {
    SCOPED_TRACE(name);
    const Beide beide = Schreibe(Ausgabeformat::GeoJson, {4326, true, {"f"}}, punkte, name);
    EXPECT_EQ(beide.text, beide.gdal);
  }
}

// Random coordinates (with runs of zeros and nines that GDAL rounds), texts
// of odd bytes and names, in blocks of random size.
TEST(GisText, RandomPointsGiveGdalsBytes) {
  GDALAllRegister();
  // A fixed seed, so a failing pass comes back on every run of the same build. Another standard
  // library may draw other values from it, as the distributions are not laid down exactly.
  std::mt19937_64 zufall(20270103);
  // Draws a number as text: up to 200 either way with six decimals, up to 4e7 with three. A drawn
  // 57.3 becomes 57.000000 in case 0, 57.999999 in case 1 and 57.000001 in case 2. Below zero the
  // last two change places: -57.3 gives -56.000001 and -56.999999.
  const auto zahl = [&](int stellen) {
    std::uniform_int_distribution<int> art(0, 5);
    const double grenze = stellen == 6 ? 200.0 : 4e7;
    double wert = std::uniform_real_distribution<double>(-grenze, grenze)(zufall);
    switch (art(zufall)) {
      case 0:
        wert = std::round(wert);
        break;
      case 1:
        wert = std::round(wert) + (stellen == 6 ? 0.999999 : 0.999);
        break;
      case 2:
        wert = std::round(wert) + (stellen == 6 ? 0.000001 : 0.001);
        break;
      // Small values, below 0.2 in degrees and 40000 in metres. The two remaining draws, 4 and 5,
      // leave the number as it is.
      case 3:
        wert /= 1000;
        break;
      default:
        break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", stellen, wert);
    return std::string(text);
  };
  // The NUL is appended as a character, so it counts in bytes.size() and is drawn like the others.
  // Drawn singly, the high bytes mostly give broken UTF-8 and now and then a whole character, such
  // as C3 followed by A4.
  const std::string bytes =
      "aZ09 ,;\"\\/\t\n\r\b\f\x01.-+eEd[]{}<>\xC3\xA4\xE4\x80\x81\xFF"s + '\0';
  const auto text = [&] {
    std::string t;
    const int laenge = std::uniform_int_distribution<int>(0, 12)(zufall);
    for (int i = 0; i < laenge; ++i)
      t += bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(zufall)];
    return t;
  };
  // The remainders by 2, 3 and 4 choose format, unit and number. Together they repeat after 12
  // passes, so 24 passes meet each of the eight combinations at least twice.
  for (int durchgang = 0; durchgang < 24; ++durchgang) {
    const Ausgabeformat format = kFormate[durchgang % 2];
    const bool meter = durchgang % 3 == 0;
    const int stellen = meter ? 3 : 6;
    // Up to six names, possibly none. Being random texts, they can be empty, equal to each other
    // or contain NUL.
    std::vector<std::string> namen(std::uniform_int_distribution<int>(0, 6)(zufall));
    for (std::string& name : namen) name = text();
    Punkte punkte;
    for (int i = 0; i < 300; ++i) {
      std::vector<std::string> texte;
      for (std::size_t k = 0; k < namen.size(); ++k) texte.push_back(text());
      // Points 0, 17, 34 and so on up to 289 have no coordinates, 18 of the 300.
      const bool ohne = i % 17 == 0;
      punkte.add(ohne ? "*" : zahl(stellen), ohne ? "*" : zahl(stellen), text(), texte);
    }
    const GisAufbau aufbau{meter ? 25832 : 4326, durchgang % 4 < 2, namen, false, meter};
    const std::size_t block = std::uniform_int_distribution<std::size_t>(1, 100)(zufall);
    const Beide beide = Schreibe(format, aufbau, punkte, "zufall", block);
    // Stops at the first differing pass, as one failure already prints two files of 300 records.
    ASSERT_EQ(beide.text, beide.gdal) << FormatName(format) << " pass " << durchgang;
  }
}

// The text written reads back through OGR with the same records, points
// and texts.
TEST(GisText, ReadsBackThroughOgr) {
  GDALAllRegister();
  const std::vector<std::string> werte = {"Stein, alt", "[1, 2]", "\"zitiert\"", "Zeile 1\nZeile 2",
                                          "Tab\tx",     "Grün",   "1e5",         ""};
  std::vector<std::string> namen;
  // The names f1 to f8 keep clear of X, Y and nr, which the file uses for the point and the
  // number.
  for (std::size_t i = 0; i < werte.size(); ++i) namen.push_back("f" + std::to_string(i + 1));
  Punkte punkte;
  punkte.add("6.087290", "50.782460", "1001", werte);
  // A number that reads as JSON must come back as the same text, not as an object.
  punkte.add("*", "*", "{\"n\": 2}", werte);
  punkte.add("-0.500000", "51.000000", "1003", werte);
  for (const Ausgabeformat format : kFormate) {
    SCOPED_TRACE(FormatName(format));
    test::TempOrdner ordner;
    const std::string pfad =
        ordner / (format == Ausgabeformat::Csv ? "punkte.csv" : "punkte.geojson");
    const GisText gistext(format, {4326, true, namen}, GisTextEbene(pfad));
    GisTextDatei datei;
    ASSERT_TRUE(datei.oeffne(pfad, gistext));
    std::vector<std::vector<std::string_view>> ansichten;
    const std::vector<GisPunkt> gis = punkte.gis(ansichten);
    std::string saetze;
    gistext.schreibe(gis.data(), gis.size(), saetze);
    ASSERT_TRUE(datei.schreibe(saetze));
    ASSERT_TRUE(datei.schliesse(true));

    // Needed for CSV, which has no geometry of its own: OGR builds the point from the columns X
    // and Y and then leaves them out of the attributes. The null pointer ends the list.
    const char* const optionen[] = {"X_POSSIBLE_NAMES=X", "Y_POSSIBLE_NAMES=Y",
                                    "KEEP_GEOM_COLUMNS=NO", nullptr};
    GDALDatasetUniquePtr datensatz(GDALDataset::Open(
        pfad.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, optionen, nullptr));
    // ASSERT, since the next line dereferences the dataset.
    ASSERT_TRUE(datensatz);
    OGRLayer& ebene = *datensatz->GetLayer(0);
    std::vector<std::string> gelesen;
    for (const OGRFeatureUniquePtr& satz : ebene) {
      const OGRGeometry* punkt = satz->GetGeometryRef();
      // A missing geometry and an empty one count alike as no point. std::to_string writes six
      // decimals, which gives back the coordinate texts as they were put in.
      std::string zeile = punkt == nullptr || punkt->IsEmpty()
                              ? "* *"
                              : std::to_string(punkt->toPoint()->getX()) + " " +
                                    std::to_string(punkt->toPoint()->getY());
      zeile += " " + std::string(satz->GetFieldAsString("nr"));
      for (const std::string& name : namen)
        zeile += "|" + std::string(satz->GetFieldAsString(name.c_str()));
      gelesen.push_back(zeile);
    }
    std::string felder;
    for (const std::string& wert : werte) felder += "|" + wert;
    // One comparison covers the count, the order and the content of the records. The last value is
    // empty, so each line ends in "|"; an attribute read as unset gives the same.
    EXPECT_EQ(gelesen, (std::vector<std::string>{"6.087290 50.782460 1001" + felder,
                                                 "* * {\"n\": 2}" + felder,
                                                 "-0.500000 51.000000 1003" + felder}));
  }
}

// A text that is valid UTF-8 stays; otherwise all of it is read as Windows-1252, even its valid
// parts: the "ü" before a lone FC comes out as "Ã¼". A NUL becomes U+FFFD. Five of the bytes have
// no character in Windows-1252: Windows gives control characters for them, elsewhere they drop
// out.
TEST(GisText, WindowsTextAndNulBytesBecomeUtf8) {
  std::string puffer;
  // The literals with a NUL are split because "\001" in one piece would be a single octal escape,
  // and the digits after \xBD would likewise join the hex escape. The suffix s keeps the text
  // beyond its NUL.
  const std::pair<std::string, std::string> faelle[] = {
    {"Grün", "Grün"},
    {"Gr\xFCn", "Grün"},
#if defined(_WIN32)
    {"\x80\x81\x8D\x8F\x90\x9D\x9F", "€\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9DŸ"},
#else
    {"\x80\x81\x8D\x8F\x90\x9D\x9F", "€Ÿ"},
#endif
    {"\xC3", "Ã"},
    {"20\0"
     "01"s,
     "20\xEF\xBF\xBD"
     "01"},
    {"ü\0\xFC"s, "Ã¼\xEF\xBF\xBDü"},
    {"", ""},
  };
  // All cases share one buffer, so anything left over from the case before would show in the
  // result.
  for (const auto& [text, utf8] : faelle) EXPECT_EQ(GisUtf8(text, puffer), utf8) << text;
}

// Every byte above ASCII, alone between letters, as GDAL reads a text that
// is no UTF-8: as Windows-1252, through CPLRecode.
TEST(GisText, WindowsTextAsGdalRecodesIt) {
  // Silences GDAL's warnings about bytes it cannot convert until the end of the test.
  const CPLErrorHandlerPusher stumm(CPLQuietErrorHandler);
  std::string puffer;
  // An int, because an unsigned char would never get past 0xFF and the loop would not end.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string text = "a"s + static_cast<char>(byte) + "z";
    // Makes sure the case is the intended one: the "z" cannot continue a UTF-8 sequence, so even a
    // lead byte such as C3 stays invalid.
    ASSERT_FALSE(CPLIsUTF8(text.c_str(), static_cast<int>(text.size()))) << byte;
    // The expected text comes from GDAL itself, so this test needs no branch for Windows. The
    // caller owns the result; EXPECT does not leave the loop, so CPLFree() is reached after a
    // mismatch too.
    char* gdal = CPLRecode(text.c_str(), "CP1252", CPL_ENC_UTF8);
    EXPECT_EQ(GisUtf8(text, puffer), std::string(gdal)) << byte;
    CPLFree(gdal);
  }
}

}  // namespace
}  // namespace zekomat
