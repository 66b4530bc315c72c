/*
 * Writes small games to disk, composes single chunks of 16 x 16 tiles into a bitmap and compares
 * them pixel for pixel with a picture worked out from the same world. SetUp writes the files and
 * loads the ground shapes once; ComposeChunk then takes the map and chunk data from disk, so a
 * test that changes the world must write it out before calling Compose. What the bitmap held
 * beforehand matters, since tiles that are not drawn must leave it alone.
 */
#include "viewer/chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/viewer/viewer_test.h"
#include "viewer/ground_shapes.h"

using world::ChunkFileBytes;
using world::ChunkPattern;
using world::GameLayout;
using world::GameWorld;
using world::MapFileBytes;
using world::MapOffset;
using world::TileWord;

namespace {

// These numbers are the order of the AddChunkPattern calls in SetUp; moving a call changes which
// pattern a map cell names.
constexpr int kPlainPattern = 0;    // every tile shape 159, a plain colour
constexpr int kTestPattern = 1;     // a tile of every kind, then a mixed ground
constexpr int kSkippedPattern = 2;  // no tile drawable

// Tiles of the test pattern, row 0, by column.
constexpr int kShapeZeroFrameZeroColumn = 0;
// Has to match the place of shape 263 in row0.
constexpr int kHighShapeBitColumn = 6;

class ChunksTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    // 258 frames, of which the count (its low 8 bits) lets 2 be drawn.
    std::vector<TileFrame> shape_zero = {DistinctFrame(0), DistinctFrame(1)};
    // 258 is 0x102, so the low byte is 2. The surplus frames are made from numbers 2 and 3, unlike
    // the first two, so drawing one by mistake shows.
    for (int f = 2; f < 258; ++f)
      shape_zero.push_back(DistinctFrame(2 + f % 2));
    SetShapeFrames(&world, 0, shape_zero);
    SetShapeFrames(&world, 7, {DistinctFrame(2), DistinctFrame(3), PlainFrame(9)});
    SetShapeRecord(&world, 20, std::string(30, '\x11'));  // no whole frame
    SetShapeFrames(&world, 159, {PlainFrame(0x9F)});
    world.shapes.resize(kLoadedGroundShapes);

    AddChunkPattern(&world, FilledPattern(TileWord(159, 0)));

    ChunkPattern test;
    for (int ty = 0; ty < 16; ++ty) {
      for (int tx = 0; tx < 16; ++tx) {
        // Even columns alternate the two frames of shape 0 by row, odd ones run through the three
        // of shape 7: tile (3, 4) has frame 1.
        test[ty * 16 + tx] = tx % 2 == 0 ? TileWord(0, ty % 2) : TileWord(7, ty % 3);
      }
    }
    const std::uint16_t row0[] = {
        TileWord(0, 0),                                       // drawn, colour 0 included
        TileWord(0, 1),                                       // the last frame of shape 0
        TileWord(0, 2),                                       // frame equal to the count: skipped
        TileWord(7, 2),                                       // drawn
        TileWord(7, 3),                                       // skipped
        TileWord(160, 0),                                     // shape 160: skipped
        TileWord(0x100 | 7, 0),                               // bit 8 set: shape 263, skipped
        TileWord(0x200, 0),                                   // bit 9 set: shape 512, skipped
        TileWord(159, 0),                                     // drawn
        TileWord(20, 0),                                      // a shape without frames: skipped
        static_cast<std::uint16_t>(TileWord(7, 1) & 0x7FFF),  // bit 15 clear: drawn all the same
        TileWord(7, 31),                                      // skipped
    };
    // Twelve words replace columns 0 to 11; columns 12 to 15 keep the mixed ground.
    for (std::size_t tx = 0; tx < sizeof row0 / sizeof row0[0]; ++tx)
      test[tx] = row0[tx];
    AddChunkPattern(&world, test);

    ChunkPattern skipped;
    const std::uint16_t never_drawn[] = {TileWord(160, 0),   TileWord(0, 2),   TileWord(20, 0),
                                         TileWord(0x107, 0), TileWord(249, 0), TileWord(7, 5)};
    for (int i = 0; i < 256; ++i)
      skipped[i] = never_drawn[(i * 7 + i / 16) % 6];
    AddChunkPattern(&world, skipped);

    SetGamePath("game");
    ASSERT_TRUE(WriteGame("game", world));
    // The shapes are read from the files just written, so this must come after WriteGame. The
    // tests change only map and chunk data afterwards, so the loaded shapes stay valid.
    ASSERT_EQ(RunHeadless(host,
                          [] {
                            for (int shape = 0; shape < kLoadedGroundShapes; ++shape) {
                              LoadGroundShape(shape);
                            }
                            return 0;
                          }),
              0);
    target = NewBitmap(kChunkSidePx, kChunkSidePx);
  }
  void TearDown() override {
    FreeBitmap(target);
    ViewerTest::TearDown();
  }

  void Fill(std::uint8_t colour) {
    std::memset(BitmapPixels(target), colour, kChunkPicturePx * kChunkPicturePx);
  }
  ChunkPicture Picture() const {
    return ChunkPicture(BitmapPixels(target),
                        BitmapPixels(target) + kChunkPicturePx * kChunkPicturePx);
  }
  // Composes and answers the status: 0 when ComposeChunk returned.
  int Compose(int superchunk_x, int superchunk_y, int chunk_x, int chunk_y) {
    return RunHeadless(host, [&] {
      ComposeChunk(superchunk_x, superchunk_y, chunk_x, chunk_y, target);
      return 0;
    });
  }

  GameWorld world;
  Bitmap* target = nullptr;
};

TEST_F(ChunksTest, ReadsTheChunkAtItsMapPositionWithCarriesAndWrap) {
  struct Case {
    const char* name;
    int superchunk_x, superchunk_y, chunk_x, chunk_y;
    int world_column, world_row;  // the chunk that must show
  };
  // The world is 12 superchunks of 16 chunks each way. In "carry below", chunk row 20 is 16 + 4,
  // so superchunk row 3 becomes 4 and the world row is 4 * 16 + 4 = 68; superchunk 12 wraps to 0.
  const Case cases[] = {
      {"superchunk (2, 1), chunk (3, 4)", 2, 1, 3, 4, 35, 20},
      {"last chunk of the world's row", 11, 0, 15, 0, 191, 0},
      {"carry to the right wraps to superchunk 0", 11, 0, 16, 0, 0, 0},
      {"carry below", 3, 3, 5, 20, 53, 68},
      {"carry to the right", 4, 9, 31, 2, 95, 146},
      {"both carried and wrapped", 11, 11, 31, 31, 15, 15},
      {"carry below wraps", 6, 11, 1, 17, 97, 1},
  };
  // Superchunk (2, 1) is number 12 + 2 = 14 and starts at 14 * 512 = 7168; chunk (3, 4) is number
  // 67 in it, at two bytes each 134 further.
  EXPECT_EQ(MapOffset(35, 20), 7302);
  EXPECT_EQ(MapPosition(2, 1, 3, 4), 7302);
  for (const Case& c : cases) {
    // One test chunk in a plain world, so reading any other cell gives a plain picture.
    std::fill(world.map.begin(), world.map.end(), kPlainPattern);
    SetMapChunk(&world, c.world_column, c.world_row, kTestPattern);
    ASSERT_TRUE(WriteGame("game", world));
    Fill(0);
    ASSERT_EQ(Compose(c.superchunk_x, c.superchunk_y, c.chunk_x, c.chunk_y), 0) << c.name;
    EXPECT_TRUE(PicturesMatch(BitmapPixels(target),
                              ExpectedChunkPicture(world, c.world_column, c.world_row),
                              kChunkPicturePx, kChunkPicturePx, "chunk-position"))
        << c.name;
  }
  EXPECT_EQ(host.output(), "");
}

TEST_F(ChunksTest, DrawsOnlyTilesWithAShapeBelow160AndAFrameItHasOverWhatWasThere) {
  SetMapChunk(&world, 35, 20, kTestPattern);
  ASSERT_TRUE(WriteGame("game", world));
  Fill(0xEE);
  const ChunkPicture before = Picture();
  ASSERT_EQ(Compose(2, 1, 3, 4), 0);
  EXPECT_TRUE(PicturesMatch(BitmapPixels(target), ExpectedChunkPicture(world, 35, 20, before),
                            kChunkPicturePx, kChunkPicturePx, "tile-rules"));
  const ChunkPicture after = Picture();
  EXPECT_EQ(after[8 * kShapeZeroFrameZeroColumn], 0) << "colour 0 of a frame is copied";
  // Pixel (50, 3) lies inside tile 6, where shape 263 must have left the fill colour.
  EXPECT_EQ(after[8 * kHighShapeBitColumn + 3 * kChunkPicturePx + 2], 0xEE)
      << "a tile with bit 8 set is not drawn as its low byte";
  EXPECT_EQ(destination.pixels, BitmapPixels(target)) << "the target stays the destination";
}

TEST_F(ChunksTest, AChunkWithNoDrawableTileKeepsThePreviousComposition) {
  SetMapChunk(&world, 35, 20, kTestPattern);
  SetMapChunk(&world, 100, 100, kSkippedPattern);
  ASSERT_TRUE(WriteGame("game", world));
  ASSERT_EQ(Compose(2, 1, 3, 4), 0);
  const ChunkPicture previous = Picture();
  // The bitmap is not cleared in between: chunk (100, 100) has nothing to draw, so the earlier
  // picture stays.
  ASSERT_EQ(Compose(6, 6, 4, 4), 0);
  EXPECT_TRUE(PicturesMatch(BitmapPixels(target), previous, kChunkPicturePx, kChunkPicturePx,
                            "all-skipped"));
}

// Files too short for a read leave the chunk as the last composition left it,
// with no message, and the run goes on.
TEST_F(ChunksTest, MapOrChunkFileTooShortLeavesTheChunkAsItWas) {
  SetMapChunk(&world, 35, 20, kTestPattern);
  // Pattern 50 would start at byte 25,600, while the three patterns fill 1,536 bytes.
  SetMapChunk(&world, 160, 180, 50);  // no such pattern
  const std::string map = MapFileBytes(world);
  const std::string chunks = ChunkFileBytes(world);
  struct Case {
    const char* name;
    std::string map, chunks;
    int superchunk_x, superchunk_y, chunk_x, chunk_y;
  };
  // The chunk number sits at bytes 7302 and 7303 of the map, so a file of 7303 bytes holds half of
  // it. The test pattern takes bytes 512 to 1023, so 812 bytes end inside it.
  const Case cases[] = {
      {"map ends before the position", map.substr(0, 7000), chunks, 2, 1, 3, 4},
      {"map ends inside the number", map.substr(0, 7303), chunks, 2, 1, 3, 4},
      {"chunk number past the chunk file", map, chunks, 10, 11, 0, 4},
      {"chunk file ends inside the pattern", map, chunks.substr(0, 512 + 300), 2, 1, 3, 4},
      {"empty chunk file", map, "", 2, 1, 3, 4},
  };
  for (const Case& c : cases) {
    // The case before left cut files, so the whole game is written again before the reference
    // picture is composed.
    ASSERT_TRUE(WriteGame("game", world));
    ASSERT_EQ(Compose(0, 0, 0, 0), 0);
    const ChunkPicture previous = Picture();
    WriteFileBytes("game/STATIC/U7MAP", c.map);
    WriteFileBytes("game/STATIC/U7CHUNKS", c.chunks);
    ASSERT_EQ(Compose(c.superchunk_x, c.superchunk_y, c.chunk_x, c.chunk_y), 0) << c.name;
    EXPECT_TRUE(PicturesMatch(BitmapPixels(target), previous, kChunkPicturePx, kChunkPicturePx,
                              "short-file"))
        << c.name;
  }
  EXPECT_EQ(host.output(), "");
}

// U7CHUNKS in the extended layout of Exult's map editor is composed as the
// game's own layout is; a cell whose 16-bit shape is 1,024 + 7, or whose
// 8-bit frame is 32 + 1, is no tile a reader of 10 and 5 bits would see.
TEST_F(ChunksTest, TheExtendedLayoutComposesAsTheGamesOwn) {
  SetMapChunk(&world, 35, 20, kTestPattern);
  ASSERT_TRUE(WriteGame("game", world));
  std::string extended = ChunkFileBytes(world, GameLayout::kExult);
  const auto cell = [](int tx, int ty) {
    // A 10-byte head, then 256 cells of 3 bytes for a pattern: shape low byte, shape high byte,
    // frame. Cell (1, 1) is at 10 + 768 + 51 = 829.
    return 10 + 768 * static_cast<std::size_t>(kTestPattern) + 3 * (16 * ty + tx);
  };
  // This is the high byte: 4 * 256 + 7 = 1031, which 10 bits would cut to 7.
  extended[cell(1, 1) + 1] = 4;       // shape 7 + 1,024
  extended[cell(3, 1) + 2] = 1 + 32;  // shape 7, frame 33
  WriteFileBytes("game/STATIC/U7CHUNKS", extended);
  GameWorld unreachable = world;
  for (int tx : {1, 3})
    unreachable.chunks[kTestPattern][16 + tx] = TileWord(160, 0);
  Fill(0xEE);
  const ChunkPicture before = Picture();
  ASSERT_EQ(Compose(2, 1, 3, 4), 0);
  EXPECT_TRUE(PicturesMatch(BitmapPixels(target), ExpectedChunkPicture(unreachable, 35, 20, before),
                            kChunkPicturePx, kChunkPicturePx, "extended-layout"));
  EXPECT_EQ(host.output(), "");
}

}  // namespace
