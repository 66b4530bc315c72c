/*
 * Fills the shape records, chunk patterns and map of a GameWorld owned by the caller, and works
 * out separately which pixels a chunk of it should show. The three tables refer to each other by
 * plain number: a map cell holds an index into the patterns, a tile word in a pattern names a
 * shape and a frame, and the frame picks 64 bytes of that shape's record. Setters don't check
 * these references, so tables can be filled in any order and may point at nothing.
 * ExpectedChunkPicture follows the same chain and skips what leads nowhere, and PicturesMatch
 * compares its result with drawn pixels.
 */
#include "tests/support/game_fixture.h"

#include <filesystem>

#include "hosts/png_file.h"

using base::kChunkTiles;
using base::kWorldChunks;
using world::ChunkPattern;
using world::GameWorld;
using world::GroundShapeRecord;
using world::TileOfWord;
using world::WriteGameDirectory;

TileFrame DistinctFrame(int seed) {
  TileFrame frame;
  // The cast keeps the low 8 bits: seed 3 gives 192 to 255, while seed 4 starts at 256, which
  // wraps to 0 and repeats seed 0.
  for (int i = 0; i < 64; ++i)
    frame[i] = static_cast<std::uint8_t>(64 * seed + i);
  return frame;
}

TileFrame PlainFrame(std::uint8_t colour) {
  TileFrame frame;
  frame.fill(colour);
  return frame;
}

// Growing the list gives the shapes passed over empty records, which hold no frames and so draw
// nothing. An existing record is replaced whole.
void SetShapeRecord(GameWorld* world, int shape, const std::string& record) {
  if (world->shapes.size() <= static_cast<std::size_t>(shape))
    world->shapes.resize(shape + 1);
  world->shapes[shape] = record;
}

void SetShapeFrames(GameWorld* world, int shape, const std::vector<TileFrame>& frames) {
  SetShapeRecord(world, shape, GroundShapeRecord(frames));
}

int AddChunkPattern(GameWorld* world, const ChunkPattern& pattern) {
  world->chunks.push_back(pattern);
  return static_cast<int>(world->chunks.size()) - 1;
}

ChunkPattern FilledPattern(std::uint16_t tile_word) {
  ChunkPattern pattern;
  pattern.fill(tile_word);
  return pattern;
}

// The record is its own total size, the offset table, then the shared frame. For 2 frames and 1
// span the frame takes 8 + 7 + 2 = 17 bytes and the table ends at 4 + 8 = 12, so the record starts
// with 29, 12, 12.
std::string SharedFrameRecord(std::uint32_t frames, std::uint32_t spans) {
  // The length is given because the literal contains zero bytes, at the first of which a plain C
  // string would end.
  const std::string span("\x02\0\0\0\0\0\x28", 7);  // one pixel of colour 40 at the hot spot
  std::string frame(8, '\0');                       // extents of a 1 x 1 frame
  for (std::uint32_t k = 0; k < spans; ++k)
    frame += span;
  frame += std::string(2, '\0');
  const std::uint32_t table_end = 4 + 4 * frames;
  std::string record;
  const auto le32 = [&record](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      record.push_back(static_cast<char>(v >> (8 * i)));
  };
  le32(table_end + static_cast<std::uint32_t>(frame.size()));
  for (std::uint32_t f = 0; f < frames; ++f)
    le32(table_end);
  return record + frame;
}

void SetMapChunk(GameWorld* world, int world_column, int world_row, std::uint16_t chunk) {
  // Rows lie one after another and nothing is range-checked: column 192 of row 0 would land on
  // column 0 of row 1.
  world->map[static_cast<std::size_t>(world_row) * kWorldChunks + world_column] = chunk;
}

bool WriteGame(const std::string& dir, const GameWorld& world) {
  return WriteGameDirectory(dir, world);
}

ChunkPicture ExpectedChunkPicture(const GameWorld& world, int world_column, int world_row,
                                  const ChunkPicture& before) {
  ChunkPicture picture =
      before.empty() ? ChunkPicture(kChunkPicturePx * kChunkPicturePx, 0) : before;
  const std::uint16_t chunk =
      world.map[static_cast<std::size_t>(world_row) * kWorldChunks + world_column];
  if (chunk >= world.chunks.size())
    return picture;
  const ChunkPattern& pattern = world.chunks[chunk];
  for (int ty = 0; ty < kChunkTiles; ++ty) {
    for (int tx = 0; tx < kChunkTiles; ++tx) {
      const std::uint16_t word = pattern[ty * kChunkTiles + tx];
      const unsigned shape = TileOfWord(word).shape;
      const unsigned frame = TileOfWord(word).frame;
      if (shape >= 160 || shape >= world.shapes.size())
        continue;
      const std::string& record = world.shapes[shape];
      // Whole frames are counted and only the low 8 bits kept: 130 bytes give 2 frames, but 256
      // frames (16384 bytes) give 0, so nothing of that shape is drawn.
      if (frame >= ((record.size() / 64) & 0xFF))
        continue;
      for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
          // For tile column 1, tile row 2, pixel row 3 and column 4 the index is (16 + 3) x 128 +
          // 8 + 4 = 2444.
          picture[static_cast<std::size_t>(8 * ty + row) * kChunkPicturePx + 8 * tx + column] =
              static_cast<std::uint8_t>(record[64 * frame + 8 * row + column]);
        }
      }
    }
  }
  return picture;
}

::testing::AssertionResult PicturesMatch(const std::uint8_t* actual, const ChunkPicture& expected,
                                         int width_px, int height_px, const std::string& name) {
  for (int y = 0; y < height_px; ++y) {
    for (int x = 0; x < width_px; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * width_px + x;
      if (actual[at] == expected[at])
        continue;
      std::uint8_t grey[768];
      // The shift maps indices 0 to 255 onto 0 to 63, so four neighbouring indices share one grey.
      // Indices 4 and 7 look alike in the PNG files; the message gives the exact values.
      for (int i = 0; i < 256; ++i)
        grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = i >> 2;
      const std::filesystem::path folder = std::filesystem::temp_directory_path();
      const std::string actual_png = (folder / ("vantrel-" + name + "-actual.png")).string();
      const std::string expected_png = (folder / ("vantrel-" + name + "-expected.png")).string();
      WritePalettePng(actual_png.c_str(), width_px, height_px, width_px, actual, grey);
      WritePalettePng(expected_png.c_str(), width_px, height_px, width_px, expected.data(), grey);
      return ::testing::AssertionFailure()
             << name << ": first difference at (" << x << ", " << y
             << "): " << static_cast<int>(actual[at]) << " instead of "
             << static_cast<int>(expected[at]) << "; pictures written to " << actual_png << " and "
             << expected_png;
    }
  }
  return ::testing::AssertionSuccess();
}
