// ZEKOMAT's split of separated text files held against GDAL's CSV driver,
// which most users' other programs (QGIS) agree with: the field names of the
// analysis and, record by record, every field's text of a conversion run
// into a GeoJSON file, against GDAL's names and texts of the same file. The
// files are those of GDAL's and QGIS's own test suites (daten/, HERKUNFT.md
// says where each comes from) and generated ones (erzeuger.h). Where ZEKOMAT
// reads a file otherwise than GDAL on purpose, its case says why and what
// ZEKOMAT reads instead.
//
// What GDAL 3.6 does, with its default open options (HEADERS=AUTO, no type
// detection):
// - Blanks before and after a field, also behind a separator, belong to the
//   field ("1, 2" gives " 2").
// - Empty lines are no records, not even a line of blanks and its CR; inside
//   quotes they stay in the field ("Line 2\n\nLine 4"), and a CR LF there
//   becomes LF.
// - The first line names the fields unless one of its unquoted fields is a
//   number: "1,2" and "test,2000,2000.12" are data, "\"test\",\"2000\"" and
//   "1 - 2,2-3" a header. The fields of a file without header are
//   "field_1", "field_2", ...; so is a field whose header name is empty.
// - A record with more fields than the header loses the others without a
//   word, one with fewer lacks the rest; a line of separators alone is a
//   record of empty fields.
// - The separator is found in the first line: semicolons without header
//   lose to the decimal commas ("1;3500000,5" is "1;3500000" and "5").
// - A byte order mark of UTF-8 is passed over; CR alone ends a line.
// - A quote inside an unquoted field opens a quoted part, which runs across
//   separators and lines; GDAL after 3.6 takes it for a character, as its
//   own tests of double_quotes_in_middle_of_field.csv say.
// - A line break in a quoted header name ends the header; later GDAL reads
//   the name whole.
// - Files of one column, of "|" and of UTF-16 it does not open.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <gdal_priv.h>

#include "core/core.h"
#include "engine/engine.h"
#include "tests/gdalvergleich/erzeuger.h"
#include "tests/gdalvergleich/lesung.h"
#include "tests/testhilfe.h"

namespace zekomat {
namespace {

namespace fs = std::filesystem;
using test::Lesung;

// What ZEKOMAT must read from a file of the test suites.
enum class Bezug {
  Gdal,              // GDAL's reading of the file
  GdalEinTabJeLauf,  // GDAL's reading of a copy whose runs of blanks and tabs are one tab
  Eigen,             // the reading the case gives
};

struct Fall {
  const char* datei;  // below daten/
  Bezug bezug = Bezug::Gdal;
  const char* grund = nullptr;  // why ZEKOMAT reads it otherwise than GDAL 3.6
  Lesung eigen = {};            // Bezug::Eigen
};

void PrintTo(const Fall& fall, std::ostream* os) { *os << fall.datei; }

constexpr char kQuoteAlsZeichen[] =
    "a quote inside an unquoted field is a character; GDAL 3.6 opens a quoted part there, "
    "later GDAL reads it as ZEKOMAT does (its test of this file)";

std::vector<Fall> Testdateien() {
  return {
      {"gdal/csv_with_utf8_bom.csv"},
      {"gdal/double_quotes_in_middle_of_field.csv", Bezug::Eigen, kQuoteAlsZeichen,
       {{"id", "coord", "str"}, {{"1", "50°46'06.6\"N 116°42'04.4", "foo"}}}},
      {"gdal/double_quotes_in_middle_of_field_bis.csv", Bezug::Eigen, kQuoteAlsZeichen,
       {{"first", "second", "third"},
        {{"1", "two\"with quote", "3"}, {"10", "twenty\"with quote", "30"}}}},
      {"gdal/header_with_line_break.csv", Bezug::Eigen,
       "a line break in a quoted header name belongs to the name; GDAL 3.6 ends the header "
       "there, later GDAL reads the seven names (its test of this file)",
       {{"Column one", "Column two", "Column with a\nline break", "Column three",
         "Another\nline break", "Column four", "Column five"},
        {{"1", "2", "3", "4", "5", "6", "7"},
         {"4", "5", "6", "7", "8", "9", "10"},
         {"7", "8", "9", "10", "11", "12", "13"}}}},
      {"gdal/inf_nan.csv"},
      {"gdal/oddname.csv"},
      {"gdal/only_strings.csv"},
      {"gdal/testcsvt.csv"},
      {"gdal/testdatetime.csv"},
      {"gdal/testnull.csv"},
      {"gdal/testnumheader1.csv"},
      {"gdal/testnumheader2.csv"},
      {"gdal/testquoteheader1.csv"},
      {"gdal/testquoteheader2.csv"},
      {"gdal/testtypeautodetect.csv"},
      {"gdal/unbalanced_double_quotes.csv"},
      {"gdal/wkt.csv"},
      {"qgis/delimited_datetime.csv"},
      {"qgis/delimited_xy.csv"},
      {"qgis/test.csv"},
      {"qgis/test.quote", Bezug::Eigen,
       "blanks around fields are no part of them (GDAL keeps \"   'Quoted\"), and a quote inside "
       "an unquoted field is a character (GDAL 3.6 drops the two of 'Quoted ''\"\"'' data5'); "
       "single quotes quote nothing, for GDAL neither",
       {{"id", "description", "data", "info"},
        {{"1", "Multiple quotes 1", "Quoted,data1", "info1"},
         {"2", "Multiple quotes 2", "'Quoted", "data2'"},
         {"3", "Leading and following whitespace", "'Quoted", "data3'"},
         {"4", "Embedded quotes 1", "Quoted ''\"'' data4", "info4"},
         {"5", "Embedded quotes 2", "'Quoted ''\"\"'' data5'", "info5"},
         {"6", "Invalid quotes 1", "Quote ' too late'", "info6"},
         {"7", "Invalid quotes 2", "'End\tquote too 'soon", "info7"},
         {"8", "Invalid quotes 3", "'Embedded unescaped' quote'", "info8"},
         {"9", "Final record", "date9", "info9"}}}},
      {"qgis/test.space", Bezug::GdalEinTabJeLauf,
       "runs of blanks and tabs separate the fields; GDAL 3.6 takes each blank for a separator "
       "and a tab for a character"},
      {"qgis/test13749.csv"},
      {"qgis/test14666.csv"},
      {"qgis/test2.csv"},
      {"qgis/test_cr_end_of_line.csv"},
      {"qgis/testcsvt.csv"},
      {"qgis/testdms.csv"},
      {"qgis/testdp.csv"},
      {"qgis/testextpt.txt", Bezug::Eigen,
       "\"|\" separates nothing (GDAL 3.6 opens no such file, QGIS reads it with \"|\" as "
       "delimiter): the header names one field, which a run cannot convert (that needs two), "
       "so only the first data line is seen",
       {{"id|description|x|y"}, {{"1|Inside|15|35"}}}},
      {"qgis/testfields.csv"},
      {"qgis/testpt.csv"},
      {"qgis/testtypes.csv"},
      {"qgis/valuemapsample.csv"},
  };
}

// The lines of `text` without blanks and tabs at their ends, every run of
// them between fields made one tab.
std::string EinTabJeLauf(const std::string& text) {
  std::string aus;
  bool im_lauf = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      im_lauf = true;
      continue;
    }
    const bool am_rand = c == '\r' || c == '\n' || aus.empty() || aus.back() == '\n';
    if (im_lauf && !am_rand) aus += '\t';
    im_lauf = false;
    aus += c;
  }
  return aus;
}

// Names and records alike, or where they first differ.
void Vergleiche(const Lesung& zekomat, const Lesung& soll) {
  EXPECT_EQ(zekomat.namen, soll.namen) << "the field names";
  EXPECT_EQ(zekomat.saetze.size(), soll.saetze.size()) << "the records";
  std::size_t anders = 0;
  std::size_t erster = 0;
  for (std::size_t i = 0; i < std::min(zekomat.saetze.size(), soll.saetze.size()); ++i)
    if (zekomat.saetze[i] != soll.saetze[i] && anders++ == 0) erster = i;
  if (anders > 0)
    ADD_FAILURE() << anders << " record(s) differ, the first is record " << erster + 1
                  << ":\n  ZEKOMAT " << testing::PrintToString(zekomat.saetze[erster])
                  << "\n  GDAL    " << testing::PrintToString(soll.saetze[erster]);
}

class GdalVergleich : public test::EngineTest {
 protected:
  static void SetUpTestSuite() { GDALAllRegister(); }

  // GDAL's reading; the test fails where GDAL cannot open the file.
  static Lesung Gdal(const std::string& pfad) {
    std::optional<Lesung> lesung = test::GdalLesung(pfad);
    EXPECT_TRUE(lesung.has_value()) << "GDAL cannot open " << pfad;
    return lesung.value_or(Lesung{});
  }

  // ZEKOMAT's reading: the names of the analysis and the records of a run
  // into a GeoJSON file, where every field is an attribute. A run needs two
  // fields, for Rechtswert and Hochwert: of a file of one field, the first
  // data line as the analysis shows it is the only record.
  Lesung Zekomat(const std::string& gk_pfad) {
    Lesung lesung;
    const AnalyseErgebnis ergebnis = engine_.analysiere(gk_pfad);
    EXPECT_EQ(ergebnis, AnalyseErgebnis::Abgeschlossen) << Meldungen();
    if (ergebnis != AnalyseErgebnis::Abgeschlossen) return lesung;
    FeldTabelle& tabelle = engine_.tabelle();
    for (int i = 0; i < tabelle.feld_anzahl(); ++i)
      lesung.namen.push_back(test::GdalName(tabelle.satz(i).name, i));
    if (tabelle.feld_anzahl() < 2) {
      if (tabelle.feld_anzahl() == 1) lesung.saetze.push_back({tabelle.satz(0).feld});
      return lesung;
    }
    const Vorschlag felder = engine_.vorschlag().value_or(Vorschlag{1, 2});
    tabelle.setze_kennzeichen(felder.rechtswert_feld - 1, Kennzeichen::Rechtswert);
    tabelle.setze_kennzeichen(felder.hochwert_feld - 1, Kennzeichen::Hochwert);
    const std::string ziel = ordner_ / "punkte.geojson";
    const LaufErgebnis lauf = engine_.starte(
        gk_pfad, LaufZiel{ziel, nullptr, RouteNachName("WGS84"), Ausgabeformat::GeoJson});
    EXPECT_EQ(lauf.status, LaufStatus::Fertig) << Meldungen();
    lesung.saetze = test::GeoJsonSaetze(ziel);
    return lesung;
  }

  // The messages of the analysis and the run, for a failure.
  std::string Meldungen() const {
    std::string texte;
    for (const Meldung& meldung : reporter_.meldungen) texte += "\n  " + meldung.text;
    return texte;
  }
};

class Testdatei : public GdalVergleich, public testing::WithParamInterface<Fall> {
 protected:
  Lesung Erwartet(const Fall& fall, const std::string& pfad) {
    switch (fall.bezug) {
      case Bezug::Gdal: return Gdal(pfad);
      case Bezug::GdalEinTabJeLauf: {
        const std::string kopie = ordner_ / "gdal.csv";
        test::SchreibeDatei(kopie, EinTabJeLauf(test::LiesDatei(pfad)));
        return Gdal(kopie);
      }
      case Bezug::Eigen: return fall.eigen;
    }
    return {};
  }
};

constexpr char kUngleichOhneKopf[] =
    "open: rows of different numbers of fields without a header are refused (GDAL takes the "
    "first line's fields)";
constexpr char kKommaZahl[] =
    "on purpose: two numbers joined by a comma (1,2) are one number with a decimal comma "
    "where no header names two fields";

// What ZEKOMAT does not read as GDAL 3.6 does, by file (or generated case),
// and why: on purpose, or still open. These cases are skipped with their
// reason.
const std::map<std::string, const char*> kAbweichend = {
    {"gdal/csv_with_utf8_bom.csv",
     "on purpose: a line that names fewer fields than the first data line holds is a title, "
     "so that the data decide the fields (decimal commas that part numbers are seen); GDAL "
     "takes the header's three and drops the fourth"},
    {"gdal/testnumheader1.csv", kKommaZahl},
    {"gdal/testnumheader2.csv", kKommaZahl},
    {"gdal/testquoteheader1.csv",
     "on purpose: quoted numbers in the first line are numbers (\"3500000,5\" is one): the "
     "line is data, not a header"},
    {"gdal/unbalanced_double_quotes.csv",
     "on purpose: a quote inside an unquoted field (foo\") is a character and opens no cell, so "
     "that a stray quote cannot join the lines below it; GDAL 3.6 counts quotes and reads "
     "the two lines as one record"},
    {"qgis/test2.csv", kUngleichOhneKopf},
    {"qgis/testdms.csv",
     "on purpose: blanks at the ends of a field's text are removed, also inside quotes, as "
     "for a point number in the BL line; GDAL keeps them"},
    {"qgis/testextpt.txt",
     "on purpose: '|' is no separator of GK files: the analysis refuses the file"},
    {"qgis/testfields.csv", kUngleichOhneKopf},
    {"qgis/valuemapsample.csv", kUngleichOhneKopf},
    {"semikolon_ohne_kopf", kUngleichOhneKopf},
};

// Why ZEKOMAT reads the file otherwise, or null.
const char* Abweichung(const std::string& name) {
  const auto abweichend = kAbweichend.find(name);
  return abweichend != kAbweichend.end() ? abweichend->second : nullptr;
}

TEST_P(Testdatei, ZekomatSplitsItAsGdal) {
  const Fall& fall = GetParam();
  if (const char* grund = Abweichung(fall.datei)) GTEST_SKIP() << grund;
  SCOPED_TRACE(fall.grund != nullptr ? fall.grund : "ZEKOMAT reads it as GDAL does");
  const std::string gk = ordner_ / fs::path(fall.datei).filename().string();
  fs::copy_file(fs::path(ZEKOMAT_GDALVERGLEICH_DATEN) / fall.datei, gk);
  Vergleiche(Zekomat(gk), Erwartet(fall, gk));
}

std::string Testname(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return text;
}

INSTANTIATE_TEST_SUITE_P(GdalUndQgis, Testdatei, testing::ValuesIn(Testdateien()),
                         [](const testing::TestParamInfo<Fall>& info) {
                           return Testname(info.param.datei);
                         });

class Erzeugt : public GdalVergleich, public testing::WithParamInterface<test::ErzeugteDatei> {};

TEST_P(Erzeugt, ZekomatSplitsItAsGdal) {
  const test::ErzeugteDatei& datei = GetParam();
  if (const char* grund = Abweichung(datei.name)) GTEST_SKIP() << grund;
  SCOPED_TRACE(datei.abweichung != nullptr ? datei.abweichung : "GDAL reads the same file");
  const std::string gdal = ordner_ / "gdal.csv";
  test::SchreibeDatei(gdal, datei.gdal);
  Vergleiche(Zekomat(GkDatei(datei.gk, "punkte.csv")), Gdal(gdal));
}

INSTANTIATE_TEST_SUITE_P(Generiert, Erzeugt, testing::ValuesIn(test::ErzeugeDateien()),
                         [](const testing::TestParamInfo<test::ErzeugteDatei>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zekomat
