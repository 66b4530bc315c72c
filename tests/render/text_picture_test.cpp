// Texts drawn in a font: each glyph's hot spot on the line, the pen moved on
// by the width its frame claims and the font's lead, a sign's lines centred
// and a page's wrapped between words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/text_picture.h"

using render::DrawTextLines;
using render::kTextMarginPx;
using render::TextPicture;

namespace {

// 'I' a bar one pixel wide and three high (colour 7) that claims three
// pixels; 'L' the bar with a foot (colour 9) that claims four; a space
// claims two and draws nothing.
world::Font SmallFont() {
  world::Font font;
  font.glyphs.encoded = true;
  font.glyphs.frames.resize(128);
  font.advance_px.assign(128, 0);
  world::ShapeFrame bar;
  bar.width_px = 1, bar.height_px = 3, bar.hot_x = 0, bar.hot_y = 2;
  bar.pixels = {7, 7, 7};
  font.glyphs.frames['I'] = bar;
  font.advance_px['I'] = 3;
  world::ShapeFrame foot;
  foot.width_px = 2, foot.height_px = 3, foot.hot_x = 0, foot.hot_y = 2;
  foot.pixels = {9, world::kTransparentPixel, 9, world::kTransparentPixel, 9, 9};
  font.glyphs.frames['L'] = foot;
  font.advance_px['L'] = 4;
  font.advance_px[' '] = 2;
  font.above_px = 2;
  return font;
}

// The picture's rows as text: '.' for nothing, the colour's digit else.
std::vector<std::string> Rows(const TextPicture& p) {
  std::vector<std::string> rows;
  for (int y = kTextMarginPx; y < p.height_px - kTextMarginPx; ++y) {
    std::string row;
    for (int x = kTextMarginPx; x < p.width_px - kTextMarginPx; ++x) {
      const std::uint8_t c = p.pixels[static_cast<std::size_t>(y) * p.width_px + x];
      row += c == world::kTransparentPixel ? '.' : static_cast<char>('0' + c);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(TextPicture, GlyphsAdvanceByTheWidthTheyClaimAndTheLead) {
  const TextPicture page = DrawTextLines(SmallFont(), 0, {"IL I"}, false, 0);
  // Lines are the font's height (3) and 2 pixels apart.
  EXPECT_EQ(Rows(page), (std::vector<std::string>{"7..9.....7..", "7..9.....7..", "7..99....7..",
                                                  "............", "............"}));
  const TextPicture tight = DrawTextLines(SmallFont(), -1, {"IL I"}, false, 0);
  EXPECT_EQ(Rows(tight)[2], "7.99..7.");
}

TEST(TextPicture, ASignsLinesAreCentredAndAPagesWrappedBetweenWords) {
  const TextPicture sign = DrawTextLines(SmallFont(), 0, {"I", "III"}, true, 0);
  const std::vector<std::string> rows = Rows(sign);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], "...7.....");
  EXPECT_EQ(rows[5], "7..7..7..");
  const TextPicture page = DrawTextLines(SmallFont(), 0, {"II II I"}, false, 14);
  const std::vector<std::string> wrapped = Rows(page);
  ASSERT_EQ(wrapped.size(), 10u) << "two lines";
  EXPECT_EQ(wrapped[0], "7..7....7..7..");
  EXPECT_EQ(wrapped[5].substr(0, 3), "7..");
}

}  // namespace
