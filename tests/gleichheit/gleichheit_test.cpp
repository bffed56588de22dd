// The engine's BL file, written through its fast reading, parsing,
// formatting and threads, equals byte for byte that of the straightforward
// run (getc, strtod and "%.6f"): on a large generated file of clean points,
// on a smaller one that mixes in what real GK files hold besides them, and
// on the same points in separated fields, which give what columns give.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>

#include "bench/punktdatei.h"
#include "engine/engine.h"
#include "tests/referenz/referenzlauf.h"

namespace zekomat {
namespace {

class Schweigen : public Reporter {
 public:
  void melde(const Meldung&) override {}
};

std::string Inhalt(const std::string& pfad) {
  std::ifstream datei(pfad, std::ios::binary);
  return {std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>()};
}

long long ZaehleSterne(const std::string& bl) {
  long long sterne = 0;
  for (std::size_t pos = 0; (pos = bl.find("* *\n", pos)) != std::string::npos; pos += 4)
    sterne += pos == 0 || bl[pos - 1] == '\n';
  return sterne;
}

// A new folder below the temporary one, removed at the end of the test.
class Gleichheit : public ::testing::Test {
 protected:
  void SetUp() override {
    ordner_ = std::filesystem::temp_directory_path() /
              ("zekomat-gleichheit-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(ordner_);
  }
  void TearDown() override { std::filesystem::remove_all(ordner_); }
  std::string pfad(const char* name) const { return (ordner_ / name).string(); }

  // What the GK file holds: its data lines, and of them the ones longer
  // than 499 characters; how the analysis must find its fields, and its
  // header line (0: none).
  struct Erwartung {
    std::int64_t datenzeilen = 0;
    std::int64_t lange_zeilen = 0;
    Trennung trennung = Trennung::Spalten;
    std::int64_t kopfzeile = 0;
  };

  // For every thread count, the engine analyses `gk`, takes field 2 as
  // Rechtswert and field 3 as Hochwert, and converts onto every ellipsoid:
  // each BL file must be the straightforward run's. They stay in `bl_`.
  void pruefe(const std::string& gk, const Erwartung& erwartung,
              std::initializer_list<unsigned> thread_zahlen) {
    const Route* const routen[] = {RouteNachName("WGS84"), RouteNachName("GRS80"),
                                   RouteNachName("Bessel")};
    std::array<std::string, 3>& erwartet = bl_;  // with the fields of the first analysis
    erwartet = {};
    Schweigen schweigen;
    Engine engine(schweigen);
    for (const unsigned threads : thread_zahlen) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      engine.setze_threads(threads);
      ASSERT_EQ(engine.analysiere(gk), AnalyseErgebnis::Abgeschlossen);
      ASSERT_EQ(engine.tabelle().trennung(), erwartung.trennung);
      ASSERT_EQ(engine.tabelle().kopfzeile(), erwartung.kopfzeile);
      ASSERT_GE(engine.tabelle().feld_anzahl(), 3);
      engine.tabelle().setze_kennzeichen(1, Kennzeichen::Rechtswert);
      engine.tabelle().setze_kennzeichen(2, Kennzeichen::Hochwert);
      for (std::size_t e = 0; e < 3; ++e) {
        SCOPED_TRACE(e == 0 ? "WGS84" : e == 1 ? "GRS80" : "Bessel");
        if (erwartet[e].empty()) {
          const std::string referenz = pfad("referenz.bl");
          ASSERT_TRUE(referenz::Referenzlauf(gk, engine.tabelle(), 1, 2, routen[e]->ellipsoid,
                                             referenz));
          erwartet[e] = Inhalt(referenz);
        }
        const std::string bl = pfad("engine.bl");
        const LaufErgebnis ergebnis =
            engine.starte(gk, LaufZiel{bl, nullptr, routen[e]});
        EXPECT_EQ(ergebnis.status, LaufStatus::Fertig);
        EXPECT_EQ(ergebnis.datenzeilen, erwartung.datenzeilen);
        EXPECT_EQ(ergebnis.ungueltige_zeilen, ZaehleSterne(erwartet[e]));
        EXPECT_EQ(ergebnis.lange_zeilen, erwartung.lange_zeilen);
        EXPECT_TRUE(Inhalt(bl) == erwartet[e]) << "the BL file differs from the straightforward run's";
      }
    }
  }

  // The BL files of the last check: WGS84, GRS80, Bessel.
  std::array<std::string, 3> bl_;

 private:
  std::filesystem::path ordner_;
};

TEST_F(Gleichheit, EngineWritesWhatTheStraightforwardRunWrites) {
  const std::string gk = pfad("punkte.pp");
  ASSERT_TRUE(bench::SchreibePunktdatei(gk, 300000));
  pruefe(gk, {300000, 0}, {1, 2, 5});
}

// The same points as a semicolon file with decimal commas below a header
// line, and as a comma file whose quoted point numbers hold a comma: the
// analysis tells the separator by itself, and every BL file is the one of
// the points in columns.
TEST_F(Gleichheit, SeparatedFieldsGiveWhatColumnsGive) {
  constexpr int kPunkte = 4000;
  const std::string spalten = pfad("punkte.pp");
  ASSERT_TRUE(bench::SchreibePunktdatei(spalten, kPunkte));
  pruefe(spalten, {kPunkte, 0}, {1});
  const std::array<std::string, 3> aus_spalten = bl_;

  struct Fall {
    const char* name;
    bench::Punktformat format;
    Trennung trennung;
    std::int64_t kopfzeile;
  };
  for (const Fall& fall : {Fall{"punkte.csv", bench::Punktformat::Semikolon, Trennung::Semikolon, 1},
                           Fall{"punkte.txt", bench::Punktformat::Komma, Trennung::Komma, 0}}) {
    SCOPED_TRACE(fall.name);
    const std::string gk = pfad(fall.name);
    ASSERT_TRUE(bench::SchreibePunktdatei(gk, kPunkte, fall.format));
    pruefe(gk, {kPunkte, 0, fall.trennung, fall.kopfzeile}, {1, 2, 5});
    EXPECT_TRUE(bl_ == aus_spalten) << "the BL files differ from those of the points in columns";
  }
}

// A GK file of right-aligned fields (point number, Rechtswert, Hochwert,
// height) whose points come in every form a coordinate text takes, between
// comment lines, blank lines and lines longer than 499 characters; some
// lines end in CR LF, the last in no line end at all.
class Mischdatei {
 public:
  explicit Mischdatei(int punkte) {
    for (int nr = 1; nr <= punkte; ++nr) {
      zwischenzeilen();
      punktzeile(nr);
      ende(nr == punkte ? "" : Zufall(4) == 0 ? "\r\n" : "\n");
    }
  }
  const std::string& text() const { return text_; }
  std::int64_t datenzeilen() const { return datenzeilen_; }
  std::int64_t lange_zeilen() const { return lange_zeilen_; }

 private:
  std::uint64_t Zufall(std::uint64_t anzahl) { return erzeuger_() % anzahl; }

  // A coordinate in millimetres as one of the texts a field may hold, valid
  // or not.
  std::string schreibweise(std::int64_t millimeter) {
    char text[40];
    const long long m = millimeter / 1000;
    const long long mm = millimeter % 1000;
    switch (Zufall(16)) {
      case 0: std::snprintf(text, sizeof text, "%lld,%03lld", m, mm); break;   // decimal comma
      case 1: std::snprintf(text, sizeof text, "%lld.%03lldm", m, mm); break;  // a unit behind
      case 2: std::snprintf(text, sizeof text, "%lldo.%03lld", m / 10, mm); break;  // a letter
      case 3: std::snprintf(text, sizeof text, "+%lld.%03lld", m, mm); break;
      case 4: std::snprintf(text, sizeof text, "%lld.%03llde0", m, mm); break;
      case 5: std::snprintf(text, sizeof text, "%lld", m); break;
      case 6: std::snprintf(text, sizeof text, "%lld.%03lld,5", m, mm); break;  // two separators
      case 7: std::snprintf(text, sizeof text, "%lld.%03llde", m, mm); break;   // exponent without digits
      default: std::snprintf(text, sizeof text, "%lld.%03lld", m, mm); break;
    }
    return text;
  }

  void punktzeile(int nr) {
    const std::int64_t zone = 2 + static_cast<std::int64_t>(Zufall(4));
    const std::int64_t rechtswert =
        zone * 1000000000 + 350000000 + static_cast<std::int64_t>(Zufall(300000000));
    const std::int64_t hochwert = 5200000000 + static_cast<std::int64_t>(Zufall(900000000));
    const std::string hoch = Zufall(50) == 0 ? "" : schreibweise(hochwert);  // a gap now and then
    char zeile[100];
    std::snprintf(zeile, sizeof zeile, "%6d  %16s  %16s  %8s", nr, schreibweise(rechtswert).c_str(),
                  hoch.c_str(), "173.40");
    text_ += zeile;
    ++datenzeilen_;
    if (Zufall(40) == 0) {  // a remark behind column 499, which is not read
      text_.append(520 - std::string(zeile).size(), ' ');
      text_ += "Bemerkung hinter Spalte 500";
      ++lange_zeilen_;
    }
  }

  // Comment and blank lines, none or some, before a point.
  void zwischenzeilen() {
    while (Zufall(3) == 0) {
      switch (Zufall(9)) {
        case 0: text_ += "# Punkte der Vermessung"; break;
        case 1: text_ += ";Bemerkung"; break;
        case 2: text_ += "#" + std::string(600, 'k'); break;
        case 3: break;
        case 4: text_ += "    "; break;
        case 5: text_ += "\t\t"; break;
        case 6: text_ += " \t "; break;
        case 7: text_ += std::string(600, ' '); break;
        case 8:  // blank in its first 499 characters: no data line, but long
          text_ += std::string(520, ' ') + "x";
          ++lange_zeilen_;
          break;
      }
      ende(Zufall(4) == 0 ? "\r\n" : "\n");
    }
  }

  void ende(const char* zeilenende) { text_ += zeilenende; }

  std::mt19937_64 erzeuger_{20261216};
  std::string text_;
  std::int64_t datenzeilen_ = 0;
  std::int64_t lange_zeilen_ = 0;
};

TEST_F(Gleichheit, AlsoWithCommentsBlankLinesLongLinesAndBadNumbers) {
  const Mischdatei datei(3000);
  const std::string gk = pfad("gemischt.pp");
  std::ofstream(gk, std::ios::binary) << datei.text();
  ASSERT_NE(datei.text().back(), '\n');
  pruefe(gk, {datei.datenzeilen(), datei.lange_zeilen()}, {1, 2, 3, 5});
}

}  // namespace
}  // namespace zekomat
