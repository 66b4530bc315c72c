// 8-bit bitmaps in memory, the drawing destination with its clip window,
// clipped blits, and the upload of palette entries to the colour registers.
#pragma once

#include <cstdint>

// A Bitmap is one block: width (16-bit little-endian), height (likewise), then
// width x height palette indices row by row from the top, no gap between rows.
// The pixel (x, y) is at byte 4 + y x width + x. Blocks from NewBitmap own one
// byte more after the last pixel. Only the header is declared; the pixels
// follow it in the same block.
struct Bitmap {
  std::uint8_t header[4];
};

constexpr int kBitmapHeaderBytes = 4;

// 256 entries of red, green, blue, each 0 to 63; entry i at byte 3 x i.
using Palette = std::uint8_t[768];
constexpr int kPaletteBytes = 768;

// Allocates 4 + width x height + 1 bytes, stores width and height as passed,
// clears pixels and the extra byte. Null when the memory cannot be had (also
// for a size that is not positive).
Bitmap* NewBitmap(std::int16_t width, std::int16_t height);
// Releases a Bitmap from NewBitmap or LoadPcx; null is allowed.
void FreeBitmap(Bitmap* bitmap);

std::uint16_t BitmapWidth(const Bitmap* bitmap);
std::uint16_t BitmapHeight(const Bitmap* bitmap);
inline std::uint8_t* BitmapPixels(Bitmap* bitmap) {
  return bitmap->header + kBitmapHeaderBytes;
}
inline const std::uint8_t* BitmapPixels(const Bitmap* bitmap) {
  return bitmap->header + kBitmapHeaderBytes;
}
// Stores width and height into a block's header.
void SetBitmapSize(Bitmap* bitmap, std::uint16_t width, std::uint16_t height);

// The current drawing target. It refers to the selected Bitmap, owning nothing.
struct Destination {
  std::uint8_t* pixels = nullptr;  // the Bitmap's address + 4
  std::int16_t width = 0;          // also the distance from one row to the next
  std::int16_t height = 0;
};
// Inclusive limits of the pixels that drawing may write.
struct ClipWindow {
  std::int16_t left = 0, top = 0, right = -1, bottom = -1;
};
extern Destination destination;
extern ClipWindow clip_window;

// Makes bitmap the Destination and sets the ClipWindow to the whole of it.
void SelectDestination(Bitmap* bitmap);

// Draws bitmap with its top-left pixel at (x, y) of the Destination, clipped to
// the ClipWindow: mode 0 copies every pixel, any other mode skips colour 0.
// A null bitmap draws nothing.
void BlitBitmap(std::int16_t x, std::int16_t y, const Bitmap* bitmap, std::uint16_t mode);

// The visible part of an image drawn at (x, y), found once per call.
struct ClippedDraw {
  const std::uint8_t* source;  // first visible image pixel
  std::uint8_t* target;        // the Destination pixel it lands on
  int visible_width;           // bytes drawn per row
  int rows;                    // rows drawn
  int source_step;             // image width: from one source row to the next
  int target_step;             // Destination width
};
// False when nothing of the image is visible.
bool ClipToWindow(std::int16_t x, std::int16_t y, const Bitmap* bitmap, ClippedDraw* draw);

// Uploads entries first to last (inclusive) of palette to the VGA colour
// registers through the DAC ports; the index is written once.
void SetPaletteRegisters(std::uint8_t first, std::uint8_t last, const Palette palette);

// Back to the start values (no Destination), for tests.
void ResetDrawingState();
