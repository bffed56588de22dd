// The engine's column analysis, which reads the file in parts side by side,
// says, finds and traces what the straightforward one says (tests/referenz:
// the same rules, the file read a character at a time, every pass from its
// start on one thread), whatever the number of threads and however the
// fields are to be found.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testhilfe.h"
#include "tests/referenz/referenzanalyse.h"

using namespace std::string_literals;

namespace zekomat::test {
namespace {

// What an analysis said and found, and its trace log.
struct Ausgang {
  AnalyseErgebnis ergebnis;
  std::vector<Meldung> meldungen;
  std::string log;
  std::vector<FeldSatz> tabelle;
  Trennung trennung = Trennung::Spalten;
  std::int64_t kopfzeile = 0;
  std::vector<std::int64_t> vorspann;
  std::optional<Vorschlag> vorschlag;
};

void ErwarteGleich(const Ausgang& engine, const Ausgang& referenz) {
  EXPECT_EQ(engine.ergebnis, referenz.ergebnis);
  EXPECT_EQ(engine.meldungen, referenz.meldungen);
  EXPECT_EQ(engine.log, referenz.log);
  EXPECT_EQ(engine.tabelle, referenz.tabelle);
  EXPECT_EQ(engine.trennung, referenz.trennung);
  EXPECT_EQ(engine.kopfzeile, referenz.kopfzeile);
  EXPECT_EQ(engine.vorspann, referenz.vorspann);
  ASSERT_EQ(engine.vorschlag.has_value(), referenz.vorschlag.has_value());
  if (engine.vorschlag) {
    EXPECT_EQ(engine.vorschlag->rechtswert_feld, referenz.vorschlag->rechtswert_feld);
    EXPECT_EQ(engine.vorschlag->hochwert_feld, referenz.vorschlag->hochwert_feld);
  }
}

Ausgang EngineAnalyse(const Analyseauftrag& auftrag, unsigned threads, const std::string& log) {
  Protokollant reporter;
  Engine engine(reporter);
  engine.setze_threads(threads);
  engine.setze_trennung(auftrag.trennung);
  engine.setze_vorbelegen(auftrag.vorbelegen);
  EXPECT_TRUE(engine.log().oeffne(log));
  Ausgang a;
  a.ergebnis = engine.analysiere(auftrag.gk_pfad);
  engine.log().schliesse();
  a.meldungen = reporter.meldungen;
  a.log = LiesDatei(log);
  if (a.ergebnis == AnalyseErgebnis::Abgeschlossen) {
    a.tabelle = engine.tabelle().feld_liste();
    a.trennung = engine.tabelle().trennung();
    a.kopfzeile = engine.tabelle().kopfzeile();
    a.vorspann = engine.tabelle().vorspann();
  }
  a.vorschlag = engine.vorschlag();
  return a;
}

Ausgang Referenzanalyse(const Analyseauftrag& auftrag, const std::string& log) {
  Protokollant reporter;
  TraceLog trace;
  EXPECT_TRUE(trace.oeffne(log));
  const Analysebefund befund = referenz::Referenzanalyse(auftrag, reporter, trace);
  trace.schliesse();
  Ausgang a;
  a.ergebnis = befund.ergebnis;
  a.meldungen = reporter.meldungen;
  a.log = LiesDatei(log);
  if (befund.ergebnis == AnalyseErgebnis::Abgeschlossen) {
    a.tabelle = befund.saetze;
    a.trennung = befund.trennung;
    a.kopfzeile = befund.kopfzeile;
    a.vorspann = befund.vorspann;
    a.vorschlag = befund.vorschlag;
  }
  return a;
}

// Lines of fixed columns, each with a name of its own (its letters count
// `nummer` from `von` to `bis` in base 26).
std::string Benannte(int von, int bis) {
  std::string text;
  for (int nummer = von; nummer < bis; ++nummer) {
    std::string name;
    for (int rest = nummer; name.size() < 4; rest /= 26) name += static_cast<char>('a' + rest % 26);
    text += name + "  3500000.0 5500000.0  " + name + "\n";
  }
  return text;
}

// GK files that take the analysis down every path: each long enough that
// the parts of up to eight threads (split at line starts near the eighths
// of the file) hold the lines that matter.
std::vector<std::string> Dateien() {
  const std::string punkt = "  1 3500000.0 5500000.0\n";
  const std::string lang(600, '7');
  const std::string einundzwanzig = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\n";
  return {
      // Fixed columns: comments, header, blank lines, a proposal.
      "# Punkte\n\nNr Rechtswert Hochwert\n" + Mal(40, punkt) + "\n;\n" + Mal(40, punkt),
      // A separator inside field 2 in the middle, none behind field 2 later.
      Mal(30, punkt) + "  1 35000 0.0 5500000.0\n" + Mal(30, punkt) + "  1 3 5500000000.0\n" +
          Mal(10, punkt),
      // A field wider than 50 columns; 21 fields.
      Mal(20, "1 " + lang.substr(0, 51) + " 3\n"),
      Mal(30, einundzwanzig),
      // Separated fields: semicolons below a header with decimal commas and
      // an empty first field, tabs, commas in quotes, runs of blanks, more
      // than 20 fields.
      "Nr;Rechtswert;Hochwert\n" + Mal(30, "1;3500000,5;5500000,25\n") + ";3500000;5500000\n" +
          Mal(30, "2;3500000,5;5500000,25\n"),
      Mal(40, "1\t3500000.0\t5500000.0\n"),
      Mal(40, "\"Stein, alt\",3500000.0,5500000.0\n"),
      Mal(20, "1 3500000.0   5500000.0\n") + Mal(20, "12  3500000.0 5500000.0\n"),
      Mal(30, "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22\n"),
      // Neither columns nor a separator read it.
      Mal(20, "1 2 3\n") + Mal(20, "1 2\n") + Mal(20, "1;2\n"),
      // Ctrl-Z with text behind it in a later part, and with blanks only.
      Mal(30, punkt) + "\x1a" + Mal(30, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"),
      Mal(60, punkt) + "\x1a \r\n\x1a",
      // Long lines: a comment, a data line across the middle.
      "#" + lang + "\n" + Mal(30, punkt) + "  1 3500000.0 5500000.0" + std::string(900, ' ') +
          "x\n" + Mal(30, punkt),
      // CR line ends; CR LF line ends with a header; NUL bytes; a byte order mark.
      Mal(60, "  1 3500000.0 5500000.0\r"),
      "RW HW\r\n" + Mal(60, "3500000.0 5500000.0\r\n"),
      Mal(30, punkt) + "  1 3500000.0 55\0000000.0\n"s + Mal(30, punkt),
      "\xEF\xBB\xBF" + Mal(60, "12 3 4\n"),
      // UTF-16 with CR LF: Excel's tabs below a header with umlauts, fixed
      // columns big endian; a lone surrogate in a remark and an odd last byte.
      Utf16("Punkt\tRechtswert\tHochwert\tBemerkung M\xC3\xBChle\r\n" +
            Mal(60, "1\t3500000.0\t5500000.0\tBr\xC3\xBC" "cke\r\n")),
      Utf16(Mal(60, "  1 3500000.0 5500000.0  \xC3\xA4\r\n"), false),
      Utf16(Mal(60, "1;3500000;5500000;x\n")) + Einheiten({0xD800, '\n'}).substr(2) + "7",
      // Cells in quotes over several lines, in the header, in the first
      // data record and below, between stretches without quotes where the
      // parts may begin; a quote that never closes.
      "\"Spalte\neins\";RW;\"HW\n(m)\"\n\"A\n1\";3500000;5500000\n" +
          Mal(200, "2;3500000;5500000;eine\n") + Mal(20, "3;3500000;5500000;\"zwei\nZeilen\"\n") +
          Mal(200, "4;3500000;5500000;eine\n") + "5;3500000;5500000;\"offen\n" +
          Mal(10, "6;3500000;5500000;x\n"),
      // 768 KB of lines that differ in more than their digits: more line
      // patterns than one part of the file has room for, fewer than each
      // of eight; a separator inside field 2 and one inside field 4 far
      // down.
      Benannte(0, 12000) + "zzzz  35000 0.0 5500000.0  zzzz\n" + Benannte(12000, 18000) +
          "zzzz  3500000.0 5500000.0  zz zz\n" + Benannte(18000, 24000),
      // Lines with more fields than the header before a cell that never
      // closes, inside it and behind it.
      "Nr;RW;HW\n" + Mal(30, "1;3500000;5500000\n") + Mal(5, "7;3500000;5500000;1\n") +
          "5;3500000;5500000;\"offen\n" + Mal(60, "7;3500000;5500000;1\n") +
          Mal(30, "1;3500000;5500000\n"),
      // Nothing to find: empty, comments only, a header only.
      "",
      "# nur\n; Kommentare\n\n",
      "Rechtswert Hochwert\n",
  };
}

TEST(Referenzanalyse, EngineSaysAndFindsWhatTheStraightforwardAnalysisDoes) {
  TempOrdner ordner;
  const std::string gk = ordner / "punkte.pp";
  const std::optional<Trennung> arten[] = {std::nullopt,         Trennung::Spalten,
                                           Trennung::Tabulator,  Trennung::Semikolon,
                                           Trennung::Komma,      Trennung::Leerzeichen,
                                           Trennung::JedesKomma};
  for (const std::string& inhalt : Dateien()) {
    SchreibeDatei(gk, inhalt);
    for (const std::optional<Trennung>& trennung : arten) {
      const Analyseauftrag auftrag{gk, trennung, true};
      const Ausgang referenz = Referenzanalyse(auftrag, ordner / "referenz.txt");
      for (const unsigned threads : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(Sichtbar(inhalt.substr(0, 80)) + " / trennung " +
                     (trennung ? std::to_string(static_cast<int>(*trennung)) : "-") + " / " +
                     std::to_string(threads) + " threads");
        ErwarteGleich(EngineAnalyse(auftrag, threads, ordner / "engine.txt"), referenz);
      }
    }
  }
}

}  // namespace
}  // namespace zekomat::test
