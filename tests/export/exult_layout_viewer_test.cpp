// The viewer on the demo world in Exult's layout (its extended U7CHUNKS and a
// SHAPES.VGA of more than 1,024 shapes) against the same world in the
// game's own: every chunk it composes is the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/export/png_decode.h"
#include "tests/support/run_program.h"
#include "tests/viewer/viewer_test.h"
#include "viewer/chunks.h"
#include "viewer/ground_shapes.h"

namespace {

class ExultLayoutViewer : public ViewerTest {};

TEST_F(ExultLayoutViewer, ComposesTheSameGround) {
  constexpr int kStep = 7;  // every 7th chunk each way: 28 x 28 of them
  const auto compose_all = [&](const std::string& game) {
    std::vector<std::uint8_t> pictures;
    ResetViewerState();
    SetGamePath(game);
    Bitmap* chunk = NewBitmap(kChunkSidePx, kChunkSidePx);
    EXPECT_EQ(RunHeadless(host,
                          [&] {
                            for (int shape = 0; shape < 160; ++shape)
                              LoadGroundShape(shape);
                            for (int cy = 0; cy < 192; cy += kStep) {
                              for (int cx = 0; cx < 192; cx += kStep) {
                                std::memset(BitmapPixels(chunk), 0, kChunkSidePx * kChunkSidePx);
                                ComposeChunk(cx / 16, cy / 16, cx % 16, cy % 16, chunk);
                                pictures.insert(pictures.end(), BitmapPixels(chunk),
                                                BitmapPixels(chunk) + kChunkSidePx * kChunkSidePx);
                              }
                            }
                            return 0;
                          }),
              0);
    FreeBitmap(chunk);
    return pictures;
  };
  const std::vector<std::uint8_t> own = compose_all(BuiltProgram("run/demo"));
  const std::vector<std::uint8_t> exult = compose_all(BuiltProgram("tests/export/demo-exult"));
  ASSERT_EQ(own.size(), exult.size());
  EXPECT_EQ(FirstPixelDifference(exult, own, kChunkSidePx, 1), "");
  EXPECT_NE(own, std::vector<std::uint8_t>(own.size(), 0)) << "the ground was drawn";
}

}  // namespace
