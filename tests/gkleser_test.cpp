// The GK reader: text-mode translation of line ends, fgets-style pieces of
// at most 500 bytes, the 1 MiB read blocks, and the line buffer that keeps
// the bytes behind each line's NUL.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "file/gkleser.h"
#include "table/feldtabelle.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::LiesDatei;
using test::SchreibeDatei;
using test::TempOrdner;

constexpr std::size_t kMiB = 1 << 20;

// What a file opened in text mode yields on Windows: CR LF reads as LF, a
// lone CR stays, and the data ends at the first Ctrl-Z.
std::string Textmodus(const std::string& roh) {
  std::string aus;
  for (std::size_t i = 0; i < roh.size(); ++i) {
    if (roh[i] == '\x1a') break;
    if (roh[i] == '\r' && i + 1 < roh.size() && roh[i + 1] == '\n') continue;
    aus += roh[i];
  }
  return aus;
}

// All pieces the reader delivers, from the start of the file.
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

// Reads the files one after the other with the reader and, from their
// text-mode form, with the C library's fgets into one 501-byte buffer; after
// every line the pieces and all 501 bytes of both buffers must agree.
void VergleicheMitFgets(const std::vector<std::string>& dateien) {
  TempOrdner ordner;
  char fgets_puffer[kZeilenpufferGroesse] = {};
  Zeilenpuffer puffer;
  for (std::size_t d = 0; d < dateien.size(); ++d) {
    SCOPED_TRACE(testing::Message() << "file " << d);
    const std::string roh_pfad = ordner / ("roh" + std::to_string(d) + ".pp");
    const std::string text_pfad = ordner / ("text" + std::to_string(d) + ".pp");
    const std::string text = Textmodus(dateien[d]);
    SchreibeDatei(roh_pfad, dateien[d]);
    SchreibeDatei(text_pfad, text);

    std::FILE* f = std::fopen(text_pfad.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    GkLeser stueckleser;
    GkLeser pufferleser;
    ASSERT_TRUE(stueckleser.oeffne(roh_pfad));
    ASSERT_TRUE(pufferleser.oeffne(roh_pfad));
    for (std::size_t n = 0;; ++n) {
      const long vorher = std::ftell(f);
      const bool mit_fgets = std::fgets(fgets_puffer, sizeof fgets_puffer, f) != nullptr;
      const long nachher = std::ftell(f);
      std::string_view stueck;
      const bool mit_leser = stueckleser.naechste_zeile(stueck);
      const bool in_puffer = pufferleser.lies_zeile(puffer);
      ASSERT_EQ(mit_leser, mit_fgets) << "line piece " << n;
      ASSERT_EQ(in_puffer, mit_fgets) << "line piece " << n;
      if (!mit_fgets) break;
      const std::string_view erwartet =
          std::string_view(text).substr(static_cast<std::size_t>(vorher),
                                        static_cast<std::size_t>(nachher - vorher));
      ASSERT_TRUE(stueck == erwartet)
          << "line piece " << n << ": " << ErsterUnterschied(stueck, erwartet);
      const std::string_view ist(puffer.daten(), kZeilenpufferGroesse);
      const std::string_view soll(fgets_puffer, kZeilenpufferGroesse);
      ASSERT_TRUE(ist == soll) << "line buffer after piece " << n << ": "
                               << ErsterUnterschied(ist, soll);
    }
    EXPECT_FALSE(stueckleser.lesefehler());
    std::fclose(f);
  }
}

// Lines of many lengths (0 to 639 bytes, so some are longer than 500), with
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
      {"lone CR stays inside a line", "a\rb\r\n", {"a\rb\n"}},
      {"CR CR LF keeps the first CR", "a\r\r\nb", {"a\r\n", "b"}},
      {"LF CR: the CR begins the next line", "a\n\rb\n", {"a\n", "\rb\n"}},
      {"CR at the end of the file stays", "a\nb\r", {"a\n", "b\r"}},
      {"CR LF alone is an empty line", "\r\n\r\n", {"\n", "\n"}},
      {"Ctrl-Z ends the file inside a line", "a\nb\x1a" "c\n", {"a\n", "b"}},
      {"Ctrl-Z after a line end", "a\r\n\x1a" "b\r\n", {"a\n"}},
      {"Ctrl-Z as first byte", "\x1a" "a\n", {}},
      {"CR before Ctrl-Z stays", "a\r\x1a\n", {"a\r"}},
      {"CR and LF split by Ctrl-Z", "a\r\x1a\nb", {"a\r"}},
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

TEST(GkLeser, LinesAroundFiveHundredBytesComeInPieces) {
  const std::string x499(499, 'x');
  const std::string x500(500, 'x');
  const std::string x501(501, 'x');
  const struct {
    const char* name;
    std::string inhalt;
    std::vector<std::string> stuecke;
  } faelle[] = {
      {"499 bytes and LF: one piece of 500", x499 + "\n", {x499 + "\n"}},
      {"499 bytes and CR LF: one piece of 500", x499 + "\r\n", {x499 + "\n"}},
      {"500 bytes and LF: the LF is a line of its own", x500 + "\n", {x500, "\n"}},
      {"500 bytes and CR LF", x500 + "\r\n", {x500, "\n"}},
      {"501 bytes and LF", x501 + "\n", {x500, "x\n"}},
      {"1000 bytes and LF", x500 + x500 + "\n", {x500, x500, "\n"}},
      {"1001 bytes and CR LF", x500 + x501 + "\r\n", {x500, x500, "x\n"}},
      {"500 bytes at the end without LF", "a\n" + x500, {"a\n", x500}},
      {"501 bytes at the end without LF", "a\n" + x501, {"a\n", x500, "x"}},
      {"a lone CR counts as a byte of the piece", x499 + "\r\n" + x499 + "\rx\n",
       {x499 + "\n", x499 + "\r", "x\n"}},
      {"a piece may begin with #", x500 + "#1\n", {x500, "#1\n"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(SichtbarListe(StueckeDerDatei(f.inhalt)), SichtbarListe(f.stuecke));
  }
}

// --- Read blocks ---------------------------------------------------------------

TEST(GkLeser, CrLfAndLinesAcrossTheBlockBoundaryReadAsFgetsReadsThem) {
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
      {"500-byte piece ending at the boundary, CR LF behind it",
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
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    ASSERT_NO_FATAL_FAILURE(VergleicheMitFgets({f.inhalt}));
  }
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

// --- Line buffer -----------------------------------------------------------------

TEST(GkLeser, LineBufferKeepsBytesBehindTheNulAcrossLinesAndFiles) {
  using namespace std::string_literals;
  // Each file is read after the ones before it into the same buffer; the
  // short lines leave the longer earlier lines' bytes behind their NUL.
  ASSERT_NO_FATAL_FAILURE(VergleicheMitFgets({
      "1234 3500000 5500000\r\n\r\n12\r\n",
      std::string(520, '7') + "\n" + "#\0\0\0\0\0\0\0\0\0\0\n"s + "\n",
      "",
      "a b\x1a" "ccccccccccccccccccccccccccccccc\n",
      "\r\n",
  }));
}

TEST(GkLeser, EmptyLineAfterALongerOneLeavesItsBytesFromTheThirdPosition) {
  TempOrdner ordner;
  SchreibeDatei(ordner / "gk.pp", "1234 3500000\r\n\r\n");
  GkLeser leser;
  Zeilenpuffer puffer;
  ASSERT_TRUE(leser.oeffne(ordner / "gk.pp"));
  ASSERT_TRUE(leser.lies_zeile(puffer));
  ASSERT_TRUE(leser.lies_zeile(puffer));
  EXPECT_EQ(puffer.zeile(), "\n");
  EXPECT_EQ(Sichtbar(std::string(puffer.daten(), 15)), "\\n\\0" "34 3500000\\n\\0\\0");
  EXPECT_FALSE(leser.lies_zeile(puffer));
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

TEST(GkLeser, FolderAndMissingFileDoNotOpen) {
  TempOrdner ordner;
  GkLeser leser;
  EXPECT_FALSE(leser.oeffne(ordner.pfad().string()));
  EXPECT_FALSE(leser.oeffne(ordner / "fehlt.pp"));
  EXPECT_FALSE(leser.oeffne(""));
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
  leser.zurueckspulen();
  EXPECT_FALSE(leser.lesefehler());
}

}  // namespace
}  // namespace zekomat
