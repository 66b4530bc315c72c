// Whole small worlds written through the writers and read back by LoadWorld:
// every layer, every record kind, and damaged files of each kind.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "platform/little_endian.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_dir.h"
#include "world/game_writers.h"
#include "world/things_files.h"
#include "world/world.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values)
    out.push_back(static_cast<char>(v));
  return out;
}

std::string Le16(int value) {
  return Bytes({value & 0xFF, (value >> 8) & 0xFF});
}

std::string Le32(std::uint32_t value) {
  return Le16(static_cast<int>(value & 0xFFFF)) + Le16(static_cast<int>(value >> 16));
}

// An encoded shape built by hand, for what the writer never makes.
std::string Span(int length, bool encoded, int x, int y, const std::string& data) {
  return Le16(length << 1 | (encoded ? 1 : 0)) + Le16(x) + Le16(y) + data;
}

std::string HandFrame(int right, int left, int above, int below, const std::string& spans) {
  return Le16(right) + Le16(left) + Le16(above) + Le16(below) + spans + Le16(0);
}

std::string HandShape(const std::vector<std::string>& frames) {
  std::string table, bodies;
  std::uint32_t at = static_cast<std::uint32_t>(4 + 4 * frames.size());
  for (const std::string& frame : frames) {
    table += Le32(at);
    at += static_cast<std::uint32_t>(frame.size());
    bodies += frame;
  }
  return Le32(at) + table + bodies;
}

ShapeFrame Picture(int width, int height, int hot_x, int hot_y, int first_colour) {
  ShapeFrame frame{width, height, hot_x, hot_y, {}};
  for (int i = 0; i < width * height; ++i)
    frame.pixels.push_back(static_cast<std::uint8_t>(i % 5 == 2 ? 0 : first_colour + i));
  return frame;
}

// Decoded, a writer's colour 0 is where no span lies.
std::vector<std::uint8_t> Decoded(const ShapeFrame& frame) {
  std::vector<std::uint8_t> pixels = frame.pixels;
  for (std::uint8_t& p : pixels)
    p = p == 0 ? kTransparentPixel : p;
  return pixels;
}

constexpr int kTree = 150;      // two frames: 7 x 5, and a 1 x 20 column (reflected in use)
constexpr int kMountain = 151;  // terrain object in a chunk cell
constexpr int kHand = 152;      // spans running off its frame
constexpr int kEgg = 153;
constexpr int kChest = 154;
constexpr int kMany = 155;  // 34 frames: 33 is a frame of its own

struct Fixture {
  GameWorld game;
  std::vector<WorldObject> fixed_sc0_chunk0, fixed_sc0_chunk1, fixed_sc0_chunk255, fixed_sc143;
  std::vector<WorldObject> game_objects;  // superchunk 0x1a, in file order
};

ShapeInfo Info(int x_tiles, int y_tiles, int height, int shape_class, bool translucent) {
  ShapeInfo info;
  info.x_tiles = x_tiles;
  info.y_tiles = y_tiles;
  info.height_lifts = height;
  info.shape_class = shape_class;
  info.translucent = translucent;
  return info;
}

WorldObject Object(int shape, int frame, int lift, int tx, int ty, ObjectSource source, int x,
                   int y, int height, int shape_class, bool translucent) {
  WorldObject o;
  o.shape = static_cast<std::uint16_t>(shape);
  o.frame = static_cast<std::uint8_t>(frame);
  o.lift = static_cast<std::uint8_t>(lift);
  o.tx = static_cast<std::uint16_t>(tx);
  o.ty = static_cast<std::uint16_t>(ty);
  o.source = source;
  o.x_tiles = static_cast<std::uint8_t>(x);
  o.y_tiles = static_cast<std::uint8_t>(y);
  o.height_lifts = static_cast<std::uint8_t>(height);
  o.shape_class = static_cast<std::uint8_t>(shape_class);
  o.translucent = translucent;
  return o;
}

std::string Describe(const WorldObject& o) {
  std::ostringstream out;
  out << "{shape " << o.shape << " frame " << int(o.frame) << " lift " << int(o.lift) << " at ("
      << o.tx << ", " << o.ty << ") source " << int(o.source) << " " << int(o.x_tiles) << "x"
      << int(o.y_tiles) << " height " << int(o.height_lifts) << " class " << int(o.shape_class)
      << (o.translucent ? " translucent" : "") << "}";
  return out.str();
}

std::string Describe(const std::vector<WorldObject>& objects) {
  std::string out;
  for (const WorldObject& o : objects)
    out += Describe(o) + "\n";
  return out;
}

std::vector<WorldObject> ObjectsOf(const World& world, int cx, int cy) {
  std::vector<WorldObject> out;
  ChunkObjects(world, cx, cy, &out);
  return out;
}

Fixture BuildFixture() {
  Fixture f;
  GameWorld& g = f.game;
  g.shapes.assign(160, "");
  SetShapeFrames(&g, 0, {DistinctFrame(0), DistinctFrame(1)});
  g.shapes.resize(kMany + 1);
  g.shapes[kTree] = ObjectShapeRecord({Picture(7, 5, 4, 3, 10), Picture(1, 20, 0, 19, 100)});
  g.shapes[kMountain] = ObjectShapeRecord(
      {Picture(3, 3, 1, 1, 30), Picture(3, 3, 1, 1, 40), Picture(3, 3, 1, 1, 50)});
  g.shapes[kHand] = HandShape({
      HandFrame(1, 0, 0, 1,
                Span(3, false, 0, 0, Bytes({10, 11, 12})) +  // off to the right
                    Span(4, true, -1, 1, Bytes({2 << 1 | 1, 20, 2 << 1, 21, 22})) +  // and left
                    Span(1, false, 0, 5, Bytes({99}))),  // below the frame
      HandFrame(0, 0, 0, 0, Span(1, false, 0, 0, Bytes({7}))),
  });
  g.shapes[kEgg] = ObjectShapeRecord({Picture(2, 2, 1, 1, 60)});
  g.shapes[kChest] = ObjectShapeRecord({Picture(4, 3, 3, 2, 70)});
  std::vector<ShapeFrame> many;
  for (int frame = 0; frame < 34; ++frame)
    many.push_back(Picture(1, 1, 0, 0, 1 + frame));
  g.shapes[kMany] = ObjectShapeRecord(many);

  g.shape_info.resize(kShapeCount);
  g.shape_info[kTree] = Info(2, 3, 4, 14, false);
  g.shape_info[kMountain] = Info(4, 4, 7, 0, false);
  g.shape_info[kHand] = Info(1, 2, 0, 0, true);
  g.shape_info[kEgg] = Info(1, 1, 0, kHiddenShapeClass, false);
  g.shape_info[kChest] = Info(2, 1, 1, 6, false);
  g.shape_info[kMany] = Info(2, 1, 0, 0, false);
  g.shape_info[0] = Info(1, 2, 0, 0, false);
  g.shape_info[1023] = Info(8, 5, 1, 3, true);
  g.shape_info[kChest].animation = 9;
  g.shape_info[1023].animation = 15;

  // Pattern 0: ground only; pattern 1: a mountain piece at (3, 4), lying
  // at chunk (5, 6) of the world.
  AddChunkPattern(&g, FilledPattern(TileWord(0, 1)));
  ChunkPattern mountains = FilledPattern(TileWord(0, 0));
  mountains[4 * 16 + 3] = TileWord(kMountain, 2);
  AddChunkPattern(&g, mountains);
  SetMapChunk(&g, 5, 6, 1);

  // Fixed objects at each nibble edge.
  g.fixed_objects.resize(kSuperchunkCount);
  g.fixed_objects[0] = {
      {0, 0, 0, 0, kTree, 0},     {0, 15, 15, 15, 1023, 63}, {255, 15, 0, 0, kTree, 33},
      {255, 0, 15, 15, kHand, 0}, {0, 3, 4, 2, 0, 1},        {1, 0, 0, 0, 0, 33},
      {1, 1, 0, 0, kMany, 33},
  };
  g.fixed_objects[143] = {{17, 2, 3, 1, kEgg, 0}};
  const auto fixed = ObjectSource::kFixed;
  f.fixed_sc0_chunk0 = {
      Object(kTree, 0, 0, 0, 0, fixed, 2, 3, 4, 14, false),
      Object(1023, 63, 15, 15, 15, fixed, 5, 8, 1, 3, true),
      Object(0, 1, 2, 3, 4, fixed, 1, 2, 0, 0, false),
  };
  // Frames from 32 on that are not reflections keep their footprint.
  f.fixed_sc0_chunk1 = {
      Object(0, 33, 0, 16, 0, fixed, 1, 2, 0, 0, false),
      Object(kMany, 33, 0, 17, 0, fixed, 2, 1, 0, 0, false),
  };
  f.fixed_sc0_chunk255 = {
      Object(kTree, 33, 0, 255, 240, fixed, 3, 2, 4, 14, false),
      Object(kHand, 0, 15, 240, 255, fixed, 1, 2, 0, 0, true),
  };
  f.fixed_sc143 = {Object(kEgg, 0, 1, 2834, 2835, fixed, 1, 1, 0, 7, false)};

  // Game objects of superchunk 0x1a (origin tile (512, 512)): every record length.
  GameObjectRecord special, index, stray_end, unknown;
  special.raw = Bytes({255, 1}) + Le16(3) + Bytes({9, 9, 9});
  index.raw = Bytes({2, 0x34, 0x12});
  stray_end.raw = Bytes({0});
  unknown.raw = Bytes({7, 1, 2, 3, 4, 5, 6, 7});
  GameObjectRecord chest{0x11, 0x22, kChest, 0, 3, 0, 12, {}, {}, {}, {}};
  GameObjectRecord inner_chest{5, 5, kChest, 0, 0, 0, 12, {}, {}, {}, {}};
  inner_chest.contents = {GameObjectRecord{1, 1, kTree, 1, 0, 0, 6, {}, {}, {}, {}}};
  chest.contents = {GameObjectRecord{40, 50, kTree, 0, 2, 0, 10, {}, {}, {}, {}}, inner_chest, special,
                    GameObjectRecord{60, 70, kEgg, 0, 0, 0, 18, {}, {}, {}, {}}};
  g.game_objects.resize(kSuperchunkCount);
  g.game_objects[0x1a] = {
      GameObjectRecord{0x3A, 0xC5, kTree, 32, 9, 0, 6, {}, {}, {}, {}},
      special,
      index,
      GameObjectRecord{0xFF, 0x00, 1023, 63, 15, 0x80, 10, {}, {}, {}, {}},
      chest,
      GameObjectRecord{0x12, 0x13, kTree, 1, 4, 0, 13, {}, {}, {}, {}},
      unknown,
      GameObjectRecord{0x14, 0x15, kHand, 1, 5, 0, 14, {}, {}, {}, {}},
      stray_end,
      GameObjectRecord{0x16, 0x17, kEgg, 0, 6, 0, 18, {}, {}, {}, {}},
      GameObjectRecord{0x18, 0x19, kChest, 0, 7, 0, 12, {}, {}, {}, {}},  // empty: nothing follows in it
      GameObjectRecord{0x00, 0x00, kTree, 0, 0, 0, 6, {}, {}, {}, {}},
  };
  const auto game = ObjectSource::kGame;
  f.game_objects = {
      Object(kTree, 32, 9, 512 + 0x3A, 512 + 0xC5, game, 3, 2, 4, 14, false),
      Object(1023, 63, 15, 512 + 0xFF, 512, game, 5, 8, 1, 3, true),
      Object(kChest, 0, 3, 512 + 0x11, 512 + 0x22, game, 2, 1, 1, 6, false),
      Object(kTree, 1, 4, 512 + 0x12, 512 + 0x13, game, 2, 3, 4, 14, false),
      Object(kHand, 1, 5, 512 + 0x14, 512 + 0x15, game, 1, 2, 0, 0, true),
      Object(kEgg, 0, 6, 512 + 0x16, 512 + 0x17, game, 1, 1, 0, 7, false),
      Object(kChest, 0, 7, 512 + 0x18, 512 + 0x19, game, 2, 1, 1, 6, false),
      Object(kTree, 0, 0, 512, 512, game, 2, 3, 4, 14, false),
  };

  g.palettes = {std::string(768, '\x01'), "not a palette", std::string(768, '\x3F')};
  g.xform.resize(kXformTables);
  for (int t = 0; t < kXformTables; ++t) {
    for (int c = 0; c < 256; ++c)
      g.xform[t][c] = static_cast<std::uint8_t>(c * 7 + t);
  }
  return f;
}

// Every game object of the fixture, chunk by chunk as ChunkObjects answers them.
std::vector<WorldObject> GameObjectsByChunk(const World& world) {
  std::vector<WorldObject> found;
  for (int cy = 32; cy < 48; ++cy) {
    for (int cx = 32; cx < 48; ++cx) {
      for (const WorldObject& o : ObjectsOf(world, cx, cy)) {
        if (o.source == ObjectSource::kGame)
          found.push_back(o);
      }
    }
  }
  return found;
}

std::vector<WorldObject> SortedLikeChunks(std::vector<WorldObject> objects) {
  std::stable_sort(objects.begin(), objects.end(), [](const WorldObject& a, const WorldObject& b) {
    return std::make_pair(a.ty / 16, a.tx / 16) < std::make_pair(b.ty / 16, b.tx / 16);
  });
  return objects;
}

class LoadWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_ = BuildFixture();
    game_dir_ = dir_.File("game");
    ASSERT_TRUE(WriteGameDirectory(game_dir_, fixture_.game));
  }
  std::string Static(const std::string& name) const { return game_dir_ + "/STATIC/" + name; }

  TempDir dir_;
  Fixture fixture_;
  std::string game_dir_;
};

TEST_F(LoadWorldTest, ReadsEveryLayer) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(game_dir_, WorldLoadOptions{}, &world, &error)) << error;

  ASSERT_EQ(world.map.size(), 192u * 192u);
  EXPECT_EQ(world.map[6 * 192 + 5], 1);
  EXPECT_EQ(std::count(world.map.begin(), world.map.end(), 0), 192 * 192 - 1);
  ASSERT_EQ(world.patterns.size(), fixture_.game.chunks.size());
  for (std::size_t n = 0; n < world.patterns.size(); ++n)
    EXPECT_EQ(world.patterns[n], TilesOfPattern(fixture_.game.chunks[n])) << "pattern " << n;

  ASSERT_EQ(world.shapes.size(), 1024u);
  const Shape& ground = world.shapes[0];
  EXPECT_FALSE(ground.encoded);
  ASSERT_EQ(ground.frames.size(), 2u);
  const ShapeFrame& flat = ground.frames[1];
  EXPECT_EQ(std::vector<int>({flat.width_px, flat.height_px, flat.hot_x, flat.hot_y}),
            std::vector<int>({8, 8, 7, 7}));
  const TileFrame expected_flat = DistinctFrame(1);
  EXPECT_EQ(flat.pixels, std::vector<std::uint8_t>(expected_flat.begin(), expected_flat.end()));

  const Shape& tree = world.shapes[kTree];
  EXPECT_TRUE(tree.encoded);
  ASSERT_EQ(tree.frames.size(), 2u);
  const ShapeFrame written[] = {Picture(7, 5, 4, 3, 10), Picture(1, 20, 0, 19, 100)};
  for (int f = 0; f < 2; ++f) {
    const ShapeFrame& frame = tree.frames[f];
    EXPECT_EQ(std::vector<int>({frame.width_px, frame.height_px, frame.hot_x, frame.hot_y}),
              std::vector<int>(
                  {written[f].width_px, written[f].height_px, written[f].hot_x, written[f].hot_y}))
        << "frame " << f;
    EXPECT_EQ(frame.pixels, Decoded(written[f])) << "frame " << f;
  }
  const Shape& hand = world.shapes[kHand];
  ASSERT_EQ(hand.frames.size(), 2u);
  EXPECT_EQ(hand.frames[0].pixels, std::vector<std::uint8_t>({10, 11, 20, 21}));
  EXPECT_EQ(hand.frames[1].pixels, std::vector<std::uint8_t>({7}));
  EXPECT_TRUE(world.shapes[200].frames.empty());

  bool reflected = true;
  EXPECT_EQ(FrameToDraw(world, kTree, 1, &reflected), &tree.frames[1]);
  EXPECT_FALSE(reflected);
  EXPECT_EQ(FrameToDraw(world, kTree, 33, &reflected), &tree.frames[1]);
  EXPECT_TRUE(reflected);
  EXPECT_EQ(FrameToDraw(world, kTree, 34, &reflected), nullptr);
  EXPECT_EQ(FrameToDraw(world, kTree, 2, &reflected), nullptr);
  EXPECT_EQ(FrameToDraw(world, 1023, 0, &reflected), nullptr);
  EXPECT_EQ(FrameToDraw(world, 0, 33, &reflected), &ground.frames[1]);
  EXPECT_FALSE(reflected);
  EXPECT_EQ(FrameToDraw(world, kMany, 33, &reflected), &world.shapes[kMany].frames[33]);
  EXPECT_FALSE(reflected);
  EXPECT_EQ(FrameToDraw(world, kMany, 35, &reflected), &world.shapes[kMany].frames[3]);
  EXPECT_TRUE(reflected);

  ASSERT_EQ(world.shape_info.size(), 1024u);
  for (int s : {0, kTree, kMountain, kHand, kEgg, kChest, kMany, 1023}) {
    EXPECT_EQ(ShapeInfoBytes(world.shape_info[s]), ShapeInfoBytes(fixture_.game.shape_info[s]))
        << "shape " << s;
    EXPECT_EQ(world.shape_info[s].animation, fixture_.game.shape_info[s].animation)
        << "shape " << s;
  }

  // Palette n is entry n: the damaged entry 1 keeps its number, and taking
  // it is an error that names it.
  ASSERT_EQ(world.palette_entries.size(), 3u);
  EXPECT_EQ(world.palettes.size(), 2u);  // only the entries that are palettes are kept
  std::string why;
  ASSERT_NE(WorldPalette(world, 0, &why), nullptr) << why;
  EXPECT_EQ((*WorldPalette(world, 0, &why))[767], 1);
  ASSERT_NE(WorldPalette(world, 2, &why), nullptr) << why;
  EXPECT_EQ((*WorldPalette(world, 2, &why))[0], 63);
  const std::string palettes = game_dir_ + "/STATIC/PALETTES.FLX";
  EXPECT_EQ(WorldPalette(world, 1, &why), nullptr);
  EXPECT_EQ(why, "'" + palettes + "' has an entry 1 of 13 bytes, fewer than a palette's 768");
  EXPECT_EQ(WorldPalette(world, 3, &why), nullptr);
  EXPECT_EQ(why, "'" + palettes + "' has no entry 3: it holds 3");
  ASSERT_EQ(world.xform.size(), 17u);
  EXPECT_EQ(world.xform, fixture_.game.xform);

  // The mountain piece of pattern 1, and nothing in any other chunk of that pattern.
  EXPECT_EQ(Describe(ObjectsOf(world, 5, 6)),
            Describe(std::vector<WorldObject>{Object(kMountain, 2, 0, 5 * 16 + 3, 6 * 16 + 4,
                                                     ObjectSource::kTerrain, 4, 4, 7, 0, false)}));
  EXPECT_EQ(Describe(ObjectsOf(world, 0, 0)), Describe(fixture_.fixed_sc0_chunk0));
  EXPECT_EQ(Describe(ObjectsOf(world, 1, 0)), Describe(fixture_.fixed_sc0_chunk1));
  EXPECT_EQ(Describe(ObjectsOf(world, 15, 15)), Describe(fixture_.fixed_sc0_chunk255));
  EXPECT_EQ(Describe(ObjectsOf(world, 177, 177)), Describe(fixture_.fixed_sc143));
  EXPECT_FALSE(world.has_game_objects);
  EXPECT_TRUE(GameObjectsByChunk(world).empty());
  std::size_t placed = 0;
  for (int cy = 0; cy < 192; ++cy) {
    for (int cx = 0; cx < 192; ++cx)
      placed += ObjectsOf(world, cx, cy).size();
  }
  EXPECT_EQ(placed, 1 + 3 + 2 + 2 + 1u);

  // The reflected column reaches farthest left; the flat tile farthest up.
  EXPECT_EQ(world.max_reach_left_px, 19);
  EXPECT_EQ(world.max_reach_right_px, 2);
  EXPECT_EQ(world.max_reach_up_px, 7);
  EXPECT_EQ(world.max_reach_down_px, 1);
}

// An animated object reaches as far as any frame of its shape: the trees
// standing in one frame reach as the other would, the column 19 pixels up
// and the reflected 7 x 5 frame 2 down.
TEST_F(LoadWorldTest, AnAnimatedObjectReachesAsFarAsAnyOfItsFrames) {
  GameWorld g = fixture_.game;
  g.shape_info[kTree].animated = true;
  const std::string dir = dir_.File("animated");
  ASSERT_TRUE(WriteGameDirectory(dir, g));
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(dir, WorldLoadOptions{}, &world, &error)) << error;
  EXPECT_EQ(world.max_reach_left_px, 19);
  EXPECT_EQ(world.max_reach_right_px, 2);
  EXPECT_EQ(world.max_reach_up_px, 19);
  EXPECT_EQ(world.max_reach_down_px, 2);
}

// Everything a loaded world holds that the pictures are drawn from.
std::string DescribeWorld(const World& world) {
  std::ostringstream out;
  out << world.shapes.size() << " shapes, " << world.patterns.size() << " patterns\n";
  for (const ChunkTiles& tiles : world.patterns) {
    for (const ChunkTile& tile : tiles)
      out << tile.shape << "/" << int(tile.frame) << " ";
  }
  for (int cy = 0; cy < kWorldChunks; ++cy) {
    for (int cx = 0; cx < kWorldChunks; ++cx)
      out << Describe(ObjectsOf(world, cx, cy));
  }
  return out.str();
}

TEST_F(LoadWorldTest, ExultsLayoutHoldsTheSameWorld) {
  const std::string exult = dir_.File("exult");
  ASSERT_TRUE(WriteGameDirectory(exult, fixture_.game, GameLayout::kExult));
  ASSERT_EQ(ReadFileBytes(exult + "/STATIC/U7CHUNKS").substr(0, 8),
            std::string("\xFF\xFF\xFF\xFF") + "exlt");
  WorldLoadOptions options;
  options.game_objects = true;
  World own, exults;
  std::string error;
  ASSERT_TRUE(LoadWorld(game_dir_, options, &own, &error)) << error;
  ASSERT_TRUE(LoadWorld(exult, options, &exults, &error)) << error;
  EXPECT_EQ(DescribeWorld(exults), DescribeWorld(own));
  EXPECT_EQ(Describe(GameObjectsByChunk(exults)),
            Describe(SortedLikeChunks(fixture_.game_objects)));
}

// Exult's patterns hold frames from 32 on: a terrain object stands on its
// frame's footprint as a fixed one does, swapped only for a reflection.
TEST_F(LoadWorldTest, TerrainObjectsFromFrame32OnTakeTheFootprintOfTheFrameDrawn) {
  const std::string exult = dir_.File("exult");
  ASSERT_TRUE(WriteGameDirectory(exult, fixture_.game, GameLayout::kExult));
  const std::string path = exult + "/STATIC/U7CHUNKS";
  std::string chunks = ReadFileBytes(path);
  const auto put_cell = [&](int t, int shape, int frame) {
    const std::size_t at = kExtendedChunksHeaderBytes + kExtendedPatternBytes + 3 * t;
    StoreLE16(reinterpret_cast<std::uint8_t*>(&chunks[at]), static_cast<std::uint16_t>(shape));
    chunks[at + 2] = static_cast<char>(frame);
  };
  put_cell(0, kTree, 33);  // frame 1 reflected
  put_cell(1, kMany, 33);  // its own frame 33
  WriteFileBytes(path, chunks);
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(exult, WorldLoadOptions{}, &world, &error)) << error;
  const auto terrain = ObjectSource::kTerrain;
  EXPECT_EQ(Describe(ObjectsOf(world, 5, 6)),
            Describe(std::vector<WorldObject>{
                Object(kTree, 33, 0, 80, 96, terrain, 3, 2, 4, 14, false),
                Object(kMany, 33, 0, 81, 96, terrain, 2, 1, 0, 0, false),
                Object(kMountain, 2, 0, 83, 100, terrain, 4, 4, 7, 0, false)}));
}

// Exult's files number shapes past 1,023 and frames past 63; its TFA.DAT
// may cover fewer shapes than its SHAPES.VGA holds.
TEST_F(LoadWorldTest, ShapesPastTheGamesOwnWithAShorterTfa) {
  GameWorld g = fixture_.game;
  g.shapes.resize(1501);
  g.shapes[1500] = g.shapes[kTree];
  g.shape_info.resize(1200);
  g.shape_info[1100] = Info(3, 2, 5, 6, false);
  g.fixed_objects[0] = {{2, 4, 4, 3, 1500, 200}, {2, 5, 5, 0, 1100, 1}};
  const std::string exult = dir_.File("exult");
  ASSERT_TRUE(WriteGameDirectory(exult, g, GameLayout::kExult));
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(exult, WorldLoadOptions{}, &world, &error)) << error;
  EXPECT_EQ(world.shapes.size(), 1501u);
  ASSERT_EQ(world.shape_info.size(), 1501u);
  EXPECT_EQ(world.shapes[1500].frames.size(), 2u);
  const auto fixed = ObjectSource::kFixed;
  EXPECT_EQ(
      Describe(ObjectsOf(world, 2, 0)),
      Describe(std::vector<WorldObject>{Object(1500, 200, 3, 36, 4, fixed, 1, 1, 0, 0, false),
                                        Object(1100, 1, 0, 37, 5, fixed, 3, 2, 5, 6, false)}));
}

// The map's palette n and the one resources takes are one: entry n of the
// PALETTES.FLX that FindGamePalettes finds, the patch folder's when it has
// one, read by one reader.
TEST_F(LoadWorldTest, PaletteZeroIsTheOneThatResourcesTakes) {
  const std::string patch = game_dir_ + "/patch";
  std::filesystem::create_directories(patch);
  for (const bool patched : {false, true}) {
    if (patched)
      WriteFileBytes(patch + "/Palettes.FLX", FlexArchive("patch", {std::string(768, '\x2A')}));
    World world;
    std::string error;
    ASSERT_TRUE(LoadWorld(game_dir_, WorldLoadOptions{}, &world, &error)) << error;
    const std::string path = FindGamePalettes(game_dir_);
    EXPECT_EQ(path, world.palettes_file);
    EXPECT_EQ(path, patched ? patch + "/Palettes.FLX" : game_dir_ + "/STATIC/PALETTES.FLX");
    PaletteBytes taken{};
    ASSERT_TRUE(ReadFlexPaletteFile(path, &taken, &error)) << error;
    const Palette* drawn = WorldPalette(world, 0, &error);
    ASSERT_NE(drawn, nullptr) << error;
    EXPECT_EQ(*drawn, taken) << (patched ? "patched" : "plain");
  }
}

TEST_F(LoadWorldTest, PatchFolderAndOtherMaps) {
  GameWorld plain = fixture_.game;
  plain.map.assign(plain.map.size(), 0);
  GameWorld other = plain;
  other.map.assign(other.map.size(), 1);
  other.fixed_objects[0] = {{0, 7, 7, 0, kTree, 0}};
  const std::string map01 = Static("map01");
  std::filesystem::create_directories(map01);
  std::filesystem::create_directories(game_dir_ + "/patch/map01");
  WriteFileBytes(map01 + "/U7MAP", MapFileBytes(other));
  WriteFileBytes(map01 + "/u7ifix00", FixedObjectFileBytes(other.fixed_objects[0]));
  std::filesystem::create_directories(dir_.File("empty"));

  struct Case {
    const char* name;
    std::string patch_file;  // written into game/patch, or ""
    std::string patch_dir;
    int map;
    int chunk_5_6;               // the chunk number at (5, 6)
    std::size_t objects_at_0_0;  // three of map 0's own, one of map 1's
  };
  const Case cases[] = {
      {"STATIC's own", "", "", 0, 1, 3},
      {"the default patch folder's U7MAP", "U7MAP", "", 0, 0, 3},
      {"a patch folder named instead", "U7MAP", dir_.File("empty"), 0, 1, 3},
      {"map 1, from STATIC/map01", "", "", 1, 1, 2},  // its fixed tree and a mountain piece
      {"map 1, its patch folder's U7MAP", "map01/u7map", "", 1, 0, 1},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(game_dir_ + "/patch");
    std::filesystem::create_directories(game_dir_ + "/patch/map01");
    if (!c.patch_file.empty())
      WriteFileBytes(game_dir_ + "/patch/" + c.patch_file, MapFileBytes(plain));
    WorldLoadOptions options;
    options.patch_dir = c.patch_dir;
    options.map = c.map;
    World world;
    std::string error;
    ASSERT_TRUE(LoadWorld(game_dir_, options, &world, &error)) << c.name << ": " << error;
    EXPECT_EQ(world.map[6 * 192 + 5], c.chunk_5_6) << c.name;
    EXPECT_EQ(ObjectsOf(world, 0, 0).size(), c.objects_at_0_0) << c.name;
  }
  WorldLoadOptions options;
  options.map = 2;
  World world;
  std::string error;
  EXPECT_FALSE(LoadWorld(game_dir_, options, &world, &error));
  EXPECT_NE(error.find("has no map02 folder for map 2"), std::string::npos) << error;
}

TEST_F(LoadWorldTest, ReadsTheGameObjectsOfInitGameOrOfASavedGame) {
  const std::string gamedat = dir_.File("GAMEDAT");
  std::filesystem::create_directories(gamedat);
  WriteFileBytes(gamedat + "/u7ireg1A", GameObjectFileBytes(fixture_.game.game_objects[0x1a]));
  struct Case {
    const char* name;
    WorldLoadOptions options;
  };
  const Case cases[] = {
      {"INITGAME.DAT", {true, "", "", 0}},
      {"GAMEDAT", {false, gamedat, "", 0}},
  };
  for (const Case& c : cases) {
    World world;
    std::string error;
    ASSERT_TRUE(LoadWorld(game_dir_, c.options, &world, &error)) << c.name << ": " << error;
    EXPECT_TRUE(world.has_game_objects) << c.name;
    EXPECT_EQ(Describe(GameObjectsByChunk(world)),
              Describe(SortedLikeChunks(fixture_.game_objects)))
        << c.name;
    // Game objects come after the fixed ones of their chunk.
    const std::vector<WorldObject> first_chunk = ObjectsOf(world, 0, 0);
    EXPECT_EQ(Describe(first_chunk), Describe(fixture_.fixed_sc0_chunk0)) << c.name;
  }
}

TEST_F(LoadWorldTest, FindsNamesWhateverTheirCase) {
  std::filesystem::rename(game_dir_ + "/STATIC", game_dir_ + "/static");
  std::filesystem::rename(game_dir_ + "/static/U7IFIX8f", game_dir_ + "/static/u7ifix8F");
  std::filesystem::rename(game_dir_ + "/static/TFA.DAT", game_dir_ + "/static/tfa.dat");
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(game_dir_, WorldLoadOptions{}, &world, &error)) << error;
  EXPECT_EQ(Describe(ObjectsOf(world, 177, 177)), Describe(fixture_.fixed_sc143));
}

TEST_F(LoadWorldTest, MissingOptionalFiles) {
  std::filesystem::remove(Static("XFORM.TBL"));
  std::filesystem::remove(Static("PALETTES.FLX"));
  std::filesystem::remove(Static("U7IFIX00"));
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(game_dir_, WorldLoadOptions{}, &world, &error)) << error;
  EXPECT_TRUE(world.xform.empty());
  EXPECT_TRUE(world.palettes.empty());
  std::string why;
  EXPECT_EQ(WorldPalette(world, 0, &why), nullptr);
  EXPECT_EQ(why, "there is no STATIC/PALETTES.FLX in '" + game_dir_ + "'");
  EXPECT_TRUE(ObjectsOf(world, 0, 0).empty());
  EXPECT_EQ(Describe(ObjectsOf(world, 177, 177)), Describe(fixture_.fixed_sc143));

  // Without TFA.DAT only a world of ground alone can be read.
  std::filesystem::remove(Static("TFA.DAT"));
  EXPECT_FALSE(LoadWorld(game_dir_, WorldLoadOptions{}, &world, &error));
  EXPECT_NE(error.find("has no TFA.DAT"), std::string::npos) << error;
  GameWorld ground = fixture_.game;
  ground.shape_info.clear();
  ground.fixed_objects.clear();
  ground.game_objects.clear();
  ground.chunks[1] = ground.chunks[0];
  ASSERT_TRUE(WriteGameDirectory(dir_.File("ground"), ground));
  ASSERT_TRUE(LoadWorld(dir_.File("ground"), WorldLoadOptions{}, &world, &error)) << error;
  EXPECT_TRUE(ObjectsOf(world, 5, 6).empty());
  EXPECT_EQ(world.shape_info.size(), 1024u);
}

// Every frame of every shape, as a picture's words: size, hot spot, pixels.
std::string DescribeShapes(const std::vector<Shape>& shapes) {
  std::ostringstream out;
  for (std::size_t n = 0; n < shapes.size(); ++n) {
    out << n << (shapes[n].encoded ? "e" : "r");
    for (const ShapeFrame& f : shapes[n].frames) {
      out << " " << f.width_px << "x" << f.height_px << "@" << f.hot_x << "," << f.hot_y << ":";
      out.write(reinterpret_cast<const char*>(f.pixels.data()),
                static_cast<std::streamsize>(f.pixels.size()));
    }
    out << "\n";
  }
  return out.str();
}

TEST_F(LoadWorldTest, ShapesAndPalettesAloneAreTheWholeWorldsWithoutItsOtherFiles) {
  World whole;
  std::string error;
  ASSERT_TRUE(LoadWorld(game_dir_, WorldLoadOptions{}, &whole, &error)) << error;
  for (const char* name : {"U7MAP", "U7CHUNKS", "TFA.DAT", "XFORM.TBL", "U7IFIX00"})
    std::filesystem::remove(Static(name));
  World pictures;
  ASSERT_TRUE(LoadShapesAndPalettes(game_dir_, WorldLoadOptions{}, &pictures, &error)) << error;
  EXPECT_EQ(DescribeShapes(pictures.shapes), DescribeShapes(whole.shapes));
  EXPECT_EQ(pictures.palettes, whole.palettes);
  EXPECT_EQ(pictures.palettes_file, whole.palettes_file);
  for (int n : {0, 1, 99}) {
    std::string whole_why, pictures_why;
    const Palette* expected = WorldPalette(whole, n, &whole_why);
    const Palette* read = WorldPalette(pictures, n, &pictures_why);
    ASSERT_EQ(read == nullptr, expected == nullptr) << "palette " << n;
    if (read != nullptr) {
      EXPECT_EQ(*read, *expected) << "palette " << n;
    }
    EXPECT_EQ(pictures_why, whole_why) << "palette " << n;
  }
  EXPECT_TRUE(pictures.map.empty() && pictures.patterns.empty() && pictures.placed.empty());

  // Without PALETTES.FLX it says what LoadWorld says; a damaged SHAPES.VGA is named.
  std::filesystem::remove(Static("PALETTES.FLX"));
  ASSERT_TRUE(LoadShapesAndPalettes(game_dir_, WorldLoadOptions{}, &pictures, &error)) << error;
  std::string why;
  EXPECT_EQ(WorldPalette(pictures, 0, &why), nullptr);
  EXPECT_EQ(why, "there is no STATIC/PALETTES.FLX in '" + game_dir_ + "'");
  WriteFileBytes(Static("SHAPES.VGA"), FlexArchive("x", {}));
  EXPECT_FALSE(LoadShapesAndPalettes(game_dir_, WorldLoadOptions{}, &pictures, &error));
  EXPECT_NE(error.find("'" + Static("SHAPES.VGA") + "' holds no shapes"), std::string::npos)
      << error;
}

// Overwrites bytes of a file at a position.
void Patch(const std::string& path, std::size_t at, const std::string& bytes) {
  std::string file = ReadFileBytes(path);
  file.replace(at, bytes.size(), bytes);
  WriteFileBytes(path, file);
}

void Cut(const std::string& path, std::size_t size) {
  WriteFileBytes(path, ReadFileBytes(path).substr(0, size));
}

// The offset of a Flex entry in a file.
std::uint32_t EntryAt(const std::string& path, int entry) {
  const std::string file = ReadFileBytes(path);
  return LoadLE32(reinterpret_cast<const std::uint8_t*>(file.data()) + 0x80 + 8 * entry);
}

// The fixed things are the world's fixed objects, each once, their files
// counted before they are read; a damaged one is named as LoadWorld names it.
TEST_F(LoadWorldTest, TheFixedThingsAreTheWorldsFixedObjectsAndADamagedFileIsNamed) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(game_dir_, WorldLoadOptions{}, &world, &error)) << error;
  WorldThings things;
  ASSERT_TRUE(LoadWorldThings(game_dir_, "", &things, &error)) << error;
  std::vector<std::string> objects, read;
  for (const WorldObject& o : world.placed) {
    if (o.source == ObjectSource::kFixed)
      objects.push_back(std::to_string(o.shape) + ":" + std::to_string(o.frame) + "@" +
                        std::to_string(o.tx) + "," + std::to_string(o.ty));
  }
  for (const Thing& t : things.things) {
    if (t.fixed)
      read.push_back(std::to_string(t.shape) + ":" + std::to_string(t.frame) + "@" +
                     std::to_string(t.x) + "," + std::to_string(t.y));
  }
  std::sort(objects.begin(), objects.end());
  std::sort(read.begin(), read.end());
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(read, objects);

  struct Case {
    const char* name;
    std::function<void(const std::string& path)> damage;
    const char* says;
  };
  const Case cases[] = {
      {"a record cut in two", [](auto p) { Patch(p, 0x80 + 4, Le32(7)); },
       "not a whole number of 4-byte"},
      {"counting 2^32 - 1", [](auto p) { Patch(p, 0x54, Le32(0xFFFFFFFFu)); },
       "claims 4294967295 entries"},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    const std::string game = scratch.File("game");
    ASSERT_TRUE(WriteGameDirectory(game, fixture_.game));
    const std::string path = game + "/STATIC/U7IFIX00";
    c.damage(path);
    EXPECT_FALSE(LoadWorldThings(game, "", &things, &error)) << c.name;
    EXPECT_NE(error.find("'" + path + "'"), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
}

TEST_F(LoadWorldTest, DamagedFilesGiveAMessageNamingTheFile) {
  struct Case {
    const char* name;
    const char* file;  // in STATIC
    std::function<void(const std::string& path)> damage;
    const char* says;
    bool game_objects;
  };
  const Case cases[] = {
      {"shapes cut inside the header", "SHAPES.VGA", [](auto p) { Cut(p, 100); }, "too short",
       false},
      {"shapes counting 2^32 - 1", "SHAPES.VGA", [](auto p) { Patch(p, 0x54, Le32(0xFFFFFFFFu)); },
       "claims 4294967295 entries", false},
      {"shape past the end", "SHAPES.VGA",
       [](auto p) { Patch(p, 0x80 + 8 * kTree + 4, Le32(0x7FFFFFF0u)); },
       "past the end of the file", false},
      {"frame offset into another frame", "SHAPES.VGA",
       [](auto p) { Patch(p, EntryAt(p, kTree) + 8, Le32(12 + 10)); },
       "frame 1 starts at byte 22, inside frame 0", false},
      {"frame table past its shape", "SHAPES.VGA",
       [](auto p) { Patch(p, EntryAt(p, kTree) + 4, Le32(0x10000)); }, "frame table", false},
      {"frame of 30,000 pixels a side", "SHAPES.VGA",
       [](auto p) { Patch(p, EntryAt(p, kTree) + 12, Le16(20000) + Le16(10000)); }, "claims",
       false},
      {"shape cut inside a frame", "SHAPES.VGA",
       [](auto p) {
         // The tree's record cut inside its first frame, its length word kept
         // true and both frames starting there.
         const std::size_t at = EntryAt(p, kTree);
         Patch(p, at, Le32(30) + Le32(12) + Le32(12));
         Patch(p, 0x80 + 8 * kTree + 4, Le32(30));
       },
       "shape 150: frame 0 has a span", false},
      {"U7MAP cut short", "U7MAP", [](auto p) { Cut(p, 73727); }, "73727 bytes", false},
      {"U7MAP naming a pattern U7CHUNKS lacks", "U7MAP",
       [](auto p) { Patch(p, MapOffset(191, 191), Le16(2)); }, "names chunk pattern 2", false},
      {"U7CHUNKS with half a pattern", "U7CHUNKS", [](auto p) { Cut(p, 768); },
       "whole number of 512-byte", false},
      {"U7IFIX counting 2^32 - 1", "U7IFIX00", [](auto p) { Patch(p, 0x54, Le32(0xFFFFFFFFu)); },
       "claims 4294967295 entries", false},
      {"U7IFIX record cut in two", "U7IFIX00", [](auto p) { Patch(p, 0x80 + 4, Le32(7)); },
       "not a whole number of 4-byte", false},
      {"U7IFIX entry from past the end", "U7IFIX8f",
       [](auto p) { Patch(p, 0x80 + 8 * 17, Le32(0xFFFFFFF0u)); }, "past the end of the file",
       false},
      {"INITGAME.DAT cut inside a record", "INITGAME.DAT",
       [](auto p) { Patch(p, 0x80 + 8 * 0x1a + 4, Le32(13 + 5)); },
       "holds a U7IREG1a that has a 6-byte record at byte 0", true},
      {"INITGAME.DAT entry without a whole name", "INITGAME.DAT",
       [](auto p) { Patch(p, 0x80 + 8 * 3 + 4, Le32(12)); }, "too short for the 13-byte name",
       true},
      {"INITGAME.DAT counting 2^32 - 1", "INITGAME.DAT",
       [](auto p) { Patch(p, 0x54, Le32(0xFFFFFFFFu)); }, "claims 4294967295 entries", true},
      {"XFORM.TBL with 16 tables", "XFORM.TBL", [](auto p) { Patch(p, 0x54, Le32(16)); },
       "holds 16 translucency tables", false},
      {"PALETTES.FLX that is no archive", "PALETTES.FLX",
       [](auto p) { WriteFileBytes(p, "short"); }, "too short for a Flex archive", false},
      {"SHAPES.VGA without entries", "SHAPES.VGA",
       [](auto p) { WriteFileBytes(p, FlexArchive("x", {})); }, "holds no shapes", false},
      {"a folder under TFA.DAT's name", "TFA.DAT",
       [](auto p) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
       },
       "is a folder, not a file", false},
      {"a FIFO under U7IFIX00's name", "U7IFIX00",
       [](auto p) {
         std::filesystem::remove(p);
         ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
       },
       "is not a regular file", false},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    const std::string game = scratch.File("game");
    ASSERT_TRUE(WriteGameDirectory(game, fixture_.game));
    const std::string path = game + "/STATIC/" + c.file;
    c.damage(path);
    World world;
    world.map.assign(3, 7);
    std::string error;
    WorldLoadOptions options;
    options.game_objects = c.game_objects;
    EXPECT_FALSE(LoadWorld(game, options, &world, &error)) << c.name;
    printf("%s\n", error.c_str());
    EXPECT_NE(error.find("'" + path + "'"), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(world.map, std::vector<std::uint16_t>(3, 7)) << c.name << ": world touched";
  }
}

}  // namespace
