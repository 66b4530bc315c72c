/*
 * Copies 8-bit images onto one current destination, cut to a window, and loads colours into the
 * VGA palette registers. An image is a single block whose header starts with its width and height
 * as little-endian 16-bit numbers. SelectDestination sets the shared destination and window, which
 * each blit reads, so it must run before the first one. Clip turns a position into pointers, a
 * visible size and row steps, and BlitBitmap walks the rows with one of three copies.
 */
#include "gfx/bitmap.h"

#include <cstdlib>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/ports.h"

// The window's edges are inclusive and must stay within the destination: Clip checks against the
// window alone.
Destination destination;
ClipWindow clip_window;

namespace {

// The sizes in the header as the blits take them: signed 16-bit numbers.
std::int16_t ReadSigned16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(LoadLE16(p));
}

constexpr std::uint16_t kDacWriteIndexPort = 0x3C8;
constexpr std::uint16_t kDacDataPort = 0x3C9;

}  // namespace

Bitmap* NewBitmap(std::int16_t width, std::int16_t height) {
  if (width <= 0 || height <= 0)
    return nullptr;
  // At most 32,767 x 32,767 = 1,073,676,289, which fits 32 bits.
  const std::int32_t pixels = static_cast<std::int32_t>(width) * height;
  // Zeroed, so a new image is all colour 0, which blits with a nonzero mode leave out.
  void* block = std::calloc(static_cast<std::size_t>(kBitmapHeaderBytes + pixels + 1), 1);
  if (block == nullptr)
    return nullptr;
  Bitmap* bitmap = static_cast<Bitmap*>(block);
  SetBitmapSize(bitmap, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
  return bitmap;
}

// Frees the header and pixels together; null is allowed.
void FreeBitmap(Bitmap* bitmap) {
  std::free(bitmap);
}

std::uint16_t BitmapWidth(const Bitmap* bitmap) {
  return LoadLE16(bitmap->header);
}

std::uint16_t BitmapHeight(const Bitmap* bitmap) {
  return LoadLE16(bitmap->header + 2);
}

// Changes the header only: the new size must fit the block already allocated. A selected
// destination keeps its old size until it is selected again.
void SetBitmapSize(Bitmap* bitmap, std::uint16_t width, std::uint16_t height) {
  StoreLE16(bitmap->header, width);
  StoreLE16(bitmap->header + 2, height);
}

// The destination borrows the image's pixels, so the image must outlive its use here. Any earlier
// window is replaced by the whole image: a width of 320 gives right = 319.
void SelectDestination(Bitmap* bitmap) {
  destination.pixels = BitmapPixels(bitmap);
  destination.width = ReadSigned16(bitmap->header);
  destination.height = ReadSigned16(bitmap->header + 2);
  clip_window.left = 0;
  clip_window.top = 0;
  clip_window.right = static_cast<std::int16_t>(destination.width - 1);
  clip_window.bottom = static_cast<std::int16_t>(destination.height - 1);
}

namespace {

// ClipToWindow, inlined into the blits that draw many small images.
inline bool Clip(std::int16_t x, std::int16_t y, const Bitmap* bitmap, ClippedDraw* draw) {
  // Worked out in int, so a position near the 16-bit limits plus a size does not wrap.
  const int image_width = ReadSigned16(bitmap->header);
  const int image_height = ReadSigned16(bitmap->header + 2);
  int left = x;
  int top = y;
  int skip_columns = 0;
  int skip_rows = 0;

  int visible_width = image_width;
  // The right edge is cut first, while left is still the image's own: 16 columns at x = 310 in a
  // window ending at 319 leave 10.
  if (clip_window.right + 1 - left < visible_width)
    visible_width = clip_window.right + 1 - left;
  if (left < clip_window.left) {
    // At x = -5 with the window starting at 0, 5 of 16 columns are skipped and 11 remain.
    skip_columns = clip_window.left - left;
    visible_width -= skip_columns;
    left = clip_window.left;
  }
  if (visible_width <= 0)
    return false;

  int last_row = top + image_height - 1;
  if (last_row > clip_window.bottom)
    last_row = clip_window.bottom;
  if (top < clip_window.top) {
    skip_rows = clip_window.top - top;
    top = clip_window.top;
  }
  if (top > last_row)
    return false;

  draw->source =
      BitmapPixels(bitmap) + static_cast<std::ptrdiff_t>(skip_rows) * image_width + skip_columns;
  draw->target = destination.pixels + static_cast<std::ptrdiff_t>(top) * destination.width + left;
  draw->visible_width = visible_width;
  draw->rows = last_row - top + 1;
  // Steps are full row widths, not visible ones, so each step lands on the same column one row
  // down.
  draw->source_step = image_width;
  draw->target_step = destination.width;
  return true;
}

}  // namespace

bool ClipToWindow(std::int16_t x, std::int16_t y, const Bitmap* bitmap, ClippedDraw* draw) {
  return Clip(x, y, bitmap, draw);
}

namespace {

// The row of a ground tile, the image drawn most: one eight-byte move.
constexpr int kTileRowBytes = 8;

// A long row in one block move; a short one (a tile's row is 8 bytes) in
// eight-byte moves, then the 0 to 7 bytes that remain.
void CopyRow(std::uint8_t* target, const std::uint8_t* source, int count) {
  if (count >= 64) {
    std::memcpy(target, source, static_cast<std::size_t>(count));
    return;
  }
  int i = 0;
  // memcpy lets the eight bytes start at any address; a count of 21 takes two moves and five
  // single bytes.
  for (; i + 8 <= count; i += 8)
    std::memcpy(target + i, source + i, 8);
  for (; i < count; ++i)
    target[i] = source[i];
}

// Source pixels of colour 0 leave the target as it was; walked four at a time.
void CopyNonZero(std::uint8_t* target, const std::uint8_t* source, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    std::uint32_t group;
    std::memcpy(&group, source + i, 4);
    // Four transparent pixels are passed over with one test; a mixed group is checked pixel by
    // pixel.
    if (group == 0)
      continue;
    for (int k = i; k < i + 4; ++k) {
      if (source[k] != 0)
        target[k] = source[k];
    }
  }
  for (; i < count; ++i) {
    if (source[i] != 0)
      target[i] = source[i];
  }
}

}  // namespace

void BlitBitmap(std::int16_t x, std::int16_t y, const Bitmap* bitmap, std::uint16_t mode) {
  if (bitmap == nullptr)
    return;
  ClippedDraw draw;
  if (!Clip(x, y, bitmap, &draw))
    return;
  const std::uint8_t* source = draw.source;
  std::uint8_t* target = draw.target;
  // The visible width decides, so a wider image cut to 8 columns comes here too.
  if (mode == 0 && draw.visible_width == kTileRowBytes) {
    for (int row = 0; row < draw.rows; ++row) {
      std::memcpy(target, source, kTileRowBytes);
      source += draw.source_step;
      target += draw.target_step;
    }
    return;
  }
  if (mode == 0) {
    for (int row = 0; row < draw.rows; ++row) {
      CopyRow(target, source, draw.visible_width);
      source += draw.source_step;
      target += draw.target_step;
    }
    return;
  }
  for (int row = 0; row < draw.rows; ++row) {
    CopyNonZero(target, source, draw.visible_width);
    source += draw.source_step;
    target += draw.target_step;
  }
}

void SetPaletteRegisters(std::uint8_t first, std::uint8_t last, const Palette palette) {
  PortWrite(kDacWriteIndexPort, first);
  // The DAC moves to the next register after three data writes, so the index is sent once and the
  // order is red, green, blue. The palette is indexed from colour 0: first = 16 starts at byte 48.
  // An int counter lets last = 255 end the loop.
  for (int i = first; i <= last; ++i) {
    PortWrite(kDacDataPort, palette[3 * i]);
    PortWrite(kDacDataPort, palette[3 * i + 1]);
    PortWrite(kDacDataPort, palette[3 * i + 2]);
  }
}

// Back to the state at program start; SelectDestination must run again before the next blit.
void ResetDrawingState() {
  destination = Destination{};
  clip_window = ClipWindow{};
}
