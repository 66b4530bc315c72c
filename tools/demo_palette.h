// The demo world's palette: ramps of 16 shades, one per kind of ground, then
// foam, greys and a few accents. Entry 0 is black and no other entry is;
// entry 255 is never drawn with, since the viewer leaves that register alone.
// Components are 6-bit (0 to 63), as in the game's palettes.
#pragma once

#include <array>
#include <cstdint>

using DemoPaletteBytes = std::array<std::uint8_t, 768>;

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
constexpr int kFoamFirst = 1 + RAMP_COUNT * kRampLevels;  // 8 foam shades, pale to white
constexpr int kFoamLevels = 8;
constexpr int kGreyFirst = kFoamFirst + kFoamLevels;  // greys 1 to 63
constexpr int kGreyLevels = 63;
constexpr int kAccentFirst = kGreyFirst + kGreyLevels;  // see DemoAccent
constexpr int kLastDrawnColour = 254;

enum DemoAccent {
  ACCENT_RED,
  ACCENT_YELLOW,
  ACCENT_VIOLET,
  ACCENT_WHITE,
  ACCENT_BARK,
  ACCENT_DARK_BARK,
  ACCENT_ORANGE,
  ACCENT_COUNT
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

inline std::uint8_t AccentColour(int accent) {
  return static_cast<std::uint8_t>(kAccentFirst + accent);
}

// The bundled palette; also entry 0 (daylight) of the demo world's PALETTES.FLX.
DemoPaletteBytes DemoPalette();
