// The converting thread's first step on a block of whole lines: it counts
// them and cuts those of more than 499 characters as the reader cuts them,
// its cuts in line order among the reader's; the LFs are looked at 64 bytes
// at a time, so lines end on both sides of those windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "umrechnung/stapel.h"

namespace zekomat {
namespace {

struct Erwarteter {
  std::int64_t zeile;
  std::string danach;
  bool lang;
};

Stapel Block(const std::string& text, std::vector<Schnitt> vom_leser = {}) {
  Stapel stapel;
  stapel.gk.assign(text.begin(), text.end());
  stapel.schnitte = std::move(vom_leser);
  return stapel;
}

TEST(SchneideZeilen, CountsAndCutsTheLinesOfABlock) {
  const std::string a499(499, 'a');
  const std::string b500(500, 'b');
  const struct {
    const char* name;
    std::string text;
    std::int64_t zeilen;
    std::string geschnitten;
    std::vector<Erwarteter> schnitte;
  } faelle[] = {
      {"499 characters without LF", a499, 1, a499, {}},
      {"500 characters without LF", b500, 1, std::string(499, 'b') + "\n", {{1, "b", true}}},
      {"499 and 500 characters across windows, empty lines",
       "x\n" + a499 + "\n\n" + b500 + "\n",
       4,
       "x\n" + a499 + "\n\n" + std::string(499, 'b') + "\n",
       {{4, "b", true}}},
      {"a long comment and a blank start with text behind the cut",
       "#" + std::string(600, 'k') + "\n" + std::string(600, ' ') + "7\n1 2",
       3,
       "#" + std::string(498, 'k') + "\n" + std::string(499, ' ') + "\n1 2",
       {{1, "kk", false}, {2, "  ", true}}},
      {"only LFs", std::string(130, '\n'), 130, std::string(130, '\n'), {}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    Stapel stapel = Block(f.text);
    SchneideZeilen(stapel, Trennung::Leerzeichen);
    EXPECT_EQ(stapel.zeilen, f.zeilen);
    EXPECT_EQ(std::string(stapel.gk.begin(), stapel.gk.end()), f.geschnitten);
    ASSERT_EQ(stapel.schnitte.size(), f.schnitte.size());
    for (std::size_t i = 0; i < f.schnitte.size(); ++i) {
      EXPECT_EQ(stapel.schnitte[i].zeile, f.schnitte[i].zeile);
      EXPECT_EQ(stapel.schnitte[i].danach(), f.schnitte[i].danach);
      EXPECT_EQ(stapel.schnitte[i].lang, f.schnitte[i].lang);
    }
  }
}

TEST(SchneideZeilen, KeepsTheReadersCutOfTheFirstLineFirst) {
  Schnitt vom_leser;
  vom_leser.zeile = 1;
  vom_leser.lang = true;
  Stapel stapel =
      Block(std::string(499, 'r') + "\n1 2\n" + std::string(700, 'z') + "\n", {vom_leser});
  SchneideZeilen(stapel, Trennung::Leerzeichen);
  EXPECT_EQ(stapel.zeilen, 3);
  ASSERT_EQ(stapel.schnitte.size(), 2u);
  EXPECT_EQ(stapel.schnitte[0].zeile, 1);
  EXPECT_EQ(stapel.schnitte[1].zeile, 3);
  EXPECT_EQ(stapel.schnitte[1].danach(), "zz");
}

}  // namespace
}  // namespace zekomat
