// The known picture of the host tests: no symmetry, every colour distinct.
#pragma once

#include <cstdint>

// Palette register i: red, green and blue all different from one another and
// from every other register's (6 bits each). Each turn moves the reds on.
inline void PatternPalette(std::uint8_t* dac, int turn = 0) {
  for (int i = 0; i < 256; ++i) {
    dac[3 * i] = static_cast<std::uint8_t>((i + 11 * turn) & 63);
    dac[3 * i + 1] = static_cast<std::uint8_t>((i >> 2) ^ 21);
    dac[3 * i + 2] = static_cast<std::uint8_t>(63 - (i >> 2));
  }
}

// Stripes that lean and stepped bands, shifted right by shift pixels, with a
// 4 x 4 marker of colour 255 whose top left is the mouse position.
inline std::uint8_t PatternPixel(int x, int y, int shift, int mouse_x, int mouse_y, int width,
                                 int height) {
  if (x >= mouse_x && x < mouse_x + 4 && y >= mouse_y && y < mouse_y + 4 && mouse_x < width &&
      mouse_y < height) {
    return 255;
  }
  return static_cast<std::uint8_t>(((x + 1000 - shift) / 4 + (y / 8) * 7 + (x * y) / 997) % 250);
}
