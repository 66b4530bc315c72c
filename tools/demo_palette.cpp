/*
 * Builds the demo's 256-colour palette as packed red, green, blue bytes. Terrain ramps are blended
 * from three anchor colours each, then foam, greys and accents go into their own index ranges, and
 * white goes last at 255. Entries that no step writes stay black, because the array starts zeroed.
 */
#include "tools/demo_palette.h"

namespace {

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

// Matched to the accent indices by position, so the order matters; a missing row would compile and
// give black.
const Rgb kAccents[ACCENT_COUNT] = {
    {52, 9, 9}, {61, 55, 12}, {41, 20, 51}, {61, 61, 58}, {23, 14, 6}, {14, 8, 4}, {59, 33, 8},
};

void Put(DemoPaletteBytes* palette, int index, Rgb c) {
  (*palette)[3 * index] = static_cast<std::uint8_t>(c.r);
  (*palette)[3 * index + 1] = static_cast<std::uint8_t>(c.g);
  (*palette)[3 * index + 2] = static_cast<std::uint8_t>(c.b);
}

// Adding half of steps rounds to nearest when b is not below a: 33 to 50 at step 4 of 8 gives 33 +
// 72 / 8 = 42.
int Lerp(int a, int b, int step, int steps) {
  return a + ((b - a) * step + steps / 2) / steps;
}

Rgb LerpRgb(Rgb a, Rgb b, int step, int steps) {
  return {Lerp(a.r, b.r, step, steps), Lerp(a.g, b.g, step, steps), Lerp(a.b, b.b, step, steps)};
}

}  // namespace

DemoPaletteBytes DemoPalette() {
  DemoPaletteBytes palette{};
  for (int ramp = 0; ramp < RAMP_COUNT; ++ramp) {
    const Rgb* anchor = kRampAnchors[ramp];
    for (int level = 0; level < kRampLevels; ++level) {
      // Both halves meet exactly at the middle anchor, and the last level lands on the light one.
      const Rgb c = level <= 8 ? LerpRgb(anchor[0], anchor[1], level, 8)
                               : LerpRgb(anchor[1], anchor[2], level - 8, kRampLevels - 1 - 8);
      Put(&palette, RampColour(ramp, level), c);
    }
  }
  for (int level = 0; level < kFoamLevels; ++level) {
    // Needs at least two foam levels, or the divisor is zero.
    Put(&palette, kFoamFirst + level, LerpRgb({40, 50, 56}, {63, 63, 63}, level, kFoamLevels - 1));
  }
  for (int level = 0; level < kGreyLevels; ++level) {
    // Starts at 1, so no grey duplicates black.
    Put(&palette, kGreyFirst + level, {level + 1, level + 1, level + 1});
  }
  for (int accent = 0; accent < ACCENT_COUNT; ++accent) {
    Put(&palette, kAccentFirst + accent, kAccents[accent]);
  }
  Put(&palette, 255, {63, 63, 63});
  return palette;
}

// Adding an accent without moving kAccentFirst stops the build here.
static_assert(kAccentFirst + ACCENT_COUNT - 1 == kLastDrawnColour, "the colours fill 1 to 254");
