// Trace log: the banner, buffering, closing, the file in the profile folder,
// and the log's life across analyses and runs of one engine.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "log/tracelog.h"
#include "meldung/formatiere.h"
#include "plattform/dateien.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::LiesDatei;
using test::Protokollant;
using test::SchreibeDatei;
using test::TempOrdner;
using test::Umgebung;

#if defined(_WIN32)
// The separator expected between the profile folder and the file name.
constexpr char kTrenner = '\\';
#else
constexpr char kTrenner = '/';
#endif

// Takes the date as people write it; std::tm counts years from 1900 and months from 0, so 2023, 3
// becomes 123, 2. Weekday and day of the year stay 0.
std::tm Zeitpunkt(int jahr, int monat, int tag, int stunde, int minute, int sekunde) {
  std::tm t{};
  t.tm_year = jahr - 1900;
  t.tm_mon = monat - 1;
  t.tm_mday = tag;
  t.tm_hour = stunde;
  t.tm_min = minute;
  t.tm_sec = sekunde;
  return t;
}

// An array and not a pointer, because the banner test takes its sizeof, which counts the closing
// NUL too.
const char kBannerAnfang[] = "DEBUG des WINDOWS-Programm zekomat V1.0 ";

// The log file without its first line (the banner's line with the notice).
std::string OhneErsteZeile(const std::string& text) {
  // A text without a line end has no second line and gives an empty string, so a banner cut short
  // fails the comparison.
  const std::size_t lf = text.find('\n');
  return lf == std::string::npos ? std::string() : text.substr(lf + 1);
}

// --- Banner -----------------------------------------------------------------------

TEST(TraceLog, BannerGivesDateWithoutLeadingZerosAndTheTime) {
  const struct {
    std::tm start;
    const char* zeile2;
  } faelle[] = {
      {Zeitpunkt(2023, 3, 5, 9, 7, 2), "\tvom 5.3.2023 09:07:02\n"},
      {Zeitpunkt(2000, 1, 1, 0, 0, 0), "\tvom 1.1.2000 00:00:00\n"},
      {Zeitpunkt(2026, 12, 15, 23, 59, 59), "\tvom 15.12.2026 23:59:59\n"},
      {Zeitpunkt(2031, 10, 9, 12, 0, 5), "\tvom 9.10.2031 12:00:05\n"},
      // The year is its last two digits plus 2000.
      {Zeitpunkt(1999, 7, 31, 18, 30, 0), "\tvom 31.7.2099 18:30:00\n"},
  };
  // All cases share one file. That works because each opening empties it, so the text read back
  // holds one banner only.
  TempOrdner ordner;
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.zeile2);
    TraceLog log;
    ASSERT_TRUE(log.oeffne(ordner / "zekomat.txt"));
    log.schreibe_banner(f.start);
    log.flush();
    const std::string text = LiesDatei(ordner / "zekomat.txt");
    // Without a line end, find gives npos, and npos + 1 wraps to 0: the line is then empty and the
    // check of its beginning fails.
    const std::string zeile1 = text.substr(0, text.find('\n') + 1);
    EXPECT_EQ(zeile1.rfind(kBannerAnfang, 0), 0u) << zeile1;
    // sizeof is the length of the beginning plus one for the NUL, and zeile1 is counted with its
    // line end. A line of the beginning and "\n" alone has exactly this size, so greater means at
    // least one more character.
    EXPECT_GT(zeile1.size(), sizeof kBannerAnfang) << "a notice follows the blank";
    EXPECT_EQ(OhneErsteZeile(text), f.zeile2);
  }
}

// --- Writing, buffering, closing ----------------------------------------------------------

TEST(TraceLog, LinesReachTheFileWhenFlushedOrClosed) {
  TempOrdner ordner;
  // The file is read back while the log is still open, so each read shows what has left the buffer
  // so far.
  const std::string pfad = ordner / "zekomat.txt";
  TraceLog log;
  ASSERT_TRUE(log.oeffne(pfad));
  EXPECT_TRUE(log.offen());
  log.zeile("m_sIN=%s\n", "C:\\Daten\\punkte.pp");
  log.zeile("GK-Zeile=%d xwert=%s ywert=%s\n", 0, "3500000", "5500000");
  // No line is flushed by itself.
  EXPECT_EQ(LiesDatei(pfad), "");
  log.flush();
  const std::string zwei_zeilen =
      "m_sIN=C:\\Daten\\punkte.pp\nGK-Zeile=0 xwert=3500000 ywert=5500000\n";
  EXPECT_EQ(LiesDatei(pfad), zwei_zeilen);
  // Text as it stands, with its length in bytes: "BL-Zeile=0\n" has 11. No flush follows, so
  // closing alone has to bring this line to the file.
  log.schreibe("BL-Zeile=0\n", 11);
  log.schliesse();
  EXPECT_FALSE(log.offen());
  EXPECT_EQ(LiesDatei(pfad), zwei_zeilen + "BL-Zeile=0\n");

  // A closed log swallows every line and reopens nothing.
  log.zeile("verloren %d\n", 1);
  // Neither writing nor flushing may fail on a closed log; callers need not ask offen() first.
  log.schreibe("verloren\n", 9);
  log.flush();
  EXPECT_FALSE(log.offen());
  EXPECT_EQ(LiesDatei(pfad), zwei_zeilen + "BL-Zeile=0\n");
}

TEST(TraceLog, EachOpeningStartsTheFileAnew) {
  TempOrdner ordner;
  const std::string pfad = ordner / "zekomat.txt";
  {
    // The inner block ends the log's life before the file is read. Nothing is flushed or closed by
    // hand, so the destructor has to write out the buffer.
    TraceLog erster_lauf;
    ASSERT_TRUE(erster_lauf.oeffne(pfad));
    erster_lauf.schreibe_banner(Zeitpunkt(2026, 1, 2, 3, 4, 5));
    erster_lauf.zeile("m_sIN=%s\n", "a.pp");
  }  // the end of the program closes the log
  EXPECT_EQ(OhneErsteZeile(LiesDatei(pfad)), "\tvom 2.1.2026 03:04:05\nm_sIN=a.pp\n");
  {
    TraceLog zweiter_lauf;
    ASSERT_TRUE(zweiter_lauf.oeffne(pfad));
    zweiter_lauf.schreibe_banner(Zeitpunkt(2026, 1, 3, 3, 4, 5));
    zweiter_lauf.zeile("m_sIN=%s\n", "b.pp");
  }
  // Nothing of the first run is left: its date and a.pp are gone, so opening replaces the content
  // and does not append.
  EXPECT_EQ(OhneErsteZeile(LiesDatei(pfad)), "\tvom 3.1.2026 03:04:05\nm_sIN=b.pp\n");
}

TEST(TraceLog, LogThatCannotBeCreatedStaysClosed) {
  TempOrdner ordner;
  TraceLog log;
  // The folder "fehlt" does not exist, and opening must not create it, as the last check confirms.
  EXPECT_FALSE(log.oeffne(ordner / "fehlt/zekomat.txt"));
  EXPECT_FALSE(log.offen());
  // The second way to fail: the path exists but is a folder, which cannot be opened for writing as
  // a file.
  EXPECT_FALSE(log.oeffne(ordner.pfad().string()));
  EXPECT_FALSE(log.offen());
  log.zeile("m_sIN=%s\n", "x");
  log.schreibe_banner(Zeitpunkt(2026, 1, 2, 3, 4, 5));
  EXPECT_FALSE(std::filesystem::exists(ordner / "fehlt"));
}

// --- The profile folder ------------------------------------------------------------------

TEST(TraceLog, ProfileFolderIsUserprofileElseHome) {
  TempOrdner ordner;
  const std::string profil = ordner / "profil";
  const std::string heim = ordner / "heim";
  // The folder of a user whose name has umlauts and a blank, as UTF-8.
  const std::string umlaute = ordner.pfad().u8string() + kTrenner + "Jürgen Müller";
  std::filesystem::create_directories(profil);
  std::filesystem::create_directories(heim);
  // u8path is needed so that the UTF-8 bytes of the umlauts name the same folder on every
  // platform.
  std::filesystem::create_directories(std::filesystem::u8path(umlaute));
  const struct {
    const char* name;
    std::optional<std::string> userprofile;
    std::optional<std::string> home;
    std::string pfad;
  } faelle[] = {
      {"both set", profil, heim, profil + kTrenner + "zekomat.txt"},
      {"USERPROFILE only", profil, std::nullopt, profil + kTrenner + "zekomat.txt"},
      {"HOME only", std::nullopt, heim, heim + kTrenner + "zekomat.txt"},
      {"folder with a separator at its end", profil + kTrenner, heim,
       profil + kTrenner + "zekomat.txt"},
      {"folder with umlauts and a blank", umlaute, heim, umlaute + kTrenner + "zekomat.txt"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    // Both variables are set in each pass, or removed where the case has none, so the surroundings
    // of the test run cannot decide the result. They get their old state back at the end of the
    // pass, after the log has closed.
    const Umgebung u("USERPROFILE", f.userprofile);
    const Umgebung h("HOME", f.home);
    EXPECT_EQ(TraceLog::profilpfad(), f.pfad);
    const std::filesystem::path datei = std::filesystem::u8path(f.pfad);
    // Three of the cases lead to the same file in "profil"; removing it first shows that this pass
    // created it.
    std::filesystem::remove(datei);
    TraceLog log;
    EXPECT_TRUE(log.oeffne_im_profil());
    log.zeile("m_sIN=%s\n", f.name);
    log.flush();
    EXPECT_EQ(LiesDatei(datei), std::string("m_sIN=") + f.name + "\n");
  }
}

TEST(TraceLog, WithoutProfileFolderThereIsNoLog) {
  TempOrdner ordner;
  const struct {
    const char* name;
    std::optional<std::string> userprofile;
    std::optional<std::string> home;
  } faelle[] = {
      {"neither set", std::nullopt, std::nullopt},
      {"USERPROFILE names a missing folder", ordner / "fehlt", std::nullopt},
      {"HOME names a missing folder", std::nullopt, ordner / "fehlt"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    const Umgebung u("USERPROFILE", f.userprofile);
    const Umgebung h("HOME", f.home);
    // Only with neither variable set must the path be empty. In the other cases the test asks just
    // that the log cannot be opened and that the missing folder stays missing.
    if (!f.userprofile && !f.home) {
      EXPECT_EQ(TraceLog::profilpfad(), "");
    }
    TraceLog log;
    EXPECT_FALSE(log.oeffne_im_profil());
    EXPECT_FALSE(log.offen());
    log.schreibe_banner(Zeitpunkt(2026, 1, 2, 3, 4, 5));
    EXPECT_FALSE(std::filesystem::exists(ordner / "fehlt"));
  }
}

TEST(TraceLog, EngineWorksWithoutLog) {
  TempOrdner ordner;
  const Umgebung u("USERPROFILE", std::nullopt);
  const Umgebung h("HOME", std::nullopt);
  Protokollant reporter;
  Engine engine(reporter);
  // The engine keeps its closed log from here on; analysis and run write to it as usual, and the
  // lines are dropped.
  EXPECT_FALSE(engine.log().oeffne_im_profil());
  engine.log().schreibe_banner(Zeitpunkt(2026, 1, 2, 3, 4, 5));

  const std::string gk = ordner / "punkte.pp";
  const std::string bl = ordner / "punkte.bl";
  // The blanks behind "abc" keep the columns aligned: the third field starts at byte 13 in both
  // lines. "abc" is no number, so the second point comes out as "* *", while the run still ends as
  // Fertig.
  SchreibeDatei(gk, "1001 3500000 5500000\n1002 abc     5500000\n");
  EXPECT_EQ(engine.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
  // Fields are counted from 0: 1 is the second column with 3500000, 2 the third with 5500000.
  // Column 0, the point number, stays unassigned.
  ASSERT_TRUE(engine.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
  ASSERT_TRUE(engine.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
  EXPECT_EQ(engine.starte(gk, LaufZiel{bl, nullptr, RouteNachName("WGS84")}).status,
            LaufStatus::Fertig);
  EXPECT_EQ(LiesDatei(bl), "8.998957 49.636715\n* *\n");
  // Only the messages of the analysis and the run; nothing about the log.
  EXPECT_EQ(reporter.meldungen, (std::vector<Meldung>{test::Felder(3), test::Ungueltig(1, 2)}));
}

// --- One program run ----------------------------------------------------------------------

TEST(TraceLog, RunLeavesTheLogCompleteOnDiskAndLaterHandlersGoOnLogging) {
  TempOrdner ordner;
  // Has to be set before oeffne_im_profil(), which looks up the folder at that moment. The
  // variable outlives the engine, being declared before it.
  const Umgebung u("USERPROFILE", ordner.pfad().string());
  const std::string logpfad = ordner / "zekomat.txt";
  const std::string gk = ordner / "punkte.pp";
  const std::string bl = ordner / "punkte.bl";
  SchreibeDatei(gk, "# Nr Rechtswert Hochwert\n1001 3500000 5500000\n");

  Protokollant reporter;
  Engine engine(reporter);
  ASSERT_TRUE(engine.log().oeffne_im_profil());
  engine.log().schreibe_banner(Zeitpunkt(2026, 12, 15, 8, 5, 0));
  const LaufZiel ziel{bl, nullptr, RouteNachName("WGS84")};

  // amin and emax are the first and last byte of a field, tr the place behind it: 3500000 after
  // "1001 " lies at 5 to 11 with tr 12. The ANA lines go one past the three fields. "format=" is
  // empty because nothing is assigned yet during the analysis.
  const std::string analyse =
      "m_sIN=" + gk + "\n" +
      "ANA feld_amin[1]=0 feld_emax[1]=3 feld_tr[1]=4\n"
      "ANA feld_amin[2]=5 feld_emax[2]=11 feld_tr[2]=12\n"
      "ANA feld_amin[3]=13 feld_emax[3]=19 feld_tr[3]=20\n"
      "ANA feld_amin[4]=999999 feld_emax[4]=0 feld_tr[4]=1\n"
      "Feld 1 amin=0 emax=3 tr=4 err=0 feld[i]=1001\n"
      "Feld 2 amin=5 emax=11 tr=12 err=0 feld[i]=3500000\n"
      "Feld 3 amin=13 emax=19 tr=20 err=0 feld[i]=5500000\n"
      "Liste amin=0 emax=3 tr=4  feld=1001 format=\n"
      "Liste amin=5 emax=11 tr=12  feld=3500000 format=\n"
      "Liste amin=13 emax=19 tr=20  feld=5500000 format=\n";
  // The log gives the latitude as xwert and the longitude as ywert, the reverse of the order in
  // the BL file.
  const std::string lauf = "m_sIN=" + gk + "\n" + "m_sBL=" + bl + "\n" +
                           "GK-Zeile=1 xwert=3500000 ywert=5500000\n"
                           "BL-Zeile=1 xwert=49.636715 ywert=8.998957\n";

  ASSERT_EQ(engine.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
  ASSERT_TRUE(engine.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
  ASSERT_TRUE(engine.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
  ASSERT_EQ(engine.starte(gk, ziel).status, LaufStatus::Fertig);
  // Complete on disk as soon as the run has ended, without anything else.
  const std::string banner2 = "\tvom 15.12.2026 08:05:00\n";
  // Read without a flush before it. This reporter was not given the engine, so it does not flush
  // either: the run itself must have written everything out.
  EXPECT_EQ(OhneErsteZeile(LiesDatei(logpfad)), banner2 + analyse + lauf);
  EXPECT_TRUE(engine.log().offen());

  // A second analysis and run in the same program run are logged too.
  ASSERT_EQ(engine.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
  // Assigned again, since a new analysis starts without assignments: the log expected below shows
  // "format=" empty the second time too.
  ASSERT_TRUE(engine.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
  ASSERT_TRUE(engine.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
  ASSERT_EQ(engine.starte(gk, ziel).status, LaufStatus::Fertig);
  // The second round is appended behind the first, with no second banner between them, as the log
  // stayed open throughout.
  EXPECT_EQ(OhneErsteZeile(LiesDatei(logpfad)), banner2 + analyse + lauf + analyse + lauf);
  EXPECT_EQ(LiesDatei(logpfad).rfind(kBannerAnfang, 0), 0u);
}

}  // namespace
}  // namespace zekomat

namespace zekomat {
namespace {

// A trace log that loses lines (a full disk) is said once per engine, that
// is once per program run of the dialog; the work goes on.
TEST(TraceLogVoll, LostLinesAreSaidOnceAndTheWorkGoesOn) {
  // /dev/full is a Linux device that can be opened, but on which every write fails with ENOSPC,
  // just like a full disk.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  test::TempOrdner ordner;
  const std::string gk = ordner / "punkte.pp";
  test::SchreibeDatei(gk, "1 3500000 5500000\n");
  test::Protokollant reporter;
  Engine engine(reporter);
  ASSERT_TRUE(engine.log().oeffne("/dev/full"));
  // The reason is built from ENOSPC with Fehlergrund, so that the expected text follows the
  // engine's own wording.
  const Meldung voll{"Das Ablaufprotokoll konnte nicht vollständig geschrieben werden.\n"
                     "Protokoll: /dev/full\n(" + std::string(Fehlergrund(ENOSPC)) + ")",
                     "Ablaufprotokoll", Symbol::Warnung};
  EXPECT_EQ(engine.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
  // An ASSERT, because the next line reads element 1. The analysis reports its own message first,
  // then the warning about the log.
  ASSERT_EQ(reporter.meldungen.size(), 2u);
  EXPECT_EQ(reporter.meldungen[1], voll);
  engine.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert);
  engine.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert);
  const std::string bl = ordner / "punkte.bl";
  EXPECT_EQ(engine.starte(gk, LaufZiel{bl, nullptr, RouteNachName("WGS84")}).status,
            LaufStatus::Fertig);
  // Third piece of work on the same full log, after an analysis and a run; the count below still
  // has to be 1.
  EXPECT_EQ(engine.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(std::count(reporter.meldungen.begin(), reporter.meldungen.end(), voll), 1);
  // The lost log lines cost the result nothing: the point is converted and written in full.
  EXPECT_EQ(test::LiesDatei(bl), "8.998957 49.636715\n");
}

}  // namespace
}  // namespace zekomat
