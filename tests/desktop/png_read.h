// Reads a PNG file as 8-bit red, green, blue triples, for picture checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // width x height triples, rows back to back

  const std::uint8_t* At(int x, int y) const {
    return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x);
  }
};

// False when the file is missing or not a PNG.
bool ReadPng(const std::string& path, RgbPicture* picture);

// The colour that 8-bit index shows through a 6-bit DAC, as 8 bits per
// component: c * 255 / 63 rounded, the usual scaling of a 6-bit DAC.
inline void DacColour(const std::uint8_t* dac, int index, std::uint8_t rgb[3]) {
  for (int i = 0; i < 3; ++i)
    rgb[i] = static_cast<std::uint8_t>((dac[3 * index + i] * 255 + 31) / 63);
}

// The first pixel where picture differs from expected (indices through dac),
// as "x,y: got r g b, expected r g b"; "" when they agree everywhere.
std::string FirstDifference(const RgbPicture& picture, int width, int height,
                            const std::vector<std::uint8_t>& expected, const std::uint8_t* dac);
