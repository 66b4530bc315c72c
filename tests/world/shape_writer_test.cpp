// The writer of object shape records, read back by the world's own decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "world/readers.h"
#include "world/writers/game_writers.h"

using world::DecodeShape;
using world::kTransparentPixel;
using world::ObjectShapeRecord;
using world::Shape;
using world::ShapeFrame;
using world::ShapeMemoryBudget;

namespace {

// An asymmetric frame with gaps, repeats long and short, and a hot spot
// inside; a second one with a row longer than one run can carry.
std::vector<ShapeFrame> Fixture() {
  ShapeFrame small;
  small.width_px = 7;
  small.height_px = 5;
  small.hot_x = 4;
  small.hot_y = 3;
  small.pixels = {
      0, 5, 5, 5, 5, 0, 0,  //
      9, 8, 7, 0, 3, 3, 3,  //
      0, 0, 0, 0, 0, 0, 0,  //
      1, 2, 2, 2, 6, 6, 4,  //
      0, 0, 0, 0, 0, 0, 200,
  };
  ShapeFrame wide;
  wide.width_px = 300;
  wide.height_px = 2;
  wide.pixels.assign(600, 17);
  for (int x = 0; x < 300; x += 7)
    wide.pixels[300 + x] = static_cast<std::uint8_t>(x % 250 + 1);
  return {small, wide};
}

TEST(ObjectShapeRecord, DecodesToTheFramesWritten) {
  const std::vector<ShapeFrame> frames = Fixture();
  const std::string record = ObjectShapeRecord(frames);
  std::uint64_t budget = ShapeMemoryBudget(record.size());
  Shape decoded;
  std::string error;
  ASSERT_TRUE(DecodeShape(reinterpret_cast<const std::uint8_t*>(record.data()), record.size(),
                          &budget, &decoded, &error))
      << error;
  EXPECT_TRUE(decoded.encoded);
  ASSERT_EQ(decoded.frames.size(), frames.size());
  for (std::size_t f = 0; f < frames.size(); ++f) {
    // Each fixture frame's pixels reach its four edges, so the box the
    // decoder keeps is the whole frame; colour 0 comes back transparent.
    std::vector<std::uint8_t> expected = frames[f].pixels;
    std::replace(expected.begin(), expected.end(), std::uint8_t{0}, kTransparentPixel);
    const ShapeFrame& read = decoded.frames[f];
    EXPECT_EQ(read.width_px, frames[f].width_px) << "frame " << f;
    EXPECT_EQ(read.height_px, frames[f].height_px) << "frame " << f;
    EXPECT_EQ(read.hot_x, frames[f].hot_x) << "frame " << f;
    EXPECT_EQ(read.hot_y, frames[f].hot_y) << "frame " << f;
    EXPECT_EQ(read.pixels, expected) << "frame " << f;
  }
}

TEST(ObjectShapeRecord, StartsWithItsLengthAndFrameTable) {
  const std::string record = ObjectShapeRecord(Fixture());
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(record[at]) |
                                      static_cast<std::uint8_t>(record[at + 1]) << 8 |
                                      static_cast<std::uint8_t>(record[at + 2]) << 16 |
                                      static_cast<std::uint8_t>(record[at + 3]) << 24);
  };
  EXPECT_EQ(u32(0), record.size());
  EXPECT_EQ(u32(4), 12u);  // two frame offsets after the length
  // The first frame's extents: right 2, left 4, above 3, below 1 of the hot spot.
  EXPECT_EQ(record.substr(12, 8), std::string("\x02\x00\x04\x00\x03\x00\x01\x00", 8));
}

}  // namespace
