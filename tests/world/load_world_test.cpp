// Whole small worlds written through the writers and read back by LoadWorld:
// every layer and record kind, Exult's layout, the patch folder, saved games
// and the files a world may do without.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/little_endian.h"
#include "tests/world/load_world_fixture.h"

using base::kWorldChunks;
using base::Palette;
using load_world::Decoded;
using load_world::Describe;
using load_world::GameObjectsByChunk;
using load_world::Info;
using load_world::kChest;
using load_world::kEgg;
using load_world::kHand;
using load_world::kMany;
using load_world::kMountain;
using load_world::kTree;
using load_world::LoadWorldTest;
using load_world::Object;
using load_world::ObjectsOf;
using load_world::Picture;
using load_world::SortedLikeChunks;
using world::ChunkTile;
using world::ChunkTiles;
using world::FindGamePalettes;
using world::FixedObjectFileBytes;
using world::FlexArchive;
using world::FrameToDraw;
using world::GameLayout;
using world::GameObjectFileBytes;
using world::GameWorld;
using world::kExtendedChunksHeaderBytes;
using world::kExtendedPatternBytes;
using world::LoadShapesAndPalettes;
using world::LoadWorld;
using world::MapFileBytes;
using world::ObjectSource;
using world::ReadFlexPaletteFile;
using world::Shape;
using world::ShapeFrame;
using world::ShapeInfoBytes;
using world::TilesOfPattern;
using world::World;
using world::WorldLoadOptions;
using world::WorldObject;
using world::WorldPalette;
using world::WriteGameDirectory;

namespace {

// Loads game_dir_ with default options and holds each layer against what fixture_ says was
// written. ASSERT_ is used where later lines index or dereference the result, because a failed
// EXPECT_ would let the test run on into them.
TEST_F(LoadWorldTest, ReadsEveryLayer) {
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(game_dir_, WorldLoadOptions{}, &world, &error)) << error;

  ASSERT_EQ(world.map.size(), 192u * 192u);
  // The map is one row-major array of chunk numbers, so chunk (5, 6) is at 6 * 192 + 5 = 1157. It
  // is the one chunk that uses pattern 1: the count below shows that the other 36,863 use pattern
  // 0.
  EXPECT_EQ(world.map[6 * 192 + 5], 1);
  EXPECT_EQ(std::count(world.map.begin(), world.map.end(), 0), 192 * 192 - 1);
  ASSERT_EQ(world.patterns.size(), fixture_.game.chunks.size());
  for (std::size_t n = 0; n < world.patterns.size(); ++n)
    EXPECT_EQ(world.patterns[n], TilesOfPattern(fixture_.game.chunks[n])) << "pattern " << n;

  ASSERT_EQ(world.shapes.size(), 1024u);
  const Shape& ground = world.shapes[0];
  EXPECT_FALSE(ground.encoded);
  ASSERT_EQ(ground.frames.size(), 2u);
  // A ground frame is a plain 8 by 8 tile with its hot spot on the last pixel, so it reaches 7
  // pixels left and up of that spot and none right or down. The reach checks at the end of the
  // test depend on this.
  const ShapeFrame& flat = ground.frames[1];
  EXPECT_EQ(std::vector<int>({flat.width_px, flat.height_px, flat.hot_x, flat.hot_y}),
            std::vector<int>({8, 8, 7, 7}));
  const TileFrame expected_flat = DistinctFrame(1);
  EXPECT_EQ(flat.pixels, std::vector<std::uint8_t>(expected_flat.begin(), expected_flat.end()));

  const Shape& tree = world.shapes[kTree];
  EXPECT_TRUE(tree.encoded);
  ASSERT_EQ(tree.frames.size(), 2u);
  // Both pictures have unequal sides and off-centre hot spots, so a reader that swapped width with
  // height, or x with y, would fail here. Frame 1 is a column one pixel wide and 20 high, standing
  // on its lowest pixel.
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
  // A shape number without pictures still has its slot in the vector, with no frames, so that
  // shape numbers stay usable as indices.
  EXPECT_TRUE(world.shapes[200].frames.empty());

  // Starts as true so that the EXPECT_FALSE after the first call proves that FrameToDraw writes
  // the flag even when nothing is reflected.
  bool reflected = true;
  EXPECT_EQ(FrameToDraw(world, kTree, 1, &reflected), &tree.frames[1]);
  EXPECT_FALSE(reflected);
  // The tree has two frames, so frame 33 is not its own: it means frame 33 - 32 = 1, reflected.
  // The address is compared, not the pixels, because the result must point into the world's own
  // shapes.
  EXPECT_EQ(FrameToDraw(world, kTree, 33, &reflected), &tree.frames[1]);
  EXPECT_TRUE(reflected);
  // 34 - 32 = 2, and the tree has no frame 2 either, so there is nothing to draw; the same goes
  // for plain frame 2 and for a shape without frames.
  EXPECT_EQ(FrameToDraw(world, kTree, 34, &reflected), nullptr);
  EXPECT_EQ(FrameToDraw(world, kTree, 2, &reflected), nullptr);
  EXPECT_EQ(FrameToDraw(world, 1023, 0, &reflected), nullptr);
  // Ground tiles are not encoded, and for them 32 is dropped without a reflection: frame 33 draws
  // as frame 1 and the flag goes back to false.
  EXPECT_EQ(FrameToDraw(world, 0, 33, &reflected), &ground.frames[1]);
  EXPECT_FALSE(reflected);
  // This shape has a real frame 33, which wins over reading the number as a reflection of frame 1.
  // Frame 35 is past its own frames and falls back to 35 - 32 = 3, reflected.
  EXPECT_EQ(FrameToDraw(world, kMany, 33, &reflected), &world.shapes[kMany].frames[33]);
  EXPECT_FALSE(reflected);
  EXPECT_EQ(FrameToDraw(world, kMany, 35, &reflected), &world.shapes[kMany].frames[3]);
  EXPECT_TRUE(reflected);

  ASSERT_EQ(world.shape_info.size(), 1024u);
  // The sample takes in both ends of the 1,024 shape numbers, where a record read at a wrong
  // offset would show.
  for (int s : {0, kTree, kMountain, kHand, kEgg, kChest, kMany, 1023}) {
    EXPECT_EQ(ShapeInfoBytes(world.shape_info[s]), ShapeInfoBytes(fixture_.game.shape_info[s]))
        << "shape " << s;
    EXPECT_EQ(world.shape_info[s].animation, fixture_.game.shape_info[s].animation)
        << "shape " << s;
  }

  // Palette n is entry n: the damaged entry 1 keeps its number, and taking
  // it is an error that names it.
  ASSERT_EQ(world.palette_entries.size(), 3u);
  // Entries and kept palettes are counted apart, so the number of a palette must not be used as an
  // index into palettes: here entry 2 is one of just two kept.
  EXPECT_EQ(world.palettes.size(), 2u);  // only the entries that are palettes are kept
  std::string why;
  ASSERT_NE(WorldPalette(world, 0, &why), nullptr) << why;
  // A palette is 768 bytes, three for each of 256 colours. Looking at the last byte of entry 0 and
  // the first byte of entry 2 checks that neither end was cut or shifted.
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
  // Superchunk 0 covers chunks (0, 0) to (15, 15), numbered row by row, so its chunk 1 is (1, 0)
  // and its chunk 255 is (15, 15).
  EXPECT_EQ(Describe(ObjectsOf(world, 0, 0)), Describe(fixture_.fixed_sc0_chunk0));
  EXPECT_EQ(Describe(ObjectsOf(world, 1, 0)), Describe(fixture_.fixed_sc0_chunk1));
  EXPECT_EQ(Describe(ObjectsOf(world, 15, 15)), Describe(fixture_.fixed_sc0_chunk255));
  // With 12 superchunks to a row, chunk 177 lies in column and row 177 / 16 = 11, which gives
  // superchunk 11 * 12 + 11 = 143, the last one.
  EXPECT_EQ(Describe(ObjectsOf(world, 177, 177)), Describe(fixture_.fixed_sc143));
  // Default options leave the game objects out, and the world says so by the flag rather than by
  // an empty list alone.
  EXPECT_FALSE(world.has_game_objects);
  EXPECT_TRUE(GameObjectsByChunk(world).empty());
  // Counting over the whole map catches objects put into chunks that the checks above don't look
  // at: there must be 9 in all.
  std::size_t placed = 0;
  for (int cy = 0; cy < 192; ++cy) {
    for (int cx = 0; cx < 192; ++cx)
      placed += ObjectsOf(world, cx, cy).size();
  }
  EXPECT_EQ(placed, 1 + 3 + 2 + 2 + 1u);

  // The reflected column reaches farthest left; the flat tile farthest up.
  EXPECT_EQ(world.max_reach_left_px, 19);
  // The tree's frame 0 is 7 pixels wide with its hot spot at 4, so it reaches 7 - 1 - 4 = 2 to the
  // right.
  EXPECT_EQ(world.max_reach_right_px, 2);
  EXPECT_EQ(world.max_reach_up_px, 7);
  // The same frame is 5 high with its hot spot at 3, which leaves 5 - 1 - 3 = 1 pixel below.
  EXPECT_EQ(world.max_reach_down_px, 1);
}

// An animated object reaches as far as any frame of its shape: the trees
// standing in one frame reach as the other would, the column 19 pixels up
// and the reflected 7 x 5 frame 2 down.
TEST_F(LoadWorldTest, AnAnimatedObjectReachesAsFarAsAnyOfItsFrames) {
  // Works on a copy in which one flag differs, so that any change from the reaches in
  // ReadsEveryLayer comes from the animation: up grows from 7 to 19 and down from 1 to 2, while
  // left and right stay.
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
  // Reflection swaps the axes: frame 0 reaches 2 pixels right as drawn, and so 2 pixels down when
  // reflected.
  EXPECT_EQ(world.max_reach_down_px, 2);
}

// Everything a loaded world holds that the pictures are drawn from.
std::string DescribeWorld(const World& world) {
  std::ostringstream out;
  // The text leads with the counts, so that worlds of different sizes differ in the first line of
  // a failed comparison.
  out << world.shapes.size() << " shapes, " << world.patterns.size() << " patterns\n";
  for (const ChunkTiles& tiles : world.patterns) {
    // The frame is cast to int because a byte-wide value would go into the stream as a character,
    // not as a number.
    for (const ChunkTile& tile : tiles)
      out << tile.shape << "/" << int(tile.frame) << " ";
  }
  // Objects are listed chunk by chunk in a fixed order, so the text also shows which chunk an
  // object belongs to, and moving one to another chunk changes it.
  for (int cy = 0; cy < kWorldChunks; ++cy) {
    for (int cx = 0; cx < kWorldChunks; ++cx)
      out << Describe(ObjectsOf(world, cx, cy));
  }
  return out.str();
}

// Writes the same fixture in the other layout, loads both directories with the same options and
// compares them as text.
TEST_F(LoadWorldTest, ExultsLayoutHoldsTheSameWorld) {
  const std::string exult = dir_.File("exult");
  ASSERT_TRUE(WriteGameDirectory(exult, fixture_.game, GameLayout::kExult));
  // Makes sure the extended layout was really written; otherwise the test would compare two worlds
  // of one layout. The literal is split because e is a hexadecimal digit, and \xFF directly before
  // exlt would take it into the escape.
  ASSERT_EQ(ReadFileBytes(exult + "/STATIC/U7CHUNKS").substr(0, 8),
            std::string("\xFF\xFF\xFF\xFF") + "exlt");
  WorldLoadOptions options;
  options.game_objects = true;
  World own, exults;
  std::string error;
  ASSERT_TRUE(LoadWorld(game_dir_, options, &own, &error)) << error;
  ASSERT_TRUE(LoadWorld(exult, options, &exults, &error)) << error;
  EXPECT_EQ(DescribeWorld(exults), DescribeWorld(own));
  // Two worlds that both lacked their game objects would still agree with each other, so these are
  // also held against the fixture.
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
  // Overwrites cell t of pattern 1, the pattern of chunk (5, 6). Skipping the header and one whole
  // pattern reaches it, and each cell takes three bytes: a little-endian shape and then a frame.
  // With a 10-byte header and 768-byte patterns, cell 1 is at 10 + 768 + 3 = 781.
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
  // Chunk (5, 6) starts at tile (80, 96), so cells 0 and 1 land on (80, 96) and (81, 96). The
  // mountain piece is still at (83, 100), since its cell was not overwritten.
  EXPECT_EQ(Describe(ObjectsOf(world, 5, 6)),
            Describe(std::vector<WorldObject>{
                Object(kTree, 33, 0, 80, 96, terrain, 3, 2, 4, 14, false),
                Object(kMany, 33, 0, 81, 96, terrain, 2, 1, 0, 0, false),
                Object(kMountain, 2, 0, 83, 100, terrain, 4, 4, 7, 0, false)}));
}

// A part of the world (its first superchunk) reads and checks only what its
// superchunks use: a damaged pattern used only beyond them, which the whole
// world refuses, is not read; the egg and the chest, used nowhere in it, are
// not decoded, but how far they claim to reach is kept; what it holds is the
// whole world's.
TEST_F(LoadWorldTest, APartReadsAndChecksOnlyWhatItsSuperchunksUse) {
  GameWorld g = fixture_.game;
  // Adds a third pattern, number 2, and uses it in the last chunk of the map alone, which is far
  // outside superchunk 0.
  SetMapChunk(&g, 191, 191, static_cast<std::uint16_t>(AddChunkPattern(&g, FilledPattern(0))));
  const std::string exult = dir_.File("exult");
  ASSERT_TRUE(WriteGameDirectory(exult, g, GameLayout::kExult));
  WorldLoadOptions part_options;
  // The mask has one flag for each superchunk. Left empty, as in default options, it means the
  // whole world, so a part needs the full length with the wanted ones set.
  part_options.superchunks.assign(base::kSuperchunkCount, false);
  part_options.superchunks[0] = true;
  World whole, part, damaged;
  std::string error;
  // The whole world has to be loaded before the file is damaged below, as it is the standard that
  // the part is compared with.
  ASSERT_TRUE(LoadWorld(exult, WorldLoadOptions{}, &whole, &error)) << error;

  const std::string path = exult + "/STATIC/U7CHUNKS";
  // Puts shape 5000, far past the shapes there are, into cell 17 of pattern 2. With a 10-byte
  // header that is at byte 10 + 2 * 768 + 3 * 17 = 1597.
  std::string chunks = ReadFileBytes(path);
  StoreLE16(reinterpret_cast<std::uint8_t*>(
                &chunks[kExtendedChunksHeaderBytes + 2 * kExtendedPatternBytes + 3 * 17]),
            5000);
  WriteFileBytes(path, chunks);
  // Loads into a World of its own, so that whole stays as it was for the comparisons that follow.
  EXPECT_FALSE(LoadWorld(exult, WorldLoadOptions{}, &damaged, &error));
  EXPECT_NE(error.find("has pattern 2 naming shape 5000 at tile 17"), std::string::npos) << error;
  ASSERT_TRUE(LoadWorld(exult, part_options, &part, &error)) << error;

  // The part keeps a slot for each of the three patterns, so chunk numbers in its map remain valid
  // indices. The unread pattern shows shape 0, not the 5000 that is in the file.
  EXPECT_EQ(part.patterns.size(), 3u);
  EXPECT_EQ(part.patterns[2][17].shape, 0);
  for (const int shape : {kEgg, kChest}) {
    EXPECT_TRUE(part.shapes[shape].frames.empty()) << shape;
    EXPECT_FALSE(whole.shapes[shape].frames.empty()) << shape;
  }
  EXPECT_EQ(part.undecoded_reach_px, 3);  // the chest, 3 pixels left of its hot spot
  for (const auto& [cx, cy] : {std::pair{0, 0}, {1, 0}, {5, 6}, {15, 15}}) {
    EXPECT_EQ(Describe(ObjectsOf(part, cx, cy)), Describe(ObjectsOf(whole, cx, cy)))
        << cx << ", " << cy;
    // Patterns are looked up through each world's own map, which checks the chunk numbers and the
    // tiles together.
    EXPECT_EQ(part.patterns[part.map[cy * kWorldChunks + cx]],
              whole.patterns[whole.map[cy * kWorldChunks + cx]]);
  }
  for (const int shape : {0, kTree, kMountain, kHand, kMany}) {
    ASSERT_EQ(part.shapes[shape].frames.size(), whole.shapes[shape].frames.size()) << shape;
    for (std::size_t f = 0; f < part.shapes[shape].frames.size(); ++f)
      EXPECT_EQ(Decoded(part.shapes[shape].frames[f]), Decoded(whole.shapes[shape].frames[f]));
  }
}

// Exult's files number shapes past 1,023 and frames past 63; its TFA.DAT
// may cover fewer shapes than its SHAPES.VGA holds.
TEST_F(LoadWorldTest, ShapesPastTheGamesOwnWithAShorterTfa) {
  GameWorld g = fixture_.game;
  // Shapes 1,024 to 1,499 are left empty, 1,500 is a copy of the tree, and the 1,200 records of
  // shape information end well before it.
  g.shapes.resize(1501);
  g.shapes[1500] = g.shapes[kTree];
  g.shape_info.resize(1200);
  g.shape_info[1100] = Info(3, 2, 5, 6, false);
  // Each record gives a chunk, x and y in it, a height, a shape and a frame. This replaces what
  // superchunk 0 held, so chunk 2 has just these two objects.
  g.fixed_objects[0] = {{2, 4, 4, 3, 1500, 200}, {2, 5, 5, 0, 1100, 1}};
  const std::string exult = dir_.File("exult");
  ASSERT_TRUE(WriteGameDirectory(exult, g, GameLayout::kExult));
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(exult, WorldLoadOptions{}, &world, &error)) << error;
  EXPECT_EQ(world.shapes.size(), 1501u);
  // The information is filled up to the number of shapes, so a shape number that is valid for one
  // vector is valid for the other.
  ASSERT_EQ(world.shape_info.size(), 1501u);
  EXPECT_EQ(world.shapes[1500].frames.size(), 2u);
  const auto fixed = ObjectSource::kFixed;
  // Chunk (2, 0) starts at tile 32, so x of 4 becomes 36. Shape 1500 has no record and gets a
  // footprint of one tile with no height, while 1100 keeps its 3 by 2 by 5. Frame 200 is kept as
  // written although the shape has two frames.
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
  // The plain round has to come first, because the palette written into the patch folder stays
  // there. Its name is in mixed case on purpose of the path check: the path found must carry the
  // name as it is on disk.
  for (const bool patched : {false, true}) {
    if (patched)
      WriteFileBytes(patch + "/Palettes.FLX", FlexArchive("patch", {std::string(768, '\x2A')}));
    World world;
    std::string error;
    ASSERT_TRUE(LoadWorld(game_dir_, WorldLoadOptions{}, &world, &error)) << error;
    const std::string path = FindGamePalettes(game_dir_);
    EXPECT_EQ(path, world.palettes_file);
    EXPECT_EQ(path, patched ? patch + "/Palettes.FLX" : game_dir_ + "/STATIC/PALETTES.FLX");
    base::Palette taken{};
    ASSERT_TRUE(ReadFlexPaletteFile(path, &taken, &error)) << error;
    const Palette* drawn = WorldPalette(world, 0, &error);
    ASSERT_NE(drawn, nullptr) << error;
    EXPECT_EQ(*drawn, taken) << (patched ? "patched" : "plain");
  }
}

TEST_F(LoadWorldTest, PatchFolderAndOtherMaps) {
  // In plain all chunks use pattern 0, and in other all use pattern 1, so the number at (5, 6)
  // tells which U7MAP was read: STATIC's own has a 1 there too, but a different count of objects
  // at (0, 0).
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
  // The object count tells the maps apart. Pattern 1 puts a mountain piece into each chunk, so map
  // 1 shows its fixed tree and that piece, 2 in all; once the patch replaces the map by pattern 0,
  // the tree alone is left.
  const Case cases[] = {
      {"STATIC's own", "", "", 0, 1, 3},
      {"the default patch folder's U7MAP", "U7MAP", "", 0, 0, 3},
      {"a patch folder named instead", "U7MAP", dir_.File("empty"), 0, 1, 3},
      {"map 1, from STATIC/map01", "", "", 1, 1, 2},  // its fixed tree and a mountain piece
      {"map 1, its patch folder's U7MAP", "map01/u7map", "", 1, 0, 1},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty patch folder, or the U7MAP of an earlier case would still
    // take effect.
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
  // A map number without a folder is an error. It does not fall back to map 0.
  EXPECT_FALSE(LoadWorld(game_dir_, options, &world, &error));
  EXPECT_NE(error.find("has no map02 folder for map 2"), std::string::npos) << error;
}

TEST_F(LoadWorldTest, ReadsTheGameObjectsOfInitGameOrOfASavedGame) {
  const std::string gamedat = dir_.File("GAMEDAT");
  std::filesystem::create_directories(gamedat);
  // Superchunk 0x1a = 26 is the one file this folder has, and the load must do without the others.
  // The capital A in the name also differs from the case used elsewhere for such files.
  WriteFileBytes(gamedat + "/u7ireg1A", GameObjectFileBytes(fixture_.game.game_objects[0x1a]));
  struct Case {
    const char* name;
    WorldLoadOptions options;
  };
  // The second case leaves the first flag false: naming the folder of a saved game is enough to
  // have game objects read.
  const Case cases[] = {
      {"INITGAME.DAT", {true, "", "", 0, {}}},
      {"GAMEDAT", {false, gamedat, "", 0, {}}},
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
  // The folder is renamed first, since the two renames after it use its new name. 8f is superchunk
  // 143, which the last check looks at.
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
  // None of the three files stops the load. The palette's absence comes out later, when
  // WorldPalette is asked for one, and the missing U7IFIX00 empties superchunk 0 without touching
  // 143.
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
  // The map still uses pattern 1 at (5, 6), so the pattern is made all ground instead; its
  // mountain piece would need shape information.
  ground.chunks[1] = ground.chunks[0];
  ASSERT_TRUE(WriteGameDirectory(dir_.File("ground"), ground));
  ASSERT_TRUE(LoadWorld(dir_.File("ground"), WorldLoadOptions{}, &world, &error)) << error;
  EXPECT_TRUE(ObjectsOf(world, 5, 6).empty());
  // Without any records there is still one entry of information for each of the 1,024 shapes.
  EXPECT_EQ(world.shape_info.size(), 1024u);
}

// Every frame of every shape, as a picture's words: size, hot spot, pixels.
std::string DescribeShapes(const std::vector<Shape>& shapes) {
  std::ostringstream out;
  for (std::size_t n = 0; n < shapes.size(); ++n) {
    out << n << (shapes[n].encoded ? "e" : "r");
    for (const ShapeFrame& f : shapes[n].frames) {
      out << " " << f.width_px << "x" << f.height_px << "@" << f.hot_x << "," << f.hot_y << ":";
      // Pixels go out by pointer and length, as they are raw bytes that may include zeros and have
      // no terminator.
      out.write(reinterpret_cast<const char*>(f.pixels.data()),
                static_cast<std::streamsize>(f.pixels.size()));
    }
    out << "\n";
  }
  return out.str();
}

TEST_F(LoadWorldTest, ShapesAndPalettesAloneAreTheWholeWorldsWithoutItsOtherFiles) {
  // Loaded before the files are removed, because LoadWorld needs some of them.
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
  // Takes a good palette, the damaged entry and a number past the end, so that the messages of
  // both refusals are compared as well as the colours.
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
  // Loads into a World that already has palettes. They must be gone afterwards, or the next check
  // would still find palette 0.
  ASSERT_TRUE(LoadShapesAndPalettes(game_dir_, WorldLoadOptions{}, &pictures, &error)) << error;
  std::string why;
  EXPECT_EQ(WorldPalette(pictures, 0, &why), nullptr);
  EXPECT_EQ(why, "there is no STATIC/PALETTES.FLX in '" + game_dir_ + "'");
  // An archive without entries is well formed but has no shapes, and the error must name the file.
  WriteFileBytes(Static("SHAPES.VGA"), FlexArchive("x", {}));
  EXPECT_FALSE(LoadShapesAndPalettes(game_dir_, WorldLoadOptions{}, &pictures, &error));
  EXPECT_NE(error.find("'" + Static("SHAPES.VGA") + "' holds no shapes"), std::string::npos)
      << error;
}

}  // namespace
