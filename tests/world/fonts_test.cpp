// FONTS.VGA read back: a glyph advances by the width its frame claims, blank
// columns included, which its decoded picture leaves out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/fonts.h"
#include "world/writers/game_writers.h"

namespace {

world::ShapeFrame Glyph(int width_px, int ink_px) {
  world::ShapeFrame frame;
  frame.width_px = width_px;
  frame.height_px = 5;
  frame.hot_x = 0;
  frame.hot_y = 3;  // one row below the line
  frame.pixels.assign(static_cast<std::size_t>(width_px) * 5, 0);
  for (int x = 0; x < ink_px; ++x)
    frame.pixels[static_cast<std::size_t>(x)] = 12;  // the top row
  return frame;
}

TEST(Fonts, AGlyphAdvancesByItsClaimedWidth) {
  std::vector<world::ShapeFrame> glyphs(128, Glyph(1, 0));
  glyphs['A'] = Glyph(6, 4);
  glyphs[' '] = Glyph(4, 0);
  const std::string font = world::ObjectShapeRecord(glyphs);
  // Entry 1 only; entry 2 is Exult's form, after an 8-byte header.
  const std::string bytes =
      world::FlexArchive("fonts", {"", font, "font" + std::string(4, '\0') + font, "damaged"});
  std::vector<world::Font> fonts;
  std::string error;
  ASSERT_TRUE(world::ReadFontsFile(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size(), &fonts, &error))
      << error;
  ASSERT_EQ(fonts.size(), 4u);
  EXPECT_TRUE(fonts[0].glyphs.frames.empty());
  EXPECT_TRUE(fonts[3].glyphs.frames.empty()) << "a damaged entry is a font without glyphs";
  for (const int f : {1, 2}) {
    ASSERT_EQ(fonts[f].advance_px.size(), 128u) << f;
    EXPECT_EQ(fonts[f].advance_px['A'], 6) << f;
    EXPECT_EQ(fonts[f].advance_px[' '], 4) << f;
    EXPECT_EQ(fonts[f].glyphs.frames['A'].width_px, 4) << f << ": the picture is its ink";
    EXPECT_EQ(fonts[f].above_px, 3) << f;
    EXPECT_EQ(fonts[f].below_px, 1) << f;
  }
  EXPECT_FALSE(world::ReadFontsFile(reinterpret_cast<const std::uint8_t*>("not a flex"), 10, &fonts,
                                    &error));
}

}  // namespace
