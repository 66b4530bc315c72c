#include "demo/pointer_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "demo/palette.h"

using demo::DemoPalette;
using demo::MakePointerImage;
using demo::POINTER_CLEAR;
using demo::POINTER_FILL;
using demo::POINTER_OUTLINE;
using demo::POINTER_SHADE;
using demo::PointerColour;
using demo::PointerImage;

namespace {

// The nearest entry of target to colour c of source: the least sum of
// absolute component differences, the lowest index among equals.
int Nearest(const base::Palette& source, int c, const std::uint8_t* target) {
  int best = 0, best_distance = 1000;
  for (int j = 0; j < 256; ++j) {
    int d = 0;
    for (int k = 0; k < 3; ++k)
      d += std::abs(source[3 * c + k] - target[3 * j + k]);
    if (d < best_distance) {
      best_distance = d;
      best = j;
    }
  }
  return best;
}

TEST(PointerImage, IsAnArrowWithADarkOutline) {
  const PointerImage image = MakePointerImage();
  ASSERT_GE(image.width_px, 16);
  ASSERT_GE(image.height_px, 16);
  ASSERT_LE(image.width_px * image.height_px, 32 * 32);
  ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width_px * image.height_px));
  auto at = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= image.width_px || y >= image.height_px)
      return POINTER_CLEAR;
    return static_cast<PointerColour>(image.pixels[y * image.width_px + x]);
  };
  EXPECT_EQ(at(0, 0), POINTER_OUTLINE) << "the tip is the hot spot";
  int inside = 0;
  for (int y = 0; y < image.height_px; ++y) {
    for (int x = 0; x < image.width_px; ++x) {
      const PointerColour p = at(x, y);
      ASSERT_LE(p, POINTER_SHADE) << x << "," << y;
      if (p != POINTER_FILL && p != POINTER_SHADE)
        continue;
      ++inside;
      // The inside never touches the transparent outside directly.
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        EXPECT_NE(at(x + dx, y + dy), POINTER_CLEAR) << "fill at " << x << "," << y;
      }
    }
  }
  EXPECT_GE(inside, 40);
  // A dark outline and a light fill.
  const auto& pal = image.palette;
  EXPECT_LT(pal[3 * POINTER_OUTLINE] + pal[3 * POINTER_OUTLINE + 1] + pal[3 * POINTER_OUTLINE + 2],
            40);
  EXPECT_GT(pal[3 * POINTER_FILL] + pal[3 * POINTER_FILL + 1] + pal[3 * POINTER_FILL + 2], 150);
}

// Colour 0 stays transparent after the remap to any palette with black at
// entry 0, and the arrow stays visible in the demo palette.
TEST(PointerImage, ColourZeroRemapsToZero) {
  const PointerImage image = MakePointerImage();
  EXPECT_EQ(image.palette[0] | image.palette[1] | image.palette[2], 0);
  for (int i = 1; i < 256; ++i) {
    EXPECT_GT(image.palette[3 * i] + image.palette[3 * i + 1] + image.palette[3 * i + 2], 0) << i;
  }
  std::srand(7);
  for (int trial = 0; trial < 50; ++trial) {
    std::uint8_t target[768];
    for (std::uint8_t& c : target)
      c = static_cast<std::uint8_t>(std::rand() % 64);
    target[0] = target[1] = target[2] = 0;
    if (trial % 2)
      target[3 * 9] = target[3 * 9 + 1] = target[3 * 9 + 2] = 0;  // black twice
    EXPECT_EQ(Nearest(image.palette, POINTER_CLEAR, target), 0) << "trial " << trial;
  }
  const base::Palette demo = DemoPalette();
  for (int c : {POINTER_OUTLINE, POINTER_FILL, POINTER_SHADE}) {
    EXPECT_NE(Nearest(image.palette, c, demo.data()), 0) << "colour " << c;
    EXPECT_NE(Nearest(image.palette, c, demo.data()), 255) << "colour " << c;
  }
}

}  // namespace
