// Bad input: GK files that hold what no GK file should (random bytes, NUL
// bytes, a line of megabytes, only CR line ends, a byte order mark, too many
// or too wide fields, a Ctrl-Z), paths that name no file, GK files that
// change between the analysis and the run, and BL paths that are no plain
// file. Every analysis and run ends, with its result or with a message that
// says what is wrong; a BL file that exists is replaced only by a completed
// run; and the same engine then analyses and converts a good file as ever.
// The analysis reads a file in sections side by side when it has more than one
// thread, so the cases whose outcome could depend on it run with one and two.
#include <chrono>
#include <cstdint>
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
#include "file/engine.h"
#include "file/formatiere.h"
#include "testhilfe.h"

using namespace std::string_literals;

namespace zekomat {
namespace {

namespace fs = std::filesystem;

using test::EngineTest;
using test::LiesDatei;
using test::Protokollant;
using test::SchreibeDatei;
using test::TempOrdner;

constexpr unsigned kThreads[] = {1, 2};
constexpr std::size_t kMiB = 1 << 20;

// --- Messages and results --------------------------------------------------------

Meldung Felder(int anzahl) {
  return {Formatiere("Die Punkteatei besteht aus %d Felder.", anzahl), "Ergebnis der Analyse",
          Symbol::Information};
}

Meldung KeinTrennzeichen(int feld, int von, int bis, int zeile) {
  return {Formatiere("Nach Feld%d von %d bis %d  steht in Zeile %d kein "
                     "Trennzeichen!\nAbbruch erfolgt!",
                     feld, von, bis, zeile),
          "Kein Trennzeichen", Symbol::Fehler};
}

Meldung Ueberlauf(int feld) {
  return {Formatiere("Größe des Feldes %d überschreitet die maximale Länge von 50!", feld),
          "Überlauf", Symbol::Fehler};
}

Meldung Ungueltig(int anzahl, int erste) {
  return {Formatiere("Zeilen ohne gültige Koordinaten: %d (erste: Zeile %d).\nSie sind "
                     "in der BL-Datei mit * markiert.",
                     anzahl, erste),
          "Umrechnung", Symbol::Warnung};
}

const Meldung kZuweisungFehlt = {
    "Bitte zuerst Rechtswert (X) und Hochwert (Y) je einem Feld zuweisen!", "Zuweisung fehlt",
    Symbol::Fehler};

LaufErgebnis Ergebnis(LaufStatus status, std::int64_t daten = 0, std::int64_t ungueltig = 0,
                      std::int64_t erste = 0) {
  LaufErgebnis e;
  e.status = status;
  e.datenzeilen = daten;
  e.ungueltige_zeilen = ungueltig;
  e.erste_ungueltige = erste;
  return e;
}

// A record as the analysis makes it, and one with a label for the run.
FeldSatz Feld(const std::string& text, int amin, int emax) {
  return {"", text, amin, emax, emax + 1, 0};
}
FeldSatz Spalten(const std::string& format, int amin, int emax) {
  return {format, "", amin, emax, emax + 1, 0};
}

// The table that a stopped analysis must leave as it was.
std::vector<FeldSatz> AlteTabelle() {
  return {{"X", "alt", 0, 6, 7, 0}, {"Y", "alt", 13, 19, 20, 0}};
}

// The BL line of one point on WGS84.
std::string BlZeile(const std::string& rechtswert, const std::string& hochwert) {
  Gradtext breite, laenge;
  EXPECT_TRUE(Umrechnung(rechtswert, hochwert, &kWGS84, breite, laenge));
  return std::string(laenge.sicht()) + " " + std::string(breite.sicht()) + "\n";
}

const char kPunkt[] = "8.998957 49.636715\n";  // 3500000 5500000 on WGS84

std::string Mal(int n, const std::string& text) {
  std::string aus;
  aus.reserve(text.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) aus += text;
  return aus;
}

// Whether two long texts are equal; if not, where they first differ.
testing::AssertionResult Gleich(std::string_view ist, std::string_view soll) {
  if (ist == soll) return testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < ist.size() && i < soll.size() && ist[i] == soll[i]) ++i;
  const std::size_t von = i < 30 ? 0 : i - 30;
  return testing::AssertionFailure()
         << "sizes " << ist.size() << " and " << soll.size() << ", first difference at byte "
         << i << ": \"" << Sichtbar(std::string(ist.substr(von, 60))) << "\" vs \""
         << Sichtbar(std::string(soll.substr(von, 60))) << "\"";
}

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
  EXPECT_TRUE(engine.tabelle().setze_format(1, "X"));
  EXPECT_TRUE(engine.tabelle().setze_format(2, "Y"));
  EXPECT_EQ(engine.starte(gk, [&] { return LaufZiel{bl, nullptr, &kWGS84}; }),
            Ergebnis(LaufStatus::Fertig, 2));
  EXPECT_EQ(LiesDatei(bl), "8.998957 49.636715\n8.393153 50.245505\n");
  EXPECT_EQ(reporter.meldungen, std::vector<Meldung>{Felder(3)});
  reporter.meldungen.clear();
}

// --- One program run over a file ------------------------------------------------

// What a fresh engine makes of a GK file: its analysis, then a run with a
// given table into a BL file that held "alt\n".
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

  engine.tabelle().ersetze(AlteTabelle());
  a.analyse = engine.analysiere(gk);
  a.analyse_meldungen = reporter.meldungen;
  a.tabelle = engine.tabelle().feld_liste();
  engine.log().flush();
  const std::string log_nach_analyse = LiesDatei(logpfad);
  a.analyse_log = OhnePfade(log_nach_analyse);
  EXPECT_FALSE(a.analyse_meldungen.empty()) << "every analysis ends with a message";
  if (a.analyse != AnalyseErgebnis::Abgeschlossen) {
    EXPECT_EQ(a.tabelle, AlteTabelle());
  }

  reporter.meldungen.clear();
  engine.tabelle().ersetze(lauf_tabelle);
  SchreibeDatei(bl, "alt\n");
  a.lauf = engine.starte(gk, [&] { return LaufZiel{bl, nullptr, &kWGS84}; });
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

// The number of data lines of a GK file, counted the plain way: CR LF reads
// as LF, a Ctrl-Z ends the text, lines come in pieces of at most 500 bytes
// up to and including their LF, and a piece whose text before its first NUL
// begins with "#" or ";" is a comment.
std::int64_t Datenzeilen(const std::string& roh) {
  std::string text;
  for (std::size_t i = 0; i < roh.size() && roh[i] != '\x1a'; ++i)
    if (!(roh[i] == '\r' && i + 1 < roh.size() && roh[i + 1] == '\n')) text += roh[i];
  std::int64_t zeilen = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t laenge = std::min<std::size_t>(500, text.size() - pos);
    const std::size_t lf = text.find('\n', pos);
    if (lf != std::string::npos && lf < pos + laenge) laenge = lf + 1 - pos;
    const char erstes = text[pos];
    if (erstes != '#' && erstes != ';') ++zeilen;
    pos += laenge;
  }
  return zeilen;
}

// --- Contents that are no GK data ------------------------------------------------

TEST(Eingaben, BinaryFilesEndWithAMessageAndEveryDataLineIsMarkedOrConverted) {
  std::string ohne_strg_z = Zufallsbytes(3 * kMiB + 123, 2);
  for (char& c : ohne_strg_z)
    if (c == '\x1a') c = '\x1b';
  const struct {
    const char* name;
    std::string inhalt;
  } faelle[] = {
      {"random bytes", Zufallsbytes(300000, 1)},
      {"random bytes without Ctrl-Z, over several read blocks", ohne_strg_z},
      {"random digits, blanks, tabs, points, CR and LF",
       Zufallsbytes(kMiB + 4567, 3, "0123456789      \t\t..\r\n\n\n-#")},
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
      if (a.analyse == AnalyseErgebnis::Abgebrochen) {
        EXPECT_TRUE(letzte.titel == "Kein Trennzeichen" || letzte.titel == "Überlauf")
            << testing::PrintToString(letzte);
        EXPECT_EQ(letzte.symbol, Symbol::Fehler);
      } else {
        EXPECT_EQ(a.analyse, AnalyseErgebnis::Abgeschlossen);
        EXPECT_EQ(letzte.titel, "Ergebnis der Analyse");
      }
      EXPECT_EQ(a.lauf.status, LaufStatus::Fertig);
      EXPECT_EQ(a.lauf.datenzeilen, Datenzeilen(f.inhalt));
      if (mit_einem) {
        ErwarteGleich(a, *mit_einem);
      } else {
        mit_einem = a;
      }
    }
  }
}

TEST(Eingaben, NulBytesEndTheLineButTheirBytesStayInTheColumns) {
  PruefeFaelle({
      {"bytes behind a NUL at the end of the line are no field",
       Mal(3, "3500000      5500000\0xyz 12 3\n"s), AnalyseErgebnis::Abgeschlossen,
       {Felder(2)}, {Feld("3500000", 0, 6), Feld("5500000", 13, 19)},
       {Spalten("X", 0, 6), Spalten("Y", 13, 19)}, Ergebnis(LaufStatus::Fertig, 3),
       Mal(3, kPunkt), {}},
      // Line 2 ends at its NUL before field 3 for the search, but the bytes
      // behind the NUL fill columns 13 to 21 of the line buffer, and column
      // 20 holds a digit where the separator of field 3 should be.
      {"a NUL before the last field", "1001 3500000 5500000\n1002 3456789\0 5567890\n"s,
       AnalyseErgebnis::Abgebrochen, {KeinTrennzeichen(3, 14, 20, 2)}, AlteTabelle(),
       {Spalten("X", 5, 11), Spalten("Y", 13, 19)}, Ergebnis(LaufStatus::Fertig, 2, 1, 2),
       kPunkt + "* *\n"s, {Ungueltig(1, 2)}},
  });
}

TEST(Eingaben, LineOfTenMegabytesIsReadInPiecesOf500) {
  // 10 MiB are 20971 pieces of 500 bytes and one of 260 bytes and the LF.
  const std::string muster = [] {
    std::string stueck = "3500000      5500000";
    stueck.resize(500, ' ');
    std::string zeile = Mal(20972, stueck);
    zeile.resize(10 * kMiB);
    return zeile + "\n";
  }();
  PruefeFaelle({
      {"every piece holds the same two numbers", muster, AnalyseErgebnis::Abgeschlossen,
       {Felder(2)}, {Feld("3500000", 0, 6), Feld("5500000", 13, 19)},
       {Spalten("X", 0, 6), Spalten("Y", 13, 19)}, Ergebnis(LaufStatus::Fertig, 20972),
       Mal(20972, kPunkt), {}},
      // Field 1 runs over the whole first piece; its separator column 500
      // holds the piece's NUL.
      {"no blank at all", std::string(10 * kMiB, 'x') + "\n", AnalyseErgebnis::Abgebrochen,
       {KeinTrennzeichen(1, 1, 500, 1)}, AlteTabelle(),
       {Spalten("X", 0, 11), Spalten("Y", 13, 24)}, Ergebnis(LaufStatus::Fertig, 20972, 20972, 1),
       Mal(20972, "* *\n"), {Ungueltig(20972, 1)}},
  });
}

// Three lines of `n` characters and an LF: the Rechtswert at the start, the
// Hochwert at the end.
std::string DreiZeilen(int n) {
  std::string zeile = "3500000";
  zeile.resize(static_cast<std::size_t>(n) - 7, ' ');
  return Mal(3, zeile + "5500000\n");
}

TEST(Eingaben, LinesOf499500And501Characters) {
  PruefeFaelle({
      {"499 characters and the LF: one piece", DreiZeilen(499), AnalyseErgebnis::Abgeschlossen,
       {Felder(2)}, {Feld("3500000", 0, 6), Feld("5500000", 492, 498)},
       {Spalten("X", 0, 6), Spalten("Y", 492, 498)}, Ergebnis(LaufStatus::Fertig, 3),
       Mal(3, kPunkt), {}},
      // The LF is a line of its own: an empty data line, whose separator
      // tests find the bytes of the 500 characters before it.
      {"500 characters and the LF", DreiZeilen(500), AnalyseErgebnis::Abgeschlossen,
       {Felder(2)}, {Feld("3500000", 0, 6), Feld("5500000", 493, 499)},
       {Spalten("X", 0, 6), Spalten("Y", 493, 499)}, Ergebnis(LaufStatus::Fertig, 6, 3, 2),
       Mal(3, kPunkt + "* *\n"s), {Ungueltig(3, 2)}},
      // The last digit of the Hochwert and the LF make the second piece.
      {"501 characters and the LF", DreiZeilen(501), AnalyseErgebnis::Abgeschlossen,
       {Felder(2)}, {Feld("3500000", 0, 6), Feld("550000", 494, 499)},
       {Spalten("X", 0, 6), Spalten("Y", 494, 499)}, Ergebnis(LaufStatus::Fertig, 6, 3, 2),
       Mal(3, BlZeile("3500000", "550000") + "* *\n"), {Ungueltig(3, 2)}},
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
  PruefeFaelle({
      // Twenty found: the search ends without a bounds pass for field 21.
      {"20 columns", Spaltenzeilen(20), AnalyseErgebnis::Abgeschlossen, {Felder(20)},
       ZwanzigFelder(), lauf, Ergebnis(LaufStatus::Fertig, 3), Mal(3, kPunkt), {}, 20},
      {"21 columns", Spaltenzeilen(21), AnalyseErgebnis::Abgeschlossen, {Felder(20)},
       ZwanzigFelder(), lauf, Ergebnis(LaufStatus::Fertig, 3), Mal(3, kPunkt), {}, 20},
      {"200 columns", Spaltenzeilen(200), AnalyseErgebnis::Abgeschlossen, {Felder(20)},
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
      // spans columns 3 to 60 over both lines.
      {"numbers that do not line up",
       "1 " + std::string(30, '7') + "\n" + verschoben + std::string(30, '8') + "\n",
       AnalyseErgebnis::Abgebrochen, {Ueberlauf(2)}, AlteTabelle(), {},
       Ergebnis(LaufStatus::ZuweisungFehlt), "alt\n", {kZuweisungFehlt}},
      // Columns are bytes: 26 umlauts in UTF-8 are 52 columns.
      {"26 umlauts", "1 " + umlaute + " 3\n", AnalyseErgebnis::Abgebrochen, {Ueberlauf(2)},
       AlteTabelle(), {}, Ergebnis(LaufStatus::ZuweisungFehlt), "alt\n", {kZuweisungFehlt}},
  });
}

TEST(Eingaben, LoneCrIsACharacterOfTheLine) {
  PruefeFaelle({
      {"two points with CR line ends are one line", "3500000 5500000\r3500000 5500000\r",
       AnalyseErgebnis::Abgeschlossen, {Felder(3)},
       {Feld("3500000", 0, 6), Feld("5500000\r3500000", 8, 22), Feld("5500000\r", 24, 31)},
       {Spalten("X", 0, 6), Spalten("Y", 8, 14)}, Ergebnis(LaufStatus::Fertig, 1), kPunkt, {}},
  });
}

TEST(Eingaben, FileWithOnlyCrLineEndsIsOneLineInPiecesOf500) {
  // 70000 points of 16 bytes; the CR of point 65536 is the last byte of the
  // first read block. A vertical tab is no separator either, and white space
  // in a field text like the CR: the file with vertical tabs in place of the
  // CRs must give the same.
  const std::string mit_cr = Mal(70000, "3500000 5500000\r");
  std::string mit_vt = mit_cr;
  for (char& c : mit_vt)
    if (c == '\r') c = '\v';
  const auto cr_als_vt = [](std::string text) {
    for (char& c : text)
      if (c == '\r') c = '\v';
    return text;
  };
  TempOrdner ordner;
  SchreibeDatei(ordner / "cr.pp", mit_cr);
  SchreibeDatei(ordner / "vt.pp", mit_vt);
  const std::vector<FeldSatz> lauf = {Spalten("X", 0, 6), Spalten("Y", 8, 14)};
  for (const unsigned threads : kThreads) {
    SCOPED_TRACE(testing::Message() << threads << " thread(s)");
    Ausgang cr = Verarbeite(ordner, ordner / "cr.pp", threads, lauf);
    const Ausgang vt = Verarbeite(ordner, ordner / "vt.pp", threads, lauf);
    EXPECT_EQ(cr.lauf.datenzeilen, 70000 * 16 / 500);
    EXPECT_EQ(cr.bl.substr(0, 19), kPunkt);
    EXPECT_NE(cr.lauf_log.find("\nGK-Zeile=2239 "), std::string::npos);
    for (FeldSatz& satz : cr.tabelle) satz.feld = cr_als_vt(satz.feld);
    cr.analyse_log = cr_als_vt(cr.analyse_log);
    cr.lauf_log = cr_als_vt(cr.lauf_log);
    ErwarteGleich(cr, vt);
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

TEST(Eingaben, TextEndsAtTheFirstCtrlZ) {
  const std::string gut = "1001 3500000 5500000\n";
  const std::string schlecht = "xxxxxxxxxxxxxxxxxxxx\n";
  // With two threads, the second one reads from the first line start
  // behind the middle of the file: here right at the Ctrl-Z.
  std::string am_teilanfang = Mal(40000, gut);
  const std::size_t teilanfang = am_teilanfang.size();
  am_teilanfang += "\x1a" + Mal(40000, schlecht);
  am_teilanfang.resize(2 * teilanfang - 1);
  ASSERT_EQ(am_teilanfang.find('\n', am_teilanfang.size() / 2) + 1, teilanfang);
  const struct {
    const char* name;
    std::string inhalt;
  } faelle[] = {
      {"random bytes", Zufallsbytes(300000, 1)},
      {"inside a data line, unreadable lines behind",
       Mal(20000, gut) + "1002 34\x1a" "56789 5567890\n" + Mal(100000, schlecht)},
      {"first byte that the second thread reads", am_teilanfang},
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
      ErwarteGleich(ganz, Verarbeite(ordner, ordner / "vorne.pp", threads, lauf));
      if (f.inhalt[0] == '1') {
        EXPECT_EQ(ganz.analyse_meldungen, std::vector<Meldung>{Felder(3)});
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

  const Meldung lesefehler = {"Die GK-Datei konnte nicht vollständig gelesen werden!",
                              "Lesefehler", Symbol::Fehler};
  const struct {
    const char* name;
    std::string gk;
    LaufStatus lauf;  // the run opens a file that it cannot read through
    Meldung lauf_meldung;
  } faelle[] = {
      {"pipe", rohr, LaufStatus::GkNichtGeoeffnet, NichtEroeffnet()},
      {"socket", steckdose, LaufStatus::GkNichtGeoeffnet, NichtEroeffnet()},
      {"folder", ordner, LaufStatus::GkNichtGeoeffnet, NichtEroeffnet()},
      // Reading /proc/self/mem from its start fails with an I/O error.
      {"read error", "/proc/self/mem", LaufStatus::Lesefehler, lesefehler},
  };
  const bool mit_proc = !LiesDatei("/proc/self/status").empty();
  const std::string bl = ordner_ / "punkte.bl";
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    if (f.lauf == LaufStatus::Lesefehler && !mit_proc) continue;
    for (const unsigned threads : kThreads) {
      engine_.setze_threads(threads);
      engine_.tabelle().ersetze(AlteTabelle());
      reporter_.meldungen.clear();
      EXPECT_EQ(OhneWarten(rohr, [&] { return engine_.analysiere(f.gk); }),
                AnalyseErgebnis::NichtGeoeffnet);
      EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{NichtEroeffnet()});
      EXPECT_EQ(engine_.tabelle().feld_liste(), AlteTabelle());

      reporter_.meldungen.clear();
      SchreibeDatei(bl, "alt\n");
      int austausch = 0;
      EXPECT_EQ(OhneWarten(rohr,
                           [&] {
                             return engine_.starte(f.gk, [&] {
                               ++austausch;
                               return LaufZiel{bl, nullptr, &kWGS84};
                             });
                           }),
                Ergebnis(f.lauf));
      EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{f.lauf_meldung});
      EXPECT_EQ(austausch, f.lauf == LaufStatus::Lesefehler ? 1 : 0);
      EXPECT_EQ(LiesDatei(bl), "alt\n");
      EXPECT_EQ(Reste(ordner_.pfad()), std::vector<std::string>{});
      ErwarteGutenGang(engine_, reporter_, ordner_);
    }
  }
  close(sock);
}
#endif

// Reports like Protokollant, and cancels after `bis_abbruch` progress reports.
class Abbrecher : public Protokollant {
 public:
  bool weiter(const Fortschritt&) override { return --bis_abbruch > 0; }
  int bis_abbruch = 0;
};

TEST(Eingaben, EndlessDeviceCanBeCancelledAndTheBlFileStays) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  TempOrdner ordner;
  Abbrecher reporter;
  Engine engine(reporter);
  engine.setze_threads(2);
  engine.tabelle().ersetze(AlteTabelle());
  reporter.bis_abbruch = 3;
  EXPECT_EQ(engine.analysiere("/dev/zero"), AnalyseErgebnis::Abgebrochen);
  ASSERT_EQ(reporter.meldungen.size(), 1u);
  EXPECT_EQ(reporter.meldungen[0].titel, "Abbruch");
  EXPECT_EQ(engine.tabelle().feld_liste(), AlteTabelle());

  const std::string bl = ordner / "punkte.bl";
  SchreibeDatei(bl, "alt\n");
  reporter.meldungen.clear();
  reporter.bis_abbruch = 3;
  const LaufErgebnis lauf =
      engine.starte("/dev/zero", [&] { return LaufZiel{bl, nullptr, &kWGS84}; });
  EXPECT_EQ(lauf.status, LaufStatus::Abgebrochen);
  ASSERT_EQ(reporter.meldungen.size(), 1u);
  EXPECT_NE(reporter.meldungen[0].text.find("Die BL-Datei bleibt unverändert."), std::string::npos)
      << reporter.meldungen[0].text;
  EXPECT_EQ(LiesDatei(bl), "alt\n");
  EXPECT_EQ(Reste(ordner.pfad()), std::vector<std::string>{});

  reporter.bis_abbruch = 1 << 30;
  ErwarteGutenGang(engine, reporter, ordner);
}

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
       {NichtEroeffnet()}},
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
      ASSERT_TRUE(engine_.tabelle().setze_format(1, "X"));
      ASSERT_TRUE(engine_.tabelle().setze_format(2, "Y"));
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
      EXPECT_EQ(engine_.starte(gk, [&] { return LaufZiel{bl, nullptr, &kWGS84}; }), f.lauf);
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
  engine_.tabelle().ersetze({Spalten("X", 6, 16), Spalten("Y", 19, 29)});
  EXPECT_EQ(engine_.starte(gk, [] { return LaufZiel{"/dev/null", nullptr, &kWGS84}; }),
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
  const bool mit_proc = !LiesDatei("/proc/self/status").empty();
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    for (const auto& [verweis, auf] : f.verweise) fs::create_symlink(auf, ordner_.pfad() / verweis);
    const std::string bl = ordner_ / "verweis.bl";
    if (f.ziel_da) SchreibeDatei(ziel, "alt\n");

    engine_.tabelle().ersetze({Spalten("X", 6, 16), Spalten("Y", 19, 29)});
    EXPECT_EQ(engine_.starte(gk, [&] { return LaufZiel{bl, nullptr, &kWGS84}; }),
              Ergebnis(LaufStatus::Fertig, 2));
    EXPECT_EQ(LiesDatei(ziel), "8.998957 49.636715\n8.393153 50.245505\n");
    EXPECT_TRUE(fs::is_symlink(bl));

    if (mit_proc) {
      // Reading /proc/self/mem from its start fails: the run does not complete.
      SchreibeDatei(ziel, "alt\n");
      EXPECT_EQ(engine_.starte("/proc/self/mem",
                               [&] { return LaufZiel{bl, nullptr, &kWGS84}; }).status,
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
      engine_.tabelle().ersetze({Spalten("X", 6, 16), Spalten("Y", 19, 29)});
      reporter_.meldungen.clear();
      EXPECT_EQ(engine_.starte(gk, [&] { return LaufZiel{bl, nullptr, &kWGS84}; }),
                Ergebnis(LaufStatus::Fertig, 2));
      EXPECT_EQ(reporter_.meldungen, std::vector<Meldung>{});
      EXPECT_EQ(LiesDatei(bl), "8.998957 49.636715\n8.393153 50.245505\n");
    }
  }
  ErwarteGutenGang(engine_, reporter_, ordner_);
}

}  // namespace
}  // namespace zekomat
