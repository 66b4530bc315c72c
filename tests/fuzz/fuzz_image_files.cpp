// The input as a PCX image and as a palette file. An image that loads has the
// size of its header's window and survives being written and read back pixel
// for pixel; every palette component loaded is 6-bit (or 255 where a PCX file
// ended early).
#include <cstring>
#include <string>

#include "gfx/bitmap.h"
#include "gfx/palette_file.h"
#include "gfx/pcx.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

// Reads an inclusive range of two 16-bit numbers, low byte first, the upper one 4 bytes after the
// lower: 0 and 12 give a side of 13. It checks no length, so the caller first makes sure the whole
// header is there.
int WindowSide(const std::uint8_t* data, int low_at) {
  const int low = data[low_at] | data[low_at + 1] << 8;
  const int high = data[low_at + 4] | data[low_at + 5] << 8;
  return high - low + 1;
}

void LoadAndRewritePcx(const std::uint8_t* data, std::size_t size) {
  Palette palette;
  // 0xAA is 170, neither 6-bit nor 255, so one fill serves both outcomes: a refused image must
  // leave it everywhere, and an accepted one that skipped a component fails the range check below.
  std::memset(palette, 0xAA, sizeof palette);
  Bitmap* image = LoadPcx("fuzz.pcx", palette);
  if (image == nullptr) {
    for (std::uint8_t component : palette)
      FUZZ_CHECK(component == 0xAA, "a refused image changed the palette");
    return;
  }
  FUZZ_CHECK(size >= kPcxHeaderBytes, "an image from a short header");
  FUZZ_CHECK(BitmapWidth(image) == WindowSide(data, 4), "width other than the window's");
  FUZZ_CHECK(BitmapHeight(image) == WindowSide(data, 6), "height other than the window's");
  for (std::uint8_t component : palette)
    FUZZ_CHECK(component <= 63 || component == 255, "a palette component out of range");

  FUZZ_CHECK(SavePcx("again.pcx", image, palette) == 0, "an image could not be written");
  Palette again_palette;
  Bitmap* again = LoadPcx("again.pcx", again_palette);
  FUZZ_CHECK(again != nullptr, "a written image does not load");
  // Sizes are compared before the pixels, because memcmp reads this many bytes from both bitmaps.
  const std::size_t pixels = std::size_t{BitmapWidth(image)} * BitmapHeight(image);
  FUZZ_CHECK(BitmapWidth(again) == BitmapWidth(image) && BitmapHeight(again) == BitmapHeight(image),
             "a written image changed size");
  FUZZ_CHECK(std::memcmp(BitmapPixels(again), BitmapPixels(image), pixels) == 0,
             "a written image changed pixels");
  FreeBitmap(again);
  FreeBitmap(image);
}

}  // namespace

int FuzzImageFiles(const std::uint8_t* data, std::size_t size) {
  EnterFuzzDirectory();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteFuzzFile("fuzz.pcx", bytes);
  int status = RunSystem([&] { LoadAndRewritePcx(data, size); });
  FUZZ_CHECK(status == kReturned, "loading an image ended the program");

  WriteFuzzFile("fuzz.pal", bytes);
  Palette palette;
  status = RunSystem([&] { LoadPalette("fuzz.pal", palette); });
  FUZZ_CHECK(status == kReturned, "loading a palette ended the program");
  for (std::size_t i = 0; i < sizeof palette; ++i) {
    // The expected value clamps to 63, and components past the file's end are 63 too: a file of
    // 10, 64, 200 must load as 10, 63, 63 and then 63 to the end. An empty file gives 63
    // throughout.
    const std::uint8_t expected = i < size ? (data[i] > 63 ? 63 : data[i]) : 63;
    FUZZ_CHECK(palette[i] == expected, "a palette component other than the file's");
  }
  ResetSystemState();
  return 0;
}
