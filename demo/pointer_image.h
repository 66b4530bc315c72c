// The viewer's mouse pointer: a clear arrow with a dark outline, its top left
// pixel the hot spot. Colour 0 is transparent. Its own palette has black at
// entry 0 and nowhere else, so that the nearest-colour remap sends colour 0
// to entry 0 of any palette that holds black there.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/palette.h"

namespace demo {

struct PointerImage {
  int width_px = 0;
  int height_px = 0;
  std::vector<std::uint8_t> pixels;  // height_px rows of width_px indices
  base::Palette palette;             // 6-bit components
};

enum PointerColour { POINTER_CLEAR = 0, POINTER_OUTLINE = 1, POINTER_FILL = 2, POINTER_SHADE = 3 };

PointerImage MakePointerImage();

}  // namespace demo
