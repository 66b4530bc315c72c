/*
 * Checks Expand6To8 at levels 0 to 63 against c * 255 / 63 rounded: 32 gives 130.
 */
#include "base/colour.h"

#include <gtest/gtest.h>

#include <cmath>

using base::Expand6To8;

namespace {

TEST(Expand6To8, GivesTheNearestEightBitValueForEachOfThe64Levels) {
  for (int c = 0; c < 64; ++c) {
    EXPECT_EQ(Expand6To8(static_cast<std::uint8_t>(c)), std::lround(c * 255.0 / 63.0)) << c;
  }
}

}  // namespace
