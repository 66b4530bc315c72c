#include "render/render_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "world/world.h"

using base::FloorDiv;
using base::FloorMod;
using base::kChunkPixels;
using base::kSuperchunkChunks;
using base::kSuperchunkPixels;
using base::kWorldChunks;
using base::kWorldPixels;
using world::kWorldSuperchunks;

namespace render {

namespace {

// Chunk lines are dotted, a light and a dark pixel then two of the ground,
// so that they read on any ground without hiding it.
constexpr int kDotPeriod = 4;
constexpr int kInsetPx = 3;  // labels stand this far inside their lines
constexpr int kGlyphWidth = 3, kGlyphHeight = 5, kGlyphAdvance = 4;

// A 3 x 5 font: per glyph five rows, the top row first, bit 2 the left column.
struct Glyph {
  char c;
  std::uint8_t rows[kGlyphHeight];
};
constexpr Glyph kFont[] = {
    {'0', {7, 5, 5, 5, 7}},
    {'1', {2, 6, 2, 2, 7}},
    {'2', {7, 1, 7, 4, 7}},
    {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}},
    {'5', {7, 4, 7, 1, 7}},
    {'6', {7, 4, 7, 5, 7}},
    {'7', {7, 1, 1, 2, 2}},
    // Hex in lower case, as the page, the commands and the files' names write it.
    {'8', {7, 5, 7, 5, 7}},
    {'9', {7, 5, 7, 1, 7}},
    {'a', {0, 3, 5, 5, 3}},
    {'b', {4, 4, 6, 5, 6}},
    {'c', {0, 0, 3, 4, 3}},
    {'d', {1, 1, 3, 5, 3}},
    {'e', {0, 2, 5, 6, 3}},
    {'f', {1, 2, 7, 2, 2}},
    {',', {0, 0, 0, 2, 4}},
};

const std::uint8_t* GlyphRows(char c) {
  for (const Glyph& g : kFont) {
    if (g.c == c)
      return g.rows;
  }
  return nullptr;
}

// The output picture, addressed in the unwrapped plane of the world at this scale.
struct Surface {
  std::uint8_t* out;
  std::size_t stride;
  int bytes;  // per pixel
  std::int64_t x0, y0;
  int width, height;
  std::int64_t world_px;  // the world's side at this scale

  void Put(std::int64_t x, std::int64_t y, const GridColour& c) const {
    if (x < x0 || y < y0 || x >= x0 + width || y >= y0 + height)
      return;
    std::uint8_t* p =
        out + static_cast<std::size_t>(y - y0) * stride + static_cast<std::size_t>(x - x0) * bytes;
    if (bytes == 1)
      *p = c.index;
    else
      std::memcpy(p, c.rgb, 3);
  }
};

// Output column (or row) of the world pixel at p: the output pixel covering it.
std::int64_t OutAt(std::int64_t world_pixel, int scale) {
  return FloorDiv(world_pixel, scale);
}

// Every line at world pixels k * spacing that falls in the surface, as the
// unwrapped index k and the output column or row it is drawn at.
template <typename F>
void ForEachLine(std::int64_t from, int count, int spacing, int scale, F draw) {
  const std::int64_t first = FloorDiv(from * scale, spacing);
  const std::int64_t last = FloorDiv((from + count) * scale, spacing) + 1;
  for (std::int64_t k = first; k <= last; ++k) {
    const std::int64_t at = OutAt(k * spacing, scale);
    if (at >= from && at < from + count)
      draw(k, at);
  }
}

void DrawLines(const Surface& s, int spacing, int scale, bool dotted, const GridColour& colour,
               int dark_side_px, const GridColour& dark) {
  // Lengthwise positions are taken in the world's own picture, so that the
  // dots fall alike whatever the cut.
  auto along = [&](std::int64_t v) { return FloorMod(v, s.world_px); };
  auto pick = [&](std::int64_t v) -> const GridColour* {
    if (!dotted)
      return &colour;
    const std::int64_t phase = along(v) % kDotPeriod;
    return phase == 0 ? &colour : phase == 1 ? &dark : nullptr;
  };
  // The dark lines beside first, then the lines, so that lines cross
  // unbroken; they are found with a margin so that the dark side of a line
  // just left of (or above) the surface shows.
  if (dark_side_px > 0) {
    ForEachLine(s.x0 - dark_side_px, s.width + dark_side_px, spacing, scale,
                [&](std::int64_t, std::int64_t at) {
                  for (std::int64_t y = s.y0; y < s.y0 + s.height; ++y) {
                    for (int d = 1; d <= dark_side_px; ++d)
                      s.Put(at + d, y, dark);
                  }
                });
    ForEachLine(s.y0 - dark_side_px, s.height + dark_side_px, spacing, scale,
                [&](std::int64_t, std::int64_t at) {
                  for (std::int64_t x = s.x0; x < s.x0 + s.width; ++x) {
                    for (int d = 1; d <= dark_side_px; ++d)
                      s.Put(x, at + d, dark);
                  }
                });
  }
  ForEachLine(s.x0, s.width, spacing, scale, [&](std::int64_t, std::int64_t at) {
    for (std::int64_t y = s.y0; y < s.y0 + s.height; ++y)
      if (const GridColour* c = pick(y))
        s.Put(at, y, *c);
  });
  ForEachLine(s.y0, s.height, spacing, scale, [&](std::int64_t, std::int64_t at) {
    for (std::int64_t x = s.x0; x < s.x0 + s.width; ++x)
      if (const GridColour* c = pick(x))
        s.Put(x, at, *c);
  });
}

// Is pixel (x, y) of text drawn at font size k lit?
bool Lit(const char* text, int length, int k, int x, int y) {
  if (x < 0 || y < 0 || y >= kGlyphHeight * k || x >= (length * kGlyphAdvance - 1) * k)
    return false;
  const int cell = x / (kGlyphAdvance * k);
  const int column = (x % (kGlyphAdvance * k)) / k;
  if (column >= kGlyphWidth)
    return false;
  const std::uint8_t* rows = GlyphRows(text[cell]);
  return rows && ((rows[y / k] >> (kGlyphWidth - 1 - column)) & 1);
}

int TextWidth(int length, int k) {
  return (length * kGlyphAdvance - 1) * k;
}

// Text with its top-left lit pixel at (x, y), in light on a dark tag one
// pixel larger all round, so that it reads on any ground and over any line.
void DrawText(const Surface& s, std::int64_t x, std::int64_t y, const char* text, int k,
              const GridColours& colours) {
  const int length = static_cast<int>(std::strlen(text));
  const int w = TextWidth(length, k), h = kGlyphHeight * k;
  if (x + w < s.x0 || x - 1 >= s.x0 + s.width || y + h < s.y0 || y - 1 >= s.y0 + s.height)
    return;
  for (int ty = -1; ty <= h; ++ty) {
    for (int tx = -1; tx <= w; ++tx)
      s.Put(x + tx, y + ty, Lit(text, length, k, tx, ty) ? colours.light : colours.dark);
  }
}

// Font size of the superchunk labels for superchunks this many pixels wide;
// 0 where they do not fit.
int SuperchunkFont(std::int64_t superchunk_px) {
  return superchunk_px >= 1024 ? 3 : superchunk_px >= 256 ? 2 : superchunk_px >= 16 ? 1 : 0;
}

GridColour Nearest(const base::Palette& palette_rgb, std::uint8_t r, std::uint8_t g,
                   std::uint8_t b) {
  GridColour c{{r, g, b}, 0};
  long best = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = palette_rgb[3 * i] - r, dg = palette_rgb[3 * i + 1] - g,
               db = palette_rgb[3 * i + 2] - b;
    const long d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < best) {
      best = d;
      c.index = static_cast<std::uint8_t>(i);
    }
  }
  return c;
}

}  // namespace

GridColours GridColoursFor(const base::Palette& palette_rgb) {
  GridColours c;
  c.light = Nearest(palette_rgb, 255, 255, 255);
  c.dark = Nearest(palette_rgb, 0, 0, 0);
  c.accent = Nearest(palette_rgb, 255, 208, 0);
  return c;
}

void DrawGrid(int scale, std::int64_t x0, std::int64_t y0, int width, int height,
              const GridColours& colours, std::uint8_t* out, std::size_t stride_bytes) {
  const Surface s{out,   stride_bytes, scale == 1 ? 1 : 3,  x0, y0,
                  width, height,       kWorldPixels / scale};
  const std::int64_t chunk_px = kChunkPixels / scale;
  const std::int64_t superchunk_px = kSuperchunkPixels / scale;
  if (chunk_px >= 8)
    DrawLines(s, kChunkPixels, scale, true, colours.light, 0, colours.dark);
  if (superchunk_px >= 4)
    DrawLines(s, kSuperchunkPixels, scale, false, colours.accent, superchunk_px >= 8 ? 1 : 0,
              colours.dark);

  const int font = SuperchunkFont(superchunk_px);
  const int label_h = kGlyphHeight * font;
  // A label reaches this far right and down from its line, outline included.
  const int reach = kInsetPx + std::max(TextWidth(7, 1), TextWidth(2, font)) + 2 * label_h + 8;
  if (font > 0) {
    ForEachLine(s.y0 - reach, height + reach, kSuperchunkPixels, scale,
                [&](std::int64_t ky, std::int64_t row) {
                  ForEachLine(s.x0 - reach, width + reach, kSuperchunkPixels, scale,
                              [&](std::int64_t kx, std::int64_t column) {
                                const int number = static_cast<int>(
                                    FloorMod(ky, kWorldSuperchunks) * kWorldSuperchunks +
                                    FloorMod(kx, kWorldSuperchunks));
                                char text[8];
                                std::snprintf(text, sizeof text, "%02x", number);
                                DrawText(s, column + kInsetPx, row + kInsetPx, text, font, colours);
                              });
                });
  }
  if (chunk_px >= 32) {
    ForEachLine(s.y0 - reach, height + reach, kChunkPixels, scale,
                [&](std::int64_t ky, std::int64_t row) {
                  ForEachLine(s.x0 - reach, width + reach, kChunkPixels, scale,
                              [&](std::int64_t kx, std::int64_t column) {
                                const int cx = static_cast<int>(FloorMod(kx, kWorldChunks));
                                const int cy = static_cast<int>(FloorMod(ky, kWorldChunks));
                                char text[16];
                                std::snprintf(text, sizeof text, "%d,%d", cx, cy);
                                // Below the superchunk's label in its first chunk.
                                const bool corner =
                                    cx % kSuperchunkChunks == 0 && cy % kSuperchunkChunks == 0;
                                const std::int64_t y = row + kInsetPx + (corner ? label_h + 3 : 0);
                                DrawText(s, column + kInsetPx, y, text, 1, colours);
                              });
                });
  }
}

}  // namespace render
