// The demo world: its files as the game has them, and a world the viewer
// draws completely.
#include "tools/demo_world.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/tools/demo_world_fixture.h"
#include "tests/tools/object_shape_decoding.h"
#include "tools/demo_palette.h"
#include "world/game_files.h"

namespace {

std::uint32_t Le16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  return Le16(bytes, at) | Le16(bytes, at + 2) << 16;
}

// A Flex archive's entries, checked against the archive's layout.
std::vector<std::string> FlexEntries(const std::string& file) {
  std::vector<std::string> entries;
  EXPECT_GE(file.size(), 0x80u);
  if (file.size() < 0x80)
    return entries;
  EXPECT_EQ(Le32(file, 0x50), 0xFFFF1A00u);
  EXPECT_EQ(Le32(file, 0x58), 0xCCu);
  for (std::size_t i = 0x5C; i < 0x80; ++i)
    EXPECT_EQ(file[i], '\0') << "header byte " << i;
  const std::uint32_t count = Le32(file, 0x54);
  EXPECT_LE(0x80 + 8 * static_cast<std::size_t>(count), file.size());
  std::size_t end_of_last = 0x80 + 8 * static_cast<std::size_t>(count);
  for (std::uint32_t n = 0; n < count && 0x88 + 8 * n <= file.size(); ++n) {
    const std::uint32_t offset = Le32(file, 0x80 + 8 * n), size = Le32(file, 0x84 + 8 * n);
    if (size == 0) {
      EXPECT_EQ(offset, 0u) << "empty entry " << n;
      entries.emplace_back();
      continue;
    }
    EXPECT_GE(offset, end_of_last) << "entry " << n << " overlaps the one before";
    EXPECT_LE(static_cast<std::size_t>(offset) + size, file.size()) << "entry " << n;
    if (static_cast<std::size_t>(offset) + size > file.size())
      break;
    end_of_last = offset + size;
    entries.push_back(file.substr(offset, size));
  }
  return entries;
}

// What a tile word stands for: the kind of ground at each of its corners
// (top left, top right, bottom left, bottom right).
std::array<int, 4> TileCorners(std::uint16_t tile) {
  const int shape = tile & 0x3FF, mask = (tile >> 10) & 0xF;
  if (shape < GROUND_COUNT)
    return {shape, shape, shape, shape};
  for (int lower = 0; lower < GROUND_COUNT; ++lower) {
    for (int upper = lower + 1; upper < GROUND_COUNT; ++upper) {
      if (TransitionShape(lower, upper) != shape)
        continue;
      std::array<int, 4> corners;
      for (int i = 0; i < 4; ++i)
        corners[i] = (mask >> i) & 1 ? upper : lower;
      return corners;
    }
  }
  ADD_FAILURE() << "shape " << shape << " is no ground tile";
  return {-1, -1, -1, -1};
}

std::uint16_t WorldTile(const GameWorld& world, int tile_x, int tile_y) {
  constexpr int kTiles = kWorldChunks * kChunkTiles;
  tile_x = (tile_x + kTiles) % kTiles;
  tile_y = (tile_y + kTiles) % kTiles;
  const int chunk = world.map[(tile_y / kChunkTiles) * kWorldChunks + tile_x / kChunkTiles];
  return world.chunks[chunk][(tile_y % kChunkTiles) * kChunkTiles + tile_x % kChunkTiles];
}

TEST(DemoWorld, WritesTheGameFilesInTheirFormats) {
  TempDir temp;
  ASSERT_TRUE(WriteGameDirectory(temp.File("game"), DemoWorld()));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.File("game/STATIC"))) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"SHAPES.VGA", "U7MAP", "U7CHUNKS", "PALETTES.FLX"}));

  const std::vector<std::string> shapes =
      FlexEntries(ReadFileBytes(temp.File("game/STATIC/SHAPES.VGA")));
  ASSERT_EQ(shapes.size(), 160u);
  for (int n = 0; n < kGroundShapes; ++n) {
    EXPECT_EQ(shapes[n].size() % 64, 0u) << "ground shape " << n;
    EXPECT_LE(shapes[n].size() / 64, 32u) << "ground shape " << n;
  }
  for (int n = 0; n < GROUND_COUNT; ++n)
    EXPECT_EQ(shapes[n].size(), 64u * kGroundFrames) << n;

  const std::string map = ReadFileBytes(temp.File("game/STATIC/U7MAP"));
  const std::string chunks = ReadFileBytes(temp.File("game/STATIC/U7CHUNKS"));
  ASSERT_EQ(map.size(), 73728u);
  ASSERT_EQ(chunks.size() % 512, 0u);
  // Shared patterns keep the files small: well within 16-bit chunk numbers.
  EXPECT_LE(chunks.size() / 512, 16384u);
  std::set<std::uint32_t> used;
  for (std::size_t at = 0; at < map.size(); at += 2)
    used.insert(Le16(map, at));
  EXPECT_LT(*used.rbegin(), chunks.size() / 512);
  EXPECT_EQ(used.size(), chunks.size() / 512) << "every pattern is used";

  const std::vector<std::string> palettes =
      FlexEntries(ReadFileBytes(temp.File("game/STATIC/PALETTES.FLX")));
  ASSERT_GE(palettes.size(), 1u);
  const DemoPaletteBytes bundled = DemoPalette();
  EXPECT_EQ(palettes[0], std::string(bundled.begin(), bundled.end()));
  for (const std::string& palette : palettes) {
    ASSERT_EQ(palette.size(), 768u);
    for (char c : palette)
      EXPECT_LE(static_cast<std::uint8_t>(c), 63);
  }
}

// Every tile of every pattern is one the viewer draws: a ground shape below
// 150 whatever the width of the shape number read, a frame below the shape's
// frame count, bit 15 set as in the game's files. So no chunk keeps pixels
// of the chunk drawn before it.
TEST(DemoWorld, EveryTileIsDrawn) {
  const GameWorld& world = DemoWorld();
  for (std::size_t n = 0; n < world.chunks.size(); ++n) {
    for (int t = 0; t < kChunkTiles * kChunkTiles; ++t) {
      const std::uint16_t tile = world.chunks[n][t];
      const int shape = tile & 0x3FF, frame = (tile >> 10) & 0x1F;
      ASSERT_LT(shape, kGroundShapes) << "pattern " << n << " tile " << t;
      ASSERT_LT(frame, static_cast<int>(world.shapes[shape].size() / 64))
          << "pattern " << n << " tile " << t;
      ASSERT_TRUE(tile & 0x8000) << "pattern " << n << " tile " << t;
    }
  }
}

// Ground frames use the colours the viewer sets: never 0 (black, reserved)
// nor 255 (a register the viewer leaves as the video mode set it).
TEST(DemoWorld, GroundFramesUseThePalettesDrawnColours) {
  const GameWorld& world = DemoWorld();
  for (int n = 0; n < kGroundShapes; ++n) {
    for (std::size_t i = 0; i < world.shapes[n].size(); ++i) {
      const int colour = static_cast<std::uint8_t>(world.shapes[n][i]);
      ASSERT_TRUE(colour != 0 && colour != 255) << "shape " << n << " byte " << i;
    }
  }
}

// Neighbouring tiles agree on the ground at the corners they share, within
// chunks, across chunk edges and around the world's edges, except at the
// rare tile where three kinds of ground meet closer than a tile apart.
TEST(DemoWorld, TilesJoinAcrossChunkEdges) {
  const GameWorld& world = DemoWorld();
  constexpr int kTiles = kWorldChunks * kChunkTiles;
  long mismatches = 0, edges = 0;
  for (int y = 0; y < kTiles; ++y) {
    for (int x = 0; x < kTiles; ++x) {
      const auto here = TileCorners(WorldTile(world, x, y));
      const auto right = TileCorners(WorldTile(world, x + 1, y));
      const auto below = TileCorners(WorldTile(world, x, y + 1));
      mismatches += (here[1] != right[0] || here[3] != right[2]);
      mismatches += (here[2] != below[0] || here[3] != below[1]);
      edges += 2;
    }
  }
  EXPECT_LT(mismatches, edges / 10000) << mismatches << " of " << edges << " tile edges disagree";
}

TEST(DemoWorld, HasEveryKindOfGroundWithVariety) {
  const GameWorld& world = DemoWorld();
  std::vector<std::set<int>> frames(kGroundShapes);
  std::set<int> kinds;
  for (std::uint16_t number : world.map) {
    for (std::uint16_t tile : world.chunks[number]) {
      frames[tile & 0x3FF].insert((tile >> 10) & 0x1F);
      for (int corner : TileCorners(tile))
        kinds.insert(corner);
    }
  }
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(GROUND_COUNT));
  for (int g = 0; g < GROUND_COUNT; ++g) {
    if (g == GROUND_ROAD)
      continue;  // roads are always along other ground
    EXPECT_EQ(frames[g].size(), static_cast<std::size_t>(kGroundFrames)) << "ground " << g;
  }
  EXPECT_GE(frames[TransitionShape(GROUND_SHALLOW, GROUND_BEACH)].size(), 20u);
}

// Shapes 150 to 159 hold real pictures in the objects' layout.
TEST(DemoWorld, ObjectShapesDecode) {
  const GameWorld& world = DemoWorld();
  for (int n = kGroundShapes; n < kDemoShapes; ++n) {
    std::vector<DecodedFrame> frames;
    ASSERT_EQ(DecodeObjectShape(world.shapes[n], &frames), "") << "shape " << n;
    ASSERT_FALSE(frames.empty()) << "shape " << n;
    for (const DecodedFrame& frame : frames) {
      int drawn = 0;
      for (std::uint8_t p : frame.pixels) {
        drawn += p != 0;
        EXPECT_NE(p, 255) << "shape " << n;
      }
      EXPECT_GT(drawn, frame.width_px * frame.height_px / 3) << "shape " << n;
    }
  }
}

TEST(DemoWorld, EverySuperchunkDiffers) {
  const std::string map = MapFileBytes(DemoWorld());
  std::set<std::string> superchunks;
  for (int s = 0; s < 144; ++s)
    superchunks.insert(map.substr(static_cast<std::size_t>(s) * 512, 512));
  EXPECT_EQ(superchunks.size(), 144u);
}

TEST(DemoWorld, IsTheSameEveryTime) {
  const GameWorld again = BuildDemoWorld();
  const GameWorld& world = DemoWorld();
  EXPECT_TRUE(MapFileBytes(again) == MapFileBytes(world));
  EXPECT_TRUE(ChunkFileBytes(again) == ChunkFileBytes(world));
  EXPECT_TRUE(again.shapes == world.shapes);
  EXPECT_TRUE(again.palettes == world.palettes);
}

}  // namespace
