// The official transformation DHDN -> ETRS89 with the grid BeTA2007, into
// latitude and longitude or UTM: the results against PROJ's cs2cs, the points it cannot transform, the run
// that refuses to start without the grid, and the run on several threads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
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

 private:
  TempOrdner ordner_;
  test::Umgebung proj_data_{"PROJ_DATA", ordner_.pfad().string()};
};

// The Rechtswerte and the Hochwerte of kPunkte.
struct Werte {
  std::vector<double> rechtswerte;
  std::vector<double> hochwerte;
  Werte() {
    for (const Punkt& p : kPunkte) {
      rechtswerte.push_back(p.rechtswert);
      hochwerte.push_back(p.hochwert);
    }
  }
};

TEST(AmtlicheTransformation, GivesWhatCs2csGivesWithTheGrid) {
  amtlich::Transformation transformation;
  ASSERT_TRUE(transformation.bereit());
  const auto [rechtswerte, hochwerte] = Werte();
  const std::size_t n = rechtswerte.size();
  std::vector<double> breiten(n);
  std::vector<double> laengen(n);
  transformation.transformiere(rechtswerte.data(), hochwerte.data(), n, laengen.data(),
                               breiten.data());
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(kPunkte[i].name);
    EXPECT_EQ(Text(breiten[i]), kPunkte[i].breite);
    EXPECT_EQ(Text(laengen[i]), kPunkte[i].laenge);
  }

  // Each point alone, and in a copy for another thread, gives the same bits.
  amtlich::Transformation kopie = transformation.kopie();
  ASSERT_TRUE(kopie.bereit());
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(kPunkte[i].name);
    double breite = 0;
    double laenge = 0;
    kopie.transformiere(&rechtswerte[i], &hochwerte[i], 1, &laenge, &breite);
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
  const auto [rechtswerte, hochwerte] = Werte();
  const std::size_t n = rechtswerte.size();
  for (const auto& z : ziele) {
    amtlich::Transformation transformation(z.ziel);
    ASSERT_TRUE(transformation.bereit());
    std::vector<double> ost(n);
    std::vector<double> nord(n);
    transformation.kopie().transformiere(rechtswerte.data(), hochwerte.data(), n, ost.data(),
                                         nord.data());
    for (std::size_t i = 0; i < n; ++i) {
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
  transformation.transformiere(rechtswerte, hochwerte, 6, laengen, breiten);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(std::isinf(breiten[i]));
    EXPECT_TRUE(std::isinf(laengen[i]));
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
  } faelle[] = {{"database without the grid", kOhneGitter, false},
                {"no data at all", {}, false},
                {"database and grid", kMitGitter, true}};
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    const ProjDaten daten(fall.dateien);
    amtlich::Transformation transformation;
    EXPECT_EQ(transformation.bereit(), fall.bereit);
    EXPECT_EQ(transformation.kopie().bereit(), fall.bereit);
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

const Meldung kGitterFehlt = {"Das Gitter BeTA2007 wurde nicht gefunden (Paket proj-data).",
                              "Amtliche Transformation", Symbol::Fehler};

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
      const Meldung weit_ausserhalb{
          Formatiere("Punkte weit außerhalb der UTM-Zone %d: %lld (erste: Zeile %lld).", f.zone,
                     zone, erste_zone),
          "Plausibilität", Symbol::Warnung};
      EXPECT_EQ(reporter_.meldungen,
                (std::vector<Meldung>{Ungueltig(ungueltige + 1, 21),
                                      Ausserhalb(ausserhalb, erste_ausserhalb), weit_ausserhalb}));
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
