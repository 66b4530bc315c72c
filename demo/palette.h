// The demo world's palette: ramps of 16 shades, one per kind of ground,
// short ramps of 8 shades for the things built and grown on it, a few
// accents, then the colours the game cycles (224 to 254): foam on the water's
// edge and flames, which shimmer and flicker as the game turns them, and the
// 17 translucent colours 238 to 254 that a translucent shape draws through
// XFORM.TBL. Nothing else is painted in a cycled colour, so that a still
// thing never flickers. Entry 0 is black and no other entry is; entry 255 is
// never drawn with, since the viewer leaves that register alone.
// Components are 6-bit (0 to 63), as in the game's palettes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/palette.h"

namespace demo {

enum DemoRamp {
  RAMP_DEEP,
  RAMP_SHALLOW,
  RAMP_SAND,
  RAMP_SWAMP,
  RAMP_GRASS,
  RAMP_FOREST,
  RAMP_HILLS,
  RAMP_ROCK,
  RAMP_SNOW,
  RAMP_DIRT,
  RAMP_STONE,
  RAMP_COUNT
};

constexpr int kRampLevels = 16;

// Short ramps for objects: roof tiles, whitewash, timber, slate, autumn leaves.
enum DemoObjectRamp {
  OBJECT_ROOF,
  OBJECT_PLASTER,
  OBJECT_TIMBER,
  OBJECT_SLATE,
  OBJECT_AUTUMN,
  OBJECT_RAMP_COUNT
};
constexpr int kObjectRampFirst = 1 + RAMP_COUNT * kRampLevels;
constexpr int kObjectRampLevels = 8;
constexpr int kAccentFirst = kObjectRampFirst + OBJECT_RAMP_COUNT * kObjectRampLevels;

// The game turns the colours from 224 on, a range of 8 at 224 and one at
// 232 among them: foam fills the first, flames the second below the
// translucent colours.
constexpr int kFirstCycledColour = 0xE0;
constexpr int kFoamFirst = kFirstCycledColour;  // 8 foam shades, pale to white
constexpr int kFoamLevels = 8;
constexpr int kFlameFirst = kFoamFirst + kFoamLevels;  // 6 flame shades, red to pale yellow
constexpr int kFlameLevels = 6;

// The translucent colours: a translucent shape's pixel p from 238 to 254 is
// drawn through table 254 - p of XFORM.TBL over what lies beneath; the
// palette gives each the colour it blends in, so that a drawing that ignores
// translucency still shows something like it.
constexpr int kTranslucentFirst = 0xEE;
constexpr int kTranslucentColours = 17;
constexpr int kLastDrawnColour = 254;
constexpr int kLightLevels = 8;  // 238 to 245: warm lamplight, faint to strong
constexpr int kGlassLevels = 6;  // 246 to 251: window glass, clear to glinting
constexpr int kShadeLevels = 3;  // 252 to 254: shadow, light to deep

// The accents with entries of their own come first; white, dark bark and
// iron are the ends of ramps already there, and the flame is a flame shade.
enum DemoAccent {
  ACCENT_RED,
  ACCENT_YELLOW,
  ACCENT_VIOLET,
  ACCENT_BLUE,
  ACCENT_GOLD,
  ACCENT_LINEN,
  ACCENT_GREEN,
  ACCENT_OWN_COUNT,
  ACCENT_WHITE = ACCENT_OWN_COUNT,
  ACCENT_DARK_BARK,
  ACCENT_IRON,
  ACCENT_FLAME,
};

// Palette index of a ramp's shade, level clamped to 0 (darkest) .. 15.
inline std::uint8_t RampColour(int ramp, int level) {
  level = level < 0 ? 0 : (level >= kRampLevels ? kRampLevels - 1 : level);
  return static_cast<std::uint8_t>(1 + ramp * kRampLevels + level);
}

inline std::uint8_t FoamColour(int level) {
  level = level < 0 ? 0 : (level >= kFoamLevels ? kFoamLevels - 1 : level);
  return static_cast<std::uint8_t>(kFoamFirst + level);
}

inline std::uint8_t ObjectRampColour(int ramp, int level) {
  level = level < 0 ? 0 : (level >= kObjectRampLevels ? kObjectRampLevels - 1 : level);
  return static_cast<std::uint8_t>(kObjectRampFirst + ramp * kObjectRampLevels + level);
}

// Lamplight 0 (faint) to 7, glass 0 (clear) to 5, shade 0 (light) to 2.
inline std::uint8_t LightColour(int level) {
  return static_cast<std::uint8_t>(kTranslucentFirst + level);
}
inline std::uint8_t GlassColour(int level) {
  return static_cast<std::uint8_t>(kTranslucentFirst + kLightLevels + level);
}
inline std::uint8_t ShadeColour(int level) {
  return static_cast<std::uint8_t>(kTranslucentFirst + kLightLevels + kGlassLevels + level);
}

// How strongly translucent colour p (238 to 254) covers what lies beneath,
// in 64ths.
int TranslucentCover64(int colour);

inline std::uint8_t FlameColour(int level) {
  level = level < 0 ? 0 : (level >= kFlameLevels ? kFlameLevels - 1 : level);
  return static_cast<std::uint8_t>(kFlameFirst + level);
}

inline std::uint8_t AccentColour(int accent) {
  switch (accent) {
    case ACCENT_WHITE:
      return RampColour(RAMP_SNOW, kRampLevels - 1);
    case ACCENT_DARK_BARK:
      return ObjectRampColour(OBJECT_TIMBER, 0);
    case ACCENT_IRON:
      return ObjectRampColour(OBJECT_SLATE, 1);
    case ACCENT_FLAME:
      return FlameColour(4);
    default:
      return static_cast<std::uint8_t>(kAccentFirst + accent);
  }
}

// The bundled palette; also entry 0 (daylight) of the demo world's PALETTES.FLX.
base::Palette DemoPalette();

// Entry 2 of PALETTES.FLX, as the game orders them: the same world by night,
// lamplight still warm.
base::Palette DemoNightPalette();

// Entry 1: dusk and dawn, halfway between the day and the night.
base::Palette DemoDuskPalette();

// XFORM.TBL for a palette: table 254 - p gives, for each colour beneath, the
// nearest opaque colour to translucent colour p laid over it.
std::vector<std::array<std::uint8_t, 256>> DemoXformTables(const base::Palette& palette);

}  // namespace demo
