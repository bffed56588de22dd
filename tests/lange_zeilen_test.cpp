// Runs of files with lines of more than 499 characters, of which only the
// first 499 are read: a Rechtswert or Hochwert that runs on behind them has
// no whole number, so its point is marked "* *", and the warning of long
// lines says how many lines lost a coordinate that way and where the first
// stands. Fixed columns and separated fields alike, on the classical and
// the official route, with one thread and several; the straightforward run
// of tests/referenz writes the same BL files. Where semicolons separate the
// fields, a long line that begins with ";" is a data line and counted as
// long like any other.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "amtlich/amtlich.h"
#include "core/core.h"
#include "engine/engine.h"
#include "testhilfe.h"
#include "tests/referenz/referenzlauf.h"

namespace zekomat {
namespace {

using test::Ergebnis;
using test::LiesDatei;
using test::Ungueltig;
using test::Zeilenlaenge;

// 3500000 5553870 on WGS84 (classical route) and on ETRS89 (official).
const char kKlassisch[] = "8.998947 50.121043\n";
const char kAmtlich[] = "8.998953 50.121035\n";

// A line of four fields, "1", a remark, the Rechtswert 3500000 and
// `hochwert`, parted by `trenner`, then `rest`: the remark is as long as
// puts the first character of the Hochwert in column 492, so that the 499
// characters that are read end behind its seventh.
std::string Zeile(const std::string& trenner, const std::string& hochwert,
                  const std::string& rest = "") {
  std::string zeile = "1" + trenner + "Bemerkung" + trenner + "3500000" + trenner;
  const std::size_t bemerkung = 492 - zeile.size();
  zeile.insert(1 + trenner.size() + 9, bemerkung, 'x');
  return zeile + hochwert + rest + "\n";
}

// The same point in a line of a few characters.
std::string Kurz(const std::string& trenner) {
  return "1" + trenner + "Stein" + trenner + "3500000" + trenner + "5553870\n";
}

class LangeZeilen : public test::EngineTest {
 protected:
  // Runs the GK file `inhalt` with four fields found as `trennung` says
  // (field 3 the Rechtswert, field 4 the Hochwert; fixed columns: those of
  // Zeile()), and checks its BL file against the straightforward run's.
  LaufErgebnis Starte(const std::string& inhalt, Trennung trennung, unsigned threads = 1,
                      const char* route = "WGS84") {
    const std::string gk = GkDatei(inhalt);
    std::vector<FeldSatz> saetze(4);
    if (trennung == Trennung::Spalten)
      saetze = {{Kennzeichen::Keins, "", 0, 0, 1, false, ""},
                {Kennzeichen::Keins, "", 2, 482, 483, false, ""},
                {Kennzeichen::Keins, "", 484, 490, 491, false, ""},
                {Kennzeichen::Keins, "", 492, 498, 499, false, ""}};
    saetze[2].kennzeichen = Kennzeichen::Rechtswert;
    saetze[3].kennzeichen = Kennzeichen::Hochwert;
    engine_.tabelle().ersetze(saetze, gk, trennung);
    engine_.setze_threads(threads);
    reporter_.meldungen.clear();
    const LaufErgebnis e = engine_.starte(gk, LaufZiel{blpfad_, nullptr, RouteNachName(route)});
    if (RouteNachName(route)->verfahren == Verfahren::Klassisch) {
      const std::string referenz = ordner_ / "referenz.bl";
      EXPECT_TRUE(
          referenz::Referenzlauf(gk, engine_.tabelle(), 2, 3, &kWGS84, referenz));
      EXPECT_EQ(LiesDatei(referenz), BlDatei()) << "straightforward run";
    }
    return e;
  }
  std::string BlDatei() { return LiesDatei(blpfad_); }

  std::string blpfad_ = ordner_ / "punkte.bl";
};

// A run's result with `lange` long lines from line `erste` on, `cut` of them
// cut inside a coordinate, the first of those in line `erste_cut`.
LaufErgebnis Lang(std::int64_t daten, std::int64_t lange, std::int64_t erste,
                  std::int64_t abgeschnitten = 0, std::int64_t erste_abgeschnitten = 0) {
  LaufErgebnis e = Ergebnis(LaufStatus::Fertig, daten, abgeschnitten, erste_abgeschnitten);
  e.lange_zeilen = lange;
  e.erste_lange = erste;
  e.abgeschnittene = abgeschnitten;
  e.erste_abgeschnittene = erste_abgeschnitten;
  return e;
}

TEST_F(LangeZeilen, CoordinateThatRunsOnBehindTheCutIsMarkedAndCounted) {
  const struct {
    const char* name;
    Trennung trennung;
    std::string trenner;
    std::string rest;  // behind "5553870", the Hochwert's last digit read
    bool abgeschnitten;
  } faelle[] = {
      {"fixed columns, decimals behind the cut", Trennung::Spalten, " ", ".551", true},
      {"fixed columns, a blank behind the cut", Trennung::Spalten, " ", " .551", false},
      {"semicolons, decimals behind the cut", Trennung::Semikolon, ";", ".551", true},
      {"semicolons, a decimal comma behind the cut", Trennung::Semikolon, ";", ",551", true},
      {"semicolons, a field behind the cut", Trennung::Semikolon, ";", ";17.5", false},
      {"semicolons, a blank behind the cut", Trennung::Semikolon, ";", " ", false},
      {"tabs, decimals behind the cut", Trennung::Tabulator, "\t", "551", true},
      {"tabs, a field behind the cut", Trennung::Tabulator, "\t", "\t17.5", false},
      {"blanks, decimals behind the cut", Trennung::Leerzeichen, " ", ".551", true},
      {"blanks, a field behind the cut", Trennung::Leerzeichen, " ", "  17.5", false},
      // A comma between digits, bounded by blanks, is a decimal comma; one
      // behind a field that follows a comma parts the fields.
      {"commas, a decimal comma behind the cut", Trennung::Komma, ", ", ",551", true},
      {"commas, a field behind the cut", Trennung::Komma, ",", ",551", false},
      {"every comma, a field behind the cut", Trennung::JedesKomma, ", ", ",551", false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    const std::string ganz = Zeile(f.trenner, "5553870");  // 499 characters
    const std::string gk = ganz + Zeile(f.trenner, "5553870", f.rest) + ganz;
    const std::int64_t cut = f.abgeschnitten ? 1 : 0;
    EXPECT_EQ(Starte(gk, f.trennung), Lang(3, 1, 2, cut, 2 * cut));
    EXPECT_EQ(BlDatei(), std::string(kKlassisch) + (f.abgeschnitten ? "* *\n" : kKlassisch) +
                             kKlassisch);
    const std::vector<Meldung> erwartet =
        f.abgeschnitten ? std::vector<Meldung>{Zeilenlaenge(1, 2, 1, 2), Ungueltig(1, 2)}
                        : std::vector<Meldung>{Zeilenlaenge(1, 2)};
    EXPECT_EQ(reporter_.meldungen, erwartet);
  }
}

TEST_F(LangeZeilen, OfficialRouteMarksTheCutCoordinateToo) {
  if (!amtlich::Enthalten()) GTEST_SKIP() << "built without the official transformation";
  const std::string gk = Kurz(";") + Zeile(";", "5553870", ".551") + Kurz(";");
  LaufErgebnis erwartet = Lang(3, 1, 2, 1, 2);
  erwartet.gitter = {{"BeTA2007", 2}};  // the cut point has none
  EXPECT_EQ(Starte(gk, Trennung::Semikolon, 1, "ETRS89"), erwartet);
  EXPECT_EQ(BlDatei(), std::string(kAmtlich) + "* *\n" + kAmtlich);
  EXPECT_EQ(reporter_.meldungen,
            (std::vector<Meldung>{Zeilenlaenge(1, 2, 1, 2), Ungueltig(1, 2)}));
}

// Over several blocks of the run, converted side by side: the counts and
// the first lines are those of one thread.
TEST_F(LangeZeilen, CountsAndFirstLinesAreTheSameWithSeveralThreads) {
  std::string gk;
  for (int i = 0; i < 8000; ++i)
    gk += i % 2 == 0 ? Kurz(";") : Zeile(";", "5553870", i % 4 == 1 ? ";1" : ".551");
  const LaufErgebnis erwartet = Lang(8000, 4000, 2, 2000, 4);
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(testing::Message() << threads << " thread(s)");
    EXPECT_EQ(Starte(gk, Trennung::Semikolon, threads), erwartet);
    EXPECT_EQ(reporter_.meldungen,
              (std::vector<Meldung>{Zeilenlaenge(4000, 2, 2000, 4), Ungueltig(2000, 4)}));
  }
}

// The run reads blocks of a MiB, whose lines the threads count and cut: a
// line longer than several blocks, which the reader cuts, and long lines
// inside the blocks and across their ends give the counts and first lines
// of one thread, over every block, and what the straightforward run writes.
TEST_F(LangeZeilen, LinesOfManyBlocksAreCutAndNumberedInFileOrder) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::string gk;
  std::int64_t zeilen = 0;
  LaufErgebnis erwartet = Lang(0, 0, 0);
  const auto kurz = [&] {
    gk += Kurz(";");
    ++zeilen;
    ++erwartet.datenzeilen;
  };
  const auto kommentar = [&] {  // fills the blocks, but gives no BL line
    gk += "#" + std::string(400, 'k') + "\n";
    ++zeilen;
  };
  // A long line whose Hochwert the cut leaves whole (";1" behind it) or not.
  const auto lang = [&](const std::string& rest, bool ganz) {
    gk += Zeile(";", "5553870", rest);
    ++zeilen;
    ++erwartet.datenzeilen;
    if (erwartet.lange_zeilen++ == 0) erwartet.erste_lange = zeilen;
    if (ganz) return;
    if (erwartet.abgeschnittene++ == 0) erwartet.erste_abgeschnittene = zeilen;
    if (erwartet.ungueltige_zeilen++ == 0) erwartet.erste_ungueltige = zeilen;
  };
  while (gk.size() < kMiB - 700) kommentar();
  while (gk.size() < kMiB - 300) kurz();
  lang(".551" + std::string(3 * kMiB, 'x'), false);  // over three block ends
  for (int i = 1; gk.size() < 7 * kMiB; ++i) {
    if (i % 97 == 0)
      lang(";1", true);
    else if (i % 199 == 0)
      lang(".551", false);
    else if (i % 5 == 0)
      kurz();
    else
      kommentar();
  }
  for (const unsigned threads : {1u, 4u, 15u}) {
    SCOPED_TRACE(testing::Message() << threads << " thread(s)");
    EXPECT_EQ(Starte(gk, Trennung::Semikolon, threads), erwartet);
  }
}

// Where semicolons separate the fields, a line that begins with ";" is a
// data line with an empty first field; elsewhere it is a comment.
TEST_F(LangeZeilen, LongLineThatBeginsWithASemicolonIsCountedInASemicolonFile) {
  const std::string lang = ";x;3500000;5553870;" + std::string(600, 'x') + "\n";
  EXPECT_EQ(Starte(Kurz(";") + lang, Trennung::Semikolon), Lang(2, 1, 2));
  EXPECT_EQ(BlDatei(), std::string(kKlassisch) + kKlassisch);
  EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{Zeilenlaenge(1, 2)});

  EXPECT_EQ(Starte(Kurz("\t") + lang, Trennung::Tabulator), Ergebnis(LaufStatus::Fertig, 1));
  EXPECT_TRUE(reporter_.meldungen.empty());
}

}  // namespace
}  // namespace zekomat
