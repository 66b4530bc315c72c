#include "viewer/ground_shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/viewer/viewer_test.h"

using world::FlexArchive;
using world::GameWorld;
using world::GroundShapeRecord;

namespace {

class GroundShapesTest : public ViewerTest {
 protected:
  // Runs LoadGroundShape for shapes first to last as a run does; answers the
  // status (0 when it returned).
  int Load(int first, int last) {
    return RunHeadless(host, [&] {
      for (int shape = first; shape <= last; ++shape)
        LoadGroundShape(shape);
      return 0;
    });
  }
  // The pixels of frame f of a loaded shape, after checking its header.
  std::string FramePixels(int shape, int frame) {
    const Bitmap* bitmap = FrameSetFrame(viewer.frame_sets[shape], frame);
    EXPECT_EQ(BitmapWidth(bitmap), 8) << "shape " << shape << " frame " << frame;
    EXPECT_EQ(BitmapHeight(bitmap), 8) << "shape " << shape << " frame " << frame;
    return std::string(reinterpret_cast<const char*>(BitmapPixels(bitmap)), 64);
  }
};

// Pixel i of frame f; distinct for every frame below 512.
TileFrame NumberedFrame(int frame) {
  TileFrame pixels;
  for (int i = 0; i < 64; ++i)
    pixels[i] = static_cast<std::uint8_t>(frame * 7 + (frame >> 8) * 101 + i);
  return pixels;
}

TEST_F(GroundShapesTest, FrameCountsAreWholeFramesKeptAsEightBitsAndFramesAreCopied) {
  struct Case {
    int shape;
    std::string record;
    int frames_held;
    int frame_count;
  };
  std::vector<TileFrame> three_hundred;
  for (int f = 0; f < 300; ++f)
    three_hundred.push_back(NumberedFrame(f));
  const std::string frames_300 = GroundShapeRecord(three_hundred);
  const Case cases[] = {
      {0, frames_300.substr(0, 2 * 64), 2, 2},
      {1, "", 0, 0},
      {2, frames_300.substr(0, 63), 0, 0},
      {3, frames_300.substr(0, 100), 1, 1},
      {4, frames_300, 300, 44},
      {5, frames_300.substr(0, 256 * 64), 256, 0},
      // Shapes from 150 on hold another layout in the game; they are read the same way.
      {155, std::string(200, '\x7F'), 3, 3},
      {159, frames_300.substr(64, 64), 1, 1},
  };
  GameWorld world;
  world.shapes.resize(kLoadedGroundShapes + 10);
  world.shapes.back() = frames_300;  // never loaded
  for (const Case& c : cases)
    SetShapeRecord(&world, c.shape, c.record);
  ASSERT_TRUE(WriteGame("game", world));
  SetGamePath("game");

  ASSERT_EQ(Load(0, kLoadedGroundShapes - 1), 0);
  EXPECT_EQ(host.output(), "");
  for (const Case& c : cases) {
    EXPECT_EQ(viewer.frame_counts[c.shape], c.frame_count) << "shape " << c.shape;
    ASSERT_NE(viewer.frame_sets[c.shape], nullptr) << "shape " << c.shape;
    for (int f = 0; f < c.frames_held; ++f) {
      ASSERT_EQ(FramePixels(c.shape, f), c.record.substr(64 * f, 64))
          << "shape " << c.shape << " frame " << f;
    }
  }
  for (int shape = kLoadedGroundShapes; shape < kShapeSlots; ++shape) {
    EXPECT_EQ(viewer.frame_sets[shape], nullptr) << "shape " << shape;
  }
}

// Shape files cut short or with sizes that lie: a shape gets the whole frames
// the file holds, and the run goes on without a word.
TEST_F(GroundShapesTest, ASizeOrPositionPastTheEndOfTheFileIsBoundedByTheFile) {
  GameWorld world;
  for (int shape = 0; shape < 4; ++shape) {
    SetShapeFrames(
        &world, shape,
        {NumberedFrame(3 * shape), NumberedFrame(3 * shape + 1), NumberedFrame(3 * shape + 2)});
  }
  const std::string whole = FlexArchive("shapes", world.shapes);
  const int table = 128;
  const int data = table + 8 * 4;  // shape n's record at data + 192 x n
  auto patched = [&](int at, std::uint32_t value) {
    std::string bytes = whole;
    for (int k = 0; k < 4; ++k)
      bytes[at + k] = static_cast<char>(value >> (8 * k));
    return bytes;
  };
  struct Case {
    const char* name;
    std::string file;
    int shape;
    int frames_held;  // frames 0 to frames_held - 1 as written
    int frame_count;
  };
  const Case cases[] = {
      {"table entry past the end", whole, 150, 0, 0},
      {"table entry cut in half", whole.substr(0, table + 8 * 2 + 6), 2, 0, 0},
      {"record cut after two and a half frames", whole.substr(0, data + 192 * 3 + 160), 3, 2, 2},
      {"record position past the end", patched(table + 8 * 1, 0x7FFFFFF0u), 1, 0, 0},
      {"record position at the end",
       patched(table + 8 * 1, static_cast<std::uint32_t>(whole.size())), 1, 0, 0},
      // Shape 0's frames, then the following records' bytes up to the end: 12 frames in all.
      {"size beyond the file", patched(table + 4, 0xFFFFFFFFu), 0, 12, 12},
  };
  SetGamePath("game");
  for (const Case& c : cases) {
    ResetViewerState();
    SetGamePath("game");
    WriteFileBytes("game/STATIC/SHAPES.VGA", c.file);
    ASSERT_EQ(Load(c.shape, c.shape), 0) << c.name;
    EXPECT_EQ(host.output(), "") << c.name;
    EXPECT_EQ(viewer.frame_counts[c.shape], c.frame_count) << c.name;
    ASSERT_NE(viewer.frame_sets[c.shape], nullptr) << c.name;
    for (int f = 0; f < c.frames_held; ++f) {
      const TileFrame expected = NumberedFrame(3 * c.shape + f);
      EXPECT_EQ(FramePixels(c.shape, f), std::string(expected.begin(), expected.end()))
          << c.name << ": frame " << f;
    }
  }
}

}  // namespace
