// The demo world: its files as the game has them, and a world the viewer
// draws completely.
#include "demo/world.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo/objects.h"
#include "demo/palette.h"
#include "demo/people.h"
#include "demo/texts.h"
#include "tests/demo/demo_world_fixture.h"
#include "tests/support/temp_dir.h"
#include "world/readers.h"
#include "world/writers/game_writers.h"

using base::kChunkTiles;
using base::kWorldChunks;
using demo::BuildDemoWorld;
using demo::DemoNightPalette;
using demo::DemoObjectFrame;
using demo::DemoPalette;
using demo::GROUND_BEACH;
using demo::GROUND_COUNT;
using demo::GROUND_ROAD;
using demo::GROUND_SHALLOW;
using demo::kDemoShapes;
using demo::kFirstCycledColour;
using demo::kFlameFirst;
using demo::kGroundFrames;
using demo::kGroundShapes;
using demo::kMountainCombinations;
using demo::kMountainTiles;
using demo::kMountainVariants;
using demo::kTableLifts;
using demo::kTranslucentFirst;
using demo::kWallLifts;
using demo::MountainFrame;
using demo::MountainPiece;
using demo::SHAPE_BAG;
using demo::SHAPE_BED;
using demo::SHAPE_DOOR;
using demo::SHAPE_FLOOR;
using demo::SHAPE_GEM;
using demo::SHAPE_GUARD;
using demo::SHAPE_KEY;
using demo::SHAPE_LAMP_POST;
using demo::SHAPE_MAN;
using demo::SHAPE_MOUNTAIN;
using demo::SHAPE_MOUNTAIN_END;
using demo::SHAPE_ROOF_6X5;
using demo::SHAPE_ROOF_8X7;
using demo::SHAPE_TABLE;
using demo::SHAPE_TABLEWARE;
using demo::SHAPE_WALL;
using demo::SHAPE_WINDOW;
using demo::SHAPE_WOLF;
using demo::SHAPE_WOMAN;
using demo::TransitionShape;
using demo::WARE_CANDLE;
using world::ChunkFileBytes;
using world::ChunkPattern;
using world::ChunkTile;
using world::FixedObjectFileBytes;
using world::FixedObjectRecord;
using world::GameObjectFileBytes;
using world::GameObjectRecord;
using world::GameWorld;
using world::kHiddenShapeClass;
using world::kTileWordMark;
using world::MapFileBytes;
using world::ObjectShapeRecord;
using world::Shape;
using world::ShapeFrame;
using world::ShapeInfo;
using world::ShapeMemoryBudget;
using world::TileOfWord;
using world::WriteGameDirectory;

namespace {

// A shape record decoded by the world's own decoder.
Shape Decoded(const std::string& record, std::string* error) {
  Shape shape;
  std::uint64_t budget = ShapeMemoryBudget(record.size());
  if (!DecodeShape(reinterpret_cast<const std::uint8_t*>(record.data()), record.size(), &budget,
                   &shape, error))
    shape.frames.clear();
  return shape;
}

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
// (top left, top right, bottom left, bottom right); all -1 for a house's
// floor or a mountain piece, which show no ground.
std::array<int, 4> TileCorners(std::uint16_t tile) {
  const int shape = TileOfWord(tile).shape, mask = TileOfWord(tile).frame & 0xF;
  if (shape == SHAPE_FLOOR || shape >= kGroundShapes)
    return {-1, -1, -1, -1};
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
  std::set<std::string>
      expected = {"SHAPES.VGA", "U7MAP",     "U7CHUNKS",     "PALETTES.FLX",
                  "TFA.DAT",    "XFORM.TBL", "INITGAME.DAT", "TEXT.FLX",
                  "USECODE",    "FONTS.VGA", "SCHEDULE.DAT"};  // Ultima VII's are in STATIC
  for (int s = 0; s < 144; ++s) {
    char name[16];
    std::snprintf(name, sizeof name, "U7IFIX%02x", s);
    expected.insert(name);
  }
  EXPECT_EQ(names, expected);
  EXPECT_EQ(ReadFileBytes(temp.File("game/STATIC/TFA.DAT")).size(), 3u * 1024 + 512);

  const std::vector<std::string> shapes =
      FlexEntries(ReadFileBytes(temp.File("game/STATIC/SHAPES.VGA")));
  // The object shapes, then the people's and what they carry, up to the
  // key, then the signs and books up to the plaque.
  ASSERT_EQ(shapes.size(), static_cast<std::size_t>(demo::SHAPE_PLAQUE + 1));
  const int pictured[] = {SHAPE_MAN,  SHAPE_WOMAN, SHAPE_GUARD,      SHAPE_BAG,       SHAPE_GEM,
                          SHAPE_WOLF, SHAPE_KEY,   demo::SHAPE_SIGN, demo::SHAPE_BOOK};
  for (const int shape : pictured)
    EXPECT_FALSE(shapes[static_cast<std::size_t>(shape)].empty())
        << "no picture of shape " << shape;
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
  // In the game's order: daylight, then dusk and dawn, then night.
  ASSERT_EQ(palettes.size(), 3u);
  const base::Palette bundled = DemoPalette(), night = DemoNightPalette();
  EXPECT_EQ(palettes[0], std::string(bundled.begin(), bundled.end()));
  EXPECT_EQ(palettes[2], std::string(night.begin(), night.end()));
  const auto light = [](const std::string& palette) {
    int sum = 0;
    for (const char c : palette)
      sum += static_cast<std::uint8_t>(c);
    return sum;
  };
  EXPECT_LT(light(palettes[1]), light(palettes[0])) << "dusk is darker than the day";
  EXPECT_GT(light(palettes[1]), light(palettes[2])) << "and lighter than the night";
  for (const std::string& palette : palettes) {
    ASSERT_EQ(palette.size(), 768u);
    for (char c : palette)
      EXPECT_LE(static_cast<std::uint8_t>(c), 63);
  }
}

// Every tile of every pattern is one the viewer draws, a ground shape below
// 150 whatever the width of the shape number read, with a frame below the
// shape's frame count; or a mountain piece standing in the cell, a shape of
// 160 or more in the objects' layout with its attributes, which the viewer's
// ground view leaves alone. Bit 15 is set as in the game's files.
TEST(DemoWorld, EveryTileIsDrawnOrHoldsAMountain) {
  const GameWorld& world = DemoWorld();
  std::vector<int> piece_frames(kDemoShapes, 0);
  for (int shape = SHAPE_MOUNTAIN; shape < SHAPE_MOUNTAIN_END; ++shape) {
    std::string error;
    const Shape decoded = Decoded(world.shapes[shape], &error);
    ASSERT_TRUE(decoded.encoded && error.empty()) << shape << ": " << error;
    piece_frames[shape] = static_cast<int>(decoded.frames.size());
    EXPECT_EQ(world.shape_info[shape].x_tiles, kMountainTiles) << shape;
  }
  std::size_t pieces = 0;
  for (std::size_t n = 0; n < world.chunks.size(); ++n) {
    for (int t = 0; t < kChunkTiles * kChunkTiles; ++t) {
      const std::uint16_t tile = world.chunks[n][t];
      const int shape = TileOfWord(tile).shape, frame = TileOfWord(tile).frame;
      ASSERT_TRUE(tile & kTileWordMark) << "pattern " << n << " tile " << t;
      if (shape < kGroundShapes) {
        ASSERT_LT(frame, static_cast<int>(world.shapes[shape].size() / 64))
            << "pattern " << n << " tile " << t;
        continue;
      }
      ASSERT_TRUE(shape >= SHAPE_MOUNTAIN && shape < SHAPE_MOUNTAIN_END)
          << "pattern " << n << " tile " << t << " shape " << shape;
      ASSERT_LT(frame, piece_frames[shape]) << "pattern " << n << " tile " << t;
      ++pieces;
    }
  }
  EXPECT_GT(pieces, 1000u) << "a mountain range of pieces";
}

// Ground frames use the colours the viewer sets: never 0 (black, reserved)
// nor 255 (a register the viewer leaves as the video mode set it), nor a
// translucent one.
TEST(DemoWorld, GroundFramesUseThePalettesDrawnColours) {
  const GameWorld& world = DemoWorld();
  for (int n = 0; n < kGroundShapes; ++n) {
    for (std::size_t i = 0; i < world.shapes[n].size(); ++i) {
      const int colour = static_cast<std::uint8_t>(world.shapes[n][i]);
      ASSERT_TRUE(colour != 0 && colour < kTranslucentFirst) << "shape " << n << " byte " << i;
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
      if (here[0] < 0)
        continue;
      if (right[0] >= 0) {
        mismatches += (here[1] != right[0] || here[3] != right[2]);
        ++edges;
      }
      if (below[0] >= 0) {
        mismatches += (here[2] != below[0] || here[3] != below[1]);
        ++edges;
      }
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
      if (TileCorners(tile)[0] < 0)
        continue;
      frames[TileOfWord(tile).shape].insert(TileOfWord(tile).frame);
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

// Every object shape decodes, with its attributes; each frame stands on its
// hot spot at the bottom right and lies within the picture of its box in
// the oblique view (its footprint, raised by its height 4 pixels a lift up
// and left), so that the objects are drawn in the right order; translucent
// colours only in translucent shapes, never colour 255.
TEST(DemoWorld, ObjectShapesFitTheirBoxes) {
  const GameWorld& world = DemoWorld();
  for (int n = kGroundShapes; n < kDemoShapes; ++n) {
    std::string error;
    const Shape decoded = Decoded(world.shapes[n], &error);
    ASSERT_TRUE(decoded.encoded && error.empty()) << "shape " << n << ": " << error;
    ASSERT_FALSE(decoded.frames.empty()) << "shape " << n;
    // The pictures as drawn, before they are written: the record is theirs.
    std::vector<ShapeFrame> frames;
    for (std::size_t f = 0; f < decoded.frames.size(); ++f)
      frames.push_back(DemoObjectFrame(n, static_cast<int>(f)));
    ASSERT_EQ(ObjectShapeRecord(frames), world.shapes[n]) << "shape " << n;
    const ShapeInfo& info = world.shape_info[n];
    const int reach_x = 8 * info.x_tiles + 4 * info.height_lifts;
    const int reach_y = 8 * info.y_tiles + 4 * info.height_lifts;
    for (std::size_t f = 0; f < frames.size(); ++f) {
      const ShapeFrame& frame = frames[f];
      const std::string name = "shape " + std::to_string(n) + " frame " + std::to_string(f);
      EXPECT_EQ(frame.hot_x, frame.width_px - 1) << name;
      EXPECT_EQ(frame.hot_y, frame.height_px - 1) << name;
      EXPECT_LE(frame.width_px, reach_x) << name;
      EXPECT_LE(frame.height_px, reach_y) << name;
      int drawn = 0;
      for (std::uint8_t p : frame.pixels) {
        drawn += p != 0;
        ASSERT_NE(p, 255) << name;
        if (!info.translucent) {
          ASSERT_LT(p, kTranslucentFirst) << name;
        }
      }
      EXPECT_GT(drawn, 0) << name;
    }
  }
}

// The colours the game cycles shimmer and flicker: the ground paints only
// foam with them, on the water's edge, and the objects only the flames of a
// lamp post and a candle.
TEST(DemoWorld, OnlyFoamAndFlamesUseTheCycledColours) {
  const GameWorld& world = DemoWorld();
  std::set<int> foamed;
  for (int n = 0; n < kGroundShapes; ++n) {
    for (char byte : world.shapes[n]) {
      const int colour = static_cast<std::uint8_t>(byte);
      if (colour < kFirstCycledColour)
        continue;
      ASSERT_LT(colour, kFlameFirst) << "ground shape " << n << " holds a flame's colour";
      foamed.insert(n);
    }
  }
  EXPECT_FALSE(foamed.empty()) << "foam on the water's edge";
  std::set<std::pair<int, int>> flaming;
  for (int n = kGroundShapes; n < kDemoShapes; ++n) {
    std::string error;
    const std::size_t frames = Decoded(world.shapes[n], &error).frames.size();
    for (std::size_t f = 0; f < frames; ++f) {
      for (std::uint8_t p : DemoObjectFrame(n, static_cast<int>(f)).pixels) {
        if (p < kFirstCycledColour || (world.shape_info[n].translucent && p >= kTranslucentFirst))
          continue;
        ASSERT_GE(p, kFlameFirst) << "shape " << n << " frame " << f << " holds foam";
        flaming.insert({n, static_cast<int>(f)});
      }
    }
  }
  std::set<int> shapes;
  for (const auto& [shape, frame] : flaming) {
    shapes.insert(shape);
    if (shape == SHAPE_TABLEWARE) {
      EXPECT_EQ(frame, WARE_CANDLE);
    }
  }
  EXPECT_EQ(shapes, (std::set<int>{SHAPE_LAMP_POST, SHAPE_TABLEWARE}));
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
  EXPECT_TRUE(again.xform == world.xform);
  for (int s = 0; s < 144; ++s) {
    EXPECT_TRUE(FixedObjectFileBytes(again.fixed_objects[s]) ==
                FixedObjectFileBytes(world.fixed_objects[s]))
        << s;
    EXPECT_TRUE(GameObjectFileBytes(again.game_objects[s]) ==
                GameObjectFileBytes(world.game_objects[s]))
        << s;
  }
}

// The objects of the demo world in world tiles, as the files place them:
// the mountain pieces of the chunk cells, the fixed objects and the game's
// objects (not what is inside containers).
struct Standing {
  int tx, ty, lift, shape, frame;
  bool game;
  int contents;
};

std::vector<Standing> StandingObjects(const GameWorld& world) {
  std::vector<Standing> all;
  for (int row = 0; row < kWorldChunks; ++row) {
    for (int column = 0; column < kWorldChunks; ++column) {
      const ChunkPattern& pattern = world.chunks[world.map[row * kWorldChunks + column]];
      for (int t = 0; t < kChunkTiles * kChunkTiles; ++t) {
        const ChunkTile tile = TileOfWord(pattern[t]);
        const int shape = tile.shape;
        if (shape >= kGroundShapes) {
          all.push_back({column * kChunkTiles + t % kChunkTiles,
                         row * kChunkTiles + t / kChunkTiles, 0, shape, tile.frame, false, 0});
        }
      }
    }
  }
  for (int s = 0; s < 144; ++s) {
    const int x0 = (s % 12) * 256, y0 = (s / 12) * 256;
    for (const FixedObjectRecord& r : world.fixed_objects[s]) {
      all.push_back({x0 + (r.chunk % 16) * 16 + r.tx, y0 + (r.chunk / 16) * 16 + r.ty, r.lift,
                     r.shape, r.frame, false, 0});
    }
    for (const GameObjectRecord& r : world.game_objects[s]) {
      all.push_back({x0 + r.x, y0 + r.y, r.lift, r.shape, r.frame, true,
                     static_cast<int>(r.contents.size())});
    }
  }
  return all;
}

// Footprint of an object: a reflected frame swaps the shape's sizes.
void Footprint(const GameWorld& world, const Standing& o, int* x_tiles, int* y_tiles) {
  const ShapeInfo& info = world.shape_info[o.shape];
  const bool reflected = o.frame >= 32;
  *x_tiles = reflected ? info.y_tiles : info.x_tiles;
  *y_tiles = reflected ? info.x_tiles : info.y_tiles;
}

// Every object is a shape of the objects' layout with a frame it has, and
// no two boxes (footprint by height) share any space: trees never grow into
// walls or mountains, nor furniture into furniture.
TEST(DemoWorld, ObjectsHaveTheirFramesAndNeverStandInEachOther) {
  const GameWorld& world = DemoWorld();
  // The objects' layout, and the shapes of signs and books past it.
  std::vector<int> frame_counts(world.shapes.size(), 0);
  for (std::size_t n = kGroundShapes; n < world.shapes.size(); ++n) {
    std::string error;
    if (static_cast<int>(n) < kDemoShapes || !world.shapes[n].empty())
      frame_counts[n] = static_cast<int>(Decoded(world.shapes[n], &error).frames.size());
  }
  constexpr int kTiles = kWorldChunks * kChunkTiles;
  std::vector<std::uint16_t> lifts_taken(static_cast<std::size_t>(kTiles) * kTiles, 0);
  int reflected = 0, overlaps = 0;
  for (const Standing& o : StandingObjects(world)) {
    ASSERT_TRUE(o.shape >= kGroundShapes && static_cast<std::size_t>(o.shape) < frame_counts.size())
        << o.shape;
    ASSERT_LT(o.frame % 32, frame_counts[o.shape]) << "shape " << o.shape << " frame " << o.frame;
    reflected += o.frame >= 32;
    const int height = world.shape_info[o.shape].height_lifts;
    if (height == 0)
      continue;
    int x_tiles, y_tiles;
    Footprint(world, o, &x_tiles, &y_tiles);
    const std::uint16_t lifts = static_cast<std::uint16_t>(((1u << height) - 1) << o.lift);
    for (int y = o.ty - y_tiles + 1; y <= o.ty; ++y) {
      for (int x = o.tx - x_tiles + 1; x <= o.tx; ++x) {
        std::uint16_t& taken =
            lifts_taken[static_cast<std::size_t>((y + kTiles) % kTiles) * kTiles +
                        (x + kTiles) % kTiles];
        if ((taken & lifts) != 0 && ++overlaps <= 5)
          ADD_FAILURE() << "shape " << o.shape << " at " << o.tx << "," << o.ty << " lift "
                        << o.lift << " stands in another object at " << x << "," << y;
        taken |= lifts;
      }
    }
  }
  EXPECT_EQ(overlaps, 0);
  EXPECT_GT(reflected, 1000) << "reflected frames in use";
}

// A house: a roof at the walls' height over a ring of walls, windows and
// doors, a wooden floor under all of it, and furniture inside.
TEST(DemoWorld, HousesStandWhole) {
  const GameWorld& world = DemoWorld();
  constexpr int kTiles = kWorldChunks * kChunkTiles;
  std::map<std::pair<int, int>, int> walls;  // wall, window or door at lift 0, by tile
  std::set<std::pair<int, int>> furnished;
  for (const Standing& o : StandingObjects(world)) {
    if (o.lift == 0 && (o.shape == SHAPE_WALL || o.shape == SHAPE_WINDOW || o.shape == SHAPE_DOOR))
      walls[{o.tx % kTiles, o.ty % kTiles}] = o.shape;
    if (o.game && (o.shape == SHAPE_BED || o.shape == SHAPE_TABLE))
      furnished.insert({o.tx % kTiles, o.ty % kTiles});
  }
  int houses = 0;
  for (const Standing& roof : StandingObjects(world)) {
    if (roof.shape < SHAPE_ROOF_6X5 || roof.shape > SHAPE_ROOF_8X7)
      continue;
    ++houses;
    EXPECT_EQ(roof.lift, kWallLifts);
    int w, d;
    Footprint(world, roof, &w, &d);
    const std::string name = "house at " + std::to_string(roof.tx) + "," + std::to_string(roof.ty);
    int doors = 0, windows = 0, inside = 0;
    for (int y = roof.ty - d + 1; y <= roof.ty; ++y) {
      for (int x = roof.tx - w + 1; x <= roof.tx; ++x) {
        const bool edge =
            x == roof.tx - w + 1 || x == roof.tx || y == roof.ty - d + 1 || y == roof.ty;
        const std::pair<int, int> tile = {(x + kTiles) % kTiles, (y + kTiles) % kTiles};
        const auto found = walls.find(tile);
        EXPECT_EQ(found != walls.end(), edge) << name << " tile " << x << "," << y;
        if (found != walls.end()) {
          doors += found->second == SHAPE_DOOR;
          windows += found->second == SHAPE_WINDOW;
        }
        inside += static_cast<int>(furnished.count(tile));
        EXPECT_EQ(TileOfWord(WorldTile(world, tile.first, tile.second)).shape, SHAPE_FLOOR)
            << name << " tile " << x << "," << y;
      }
    }
    EXPECT_EQ(doors, 1) << name;
    EXPECT_GE(windows, 3) << name;
    EXPECT_EQ(inside, 2) << name << ": a bed and a table";
  }
  EXPECT_GE(houses, 24) << "houses in every town";
}

// What a game needs of the start objects: a container with things in it,
// an egg, which is hidden, and the things on tables standing on them.
TEST(DemoWorld, GameObjectsHoldContainersAndAnEgg) {
  const GameWorld& world = DemoWorld();
  int full_containers = 0, eggs = 0, on_tables = 0;
  for (const Standing& o : StandingObjects(world)) {
    if (!o.game)
      continue;
    if (o.contents > 0) {
      ++full_containers;
      EXPECT_EQ(world.shape_info[o.shape].shape_class, 6) << "shape " << o.shape;
    }
    if (world.shape_info[o.shape].shape_class == kHiddenShapeClass)
      ++eggs;
    if (o.shape == SHAPE_TABLEWARE) {
      EXPECT_EQ(o.lift, kTableLifts);
      ++on_tables;
    }
  }
  EXPECT_GT(full_containers, 0);
  EXPECT_GT(eggs, 0);
  EXPECT_GT(on_tables, 0);
}

// Neighbouring mountain pieces agree on the level of the corners they share
// (where no piece stands, the corners are at the foot), so the range has no
// step along its pieces' edges.
TEST(DemoWorld, MountainPiecesAgreeAtTheirCorners) {
  const GameWorld& world = DemoWorld();
  std::map<std::pair<int, int>, std::array<int, 4>> levels_of;  // by shape and frame
  for (int c = 0; c < kMountainCombinations; ++c) {
    const std::array<int, 4> levels = {c % 4, c / 4 % 4, c / 16 % 4, c / 64};
    for (int v = 0; v < kMountainVariants; ++v) {
      const MountainFrame piece = MountainPiece(levels.data(), v);
      levels_of[{piece.shape, piece.frame}] = levels;
    }
  }
  constexpr int kTiles = kWorldChunks * kChunkTiles, kPieces = kTiles / kMountainTiles;
  std::map<std::pair<int, int>, std::array<int, 4>> pieces;  // by piece grid position
  int offset_x = -1, offset_y = -1;
  for (const Standing& o : StandingObjects(world)) {
    if (o.shape < SHAPE_MOUNTAIN || o.shape >= SHAPE_MOUNTAIN_END)
      continue;
    // The pieces' south-east tiles lie on one grid.
    if (offset_x < 0) {
      offset_x = o.tx % kMountainTiles;
      offset_y = o.ty % kMountainTiles;
    }
    ASSERT_EQ(o.tx % kMountainTiles, offset_x);
    ASSERT_EQ(o.ty % kMountainTiles, offset_y);
    pieces[{o.tx / kMountainTiles, o.ty / kMountainTiles}] = levels_of.at({o.shape, o.frame});
  }
  auto at = [&](int i, int j) {
    const auto found = pieces.find({(i + kPieces) % kPieces, (j + kPieces) % kPieces});
    return found == pieces.end() ? std::array<int, 4>{0, 0, 0, 0} : found->second;
  };
  int disagree = 0;
  for (const auto& [where, levels] : pieces) {
    const auto [i, j] = where;
    disagree += levels[1] != at(i + 1, j)[0] || levels[3] != at(i + 1, j)[2];
    disagree += levels[2] != at(i, j + 1)[0] || levels[3] != at(i, j + 1)[1];
    disagree += levels[0] != at(i - 1, j)[1] || levels[0] != at(i, j - 1)[2];
  }
  EXPECT_EQ(disagree, 0) << "of " << pieces.size() << " pieces";
}

}  // namespace
