/*
 * Checks bitmap allocation, clipped blitting and palette upload by working out the expected result
 * a second, slower way and comparing pixel by pixel or write by write. The drawing tests share
 * global state: SelectDestination points destination at a target and resets clip_window,
 * BlitBitmap draws through both, and ResetDrawingState ends the selection before the next test.
 * The palette test uses the simulated ports instead, recording writes through a hook and reading
 * the registers back.
 */
#include "gfx/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "machine/ports.h"

namespace {

using PortWrites = std::vector<std::pair<std::uint16_t, std::uint8_t>>;

void RecordPortWrite(std::uint16_t port, std::uint8_t value, void* context) {
  static_cast<PortWrites*>(context)->emplace_back(port, value);
}

// An image without symmetry, no pixel 0: pixel (x, y) is 1 + y x width + x
// (mod 255).
Bitmap* NumberedImage(int width, int height) {
  Bitmap* image = NewBitmap(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
  for (int i = 0; i < width * height; ++i)
    BitmapPixels(image)[i] = 1 + i % 255;
  return image;
}

// The caller owns the result and releases it with FreeBitmap. One memset covers the image because
// rows lie back to back, as PixelAt also assumes.
Bitmap* FilledBitmap(int width, int height, std::uint8_t colour) {
  Bitmap* bitmap = NewBitmap(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
  std::memset(BitmapPixels(bitmap), colour, static_cast<std::size_t>(width) * height);
  return bitmap;
}

std::uint8_t PixelAt(const Bitmap* bitmap, int x, int y) {
  return BitmapPixels(bitmap)[y * BitmapWidth(bitmap) + x];
}

TEST(NewBitmap, OneBlockWithTheSizesAsPassedAndEverythingClear) {
  const int sizes[][2] = {{128, 128}, {300, 7}, {1, 1}};
  for (const auto& size : sizes) {
    const int width = size[0], height = size[1];
    Bitmap* bitmap = NewBitmap(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
    ASSERT_NE(bitmap, nullptr);
    // Indexing past the four size bytes reaches the pixels, so sizes and pixels must lie in one
    // allocation. Width 300 needs both of its bytes: 0x2C + 0x01 x 256 = 44 + 256.
    const std::uint8_t* block = bitmap->header;
    EXPECT_EQ(block[0] | (block[1] << 8), width) << "little-endian width";
    EXPECT_EQ(block[2] | (block[3] << 8), height);
    EXPECT_EQ(BitmapWidth(bitmap), width);
    EXPECT_EQ(BitmapHeight(bitmap), height);
    // The pixels and the one byte after them.
    const int block_bytes = 4 + width * height + 1;
    int nonzero = 0;
    for (int i = 4; i < block_bytes; ++i)
      nonzero += block[i] != 0;
    EXPECT_EQ(nonzero, 0) << width << " x " << height;
    FreeBitmap(bitmap);
  }
  EXPECT_EQ(NewBitmap(0, 5), nullptr);
  EXPECT_EQ(NewBitmap(5, -1), nullptr);
}

TEST(SelectDestination, ClipWindowIsTheWholeBitmap) {
  Bitmap* screen = NewBitmap(320, 200);
  SelectDestination(screen);
  EXPECT_EQ(destination.pixels, BitmapPixels(screen));
  EXPECT_EQ(destination.width, 320);
  EXPECT_EQ(destination.height, 200);
  EXPECT_EQ(clip_window.left, 0);
  EXPECT_EQ(clip_window.top, 0);
  EXPECT_EQ(clip_window.right, 319);
  EXPECT_EQ(clip_window.bottom, 199);
  FreeBitmap(screen);
  ResetDrawingState();
}

// Each pixel of the Destination after the blit: the image pixel that lands
// there, or the background.
TEST(BlitBitmap, ClipsOnAllFourSides) {
  struct Case {
    const char* name;
    int image_width, image_height, target_width, target_height, x, y;
  };
  // The offsets sit on either side of each limit: x = 120 puts the 8 columns at 120 to 127, the
  // last that fit, while 121 loses one.
  const Case cases[] = {
      {"worked example: bottom-left corner", 8, 8, 128, 128, -3, 125},
      {"wholly right", 8, 8, 128, 128, 128, 0},
      {"wholly above", 8, 8, 128, 128, 0, -8},
      {"wholly left", 8, 8, 128, 128, -8, 40},
      {"wholly below", 8, 8, 128, 128, 40, 128},
      {"reaches the right edge", 8, 8, 128, 128, 120, 3},
      {"one column past the right edge", 8, 8, 128, 128, 121, 3},
      {"cut at the top", 8, 8, 128, 128, 60, -5},
      {"one row above the top", 8, 8, 128, 128, 60, -1},
      {"cut at the bottom", 8, 8, 128, 128, 60, 123},
      {"inside, odd width", 7, 5, 13, 9, 3, 2},
      {"larger than the target, cut on all sides", 23, 17, 11, 6, -5, -4},
  };
  const std::uint8_t background = 0xEE;
  for (const Case& c : cases) {
    Bitmap* target = FilledBitmap(c.target_width, c.target_height, background);
    Bitmap* image = NumberedImage(c.image_width, c.image_height);
    SelectDestination(target);
    BlitBitmap(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), image, 0);
    int wrong = 0;
    for (int y = 0; y < c.target_height; ++y) {
      for (int x = 0; x < c.target_width; ++x) {
        // Maps the target pixel back into the image: with x = -3 and y = 125, target (0, 125)
        // comes from image (3, 0).
        const int ix = x - c.x, iy = y - c.y;
        const bool inside = ix >= 0 && ix < c.image_width && iy >= 0 && iy < c.image_height;
        const std::uint8_t expected = inside ? PixelAt(image, ix, iy) : background;
        if (PixelAt(target, x, y) != expected && wrong++ == 0) {
          ADD_FAILURE() << c.name << ": first wrong pixel (" << x << ", " << y << ")";
        }
      }
    }
    FreeBitmap(image);
    FreeBitmap(target);
  }
  ResetDrawingState();
}

TEST(BlitBitmap, WorkedExampleShowsTheLastColumnsAndTheFirstRows) {
  Bitmap* target = FilledBitmap(128, 128, 0xEE);
  Bitmap* image = NumberedImage(8, 8);
  SelectDestination(target);
  BlitBitmap(-3, 125, image, 0);
  // Image columns 3 to 7 land on target columns 0 to 4, so this pixel is 1 + 3 = 4 and the
  // opposite corner 1 + 2 x 8 + 7 = 24. Target column 5 is already past the image.
  EXPECT_EQ(PixelAt(target, 0, 125), PixelAt(image, 3, 0));
  EXPECT_EQ(PixelAt(target, 4, 127), PixelAt(image, 7, 2));
  EXPECT_EQ(PixelAt(target, 5, 125), 0xEE);
  FreeBitmap(image);
  FreeBitmap(target);
  ResetDrawingState();
}

TEST(BlitBitmap, ClipsToTheClipWindowNotTheDestinationSize) {
  Bitmap* target = FilledBitmap(16, 16, 0xEE);
  Bitmap* image = NumberedImage(16, 16);
  SelectDestination(target);
  // Must follow SelectDestination, which sets the window to the whole bitmap. The inclusive edges
  // leave 4 x 7 pixels to draw.
  clip_window = ClipWindow{2, 3, 5, 9};
  BlitBitmap(0, 0, image, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 9;
      ASSERT_EQ(PixelAt(target, x, y), inside ? PixelAt(image, x, y) : 0xEE) << x << ", " << y;
    }
  }
  FreeBitmap(image);
  FreeBitmap(target);
  ResetDrawingState();
}

TEST(BlitBitmap, ModeZeroCopiesColourZeroOtherModesSkipIt) {
  // 7 wide: one group of four and three single bytes per row; zeros in both.
  const std::uint8_t pixels[] = {
      0, 1, 0, 2, 0, 0, 3,  //
      0, 0, 0, 0, 4, 0, 0,  //
      5, 6, 7, 8, 0, 9, 10,
  };
  Bitmap* image = NewBitmap(7, 3);
  std::memcpy(BitmapPixels(image), pixels, sizeof pixels);
  const std::uint16_t modes[] = {0, 1, 0x8000};
  for (std::uint16_t mode : modes) {
    Bitmap* target = FilledBitmap(7, 3, 0x55);
    SelectDestination(target);
    BlitBitmap(0, 0, image, mode);
    for (int i = 0; i < 21; ++i) {
      // The condition groups as (mode == 0 || pixel != 0). Mode 0x8000 has a zero low byte, so
      // testing just that byte would take it for mode 0.
      const std::uint8_t expected = mode == 0 || pixels[i] != 0 ? pixels[i] : 0x55;
      EXPECT_EQ(BitmapPixels(target)[i], expected) << "mode " << mode << ", pixel " << i;
    }
    FreeBitmap(target);
  }
  BlitBitmap(0, 0, nullptr, 0);  // draws nothing, and must not fault
  FreeBitmap(image);
  ResetDrawingState();
}

TEST(SetPaletteRegisters, WritesTheIndexOnceThenTheEntriesInOrder) {
  Palette palette;
  for (int i = 0; i < 256; ++i) {
    // Masking keeps the components in six bits, and the shifts of 21 and 42 make the three differ,
    // so a swapped order would show: entry 50 is (50, 7, 28).
    palette[3 * i] = i & 63;
    palette[3 * i + 1] = (i + 21) & 63;
    palette[3 * i + 2] = (i + 42) & 63;
  }
  std::uint8_t before[768];
  for (int i = 0; i < 768; ++i)
    before[i] = (i * 5 + 1) & 63;
  struct Case {
    int first, last;
  };
  // {10, 9} is an empty range: the index is still written, but no entry follows. {255, 255} ends
  // at the highest index, where an 8-bit loop counter would wrap round and never pass last.
  const Case cases[] = {{0, 254}, {10, 9}, {255, 255}, {7, 9}};
  for (const Case& c : cases) {
    ResetPorts();
    // Known contents show whether registers outside the range keep their values. Loading them
    // before the hook is set keeps the record to the call under test.
    DacLoad(0, 256, before);
    PortWrites port_writes;
    SetPortWriteHook(RecordPortWrite, &port_writes);
    SetPaletteRegisters(static_cast<std::uint8_t>(c.first), static_cast<std::uint8_t>(c.last),
                        palette);
    // 0x3C8 takes the DAC write index and 0x3C9 the components. The DAC moves on by itself after
    // three of them, so one index write serves the whole range.
    PortWrites expected = {{0x3C8, static_cast<std::uint8_t>(c.first)}};
    for (int i = c.first; i <= c.last; ++i) {
      for (int k = 0; k < 3; ++k)
        expected.emplace_back(0x3C9, palette[3 * i + k]);
    }
    // The hook holds a pointer to port_writes, so it is removed before that vector goes out of
    // scope.
    SetPortWriteHook(nullptr, nullptr);
    EXPECT_EQ(port_writes, expected) << c.first << " to " << c.last;
    for (int i = 0; i < 256; ++i) {
      const bool uploaded = i >= c.first && i <= c.last;
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(DacRegisters()[3 * i + k], uploaded ? palette[3 * i + k] : before[3 * i + k])
            << c.first << " to " << c.last << ": register " << i;
      }
    }
  }
  ResetPorts();
}

}  // namespace
