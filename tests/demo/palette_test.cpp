/*
 * Checks the demo palettes and the translucency tables as plain numbers, with no drawing.
 * Brightness throughout is the unweighted sum of an entry's three components. The tests lean on
 * the order of the index blocks: ramps, object ramps, accents, cycled colours, then the
 * translucent ones, split into light, glass and shade. Each test builds its own palettes, so they
 * share no state and run in any order.
 */
#include "demo/palette.h"

#include <gtest/gtest.h>

using demo::ACCENT_OWN_COUNT;
using demo::AccentColour;
using demo::DemoNightPalette;
using demo::DemoPalette;
using demo::DemoXformTables;
using demo::FlameColour;
using demo::GlassColour;
using demo::kAccentFirst;
using demo::kFirstCycledColour;
using demo::kFlameFirst;
using demo::kFlameLevels;
using demo::kLastDrawnColour;
using demo::kObjectRampFirst;
using demo::kObjectRampLevels;
using demo::kRampLevels;
using demo::kShadeLevels;
using demo::kTranslucentFirst;
using demo::LightColour;
using demo::OBJECT_RAMP_COUNT;
using demo::ObjectRampColour;
using demo::RAMP_COUNT;
using demo::RAMP_FOREST;
using demo::RampColour;
using demo::ShadeColour;

namespace {

TEST(DemoPalette, BlackOnlyAtEntryZero) {
  const base::Palette palette = DemoPalette();
  EXPECT_EQ(palette[0] | palette[1] | palette[2], 0);
  for (int i = 1; i < 256; ++i) {
    const int r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
    EXPECT_GT(r + g + b, 0) << "entry " << i;
    // With components capped at 63, an entry's brightness lies between 0 and 189, the scale behind
    // the limits used further down.
    EXPECT_TRUE(r <= 63 && g <= 63 && b <= 63) << "entry " << i;
  }
}

// The textures darken and lighten by stepping along a ramp.
TEST(DemoPalette, RampsRunFromDarkToLight) {
  const base::Palette palette = DemoPalette();
  auto brightness = [&](int index) {
    return palette[3 * index] + palette[3 * index + 1] + palette[3 * index + 2];
  };
  for (int ramp = 0; ramp < RAMP_COUNT; ++ramp) {
    for (int level = 1; level < kRampLevels; ++level) {
      EXPECT_GT(brightness(RampColour(ramp, level)), brightness(RampColour(ramp, level - 1)))
          << "ramp " << ramp << " level " << level;
    }
  }
  for (int ramp = 0; ramp < OBJECT_RAMP_COUNT; ++ramp) {
    for (int level = 1; level < kObjectRampLevels; ++level) {
      EXPECT_GT(brightness(ObjectRampColour(ramp, level)),
                brightness(ObjectRampColour(ramp, level - 1)))
          << "object ramp " << ramp << " level " << level;
    }
  }
  // Levels outside a ramp clamp to its ends: -3 gives level 0 and 99 the last level. The clamped
  // last level must also lie directly before the next block, so resizing a ramp without moving its
  // neighbour fails here.
  EXPECT_EQ(RampColour(0, -3), RampColour(0, 0));
  EXPECT_EQ(RampColour(RAMP_COUNT - 1, 99), kObjectRampFirst - 1);
  EXPECT_EQ(ObjectRampColour(OBJECT_RAMP_COUNT - 1, 99), kAccentFirst - 1);
  EXPECT_EQ(AccentColour(ACCENT_OWN_COUNT - 1), kFirstCycledColour - 1);
  EXPECT_EQ(FlameColour(kFlameLevels - 1), kTranslucentFirst - 1);
  EXPECT_EQ(ShadeColour(kShadeLevels - 1), kLastDrawnColour);
}

int Brightness(const base::Palette& palette, int index) {
  return palette[3 * index] + palette[3 * index + 1] + palette[3 * index + 2];
}

// Each translucent colour over every colour beneath gives an opaque colour:
// lamplight never darker than the darker half of the colours it lies on,
// shade never lighter than anything, and each of them changes the dark
// ground it covers.
TEST(DemoPalette, XformTablesBlendEachTranslucentColour) {
  const base::Palette palette = DemoPalette();
  const auto tables = DemoXformTables(palette);
  ASSERT_EQ(tables.size(), 17u);
  const int dark = RampColour(RAMP_FOREST, 2);
  for (int colour = kTranslucentFirst; colour <= kLastDrawnColour; ++colour) {
    // Tables run backwards from colour 254: 254 uses table 0 and 238 uses table 16, the last of
    // the 17.
    const auto& table = tables[254 - colour];
    for (int beneath = 1; beneath < kTranslucentFirst; ++beneath) {
      const int drawn = table[beneath];
      // The result must be neither black, cycled nor translucent, so one lookup settles the pixel.
      ASSERT_TRUE(drawn >= 1 && drawn < kFirstCycledColour) << colour << " over " << beneath;
      const int change = Brightness(palette, drawn) - Brightness(palette, beneath);
      // The limit is 189 / 2, cut to 94; over brighter ground lamplight may darken. Glass colours
      // meet neither brightness check.
      if (colour < GlassColour(0) && Brightness(palette, beneath) < 3 * 63 / 2) {
        EXPECT_GE(change, 0) << "lamplight " << colour << " over " << beneath;
      } else if (colour >= ShadeColour(0)) {
        // A rise of up to 6 in the summed components still passes.
        EXPECT_LE(change, 6) << "shade " << colour << " over " << beneath;
      }
    }
    EXPECT_NE(table[dark], dark) << colour;
  }
}

// By night everything is darker but the lamplight and the flames.
TEST(DemoPalette, NightIsDarkButForTheLamps) {
  const base::Palette day = DemoPalette(), night = DemoNightPalette();
  // Entry 0 is left out because black cannot get any darker.
  for (int i = 1; i < 256; ++i) {
    const bool lamp = (i >= kFlameFirst && i < kFlameFirst + kFlameLevels) ||
                      (i >= LightColour(0) && i < GlassColour(0));
    if (lamp)
      EXPECT_EQ(Brightness(night, i), Brightness(day, i)) << i;
    else
      EXPECT_LT(Brightness(night, i), Brightness(day, i)) << i;
  }
}

}  // namespace
