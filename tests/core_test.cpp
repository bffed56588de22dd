// Conversion core: Gauss-Krüger inverse on Bessel, datum shift to WGS84 and
// GRS80, number reading, coordinate fields, the bounds of the German grid and
// the per-point entry with its six-decimal texts.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <limits>
#include <optional>
#include <algorithm>
#include <random>
#include <tuple>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "core/core.h"

namespace zekomat {
namespace {

// The six-decimal text of a degree value, as it goes into a BL line.
std::string Grad6(double grad) {
  Gradtext text;
  FormatiereGrad(grad, text);
  return std::string(text.sicht());
}

// Ten decimals, to see differences far below the BL file's resolution.
std::string Grad10(double grad) {
  char puffer[64];
  std::snprintf(puffer, sizeof puffer, "%.10f", grad);
  return puffer;
}

double GradProRadiant() { return 180 / (4 * std::atan(1.0)); }

// --- Gauss-Krüger inverse ----------------------------------------------------

struct GkFall {
  double rechtswert;
  double hochwert;
  const char* breite;
  const char* laenge;
};

TEST(GKInvers, KnownPointsToSixDecimals) {
  const GkFall faelle[] = {
      {3500000, 5500000, "49.637822", "9.000000"},
      {3456789.123, 5567890.456, "50.246685", "8.394121"},
      {4468000, 5322000, "48.036213", "11.570838"},
      {2600000, 5900000, "53.224127", "7.497483"},
      // Negative zone by the floor: zone -1, 300 km east of -3 degrees.
      {-200000, 5500000, "49.563439", "1.147997"},
      // Hochwert of the meridian quadrant: nothing clamps the latitude.
      {3500000, 10000855.7646, "90.003947", "9.000000"},
  };
  for (const GkFall& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.rechtswert << " " << f.hochwert);
    const Geographisch g = GKInvers(f.rechtswert, f.hochwert);
    EXPECT_EQ(Grad6(g.breite), f.breite);
    EXPECT_EQ(Grad6(g.laenge), f.laenge);
  }
}

TEST(GKInvers, BesselValuesAreBitExact) {
  // Full-precision Bessel results that feed the datum shift.
  struct {
    double rechtswert, hochwert, breite, laenge;
  } const faelle[] = {
      {3500000, 5500000, 49.63782207680828, 9},
      {3456789.123, 5567890.456, 50.2466851224136, 8.39412078833977},
      {4468000, 5322000, 48.036213210031484, 11.570838334730547},
      {2600000, 5900000, 53.22412722727165, 7.497483083040555},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.rechtswert << " " << f.hochwert);
    const Geographisch g = GKInvers(f.rechtswert, f.hochwert);
    EXPECT_EQ(g.breite, f.breite);
    EXPECT_EQ(g.laenge, f.laenge);
  }
}

TEST(GKInvers, CentralMeridianGivesExactlyThreeTimesZone) {
  // Zone 0 (no zone digit) and the negative zone -1 included.
  const struct {
    double rechtswert, laenge;
  } faelle[] = {{500000, 0},   {2500000, 6},   {3500000, 9},
                {4500000, 12}, {5500000, 15}, {-500000, -3}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.rechtswert);
    const Geographisch g = GKInvers(f.rechtswert, 5500000);
    EXPECT_EQ(g.laenge, f.laenge);
    EXPECT_EQ(Grad6(g.breite), "49.637822");
  }
}

TEST(GKInvers, LongitudeJumpsAtZoneBoundary) {
  // 999999.999 is zone 0, almost 500 km east of 0 degrees; 1000000 is zone 1,
  // 500 km west of 3 degrees. Same distance from the meridian, same latitude.
  const Geographisch zone0 = GKInvers(999999.999, 5500000);
  const Geographisch zone1 = GKInvers(1000000, 5500000);
  EXPECT_EQ(Grad6(zone0.laenge), "6.896445");
  EXPECT_EQ(Grad6(zone1.laenge), "-3.896445");
  EXPECT_EQ(Grad6(zone0.breite), "49.431819");
  EXPECT_EQ(Grad6(zone1.breite), "49.431819");
}

TEST(GKInvers, HochwertZeroGivesLatitudeExactlyZero) {
  for (double rechtswert : {3500000.0, 3456789.123, 4999999.0, -200000.0, 0.0}) {
    SCOPED_TRACE(rechtswert);
    const Geographisch g = GKInvers(rechtswert, 0);
    EXPECT_EQ(g.breite, 0.0);
    EXPECT_FALSE(std::signbit(g.breite));
  }
}

TEST(GKInvers, NegativeHochwertMirrorsLatitude) {
  for (const GkFall& f : {GkFall{3500000, 5500000, "-49.637822", "9.000000"},
                          GkFall{3456789.123, 5567890.456, "-50.246685",
                                 "8.394121"}}) {
    SCOPED_TRACE(f.rechtswert);
    const Geographisch nord = GKInvers(f.rechtswert, f.hochwert);
    const Geographisch sued = GKInvers(f.rechtswert, -f.hochwert);
    EXPECT_EQ(sued.breite, -nord.breite);
    EXPECT_EQ(sued.laenge, nord.laenge);
    EXPECT_EQ(Grad6(sued.breite), f.breite);
    EXPECT_EQ(Grad6(sued.laenge), f.laenge);
  }
}

TEST(GKInvers, NonFiniteArgumentsPassThrough) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(std::isfinite(GKInvers(inf, 5500000).laenge));
  EXPECT_FALSE(std::isfinite(GKInvers(3500000, inf).breite));
  EXPECT_TRUE(std::isnan(GKInvers(nan, 5500000).laenge));
  EXPECT_TRUE(std::isnan(GKInvers(3500000, nan).breite));
}

TEST(Fusspunktbreite, IsLatitudeOnCentralMeridian) {
  // On the central meridian every y term vanishes: B is the footpoint latitude.
  const double rho = GradProRadiant();
  EXPECT_EQ(Grad6(Fusspunktbreite(5500000) * rho), "49.637822");
  EXPECT_EQ(Grad6(Fusspunktbreite(10000855.7646) * rho), "90.003947");
  EXPECT_EQ(Fusspunktbreite(0), 0.0);
  EXPECT_EQ(Fusspunktbreite(-5567890.456), -Fusspunktbreite(5567890.456));
  // Increases with the Hochwert over the whole range of the grid.
  double vorher = Fusspunktbreite(0);
  for (double h = 500000; h <= 10000000; h += 500000) {
    const double phi = Fusspunktbreite(h);
    EXPECT_GT(phi, vorher) << h;
    vorher = phi;
  }
}

// --- Datum shift -------------------------------------------------------------

struct DatumFall {
  Geographisch bessel;
  const char* breite;
  const char* laenge;
};

TEST(Datumsuebergang, BesselToWgs84AndGrs80) {
  const DatumFall faelle[] = {
      {{49.63782207680828, 9}, "49.636715", "8.998957"},
      {{50.2466851224136, 8.39412078833977}, "50.245505", "8.393153"},
      {{48.036213210031484, 11.570838334730547}, "48.035309", "11.569472"},
      {{53.22412722727165, 7.497483083040555}, "53.222609", "7.496594"},
      {{0, 9}, "0.003670", "8.999486"},
  };
  for (const Ellipsoid* ziel : {&kWGS84, &kGRS80}) {
    for (const DatumFall& f : faelle) {
      SCOPED_TRACE(testing::Message()
                   << (ziel == &kWGS84 ? "WGS84 " : "GRS80 ") << f.bessel.breite
                   << " " << f.bessel.laenge);
      const Geographisch g = Datumsuebergang(f.bessel, *ziel);
      EXPECT_EQ(Grad6(g.breite), f.breite);
      EXPECT_EQ(Grad6(g.laenge), f.laenge);
    }
  }
}

TEST(Datumsuebergang, Grs80DiffersFromWgs84OnlyInLatitude) {
  const Geographisch bessel{49.63782207680828, 9};
  const Geographisch wgs = Datumsuebergang(bessel, kWGS84);
  const Geographisch grs = Datumsuebergang(bessel, kGRS80);
  EXPECT_EQ(Grad10(wgs.breite), "49.6367148253");
  EXPECT_EQ(Grad10(grs.breite), "49.6367148288");
  EXPECT_EQ(wgs.laenge, grs.laenge);
}

TEST(Datumsuebergang, LongitudeBeyondNinetyDegreesKeepsItsHalfCircle) {
  // Where the shifted X turns negative, the arc tangent of Y/X alone would
  // land 180 degrees off.
  const Geographisch g = Datumsuebergang({49.63782207680828, 93}, kWGS84);
  EXPECT_EQ(Grad6(g.breite), "49.640782");
  EXPECT_EQ(Grad6(g.laenge), "92.991410");
  for (double laenge : {-179.0, -135.0, -93.0, -91.0, 91.0, 135.0, 179.0}) {
    SCOPED_TRACE(laenge);
    const Geographisch v = Datumsuebergang({49.63782207680828, laenge}, kGRS80);
    EXPECT_NEAR(v.laenge, laenge, 0.01);
    EXPECT_NEAR(v.breite, 49.64, 0.01);
  }
}

TEST(Datumsuebergang, NonFiniteInputEndsWithNonFiniteResult) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Must return at all: the latitude iteration stops on a NaN difference.
  EXPECT_TRUE(std::isnan(Datumsuebergang({nan, 9}, kWGS84).breite));
  EXPECT_TRUE(std::isnan(Datumsuebergang({49.6, nan}, kWGS84).laenge));
  EXPECT_FALSE(std::isfinite(Datumsuebergang({inf, 9}, kGRS80).breite));
}

// --- Number reading ----------------------------------------------------------

TEST(LeseZahl, ReadsTheLongestNumberAtTheStart) {
  const struct {
    const char* text;
    double wert;
  } faelle[] = {
      {"3500000", 3500000},
      {"3456789.123", 3456789.123},
      {"3500000,75", 3500000},  // a comma ends the number
      {"3.5e6", 3500000},
      {"3.5E+6", 3500000},
      {"35e-1", 3.5},
      {"3.5e", 3.5},  // an exponent needs a digit
      {"3.5e+", 3.5},
      {"3.5ex", 3.5},
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5},
      {"+7", 7},
      {"-200000", -200000},
      {"   4468000", 4468000},
      {"\t\n\v\f\r 12", 12},
      {"12 34", 12},
      {"12abc", 12},
      {"0x10", 0},  // only the leading 0 is a number
      {"007", 7},
      {"1e-400", 0},
      {"0.1000000000000000055511151231257827", 0.1},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.text);
    const std::optional<double> wert = LeseZahl(f.text);
    ASSERT_TRUE(wert.has_value());
    EXPECT_EQ(*wert, f.wert);
  }
}

// Short coordinate texts are read with an exact quotient of integers; it
// must give what strtod gives, also where the digits no longer fit.
TEST(LeseZahl, EqualsStrtodForManyTexts) {
  std::mt19937_64 zufall(20261215);
  char text[64];
  for (int i = 0; i < 200000; ++i) {
    switch (i % 3) {
      case 0:
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(zufall() % 10),
                      std::uniform_real_distribution<double>(-1e8, 1e8)(zufall));
        break;
      case 1:
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(zufall() % 25),
                      std::uniform_real_distribution<double>(0, 10)(zufall));
        break;
      default:
        std::snprintf(text, sizeof text, "%llu.%03llu",
                      static_cast<unsigned long long>(zufall() % (1ull << 55)),
                      static_cast<unsigned long long>(zufall() % 1000));
    }
    const std::optional<double> gelesen = LeseZahl(text);
    ASSERT_TRUE(gelesen.has_value()) << text;
    const double erwartet = std::strtod(text, nullptr);
    ASSERT_EQ(*gelesen, erwartet) << text;
    ASSERT_EQ(std::signbit(*gelesen), std::signbit(erwartet)) << text;
  }
}

TEST(LeseZahl, OverflowGivesInfinity) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(LeseZahl("1e400"), inf);
  EXPECT_EQ(LeseZahl("-1e400"), -inf);
  EXPECT_EQ(LeseZahl(std::string(400, '9')), inf);
}

TEST(LeseZahl, NoNumberAtTheStart) {
  for (const char* text : {"", " ", "-", "+", ".", "-.", "e5", ".e5", "abc",
                           "inf", "infinity", "nan", "NAN", ",5", "--5", "- 5",
                           "x1"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(LeseZahl(text).has_value());
  }
}

TEST(LeseZahl, OneSignAtMost) {
  // scanf takes one sign before the digits; a second one ends the reading
  // with no number, whichever sign comes first.
  for (const char* text : {"+-7", "-+7", "++7", "+-3500000"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(LeseZahl(text).has_value());
  }
}

TEST(LeseZahl, StopsAtTheEndOfTheView) {
  // The text is a view into a longer line: nothing behind it may count.
  const std::string zeile = "3500000123";
  EXPECT_EQ(LeseZahl(std::string_view(zeile).substr(0, 7)), 3500000.0);
  const std::string exponent = "3.5e6";
  EXPECT_EQ(LeseZahl(std::string_view(exponent).substr(0, 4)), 3.5);
}

// --- Coordinate fields -------------------------------------------------------

// The bits of a value, to tell -0 from 0.
std::uint64_t Bits(double wert) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &wert, sizeof bits);
  return bits;
}

TEST(LeseKoordinate, WholeNumberGivesTheBitsOfItsPointForm) {
  // Each text is read exactly as LeseZahl reads `punktform`: white space at
  // the ends does not count, a decimal comma stands for the point.
  const struct {
    std::string_view text;
    const char* punktform;
  } faelle[] = {
      {"2506200.412", "2506200.412"},
      {"  2506200.412\t", "2506200.412"},
      {"\t5627450.118\n", "5627450.118"},
      {"\v\f\r 3.5e6 \r\n", "3.5e6"},
      {"-200000", "-200000"},
      {"+7", "+7"},
      {".5", ".5"},
      {"5.", "5."},
      {"1e400", "1e400"},  // a whole number, though too large for a double
      {"2506200,412", "2506200.412"},
      {" 5627450,118\r\n", "5627450.118"},
      {"3500000,75", "3500000.75"},
      {"+3500000,75", "3500000.75"},
      {"-0,5", "-0.5"},
      {"-0,0", "-0.0"},
      {"0,1000000000000000055511151231257827", "0.1000000000000000055511151231257827"},
      {"123456789012345678901234567890,123456789", "123456789012345678901234567890.123456789"},
      // A view into a longer line: what stands behind it does not count.
      {std::string_view("2506200,412m").substr(0, 11), "2506200.412"},
      {std::string_view("3500000123").substr(0, 7), "3500000"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(testing::Message() << '"' << f.text << '"');
    const std::optional<double> wert = LeseKoordinate(f.text);
    ASSERT_TRUE(wert.has_value());
    EXPECT_EQ(Bits(*wert), Bits(*LeseZahl(f.punktform)));
  }
  EXPECT_EQ(LeseKoordinate("2506200,412"), 2506200.412);
  EXPECT_EQ(LeseKoordinate("\t5627450,118 "), 5627450.118);
}

TEST(LeseKoordinate, TextThatIsNotOneNumberIsNone) {
  const std::string_view keine_zahlen[] = {
      "", " ", "\t\n",
      // a letter or unit behind or inside the digits
      "25062oo.412", "56274S0.118", "2506200.412m", "2506200.412 m", "3500000,75m", "12abc",
      "0x10", "3.5e", "3.5e+", "3.5ex", "1e400x",
      // no number at all, or two
      "inf", "nan", "-", ".", "e5", "+-7", "12 34", "1.2.3", "5-", std::string_view("12\0", 3),
      // commas that are no decimal comma
      "1,", ",5", "+,5", "-,5", "1,2,3", "1.000,5", "1,000.5", "1,5e3", "1,5 0", "1 ,5", "1, 5",
      "+-1,5", "0x1,5", ","};
  for (const std::string_view text : keine_zahlen) {
    SCOPED_TRACE(testing::Message() << '"' << text << '"');
    EXPECT_FALSE(LeseKoordinate(text).has_value());
  }
}

// --- The German grid ---------------------------------------------------------

struct NetzFall {
  double wert;
  bool im_netz;
};

TEST(IstGkRechtswert, ZonesTwoToFiveAtMost250KmFromTheCentralMeridian) {
  const double inf = std::numeric_limits<double>::infinity();
  const NetzFall faelle[] = {
      {1999999.99, false},  // zone 1
      {2000000, false},
      {2250000 - 0.001, false},
      {std::nextafter(2250000.0, 0.0), false},
      {2250000, true},
      {2500000, true},
      {2750000, true},
      {2750000.001, false},
      {3250000, true},
      {3999999, false},
      {5627450.118, true},
      {5750000, true},
      {5750000.001, false},
      {std::nextafter(5750000.0, inf), false},
      {6250000, false},  // zone 6
      {6500000, false},
      {-2500000, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {inf, false},
      {-inf, false},
  };
  for (const NetzFall& f : faelle) {
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << f.wert);
    EXPECT_EQ(IstGkRechtswert(f.wert), f.im_netz);
  }
}

TEST(IstGkHochwert, From5200000To6200000) {
  const double inf = std::numeric_limits<double>::infinity();
  const NetzFall faelle[] = {
      {5199999.999, false},
      {std::nextafter(5200000.0, 0.0), false},
      {5200000, true},
      {5627450.118, true},
      {6200000, true},
      {6200000.001, false},
      {std::nextafter(6200000.0, inf), false},
      {2506200.412, false},
      {-5500000, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {inf, false},
  };
  for (const NetzFall& f : faelle) {
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << f.wert);
    EXPECT_EQ(IstGkHochwert(f.wert), f.im_netz);
  }
}

// --- Degree texts ------------------------------------------------------------

TEST(FormatiereGrad, WritesLikePrintfWithSixDecimals) {
  for (double grad : {0.0, -0.0, 9.0, -3.0, 49.6367148253, 0.0000005,
                      0.0000015, 0.0000025, 1.0000005, -8.9989571015,
                      -0.0000004, 123456789.123456789, 1e300, -DBL_MAX,
                      DBL_MIN}) {
    char erwartet[400];
    std::snprintf(erwartet, sizeof erwartet, "%.6f", grad);
    Gradtext text;
    EXPECT_TRUE(FormatiereGrad(grad, text));
    EXPECT_EQ(std::string(text.sicht()), erwartet) << grad;
  }
  Gradtext text;
  FormatiereGrad(-DBL_MAX, text);
  EXPECT_EQ(text.laenge, 317u);  // sign, 309 digits, point, six decimals
}

// Values below 2^63 millionths are written by integer arithmetic; it must
// round exactly as printf does, to even on the ties of binary fractions.
TEST(FormatiereGrad, EqualsPrintfForManyValues) {
  std::mt19937_64 zufall(20261215);
  const auto wert = [&](int art) {
    switch (art) {
      case 0:  // ties: multiples of 1/128 have a 5 in the seventh decimal
        return static_cast<double>(static_cast<std::int64_t>(zufall() % 200001) - 100000) / 128;
      case 1:
        return std::uniform_real_distribution<double>(-200, 200)(zufall);
      case 2:  // small and large magnitudes
        return std::ldexp(static_cast<double>(zufall() >> 11), static_cast<int>(zufall() % 110) - 150);
      default:  // next to a rounding boundary
        return static_cast<double>(static_cast<std::int64_t>(zufall() % 2000001) - 1000000) / 1e6 +
               5e-7 * (static_cast<int>(zufall() % 3) - 1);
    }
  };
  for (int i = 0; i < 400000; ++i) {
    const double grad = wert(i % 4);
    char erwartet[400];
    std::snprintf(erwartet, sizeof erwartet, "%.6f", grad);
    Gradtext text;
    FormatiereGrad(grad, text);
    ASSERT_EQ(std::string(text.sicht()), erwartet) << std::hexfloat << grad;
  }
}

TEST(FormatiereGrad, NonFiniteIsAStar) {
  for (double grad : {std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN()}) {
    Gradtext text;
    EXPECT_FALSE(FormatiereGrad(grad, text));
    EXPECT_EQ(text.sicht(), "*");
  }
}

// --- Metre texts ------------------------------------------------------------

// Eastings and northings with three decimals, as printf and cs2cs -f %.3f
// write them: rounded from the double's exact value (ties of binary
// fractions to even, 0.0005 is a little more than its text), a minus sign
// kept on a value that rounds to zero, any magnitude; "*" for none.
TEST(FormatiereMeter, WritesLikePrintfWithThreeDecimals) {
  std::mt19937_64 zufall(20270103);
  std::vector<double> werte = {0.0,        -0.0,        0.0005,      0.0015,     0.0025,
                               -0.0004,    512345.6785, 5629679.389, 32512345.678,
                               -127805.88, 1e300,       -DBL_MAX,    DBL_MIN};
  for (int i = 0; i < 200000; ++i) {
    // Eights of a millimetre have their ties in the fourth decimal; bits of
    // any magnitude around the limits of the integer arithmetic (2^52).
    switch (i % 3) {
      case 0: werte.push_back(static_cast<double>(zufall() % 80000000000) / 8000); break;
      case 1: werte.push_back(std::uniform_real_distribution<double>(-1e6, 4e7)(zufall)); break;
      default:
        werte.push_back(std::ldexp(static_cast<double>(zufall() >> 11),
                                   static_cast<int>(zufall() % 80) - 70));
    }
  }
  for (const double meter : werte) {
    char erwartet[400];
    std::snprintf(erwartet, sizeof erwartet, "%.3f", meter);
    Gradtext text;
    EXPECT_TRUE(FormatiereMeter(meter, text));
    ASSERT_EQ(std::string(text.sicht()), erwartet) << std::hexfloat << meter;
  }
  for (const double keiner : {std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()}) {
    Gradtext text;
    EXPECT_FALSE(FormatiereMeter(keiner, text));
    EXPECT_EQ(text.sicht(), "*");
  }
}

// The zone in front of the easting is added in decimal to the easting's
// millimetres: the text is the zone's digits in front of the easting's
// (never a millimetre off it, as adding the millions to the double can
// be), and an easting below zero, far west of the zone, counts down from
// them.
TEST(FormatiereOstwertMitZone, PutsTheZoneInFrontOfTheMillimetres) {
  const struct {
    double ost;
    int zone;
    const char* text;
  } faelle[] = {{512345.678, 32, "32512345.678"}, {81662.967, 33, "33081662.967"},
                {-127805.88, 33, "32872194.120"}, {-0.0004, 33, "33000000.000"},
                {0.0005, 32, "32000000.001"},     {999999.9996, 32, "33000000.000"},
                {-2e6, 32, "30000000.000"}};
  for (const auto& f : faelle) {
    Gradtext text;
    EXPECT_TRUE(FormatiereOstwertMitZone(f.ost, f.zone, text));
    EXPECT_EQ(text.sicht(), f.text) << f.ost;
  }
  std::mt19937_64 zufall(32512345);
  for (int i = 0; i < 200000; ++i) {
    const double ost = std::uniform_real_distribution<double>(0, 999999.999)(zufall);
    Gradtext ohne;
    Gradtext mit;
    FormatiereMeter(ost, ohne);
    FormatiereOstwertMitZone(ost, 33, mit);
    ASSERT_EQ(std::string(mit.sicht()),
              "33" + std::string(10 - ohne.laenge, '0') + std::string(ohne.sicht()))
        << std::hexfloat << ost;
  }
  Gradtext text;
  EXPECT_FALSE(FormatiereOstwertMitZone(std::numeric_limits<double>::infinity(), 32, text));
  EXPECT_EQ(text.sicht(), "*");
  EXPECT_FALSE(FormatiereOstwertMitZone(std::numeric_limits<double>::quiet_NaN(), 32, text));
  EXPECT_EQ(text.sicht(), "*");
}

// --- Per-point entry ---------------------------------------------------------

struct UmrechnungFall {
  const char* rechtswert;
  const char* hochwert;
  const Ellipsoid* ziel;
  const char* breite;
  const char* laenge;
};

TEST(Umrechnung, ConvertsTextsToSixDecimalTexts) {
  const UmrechnungFall faelle[] = {
      {"3500000", "5500000", &kWGS84, "49.636715", "8.998957"},
      {"3500000", "5500000", &kGRS80, "49.636715", "8.998957"},
      {"3500000", "5500000", nullptr, "49.637822", "9.000000"},
      {"3456789.123", "5567890.456", &kWGS84, "50.245505", "8.393153"},
      {"3456789.123", "5567890.456", nullptr, "50.246685", "8.394121"},
      {"4468000.0", "5322000.0", &kWGS84, "48.035309", "11.569472"},
      {"2600000", "5900000", &kWGS84, "53.222609", "7.496594"},
      {"500000", "5500000", &kWGS84, "49.636688", "0.000242"},
      {"500000", "5500000", nullptr, "49.637822", "0.000000"},
      // What the reading makes of unusual texts.
      {"3500000,75", "5500000", nullptr, "49.637822", "9.000010"},
      {"3500000.75", "5500000", nullptr, "49.637822", "9.000010"},
      {"3500000,75", "5500000", &kWGS84, "49.636715", "8.998967"},
      {"2506200,412", "5627450,118", &kWGS84, "50.782460", "6.087290"},
      {"3.5e6", "5.5e6", &kWGS84, "49.636715", "8.998957"},
      {" 3500000", "5500000\t\r\n", nullptr, "49.637822", "9.000000"},
      {"3500000", "-5500000", nullptr, "-49.637822", "9.000000"},
      {"3500000", "0", nullptr, "0.000000", "9.000000"},
      {"-200000", "5500000", nullptr, "49.563439", "1.147997"},
  };
  for (const UmrechnungFall& f : faelle) {
    SCOPED_TRACE(testing::Message()
                 << f.rechtswert << " " << f.hochwert << " "
                 << (f.ziel == nullptr ? "Bessel"
                                       : f.ziel == &kWGS84 ? "WGS84" : "GRS80"));
    Gradtext breite, laenge;
    EXPECT_TRUE(Umrechnung(f.rechtswert, f.hochwert, f.ziel, breite, laenge));
    EXPECT_EQ(breite.sicht(), f.breite);
    EXPECT_EQ(laenge.sicht(), f.laenge);
  }
}

TEST(Umrechnung, NoNumberOrNonFiniteResultGivesStars) {
  const struct {
    const char* rechtswert;
    const char* hochwert;
  } faelle[] = {
      {"", "5500000"},        {"3500000", ""},    {"-", "5500000"},
      {"abc", "5500000"},     {"3500000", "."},   {"e5", "5500000"},
      {"inf", "5500000"},     {"3500000", "nan"}, {"1e400", "5500000"},
      {"3500000", "-1e400"},  {"", ""},
      // Texts that only begin with a number.
      {"3500000", "5500000abc"}, {"25062oo.412", "5627450.118"},
      {"2506200.412", "56274S0.118"}, {"2506200.412m", "5627450.118"},
      {"2506200.412", "5627450.118 m"}, {"3500000,75,0", "5500000"},
      {"1.000,5", "5500000"}, {"3500000", "5,5e6"},
  };
  for (const Ellipsoid* ziel : {&kWGS84, &kGRS80, static_cast<const Ellipsoid*>(nullptr)}) {
    for (const auto& f : faelle) {
      SCOPED_TRACE(testing::Message() << '"' << f.rechtswert << "\" \""
                                      << f.hochwert << '"');
      Gradtext breite, laenge;
      EXPECT_FALSE(Umrechnung(f.rechtswert, f.hochwert, ziel, breite, laenge));
      EXPECT_EQ(breite.sicht(), "*");
      EXPECT_EQ(laenge.sicht(), "*");
    }
  }
}

TEST(Umrechnung, HugeBesselResultIsWrittenInFull) {
  // Far outside any zone and without an ellipsoid the longitude text grows
  // past the 15 characters of the dialog's buffer; it is not cut.
  const struct {
    const char* rechtswert;
    const char* laenge;
  } faelle[] = {
      {"12345678901234", "37037039.541698"},
      {"123456789012345", "370370360.272579"},
      {"-123456789012345", "-370370363.272579"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.rechtswert);
    Gradtext breite, laenge;
    EXPECT_TRUE(Umrechnung(f.rechtswert, "5500000", nullptr, breite, laenge));
    EXPECT_EQ(laenge.sicht(), f.laenge);
  }
}

TEST(Umrechnung, ShiftedResultsStayShort) {
  // With an ellipsoid both texts are at most a sign, three digits, the point
  // and six decimals, whatever the Rechtswert.
  for (const char* rechtswert :
       {"3500000", "-200000", "999999.999", "12345678901234", "5999999"}) {
    for (const char* hochwert : {"5500000", "-5500000", "0", "10000855.7646"}) {
      Gradtext breite, laenge;
      EXPECT_TRUE(Umrechnung(rechtswert, hochwert, &kWGS84, breite, laenge));
      EXPECT_LE(breite.laenge, 10u) << rechtswert << " " << hochwert;
      EXPECT_LE(laenge.laenge, 11u) << rechtswert << " " << hochwert;
    }
  }
}

// Points converted together give each exactly what it gives alone, whatever
// stands beside it: other zones, no number, a result that is not finite.
TEST(Umrechnungen, GroupGivesEachPointItsOwnResult) {
  const std::vector<std::pair<std::string_view, std::string_view>> punkte = {
      {"3500000", "5500000"}, {"", "5500000"},           {"2600000", "5900000"},
      {"1e400", "5500000"},   {"4468000.0", "5322000.0"}, {"500000", "0"},
      {"3456789.123", "5567890.456"}, {"abc", "x"},       {"5453990.662", "5735870.414"}};
  for (const Ellipsoid* ziel : {&kWGS84, &kGRS80, static_cast<const Ellipsoid*>(nullptr)}) {
    for (std::size_t anfang = 0; anfang < punkte.size(); ++anfang) {
      const std::size_t anzahl = std::min(kGruppe, punkte.size() - anfang);
      std::string_view x[kGruppe];
      std::string_view y[kGruppe];
      for (std::size_t i = 0; i < anzahl; ++i) std::tie(x[i], y[i]) = punkte[anfang + i];
      Gradtext breiten[kGruppe];
      Gradtext laengen[kGruppe];
      bool gueltig[kGruppe];
      Umrechnungen(x, y, anzahl, ziel, breiten, laengen, gueltig);
      for (std::size_t i = 0; i < anzahl; ++i) {
        Gradtext breite;
        Gradtext laenge;
        EXPECT_EQ(gueltig[i], Umrechnung(x[i], y[i], ziel, breite, laenge)) << x[i];
        EXPECT_EQ(breiten[i].sicht(), breite.sicht()) << x[i];
        EXPECT_EQ(laengen[i].sicht(), laenge.sicht()) << x[i];
      }
    }
  }
}

// im_netz tells which points lie in the German grid, in every place of a
// group; points outside the grid are converted all the same.
TEST(Umrechnungen, TellsWhichPointsLieInTheGermanGrid) {
  const struct {
    std::string_view rechtswert;
    std::string_view hochwert;
    bool gueltig;
    bool im_netz;
    const char* breite;
    const char* laenge;
  } punkte[] = {
      {"2506200.412", "5627450.118", true, true, "50.782460", "6.087290"},
      {"5627450.118", "2506200.412", true, false, "22.653030", "16.238642"},  // swapped
      {"", "5627450.118", false, false, "*", "*"},
      {"2506200,412", "5627450,118", true, true, "50.782460", "6.087290"},
      {"25062oo.412", "5627450.118", false, false, "*", "*"},
      {"3800000", "5500000", true, false, "49.562386", "13.146368"},  // 300 km east
      {"4468000", "6300000", true, false, "56.824100", "11.474189"},  // north of the grid
      {"2250000", "5200000", true, true, "46.891704", "2.718865"},   // a corner of the grid
      {"5750000", "6200000", true, true, "55.862407", "18.991750"},  // the opposite corner
  };
  const std::size_t anzahl_punkte = sizeof punkte / sizeof punkte[0];
  for (std::size_t anfang = 0; anfang < anzahl_punkte; ++anfang) {
    const std::size_t anzahl = std::min(kGruppe, anzahl_punkte - anfang);
    std::string_view x[kGruppe];
    std::string_view y[kGruppe];
    for (std::size_t i = 0; i < anzahl; ++i) {
      x[i] = punkte[anfang + i].rechtswert;
      y[i] = punkte[anfang + i].hochwert;
    }
    Gradtext breiten[kGruppe];
    Gradtext laengen[kGruppe];
    bool gueltig[kGruppe];
    bool im_netz[kGruppe];
    Umrechnungen(x, y, anzahl, &kWGS84, breiten, laengen, gueltig, im_netz);
    for (std::size_t i = 0; i < anzahl; ++i) {
      const auto& p = punkte[anfang + i];
      SCOPED_TRACE(testing::Message() << '"' << p.rechtswert << "\" \"" << p.hochwert << '"');
      EXPECT_EQ(gueltig[i], p.gueltig);
      EXPECT_EQ(im_netz[i], p.im_netz);
      EXPECT_EQ(breiten[i].sicht(), p.breite);
      EXPECT_EQ(laengen[i].sicht(), p.laenge);
    }
  }
}

}  // namespace
}  // namespace zekomat
