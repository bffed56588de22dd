// The GK reader: text-mode translation of line ends, whole lines of at most
// 499 characters read, CR line ends, the Ctrl-Z, the 1 MiB read blocks, and
// why a file cannot be opened or read.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "file/gkleser.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::LiesDatei;
using test::SchreibeDatei;
using test::TempOrdner;

constexpr std::size_t kMiB = 1 << 20;

// What the reader yields, spelled out simply: the text-mode bytes (CR LF
// reads as LF, the data ends at the first Ctrl-Z; in a file whose first
// block has CRs but no LF a lone CR is a line end too), split behind every
// LF; a line of more than 499 characters as its first 499 and an LF.
std::vector<std::string> ErwarteteZeilen(const std::string& roh) {
  const std::string block = roh.substr(0, kMiB);
  const bool cr_zeilenenden =
      block.find('\n') == std::string::npos && block.find('\r') != std::string::npos;
  std::string text;
  std::size_t i = roh.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (; i < roh.size() && roh[i] != '\x1a'; ++i) {
    const bool vor_lf = i + 1 < roh.size() && roh[i + 1] == '\n';
    if (roh[i] == '\r' && vor_lf) continue;
    text += roh[i] == '\r' && cr_zeilenenden ? '\n' : roh[i];
  }
  std::vector<std::string> zeilen;
  for (std::size_t anfang = 0; anfang < text.size();) {
    const std::size_t lf = text.find('\n', anfang);
    const std::size_t ende = lf == std::string::npos ? text.size() : lf + 1;
    std::string zeile = text.substr(anfang, ende - anfang);
    const std::size_t zeichen = zeile.size() - (lf == std::string::npos ? 0 : 1);
    if (zeichen > kMaxZeilenlaenge) zeile = zeile.substr(0, kMaxZeilenlaenge) + "\n";
    zeilen.push_back(zeile);
    anfang = ende;
  }
  return zeilen;
}

// All lines the reader delivers, from the start of the file.
std::vector<std::string> Stuecke(GkLeser& leser) {
  std::vector<std::string> stuecke;
  std::string_view zeile;
  while (leser.naechste_zeile(zeile)) stuecke.emplace_back(zeile);
  return stuecke;
}

std::vector<std::string> StueckeDerDatei(const std::string& inhalt) {
  TempOrdner ordner;
  const std::string pfad = ordner / "gk.pp";
  SchreibeDatei(pfad, inhalt);
  GkLeser leser;
  EXPECT_TRUE(leser.oeffne(pfad));
  return Stuecke(leser);
}

std::vector<std::string> SichtbarListe(const std::vector<std::string>& stuecke) {
  std::vector<std::string> aus;
  for (const std::string& s : stuecke) aus.push_back(Sichtbar(s));
  return aus;
}

// Where two byte strings first differ, with a little context around it.
std::string ErsterUnterschied(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const std::size_t von = i < 20 ? 0 : i - 20;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         ", first difference at byte " + std::to_string(i) + ": \"" +
         Sichtbar(std::string(a.substr(von, 40))) + "\" vs \"" +
         Sichtbar(std::string(b.substr(von, 40))) + "\"";
}

// The reader, line by line and in blocks of lines as the run takes them,
// gives the lines that ErwarteteZeilen spells out.
void VergleicheMitModell(const std::string& inhalt) {
  TempOrdner ordner;
  const std::string pfad = ordner / "gk.pp";
  SchreibeDatei(pfad, inhalt);
  const std::vector<std::string> erwartet = ErwarteteZeilen(inhalt);
  GkLeser leser;
  ASSERT_TRUE(leser.oeffne(pfad));
  std::string_view zeile;
  for (std::size_t n = 0; n < erwartet.size(); ++n) {
    ASSERT_TRUE(leser.naechste_zeile(zeile)) << "line " << n;
    ASSERT_TRUE(zeile == erwartet[n]) << "line " << n << ": " << ErsterUnterschied(zeile, erwartet[n]);
  }
  EXPECT_FALSE(leser.naechste_zeile(zeile));
  EXPECT_EQ(leser.zeilen(), static_cast<std::int64_t>(erwartet.size()));
  EXPECT_FALSE(leser.lesefehler());

  std::string alle;
  for (const std::string& z : erwartet) alle += z;
  leser.zurueckspulen();
  std::vector<char> bloecke;
  std::int64_t zeilen = 0;
  while (const std::int64_t neu = leser.lies_zeilen(bloecke, bloecke.size() + 100000)) zeilen += neu;
  EXPECT_EQ(zeilen, static_cast<std::int64_t>(erwartet.size()));
  EXPECT_TRUE(std::string_view(bloecke.data(), bloecke.size()) == alle)
      << ErsterUnterschied(std::string_view(bloecke.data(), bloecke.size()), alle);
}

// Lines of many lengths (0 to 639 bytes, so some are longer than 499), with
// blanks between digit groups and CR LF ends, cut to exactly `laenge` bytes.
// The cut never leaves a CR as the last byte.
std::string Fuellzeilen(std::size_t laenge, unsigned saat = 1) {
  std::string s;
  s.reserve(laenge + 700);
  for (std::size_t n = saat; s.size() < laenge; ++n) {
    const std::size_t zeile = (n * 37) % 640;
    for (std::size_t i = 0; i < zeile; ++i)
      s += i % 9 == 8 ? ' ' : static_cast<char>('0' + (n + i) % 10);
    s += "\r\n";
  }
  s.resize(laenge);
  if (!s.empty() && s.back() == '\r') s.back() = 'x';
  return s;
}

// --- Text mode ---------------------------------------------------------------

TEST(GkLeser, TranslatesLineEndsAndStopsAtCtrlZ) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string inhalt;
    std::vector<std::string> stuecke;
  } faelle[] = {
      {"CR LF becomes LF", "a b\r\nc d\r\n", {"a b\n", "c d\n"}},
      {"LF stays", "a\nb\n", {"a\n", "b\n"}},
      {"lone CR stays inside a line of a file with LFs", "a\rb\r\n", {"a\rb\n"}},
      {"lone CR ends the line of a file without LF", "a b\rc d\r", {"a b\n", "c d\n"}},
      {"one LF makes lone CRs characters", "a\rb\r\n\rc", {"a\rb\n", "\rc"}},
      {"CR CR LF keeps the first CR", "a\r\r\nb", {"a\r\n", "b"}},
      {"LF CR: the CR begins the next line", "a\n\rb\n", {"a\n", "\rb\n"}},
      {"CR at the end of a file with LFs stays", "a\nb\r", {"a\n", "b\r"}},
      {"CR LF alone is an empty line", "\r\n\r\n", {"\n", "\n"}},
      {"Ctrl-Z ends the file inside a line", "a\nb\x1a" "c\n", {"a\n", "b"}},
      {"Ctrl-Z after a line end", "a\r\n\x1a" "b\r\n", {"a\n"}},
      {"Ctrl-Z as first byte", "\x1a" "a\n", {}},
      {"CR before Ctrl-Z ends the line", "a\r\x1a\n", {"a\n"}},
      {"CR before Ctrl-Z in a file with LFs stays", "a\n\r\x1a\n", {"a\n", "\r"}},
      {"empty file", "", {}},
      {"last line without line end", "a\nbc", {"a\n", "bc"}},
      {"NUL bytes belong to the line", "a\0b\nc"s, {"a\0b\n"s, "c"}},
      {"other control bytes are plain bytes", "\x1b\x7f\xff\n", {"\x1b\x7f\xff\n"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(SichtbarListe(StueckeDerDatei(f.inhalt)), SichtbarListe(f.stuecke));
  }
}

TEST(GkLeser, LinesOfMoreThan499CharactersAreCutAndCounted) {
  const std::string x499(499, 'x');
  const std::string x500(500, 'x');
  const std::string x501(501, 'x');
  const struct {
    const char* name;
    std::string inhalt;
    std::vector<std::string> zeilen;
    std::int64_t lange = 0;
    std::int64_t erste_lange = 0;
  } faelle[] = {
      {"499 bytes and LF", x499 + "\n", {x499 + "\n"}},
      {"499 bytes and CR LF", x499 + "\r\n", {x499 + "\n"}},
      {"500 bytes and LF", x500 + "\n", {x499 + "\n"}, 1, 1},
      {"500 bytes and CR LF", "a\n" + x500 + "\r\n", {"a\n", x499 + "\n"}, 1, 2},
      {"10 MiB and LF, then a line", std::string(10 * kMiB, 'y') + "\nb\n",
       {std::string(499, 'y') + "\n", "b\n"}, 1, 1},
      {"500 bytes at the end without LF", "a\n" + x500, {"a\n", x499 + "\n"}, 1, 2},
      {"a long comment is one comment, not counted", "#" + x501 + "\n1\n", {"#" + x499.substr(1) + "\n", "1\n"}},
      {"a long blank line is not counted", std::string(700, ' ') + "\n", {std::string(499, ' ') + "\n"}},
      {"blank start, text behind column 499 is counted", std::string(600, ' ') + "7\n",
       {std::string(499, ' ') + "\n"}, 1, 1},
      {"every long data line is counted",
       "a\n" + x501 + "\n" + x500 + "\n#" + x500 + "\n" + x501, {"a\n", x499 + "\n", x499 + "\n",
        "#" + x499.substr(1) + "\n", x499 + "\n"}, 3, 2},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    TempOrdner ordner;
    SchreibeDatei(ordner / "gk.pp", f.inhalt);
    GkLeser leser;
    ASSERT_TRUE(leser.oeffne(ordner / "gk.pp"));
    EXPECT_EQ(SichtbarListe(Stuecke(leser)), SichtbarListe(f.zeilen));
    EXPECT_EQ(leser.lange_zeilen(), f.lange);
    EXPECT_EQ(leser.erste_lange_zeile(), f.erste_lange);
  }
}

// --- Read blocks ---------------------------------------------------------------

TEST(GkLeser, CrLfAndLinesAcrossTheBlockBoundaryAreReadWhole) {
  const struct {
    const char* name;
    std::string inhalt;
  } faelle[] = {
      {"CR LF split by the block boundary", Fuellzeilen(kMiB - 1) + "\r\n" + "3500000 5500000\r\n"},
      {"lone CR as last byte of the block", Fuellzeilen(kMiB - 1) + "\rx\r\n" + "y\r\n"},
      {"CR CR LF over the boundary", Fuellzeilen(kMiB - 1) + "\r\r\nz\r\n"},
      {"CR LF just before the boundary", Fuellzeilen(kMiB - 2) + "\r\n" + "a b\r\n"},
      {"line of 600 bytes across the boundary",
       Fuellzeilen(kMiB - 300) + "\r\n" + std::string(600, 'a') + "\r\n" + "b\r\n"},
      {"500-byte line ending at the boundary, CR LF behind it",
       Fuellzeilen(kMiB - 502) + "\r\n" + std::string(500, 'c') + "\r\n" + "d\r\n"},
      {"499 bytes, then CR at the boundary and LF behind it",
       Fuellzeilen(kMiB - 501) + "\r\n" + std::string(499, 'e') + "\r\n" + "f\r\n"},
      {"Ctrl-Z as first byte of the second block",
       Fuellzeilen(kMiB) + "\x1a" + "1 2 3\r\n"},
      {"CR at the end of the block, Ctrl-Z behind it",
       Fuellzeilen(kMiB - 1) + "\r\x1a\n4 5\r\n"},
      {"file of exactly one block ending in a lone CR", Fuellzeilen(kMiB - 1) + "\r"},
      {"file of exactly one block ending in CR LF", Fuellzeilen(kMiB - 2) + "\r\n"},
      {"file one byte longer than a block, CR LF split",
       Fuellzeilen(kMiB - 1, 7) + "\r\n"},
      {"CR LF split by the second block boundary",
       Fuellzeilen(2 * kMiB - 1, 3) + "\r\n" + "6 7\r\n"},
      {"last line without LF in the second block", Fuellzeilen(kMiB + 100, 5)},
      {"long line over two block boundaries", "a\n" + std::string(3 * kMiB, 'z') + "\r\nb\r\n"},
      {"CR line ends across the boundary", std::string(kMiB - 1, 'q') + "\r" + "1 2\r3 4\r"},
      {"CR line ends, the LF behind the first block is a line end too",
       std::string(kMiB + 10, 'q') + "\r\n1 2\r3 4\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    ASSERT_NO_FATAL_FAILURE(VergleicheMitModell(f.inhalt));
  }
}

TEST(GkLeser, FileThatGrowsAfterOpeningIsReadToItsEnd) {
  // A small file is read in a block of about its size; what is appended
  // before it is read comes in further blocks, CR LF pairs and long lines
  // split by their boundaries included.
  TempOrdner ordner;
  const std::string pfad = ordner / "gk.pp";
  const std::string anfang = "1 2\r\n";
  SchreibeDatei(pfad, anfang);
  GkLeser leser;
  ASSERT_TRUE(leser.oeffne(pfad));
  const std::string dazu = Fuellzeilen(300000, 9) + "\r\n";
  std::ofstream(pfad, std::ios::binary | std::ios::app) << dazu;
  EXPECT_EQ(SichtbarListe(Stuecke(leser)), SichtbarListe(ErwarteteZeilen(anfang + dazu)));
}

TEST(GkLeser, CrLfSplitByTheBlockBoundaryGivesOneLineFeed) {
  // Spelled out, without the fgets comparison: the CR LF pair whose CR is the
  // last byte of the first block ends the line with a single LF.
  TempOrdner ordner;
  const std::string vorne = Fuellzeilen(kMiB - 5);
  SchreibeDatei(ordner / "gk.pp", vorne + "1234\r\n5678\r\n");
  GkLeser leser;
  ASSERT_TRUE(leser.oeffne(ordner / "gk.pp"));
  const std::vector<std::string> stuecke = Stuecke(leser);
  ASSERT_GE(stuecke.size(), 2u);
  EXPECT_EQ(Sichtbar(stuecke[stuecke.size() - 1]), "5678\\n");
  const std::string& vorletztes = stuecke[stuecke.size() - 2];
  ASSERT_GE(vorletztes.size(), 5u);
  EXPECT_EQ(Sichtbar(vorletztes.substr(vorletztes.size() - 5)), "1234\\n");
  std::size_t cr = 0;
  for (const std::string& s : stuecke) cr += static_cast<std::size_t>(std::count(s.begin(), s.end(), '\r'));
  EXPECT_EQ(cr, 0u);
}

// --- Ctrl-Z and rewinding ---------------------------------------------------------

TEST(GkLeser, CtrlZTellsItsLineAndWhetherTextFollows) {
  const struct {
    const char* name;
    std::string inhalt;
    std::int64_t zeile;
    bool text_dahinter;
  } faelle[] = {
      {"at the start of a line", "1 2\n3 4\n\x1a" "5 6\n", 3, true},
      {"inside a line", "1 2\n3 4\x1a" "5 6\n", 2, true},
      {"as first byte", "\x1a" "x", 1, true},
      {"only line ends, blanks, tabs behind it", "1 2\n\x1a\r\n \t\n", 2, false},
      {"more Ctrl-Z behind it", "1 2\n\x1a\x1a\x1a", 2, false},
      {"at the very end", "1 2\n\x1a", 2, false},
      {"a digit far behind it", "1 2\n\x1a" + std::string(3 * kMiB, ' ') + "7", 2, true},
      {"behind a long line", std::string(600, 'x') + "\x1a" "y", 1, true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    TempOrdner ordner;
    SchreibeDatei(ordner / "gk.pp", f.inhalt);
    GkLeser leser;
    ASSERT_TRUE(leser.oeffne(ordner / "gk.pp"));
    Stuecke(leser);
    EXPECT_TRUE(leser.strg_z());
    EXPECT_EQ(leser.strg_z_zeile(), f.zeile);
    EXPECT_EQ(leser.text_hinter_strg_z(), f.text_dahinter);
  }
}

TEST(GkLeser, RewindReadsTheFileAgainFromItsStart) {
  TempOrdner ordner;
  SchreibeDatei(ordner / "gk.pp", "1 2\r\n3 4\r\n5 6\x1a" "7 8\r\n");
  GkLeser leser;
  ASSERT_TRUE(leser.oeffne(ordner / "gk.pp"));
  std::string_view zeile;
  ASSERT_TRUE(leser.naechste_zeile(zeile));
  leser.zurueckspulen();
  const std::vector<std::string> erwartet = {"1 2\n", "3 4\n", "5 6"};
  EXPECT_EQ(SichtbarListe(Stuecke(leser)), SichtbarListe(erwartet));
  // Also after the Ctrl-Z has ended the file.
  leser.zurueckspulen();
  EXPECT_EQ(SichtbarListe(Stuecke(leser)), SichtbarListe(erwartet));
}

// --- Files that are none ---------------------------------------------------------

TEST(GkLeser, FolderAndMissingFileDoNotOpenAndSayWhy) {
  TempOrdner ordner;
  GkLeser leser;
  EXPECT_FALSE(leser.oeffne(ordner.pfad().string()));
  EXPECT_EQ(leser.fehlernummer(), EISDIR);
  EXPECT_FALSE(leser.oeffne(ordner / "fehlt.pp"));
  EXPECT_EQ(leser.fehlernummer(), ENOENT);
  EXPECT_FALSE(leser.oeffne(""));
  EXPECT_EQ(leser.fehlernummer(), kKeinDateiname);
  std::string_view zeile;
  EXPECT_FALSE(leser.naechste_zeile(zeile));
}

#if !defined(_WIN32)
// Opening a pipe for reading waits for a writer; the reader refuses it at
// once, like a folder.
TEST(GkLeser, PipeDoesNotOpen) {
  TempOrdner ordner;
  const std::string pfad = ordner / "rohr.pp";
  ASSERT_EQ(mkfifo(pfad.c_str(), 0600), 0);
  GkLeser leser;
  EXPECT_FALSE(leser.oeffne(pfad));
  EXPECT_EQ(leser.fehlernummer(), kKeineRegulaereDatei);
}
#endif

// A UTF-8 byte order mark is passed over at the start of the file only.
TEST(GkLeser, ByteOrderMarkAtTheStartIsNoPartOfTheFirstLine) {
  TempOrdner ordner;
  const std::string pfad = ordner / "bom.pp";
  SchreibeDatei(pfad, "\xEF\xBB\xBF" "1 2\n\xEF\xBB\xBF" "3 4\n");
  GkLeser leser;
  ASSERT_TRUE(leser.oeffne(pfad));
  EXPECT_EQ(Stuecke(leser), (std::vector<std::string>{"1 2\n", "\xEF\xBB\xBF" "3 4\n"}));
  leser.zurueckspulen();
  EXPECT_EQ(Stuecke(leser).front(), "1 2\n");
}

TEST(GkLeser, ReadErrorEndsTheLinesAndIsKept) {
  // Reading /proc/self/mem from offset 0 fails with an I/O error.
  if (LiesDatei("/proc/self/status").empty()) GTEST_SKIP() << "no /proc";
  GkLeser leser;
  ASSERT_TRUE(leser.oeffne("/proc/self/mem"));
  std::string_view zeile;
  EXPECT_FALSE(leser.naechste_zeile(zeile));
  EXPECT_TRUE(leser.lesefehler());
  EXPECT_EQ(leser.fehlernummer(), EIO);
  leser.zurueckspulen();
  EXPECT_FALSE(leser.lesefehler());
}

}  // namespace
}  // namespace zekomat
