// The grid drawn over a picture of the world: chunk and superchunk lines and
// their labels, at the output's own resolution, in colours that read on
// every ground (light lines with dark beside them or dotted light and dark,
// light text on dark tags).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/palette.h"

namespace render {

struct GridColour {
  std::uint8_t rgb[3];
  std::uint8_t index;  // the palette entry nearest to rgb, for paletted pictures
};

struct GridColours {
  GridColour light;   // text and the light dots of chunk lines
  GridColour dark;    // label tags, the dark dots, the inner side of superchunk lines
  GridColour accent;  // superchunk lines
};

// The grid's colours, with the nearest entries of palette_rgb (256 x r, g, b).
GridColours GridColoursFor(const base::Palette& palette_rgb);

// Draws the grid over out, a width x height picture at this scale whose
// top-left pixel is (x0, y0) of the world's picture at that scale (0 up to
// 24,576 / scale; the rest wraps around). Pixels are palette indices at
// scale 1, else RGB.
void DrawGrid(int scale, std::int64_t x0, std::int64_t y0, int width, int height,
              const GridColours& colours, std::uint8_t* out, std::size_t stride_bytes);

}  // namespace render
