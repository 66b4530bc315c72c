/*
 * Builds the 256 colours by interpolating between a few anchor colours, then derives the night and
 * dusk palettes and the translucency tables from them. DemoPalette fills entries 1 to 255 block by
 * block at the indices the header's constants lay out. Night is a darkened copy of day, and dusk
 * the average of both. DemoXformTables takes its tints from the palette it is given but its
 * strengths from TranslucentTint, so a colour covers equally at day and night.
 */
#include "demo/palette.h"

#include <algorithm>

namespace demo {

namespace {

// Plain ints leave room for products and negative differences; Put narrows them to bytes.
struct Rgb {
  int r, g, b;
};

// Dark, middle and light anchors of each ramp; shades in between are
// interpolated, the middle anchor lying at level 8.
const Rgb kRampAnchors[RAMP_COUNT][3] = {
    {{1, 3, 14}, {4, 11, 31}, {14, 24, 44}},     // deep sea
    {{4, 15, 30}, {11, 29, 42}, {32, 50, 55}},   // shallows
    {{33, 27, 13}, {50, 44, 26}, {62, 59, 45}},  // sand
    {{8, 10, 4}, {19, 23, 11}, {34, 38, 22}},    // swamp
    {{6, 16, 3}, {17, 37, 9}, {38, 54, 22}},     // grass
    {{2, 8, 3}, {8, 24, 8}, {28, 46, 17}},       // forest
    {{17, 14, 6}, {31, 31, 15}, {48, 48, 30}},   // hills
    {{12, 11, 10}, {30, 28, 26}, {51, 49, 47}},  // rock
    {{33, 37, 46}, {50, 52, 58}, {62, 62, 63}},  // snow
    {{20, 12, 5}, {38, 26, 12}, {55, 43, 25}},   // dirt road
    {{18, 17, 16}, {34, 32, 30}, {53, 51, 47}},  // paving stone
};

// Dark and light ends of the objects' short ramps.
const Rgb kObjectRampEnds[OBJECT_RAMP_COUNT][2] = {
    {{22, 6, 4}, {58, 30, 20}},    // roof tiles
    {{34, 31, 26}, {63, 61, 55}},  // whitewash
    {{12, 6, 3}, {40, 26, 14}},    // timber
    {{9, 11, 15}, {34, 38, 44}},   // slate
    {{28, 10, 2}, {62, 46, 10}},   // autumn leaves
};

// Rows follow the order of DemoAccent. A missing row would be filled with zeros, and so be black,
// without a compile error.
const Rgb kAccents[ACCENT_OWN_COUNT] = {
    {52, 9, 9}, {61, 55, 12}, {41, 20, 51}, {12, 22, 48}, {58, 46, 12}, {56, 53, 44}, {10, 32, 18},
};

// The colour each translucent entry blends in, and how much of it (in 64ths).
struct Tint {
  Rgb colour;
  // 0 would leave what lies beneath unchanged and 64 would hide it.
  int cover64;
};

// Expects 238 to 254 and does not check it. The blocks are told apart by offset, in the order
// light, glass, shade.
Tint TranslucentTint(int colour) {
  const int i = colour - kTranslucentFirst;
  // Cover runs from 8 at colour 238 to 36 at 245; the hue is the same throughout.
  if (i < kLightLevels)
    return {{63, 54, 30}, 8 + 4 * i};
  if (i < kLightLevels + kGlassLevels) {
    // Glass grows paler and denser together, from cover 22 at colour 246 to 52 at 251.
    const int g = i - kLightLevels;
    return {{34 + 5 * g, 46 + 3 * g, 56 + g}, 22 + 6 * g};
  }
  // Cover is 18, 28 and 38 for colours 252 to 254.
  return {{2, 3, 6}, 18 + 10 * (i - kLightLevels - kGlassLevels)};
}

// Nothing is clamped here, so callers must pass components already within 0 to 63.
void Put(base::Palette* palette, int index, Rgb c) {
  (*palette)[3 * index] = static_cast<std::uint8_t>(c.r);
  (*palette)[3 * index + 1] = static_cast<std::uint8_t>(c.g);
  (*palette)[3 * index + 2] = static_cast<std::uint8_t>(c.b);
}

// Adding half of steps before the division rounds to the nearest value, which relies on b being no
// less than a, as in all the ramps here. From 1 to 4, step 4 of 8 gives 1 + (12 + 4) / 8 = 3.
int Lerp(int a, int b, int step, int steps) {
  return a + ((b - a) * step + steps / 2) / steps;
}

Rgb LerpRgb(Rgb a, Rgb b, int step, int steps) {
  return {Lerp(a.r, b.r, step, steps), Lerp(a.g, b.g, step, steps), Lerp(a.b, b.b, step, steps)};
}

}  // namespace

base::Palette DemoPalette() {
  // Nothing below writes entry 0, so it stays black.
  base::Palette palette{};
  for (int ramp = 0; ramp < RAMP_COUNT; ++ramp) {
    const Rgb* anchor = kRampAnchors[ramp];
    for (int level = 0; level < kRampLevels; ++level) {
      // Both branches hit their anchors exactly: level 8 is step 8 of 8, the middle, and level 15
      // is step 7 of 7, the light end. The upper half has one step fewer.
      const Rgb c = level <= 8 ? LerpRgb(anchor[0], anchor[1], level, 8)
                               : LerpRgb(anchor[1], anchor[2], level - 8, kRampLevels - 1 - 8);
      Put(&palette, RampColour(ramp, level), c);
    }
  }
  for (int level = 0; level < kFoamLevels; ++level) {
    Put(&palette, kFoamFirst + level, LerpRgb({40, 50, 56}, {63, 63, 63}, level, kFoamLevels - 1));
  }
  for (int ramp = 0; ramp < OBJECT_RAMP_COUNT; ++ramp) {
    for (int level = 0; level < kObjectRampLevels; ++level) {
      Put(&palette, ObjectRampColour(ramp, level),
          LerpRgb(kObjectRampEnds[ramp][0], kObjectRampEnds[ramp][1], level,
                  kObjectRampLevels - 1));
    }
  }
  for (int colour = kTranslucentFirst; colour <= kLastDrawnColour; ++colour)
    Put(&palette, colour, TranslucentTint(colour).colour);
  for (int accent = 0; accent < ACCENT_OWN_COUNT; ++accent) {
    Put(&palette, kAccentFirst + accent, kAccents[accent]);
  }
  for (int level = 0; level < kFlameLevels; ++level)
    Put(&palette, FlameColour(level), LerpRgb({58, 22, 4}, {63, 60, 34}, level, kFlameLevels - 1));
  Put(&palette, 255, {63, 63, 63});
  return palette;
}

int TranslucentCover64(int colour) {
  return TranslucentTint(colour).cover64;
}

base::Palette DemoNightPalette() {
  const base::Palette day = DemoPalette();
  base::Palette night = day;
  for (std::size_t i = 0; i < night.size(); ++i) {
    const int c = day[i];
    // Every third component is a blue. With the lift, white 63, 63, 63 turns into 25, 25, 29.
    const int blue_lift = (i % 3 == 2) ? 4 : 0;
    night[i] = static_cast<std::uint8_t>(std::min(63, c * 2 / 5 + blue_lift));
  }
  // Lamplight and flames keep their glow.
  for (int colour : {kFlameFirst, kTranslucentFirst}) {
    // Restores entries 232 to 237 and 238 to 245 from day; foam, glass and shade stay darkened.
    const int last = colour == kFlameFirst ? kFlameFirst + kFlameLevels - 1
                                           : kTranslucentFirst + kLightLevels - 1;
    for (int c = colour; c <= last; ++c) {
      for (int k = 0; k < 3; ++k)
        night[3 * c + k] = day[3 * c + k];
    }
  }
  return night;
}

base::Palette DemoDuskPalette() {
  const base::Palette day = DemoPalette(), night = DemoNightPalette();
  base::Palette dusk = day;
  // The added 1 rounds halves up, so 63 by day and 25 by night give 44. Colours equal in both,
  // such as lamplight, come out unchanged.
  for (std::size_t i = 0; i < dusk.size(); ++i)
    dusk[i] = static_cast<std::uint8_t>((day[i] + night[i] + 1) / 2);
  return dusk;
}

std::vector<std::array<std::uint8_t, 256>> DemoXformTables(const base::Palette& palette) {
  std::vector<std::array<std::uint8_t, 256>> tables(kTranslucentColours);
  for (int colour = kTranslucentFirst; colour <= kLastDrawnColour; ++colour) {
    const int cover = TranslucentCover64(colour);
    const int tr = palette[3 * colour], tg = palette[3 * colour + 1], tb = palette[3 * colour + 2];
    // Tables run backwards: colour 254 fills table 0 and 238 fills table 16.
    std::array<std::uint8_t, 256>& table = tables[static_cast<std::size_t>(254 - colour)];
    for (int beneath = 0; beneath < 256; ++beneath) {
      // The weights add up to 64, so the blend stays within 0 to 63. The division rounds down: the
      // faintest light over black has red 63 * 8 / 64 = 7.
      const int r = (palette[3 * beneath] * (64 - cover) + tr * cover) / 64;
      const int g = (palette[3 * beneath + 1] * (64 - cover) + tg * cover) / 64;
      const int b = (palette[3 * beneath + 2] * (64 - cover) + tb * cover) / 64;
      // The nearest opaque colour that stays still, by a weighted distance
      // that favours green as the eye does.
      int best = 1, best_distance = 1 << 30;
      // Results lie in 1 to 223, so a blend never lands on entry 0 or on a colour that cycles.
      for (int c = 1; c < kFirstCycledColour; ++c) {
        const int dr = palette[3 * c] - r, dg = palette[3 * c + 1] - g, db = palette[3 * c + 2] - b;
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // Strictly less, so among equally near colours the lowest index wins.
        if (distance < best_distance) {
          best_distance = distance;
          best = c;
        }
      }
      table[static_cast<std::size_t>(beneath)] = static_cast<std::uint8_t>(best);
    }
  }
  return tables;
}

// 1 + 11 * 16 + 5 * 8 + 7 = 224. The still block is exactly full, so one more ramp or accent stops
// the build here.
static_assert(kAccentFirst + ACCENT_OWN_COUNT == kFirstCycledColour,
              "the still colours end below the cycled ones");
// 224 + 8 + 6 = 238: foam and flames must fill the gap exactly, or the translucent indices would
// overlap them or leave entries unset.
static_assert(kFlameFirst + kFlameLevels == kTranslucentFirst, "the flames end at 237");

}  // namespace demo
