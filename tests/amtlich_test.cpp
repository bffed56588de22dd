// The official transformation DHDN -> ETRS89 with the grid BeTA2007, into
// latitude and longitude or UTM: the results against PROJ's cs2cs, the
// points it cannot transform, the run that refuses to start without the
// grid, and the run on several threads; with test grids in place of the
// states' grids, the points each grid takes and the run's "Gitter:" line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "amtlich/amtlich.h"
#include "core/core.h"
#include "engine/engine.h"
#include "meldung/formatiere.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::Ausserhalb;
using test::EngineTest;
using test::LiesDatei;
using test::SchreibeDatei;
using test::TempOrdner;
using test::Ungueltig;

// A point and what cs2cs gives for it: "breite" and "laenge" from
//   echo "HOCHWERT RECHTSWERT" | cs2cs -f %.6f [--area EPSG:3339] EPSG:3146k EPSG:4258
// with k = zone + 4 (the DHDN zones take the northing first, ETRS89 gives
// the latitude first). Inside Germany cs2cs takes "DHDN to ETRS89 (8)" by
// itself; near the grid's border, outside Germany, it takes coarser
// operations unless "--area EPSG:3339" (Germany onshore, the area of that
// operation) leaves it only this one.
struct Punkt {
  const char* name;
  double rechtswert;
  double hochwert;
  const char* breite;  // "*" where no value can be given
  const char* laenge;
  // Easting and northing of ETRS89 / UTM zone 32N and 33N from
  //   echo "HOCHWERT RECHTSWERT" | cs2cs -f %.3f --area EPSG:3339 EPSG:3146k EPSG:2583z
  // (UTM gives the easting first).
  const char* utm32[2];
  const char* utm33[2];
};

const Punkt kPunkte[] = {
    {"zone 2, Aachen", 2506200.412, 5627450.118, "50.782464", "6.087293",
     {"294679.934", "5629679.389"}, {"-127805.880", "5663603.526"}},
    {"zone 2, Cologne", 2567350.245, 5645210.837, "50.938222", "6.957556",
     {"356498.486", "5644941.341"}, {"-64698.417", "5673819.616"}},
    {"zone 2, Emden", 2540000.000, 5950000.000, "53.679743", "6.604756",
     {"341803.936", "5950555.589"}, {"-53922.598", "5980688.232"}},
    {"zone 2, North Sea", 2500000.000, 6000000.000, "54.130495", "5.999399",
     {"303955.672", "6002202.315"}, {"-87373.356", "6035557.178"}},
    {"zone 3, Frankfurt", 3477220.316, 5553580.027, "50.117990", "8.680445",
     {"477154.546", "5551798.418"}, {"48368.899", "5570897.689"}},
    {"zone 3, Hamburg", 3566130.589, 5935290.304, "53.544940", "9.996566",
     {"566033.845", "5933355.314"}, {"168584.726", "5944545.145"}},
    {"zone 4, Munich", 4468340.771, 5333720.648, "48.140729", "11.573159",
     {"691416.522", "5335144.200"}, {"245085.599", "5337622.737"}},
    {"zone 4, Leipzig", 4525780.493, 5689860.137, "51.342932", "12.368480",
     {"734588.648", "5693349.086"}, {"316725.924", "5691249.000"}},
    {"zone 4, Alps", 4560000.000, 5250000.000, "47.385796", "12.793206",
     {"786281.027", "5255016.624"}, {"333442.046", "5250398.804"}},
    {"zone 5, Cottbus", 5453990.662, 5735870.414, "51.755183", "14.331727",
     {"867894.977", "5747270.300"}, {"453873.076", "5734020.765"}},
    {"zone 5, Görlitz", 5499430.208, 5668240.935, "51.149215", "14.989894",
     {"918795.811", "5683494.701"}, {"499293.148", "5666418.398"}},
    {"zone 5, Rügen", 5400000.000, 6050000.000, "54.569813", "13.451734",
     {"787714.569", "6056037.542"}, {"399906.907", "6048024.360"}},
    // Near the grid's border (5.5 to 15.667 degrees east, 47.0 to 55.3
    // north), with --area EPSG:3339.
    {"west border, Belgium", 2465000.000, 5600000.000, "50.534686", "5.505703",
     {"252391.663", "5603914.612"}, {"-172250.995", "5641261.241"}},
    {"west, Belgium", 2470000.000, 5600000.000, "50.534964", "5.576225",
     {"257389.199", "5603712.354"}, {"-167262.687", "5640650.929"}},
    {"south border, Switzerland", 3400000.000, 5208000.000, "47.003169", "7.684108",
     {"399965.086", "5206356.499"}, {"-56054.729", "5231549.502"}},
    {"south, Switzerland", 3400000.000, 5215000.000, "47.066117", "7.682559",
     {"399965.012", "5213353.623"}, {"-55515.506", "5238551.621"}},
    {"south border, Austria", 4500000.000, 5208000.000, "47.010760", "11.998580",
     {"727915.798", "5210724.308"}, {"271868.327", "5210732.583"}},
    {"north border, Denmark", 3500000.000, 6129000.000, "55.289338", "8.998950",
     {"499933.346", "6126989.466"}, {"119134.590", "6143410.287"}},
    {"east border, Poland", 5546000.000, 5650000.000, "50.983419", "15.653101",
     {"966793.063", "5669080.720"}, {"545843.984", "5648184.053"}},
    {"east, Poland", 5542000.000, 5650000.000, "50.983724", "15.596143",
     {"962797.465", "5668754.334"}, {"541845.597", "5648184.125"}},
    // Outside the grid.
    {"west of the grid", 2464000.000, 5600000.000, "*", "*",
     {"*", "*"}, {"*", "*"}},
    {"south of the grid", 3400000.000, 5205000.000, "*", "*",
     {"*", "*"}, {"*", "*"}},
    {"north of the grid, in the sea", 3500000.000, 6140000.000, "*", "*",
     {"*", "*"}, {"*", "*"}},
    {"zone 5 east of the grid", 5560000.000, 5650000.000, "*", "*",
     {"*", "*"}, {"*", "*"}},
    {"far in the sea", 3500000.000, 6800000.000, "*", "*",
     {"*", "*"}, {"*", "*"}},
    // Zones without an operation: the millions of the Rechtswert are 2 to 5.
    {"zone 1", 1900000.000, 5600000.000, "*", "*",
     {"*", "*"}, {"*", "*"}},
    {"zone 6", 6100000.000, 5600000.000, "*", "*",
     {"*", "*"}, {"*", "*"}},
    {"zone 0", 500000.000, 5500000.000, "*", "*",
     {"*", "*"}, {"*", "*"}},
    {"negative Rechtswert", -3500000.000, 5500000.000, "*", "*",
     {"*", "*"}, {"*", "*"}},
};

std::string Text(double grad) {
  Gradtext text;
  FormatiereGrad(grad, text);
  return std::string(text.sicht());
}

std::string Meter(double meter) {
  Gradtext text;
  FormatiereMeter(meter, text);
  return std::string(text.sicht());
}

// A folder that PROJ takes for its data (PROJ_DATA) while this lives, with
// these files of the package proj-data.
const std::vector<std::string> kOhneGitter = {"proj.db", "proj.ini"};
const std::vector<std::string> kMitGitter = {"proj.db", "proj.ini", "BETA2007.gsb"};

class ProjDaten {
 public:
  explicit ProjDaten(const std::vector<std::string>& dateien) {
    const std::filesystem::path daten = ZEKOMAT_PROJ_DATEN;
    for (const std::string& datei : dateien)
      std::filesystem::copy_file(daten / datei, ordner_.pfad() / datei);
  }
  const std::filesystem::path& ordner() const { return ordner_.pfad(); }

 private:
  TempOrdner ordner_;
  test::Umgebung proj_data_{"PROJ_DATA", ordner_.pfad().string()};
};

// The points of a table (kPunkte, kLandespunkte) through `transformation`
// in one call: latitudes or northings, longitudes or eastings, and grids.
struct Transformiert {
  std::vector<double> nord;
  std::vector<double> ost;
  std::vector<std::uint8_t> gitter;
};
template <typename Punkte>
Transformiert Transformiere(amtlich::Transformation& transformation, const Punkte& punkte) {
  std::vector<double> rechtswerte;
  std::vector<double> hochwerte;
  for (const auto& p : punkte) {
    rechtswerte.push_back(p.rechtswert);
    hochwerte.push_back(p.hochwert);
  }
  const std::size_t n = rechtswerte.size();
  Transformiert t{std::vector<double>(n), std::vector<double>(n), std::vector<std::uint8_t>(n)};
  transformation.transformiere(rechtswerte.data(), hochwerte.data(), n, t.ost.data(),
                               t.nord.data(), t.gitter.data());
  return t;
}

// --- The states' grids ---------------------------------------------------------------

// A grid in NTv2, the format of BETA2007.gsb, that shifts every point of
// its rectangle by the same arc seconds, made for the tests in place of a
// state's grid: under the file name PROJ's database gives the state's
// operation, PROJ takes it for that operation.
struct Ntv2Gitter {
  const char* datei;
  double west, sued, ost, nord;    // degrees, a whole number of tenths
  double nach_norden, nach_osten;  // arc seconds
};

// Baden-Württemberg's area of use is 7.51 to 10.5 degrees east, 47.54 to
// 49.8 north, Hessen's 7.77 to 10.24 east, 49.39 to 51.66 north. The grid
// for Baden-Württemberg leaves out the west of its area.
const Ntv2Gitter kBwta2017 = {"BWTA2017.gsb", 8.0, 47.5, 10.6, 49.9, 36, 72};  // 0.01, 0.02 degrees
const Ntv2Gitter kHeta2010 = {"HeTa2010.gsb", 7.7, 49.3, 10.3, 51.7, -36, -72};

// Writes `gitter` into `ordner`: an overview and one subgrid of 16-byte
// records (a name of 8 characters and an int32, a double or a text of 8),
// then a shift per node, rows from south to north, each from east to west;
// NTv2 counts longitudes westward.
void SchreibeNtv2(const std::filesystem::path& ordner, const Ntv2Gitter& gitter) {
  std::string daten;
  const auto satz = [&](const char* name, auto wert) {
    daten += std::string(name) + std::string(8 - std::strlen(name), ' ');
    char feld[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if constexpr (std::is_same_v<decltype(wert), const char*>) {
      std::memcpy(feld, wert, std::strlen(wert));
    } else {
      if constexpr (std::is_same_v<decltype(wert), int>) std::memset(feld, 0, sizeof feld);
      std::memcpy(feld, &wert, sizeof wert);
    }
    daten.append(feld, sizeof feld);
  };
  const double schritt = 360;  // arc seconds: a tenth of a degree
  const int zeilen = static_cast<int>(std::lround((gitter.nord - gitter.sued) * 10)) + 1;
  const int spalten = static_cast<int>(std::lround((gitter.ost - gitter.west) * 10)) + 1;
  satz("NUM_OREC", 11), satz("NUM_SREC", 11), satz("NUM_FILE", 1);
  satz("GS_TYPE", "SECONDS"), satz("VERSION", "NTv2.0"), satz("SYSTEM_F", "DHDN");
  satz("SYSTEM_T", "ETRS89"), satz("MAJOR_F", 6377397.155), satz("MINOR_F", 6356078.963);
  satz("MAJOR_T", 6378137.0), satz("MINOR_T", 6356752.314);
  satz("SUB_NAME", "TEST"), satz("PARENT", "NONE"), satz("CREATED", ""), satz("UPDATED", "");
  satz("S_LAT", gitter.sued * 3600), satz("N_LAT", gitter.nord * 3600);
  satz("E_LONG", -gitter.ost * 3600), satz("W_LONG", -gitter.west * 3600);
  satz("LAT_INC", schritt), satz("LONG_INC", schritt), satz("GS_COUNT", zeilen * spalten);
  const float knoten[4] = {static_cast<float>(gitter.nach_norden),
                           static_cast<float>(-gitter.nach_osten), 0, 0};
  for (int i = 0; i < zeilen * spalten; ++i)
    daten.append(reinterpret_cast<const char*>(knoten), sizeof knoten);
  daten += std::string("END     ") + std::string(8, '\0');
  SchreibeDatei((ordner / gitter.datei).string(), daten);
}

// PROJ's data with BeTA2007 and both grids.
class MitLandesgittern {
 public:
  MitLandesgittern() {
    SchreibeNtv2(daten_.ordner(), kBwta2017);
    SchreibeNtv2(daten_.ordner(), kHeta2010);
  }

 private:
  ProjDaten daten_{kMitGitter};
};

// A point with the grids of kBwta2017 and kHeta2010 beside BeTA2007: what
//   echo "HOCHWERT RECHTSWERT" | PROJ_DATA=… cs2cs -f %.6f EPSG:3146k EPSG:4258
// gives with the same data, and the grid it takes. Where a test grid
// shifts it, DHDN's latitude and longitude (cs2cs … EPSG:4314) plus that
// shift give the result. Easting and northing from
//   echo "HOCHWERT RECHTSWERT" | PROJ_DATA=… cs2cs -f %.3f EPSG:3146k EPSG:2583z
// with the same data: into zone 32 by the same grids; into zone 33 PROJ
// offers no state's operation of Baden-Württemberg or Hessen, whose areas
// lie west of the zone's band (12 to 18 degrees east), so that every point
// takes BeTA2007. Far in the sea cs2cs falls back on a Helmert
// transformation, which the official route never takes.
struct Landespunkt {
  const char* name;
  double rechtswert;
  double hochwert;
  const char* breite;
  const char* laenge;
  const char* gitter;  // null: none
  std::optional<double> dhdn_breite;
  std::optional<double> dhdn_laenge;
  const char* utm32[2];
  const char* utm33[2];
};

const Landespunkt kLandespunkte[] = {
    {"Stuttgart", 3513000, 5404000, "48.784380", "9.196888", "BWTA2017",
     48.774379907, 9.176888157, {"514462.954", "5403505.462"}, {"72173.763", "5418643.591"}},
    {"Heidelberg", 3456000, 5465000, "49.331501", "8.414695", "BWTA2017",
     49.321501038, 8.394694952, {"457474.257", "5464472.997"}, {"20069.839", "5484102.769"}},
    {"Freiburg: in the area, not in the grid", 3415000, 5330000, "48.102350", "7.857695",
     "BeTA2007", std::nullopt, std::nullopt, {"414958.447", "5328307.192"},
     {"-31578.761", "5352398.775"}},
    {"Frankfurt", 3480000, 5550000, "50.077064", "8.700504", "HeTa2010",
     50.087064190, 8.720504177, {"478570.357", "5547242.062"}, {"50856.933", "5567097.843"}},
    // Both areas hold it; at the same accuracy the first PROJ lists.
    {"Odenwald", 3500000, 5500000, "49.647816", "9.020000", "BWTA2017", 49.637816094, 9.0,
     {"501443.785", "5499474.673"}, {"66818.961", "5515553.869"}},
    {"Munich", 4468340, 5333720, "48.140723", "11.573149", "BeTA2007", std::nullopt, std::nullopt,
     {"691415.777", "5335143.523"}, {"245084.803", "5337622.119"}},
    // PROJ asks the rectangle of an area in the zone's Rechtswerte and
    // Hochwerte: east of 10.24 degrees, it holds this point.
    {"east of Hessen's area in degrees", 3587798.501, 5646971.566, "50.942554", "10.229631",
     "HeTa2010", 50.952554280, 10.249631274, {"586387.875", "5644156.610"},
     {"166311.657", "5655166.872"}},
    // Where the first grid gives nothing, the next operation that holds
    // the point takes it.
    {"in both areas, west of Baden-Württemberg's grid", 3425737.333, 5501414.300, "49.635966",
     "7.951594", "HeTa2010", 49.645966328, 7.971594211, {"424298.689", "5498684.800"},
     {"-7263.524", "5522912.315"}},
    {"Aachen", 2506200.412, 5627450.118, "50.782464", "6.087293", "BeTA2007", std::nullopt,
     std::nullopt, {"294679.934", "5629679.389"}, {"-127805.880", "5663603.526"}},
    {"far in the sea", 3500000, 6800000, "*", "*", nullptr, std::nullopt, std::nullopt,
     {"*", "*"}, {"*", "*"}},
};

TEST(AmtlicheTransformation, TakesTheStatesGridsInTheirAreasAndBeta2007Elsewhere) {
  const MitLandesgittern daten;
  amtlich::Transformation transformation;
  ASSERT_TRUE(transformation.bereit());
  EXPECT_EQ(transformation.gitter(),
            (std::vector<std::string>{"BeTA2007", "BWTA2017", "HeTa2010"}));
  amtlich::Transformation kopie = transformation.kopie();
  for (amtlich::Transformation* t : {&transformation, &kopie}) {
    const auto [breiten, laengen, gitter] = Transformiere(*t, kLandespunkte);
    for (std::size_t i = 0; i < std::size(kLandespunkte); ++i) {
      const Landespunkt& p = kLandespunkte[i];
      SCOPED_TRACE(p.name);
      EXPECT_EQ(Text(breiten[i]), p.breite);
      EXPECT_EQ(Text(laengen[i]), p.laenge);
      EXPECT_EQ(gitter[i] == amtlich::Transformation::kKeinGitter
                    ? "none" : t->gitter().at(gitter[i]),
                p.gitter != nullptr ? p.gitter : "none");
      if (!p.dhdn_breite) continue;
      const Ntv2Gitter& g = std::string(p.gitter) == "BWTA2017" ? kBwta2017 : kHeta2010;
      EXPECT_NEAR(breiten[i], *p.dhdn_breite + g.nach_norden / 3600, 1e-8);
      EXPECT_NEAR(laengen[i], *p.dhdn_laenge + g.nach_osten / 3600, 1e-8);
    }
  }
}

// Into UTM the operations run on into the zone's grid: zone 32 takes the
// states' grids where ETRS89 does, zone 33 none of them, as cs2cs.
TEST(AmtlicheTransformation, TakesTheStatesGridsInUtmWhereCs2csDoes) {
  const MitLandesgittern daten;
  const struct {
    const char* name;
    amtlich::Ziel ziel;
    const char* const (Landespunkt::*erwartet)[2];
    std::vector<std::string> gitter;
  } ziele[] = {
      {"UTM32", amtlich::Ziel::Utm32, &Landespunkt::utm32, {"BeTA2007", "BWTA2017", "HeTa2010"}},
      {"UTM33", amtlich::Ziel::Utm33, &Landespunkt::utm33, {"BeTA2007"}}};
  for (const auto& z : ziele) {
    SCOPED_TRACE(z.name);
    amtlich::Transformation transformation(z.ziel);
    ASSERT_TRUE(transformation.bereit());
    EXPECT_EQ(transformation.gitter(), z.gitter);
    amtlich::Transformation kopie = transformation.kopie();
    const auto [nord, ost, gitter] = Transformiere(kopie, kLandespunkte);
    for (std::size_t i = 0; i < std::size(kLandespunkte); ++i) {
      const Landespunkt& p = kLandespunkte[i];
      SCOPED_TRACE(p.name);
      EXPECT_EQ(Meter(ost[i]), (p.*z.erwartet)[0]);
      EXPECT_EQ(Meter(nord[i]), (p.*z.erwartet)[1]);
      const char* erwartet = p.gitter == nullptr ? "none"
                             : z.gitter.size() > 1 ? p.gitter : "BeTA2007";
      EXPECT_EQ(gitter[i] == amtlich::Transformation::kKeinGitter
                    ? "none" : kopie.gitter().at(gitter[i]),
                erwartet);
    }
  }
}

TEST(AmtlicheTransformation, GivesWhatCs2csGivesWithTheGrid) {
  amtlich::Transformation transformation;
  ASSERT_TRUE(transformation.bereit());
  const auto [breiten, laengen, gitter] = Transformiere(transformation, kPunkte);
  const std::size_t n = std::size(kPunkte);
  EXPECT_EQ(transformation.gitter(), std::vector<std::string>{"BeTA2007"});
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(kPunkte[i].name);
    EXPECT_EQ(Text(breiten[i]), kPunkte[i].breite);
    EXPECT_EQ(Text(laengen[i]), kPunkte[i].laenge);
    EXPECT_EQ(gitter[i], std::string(kPunkte[i].breite) == "*"
                             ? amtlich::Transformation::kKeinGitter : 0);
  }

  // Each point alone, and in a copy for another thread, gives the same bits.
  amtlich::Transformation kopie = transformation.kopie();
  ASSERT_TRUE(kopie.bereit());
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(kPunkte[i].name);
    double breite = 0;
    double laenge = 0;
    std::uint8_t eines = 0;
    kopie.transformiere(&kPunkte[i].rechtswert, &kPunkte[i].hochwert, 1, &laenge, &breite,
                        &eines);
    EXPECT_EQ(eines, gitter[i]);
    EXPECT_EQ(Text(breite), Text(breiten[i]));
    EXPECT_EQ(breite, breiten[i]);
    EXPECT_EQ(laenge, laengen[i]);
  }
}

// Into ETRS89 / UTM zone 32N and 33N: easting and northing of cs2cs, to the
// millimetre, also for points far outside the zone (negative eastings in
// zone 33), and none where ETRS89 has none.
TEST(AmtlicheTransformation, GivesWhatCs2csGivesInUtm) {
  const struct {
    amtlich::Ziel ziel;
    const char* const (Punkt::*erwartet)[2];
  } ziele[] = {{amtlich::Ziel::Utm32, &Punkt::utm32}, {amtlich::Ziel::Utm33, &Punkt::utm33}};
  for (const auto& z : ziele) {
    amtlich::Transformation transformation(z.ziel);
    ASSERT_TRUE(transformation.bereit());
    amtlich::Transformation kopie = transformation.kopie();
    const auto [nord, ost, gitter] = Transformiere(kopie, kPunkte);
    for (std::size_t i = 0; i < std::size(kPunkte); ++i) {
      SCOPED_TRACE(kPunkte[i].name);
      EXPECT_EQ(Meter(ost[i]), (kPunkte[i].*z.erwartet)[0]);
      EXPECT_EQ(Meter(nord[i]), (kPunkte[i].*z.erwartet)[1]);
    }
  }
}

TEST(AmtlicheTransformation, ValuesThatAreNoNumbersGiveNone) {
  amtlich::Transformation transformation;
  ASSERT_TRUE(transformation.bereit());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double rechtswerte[] = {nan, 3500000, inf, 3500000, 3500000, -inf};
  const double hochwerte[] = {5500000, nan, 5500000, inf, 1e300, 5500000};
  double breiten[6];
  double laengen[6];
  std::uint8_t gitter[6];
  transformation.transformiere(rechtswerte, hochwerte, 6, laengen, breiten, gitter);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(std::isinf(breiten[i]));
    EXPECT_TRUE(std::isinf(laengen[i]));
    EXPECT_EQ(gitter[i], amtlich::Transformation::kKeinGitter);
  }
}

// Without the grid PROJ would take "DHDN to ETRS89 (2)", a Helmert
// transformation good to 3 m: the transformation is not ready instead; nor
// without PROJ's database. With the grid beside the database it is: it was
// only the grid that was missing.
TEST(AmtlicheTransformation, IsNotReadyWithoutTheGrid) {
  const struct {
    const char* name;
    std::vector<std::string> dateien;
    bool bereit;
    const Ntv2Gitter* landesgitter = nullptr;
  } faelle[] = {{"database without the grid", kOhneGitter, false},
                {"no data at all", {}, false},
                {"database and grid", kMitGitter, true},
                // A state's grid without BeTA2007 is no grid for all of Germany.
                {"a state's grid without BeTA2007", kOhneGitter, false, &kBwta2017}};
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    const ProjDaten daten(fall.dateien);
    if (fall.landesgitter != nullptr) SchreibeNtv2(daten.ordner(), *fall.landesgitter);
    amtlich::Transformation transformation;
    EXPECT_EQ(transformation.bereit(), fall.bereit);
    EXPECT_EQ(transformation.kopie().bereit(), fall.bereit);
    EXPECT_EQ(transformation.gitter().size(), fall.bereit ? 1u : 0u);
  }
  EXPECT_TRUE(amtlich::Transformation().bereit());
}

// --- Runs on the official route -----------------------------------------------------

// Rechtswert in columns 0 to 15, Hochwert in 17 to 32.
std::string Zeile(const std::string& rechtswert, const std::string& hochwert) {
  std::string zeile = rechtswert;
  zeile.resize(17, ' ');
  return zeile + hochwert + "\n";
}

std::string Zahl(double wert) { return Formatiere("%.3f", wert); }

class AmtlicherLauf : public EngineTest {
 protected:
  AmtlicherLauf() {
    const FeldSatz rechts{Kennzeichen::Rechtswert, "", 0, 15, 16, false, ""};
    const FeldSatz hoch{Kennzeichen::Hochwert, "", 17, 32, 33, false, ""};
    saetze_ = {rechts, hoch};
  }

  LaufErgebnis Starte(const std::string& gk, unsigned threads = 1,
                      const char* route = "ETRS89", bool zonenkennung = false) {
    engine_.tabelle().ersetze(saetze_, gk);
    engine_.setze_threads(threads);
    return engine_.starte(gk, LaufZiel{blpfad_, nullptr, RouteNachName(route),
                                       Ausgabeformat::Bl, zonenkennung});
  }

  std::vector<FeldSatz> saetze_;
  std::string blpfad_ = ordner_ / "punkte.bl";
};

// On Windows the grid comes with the zip, in share\proj beside bin.
#if defined(_WIN32)
const Meldung kGitterFehlt = {
    "Das Gitter BeTA2007 wurde nicht gefunden: der Ordner share\\proj aus dem ZIP-Archiv muss "
    "neben dem Ordner bin liegen.",
    "Amtliche Transformation", Symbol::Fehler};
#else
const Meldung kGitterFehlt = {"Das Gitter BeTA2007 wurde nicht gefunden (Paket proj-data).",
                              "Amtliche Transformation", Symbol::Fehler};
#endif

TEST_F(AmtlicherLauf, WritesTheBlLinesOfCs2csAndMarksWhatItCannotTransform) {
  std::string gk = "# Rechtswert     Hochwert\n";
  std::string bl;
  std::int64_t ungueltige = 0;
  std::int64_t erste_ungueltige = 0;
  // More than 25 km from Germany: in the North Sea, and near the grid's
  // border in the countries around.
  const std::set<std::string> weit = {
      "zone 2, North Sea",         "west border, Belgium",  "west, Belgium",
      "south border, Switzerland", "south, Switzerland",    "south border, Austria",
      "north border, Denmark",     "east border, Poland",   "east, Poland"};
  long long ausserhalb = 0;
  long long erste_ausserhalb = 0;
  for (const Punkt& p : kPunkte) {
    const auto zeile = static_cast<long long>(&p - kPunkte) + 2;
    gk += Zeile(Zahl(p.rechtswert), Zahl(p.hochwert));
    bl += std::string(p.laenge) + " " + p.breite + "\n";
    if (std::string(p.breite) == "*" && ungueltige++ == 0) erste_ungueltige = zeile;
    if (weit.count(p.name) > 0 && ausserhalb++ == 0) erste_ausserhalb = zeile;
  }
  // A text that is no number; a point 300 km east of the central meridian
  // of zone 2, inside the grid but outside the German GK grid (cs2cs
  // --area EPSG:3339 gives it).
  gk += Zeile("25062oo.412", "5627450.118") + Zeile("2800000.000", "5600000.000");
  bl += "* *\n10.224822 50.458985\n";
  const long long zeilen = std::size(kPunkte) + 2;
  const std::string pfad = GkDatei(gk);
  NeuerLog();

  LaufErgebnis e = Starte(pfad);
  EXPECT_EQ(e.status, LaufStatus::Fertig);
  EXPECT_EQ(e.datenzeilen, zeilen);
  EXPECT_EQ(e.ungueltige_zeilen, ungueltige + 1);
  EXPECT_EQ(e.erste_ungueltige, erste_ungueltige);
  EXPECT_EQ(e.ausserhalb, ausserhalb + 1);
  EXPECT_EQ(e.erste_ausserhalb, erste_ausserhalb);
  EXPECT_EQ(LiesDatei(blpfad_), bl);
  EXPECT_EQ(reporter_.meldungen,
            (std::vector<Meldung>{Ungueltig(ungueltige + 1, erste_ungueltige),
                                  Ausserhalb(ausserhalb + 1, erste_ausserhalb)}));
  const std::int64_t transformiert = zeilen - ungueltige - 1;
  ASSERT_EQ(e.gitter.size(), 1u);
  EXPECT_EQ(e.gitter[0].name, "BeTA2007");
  EXPECT_EQ(e.gitter[0].punkte, transformiert);

  // The trace log names the route after the BL file; the points' lines are
  // those of every run.
  const std::string log = NeuerLog();
  const std::string anfang = "m_sIN=" + pfad + "\nm_sBL=" + blpfad_ +
                             "\nTransformation=ETRS89 (amtlich, BeTA2007)\n"
                             "GK-Zeile=1 xwert=2506200.412 ywert=5627450.118\n"
                             "BL-Zeile=1 xwert=50.782464 ywert=6.087293\n";
  EXPECT_EQ(log.substr(0, anfang.size()), anfang);
  EXPECT_NE(log.find("GK-Zeile=" + std::to_string(zeilen - 1) +
                     " xwert=25062oo.412 ywert=5627450.118\nBL-Zeile=" +
                     std::to_string(zeilen - 1) + " xwert=* ywert=*\n"),
            std::string::npos)
      << log;
  const std::string ende = "Gitter: BeTA2007 " + std::to_string(transformiert) + " Punkte.\n";
  EXPECT_EQ(log.substr(log.size() - ende.size()), ende);
}

// The warning of `anzahl` points far outside UTM zone `zone`, the first in
// line `erste`.
Meldung WeitAusserhalbDerZone(int zone, long long anzahl, long long erste) {
  return {Formatiere("Punkte weit außerhalb der UTM-Zone %d: %lld (erste: Zeile %lld).", zone,
                     anzahl, erste),
          "Plausibilität", Symbol::Warnung};
}

// The easting with the zone number in front: `ost` in millimetres plus
// zone * 1,000,000 m, in decimal, as EPSG:4647 and 5650 give it.
std::string MitZone(const std::string& ost, int zone) {
  if (ost == "*") return ost;
  std::string ziffern = ost;
  ziffern.erase(ziffern.find('.'), 1);
  const long long millimeter = std::stoll(ziffern) + zone * 1000000000LL;
  return std::to_string(millimeter / 1000) + "." + Formatiere("%03lld", millimeter % 1000);
}

// The UTM routes write the eastings and northings of cs2cs, with or without
// the zone in front; the points far outside the zone's band, and those far
// from Germany as on every route, are warned of. Zone 32 passes points from
// 3 to 15 degrees east, zone 33 from 9 to 21: the points on the central
// meridian of GK zone 3 (9 degrees on Bessel) pass there.
TEST_F(AmtlicherLauf, UtmRoutesWriteTheLinesOfCs2csAndWarnOfPointsFarOutsideTheZone) {
  const std::set<std::string> weit = {
      "zone 2, North Sea",         "west border, Belgium",  "west, Belgium",
      "south border, Switzerland", "south, Switzerland",    "south border, Austria",
      "north border, Denmark",     "east border, Poland",   "east, Poland"};
  const struct {
    const char* route;
    int zone;
    const char* const (Punkt::*erwartet)[2];
    std::set<std::string> ausserhalb_zone;
  } faelle[] = {
      {"UTM32", 32, &Punkt::utm32, {"east border, Poland", "east, Poland"}},
      {"utm33", 33, &Punkt::utm33,
       {"zone 2, Aachen", "zone 2, Cologne", "zone 2, Emden", "zone 2, North Sea",
        "zone 3, Frankfurt", "west border, Belgium", "west, Belgium",
        "south border, Switzerland", "south, Switzerland"}},
  };
  std::string gk;
  for (const Punkt& p : kPunkte) gk += Zeile(Zahl(p.rechtswert), Zahl(p.hochwert));
  gk += Zeile("25062oo.412", "5627450.118");
  const std::string pfad = GkDatei(gk);
  const auto zeilen = static_cast<long long>(std::size(kPunkte)) + 1;
  for (const auto& f : faelle) {
    for (const bool zonenkennung : {false, true}) {
      SCOPED_TRACE(std::string(f.route) + (zonenkennung ? " with the zone" : ""));
      std::string bl;
      long long ausserhalb = 0, erste_ausserhalb = 0, zone = 0, erste_zone = 0;
      for (const Punkt& p : kPunkte) {
        const long long zeile = &p - kPunkte + 1;
        const std::string ost = (p.*f.erwartet)[0];
        bl += (zonenkennung ? MitZone(ost, f.zone) : ost) + " " + (p.*f.erwartet)[1] + "\n";
        if (weit.count(p.name) > 0 && ausserhalb++ == 0) erste_ausserhalb = zeile;
        if (f.ausserhalb_zone.count(p.name) > 0 && zone++ == 0) erste_zone = zeile;
      }
      bl += "* *\n";
      const long long ungueltige = zeilen - 1 - static_cast<long long>(std::count_if(
          std::begin(kPunkte), std::end(kPunkte), [&](const Punkt& p) { return *p.breite != '*'; }));
      reporter_.meldungen.clear();
      NeuerLog();
      const LaufErgebnis e = Starte(pfad, 1, f.route, zonenkennung);
      EXPECT_EQ(e.status, LaufStatus::Fertig);
      EXPECT_EQ(e.datenzeilen, zeilen);
      EXPECT_EQ(LiesDatei(blpfad_), bl);
      EXPECT_EQ(e.ausserhalb_zone, zone);
      EXPECT_EQ(e.erste_ausserhalb_zone, erste_zone);
      EXPECT_EQ(reporter_.meldungen,
                (std::vector<Meldung>{Ungueltig(ungueltige + 1, 21),
                                      Ausserhalb(ausserhalb, erste_ausserhalb),
                                      WeitAusserhalbDerZone(f.zone, zone, erste_zone)}));
      const std::string log = NeuerLog();
      const std::string anfang = "m_sIN=" + pfad + "\nm_sBL=" + blpfad_ +
                                 "\nTransformation=ETRS89/UTM " + std::to_string(f.zone) +
                                 " (amtlich, BeTA2007)\n"
                                 "GK-Zeile=0 xwert=2506200.412 ywert=5627450.118\n"
                                 "BL-Zeile=0 xwert=" + (kPunkte[0].*f.erwartet)[1] + " ywert=" +
                                 bl.substr(0, bl.find(' ')) + "\n";
      EXPECT_EQ(log.substr(0, anfang.size()), anfang);
    }
  }
}

TEST_F(AmtlicherLauf, RefusesToStartWithoutTheGridAndLeavesTheBlFile) {
  const std::string gk = GkDatei(Zeile("3477220.316", "5553580.027"));
  SchreibeDatei(blpfad_, "alt\n");
  NeuerLog();
  {
    const ProjDaten ohne_gitter(kOhneGitter);
    EXPECT_EQ(Starte(gk, 2).status, LaufStatus::GitterFehlt);
  }
  EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{kGitterFehlt});
  EXPECT_EQ(LiesDatei(blpfad_), "alt\n");
  std::vector<std::string> dateien;
  for (const auto& eintrag : std::filesystem::directory_iterator(ordner_.pfad()))
    dateien.push_back(eintrag.path().filename().string());
  std::sort(dateien.begin(), dateien.end());
  EXPECT_EQ(dateien, (std::vector<std::string>{"punkte.bl", "punkte.pp", "zekomat.txt"}));
  EXPECT_EQ(NeuerLog(), "m_sIN=" + gk + "\nm_sBL=" + blpfad_ +
                            "\nTransformation=ETRS89 (amtlich, BeTA2007)\n");

  // The classical route needs no grid.
  reporter_.meldungen.clear();
  {
    const ProjDaten ohne_gitter(kOhneGitter);
    EXPECT_EQ(Starte(gk, 2, "GRS80").status, LaufStatus::Fertig);
  }
  EXPECT_EQ(LiesDatei(blpfad_), "8.680439 50.117996\n");
  EXPECT_TRUE(reporter_.meldungen.empty());
}

// With the states' grids the run takes them where cs2cs does, says so in
// the trace log's last line, and names the route without BeTA2007 where it
// could take another grid; into UTM zone 33 it can take none but BeTA2007,
// and the points west of 9 degrees are warned of.
TEST_F(AmtlicherLauf, TakesTheStatesGridsAndSaysWhichItUsed) {
  using Zeilentext = std::string (*)(const Landespunkt&);
  const struct {
    const char* route;
    Zeilentext zeile;
    std::vector<GitterPunkte> gitter;
    const char* transformation;
    const char* gitterzeile;
    std::vector<Meldung> warnungen;
  } faelle[] = {
      {"ETRS89", [](const Landespunkt& p) { return std::string(p.laenge) + " " + p.breite; },
       {{"BeTA2007", 3}, {"BWTA2017", 3}, {"HeTa2010", 3}}, "ETRS89 (amtlich)",
       "Gitter: BeTA2007 3 Punkte, BWTA2017 3 Punkte, HeTa2010 3 Punkte.", {}},
      {"UTM32", [](const Landespunkt& p) { return std::string(p.utm32[0]) + " " + p.utm32[1]; },
       {{"BeTA2007", 3}, {"BWTA2017", 3}, {"HeTa2010", 3}}, "ETRS89/UTM 32 (amtlich)",
       "Gitter: BeTA2007 3 Punkte, BWTA2017 3 Punkte, HeTa2010 3 Punkte.", {}},
      {"UTM33", [](const Landespunkt& p) { return std::string(p.utm33[0]) + " " + p.utm33[1]; },
       {{"BeTA2007", 9}}, "ETRS89/UTM 33 (amtlich, BeTA2007)", "Gitter: BeTA2007 9 Punkte.",
       {WeitAusserhalbDerZone(33, 5, 2)}},
  };
  std::string gk;
  for (const Landespunkt& p : kLandespunkte) gk += Zeile(Zahl(p.rechtswert), Zahl(p.hochwert));
  const std::string pfad = GkDatei(gk);
  const MitLandesgittern daten;
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.route);
    std::string bl;
    for (const Landespunkt& p : kLandespunkte) bl += f.zeile(p) + "\n";
    reporter_.meldungen.clear();
    NeuerLog();
    LaufErgebnis e = Starte(pfad, 2, f.route);
    EXPECT_EQ(e.status, LaufStatus::Fertig);
    EXPECT_EQ(LiesDatei(blpfad_), bl);
    ASSERT_EQ(e.gitter.size(), f.gitter.size());
    for (std::size_t i = 0; i < f.gitter.size(); ++i) {
      EXPECT_EQ(e.gitter[i].name, f.gitter[i].name);
      EXPECT_EQ(e.gitter[i].punkte, f.gitter[i].punkte);
    }
    EXPECT_EQ(Gitterzeile(e), f.gitterzeile);
    std::vector<Meldung> meldungen = {Ungueltig(1, 10)};
    meldungen.insert(meldungen.end(), f.warnungen.begin(), f.warnungen.end());
    EXPECT_EQ(reporter_.meldungen, meldungen);
    const std::string log = NeuerLog();
    EXPECT_NE(log.find("\nTransformation=" + std::string(f.transformation) + "\nGK-Zeile=0 "),
              std::string::npos)
        << log;
    const std::string ende = std::string(f.gitterzeile) + "\n";
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), ende.size())), ende);
  }
}

// The line counts with thousands points and leaves out the grids that
// transformed no point.
TEST(Gitterzeile, NamesTheGridsThatTransformedPoints) {
  const struct {
    std::vector<GitterPunkte> gitter;
    const char* zeile;
  } faelle[] = {
      {{}, ""},
      {{{"BeTA2007", 0}}, ""},
      {{{"BeTA2007", 1}}, "Gitter: BeTA2007 1 Punkt."},
      {{{"BeTA2007", 1234}, {"BWTA2017", 0}, {"HeTa2010", 567}},
       "Gitter: BeTA2007 1.234 Punkte, HeTa2010 567 Punkte."},
      {{{"BeTA2007", 0}, {"BWTA2017", 1234567}}, "Gitter: BWTA2017 1.234.567 Punkte."},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.zeile);
    LaufErgebnis e;
    e.gitter = fall.gitter;
    EXPECT_EQ(Gitterzeile(e), fall.zeile);
    const std::optional<Meldung> meldung = Gittermeldung(e);
    EXPECT_EQ(meldung.has_value(), *fall.zeile != '\0');
    if (meldung) {
      EXPECT_EQ(meldung->symbol, Symbol::Information);
    }
  }
}

// Blocks of about 1 MiB go to the threads; every thread transforms with its
// own PROJ objects, and the BL file is the same byte for byte, also in UTM
// with the zone in front.
TEST_F(AmtlicherLauf, SeveralThreadsWriteWhatOneWrites) {
  std::string gk;
  for (int i = 0; i < 120000; ++i) {
    const Punkt& p = kPunkte[static_cast<std::size_t>(i) % std::size(kPunkte)];
    // Points a few metres apart, so that the blocks differ.
    const double versatz = (i % 997) * 0.731;
    gk += i % 5003 == 0 ? "# Kommentar\n" : "";
    gk += i % 7919 == 0 ? Zeile("kein", "Punkt")
                        : Zeile(Zahl(p.rechtswert + versatz), Zahl(p.hochwert - versatz));
  }
  ASSERT_GT(gk.size(), 3u << 20) << "several blocks";
  const std::string pfad = GkDatei(gk);
  for (const char* route : {"ETRS89", "UTM33"}) {
    SCOPED_TRACE(route);
    const bool zonenkennung = RouteNachName(route)->utm();
    const LaufErgebnis eins = Starte(pfad, 1, route, zonenkennung);
    ASSERT_EQ(eins.status, LaufStatus::Fertig);
    EXPECT_EQ(eins.datenzeilen, 120000);
    EXPECT_GT(eins.ungueltige_zeilen, 0);
    EXPECT_EQ(eins.ausserhalb_zone > 0, zonenkennung);
    const std::string erwartet = LiesDatei(blpfad_);
    for (const unsigned threads : {2u, 3u, 8u}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(Starte(pfad, threads, route, zonenkennung), eins);
      EXPECT_TRUE(LiesDatei(blpfad_) == erwartet);
    }
  }
}

}  // namespace
}  // namespace zekomat
