// The line patterns of the column analysis: lines that differ only in
// their digits share a pattern, every other byte tells them apart, and the
// patterns of stretches read side by side join in file order.
#include "analyse/zeilenmuster.h"

#include <gtest/gtest.h>

#include <string>

namespace zekomat::test {
namespace {

constexpr std::size_t kPlatz = 1 << 16;

// Lines of every length up to 20, so that the byte stands at every place of
// an eight-byte word and of the bytes behind the last whole one.
TEST(Zeilenmuster, OnlyDigitsAreTakenAsOneAnother) {
  for (std::size_t laenge = 1; laenge <= 20; ++laenge) {
    for (std::size_t stelle = 0; stelle < laenge; ++stelle) {
      Zeilenmuster muster(kPlatz);
      const std::string null(laenge, '0');
      ASSERT_TRUE(muster.nimm(null, 1, true));
      for (int b = 0; b < 256; ++b) {
        std::string zeile = null;
        zeile[stelle] = static_cast<char>(b);
        ASSERT_TRUE(muster.nimm(zeile, 2 + b, true));
      }
      // "0" and the nine other digits are one pattern, each of the other
      // 246 bytes one of its own, and its text shows the byte.
      SCOPED_TRACE(testing::Message() << "length " << laenge << ", byte at " << stelle);
      ASSERT_EQ(muster.muster().size(), 247u);
      EXPECT_EQ(muster.muster()[0].gezaehlt, 11);
      EXPECT_EQ(muster.text(muster.muster()[0]), null);
      for (std::size_t i = 1; i < muster.muster().size(); ++i) {
        const Zeilenmuster::Muster& m = muster.muster()[i];
        EXPECT_EQ(m.gezaehlt, 1);
        std::string zeile = null;
        zeile[stelle] = static_cast<char>(m.erste - 2);
        EXPECT_EQ(muster.text(m), zeile);
      }
    }
  }
}

TEST(Zeilenmuster, StretchesJoinInFileOrder) {
  Zeilenmuster vorn(kPlatz);
  Zeilenmuster hinten(kPlatz);
  vorn.nimm("1 2\n", 1, false);
  vorn.nimm("a 1\n", 2, true);
  hinten.nimm("b\n", 1, true);
  hinten.nimm("3 4\n", 2, true);
  hinten.nimm("5 6\n", 3, true);
  hinten.nimm("a 7\n", 4, true);
  vorn.folge(hinten, 10);
  ASSERT_EQ(vorn.muster().size(), 3u);
  const Zeilenmuster::Muster& ziffern = vorn.muster()[0];
  EXPECT_EQ(vorn.text(ziffern), "0 0\n");
  // Its first line, and the first of those counted with it behind.
  EXPECT_EQ(ziffern.erste, 1);
  EXPECT_EQ(ziffern.gezaehlt, 2);
  EXPECT_EQ(ziffern.erste_gezaehlte, 12);
  EXPECT_EQ(vorn.muster()[1].erste_gezaehlte, 2);
  EXPECT_EQ(vorn.muster()[1].gezaehlt, 2);
  EXPECT_EQ(vorn.text(vorn.muster()[2]), "b\n");
  EXPECT_EQ(vorn.muster()[2].erste, 11);
  EXPECT_TRUE(vorn.vollstaendig());
}

TEST(Zeilenmuster, NewPatternsFindNoRoomOnceItIsTaken) {
  Zeilenmuster muster(4096);
  std::int64_t nummer = 0;
  while (muster.nimm(std::string(1 + nummer % 60, static_cast<char>('a' + nummer / 60)), nummer + 1,
                     true))
    ++nummer;
  EXPECT_FALSE(muster.vollstaendig());
  const std::size_t gehalten = muster.muster().size();
  ASSERT_EQ(gehalten, static_cast<std::size_t>(nummer));
  ASSERT_GT(gehalten, 0u);
  // A line of a pattern already kept is still counted with it.
  EXPECT_TRUE(muster.nimm("a", nummer + 2, true));
  EXPECT_EQ(muster.muster().size(), gehalten);
  EXPECT_FALSE(muster.nimm("z\n", nummer + 3, true));

  Zeilenmuster ohne(0);
  EXPECT_FALSE(ohne.nimm("1\n", 1, true));
  EXPECT_FALSE(ohne.vollstaendig());
}

}  // namespace
}  // namespace zekomat::test
