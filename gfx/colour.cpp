/*
 * Changes pixels by table lookup, either rewriting a whole image for another palette or drawing an
 * image through a caller's table. The remap first builds a 256-entry map by searching the target
 * palette for each colour, then passes every pixel through it, so the cost of searching does not
 * grow with the image. Drawing leaves clipping to ClipToWindow and then runs the row loop of the
 * chosen mode. Both can write to the shared destination, but only drawing keeps to the clip
 * window.
 */
#include "gfx/colour.h"

#include <cassert>
#include <cstdlib>

namespace {

constexpr int kNoEntry = -1;

int ColourDistance(const std::uint8_t* a, const std::uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The lowest-index entry of palette strictly nearer to colour than
// start_distance, or kNoEntry.
int NearestEntry(const std::uint8_t* colour, const Palette palette, int start_distance) {
  // Only a strictly smaller distance replaces the choice, which keeps the lowest index on a tie:
  // distances 9, 4, 4 choose entry 1.
  int best_distance = start_distance;
  int chosen = kNoEntry;
  for (int j = 0; j < 256; ++j) {
    const int distance = ColourDistance(colour, palette + 3 * j);
    if (distance < best_distance) {
      best_distance = distance;
      chosen = j;
    }
  }
  return chosen;
}

}  // namespace

void RemapBitmap(const Palette source_palette, Bitmap* bitmap, const Palette target_palette) {
  // With 6-bit components no distance exceeds 189, so a start of 255 always
  // finds an entry; components above 63 can leave every entry at 255 or more,
  // and then the nearest of them is taken all the same.
  std::uint8_t colour_map[256];
  for (int i = 0; i < 256; ++i) {
    int chosen = NearestEntry(source_palette + 3 * i, target_palette, 255);
    if (chosen == kNoEntry)
      chosen = NearestEntry(source_palette + 3 * i, target_palette, 1 << 30);
    colour_map[i] = static_cast<std::uint8_t>(chosen);
  }

  std::uint8_t* pixels;
  long count;
  if (bitmap != nullptr) {
    pixels = BitmapPixels(bitmap);
    count = static_cast<long>(BitmapWidth(bitmap)) * BitmapHeight(bitmap);
  } else {
    pixels = destination.pixels;
    // With no destination selected the count is 0, so the loop below does not touch the null
    // pointer.
    count = destination.pixels == nullptr
                ? 0
                : static_cast<long>(destination.width) * destination.height;
  }
  for (long i = 0; i < count; ++i)
    pixels[i] = colour_map[pixels[i]];
}

void DrawThroughTable(std::int16_t x, std::int16_t y, const Bitmap* bitmap,
                      const std::uint8_t* table, int mode) {
  if (bitmap == nullptr || mode < TABLE_ALL || mode > TABLE_FILL)
    return;
  assert(table != nullptr);
  ClippedDraw draw;
  if (!ClipToWindow(x, y, bitmap, &draw))
    return;
  const std::uint8_t* source = draw.source;
  std::uint8_t* target = draw.target;
  const int width = draw.visible_width;

  // One row loop per mode, chosen once per call.
  switch (mode) {
    case TABLE_ALL:
      // The steps are full row widths, not the drawn width: with 20 of 32 image pixels visible,
      // source still moves on by 32 to pass the 12 clipped ones.
      for (int row = 0; row < draw.rows;
           ++row, source += draw.source_step, target += draw.target_step) {
        for (int i = 0; i < width; ++i)
          target[i] = table[source[i]];
      }
      break;
    case TABLE_NON_ZERO:
      for (int row = 0; row < draw.rows;
           ++row, source += draw.source_step, target += draw.target_step) {
        for (int i = 0; i < width; ++i) {
          if (source[i] != 0)
            target[i] = table[source[i]];
        }
      }
      break;
    case TABLE_RECOLOUR:
      for (int row = 0; row < draw.rows;
           ++row, source += draw.source_step, target += draw.target_step) {
        for (int i = 0; i < width; ++i) {
          if (source[i] != 0)
            target[i] = table[target[i]];
        }
      }
      break;
    case TABLE_TRANSLUCENT:
      for (int row = 0; row < draw.rows;
           ++row, source += draw.source_step, target += draw.target_step) {
        for (int i = 0; i < width; ++i) {
          // The destination pixel picks a block of 256 bytes and the image pixel a place in it: 5
          // drawn over 2 reads table[517].
          if (source[i] != 0)
            target[i] = table[target[i] << 8 | source[i]];
        }
      }
      break;
    case TABLE_FILL: {
      const std::uint8_t fill = table[0];
      for (int row = 0; row < draw.rows;
           ++row, source += draw.source_step, target += draw.target_step) {
        for (int i = 0; i < width; ++i) {
          if (source[i] != 0)
            target[i] = fill;
        }
      }
      break;
    }
  }
}
