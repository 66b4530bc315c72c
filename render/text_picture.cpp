/*
 * Lays out lines of text in a bitmap font and paints them into a buffer of one-byte pixels.
 * DrawTextLines wraps the lines, drops those past the height limit, sizes the picture from the
 * rest and then paints glyph by glyph. Wrapping, centring and the pen all measure with Advance, so
 * planned and painted positions agree.
 */
#include "render/text_picture.h"

#include <algorithm>

namespace render {

namespace {

// A character past the advance table takes no room, and a negative lead shrinks an advance to 0 at
// most, so the pen never moves left.
int Advance(const world::Font& font, int lead_px, unsigned char c) {
  return c < font.advance_px.size() ? std::max(0, font.advance_px[c] + lead_px) : 0;
}

int Width(const world::Font& font, int lead_px, const std::string& line) {
  int width = 0;
  for (const char c : line)
    width += Advance(font, lead_px, static_cast<unsigned char>(c));
  return width;
}

// The line split between words so that none is wider than wrap_px (a word
// wider than that stands alone).
std::vector<std::string> Wrapped(const world::Font& font, int lead_px, const std::string& line,
                                 int wrap_px) {
  if (wrap_px <= 0 || Width(font, lead_px, line) <= wrap_px)
    return {line};
  std::vector<std::string> out;
  std::string current;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos)
      end = line.size();
    const std::string word = line.substr(start, end - start);
    const std::string joined = current.empty() ? word : current + " " + word;
    // A word too wide by itself is still taken when current is empty; otherwise an empty line
    // would be pushed before it.
    if (!current.empty() && Width(font, lead_px, joined) > wrap_px) {
      out.push_back(current);
      current = word;
    } else {
      current = joined;
    }
    start = end + 1;
  }
  out.push_back(current);
  return out;
}

}  // namespace

TextPicture DrawTextLines(const world::Font& font, int lead_px,
                          const std::vector<std::string>& lines, bool centred, int wrap_px) {
  std::vector<std::string> shown;
  for (const std::string& line : lines)
    for (std::string& part : Wrapped(font, lead_px, line, wrap_px))
      shown.push_back(std::move(part));
  const int line_px = std::max(1, font.above_px + font.below_px + 1) + 2;
  // With above_px 7 and below_px 2, line_px is 12 and (2048 - 12) / 12 gives 169 lines, 2040
  // pixels high with the margins.
  const int most_lines = (kMostTextPicturePx - 2 * kTextMarginPx) / line_px;
  if (static_cast<int>(shown.size()) > most_lines)
    shown.resize(static_cast<std::size_t>(most_lines));
  int widest = 0;
  for (const std::string& line : shown)
    widest = std::max(widest, std::min(Width(font, lead_px, line), kMostTextPicturePx));
  TextPicture picture;
  picture.width_px = std::min(kMostTextPicturePx, std::max(widest, wrap_px) + 2 * kTextMarginPx);
  picture.height_px = static_cast<int>(shown.size()) * line_px + 2 * kTextMarginPx;
  picture.pixels.assign(static_cast<std::size_t>(picture.width_px) * picture.height_px,
                        world::kTransparentPixel);
  for (std::size_t l = 0; l < shown.size(); ++l) {
    const int baseline = kTextMarginPx + static_cast<int>(l) * line_px + font.above_px;
    int pen = kTextMarginPx;
    // In a picture 112 wide, a line of 60 starts at 6 + (112 - 12 - 60) / 2 = 26. A line wider
    // than the room gets a negative shift and loses both ends.
    if (centred)
      pen += (picture.width_px - 2 * kTextMarginPx - Width(font, lead_px, shown[l])) / 2;
    for (const char ch : shown[l]) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (c < font.glyphs.frames.size()) {
        const world::ShapeFrame& glyph = font.glyphs.frames[c];
        for (int y = 0; y < glyph.height_px; ++y) {
          const int py = baseline - glyph.hot_y + y;
          for (int x = 0; x < glyph.width_px; ++x) {
            const int px = pen - glyph.hot_x + x;
            const std::uint8_t index =
                glyph.pixels[static_cast<std::size_t>(y) * glyph.width_px + x];
            // Glyphs may reach past the margins, so each pixel is clipped; transparent ones leave
            // an overlapped neighbour's ink in place.
            if (index == world::kTransparentPixel || px < 0 || py < 0 || px >= picture.width_px ||
                py >= picture.height_px)
              continue;
            picture.pixels[static_cast<std::size_t>(py) * picture.width_px + px] = index;
          }
        }
      }
      pen += Advance(font, lead_px, c);
    }
  }
  return picture;
}

}  // namespace render
