// Nearest-colour remapping and drawing through lookup tables.
#pragma once

#include <cstdint>

#include "gfx/bitmap.h"

// Rewrites every pixel of bitmap (of the Destination when bitmap is null) from
// source_palette's colours to the nearest entries of target_palette, nearness
// being the sum of the absolute differences of red, green and blue. Among
// entries equally near, the lowest index wins. Colour 0 is remapped like any
// other.
void RemapBitmap(const Palette source_palette, Bitmap* bitmap, const Palette target_palette);

// Drawing modes of DrawThroughTable; b is the Destination pixel, p the image's.
enum TableMode {
  TABLE_ALL = 0,          // every pixel: b = table[p] (table[0] where p is 0)
  TABLE_NON_ZERO = 1,     // b = table[p] where p is not 0
  TABLE_RECOLOUR = 2,     // b = table[b] where p is not 0: the image is a mask
  TABLE_TRANSLUCENT = 3,  // b = table[b x 256 + p] where p is not 0: a TransTable
  TABLE_FILL = 4,         // b = table[0] where p is not 0: a mask filled with one colour
};

// Draws bitmap with its top-left pixel at (x, y) of the Destination through
// table, clipped to the ClipWindow as BlitBitmap is. table holds 256 bytes for
// modes 0 to 2, 65,536 for mode 3, one for mode 4. A null bitmap or another
// mode draws nothing.
void DrawThroughTable(std::int16_t x, std::int16_t y, const Bitmap* bitmap,
                      const std::uint8_t* table, int mode);
