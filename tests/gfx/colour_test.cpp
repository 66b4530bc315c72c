/*
 * Checks palette remapping and table-driven drawing on small bitmaps whose results are worked out
 * by hand. The remap tests build two palettes, run RemapBitmap over a bitmap or the selected
 * destination, and compare the pixels that come out; FillDistinct gives exact matches a single
 * right answer. The drawing tests use a fixture that selects a fresh numbered background as the
 * destination, which DrawThroughTable then changes in place.
 */
#include "gfx/colour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct BitmapFree {
  void operator()(Bitmap* bitmap) const { FreeBitmap(bitmap); }
};
using BitmapPtr = std::unique_ptr<Bitmap, BitmapFree>;

// Copies without a size check, so pixels must hold no more than width x height values. The result
// frees itself through BitmapFree.
BitmapPtr MakeBitmap(int width, int height, const std::vector<std::uint8_t>& pixels) {
  BitmapPtr bitmap(NewBitmap(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)));
  std::copy(pixels.begin(), pixels.end(), BitmapPixels(bitmap.get()));
  return bitmap;
}

std::vector<std::uint8_t> Pixels(const Bitmap* bitmap) {
  const std::uint8_t* p = BitmapPixels(bitmap);
  return std::vector<std::uint8_t>(p, p + BitmapWidth(bitmap) * BitmapHeight(bitmap));
}

void SetEntry(Palette palette, int index, int red, int green, int blue) {
  palette[3 * index] = static_cast<std::uint8_t>(red);
  palette[3 * index + 1] = static_cast<std::uint8_t>(green);
  palette[3 * index + 2] = static_cast<std::uint8_t>(blue);
}

// Entry i is distinct for every i: (i % 64, i / 4, 63 - i % 64).
void FillDistinct(Palette palette) {
  for (int i = 0; i < 256; ++i)
    SetEntry(palette, i, i % 64, i / 4, 63 - i % 64);
}

std::vector<std::uint8_t> AllColours() {
  std::vector<std::uint8_t> pixels(256);
  for (int i = 0; i < 256; ++i)
    pixels[i] = static_cast<std::uint8_t>(i);
  return pixels;
}

TEST(RemapBitmap, ExactMatchesGoToTheLowestIndex) {
  Palette source, target;
  FillDistinct(source);
  FillDistinct(target);
  SetEntry(target, 9, 4, 1, 59);  // a copy of entry 4 at a higher index
  const BitmapPtr bitmap = MakeBitmap(16, 16, AllColours());
  RemapBitmap(source, bitmap.get(), target);
  const std::vector<std::uint8_t> pixels = Pixels(bitmap.get());
  for (int i = 0; i < 256; ++i) {
    // Source colour 9 (9, 2, 54) now lies nearest to entry 8 (8, 2, 55) or 10
    // (10, 2, 53), both at distance 2: the lower one wins.
    const int expected = i == 9 ? 8 : i;
    ASSERT_EQ(pixels[i], expected) << "colour " << i;
  }

  Palette sparse = {};
  // The filler lies 43 + 30 + 23 = 96 from (20, 30, 40), so just the equal entries 3 and 7
  // compete, and the lower must win.
  for (int i = 0; i < 256; ++i)
    SetEntry(sparse, i, 63, 0, 63);
  SetEntry(sparse, 3, 20, 30, 40);
  SetEntry(sparse, 7, 20, 30, 40);
  SetEntry(source, 100, 20, 30, 40);
  const BitmapPtr one = MakeBitmap(1, 1, {100});
  RemapBitmap(source, one.get(), sparse);
  EXPECT_EQ(Pixels(one.get())[0], 3);
}

TEST(RemapBitmap, NearnessIsTheSumOfAbsoluteDifferences) {
  Palette source = {}, target = {};
  // This filler lies 3 x 33 = 99 from the first colour, too far to matter. The test tells two
  // measures apart: squared differences would give 100 for entry 5 and 16 + 16 + 9 = 41 for entry
  // 6, and so pick 6.
  for (int i = 0; i < 256; ++i)
    SetEntry(target, i, 63, 63, 63);
  SetEntry(source, 1, 30, 30, 30);
  SetEntry(target, 5, 40, 30, 30);  // distance 10 on one component
  SetEntry(target, 6, 26, 34, 27);  // distance 4 + 4 + 3 = 11 spread over three
  SetEntry(source, 2, 0, 0, 63);
  SetEntry(target, 7, 0, 20, 63);   // 20
  SetEntry(target, 8, 10, 10, 63);  // 20 too: a tie, the lower index wins
  const BitmapPtr bitmap = MakeBitmap(2, 1, {1, 2});
  RemapBitmap(source, bitmap.get(), target);
  EXPECT_EQ(Pixels(bitmap.get()), (std::vector<std::uint8_t>{5, 7}));
}

TEST(RemapBitmap, ColourZeroIsRemappedLikeAnyOther) {
  Palette source = {}, target;
  FillDistinct(target);
  SetEntry(target, 0, 63, 63, 63);
  SetEntry(target, 5, 0, 0, 0);
  BitmapPtr bitmap = MakeBitmap(2, 2, {0, 0, 0, 0});
  RemapBitmap(source, bitmap.get(), target);
  EXPECT_EQ(Pixels(bitmap.get()), (std::vector<std::uint8_t>(4, 5)));

  SetEntry(target, 0, 0, 0, 0);  // black at 0 in both: transparent pixels stay so
  bitmap = MakeBitmap(2, 2, {0, 0, 0, 0});
  RemapBitmap(source, bitmap.get(), target);
  EXPECT_EQ(Pixels(bitmap.get()), (std::vector<std::uint8_t>(4, 0)));
}

TEST(RemapBitmap, ComponentsAboveSixBitsStillFindTheNearestEntry) {
  // The 255s of a PCX file that ends in its palette: every entry lies 255 or
  // more away, and the choice must not depend on the colour before.
  Palette source, target = {};
  for (int i = 0; i < 256; ++i)
    SetEntry(source, i, 255, 255, 255);
  SetEntry(source, 1, 0, 0, 0);
  // From (255, 255, 255) this entry lies 3 x 192 = 576 away and black 765, so 200 wins, ahead of
  // its twin 201. Such sums do not fit in a byte. The ordinary colour 1 is placed between two of
  // these pixels to show that no earlier choice carries over.
  SetEntry(target, 200, 63, 63, 63);
  SetEntry(target, 201, 63, 63, 63);
  const BitmapPtr bitmap = MakeBitmap(3, 1, {0, 1, 2});
  RemapBitmap(source, bitmap.get(), target);
  EXPECT_EQ(Pixels(bitmap.get()), (std::vector<std::uint8_t>{200, 0, 200}));
}

TEST(RemapBitmap, WithoutABitmapTheDestinationIsRemapped) {
  Palette source, target;
  FillDistinct(source);
  // The same colours in reverse order: source colour i is found again at 255 - i, so 253 becomes
  // 2.
  for (int i = 0; i < 256; ++i)
    SetEntry(target, 255 - i, i % 64, i / 4, 63 - i % 64);
  const BitmapPtr screen = MakeBitmap(3, 2, {0, 1, 2, 253, 254, 255});
  SelectDestination(screen.get());
  RemapBitmap(source, nullptr, target);
  EXPECT_EQ(Pixels(screen.get()), (std::vector<std::uint8_t>{255, 254, 253, 2, 1, 0}));
  ResetDrawingState();
}

// SetUp doubles as a reset: tests that loop over cases call it again for an untouched background.
// GoogleTest runs TearDown before it destroys the fixture, so the selection ends before screen_ is
// freed.
class DrawThroughTableTest : public ::testing::Test {
 protected:
  // A 5 x 4 background of 100 + its index, so every pixel is told apart.
  void SetUp() override {
    std::vector<std::uint8_t> background(20);
    for (int i = 0; i < 20; ++i)
      background[i] = static_cast<std::uint8_t>(100 + i);
    // On a repeated call this frees the former bitmap, so the new one must be selected before
    // anything draws.
    screen_ = MakeBitmap(5, 4, background);
    SelectDestination(screen_.get());
  }
  void TearDown() override { ResetDrawingState(); }
  std::vector<std::uint8_t> Screen() const { return Pixels(screen_.get()); }
  BitmapPtr screen_;
};

TEST_F(DrawThroughTableTest, EveryModeTreatsItsPixels) {
  // A 3 x 2 image, not symmetric, with transparent pixels; drawn at (1, 1).
  const BitmapPtr image = MakeBitmap(3, 2, {0, 2, 3, 4, 0, 6});
  std::vector<std::uint8_t> colour_table(256);
  for (int i = 0; i < 256; ++i)
    colour_table[i] = static_cast<std::uint8_t>(255 - i);
  // Entry background x 256 + pixel holds the sum of the two, so 107 under pixel 2 becomes 109.
  std::vector<std::uint8_t> trans_table(65536);
  for (int i = 0; i < 65536; ++i)
    trans_table[i] = static_cast<std::uint8_t>(i / 256 + i % 256);
  const std::uint8_t fill = 77;

  // screen is the entire 5 x 4 result, so stray writes show too. Modes 0 and 1 look up the image
  // pixel, 1 skipping zeros; mode 2 looks up the background instead, 107 giving 148; mode 4 needs
  // a table of just one byte, the fill colour.
  struct Case {
    int mode;
    const std::uint8_t* table;
    std::vector<std::uint8_t> screen;
  };
  // Background row 1 is 105..109, row 2 is 110..114; (1, 1) is 106.
  const Case cases[] = {
      {0, colour_table.data(), {100, 101, 102, 103, 104, 105, 255, 253, 252, 109,
                                110, 251, 255, 249, 114, 115, 116, 117, 118, 119}},
      {1, colour_table.data(), {100, 101, 102, 103, 104, 105, 106, 253, 252, 109,
                                110, 251, 112, 249, 114, 115, 116, 117, 118, 119}},
      {2, colour_table.data(), {100,       101,       102, 103, 104,       105, 106,
                                255 - 107, 255 - 108, 109, 110, 255 - 111, 112, 255 - 113,
                                114,       115,       116, 117, 118,       119}},
      {3, trans_table.data(), {100, 101,     102, 103,     104, 105, 106, 107 + 2, 108 + 3, 109,
                               110, 111 + 4, 112, 113 + 6, 114, 115, 116, 117,     118,     119}},
      {4, &fill, {100, 101, 102, 103, 104, 105, 106, 77,  77,  109,
                  110, 77,  112, 77,  114, 115, 116, 117, 118, 119}},
  };
  for (const Case& c : cases) {
    SetUp();
    DrawThroughTable(1, 1, image.get(), c.table, c.mode);
    EXPECT_EQ(Screen(), c.screen) << "mode " << c.mode;
  }
}

TEST_F(DrawThroughTableTest, ModeThreeReadsEntryBackgroundTimes256PlusPixel) {
  std::vector<std::uint8_t> table(65536, 1);
  // 17 x 256 + 200 = 4552. With the two swapped the index would be 51217, where the table holds 1.
  table[4552] = 99;
  BitmapPtr background = MakeBitmap(1, 1, {17});
  SelectDestination(background.get());
  const BitmapPtr image = MakeBitmap(1, 1, {200});
  DrawThroughTable(0, 0, image.get(), table.data(), 3);
  EXPECT_EQ(Pixels(background.get())[0], 99);
}

TEST_F(DrawThroughTableTest, OtherModesAndNoImageDrawNothing) {
  const BitmapPtr image = MakeBitmap(2, 2, {1, 2, 3, 4});
  std::vector<std::uint8_t> table(65536, 9);
  const std::vector<std::uint8_t> before = Screen();
  // 256 has a zero low byte and would pass for mode 0 if the mode were cut to a byte.
  for (int mode : {5, -1, 256}) {
    DrawThroughTable(0, 0, image.get(), table.data(), mode);
    EXPECT_EQ(Screen(), before) << "mode " << mode;
  }
  DrawThroughTable(0, 0, nullptr, table.data(), 0);
  EXPECT_EQ(Screen(), before);
}

TEST_F(DrawThroughTableTest, TheImageIsClippedToTheWindow) {
  const BitmapPtr image = MakeBitmap(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  std::vector<std::uint8_t> table(256);
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<std::uint8_t>(i + 10);
  struct Case {
    const char* name;
    int x, y;
    std::vector<std::pair<int, int>> written;  // screen index, value
  };
  // At (4, 3) pixel 1 gives 11 at index 3 x 5 + 4 = 19. At (-1, -2) columns 1 and 2 of the image's
  // last row remain, so 8 and 9 give 18 and 19 at indices 0 and 1.
  const Case cases[] = {
      {"last column and row: one pixel", 4, 3, {{19, 11}}},
      {"negative: cut left and top", -1, -2, {{0, 18}, {1, 19}}},
      {"wholly right", 5, 0, {}},
      {"wholly above", 0, -3, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<std::uint8_t> expected = Screen();
    // Starting from the background makes the unlisted pixels part of the check; an empty list
    // means no change at all.
    for (const auto& [index, value] : c.written)
      expected[index] = static_cast<std::uint8_t>(value);
    DrawThroughTable(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), image.get(),
                     table.data(), 1);
    EXPECT_EQ(Screen(), expected) << c.name;
  }
}

}  // namespace
