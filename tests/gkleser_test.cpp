// The GK reader: text-mode translation of line ends, whole lines of at most
// 499 characters read, CR line ends, the Ctrl-Z, the 1 MiB read blocks, the
// lines of fgets by the rules of text mode, also in the parts the analysis
// reads side by side, and why a file cannot be opened or read.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "lesen/gkleser.h"
#include "testhilfe.h"

namespace zekomat {
namespace {

using test::Einheiten;
using test::Gleich;
using test::LiesDatei;
using test::Mal;
using test::SchreibeDatei;
using test::TempOrdner;
using test::Utf16;

// Has to equal the size of the reader's blocks. The boundary cases below are computed from it and
// would miss the boundary with another value.
constexpr std::size_t kMiB = 1 << 20;

// The lines of a reading one behind the other, and the length of each.
struct Lesung {
  std::string text;
  std::vector<std::size_t> laengen;
  std::int64_t strg_z_zeile = 0;  // the line of a Ctrl-Z that ended the text, 0: none

  void dazu(std::string_view zeile) {
    text += zeile;
    laengen.push_back(zeile.size());
  }
};

// A line of more than 499 characters as the reader gives it: its first 499
// and an LF.
std::string Gekuerzt(std::string zeile) {
  const std::size_t zeichen = zeile.size() - (zeile.back() == '\n' ? 1 : 0);
  if (zeichen > kMaxZeilenlaenge) zeile.replace(kMaxZeilenlaenge, std::string::npos, "\n");
  return zeile;
}

// The next line as fgets reads it, whole up to and including its LF, NUL
// bytes and all; false at the end. fgets ends what it stores with a NUL: in
// a buffer filled with LFs beforehand, the first LF is the line's own when
// that NUL follows it, else the filler behind that NUL.
bool FgetsZeile(std::FILE* datei, std::string& zeile) {
  zeile.clear();
  std::array<char, 512> puffer;
  for (bool ganz = false; !ganz;) {
    puffer.fill('\n');
    if (std::fgets(puffer.data(), static_cast<int>(puffer.size()), datei) == nullptr) break;
    const auto* lf = static_cast<const char*>(std::memchr(puffer.data(), '\n', puffer.size()));
    if (lf == nullptr) {  // the buffer is full, and no LF in it
      zeile.append(puffer.data(), puffer.size() - 1);
      continue;
    }
    const auto vor_lf = static_cast<std::size_t>(lf - puffer.data());
    ganz = vor_lf + 1 < puffer.size() && lf[1] == '\0';
    zeile.append(puffer.data(), ganz ? vor_lf + 1 : vor_lf - 1);
  }
  return !zeile.empty();
}

// Whether the first MiB of the file, up to a Ctrl-Z, holds CRs but no LF.
bool NurCrZeilenenden(std::FILE* datei) {
  std::string anfang;
  std::string zeile;
  while (anfang.size() < kMiB && FgetsZeile(datei, zeile)) anfang += zeile;
  anfang.resize(std::min({anfang.size(), kMiB, anfang.find('\x1a')}));
  return anfang.find('\n') == std::string::npos && anfang.find('\r') != std::string::npos;
}

// What the reader must give, from the lines that fgets reads and the rules
// of text mode that the reader keeps: a UTF-8 byte order mark at the start
// of the file is passed over; the text ends at the first Ctrl-Z; CR LF reads
// as LF; when the first MiB of the text holds CRs but no LF, a lone CR ends
// a line too; a line of more than 499 characters is its first 499 and an LF.
Lesung Referenz(const std::string& pfad) {
  Lesung lesung;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> datei(std::fopen(pfad.c_str(), "rb"),
                                                              &std::fclose);
  if (datei == nullptr) {
    ADD_FAILURE() << "cannot open " << pfad;
    return lesung;
  }
  const bool cr_enden = NurCrZeilenenden(datei.get());
  std::rewind(datei.get());
  std::string zeile;
  for (bool erste = true; FgetsZeile(datei.get(), zeile); erste = false) {
    if (erste && zeile.compare(0, 3, "\xEF\xBB\xBF") == 0) zeile.erase(0, 3);
    const std::size_t strg_z = zeile.find('\x1a');
    zeile.resize(std::min(strg_z, zeile.size()));
    if (zeile.size() >= 2 && zeile.compare(zeile.size() - 2, 2, "\r\n") == 0)
      zeile.erase(zeile.size() - 2, 1);
    for (std::string_view rest = zeile; !rest.empty();) {
      const std::size_t cr = cr_enden ? rest.find('\r') : std::string_view::npos;
      const std::size_t ende = cr == std::string_view::npos ? rest.size() : cr + 1;
      std::string stueck(rest.substr(0, ende));
      if (cr != std::string_view::npos) stueck.back() = '\n';
      lesung.dazu(Gekuerzt(std::move(stueck)));
      rest.remove_prefix(ende);
    }
    if (strg_z != std::string::npos) break;
  }
  return lesung;
}

// All lines the reader delivers, from the start of the file.
std::vector<std::string> Stuecke(GkLeser& leser) {
  std::vector<std::string> stuecke;
  std::string_view zeile;
  while (leser.naechste_zeile(zeile)) stuecke.emplace_back(zeile);
  return stuecke;
}

// All lines are fetched before the temporary folder goes out of scope. EXPECT is used because
// ASSERT cannot stand in a function that returns a value; if opening fails, the list comes back
// empty.
std::vector<std::string> StueckeDerDatei(const std::string& inhalt) {
  TempOrdner ordner;
  const std::string pfad = ordner / "gk.pp";
  SchreibeDatei(pfad, inhalt);
  GkLeser leser;
  EXPECT_TRUE(leser.oeffne(pfad));
  return Stuecke(leser);
}

// Both sides of a comparison pass through here, so that a failure shows control bytes in readable
// form, an LF as backslash and n.
std::vector<std::string> SichtbarListe(const std::vector<std::string>& stuecke) {
  std::vector<std::string> aus;
  for (const std::string& s : stuecke) aus.push_back(Sichtbar(s));
  return aus;
}

// The lines the reader gives from where it stands to the end of its file
// or part.
Lesung Lies(GkLeser& leser) {
  Lesung lesung;
  std::string_view zeile;
  while (leser.naechste_zeile(zeile)) lesung.dazu(zeile);
  if (leser.strg_z()) lesung.strg_z_zeile = leser.strg_z_zeile();
  return lesung;
}

// The lines of the blocks that lies_block gives from where the reader
// stands, each cut at 499 characters as the converting threads cut them.
// Every block but the last ends in an LF; a cut the reader notes is that of
// the block's first line, which it gives cut already.
Lesung InBloecken(GkLeser& leser) {
  Lesung lesung;
  std::vector<char> block;
  std::vector<Schnitt> schnitte;
  bool ohne_lf = false;  // the block before ended in no LF
  while (block.clear(), schnitte.clear(), leser.lies_block(block, schnitte)) {
    EXPECT_FALSE(ohne_lf) << "a block that is not the last ends inside a line";
    const std::string_view text(block.data(), block.size());
    for (const Schnitt& schnitt : schnitte) {
      EXPECT_EQ(schnitt.zeile, 1);
      EXPECT_EQ(text.find('\n'), kMaxZeilenlaenge);
    }
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t ende = std::min(text.find('\n', pos), text.size() - 1) + 1;
      lesung.dazu(Gekuerzt(std::string(text.substr(pos, ende - pos))));
      pos = ende;
    }
    ohne_lf = text.back() != '\n';
  }
  const auto zeilen = static_cast<std::int64_t>(lesung.laengen.size());
  if (leser.strg_z()) lesung.strg_z_zeile = leser.strg_z_zeile_nach(zeilen);
  return lesung;
}

// The file read as the analysis reads it in `n` parts side by side: the
// first reader finds the boundaries at the line starts zeilenanfang_ab(size
// * i / n) and reads the first part, each other part has a reader of its
// own, and every reader is held to its part by begrenze(). The parts behind
// the one whose text a Ctrl-Z ends are no part of the text.
Lesung InTeilen(const std::string& pfad, unsigned n) {
  Lesung alle;
  GkLeser erster;
  if (!erster.oeffne(pfad)) {
    ADD_FAILURE() << "cannot open " << pfad;
    return alle;
  }
  std::vector<std::uint64_t> grenzen{0};
  for (unsigned i = 1; i < n; ++i)
    grenzen.push_back(std::max(grenzen.back(), erster.zeilenanfang_ab(erster.groesse() * i / n)));
  grenzen.push_back(UINT64_MAX);
  for (unsigned i = 0; i < n; ++i) {
    GkLeser eigener;
    GkLeser& leser = i == 0 ? erster : eigener;
    if (i > 0) {
      EXPECT_TRUE(leser.oeffne(pfad));
    }
    leser.begrenze(grenzen[i], grenzen[i + 1]);
    const auto davor = static_cast<std::int64_t>(alle.laengen.size());
    const Lesung teil = Lies(leser);
    alle.text += teil.text;
    alle.laengen.insert(alle.laengen.end(), teil.laengen.begin(), teil.laengen.end());
    if (teil.strg_z_zeile != 0) {
      alle.strg_z_zeile = davor + teil.strg_z_zeile;
      break;
    }
  }
  return alle;
}

// Whether two readings give the same lines; if not, the first line in which
// they differ.
testing::AssertionResult GleicheZeilen(const Lesung& ist, const Lesung& soll) {
  std::size_t ist_ab = 0;
  std::size_t soll_ab = 0;
  for (std::size_t n = 0; n < std::max(ist.laengen.size(), soll.laengen.size()); ++n) {
    const std::string_view a = n < ist.laengen.size()
                                   ? std::string_view(ist.text).substr(ist_ab, ist.laengen[n])
                                   : "(none)";
    const std::string_view b = n < soll.laengen.size()
                                   ? std::string_view(soll.text).substr(soll_ab, soll.laengen[n])
                                   : "(none)";
    if (a != b || n >= ist.laengen.size() || n >= soll.laengen.size())
      return testing::AssertionFailure() << ist.laengen.size() << " and " << soll.laengen.size()
                                         << " lines; line " << n + 1 << ": "
                                         << Gleich(a, b).message();
    ist_ab += a.size();
    soll_ab += b.size();
  }
  return testing::AssertionSuccess();
}

// The reader gives the lines that fgets reads by the rules of text mode
// (Referenz): line by line, in blocks of lines as the run takes them, and in
// 2, 3 and 8 parts as the analysis reads the file.
void VergleicheMitFgets(const std::string& inhalt) {
  TempOrdner ordner;
  const std::string pfad = ordner / "gk.pp";
  SchreibeDatei(pfad, inhalt);
  const Lesung soll = Referenz(pfad);
  GkLeser leser;
  ASSERT_TRUE(leser.oeffne(pfad));
  const Lesung ganz = Lies(leser);
  EXPECT_TRUE(GleicheZeilen(ganz, soll));
  EXPECT_EQ(leser.zeilen(), static_cast<std::int64_t>(soll.laengen.size()));
  EXPECT_FALSE(leser.lesefehler());

  leser.zurueckspulen();
  const Lesung bloecke = InBloecken(leser);
  EXPECT_TRUE(GleicheZeilen(bloecke, soll));
  EXPECT_EQ(bloecke.strg_z_zeile, ganz.strg_z_zeile);

  for (const unsigned teile : {2u, 3u, 8u}) {
    SCOPED_TRACE(testing::Message() << teile << " parts");
    const Lesung zusammen = InTeilen(pfad, teile);
    EXPECT_TRUE(GleicheZeilen(zusammen, ganz));
    EXPECT_EQ(zusammen.strg_z_zeile, ganz.strg_z_zeile);
  }
}

// Lines of many lengths (0 to 639 bytes, so some are longer than 499), with
// blanks between digit groups and CR LF ends, cut to exactly `laenge` bytes.
// The cut never leaves a CR as the last byte.
std::string Fuellzeilen(std::size_t laenge, unsigned saat = 1) {
  std::string s;
  // The loop overshoots by less than one line, at most 639 bytes and CR LF, so 700 spare bytes
  // avoid a reallocation.
  s.reserve(laenge + 700);
  for (std::size_t n = saat; s.size() < laenge; ++n) {
    const std::size_t zeile = (n * 37) % 640;
    for (std::size_t i = 0; i < zeile; ++i)
      s += i % 9 == 8 ? ' ' : static_cast<char>('0' + (n + i) % 10);
    s += "\r\n";
  }
  s.resize(laenge);
  // Callers append their own CR or CR LF. A CR left by the cut would join it and turn the intended
  // CR LF into CR CR LF.
  if (!s.empty() && s.back() == '\r') s.back() = 'x';
  return s;
}

// --- Text mode ---------------------------------------------------------------

TEST(GkLeser, TranslatesLineEndsAndStopsAtCtrlZ) {
  using namespace std::string_literals;
  // Some literals are split behind "\x1a" because a following "c" or "b" is a hex digit and would
  // be read into the escape. The suffix s keeps the length of the texts with a NUL, which would
  // otherwise end there.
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
    // Each case checks the exact pieces, so an LF that is missing or added at the end of a line
    // shows as well.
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
    // Number of cut lines that hold data. Comments starting with "#" and lines that are blank
    // throughout are cut too but not counted. Blanks up to the limit do not settle it: a "7"
    // behind 600 blanks makes the line count, so the part cut off has to be looked at.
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
    // Has to come before the two checks below, because the counts cover what has been read so far.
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
    ASSERT_NO_FATAL_FAILURE(VergleicheMitFgets(f.inhalt));
  }
}

// A line that runs on beyond the read block comes first in the next block,
// cut as naechste_zeile cuts it; its cut has the characters behind column
// 499 and whether it counts as long: a comment does not, nor a line of
// blanks, but one with text behind its blank start does.
TEST(GkLeser, BlockGivesALineBeyondItsEndCutAtTheStartOfTheNext) {
  const struct {
    const char* name;
    std::string zeile;  // of more than a block, without LF
    std::string danach;
    bool lang;
  } faelle[] = {
      {"data line", "1 " + std::string(2 * kMiB, 'z'), "zz", true},
      {"comment", "#" + std::string(2 * kMiB, 'k'), "kk", false},
      {"blanks", std::string(2 * kMiB, ' '), "  ", false},
      {"blanks, then text", std::string(2 * kMiB, ' ') + "7", "  ", true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    TempOrdner ordner;
    SchreibeDatei(ordner / "gk.pp", "a\n" + f.zeile + "\nb\n");
    GkLeser leser;
    ASSERT_TRUE(leser.oeffne(ordner / "gk.pp"));
    std::vector<char> block;
    std::vector<Schnitt> schnitte;
    ASSERT_TRUE(leser.lies_block(block, schnitte));
    EXPECT_EQ(std::string(block.begin(), block.end()), "a\n");
    EXPECT_TRUE(schnitte.empty());
    block.clear();
    ASSERT_TRUE(leser.lies_block(block, schnitte));
    EXPECT_EQ(std::string(block.begin(), block.end()), f.zeile.substr(0, 499) + "\nb\n");
    ASSERT_EQ(schnitte.size(), 1u);
    EXPECT_EQ(schnitte[0].zeile, 1);
    EXPECT_EQ(schnitte[0].danach(), f.danach);
    EXPECT_EQ(schnitte[0].lang, f.lang);
    block.clear();
    EXPECT_FALSE(leser.lies_block(block, schnitte));
  }
}

// --- Against fgets ----------------------------------------------------------------

// Random lines over `laenge` bytes: 0 to 1000 characters of digits, blanks,
// tabs, points, CRs and NULs (about half of them longer than 499), each
// ended by one of `enden`.
std::string Gemisch(std::size_t laenge, unsigned saat, const std::vector<std::string>& enden) {
  std::mt19937 zufall(saat);
  const std::string zeichen("0123456789   \t.\r\0", 18);
  std::string s;
  while (s.size() < laenge) {
    for (std::uint32_t n = zufall() % 1001; n > 0; --n) s += zeichen[zufall() % zeichen.size()];
    s += enden[zufall() % enden.size()];
  }
  return s;
}

TEST(GkLeser, ReadsTheLinesOfFgetsByTheRulesOfTextModeWholeAndInParts) {
  using namespace std::string_literals;
  const std::string x500(500, 'x');
  const struct {
    const char* name;
    std::string inhalt;
  } faelle[] = {
      {"lines of 499, 500, 501 and 5000 characters, a long comment",
       std::string(499, 'a') + "\n" + x500 + "\r\n" + std::string(501, 'b') + "\n#" + x500 +
           "\r\n" + std::string(5000, 'c') + "\n1 2\n"},
      {"a line of 3 MiB without LF at the end", "1 2\r\n" + std::string(3 * kMiB, '7')},
      // 2^20 = -1 (mod 17): in a file of 17-byte lines, the first read block
      // of every part longer than a block ends between a CR and its LF.
      {"lines of 17 bytes with CR LF over 3.5 MiB", Mal(220000, "3500000 5500000\r\n")},
      {"random lines with LF and CR LF over 3 MiB", Gemisch(3 * kMiB, 1, {"\n", "\r\n"})},
      {"lone CRs in a file with LFs", "a\rb\r\n\rc\n\r\r\n1 2\r"},
      {"NUL bytes", "1\0 2\n\0\0\n\0\r\n3 4\0"s},
      {"Ctrl-Z inside a line", "1 2\r\n3\x1a 4\r\n5 6\r\n"},
      {"Ctrl-Z behind a CR", "1 2\r\n3 4\r\x1a\n5 6\r\n"},
      {"Ctrl-Z in the third MiB, in a later part",
       Fuellzeilen(2 * kMiB + 500, 13) + "\x1a" + Fuellzeilen(kMiB, 14)},
      {"no LF at the end", "1 2\n3 4"},
      {"empty lines", "\n\n1 2\n\n\r\n\r\n\n3 4\n\n"},
      {"only LFs", std::string(1000, '\n')},
      {"only LFs, more than a block", std::string(kMiB + 10, '\n')},
      {"only CRs", std::string(1000, '\r')},
      {"only CRs, more than a block", std::string(kMiB + 10, '\r')},
      {"random lines with CR line ends over 3 MiB", Gemisch(3 * kMiB, 2, {"\r"})},
      {"CR line ends, LF lines behind the first MiB",
       Gemisch(kMiB + 1000, 3, {"\r"}) + Gemisch(kMiB, 4, {"\n", "\r\n"})},
      {"byte order mark and CR line ends", "\xEF\xBB\xBF" "1 2\r3 4\r"},
      {"only a byte order mark", "\xEF\xBB\xBF"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    ASSERT_NO_FATAL_FAILURE(VergleicheMitFgets(f.inhalt));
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
  EXPECT_TRUE(GleicheZeilen(Lies(leser), Referenz(pfad)));
}

TEST(GkLeser, CrLfSplitByTheBlockBoundaryGivesOneLineFeed) {
  // Spelled out, without the fgets comparison: the CR LF pair whose CR is the
  // last byte of the first block ends the line with a single LF.
  TempOrdner ordner;
  // "1234" takes the bytes up to kMiB - 2, so its CR is byte kMiB - 1, the last of the first
  // block, and its LF opens the second.
  const std::string vorne = Fuellzeilen(kMiB - 5);
  SchreibeDatei(ordner / "gk.pp", vorne + "1234\r\n5678\r\n");
  GkLeser leser;
  ASSERT_TRUE(leser.oeffne(ordner / "gk.pp"));
  const std::vector<std::string> stuecke = Stuecke(leser);
  ASSERT_GE(stuecke.size(), 2u);
  EXPECT_EQ(Sichtbar(stuecke[stuecke.size() - 1]), "5678\\n");
  const std::string& vorletztes = stuecke[stuecke.size() - 2];
  // The filler is cut in the middle of its line, so digits may stand before "1234". Just the last
  // five bytes are compared, and the length check keeps the subtraction below from wrapping.
  ASSERT_GE(vorletztes.size(), 5u);
  EXPECT_EQ(Sichtbar(vorletztes.substr(vorletztes.size() - 5)), "1234\\n");
  std::size_t cr = 0;
  for (const std::string& s : stuecke) cr += static_cast<std::size_t>(std::count(s.begin(), s.end(), '\r'));
  // In the input each CR stands before an LF, so one left over would come from a pair that was not
  // recognised.
  EXPECT_EQ(cr, 0u);
}

// --- Ctrl-Z and rewinding ---------------------------------------------------------

TEST(GkLeser, CtrlZTellsItsLineAndWhetherTextFollows) {
  const struct {
    const char* name;
    std::string inhalt;
    // The line in which the Ctrl-Z stands, counted from 1. Directly behind a line end it belongs
    // to the next line, even though that line is not delivered: after two full lines it is 3.
    std::int64_t zeile;
    // Line ends, blanks, tabs and further Ctrl-Z do not count as text. The "7" behind 3 MiB of
    // blanks does, so the search has to go on through several blocks.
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
    // The lines themselves do not matter here; reading to the end is what brings the reader to the
    // Ctrl-Z.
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
  // One line is taken first, so that the rewind starts from within the file.
  ASSERT_TRUE(leser.naechste_zeile(zeile));
  leser.zurueckspulen();
  // The last line has no LF, because the Ctrl-Z ends the data in the middle of it.
  const std::vector<std::string> erwartet = {"1 2\n", "3 4\n", "5 6"};
  EXPECT_EQ(SichtbarListe(Stuecke(leser)), SichtbarListe(erwartet));
  // Also after the Ctrl-Z has ended the file.
  leser.zurueckspulen();
  EXPECT_EQ(SichtbarListe(Stuecke(leser)), SichtbarListe(erwartet));
}

// --- Files that are none ---------------------------------------------------------

TEST(GkLeser, FolderAndMissingFileDoNotOpenAndSayWhy) {
  TempOrdner ordner;
  // One reader serves all three attempts, so each failure has to replace the reason of the one
  // before.
  GkLeser leser;
  EXPECT_FALSE(leser.oeffne(ordner.pfad().string()));
  // On Linux a folder can be opened for reading and fails only when read; the reader has to report
  // it on opening.
  EXPECT_EQ(leser.fehlernummer(), EISDIR);
  EXPECT_FALSE(leser.oeffne(ordner / "fehlt.pp"));
  EXPECT_EQ(leser.fehlernummer(), ENOENT);
  EXPECT_FALSE(leser.oeffne(""));
  EXPECT_EQ(leser.fehlernummer(), kKeinDateiname);
  std::string_view zeile;
  // After a failed oeffne there are simply no lines.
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
  // The pipe has no writer, so a reader that did open it would hang here instead of failing.
  EXPECT_FALSE(leser.oeffne(pfad));
  EXPECT_EQ(leser.fehlernummer(), kKeineRegulaereDatei);
}
#endif

// A UTF-8 byte order mark is passed over at the start of the file only.
TEST(GkLeser, ByteOrderMarkAtTheStartIsNoPartOfTheFirstLine) {
  TempOrdner ordner;
  const std::string pfad = ordner / "bom.pp";
  // The literals are split behind the mark because the digits "1" and "3" would otherwise be read
  // into the hex escape.
  SchreibeDatei(pfad, "\xEF\xBB\xBF" "1 2\n\xEF\xBB\xBF" "3 4\n");
  GkLeser leser;
  ASSERT_TRUE(leser.oeffne(pfad));
  EXPECT_EQ(Stuecke(leser), (std::vector<std::string>{"1 2\n", "\xEF\xBB\xBF" "3 4\n"}));
  // Rewinding has to pass over the mark again; going back to byte 0 alone would put it into the
  // first line.
  leser.zurueckspulen();
  EXPECT_EQ(Stuecke(leser).front(), "1 2\n");
}

// --- UTF-16 ----------------------------------------------------------------------

TEST(GkLeser, Utf16IsReadAsTheTextOfItsCodeUnits) {
  using namespace std::string_literals;
  const std::string ersatz = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    const char* name;
    std::string inhalt;
    std::vector<std::string> zeilen;
  } faelle[] = {
      {"little endian, CR LF", Utf16("1001\t3500000\tM\xC3\xBChle\r\n2\r\n"),
       {"1001\t3500000\tM\xC3\xBChle\n", "2\n"}},
      {"big endian, no LF at the end", Utf16("a\nb", false), {"a\n", "b"}},
      {"a character beyond U+FFFF", Einheiten({'a', 0xD834, 0xDD1E, '\n'}),
       {"a\xF0\x9D\x84\x9E\n"}},
      {"a lone high surrogate", Einheiten({0xD800, 'a', 0xD800, 0xD800, 0xDC00}),
       {ersatz + "a" + ersatz + "\xF0\x90\x80\x80"}},
      {"a lone low surrogate", Einheiten({0xDC00, '\n'}), {ersatz + "\n"}},
      {"a high surrogate at the end", Einheiten({'a', 0xD800}), {"a" + ersatz}},
      {"an odd last byte", Einheiten({'a', '\n'}) + "b", {"a\n", ersatz}},
      {"a high surrogate and an odd byte at the end", Einheiten({0xDBFF}) + "x",
       {ersatz + ersatz}},
      {"U+001A ends the text", Einheiten({'1', '\n', '2', 0x1A, '3'}), {"1\n", "2"}},
      // Bytes that would be a line end or a Ctrl-Z as bytes of their own.
      {"U+0A0D is no CR LF, U+1A41 no Ctrl-Z", Einheiten({0x0A0D, 0x1A41, '\n'}),
       {"\xE0\xA8\x8D\xE1\xA9\x81\n"}},
      {"CR line ends, decided on the code units", Utf16("a\rb\r"), {"a\n", "b\n"}},
      {"U+0000 is a character", Einheiten({'a', 0, 'b', '\n'}), {"a\0b\n"s}},
      {"a second byte order mark is a character", Einheiten({0xFEFF, 'a'}), {"\xEF\xBB\xBF" "a"}},
      {"only the byte order mark", Einheiten({}), {}},
      {"a line of 600 characters of two bytes: 499 bytes, cut inside the 250th",
       Utf16(Mal(600, "\xC3\xA4") + "\nb\n"), {Mal(249, "\xC3\xA4") + "\xC3\n", "b\n"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(SichtbarListe(StueckeDerDatei(f.inhalt)), SichtbarListe(f.zeilen));
  }
}

TEST(GkLeser, CtrlZOfUtf16TellsItsLineAndWhetherTextFollows) {
  const struct {
    const char* name;
    std::string inhalt;
    bool text_dahinter;
  } faelle[] = {
      {"blanks and line ends behind it", Einheiten({'1', '\n', 0x1A, ' ', '\r', '\n', 0x1A}),
       false},
      {"a digit behind it", Einheiten({'1', '\n', 0x1A, ' ', '7'}), true},
      {"U+0A20 behind it: a character, no blank", Einheiten({'1', '\n', 0x1A, 0x0A20}), true},
      {"an odd byte behind it", Einheiten({'1', '\n', 0x1A}) + " ", true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    TempOrdner ordner;
    SchreibeDatei(ordner / "gk.txt", f.inhalt);
    GkLeser leser;
    ASSERT_TRUE(leser.oeffne(ordner / "gk.txt"));
    EXPECT_EQ(Stuecke(leser), std::vector<std::string>{"1\n"});
    EXPECT_TRUE(leser.strg_z());
    EXPECT_EQ(leser.strg_z_zeile(), 2);
    EXPECT_EQ(leser.text_hinter_strg_z(), f.text_dahinter);
  }
}

// The reader gives a UTF-16 file the lines of the same text in UTF-8: line
// by line, in blocks, and in the parts of the analysis, whose boundaries
// fall on line starts of the text (never inside a code unit or between a
// CR and its LF), also where a line crosses the end of a read block or a
// surrogate pair is split by it.
TEST(GkLeser, Utf16GivesTheLinesOfTheSameTextInUtf8WholeAndInParts) {
  std::string umlaute;
  for (std::size_t i = 0; umlaute.size() < 3 * kMiB; ++i)
    umlaute += i % 7 == 0 ? Mal(i % 300, "\xC3\xB6") + "\r\n"
                          : std::to_string(i) + " \xF0\x9D\x84\x9E 5500000.0\r\n";
  const struct {
    const char* name;
    std::string text;  // UTF-8
  } faelle[] = {
      {"umlauts, characters beyond U+FFFF and long lines, CR LF", umlaute},
      // The first read block of a MiB ends behind 524,287 code units, the
      // byte order mark one of them.
      {"a surrogate pair split by the end of the first block",
       Fuellzeilen(kMiB / 2 - 2) + "\xF0\x9D\x84\x9E\r\n1 2\r\n"},
      {"CR LF split by the end of the first block", Fuellzeilen(kMiB / 2 - 2) + "\r\n1 2\r\n"},
      {"random lines with LF and CR LF over 3 MiB", Gemisch(3 * kMiB, 5, {"\n", "\r\n"})},
      {"random lines with CR line ends", Gemisch(2 * kMiB, 6, {"\r"})},
      {"Ctrl-Z in a later part", Fuellzeilen(2 * kMiB + 500, 15) + "\x1a" + Fuellzeilen(kMiB, 16)},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    TempOrdner ordner;
    SchreibeDatei(ordner / "utf8.txt", f.text);
    const Lesung soll = Referenz(ordner / "utf8.txt");
    for (const bool little_endian : {true, false}) {
      SCOPED_TRACE(little_endian ? "little endian" : "big endian");
      const std::string pfad = ordner / "utf16.txt";
      SchreibeDatei(pfad, Utf16(f.text, little_endian));
      GkLeser leser;
      ASSERT_TRUE(leser.oeffne(pfad));
      const Lesung ganz = Lies(leser);
      EXPECT_TRUE(GleicheZeilen(ganz, soll));
      leser.zurueckspulen();
      EXPECT_TRUE(GleicheZeilen(InBloecken(leser), soll));
      for (const unsigned teile : {2u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message() << teile << " parts");
        const Lesung zusammen = InTeilen(pfad, teile);
        EXPECT_TRUE(GleicheZeilen(zusammen, ganz));
        EXPECT_EQ(zusammen.strg_z_zeile, ganz.strg_z_zeile);
      }
    }
  }
}

TEST(GkLeser, ReadErrorEndsTheLinesAndIsKept) {
  // Reading /proc/self/mem from offset 0 fails with an I/O error.
  if (!test::MitProc()) GTEST_SKIP() << "no /proc of Linux";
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
