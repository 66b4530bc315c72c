// FONTS.VGA, the game's fonts: a Flex whose entry n is font n, a shape file
// (after an 8-byte header that begins "font", in some) whose frame c draws
// character c with its hot spot on the line the text stands on. A glyph
// advances the pen by the width its frame claims, and each font by a lead
// of its own that the games' engines add (Exult's figures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"

namespace world {

struct Font {
  Shape glyphs;                    // decoded frames, by character
  std::vector<int> advance_px;     // by character: the width its frame claims
  int above_px = 0, below_px = 0;  // the most any glyph reaches above and below its line
};

// The fonts by entry; an empty entry or one that is not a shape file is a
// font without glyphs. False with a sentence when the bytes are not a Flex.
bool ReadFontsFile(const std::uint8_t* bytes, std::size_t size_bytes, std::vector<Font>* fonts,
                   std::string* error);

// FONTS.VGA of the game under game_dir (a patch folder's in the place of
// STATIC's). No file is no fonts and true; false with a message naming the
// file when it cannot be read.
bool LoadFonts(const std::string& game_dir, std::vector<Font>* fonts, std::string* error);

// The lead between glyphs of font n, in pixels (negative: they overlap).
int FontLeadPx(int font);

}  // namespace world
