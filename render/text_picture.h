// What a sign or a book page shows, drawn in a font of FONTS.VGA
// (world/fonts.h) as the game draws it: each glyph's hot spot on the line,
// the pen moved on by its advance and the font's lead; a sign's lines
// centred, a page's lines from the left and wrapped between words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/fonts.h"

namespace render {

struct TextPicture {
  int width_px = 0;
  int height_px = 0;
  std::vector<std::uint8_t> pixels;  // world::kTransparentPixel where no glyph draws
};

constexpr int kTextMarginPx = 6;
constexpr int kMostTextPicturePx = 2048;  // each way; past it, lines are left out

// wrap_px: the widest a line may be (a book's page), 0 for no wrapping.
TextPicture DrawTextLines(const world::Font& font, int lead_px,
                          const std::vector<std::string>& lines, bool centred, int wrap_px);

}  // namespace render
