// Bad input: GK files that hold what no GK file should (random bytes, NUL
// bytes, a line of megabytes, only CR line ends, a byte order mark, too many
// or too wide fields, a Ctrl-Z), paths that name no file, GK files that
// change between the analysis and the run, and BL paths that are no plain
// file. Every analysis and run ends, with its result or with a message that
// says what is wrong; a run after an analysis that did not complete is
// refused; a BL file that exists is replaced only by a completed run; and the
// same engine then analyses and converts a good file as ever. The analysis
// reads a file in sections side by side when it has more than one thread, so
// the cases whose outcome could depend on it run with one and two.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "core/core.h"
#include "engine/engine.h"
#include "testhilfe.h"

using namespace std::string_literals;

namespace zekomat {
namespace {

namespace fs = std::filesystem;

using test::AnalyseFehlt;
using test::Ausserhalb;
using test::Dateiende;
using test::EngineTest;
using test::Ergebnis;
using test::Felder;
using test::GkNichtEroeffnet;
using test::Gleich;
using test::KeinTrennzeichen;
using test::kZuweisungFehlt;
using test::LiesDatei;
using test::Mal;
using test::Protokollant;
using test::SchreibeDatei;
using test::TempOrdner;
using test::Ueberlauf;
using test::Ungueltig;
using test::Zeilenlaenge;

constexpr unsigned kThreads[] = {1, 2};
constexpr std::size_t kMiB = 1 << 20;

// --- Results --------------------------------------------------------------------

// A run's result with lines of more than 499 characters.
LaufErgebnis MitLangen(LaufErgebnis e, std::int64_t anzahl, std::int64_t erste) {
  e.lange_zeilen = anzahl;
  e.erste_lange = erste;
  return e;
}

// The warnings of a completed run, in the order it gives them.
std::vector<Meldung> Warnungen(const LaufErgebnis& e) {
  std::vector<Meldung> meldungen;
  if (e.lange_zeilen > 0 && e.abgeschnittene == 0)
    meldungen.push_back(Zeilenlaenge(e.lange_zeilen, e.erste_lange));
  if (e.abgeschnittene > 0)
    meldungen.push_back(
        Zeilenlaenge(e.lange_zeilen, e.erste_lange, e.abgeschnittene, e.erste_abgeschnittene));
  if (e.strg_z_zeile > 0) meldungen.push_back(Dateiende(e.strg_z_zeile));
  if (e.ungueltige_zeilen > 0)
    meldungen.push_back(Ungueltig(e.ungueltige_zeilen, e.erste_ungueltige));
  if (e.ausserhalb > 0) meldungen.push_back(Ausserhalb(e.ausserhalb, e.erste_ausserhalb));
  return meldungen;
}

// A record as the analysis makes it, and one with a label for the run.
FeldSatz Feld(const std::string& text, int amin, int emax) {
  return {Kennzeichen::Keins, text, amin, emax, emax + 1, false, ""};
}
FeldSatz Spalten(const std::string& format, int amin, int emax) {
  return {KennzeichenDes(format), "", amin, emax, emax + 1, false, ""};
}

// The table that a stopped analysis must leave as it was.
std::vector<FeldSatz> AlteTabelle() {
  return {{Kennzeichen::Rechtswert, "alt", 0, 6, 7, false, ""},
          {Kennzeichen::Hochwert, "alt", 13, 19, 20, false, ""}};
}

const char kPunkt[] = "8.998957 49.636715\n";  // 3500000 5500000 on WGS84

// The log without the lines that name the files.
std::string OhnePfade(const std::string& log) {
  std::string aus;
  for (std::size_t pos = 0; pos < log.size();) {
    std::size_t ende = log.find('\n', pos);
    ende = ende == std::string::npos ? log.size() : ende + 1;
    const std::string_view zeile(log.data() + pos, ende - pos);
    if (zeile.rfind("m_sIN=", 0) != 0 && zeile.rfind("m_sBL=", 0) != 0) aus += zeile;
    pos = ende;
  }
  return aus;
}

// "8.998957 49.636715": two numbers of six decimals, or "* *".
bool IstBlZeile(std::string_view zeile) {
  if (zeile == "* *") return true;
  const auto zahl = [](std::string_view z) {
    if (!z.empty() && z[0] == '-') z.remove_prefix(1);
    const std::size_t punkt = z.find('.');
    if (punkt == 0 || punkt == std::string_view::npos || z.size() - punkt != 7) return false;
    for (std::size_t i = 0; i < z.size(); ++i)
      if (i != punkt && (z[i] < '0' || z[i] > '9')) return false;
    return true;
  };
  const std::size_t blank = zeile.find(' ');
  return blank != std::string_view::npos && zahl(zeile.substr(0, blank)) &&
         zahl(zeile.substr(blank + 1));
}

// Files in the folder that a BL file left behind while it was written.
std::vector<std::string> Reste(const fs::path& ordner) {
  std::vector<std::string> reste;
  std::error_code fehler;
  for (const auto& eintrag : fs::directory_iterator(ordner, fehler))
    if (eintrag.path().filename().string().find(".zekomat-") != std::string::npos)
      reste.push_back(eintrag.path().filename().string());
  return reste;
}

// --- The good file that every engine must still convert -------------------------

const char kGut[] =
    "1001  3500000.000  5500000.000\n"
    "1002  3456789.123  5567890.456\n";

// Analyses and converts the good file with an engine that has just been
// through something bad, and expects the usual outcome.
void ErwarteGutenGang(Engine& engine, Protokollant& reporter, const TempOrdner& ordner) {
  SCOPED_TRACE("the good file afterwards");
  const std::string gk = ordner / "gut.pp";
  const std::string bl = ordner / "gut.bl";
  SchreibeDatei(gk, kGut);
  reporter.meldungen.clear();
  EXPECT_EQ(engine.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
  EXPECT_EQ(engine.tabelle().feld_liste(),
            (std::vector<FeldSatz>{Feld("1001", 0, 3), Feld("3500000.000", 6, 16),
                                   Feld("5500000.000", 19, 29)}));
  EXPECT_TRUE(engine.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
  EXPECT_TRUE(engine.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
  EXPECT_EQ(engine.starte(gk, LaufZiel{bl, nullptr, RouteNachName("WGS84")}),
            Ergebnis(LaufStatus::Fertig, 2));
  EXPECT_EQ(LiesDatei(bl), "8.998957 49.636715\n8.393153 50.245505\n");
  EXPECT_EQ(reporter.meldungen, std::vector<Meldung>{Felder(3)});
  reporter.meldungen.clear();
}

// --- One program run over a file ------------------------------------------------

// What a fresh engine makes of a GK file: its analysis, then a run with a
// given table, attached to the file, into a BL file that held "alt\n".
struct Ausgang {
  AnalyseErgebnis analyse = AnalyseErgebnis::NichtGeoeffnet;
  std::vector<Meldung> analyse_meldungen;
  std::vector<FeldSatz> tabelle;
  std::string analyse_log;  // without the path lines
  LaufErgebnis lauf;
  std::vector<Meldung> lauf_meldungen;
  std::string bl;
  std::string lauf_log;
};

// Runs the analysis and the run of `gk` with a fresh engine of `threads`
// threads, checks what must hold for any input, and then the good file.
Ausgang Verarbeite(const TempOrdner& ordner, const std::string& gk, unsigned threads,
                   const std::vector<FeldSatz>& lauf_tabelle) {
  static int nummer = 0;
  const std::string kennung = std::to_string(++nummer);
  const std::string logpfad = ordner / ("zekomat-" + kennung + ".txt");
  const std::string bl = ordner / ("ergebnis-" + kennung + ".bl");
  Protokollant reporter;
  Engine engine(reporter);
  engine.setze_threads(threads);
  EXPECT_TRUE(engine.log().oeffne(logpfad));
  Ausgang a;

  engine.tabelle().ersetze(AlteTabelle(), ordner / "alt.pp");
  a.analyse = engine.analysiere(gk);
  a.analyse_meldungen = reporter.meldungen;
  a.tabelle = engine.tabelle().feld_liste();
  engine.log().flush();
  const std::string log_nach_analyse = LiesDatei(logpfad);
  a.analyse_log = OhnePfade(log_nach_analyse);
  EXPECT_FALSE(a.analyse_meldungen.empty()) << "every analysis ends with a message";
  SchreibeDatei(bl, "alt\n");
  if (a.analyse == AnalyseErgebnis::Abgeschlossen) {
    EXPECT_EQ(engine.tabelle().gk_datei(), gk);
  } else {
    // The old records stay, but no run may use them: not even one of this file.
    EXPECT_EQ(a.tabelle, AlteTabelle());
    EXPECT_EQ(engine.tabelle().gk_datei(), "");
    reporter.meldungen.clear();
    EXPECT_EQ(engine.starte(gk, LaufZiel{bl, nullptr, RouteNachName("WGS84")}),
              Ergebnis(LaufStatus::AnalyseFehlt));
    EXPECT_EQ(reporter.meldungen, std::vector<Meldung>{AnalyseFehlt(gk)});
    engine.log().flush();
    EXPECT_EQ(LiesDatei(logpfad), log_nach_analyse) << "a refused run writes no trace line";
    EXPECT_EQ(LiesDatei(bl), "alt\n");
  }

  // The run of the file with the given columns.
  reporter.meldungen.clear();
  engine.tabelle().ersetze(lauf_tabelle, gk);
  a.lauf = engine.starte(gk, LaufZiel{bl, nullptr, RouteNachName("WGS84")});
  a.lauf_meldungen = reporter.meldungen;
  a.bl = LiesDatei(bl);
  engine.log().flush();
  a.lauf_log = OhnePfade(LiesDatei(logpfad).substr(log_nach_analyse.size()));
  if (a.lauf.status == LaufStatus::Fertig) {
    // One BL line per data line, each a point or "* *".
    std::int64_t zeilen = 0, markiert = 0;
    bool form = true;
    for (std::size_t pos = 0; pos < a.bl.size(); ++zeilen) {
      const std::size_t ende = a.bl.find('\n', pos);
      if (ende == std::string::npos) break;
      const std::string_view zeile(a.bl.data() + pos, ende - pos);
      form = form && IstBlZeile(zeile);
      markiert += zeile == "* *";
      pos = ende + 1;
    }
    EXPECT_TRUE(a.bl.empty() || a.bl.back() == '\n');
    EXPECT_EQ(zeilen, a.lauf.datenzeilen);
    EXPECT_EQ(markiert, a.lauf.ungueltige_zeilen);
    EXPECT_TRUE(form) << "a BL line is neither a point nor \"* *\"";
  } else {
    EXPECT_EQ(a.bl, "alt\n") << "a run that fails leaves the BL file as it was";
  }
  EXPECT_EQ(Reste(ordner.pfad()), std::vector<std::string>{});

  ErwarteGutenGang(engine, reporter, ordner);
  return a;
}

void ErwarteGleich(const Ausgang& ist, const Ausgang& soll) {
  EXPECT_EQ(ist.analyse, soll.analyse);
  EXPECT_EQ(ist.analyse_meldungen, soll.analyse_meldungen);
  EXPECT_EQ(ist.tabelle, soll.tabelle);
  EXPECT_TRUE(Gleich(ist.analyse_log, soll.analyse_log)) << "trace log of the analysis";
  EXPECT_EQ(ist.lauf, soll.lauf);
  EXPECT_EQ(ist.lauf_meldungen, soll.lauf_meldungen);
  EXPECT_TRUE(Gleich(ist.bl, soll.bl)) << "BL file";
  EXPECT_TRUE(Gleich(ist.lauf_log, soll.lauf_log)) << "trace log of the run";
}

// A GK file with its expected outcome.
struct Fall {
  const char* name;
  std::string inhalt;
  AnalyseErgebnis analyse;
  std::vector<Meldung> meldungen;
  std::vector<FeldSatz> tabelle;  // AlteTabelle() when the analysis stops
  std::vector<FeldSatz> lauf_tabelle;
  LaufErgebnis lauf;
  std::string bl;  // "alt\n" when the run does not complete
  std::vector<Meldung> lauf_meldungen;
  int ana_zeilen = -1;  // bounds passes in the trace log, if checked
};

void PruefeFaelle(const std::vector<Fall>& faelle) {
  TempOrdner ordner;
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const std::string gk = ordner / "punkte.pp";
    SchreibeDatei(gk, f.inhalt);
    for (const unsigned threads : kThreads) {
      SCOPED_TRACE(testing::Message() << threads << " thread(s)");
      const Ausgang a = Verarbeite(ordner, gk, threads, f.lauf_tabelle);
      EXPECT_EQ(a.analyse, f.analyse);
      EXPECT_EQ(a.analyse_meldungen, f.meldungen);
      EXPECT_EQ(a.tabelle, f.tabelle);
      if (f.ana_zeilen >= 0) {
        int ana = 0;
        for (std::size_t p = 0; (p = a.analyse_log.find("ANA ", p)) != std::string::npos; ++p)
          ++ana;
        EXPECT_EQ(ana, f.ana_zeilen) << a.analyse_log;
      }
      EXPECT_EQ(a.lauf, f.lauf);
      EXPECT_TRUE(Gleich(a.bl, f.bl)) << "BL file";
      EXPECT_EQ(a.lauf_meldungen, f.lauf_meldungen);
    }
  }
}

// Bytes of a fixed sequence, from `alphabet` if one is given.
std::string Zufallsbytes(std::size_t anzahl, std::uint32_t saat, const std::string& alphabet = "") {
  std::mt19937 zufall(saat);
  std::string bytes(anzahl, '\0');
  for (char& c : bytes) {
    const std::uint32_t z = zufall();
    c = alphabet.empty() ? static_cast<char>(z & 0xFF) : alphabet[z % alphabet.size()];
  }
  return bytes;
}

// What a GK file holds, found the plain way: a Ctrl-Z ends the text; CR LF
// reads as LF, and a lone CR ends a line too when the text in the first MiB
// of the file holds CRs but no LF. A line is a data line when its first 499
// characters begin with neither "#" nor ";" and hold more than blanks, tabs
// and CRs. A longer line counts as long unless it is a comment
// or holds nothing but blanks, tabs and CRs.
struct Lesung {
  std::int64_t datenzeilen = 0;
  std::int64_t lange_zeilen = 0;
  std::int64_t erste_lange = 0;
  std::int64_t strg_z_zeile = 0;  // 0 unless text follows the Ctrl-Z
};

Lesung LiesSchlicht(const std::string& roh) {
  const std::size_t strg_z = std::min(roh.find('\x1a'), roh.size());
  const std::string_view erster_block(roh.data(), std::min(strg_z, kMiB));
  const bool cr_enden = erster_block.find('\n') == std::string_view::npos &&
                        erster_block.find('\r') != std::string_view::npos;
  std::vector<std::string> zeilen(1);  // without their line ends
  for (std::size_t i = 0; i < strg_z; ++i) {
    const char c = roh[i];
    if (c == '\r' && i + 1 < strg_z && roh[i + 1] == '\n') continue;
    if (c == '\n' || (c == '\r' && cr_enden))
      zeilen.emplace_back();
    else
      zeilen.back() += c;
  }
  const auto leer = [](std::string_view z) { return z.find_first_not_of(" \t\r") == z.npos; };
  const auto kommentar = [](std::string_view z) {
    return !z.empty() && (z[0] == '#' || z[0] == ';');
  };
  Lesung l;
  for (std::size_t n = 0; n < zeilen.size(); ++n) {
    const std::string_view zeile = zeilen[n];
    const std::string_view kopf = zeile.substr(0, 499);
    if (!kommentar(kopf) && !leer(kopf)) ++l.datenzeilen;
    if (zeile.size() > 499 && !kommentar(zeile) && !leer(zeile) && l.lange_zeilen++ == 0)
      l.erste_lange = static_cast<std::int64_t>(n) + 1;
  }
  if (roh.find_first_not_of(" \t\r\n\x1a", strg_z) != std::string::npos)
    l.strg_z_zeile = static_cast<std::int64_t>(zeilen.size());
  return l;
}

// --- Contents that are no GK data ------------------------------------------------

TEST(Eingaben, BinaryFilesEndWithAMessageAndEveryDataLineIsMarkedOrConverted) {
  std::string ohne_strg_z = Zufallsbytes(3 * kMiB + 123, 2);
  for (char& c : ohne_strg_z)
    if (c == '\x1a') c = '\x1b';
  std::string mit_strg_z = ohne_strg_z;
  mit_strg_z[2 * kMiB + 777] = '\x1a';
  const struct {
    const char* name;
    std::string inhalt;
  } faelle[] = {
      {"random bytes", Zufallsbytes(300000, 1)},
      {"random bytes without Ctrl-Z, over several read blocks", ohne_strg_z},
      {"random bytes with a Ctrl-Z in the third read block", mit_strg_z},
      {"random digits, blanks, tabs, points, CR and LF",
       Zufallsbytes(kMiB + 4567, 3, "0123456789      \t\t..\r\n\n\n-#")},
      {"random digits, blanks, tabs, points, NUL and CR: CR line ends",
       Zufallsbytes(2 * kMiB + 89, 4, "0123456789      \t..\r\r-;\0"s)},
  };
  TempOrdner ordner;
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    ASSERT_NE(f.inhalt.rfind("\xEF\xBB\xBF", 0), 0u);
    const std::string gk = ordner / "binaer.pp";
    SchreibeDatei(gk, f.inhalt);
    const std::vector<FeldSatz> lauf_tabelle = {Spalten("X", 0, 11), Spalten("Y", 13, 24)};
    std::optional<Ausgang> mit_einem;
    for (const unsigned threads : kThreads) {
      SCOPED_TRACE(testing::Message() << threads << " thread(s)");
      const Ausgang a = Verarbeite(ordner, gk, threads, lauf_tabelle);
      // The file opens and reads: the analysis either completes or stops
      // with a message that names a field, a column and a line.
      ASSERT_FALSE(a.analyse_meldungen.empty());
      const Meldung& letzte = a.analyse_meldungen.back();
      if (a.analyse == AnalyseErgebnis::Fehlgeschlagen) {
        EXPECT_TRUE(letzte.titel == "Kein Trennzeichen" || letzte.titel == "Überlauf")
            << testing::PrintToString(letzte);
        EXPECT_EQ(letzte.symbol, Symbol::Fehler);
      } else {
        EXPECT_EQ(a.analyse, AnalyseErgebnis::Abgeschlossen);
        EXPECT_EQ(letzte.titel, "Ergebnis der Analyse");
      }
      // A Ctrl-Z with text behind it is reported once the first pass is
      // through, before whatever stops the analysis.
      const Lesung soll = LiesSchlicht(f.inhalt);
      const Meldung dateiende = Dateiende(soll.strg_z_zeile);
      EXPECT_EQ(std::count(a.analyse_meldungen.begin(), a.analyse_meldungen.end(), dateiende),
                soll.strg_z_zeile > 0 ? 1 : 0);
      if (soll.strg_z_zeile > 0) {
        EXPECT_EQ(a.analyse_meldungen[0], dateiende);
      }

      EXPECT_EQ(a.lauf.status, LaufStatus::Fertig);
      EXPECT_EQ(a.lauf.datenzeilen, soll.datenzeilen);
      EXPECT_EQ(a.lauf.lange_zeilen, soll.lange_zeilen);
      EXPECT_EQ(a.lauf.erste_lange, soll.erste_lange);
      EXPECT_EQ(a.lauf.strg_z_zeile, soll.strg_z_zeile);
      EXPECT_EQ(a.lauf_meldungen, Warnungen(a.lauf));
      if (mit_einem) {
        ErwarteGleich(a, *mit_einem);
      } else {
        mit_einem = a;
      }
    }
  }
}

// A NUL byte is a character of its line: the fields behind it are the
// line's, a coordinate that holds one is no number, and a line of a NUL
// alone is a data line.
TEST(Eingaben, NulIsACharacterOfItsLine) {
  PruefeFaelle({
      // 5553870.551, read up to its NUL, would be 0.56 m off.
      {"a NUL inside the Hochwert", "3500000      5500000.0000\n3500000      5553870\0.551\n"s,
       AnalyseErgebnis::Abgeschlossen, {Felder(2)},
       {Feld("3500000", 0, 6), Feld("5500000.0000", 13, 24)},
       {Spalten("X", 0, 6), Spalten("Y", 13, 24)}, Ergebnis(LaufStatus::Fertig, 2, 1, 2),
       kPunkt + "* *\n"s, {Ungueltig(1, 2)}},
      {"fields behind a NUL", Mal(3, "3500000      5500000\0xyz 12 3\n"s),
       AnalyseErgebnis::Abgeschlossen, {Felder(4)},
       {Feld("3500000", 0, 6), Feld("5500000\0xyz"s, 13, 23), Feld("12", 25, 26),
        Feld("3", 28, 28)},
       {Spalten("X", 0, 6), Spalten("Y", 13, 23)}, Ergebnis(LaufStatus::Fertig, 3, 3, 1),
       Mal(3, "* *\n"), {Ungueltig(3, 1)}},
      {"a NUL alone is a data line", "3500000 5500000\n\0\n3500000 5500000\n"s,
       AnalyseErgebnis::Abgeschlossen, {Felder(2)},
       {Feld("3500000", 0, 6), Feld("5500000", 8, 14)}, {Spalten("X", 0, 6), Spalten("Y", 8, 14)},
       Ergebnis(LaufStatus::Fertig, 3, 1, 2), kPunkt + "* *\n"s + kPunkt, {Ungueltig(1, 2)}},
  });
}

TEST(Eingaben, LineOfTenMegabytesIsOneLineOfWhichOnly499CharactersAreRead) {
  const std::string punkt = "3500000      5500000\n";
  const std::size_t zehn_mib = 10 * kMiB;
  // The points of line 2 in its first 499 characters, then digits and
  // blanks that would make fields and lines of their own if they were read.
  std::string lang = "3500000      5500000";
  lang.resize(499, ' ');
  lang += Mal(zehn_mib / 2, "9 ");
  lang.resize(zehn_mib);
  const std::vector<FeldSatz> zwei_felder = {Feld("3500000", 0, 6), Feld("5500000", 13, 19)};
  const std::vector<FeldSatz> lauf = {Spalten("X", 0, 6), Spalten("Y", 13, 19)};
  PruefeFaelle({
      {"the point in its first 499 characters", punkt + lang + "\n" + punkt,
       AnalyseErgebnis::Abgeschlossen, {Felder(2)}, zwei_felder, lauf,
       MitLangen(Ergebnis(LaufStatus::Fertig, 3), 1, 2), Mal(3, kPunkt), {Zeilenlaenge(1, 2)}},
      // Field 1 runs over the first 499 characters; behind them stands the
      // LF, which is no separator after field 1. (A line that holds no
      // number is a header: the header "Nr" stands above it.)
      {"no blank at all", "Nr\n7" + std::string(zehn_mib - 1, 'x') + "\n",
       AnalyseErgebnis::Fehlgeschlagen, {KeinTrennzeichen(1, 1, 499, 2)}, AlteTabelle(),
       {Spalten("X", 0, 11), Spalten("Y", 13, 24)},
       MitLangen(Ergebnis(LaufStatus::Fertig, 2, 2, 1), 1, 2), "* *\n* *\n",
       {Zeilenlaenge(1, 2), Ungueltig(2, 1)}},
      {"a comment line of 10 MiB", "#" + lang + "\n" + punkt, AnalyseErgebnis::Abgeschlossen,
       {Felder(2)}, zwei_felder, lauf, Ergebnis(LaufStatus::Fertig, 1), kPunkt, {}},
      {"a blank line of 10 MiB", std::string(zehn_mib, ' ') + "\n" + punkt,
       AnalyseErgebnis::Abgeschlossen, {Felder(2)}, zwei_felder, lauf,
       Ergebnis(LaufStatus::Fertig, 1), kPunkt, {}},
      // The first 499 characters are blank, so the line is no data line; but
      // text stood behind them, and the run says that it was not read.
      {"text only behind the first 499 characters",
       punkt + std::string(zehn_mib, ' ') + "3500000 5500000\n", AnalyseErgebnis::Abgeschlossen,
       {Felder(2)}, zwei_felder, lauf, MitLangen(Ergebnis(LaufStatus::Fertig, 1), 1, 2), kPunkt,
       {Zeilenlaenge(1, 2)}},
  });
}

// A comment line, then three lines of 499 characters: the Rechtswert at the
// start, the Hochwert in columns 492 to 498; then `mehr` digits and `ende`.
std::string DreiZeilen(int mehr, const std::string& ende = "\n") {
  std::string zeile = "3500000";
  zeile.resize(492, ' ');
  zeile += "5500000" + std::string(static_cast<std::size_t>(mehr), '9');
  return "# Kopf\n" + Mal(3, zeile + ende);
}

// A run's result whose lines `erste` to `erste` + `anzahl` - 1 were cut at
// 499 characters inside their Hochwert: long, and marked "* *".
LaufErgebnis MitAbgeschnittenen(LaufErgebnis e, std::int64_t anzahl, std::int64_t erste) {
  e = MitLangen(e, anzahl, erste);
  e.ungueltige_zeilen = e.abgeschnittene = anzahl;
  e.erste_ungueltige = e.erste_abgeschnittene = erste;
  return e;
}

// The Hochwert in the last columns that are read: where the line goes on
// with more of it, its number is not whole, and the point is marked.
TEST(Eingaben, LinesOf499CharactersAreReadWholeAndLongerOnesUpTo499) {
  const std::vector<FeldSatz> tabelle = {Feld("3500000", 0, 6), Feld("5500000", 492, 498)};
  const std::vector<FeldSatz> lauf = {Spalten("X", 0, 6), Spalten("Y", 492, 498)};
  const LaufErgebnis drei = Ergebnis(LaufStatus::Fertig, 3);
  std::string letzte_ohne_lf = DreiZeilen(0);
  letzte_ohne_lf.back() = '9';
  PruefeFaelle({
      {"499 characters and LF", DreiZeilen(0), AnalyseErgebnis::Abgeschlossen, {Felder(2)},
       tabelle, lauf, drei, Mal(3, kPunkt), {}},
      {"499 characters and CR LF", DreiZeilen(0, "\r\n"), AnalyseErgebnis::Abgeschlossen,
       {Felder(2)}, tabelle, lauf, drei, Mal(3, kPunkt), {}},
      // The 500th character is the Hochwert's last digit.
      {"500 characters", DreiZeilen(1), AnalyseErgebnis::Abgeschlossen, {Felder(2)}, tabelle,
       lauf, MitAbgeschnittenen(drei, 3, 2), Mal(3, "* *\n"),
       {Zeilenlaenge(3, 2, 3, 2), Ungueltig(3, 2)}},
      {"501 characters", DreiZeilen(2), AnalyseErgebnis::Abgeschlossen, {Felder(2)}, tabelle,
       lauf, MitAbgeschnittenen(drei, 3, 2), Mal(3, "* *\n"),
       {Zeilenlaenge(3, 2, 3, 2), Ungueltig(3, 2)}},
      {"500 characters only in the last line, without LF", letzte_ohne_lf,
       AnalyseErgebnis::Abgeschlossen, {Felder(2)}, tabelle, lauf, MitAbgeschnittenen(drei, 1, 4),
       std::string(kPunkt) + kPunkt + "* *\n", {Zeilenlaenge(1, 4, 1, 4), Ungueltig(1, 4)}},
      // The Hochwert ends with the 499th character: it is whole.
      {"a blank as the 500th character", DreiZeilen(0, " 99\n"), AnalyseErgebnis::Abgeschlossen,
       {Felder(2)}, tabelle, lauf, MitLangen(drei, 3, 2), Mal(3, kPunkt), {Zeilenlaenge(3, 2)}},
  });
}

// One-letter fields 1 to 18, the Rechtswert as field 19 and the Hochwert as
// field 20, then one-letter columns up to `spalten` in all.
std::string Spaltenzeilen(int spalten) {
  std::string zeile;
  for (int i = 0; i < 18; ++i) zeile += std::string(1, static_cast<char>('a' + i)) + " ";
  zeile += "3500000 5500000";
  for (int i = 20; i < spalten; ++i) zeile += " " + std::string(1, static_cast<char>('a' + i % 26));
  return Mal(3, zeile + "\n");
}

std::vector<FeldSatz> ZwanzigFelder() {
  std::vector<FeldSatz> saetze;
  for (int i = 0; i < 18; ++i)
    saetze.push_back(Feld(std::string(1, static_cast<char>('a' + i)), 2 * i, 2 * i));
  saetze.push_back(Feld("3500000", 36, 42));
  saetze.push_back(Feld("5500000", 44, 50));
  return saetze;
}

TEST(Eingaben, TwentyFieldsAtMost) {
  const std::vector<FeldSatz> lauf = {Spalten("X", 36, 42), Spalten("Y", 44, 50)};
  // Twenty found: the search ends without a traced bounds pass for field
  // 21; where the lines hold more, the result says that only 20 are used.
  Meldung mehr = Felder(20);
  mehr.text += "\nNur die ersten 20 Felder werden verwendet.";
  PruefeFaelle({
      {"20 columns", Spaltenzeilen(20), AnalyseErgebnis::Abgeschlossen, {Felder(20)},
       ZwanzigFelder(), lauf, Ergebnis(LaufStatus::Fertig, 3), Mal(3, kPunkt), {}, 20},
      {"21 columns", Spaltenzeilen(21), AnalyseErgebnis::Abgeschlossen, {mehr},
       ZwanzigFelder(), lauf, Ergebnis(LaufStatus::Fertig, 3), Mal(3, kPunkt), {}, 20},
      {"200 columns", Spaltenzeilen(200), AnalyseErgebnis::Abgeschlossen, {mehr},
       ZwanzigFelder(), lauf, Ergebnis(LaufStatus::Fertig, 3), Mal(3, kPunkt), {}, 20},
  });
}

TEST(Eingaben, FieldsWiderThanFiftyColumnsStopTheAnalysis) {
  std::string verschoben = "2";
  verschoben.resize(30, ' ');
  std::string umlaute;
  for (int i = 0; i < 26; ++i) umlaute += "\xC3\xA4";  // "ä" in UTF-8
  PruefeFaelle({
      // No line holds more than 30 digits, but they do not line up: field 2
      // spans columns 3 to 60 over both lines (and the third field of line 2
      // keeps runs of blanks from reading the file instead).
      {"numbers that do not line up",
       "1 " + std::string(30, '7') + "\n" + verschoben + std::string(30, '8') + " 9\n",
       AnalyseErgebnis::Fehlgeschlagen, {Ueberlauf(2)}, AlteTabelle(), {},
       Ergebnis(LaufStatus::ZuweisungFehlt), "alt\n", {kZuweisungFehlt}},
      // Columns are bytes: 26 umlauts in UTF-8 are 52 columns.
      {"26 umlauts", "1 " + umlaute + " 3\n1 2\n", AnalyseErgebnis::Fehlgeschlagen, {Ueberlauf(2)},
       AlteTabelle(), {}, Ergebnis(LaufStatus::ZuweisungFehlt), "alt\n", {kZuweisungFehlt}},
  });
}

TEST(Eingaben, LoneCrEndsALineOnlyInAFileWithoutLf) {
  PruefeFaelle({
      {"CR line ends", "3500000 5500000\r3400000 5400000\r", AnalyseErgebnis::Abgeschlossen,
       {Felder(2)}, {Feld("3500000", 0, 6), Feld("5500000", 8, 14)},
       {Spalten("X", 0, 6), Spalten("Y", 8, 14)}, Ergebnis(LaufStatus::Fertig, 2),
       kPunkt + "7.639655 48.729510\n"s, {}},
      {"a lone CR in a file of LF lines is a character of its line",
       "3500000 5500000\r3400000 5400000\n", AnalyseErgebnis::Abgeschlossen, {Felder(3)},
       {Feld("3500000", 0, 6), Feld("5500000\r3400000", 8, 22), Feld("5400000", 24, 30)},
       {Spalten("X", 0, 6), Spalten("Y", 8, 14)}, Ergebnis(LaufStatus::Fertig, 1), kPunkt, {}},
  });
}

TEST(Eingaben, FileWithOnlyCrLineEndsIsReadLikeItsLfTwin) {
  // Points of 16 bytes over more than 2 MiB: a read block of any multiple
  // of 16 bytes ends in a point's CR. The point whose CR is the last byte of
  // the first MiB, where the reader tells CR line ends, holds no number. The
  // file with LF in place of every CR must give the same, line numbers and
  // trace log and all.
  constexpr std::int64_t kPunkte = 150000;
  constexpr std::int64_t kOhneZahl = kMiB / 16;  // its line number
  std::string mit_cr = Mal(kPunkte, "3500000 5500000\r");
  mit_cr.replace((kOhneZahl - 1) * 16, 15, "3500000 55000oo");
  ASSERT_EQ(mit_cr[kMiB - 1], '\r');
  std::string mit_lf = mit_cr;
  std::replace(mit_lf.begin(), mit_lf.end(), '\r', '\n');
  TempOrdner ordner;
  SchreibeDatei(ordner / "cr.pp", mit_cr);
  SchreibeDatei(ordner / "lf.pp", mit_lf);
  const std::vector<FeldSatz> lauf = {Spalten("X", 0, 6), Spalten("Y", 8, 14)};
  for (const unsigned threads : kThreads) {
    SCOPED_TRACE(testing::Message() << threads << " thread(s)");
    const Ausgang cr = Verarbeite(ordner, ordner / "cr.pp", threads, lauf);
    EXPECT_EQ(cr.analyse_meldungen, std::vector<Meldung>{Felder(2)});
    EXPECT_EQ(cr.lauf, Ergebnis(LaufStatus::Fertig, kPunkte, 1, kOhneZahl));
    EXPECT_EQ(cr.lauf_meldungen, std::vector<Meldung>{Ungueltig(1, kOhneZahl)});
    EXPECT_TRUE(
        Gleich(cr.bl, Mal(kOhneZahl - 1, kPunkt) + "* *\n" + Mal(kPunkte - kOhneZahl, kPunkt)));
    // The trace log takes the first 1000 points, counting lines from 0.
    EXPECT_NE(cr.lauf_log.find("\nGK-Zeile=999 xwert=3500000 ywert=5500000\n"), std::string::npos);
    EXPECT_EQ(cr.lauf_log.find("GK-Zeile=1000 "), std::string::npos);
    EXPECT_NE(cr.lauf_log.find("\n… " + std::to_string(kPunkte - 1000) +
                               " weitere Punkte nicht protokolliert\n"),
              std::string::npos);
    ErwarteGleich(cr, Verarbeite(ordner, ordner / "lf.pp", threads, lauf));
  }
}

TEST(Eingaben, ByteOrderMarkAtTheStartChangesNothing) {
  const std::string lang = Mal(60000, "1001 3500000 5500000\n");
  const struct {
    const char* name;
    std::string ohne;
  } faelle[] = {
      {"data in the first line", "1001 3500000 5500000\n1002 3456789 5567890\n"},
      {"comment first, CR LF", "# Nr Rechtswert Hochwert\r\n1001 3500000 5500000\r\n"},
      {"nothing behind it", ""},
      {"Ctrl-Z behind it", "\x1a" "1001 3500000 5500000\n"},
      {"file of more than a read block", lang},
  };
  TempOrdner ordner;
  const std::vector<FeldSatz> lauf = {Spalten("X", 5, 11), Spalten("Y", 13, 19)};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    SchreibeDatei(ordner / "mit.pp", "\xEF\xBB\xBF" + f.ohne);
    SchreibeDatei(ordner / "ohne.pp", f.ohne);
    for (const unsigned threads : kThreads) {
      SCOPED_TRACE(testing::Message() << threads << " thread(s)");
      const Ausgang mit = Verarbeite(ordner, ordner / "mit.pp", threads, lauf);
      ErwarteGleich(mit, Verarbeite(ordner, ordner / "ohne.pp", threads, lauf));
      if (!f.ohne.empty() && f.ohne[0] == '1') {
        ASSERT_FALSE(mit.tabelle.empty());
        EXPECT_EQ(mit.tabelle[0], Feld("1001", 0, 3));
      }
    }
  }
}

TEST(Eingaben, CtrlZEndsTheTextAndTextBehindItIsReportedWithTheLine) {
  const std::string gut = "1001 3500000 5500000\n";
  const std::string schlecht = "xxxxxxxxxxxxxxxxxxxx\n";
  // With two threads, the second one reads from the first line start
  // behind the middle of the file: here right at the Ctrl-Z.
  std::string am_teilanfang = Mal(40000, gut);
  const std::size_t teilanfang = am_teilanfang.size();
  am_teilanfang += "\x1a" + Mal(40000, schlecht);
  am_teilanfang.resize(2 * teilanfang - 1);
  ASSERT_EQ(am_teilanfang.find('\n', am_teilanfang.size() / 2) + 1, teilanfang);
  // Here the Ctrl-Z ends a line without LF far inside the second part.
  const std::string im_zweiten_teil =
      Mal(60000, gut) + "1002 3456789 5567890\x1a" + Mal(10000, schlecht);
  ASSERT_GT(im_zweiten_teil.find('\x1a'), im_zweiten_teil.size() / 2 + 100000);
  const std::string zufall = Zufallsbytes(300000, 1);
  const struct {
    const char* name;
    std::string inhalt;
    std::int64_t zeile;  // where the Ctrl-Z stands; 0: nothing to report
  } faelle[] = {
      {"random bytes", zufall, LiesSchlicht(zufall).strg_z_zeile},
      {"inside a data line, unreadable lines behind",
       Mal(20000, gut) + "1002 34\x1a" "56789 5567890\n" + Mal(100000, schlecht), 20001},
      {"first byte that the second thread reads", am_teilanfang, 40001},
      {"end of a line without LF in the second thread's part", im_zweiten_teil, 60001},
      {"behind CR LF line ends", Mal(3, "1001 3500000 5500000\r\n") + "\x1a" "1\r\n", 4},
      {"behind CR line ends", Mal(3, "1001 3500000 5500000\r") + "\x1a" "1\r", 4},
      {"behind CR line ends, an LF only behind it",
       Mal(3, "1001 3500000 5500000\r") + "\x1a" "1\n", 4},
      // What old editors put behind the end of a text says nothing.
      {"only blanks, tabs, line ends and Ctrl-Z behind it",
       Mal(3, gut) + "\x1a \t\r\n\x1a\n\x1a", 0},
  };
  TempOrdner ordner;
  const std::vector<FeldSatz> lauf = {Spalten("X", 5, 11), Spalten("Y", 13, 19)};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    const std::size_t strg_z = f.inhalt.find('\x1a');
    ASSERT_NE(strg_z, std::string::npos);
    SchreibeDatei(ordner / "ganz.pp", f.inhalt);
    SchreibeDatei(ordner / "vorne.pp", f.inhalt.substr(0, strg_z));
    for (const unsigned threads : kThreads) {
      SCOPED_TRACE(testing::Message() << threads << " thread(s)");
      const Ausgang ganz = Verarbeite(ordner, ordner / "ganz.pp", threads, lauf);
      // The file up to its Ctrl-Z, and the report: first in the analysis,
      // after that of long lines in the run.
      Ausgang soll = Verarbeite(ordner, ordner / "vorne.pp", threads, lauf);
      if (f.zeile > 0) {
        soll.analyse_meldungen.insert(soll.analyse_meldungen.begin(), Dateiende(f.zeile));
        soll.lauf.strg_z_zeile = f.zeile;
        soll.lauf_meldungen.insert(
            soll.lauf_meldungen.begin() + (soll.lauf.lange_zeilen > 0 ? 1 : 0),
            Dateiende(f.zeile));
      }
      ErwarteGleich(ganz, soll);
      if (f.inhalt[0] == '1') {
        EXPECT_EQ(ganz.analyse, AnalyseErgebnis::Abgeschlossen);
      }
    }
  }
}

// --- Paths that name no file ------------------------------------------------------

using KeineDatei = EngineTest;

#if !defined(_WIN32)
// Runs `arbeit`; should it still wait after 5 s (for a writer of the pipe
// `rohr`, say), the pipe gets a writer so that the test can end.
template <class Arbeit>
auto OhneWarten(const std::string& rohr, Arbeit arbeit) {
  auto ergebnis = std::async(std::launch::async, arbeit);
  if (ergebnis.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "still waiting after 5 s";
    const int fd = open(rohr.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }
  return ergebnis.get();
}

TEST_F(KeineDatei, PipeSocketFolderAndReadErrorAreRefusedLikeAMissingFile) {
  const std::string rohr = ordner_ / "rohr.pp";
  ASSERT_EQ(mkfifo(rohr.c_str(), 0600), 0);
  const std::string steckdose = ordner_ / "s.pp";
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  ASSERT_LT(steckdose.size(), sizeof adresse.sun_path);
  steckdose.copy(adresse.sun_path, steckdose.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
  const std::string ordner = ordner_ / "ordner.pp";
  fs::create_directory(ordner);

  const struct {
    const char* name;
    std::string gk;
    std::string grund;
    LaufStatus lauf;  // the run opens a file that it cannot read through
  } faelle[] = {
      {"pipe", rohr, "", LaufStatus::GkNichtGeoeffnet},
      {"socket", steckdose, "", LaufStatus::GkNichtGeoeffnet},
      {"folder", ordner, Fehlergrund(EISDIR), LaufStatus::GkNichtGeoeffnet},
      // Reading /proc/self/mem from its start fails with an I/O error.
      {"read error", "/proc/self/mem", Fehlergrund(EIO), LaufStatus::Lesefehler},
  };
  const bool mit_proc = test::MitProc();
  const std::string bl = ordner_ / "punkte.bl";
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    if (f.lauf == LaufStatus::Lesefehler && !mit_proc) continue;
    const Meldung lauf_meldung =
        f.lauf == LaufStatus::Lesefehler
            ? Meldung{"Die GK-Datei konnte nicht vollständig gelesen werden!\nGK-Datei: " +
                          f.gk + "\n(" + f.grund + ")",
                      "Lesefehler", Symbol::Fehler}
            : GkNichtEroeffnet(f.gk, f.grund);
    for (const unsigned threads : kThreads) {
      engine_.setze_threads(threads);
      engine_.tabelle().ersetze(AlteTabelle(), ordner_ / "alt.pp");
      reporter_.meldungen.clear();
      EXPECT_EQ(OhneWarten(rohr, [&] { return engine_.analysiere(f.gk); }),
                AnalyseErgebnis::NichtGeoeffnet);
      EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{GkNichtEroeffnet(f.gk, f.grund)});
      EXPECT_EQ(engine_.tabelle().feld_liste(), AlteTabelle());
      NeuerLog();

      // Without a completed analysis the run refuses the file before it
      // opens it.
      reporter_.meldungen.clear();
      SchreibeDatei(bl, "alt\n");
      const auto starte = [&] {
        return OhneWarten(rohr,
                          [&] { return engine_.starte(f.gk, LaufZiel{bl, nullptr, RouteNachName("WGS84")}); });
      };
      EXPECT_EQ(starte(), Ergebnis(LaufStatus::AnalyseFehlt));
      EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{AnalyseFehlt(f.gk)});
      EXPECT_EQ(NeuerLog(), "");

      // With a table of that file, it tries, and fails.
      engine_.tabelle().ersetze(AlteTabelle(), f.gk);
      reporter_.meldungen.clear();
      EXPECT_EQ(starte(), Ergebnis(f.lauf));
      EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{lauf_meldung});
      EXPECT_EQ(NeuerLog().find("m_sBL=") != std::string::npos, f.lauf == LaufStatus::Lesefehler)
          << "the run names its BL file only once the GK file is open";
      EXPECT_EQ(LiesDatei(bl), "alt\n");
      EXPECT_EQ(Reste(ordner_.pfad()), std::vector<std::string>{});
      ErwarteGutenGang(engine_, reporter_, ordner_);
    }
  }
  close(sock);
}

// Reports like Protokollant, and cancels after `bis_abbruch` progress reports.
class Abbrecher : public Protokollant {
 public:
  bool weiter(const Fortschritt&) override { return --bis_abbruch > 0; }
  int bis_abbruch = 0;
};

// Whether an expectation failed after the first `vorher` results of the test.
bool NeuerFehler(int vorher) {
  const testing::TestResult& ergebnis =
      *testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = vorher; i < ergebnis.total_part_count(); ++i)
    if (ergebnis.GetTestPartResult(i).failed()) return true;
  return false;
}

// Runs `arbeit` in a child process, which it must leave without a failed
// expectation; SIGALRM (signal 14) ends it after `sekunden`, should it never
// come back.
template <class Arbeit>
void OhneHaengen(unsigned sekunden, Arbeit arbeit) {
  EXPECT_EXIT(
      {
        const int vorher =
            testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        alarm(sekunden);
        arbeit();
        std::exit(NeuerFehler(vorher) ? 1 : 0);
      },
      testing::ExitedWithCode(0), "")
      << "(signal 14: still at work after " << sekunden << " s)";
}

// /dev/zero is one line that never ends: the analysis and the run must ask
// whether to go on while they read it, and then leave table and BL file as
// they were.
TEST(Eingaben, EndlessDeviceCanBeCancelledAndTheBlFileStays) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  TempOrdner ordner;
  const auto analyse = [&] {
    Abbrecher reporter;
    Engine engine(reporter);
    engine.setze_threads(2);
    engine.tabelle().ersetze(AlteTabelle(), ordner / "alt.pp");
    reporter.bis_abbruch = 3;
    EXPECT_EQ(engine.analysiere("/dev/zero"), AnalyseErgebnis::Benutzerabbruch);
    ASSERT_EQ(reporter.meldungen.size(), 1u);
    EXPECT_EQ(reporter.meldungen[0].titel, "Abbruch");
    EXPECT_EQ(engine.tabelle().feld_liste(), AlteTabelle());
    reporter.bis_abbruch = 1 << 30;
    ErwarteGutenGang(engine, reporter, ordner);
  };
  const auto lauf = [&] {
    Abbrecher reporter;
    Engine engine(reporter);
    engine.setze_threads(2);
    engine.tabelle().ersetze(AlteTabelle(), "/dev/zero");
    const std::string bl = ordner / "punkte.bl";
    SchreibeDatei(bl, "alt\n");
    reporter.bis_abbruch = 3;
    EXPECT_EQ(engine.starte("/dev/zero", LaufZiel{bl, nullptr, RouteNachName("WGS84")}).status,
              LaufStatus::Abgebrochen);
    ASSERT_EQ(reporter.meldungen.size(), 1u);
    EXPECT_NE(reporter.meldungen[0].text.find("Die BL-Datei bleibt unverändert."),
              std::string::npos)
        << reporter.meldungen[0].text;
    EXPECT_EQ(LiesDatei(bl), "alt\n");
    EXPECT_EQ(Reste(ordner.pfad()), std::vector<std::string>{});
    reporter.bis_abbruch = 1 << 30;
    ErwarteGutenGang(engine, reporter, ordner);
  };
  {
    SCOPED_TRACE("analysis");
    OhneHaengen(10, analyse);
  }
  {
    SCOPED_TRACE("run");
    OhneHaengen(10, lauf);
  }
}
#endif

// --- The GK file changes between the analysis and the run ---------------------------

using Zwischendurch = EngineTest;

TEST_F(Zwischendurch, GkFileGoneOrReplacedBeforeTheRun) {
  const std::string kuerzer = "1001  3500000.000\n1002  3456789.123  5567890.456\n";
  const struct {
    const char* name;
    std::optional<std::string> neu;  // none: removed
    bool umbenannt;                  // a new file takes the name, else written in place
    LaufErgebnis lauf;
    std::string bl;
    std::vector<Meldung> meldungen;
  } faelle[] = {
      {"removed", std::nullopt, false, Ergebnis(LaufStatus::GkNichtGeoeffnet), "alt\n",
       {GkNichtEroeffnet(ordner_ / "punkte.pp", Fehlergrund(ENOENT))}},
      {"replaced by a shorter file", kuerzer, true, Ergebnis(LaufStatus::Fertig, 2, 1, 1),
       "* *\n8.393153 50.245505\n", {Ungueltig(1, 1)}},
      {"cut short in place", kuerzer, false, Ergebnis(LaufStatus::Fertig, 2, 1, 1),
       "* *\n8.393153 50.245505\n", {Ungueltig(1, 1)}},
      {"emptied", "", false, Ergebnis(LaufStatus::Fertig, 0), "", {}},
  };
  const std::string gk = ordner_ / "punkte.pp";
  const std::string bl = ordner_ / "punkte.bl";
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    for (const unsigned threads : kThreads) {
      engine_.setze_threads(threads);
      SchreibeDatei(gk, "# Nr  Rechtswert   Hochwert\n" + std::string(kGut) + kGut);
      ASSERT_EQ(engine_.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
      ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert));
      ASSERT_TRUE(engine_.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert));
      if (!f.neu) {
        fs::remove(gk);
      } else if (f.umbenannt) {
        SchreibeDatei(ordner_ / "neu.pp", *f.neu);
        fs::rename(ordner_ / "neu.pp", gk);
      } else {
        SchreibeDatei(gk, *f.neu);
      }
      SchreibeDatei(bl, "alt\n");
      reporter_.meldungen.clear();
      EXPECT_EQ(engine_.starte(gk, LaufZiel{bl, nullptr, RouteNachName("WGS84")}), f.lauf);
      EXPECT_EQ(reporter_.meldungen, f.meldungen);
      EXPECT_EQ(LiesDatei(bl), f.bl);
      ErwarteGutenGang(engine_, reporter_, ordner_);
    }
  }
}

// --- BL paths that are no plain file --------------------------------------------------

using BlPfad = EngineTest;

#if !defined(_WIN32)
TEST_F(BlPfad, DeviceIsWrittenDirectlyAndStaysADevice) {
  if (!fs::is_character_file("/dev/null")) GTEST_SKIP() << "no /dev/null";
  const std::string gk = ordner_ / "punkte.pp";
  SchreibeDatei(gk, kGut);
  engine_.tabelle().ersetze({Spalten("X", 6, 16), Spalten("Y", 19, 29)}, gk);
  EXPECT_EQ(engine_.starte(gk, LaufZiel{"/dev/null", nullptr, RouteNachName("WGS84")}),
            Ergebnis(LaufStatus::Fertig, 2));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(Reste("/dev"), std::vector<std::string>{});
  EXPECT_TRUE(reporter_.meldungen.empty());
  ErwarteGutenGang(engine_, reporter_, ordner_);
}

TEST_F(BlPfad, LinksLeadToTheFileThatARunReplacesOnlyWhenItCompletes) {
  const std::string gk = ordner_ / "punkte.pp";
  SchreibeDatei(gk, kGut);
  fs::create_directory(ordner_.pfad() / "ziele");
  const fs::path ziel = ordner_.pfad() / "ziele" / "ziel.bl";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> verweise;  // link, what it names
    bool ziel_da;
  } faelle[] = {
      {"relative link", {{"verweis.bl", "ziele/ziel.bl"}}, true},
      {"link to a link", {{"verweis.bl", "zwischen.bl"}, {"zwischen.bl", ziel.string()}}, true},
      {"link to a file not yet there", {{"verweis.bl", "ziele/ziel.bl"}}, false},
  };
  const bool mit_proc = test::MitProc();
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    for (const auto& [verweis, auf] : f.verweise) fs::create_symlink(auf, ordner_.pfad() / verweis);
    const std::string bl = ordner_ / "verweis.bl";
    if (f.ziel_da) SchreibeDatei(ziel, "alt\n");

    engine_.tabelle().ersetze({Spalten("X", 6, 16), Spalten("Y", 19, 29)}, gk);
    EXPECT_EQ(engine_.starte(gk, LaufZiel{bl, nullptr, RouteNachName("WGS84")}),
              Ergebnis(LaufStatus::Fertig, 2));
    EXPECT_EQ(LiesDatei(ziel), "8.998957 49.636715\n8.393153 50.245505\n");
    EXPECT_TRUE(fs::is_symlink(bl));

    if (mit_proc) {
      // Reading /proc/self/mem from its start fails: the run does not complete.
      engine_.tabelle().ersetze({Spalten("X", 6, 16), Spalten("Y", 19, 29)}, "/proc/self/mem");
      SchreibeDatei(ziel, "alt\n");
      EXPECT_EQ(engine_.starte("/proc/self/mem",
                               LaufZiel{bl, nullptr, RouteNachName("WGS84")}).status,
                LaufStatus::Lesefehler);
      EXPECT_EQ(LiesDatei(ziel), "alt\n");
      EXPECT_TRUE(fs::is_symlink(bl));
    }
    EXPECT_EQ(Reste(ordner_.pfad()), std::vector<std::string>{});
    EXPECT_EQ(Reste(ordner_.pfad() / "ziele"), std::vector<std::string>{});
    for (const auto& [verweis, auf] : f.verweise) fs::remove(ordner_.pfad() / verweis);
    fs::remove(ziel);
  }
  ErwarteGutenGang(engine_, reporter_, ordner_);
}
#endif

TEST_F(BlPfad, FileWithALongNameIsWrittenAndReplaced) {
  // File names of up to 255 bytes are allowed on the usual file systems.
  const std::string gk = ordner_ / "punkte.pp";
  SchreibeDatei(gk, kGut);
  for (const std::size_t laenge : {std::size_t{240}, std::size_t{255}}) {
    SCOPED_TRACE(testing::Message() << "name of " << laenge << " bytes");
    const std::string bl = ordner_ / (std::string(laenge - 3, 'b') + ".bl");
    for (const bool vorhanden : {false, true}) {
      SCOPED_TRACE(vorhanden ? "BL file there" : "no BL file yet");
      if (vorhanden) {
        SchreibeDatei(bl, "alt\n");
        ASSERT_EQ(LiesDatei(bl), "alt\n");
      }
      engine_.tabelle().ersetze({Spalten("X", 6, 16), Spalten("Y", 19, 29)}, gk);
      reporter_.meldungen.clear();
      EXPECT_EQ(engine_.starte(gk, LaufZiel{bl, nullptr, RouteNachName("WGS84")}),
                Ergebnis(LaufStatus::Fertig, 2));
      EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{});
      EXPECT_EQ(LiesDatei(bl), "8.998957 49.636715\n8.393153 50.245505\n");
    }
  }
  ErwarteGutenGang(engine_, reporter_, ordner_);
}

}  // namespace
}  // namespace zekomat
