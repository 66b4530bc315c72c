// The map view as a user sees it: whole runs in standard VGA with scripted
// keys and mouse, each presented frame checked pixel for pixel against the
// picture computed from the fixture.
#include "viewer/map_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vga_palette.h"
#include "tests/viewer/run_fixture_base.h"

using base::kWorldChunks;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// Where the mouse driver's reset puts the pointer: the middle of its
// power-on ranges, half pixel 319 of 0 to 639 and line 99 of 0 to 199.
constexpr int kResetX = 159;
constexpr int kResetY = 99;

using MapView = WholeRunTest;

::testing::AssertionResult FrameMatches(const HeadlessFrame& frame, const ChunkPicture& expected,
                                        const std::string& name) {
  if (frame.width_px != kWidth || frame.height_px != kHeight) {
    return ::testing::AssertionFailure()
           << name << ": a frame of " << frame.width_px << " x " << frame.height_px;
  }
  return PicturesMatch(frame.pixels.data(), expected, kWidth, kHeight, name);
}

TEST_F(MapView, TheFirstFrameShowsTheWorldsCornerInTheViewersColoursWithThePointer) {
  StartScript(host);
  host.AddPause(1);
  ASSERT_EQ(Run(host), 0) << host.output();
  ASSERT_EQ(host.frame_count(), 1);
  ExpectedView view(world, kWidth, kHeight);
  view.Redraw(0, 0);
  EXPECT_TRUE(FrameMatches(host.last_frame(), view.Frame(kResetX, kResetY), "first-frame"));

  const base::Palette palette = RunPalette();
  const HeadlessFrame& frame = host.last_frame();
  EXPECT_TRUE(std::equal(palette.begin(), palette.begin() + 255 * 3, frame.dac.begin()))
      << "registers 0 to 254 hold the viewer's palette";
  EXPECT_TRUE(std::equal(kVgaDefaultPalette + 255 * 3, kVgaDefaultPalette + 768,
                         frame.dac.begin() + 255 * 3))
      << "register 255 keeps the colour of standard VGA";
}

// Codes as the console delivers them; 0 starts a key of two codes.
std::vector<int> Repeated(int key, int times) {
  return std::vector<int>(static_cast<std::size_t>(times), key);
}

TEST_F(MapView, KeysMoveTheViewOneChunkAroundTheWorldAndHeldKeysShowOnlyTheirEnd) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int column, row;  // the world chunk at the top left afterwards
  };
  const Case cases[] = {
      {"'4' from the start", {'4'}, 191, 0},
      {"'8' from the start", {'8'}, 0, 191},
      {"'6' sixteen times", Repeated('6', 16), 16, 0},
      {"'6' three times", Repeated('6', 3), 3, 0},
      {"'6' 192 times", Repeated('6', 192), 0, 0},
      {"'2' 192 times", Repeated('2', 192), 0, 0},
      {"'4' 193 times", Repeated('4', 193), 191, 0},
      {"each way", {'2', '6', '6', '8', '4', '2'}, 1, 1},
      {"a letter", {'x'}, 0, 0},
      {"an arrow key, two codes", {0, 72}, 0, 0},
      {"a function key, then '6'", {0, 59, '6'}, 1, 0},
  };
  for (const Case& c : cases) {
    ResetSystemForTest(NoVbeCard());
    ModeNotingHost run_host;
    StartScript(run_host);
    run_host.AddPause(1);
    for (int key : c.keys)
      run_host.AddKey(key);
    run_host.AddPause(1);
    ASSERT_EQ(Run(run_host), 0) << c.name;
    // One frame at the start and one when the keys stop: none while they wait.
    EXPECT_EQ(run_host.frame_count(), 2) << c.name;

    // Every key redraws; a redraw composes over what the last one left.
    ExpectedView view(world, kWidth, kHeight);
    int column = 0;
    int row = 0;
    view.Redraw(column, row);
    for (int key : c.keys) {
      column = (column + (key == '6') - (key == '4') + kWorldChunks) % kWorldChunks;
      row = (row + (key == '2') - (key == '8') + kWorldChunks) % kWorldChunks;
      view.Redraw(column, row);
    }
    ASSERT_EQ(column, c.column) << c.name;
    ASSERT_EQ(row, c.row) << c.name;
    EXPECT_TRUE(FrameMatches(run_host.last_frame(), view.Frame(kResetX, kResetY), c.name));
  }
}

TEST_F(MapView, ThePointerIsBlendedAtTheMouseAndCutAtTheScreensEdges) {
  struct Case {
    const char* name;
    int horizontal, vertical;  // the driver's coordinates: half pixels across
    int x, y;
  };
  const Case cases[] = {
      {"inside", 75, 23, 37, 23},
      {"top left corner", 0, 0, 0, 0},
      {"cut at the right", 2 * 315, 60, 315, 60},
      {"cut at the bottom", 100, 196, 50, 196},
      {"on the last pixel", 638, 199, 319, 199},
      {"held past the corner", 5000, 5000, 319, 199},
  };
  ExpectedView view(world, kWidth, kHeight);
  view.Redraw(0, 0);
  for (const Case& c : cases) {
    ResetSystemForTest(NoVbeCard());
    ModeNotingHost run_host;
    StartScript(run_host);
    run_host.AddMouseMove(c.horizontal, c.vertical);
    run_host.AddPause(1);
    ASSERT_EQ(Run(run_host), 0) << c.name;
    ASSERT_EQ(run_host.frame_count(), 1) << c.name;
    EXPECT_TRUE(FrameMatches(run_host.last_frame(), view.Frame(c.x, c.y), c.name));
  }
}

TEST_F(MapView, MouseButtonsChangeNothing) {
  host.KeepAllFrames(true);
  StartScript(host);
  host.AddPause(1);
  for (std::uint16_t buttons : {1, 2, 4, 7, 0}) {
    host.AddMouseButtons(buttons);
    host.AddPause(2);
  }
  ASSERT_EQ(Run(host), 0);
  ExpectedView view(world, kWidth, kHeight);
  view.Redraw(0, 0);
  const ChunkPicture expected = view.Frame(kResetX, kResetY);
  ASSERT_EQ(host.frames().size(), 11u);
  for (std::size_t i = 0; i < host.frames().size(); ++i)
    EXPECT_TRUE(FrameMatches(host.frames()[i], expected, "buttons-" + std::to_string(i)));
}

}  // namespace
