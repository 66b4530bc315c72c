// vantrel-tool map --ground-only against the viewer itself: at every chunk
// whose cells are all drawable, the exported ground is what the viewer's
// ComposeChunk paints there from the same game files.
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

// The world wraps after 192 chunks each way, so chunk coordinates are taken modulo this.
constexpr int kChunks = 192;

class MapGroundTest : public ViewerTest {};

TEST_F(MapGroundTest, GroundOnlyIsWhatTheViewerComposes) {
  const std::string game = BuiltProgram("run/demo");
  // Six by four chunks from (189, 190): both edges of the world wrap.
  constexpr int kFirstColumn = 189, kFirstRow = 190, kColumns = 6, kRows = 4;
  // The region is in tiles, 16 to a chunk: 189 x 16 = 3024, 190 x 16 = 3040, 6 x 16 = 96 and 4 x
  // 16 = 64. Change it together with the four constants above, or the export and the viewer are
  // compared at different places.
  const ProgramRun run =
      RunProgram({BuiltProgram("tools/vantrel-tool"), "map", game, "-o", "ground.png", "--quiet",
                  "--ground-only", "--region", "3024,3040,96,64"},
                 "", {}, 60000);
  ASSERT_TRUE(run.exited && run.status == 0) << run.err;
  EXPECT_EQ(PngCheckProblems("ground.png"), "");
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePngFile("ground.png", &png, &error)) << error;
  ASSERT_EQ(png.width_px, kColumns * kChunkSidePx);
  ASSERT_EQ(png.height_px, kRows * kChunkSidePx);
  // Colour type 3 means the decoded bytes are palette indices, so they can be compared directly
  // with the bitmap's pixels, with no colour lookup between them.
  ASSERT_EQ(png.colour_type, 3);

  SetGamePath(game);
  Bitmap* zeros = NewBitmap(kChunkSidePx, kChunkSidePx);
  Bitmap* ones = NewBitmap(kChunkSidePx, kChunkSidePx);
  int compared = 0;
  ASSERT_EQ(
      RunHeadless(host,
                  [&] {
                    for (int shape = 0; shape < 160; ++shape)
                      LoadGroundShape(shape);
                    for (int row = 0; row < kRows; ++row) {
                      for (int column = 0; column < kColumns; ++column) {
                        // Columns run 189, 190, 191, 0, 1, 2 and rows 190, 191, 0, 1, while row
                        // and column keep counting up to locate the chunk in the picture.
                        const int cx = (kFirstColumn + column) % kChunks;
                        const int cy = (kFirstRow + row) % kChunks;
                        // Composed over two backgrounds: where they
                        // differ, a cell was not drawn.
                        std::memset(BitmapPixels(zeros), 0x00, kChunkSidePx * kChunkSidePx);
                        std::memset(BitmapPixels(ones), 0xFF, kChunkSidePx * kChunkSidePx);
                        // The chunk number is split into a block of 16 and a place within it: 189
                        // gives 11 and 13, since 11 x 16 + 13 = 189.
                        ComposeChunk(cx / 16, cy / 16, cx % 16, cy % 16, zeros);
                        ComposeChunk(cx / 16, cy / 16, cx % 16, cy % 16, ones);
                        if (std::memcmp(BitmapPixels(zeros), BitmapPixels(ones),
                                        kChunkSidePx * kChunkSidePx) != 0)
                          continue;
                        for (int y = 0; y < kChunkSidePx; ++y) {
                          // At row 1, column 2, y 0 this skips kChunkSidePx full picture rows,
                          // then 2 x kChunkSidePx pixels, at one byte a pixel.
                          const std::uint8_t* exported =
                              png.pixels.data() +
                              static_cast<std::size_t>(row * kChunkSidePx + y) * png.width_px +
                              column * kChunkSidePx;
                          const std::uint8_t* composed = BitmapPixels(zeros) + y * kChunkSidePx;
                          for (int x = 0; x < kChunkSidePx; ++x) {
                            EXPECT_EQ(exported[x], composed[x])
                                << "chunk " << cx << "," << cy << " pixel " << x << "," << y;
                            // Ends at the first wrong pixel, so that one bad chunk does not report
                            // thousands of failures.
                            if (exported[x] != composed[x])
                              return 1;
                          }
                        }
                        ++compared;
                      }
                    }
                    return 0;
                  }),
      0);
  FreeBitmap(zeros);
  FreeBitmap(ones);
  // Skipped chunks are not counted, so without this floor of 12 out of 24 the test could pass
  // having compared nothing.
  EXPECT_GE(compared, kColumns * kRows / 2) << "too few chunks drawable throughout";
}

}  // namespace
