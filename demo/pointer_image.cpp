/*
 * Turns the character drawing of the arrow into an image of palette indices and gives it a palette
 * of its own. The picture's size comes from the drawing, each character becomes one index, and the
 * palette is filled last: first a grey ramp over every entry, then the pointer's own four colours
 * on top.
 */
#include "demo/pointer_image.h"

#include <cstring>

namespace demo {

namespace {

// 'X' outline, '.' fill, 's' shaded fill, ' ' transparent.
const char* const kArrow[] = {
    "X               ",  //
    "XX              ",  //
    "X.X             ",  //
    "X..X            ",  //
    "X...X           ",  //
    "X....X          ",  //
    "X.....X         ",  //
    "X......X        ",  //
    "X.......X       ",  //
    "X........X      ",  //
    "X.........X     ",  //
    "X..........X    ",  //
    "X.......sXXXX   ",  //
    "X...X...sX      ",  //
    "X..XX....X      ",  //
    "X.X  X...sX     ",  //
    "XX   X....X     ",  //
    "X     X...sX    ",  //
    "      X....X    ",  //
    "       X..sX    ",  //
    "        XXX     ",  //
};

// Components are narrowed without clamping, so callers keep them within 0 to 63.
void Put(base::Palette* palette, int index, int r, int g, int b) {
  (*palette)[3 * index] = static_cast<std::uint8_t>(r);
  (*palette)[3 * index + 1] = static_cast<std::uint8_t>(g);
  (*palette)[3 * index + 2] = static_cast<std::uint8_t>(b);
}

}  // namespace

PointerImage MakePointerImage() {
  PointerImage image;
  // The first row sets the width for all, so every row of the drawing must be padded to the same
  // length, or the loop below reads past its end.
  image.width_px = static_cast<int>(std::strlen(kArrow[0]));
  image.height_px = static_cast<int>(sizeof kArrow / sizeof kArrow[0]);
  image.pixels.assign(static_cast<std::size_t>(image.width_px) * image.height_px, POINTER_CLEAR);
  for (int y = 0; y < image.height_px; ++y) {
    for (int x = 0; x < image.width_px; ++x) {
      std::uint8_t colour = POINTER_CLEAR;
      switch (kArrow[y][x]) {
        case 'X':
          colour = POINTER_OUTLINE;
          break;
        case '.':
          colour = POINTER_FILL;
          break;
        case 's':
          colour = POINTER_SHADE;
          break;
        default:
          break;
      }
      image.pixels[static_cast<std::size_t>(y) * image.width_px + x] = colour;
    }
  }
  // The unused entries are a grey ramp that never reaches black.
  for (int i = 0; i < 256; ++i) {
    // Runs from 2 at entry 0 to 63 at entry 255; entry 100 gets 2 + 23 = 25.
    const int grey = 2 + i * 61 / 255;
    Put(&image.palette, i, grey, grey, grey);
  }
  // These must follow the ramp, which would otherwise overwrite them.
  Put(&image.palette, POINTER_CLEAR, 0, 0, 0);
  Put(&image.palette, POINTER_OUTLINE, 7, 7, 9);
  Put(&image.palette, POINTER_FILL, 63, 63, 63);
  Put(&image.palette, POINTER_SHADE, 46, 46, 50);
  return image;
}

}  // namespace demo
