/*
 * Checks the demo palette, three bytes to an entry, and the functions that turn a ramp and level
 * or an accent into an index in it.
 */
#include "tools/demo_palette.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoPalette, BlackOnlyAtEntryZero) {
  const DemoPaletteBytes palette = DemoPalette();
  // The OR is 0 only when all three parts are.
  EXPECT_EQ(palette[0] | palette[1] | palette[2], 0);
  for (int i = 1; i < 256; ++i) {
    const int r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
    EXPECT_GT(r + g + b, 0) << "entry " << i;
    // 63 is the most a six-bit VGA colour register holds.
    EXPECT_TRUE(r <= 63 && g <= 63 && b <= 63) << "entry " << i;
  }
}

// The textures darken and lighten by stepping along a ramp.
TEST(DemoPalette, RampsRunFromDarkToLight) {
  const DemoPaletteBytes palette = DemoPalette();
  auto brightness = [&](int index) {
    return palette[3 * index] + palette[3 * index + 1] + palette[3 * index + 2];
  };
  for (int ramp = 0; ramp < RAMP_COUNT; ++ramp) {
    for (int level = 1; level < kRampLevels; ++level) {
      EXPECT_GT(brightness(RampColour(ramp, level)), brightness(RampColour(ramp, level - 1)))
          << "ramp " << ramp << " level " << level;
    }
  }
  // A level outside the ramp is held at its nearer end: -3 gives level 0, 99 the last.
  EXPECT_EQ(RampColour(0, -3), RampColour(0, 0));
  EXPECT_EQ(RampColour(RAMP_COUNT - 1, 99), kFoamFirst - 1);
  EXPECT_EQ(AccentColour(ACCENT_COUNT - 1), kLastDrawnColour);
}

}  // namespace
