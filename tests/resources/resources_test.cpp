// Checks that the bitmaps embedded in the static resources library reach an executable linking it.
#include <gtest/gtest.h>

#include "program_resources.h"

namespace {

class CardBitmapTest : public testing::TestWithParam<int> {};

TEST_P(CardBitmapTest, LoadsAtOneAndTwoTimes) {
  const QPixmap single = resources::cardBitmap(GetParam());
  EXPECT_EQ(single.size(), QSize(100, 150));
  EXPECT_EQ(single.devicePixelRatio(), 1.0);
  const QPixmap twice = resources::cardBitmap(GetParam(), 2.0);
  EXPECT_EQ(twice.size(), QSize(200, 300));
  EXPECT_EQ(twice.devicePixelRatio(), 2.0);
  EXPECT_EQ(twice.deviceIndependentSize(), QSizeF(100, 150));
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, CardBitmapTest, testing::Values(1, 2, 3));

}  // namespace
