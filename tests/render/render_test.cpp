// Drawing hand-built worlds: where objects land, the order they are drawn
// in, what is left out, translucency, the scales and the grid. Expected
// pictures are painted by the fixture from the worlds' own data.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "render/render.h"
#include "tests/render/world_fixture.h"

using base::kWorldChunks;
using base::kWorldPixels;
using base::Palette;
using render::kAllRoofs;
using render::PlaceObject;
using render::RenderOptions;
using render::RenderPaletteRgb;
using render::RenderRect;
using render::RenderRegion;
using world::ChunkTiles;
using world::kHiddenShapeClass;
using world::kXformTables;
using world::ObjectSource;
using world::ShapeFrame;
using world::ShapeInfo;
using world::TileOfWord;
using world::TileWord;
using world::World;
using world::WorldObject;
using world::XformTable;

namespace {

// A picture like the game's boxes: the footprint and, above it, the height,
// with the hot spot in the bottom-right corner.
ShapeFrame BoxFrame(int x_tiles, int y_tiles, int height_lifts, std::uint8_t colour) {
  const int w = x_tiles * 8 + 4 * height_lifts, h = y_tiles * 8 + 4 * height_lifts;
  return SolidFrame(w, h, w - 1, h - 1, colour);
}

// The scaled picture of rect (in output pixels) from the 1:1 pixels of a
// painted picture: each pixel the rounded mean of the palette's 8-bit colours.
Picture Scaled(const World& world, int palette, int scale, const RenderRect& rect,
               const std::vector<WorldObject>& in_order) {
  const Picture full = Painted(
      world, {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale}, in_order);
  Picture p;
  p.width = rect.width;
  p.height = rect.height;
  p.bytes = 3;
  const Palette& pal = world.palettes[palette];
  const std::int64_t n = static_cast<std::int64_t>(scale) * scale;
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        std::int64_t sum = 0;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const int v = full.pixels[(static_cast<std::size_t>(y) * scale + dy) * full.width +
                                      x * scale + dx];
            sum += (pal[3 * v + c] * 255 + 31) / 63;
          }
        }
        p.pixels.push_back(static_cast<std::uint8_t>((sum + n / 2) / n));
      }
    }
  }
  return p;
}

TEST(RenderPlacement, FramesLandAtTheirHotSpotsWhereverTheyStand) {
  struct Case {
    const char* name;
    int tx, ty, lift, frame;
  };
  const Case cases[] = {
      {"hot spot", 5, 6, 0, 0},
      {"lift shift", 5, 6, 3, 0},
      {"reflected frame", 5, 6, 0, 32},
      {"reflected and lifted", 9, 4, 15, 33},
      {"across a chunk edge", 16, 20, 0, 0},
      {"across a superchunk edge", 256, 257, 2, 32},
      {"across the world's edge", 0, 1, 1, 0},
      {"in the world's last tile", 3071, 3071, 0, 33},
  };
  for (const Case& c : cases) {
    TestWorld t;
    // Asymmetric frames whose spans run to every edge of their pictures.
    const int shape =
        t.AddShape({TestFrame(13, 21, 9, 17, 100), TestFrame(30, 7, 2, 5, 120)}, Info(2, 3, 4));
    const WorldObject o = t.Place(shape, c.frame, c.tx, c.ty, c.lift);
    t.Finish();
    // The picture's box, 5 pixels more on each side; it may start past the
    // world's top or left edge and wraps around.
    const ShapeFrame& f = t.world.shapes[shape].frames[c.frame % 32];
    const bool reflected = c.frame >= 32;
    const int w = reflected ? f.height_px : f.width_px, h = reflected ? f.width_px : f.height_px;
    const int ax = (c.tx + 1) * 8 - 1 - 4 * c.lift, ay = (c.ty + 1) * 8 - 1 - 4 * c.lift;
    const RenderRect rect{ax - (reflected ? f.hot_y : f.hot_x) - 5,
                          ay - (reflected ? f.hot_x : f.hot_y) - 5, w + 10, h + 10};
    const Picture expected = Painted(t.world, rect, {o});
    RenderOptions options;
    EXPECT_EQ(Difference(Render(t.world, options, rect), expected), "") << c.name;
    EXPECT_EQ(Difference(RenderInPieces(t.world, options, rect, 7, 9), expected), "") << c.name;
  }
}

TEST(RenderOrder, ObjectsAreDrawnAfterWhatTheyStandInFrontOf) {
  struct Object {
    int x_tiles, y_tiles, height_lifts, tx, ty, lift;
  };
  struct Case {
    const char* name;
    std::vector<Object> objects;
    std::vector<int> order;  // indices into objects, back to front
  };
  const Case cases[] = {
      {"a crate behind a wall", {{1, 4, 4, 10, 13, 0}, {1, 1, 1, 9, 12, 0}}, {1, 0}},
      {"a crate in front of a wall", {{1, 4, 4, 10, 13, 0}, {1, 1, 1, 11, 12, 0}}, {0, 1}},
      {"a short object east of a tall one", {{1, 1, 8, 20, 20, 0}, {1, 1, 1, 21, 20, 0}}, {0, 1}},
      {"a tall object east of a short one", {{1, 1, 1, 20, 20, 0}, {1, 1, 8, 21, 20, 0}}, {0, 1}},
      {"a tall object south of a short one", {{1, 1, 8, 20, 21, 0}, {1, 1, 1, 20, 20, 0}}, {1, 0}},
      // The rules leave these two open; the one whose centre is nearer goes on top.
      {"side by side diagonally", {{1, 1, 6, 10, 13, 0}, {1, 1, 6, 12, 10, 0}}, {1, 0}},
      {"a stack on a table",
       {{1, 1, 1, 30, 30, 2}, {2, 2, 1, 30, 30, 0}, {1, 1, 1, 30, 30, 1}},
       {1, 2, 0}},
      {"a roof over a room and a chimney on it",
       {{1, 1, 2, 41, 41, 6}, {4, 4, 1, 41, 41, 5}, {1, 1, 2, 40, 40, 0}},
       {2, 1, 0}},
  };
  for (const Case& c : cases) {
    TestWorld t;
    std::vector<WorldObject> placed;
    for (std::size_t i = 0; i < c.objects.size(); ++i) {
      const Object& o = c.objects[i];
      const int shape = t.AddShape(
          {BoxFrame(o.x_tiles, o.y_tiles, o.height_lifts, static_cast<std::uint8_t>(100 + 20 * i))},
          Info(o.x_tiles, o.y_tiles, o.height_lifts));
      placed.push_back(t.Place(shape, 0, o.tx, o.ty, o.lift));
    }
    t.Finish();
    std::vector<WorldObject> in_order, reversed;
    for (int i : c.order)
      in_order.push_back(placed[i]);
    reversed.assign(in_order.rbegin(), in_order.rend());
    const RenderRect rect{c.objects[0].tx * 8 - 80, c.objects[0].ty * 8 - 80, 120, 120};
    const Picture expected = Painted(t.world, rect, in_order);
    ASSERT_NE(Difference(Painted(t.world, rect, reversed), expected), "")
        << c.name << ": the pictures of the objects do not meet";
    RenderOptions options;
    EXPECT_EQ(Difference(Render(t.world, options, rect), expected), "") << c.name;
    EXPECT_EQ(Difference(RenderInPieces(t.world, options, rect, 16, 16), expected), "") << c.name;
  }
}

// A pile of copies far past kMostPairChecks costs what one object does, and
// neither it nor anything else in its chunk is drawn in another order.
TEST(RenderOrder, APileOfCopiesChangesNothingElseInItsChunk) {
  for (int copies : {0, 1, 800}) {
    TestWorld t;
    const int wall = t.AddShape({BoxFrame(4, 1, 3, 60)}, Info(4, 1, 3));
    const int box = t.AddShape({BoxFrame(1, 1, 1, 90)}, Info(1, 1, 1));
    const int small = t.AddShape({BoxFrame(1, 1, 1, 40)}, Info(1, 1, 1));
    std::vector<WorldObject> in_order = {t.Place(wall, 0, 8, 5, 0), t.Place(box, 0, 5, 6, 0)};
    for (int k = 0; k < copies; ++k)
      in_order.push_back(t.Place(small, 0, 14, 2, 0));
    // In front of the pile, and over part of its picture.
    in_order.push_back(t.Place(box, 0, 14, 3, 0));
    t.Finish();
    const RenderRect chunk{0, 0, 128, 128};
    EXPECT_EQ(
        Difference(Render(t.world, RenderOptions(), chunk), Painted(t.world, chunk, in_order)), "")
        << copies << " copies";
  }
}

TEST(RenderOrder, FlatObjectsGoUnderEverythingElse) {
  TestWorld t;
  // A big rug in front of a small crate still lies under it.
  const int rug = t.AddShape({BoxFrame(6, 6, 0, 140)}, Info(6, 6, 0));
  const int crate = t.AddShape({BoxFrame(1, 1, 1, 100)}, Info(1, 1, 1));
  const WorldObject c = t.Place(crate, 0, 10, 10, 0);
  const WorldObject r = t.Place(rug, 0, 14, 14, 0);
  t.Finish();
  const RenderRect rect{40, 40, 100, 100};
  EXPECT_EQ(Difference(Render(t.world, RenderOptions(), rect), Painted(t.world, rect, {r, c})), "");
}

// People handed to a drawing stand among its objects in the game's order:
// one in front of a wall covers it, a roof over them covers them, and the
// roof cut shows them as it shows what else stands inside; one standing on
// the roof goes with the cut too.
TEST(RenderPeople, PeopleStandAmongTheObjectsInTheGamesOrder) {
  TestWorld t;
  const int wall_shape = t.AddShape({BoxFrame(1, 4, 4, 60)}, Info(1, 4, 4));
  const int roof_shape = t.AddShape({BoxFrame(4, 4, 1, 90)}, Info(4, 4, 1));
  const int person_shape = t.AddShape({BoxFrame(1, 1, 4, 130)}, Info(1, 1, 4));
  const WorldObject wall = t.Place(wall_shape, 0, 20, 23, 0);
  const WorldObject roof = t.Place(roof_shape, 0, 23, 23, 5);
  t.Finish();
  // People are no part of the world: placed apart, as the page's are.
  WorldObject inside, upstairs, nowhere;
  ASSERT_TRUE(PlaceObject(t.world, t.world.shape_info, person_shape, 0, 21, 22, 0, &inside));
  ASSERT_TRUE(PlaceObject(t.world, t.world.shape_info, person_shape, 0, 22, 21, 6, &upstairs));
  EXPECT_FALSE(PlaceObject(t.world, t.world.shape_info, person_shape, 0, 3072, 0, 0, &nowhere));
  EXPECT_FALSE(PlaceObject(t.world, t.world.shape_info, 9999, 0, 1, 1, 0, &nowhere));
  struct Case {
    const char* what;
    std::vector<WorldObject> people;
    int roof_lift;
    std::vector<WorldObject> in_order;
  };
  const Case cases[] = {
      {"in front of the wall, under the roof", {inside}, kAllRoofs, {wall, inside, roof}},
      {"with the roof cut", {inside}, 5, {wall, inside}},
      {"and one standing on the roof",
       {inside, upstairs},
       kAllRoofs,
       {wall, inside, roof, upstairs}},
      {"on the roof, with the roof cut", {inside, upstairs}, 5, {wall, inside}},
  };
  const RenderRect rect{120, 120, 80, 80};
  ASSERT_NE(Difference(Painted(t.world, rect, {wall, roof, inside}),
                       Painted(t.world, rect, {wall, inside, roof})),
            "")
      << "the person's picture does not meet the roof's";
  for (const Case& c : cases) {
    render::PeopleByChunk people;
    render::SortPeopleByChunk(c.people, &people);
    RenderOptions options;
    options.roof_lift = c.roof_lift;
    options.people = &people;
    const Picture expected = Painted(t.world, rect, c.in_order);
    EXPECT_EQ(Difference(Render(t.world, options, rect), expected), "") << c.what;
    EXPECT_EQ(Difference(RenderInPieces(t.world, options, rect, 16, 16), expected), "") << c.what;
  }
}

TEST(RenderLayers, RoofsAreCutOffAtTheChosenLift) {
  TestWorld t;
  const int shape = t.AddShape({BoxFrame(1, 1, 1, 100)}, Info(1, 1, 1));
  std::vector<WorldObject> by_lift;
  for (int lift : {0, 4, 5, 10, 15})
    by_lift.push_back(t.Place(shape, 0, 10 + 4 * lift, 10, lift));
  t.Finish();
  struct Case {
    int roof_lift;
    int visible;  // the first objects, by lift, that are drawn
  };
  const Case cases[] = {{kAllRoofs, 5}, {15, 4}, {10, 3}, {5, 2}, {1, 1}, {0, 0}};
  const RenderRect rect{40, 40, 8 * 64, 60};
  for (const Case& c : cases) {
    RenderOptions options;
    options.roof_lift = c.roof_lift;
    const std::vector<WorldObject> visible(by_lift.begin(), by_lift.begin() + c.visible);
    EXPECT_EQ(Difference(Render(t.world, options, rect), Painted(t.world, rect, visible)), "")
        << "roofs from lift " << c.roof_lift;
  }
}

TEST(RenderLayers, EggsNeverShowAndGameObjectsOnlyWhenAsked) {
  TestWorld t;
  const int tree = t.AddShape({TestFrame(20, 30, 15, 27, 60)}, Info(2, 2, 6));
  ShapeInfo egg_info = Info(1, 1, 1);
  egg_info.shape_class = kHiddenShapeClass;
  const int egg = t.AddShape({SolidFrame(9, 9, 8, 8, 200)}, egg_info);
  const int chair = t.AddShape({TestFrame(10, 14, 9, 13, 160)}, Info(1, 1, 2));
  // A chunk with a tree in one of its cells, at chunk (2, 2).
  ChunkTiles pattern = t.world.patterns[0];
  pattern[4 * 16 + 3] = TileOfWord(TileWord(tree, 0));
  t.world.patterns.push_back(pattern);
  WorldObject terrain;
  terrain.shape = static_cast<std::uint16_t>(tree);
  terrain.tx = 3;
  terrain.ty = 4;
  terrain.source = ObjectSource::kTerrain;
  terrain.x_tiles = terrain.y_tiles = 2;
  terrain.height_lifts = 6;
  t.world.pattern_objects.push_back({terrain});
  t.world.map[2 * kWorldChunks + 2] = 1;
  WorldObject tree_in_world = terrain;
  tree_in_world.tx = 2 * 16 + 3;
  tree_in_world.ty = 2 * 16 + 4;
  const WorldObject fixed = t.Place(chair, 0, 40, 42, 0);
  t.Place(egg, 0, 38, 38, 0);
  const WorldObject game = t.Place(chair, 0, 44, 42, 0, ObjectSource::kGame);
  t.Finish();
  struct Case {
    const char* name;
    bool objects, game_objects;
    std::vector<WorldObject> drawn;
  };
  const Case cases[] = {
      {"the ground alone", false, false, {}},
      {"terrain and fixed objects", true, false, {tree_in_world, fixed}},
      {"with the game's objects", true, true, {tree_in_world, fixed, game}},
  };
  const RenderRect rect{256, 256, 128, 128};
  for (const Case& c : cases) {
    RenderOptions options;
    options.objects = c.objects;
    options.game_objects = c.game_objects;
    EXPECT_EQ(Difference(Render(t.world, options, rect), Painted(t.world, rect, c.drawn)), "")
        << c.name;
  }
}

// With a tick, an animated object is drawn in the frame it shows then, and
// the renderer says the rectangle animates; without one, in its stored
// frame. Still objects and rectangles without animated ones say nothing.
TEST(RenderAnimation, AnimatedObjectsShowTheFrameOfTheTick) {
  TestWorld t;
  ShapeInfo lamp_info = Info(1, 1, 2);
  lamp_info.animated = true;
  const int lamp = t.AddShape(
      {TestFrame(10, 14, 9, 13, 40), TestFrame(12, 12, 11, 11, 90), TestFrame(8, 18, 7, 17, 140)},
      lamp_info);
  const int chair =
      t.AddShape({TestFrame(10, 14, 9, 13, 160), TestFrame(10, 14, 9, 13, 200)}, Info(1, 1, 2));
  const WorldObject lit = t.Place(lamp, 1, 40, 42, 0);
  const WorldObject still = t.Place(chair, 0, 44, 42, 0);
  t.Place(lamp, 0, 100, 100, 0);  // far from the rectangles below
  t.Finish();
  const RenderRect near{300, 300, 80, 60}, away{600, 300, 80, 60};
  struct Case {
    std::int64_t tick;
    int lamp_frame;
  };
  const Case cases[] = {{-1, 1}, {0, 1}, {1, 2}, {2, 0}, {3, 1}, {3001, 2}};
  for (const Case& c : cases) {
    RenderOptions options;
    options.tick = c.tick;
    WorldObject shown = lit;
    shown.frame = static_cast<std::uint8_t>(c.lamp_frame);
    Picture drawn;
    drawn.width = near.width;
    drawn.height = near.height;
    drawn.pixels.resize(static_cast<std::size_t>(near.width) * near.height);
    bool animates = false;
    std::string error;
    ASSERT_TRUE(
        RenderRegion(t.world, options, near, drawn.pixels.data(), near.width, &error, &animates))
        << error;
    EXPECT_EQ(Difference(drawn, Painted(t.world, near, {shown, still})), "") << "tick " << c.tick;
    EXPECT_TRUE(animates) << "tick " << c.tick;
    ASSERT_TRUE(
        RenderRegion(t.world, options, away, drawn.pixels.data(), near.width, &error, &animates))
        << error;
    EXPECT_FALSE(animates) << "tick " << c.tick;
  }
}

TEST(RenderLayers, GroundCellsWithoutAFlatTileAreColourZero) {
  TestWorld t;
  const int rock = t.AddShape({TestFrame(8, 8, 7, 7, 90)}, Info(1, 1, 1));
  ChunkTiles pattern = t.world.patterns[0];
  pattern[0] = {1, 3};  // the last frame of the ground shape
  pattern[1] = {1, 4};  // a frame it lacks
  pattern[2] = {7, 0};  // a shape without frames
  pattern[3] = {static_cast<std::uint16_t>(rock),
                0};          // an object's shape (its terrain object left out here)
  pattern[16] = {1023, 31};  // the last shape number
  t.world.patterns.push_back(pattern);
  t.world.map[5 * kWorldChunks + 7] = 1;
  t.Finish();
  const RenderRect rect{7 * 128 - 16, 5 * 128 - 16, 160, 160};
  RenderOptions options;
  options.objects = false;
  const Picture actual = Render(t.world, options, rect);
  EXPECT_EQ(Difference(actual, Painted(t.world, rect, {})), "");
  for (int cell : {1, 2, 3, 16}) {
    const int x = 16 + (cell % 16) * 8, y = 16 + (cell / 16) * 8;
    EXPECT_EQ(actual.pixels[y * rect.width + x], 0) << "cell " << cell;
  }
}

TEST(RenderLayers, TranslucentPixelsAreDrawnThroughTheirTable) {
  TestWorld t;
  for (int table = 0; table < kXformTables; ++table) {
    XformTable xform;
    for (int c = 0; c < 256; ++c)
      xform[c] = static_cast<std::uint8_t>((c * 7 + 3 * table + 1) % 256);
    t.world.xform.push_back(xform);
  }
  // A glass pane: every translucent colour, and a plain frame around them.
  ShapeFrame glass = SolidFrame(17, 12, 16, 11, 50);
  for (int i = 0; i < 17; ++i) {
    for (int y = 1; y < 11; ++y)
      glass.pixels[y * 17 + i] = static_cast<std::uint8_t>(0xEE + i);
  }
  ShapeInfo glass_info = Info(2, 1, 2);
  glass_info.translucent = true;
  const int pane = t.AddShape({glass}, glass_info);
  const int wall = t.AddShape({BoxFrame(1, 1, 3, 100)}, Info(1, 1, 3));
  // The same colours in an ordinary shape are drawn as they are.
  const int plain = t.AddShape({glass}, Info(2, 1, 2));
  const WorldObject w = t.Place(wall, 0, 20, 20, 0);
  const WorldObject p = t.Place(pane, 0, 21, 21, 0);
  const WorldObject q = t.Place(plain, 0, 30, 21, 0);
  t.Finish();
  const RenderRect rect{130, 130, 130, 60};
  EXPECT_EQ(Difference(Render(t.world, RenderOptions(), rect), Painted(t.world, rect, {w, p, q})),
            "");
}

TEST(RenderScale, EachPixelIsTheMeanOfTheFullSizePixelsItCovers) {
  TestWorld t;
  const int tree = t.AddShape({TestFrame(20, 30, 15, 27, 60)}, Info(2, 2, 6));
  const WorldObject a = t.Place(tree, 0, 3, 3, 0);
  const WorldObject b = t.Place(tree, 32, 3071, 40, 2);
  t.Finish();
  struct Case {
    int scale, palette;
    RenderRect rect;
  };
  const Case cases[] = {
      {2, 0, {-20, 0, 45, 30}},
      {2, 1, {3, 5, 17, 11}},
      {3, 0, {-10, 2, 21, 13}},
      {4, 0, {-6, -3, 13, 11}},
      {8, 0, {-4, 0, 7, 6}},
      {96, 0, {-1, -1, 3, 2}},
      {256, 1, {95, 0, 2, 1}},
      // Summed chunk by chunk: chunks with the trees and chunks of ground alone,
      // rectangles that start inside a chunk and wrap past the world's edge.
      {8, 1, {-20, -3, 37, 29}},
      {16, 0, {-3, 1, 20, 9}},
      {32, 1, {-2, 0, 6, 4}},
      {64, 0, {380, 0, 6, 2}},
      {128, 1, {-1, 0, 3, 2}},
  };
  for (const Case& c : cases) {
    RenderOptions options;
    options.scale = c.scale;
    options.palette = c.palette;
    EXPECT_EQ(Difference(Render(t.world, options, c.rect),
                         Scaled(t.world, c.palette, c.scale, c.rect, {a, b})),
              "")
        << "scale " << c.scale << " palette " << c.palette;
  }
}

TEST(RenderScale, PaletteIsExpandedToEightBits) {
  // A 6-bit component c becomes c * 255 / 63, rounded to the nearest.
  struct Case {
    std::uint8_t six, eight;
  };
  const Case cases[] = {{0, 0}, {1, 4}, {2, 8}, {31, 125}, {32, 130}, {62, 251}, {63, 255}};
  constexpr int kCases = sizeof cases / sizeof cases[0];
  TestWorld t;
  // Every case at every component of both palettes, shifted between them.
  for (int palette = 0; palette < 2; ++palette)
    for (int i = 0; i < 768; ++i)
      t.world.palettes[palette][i] = cases[(i + palette) % kCases].six;
  t.Finish();
  for (int palette = 0; palette < 2; ++palette) {
    RenderOptions options;
    options.palette = palette;
    base::Palette rgb;
    std::string error;
    ASSERT_TRUE(RenderPaletteRgb(t.world, options, &rgb, &error)) << error;
    for (int i = 0; i < 768; ++i)
      ASSERT_EQ(rgb[i], cases[(i + palette) % kCases].eight)
          << "palette " << palette << " byte " << i;
  }
}

TEST(RenderRegion, RefusesWhatItCannotDraw) {
  TestWorld t;
  t.Finish();
  struct Case {
    const char* name;
    int scale, palette;
    const char* message_part;
  };
  const Case cases[] = {
      {"scale 0", 0, 0, "scale 0"},
      {"scale 5", 5, 0, "scale 5"},
      {"scale past the world", 49152, 0, "scale 49152"},
      {"a palette the world lacks", 2, 2, "palette 2"},
  };
  std::uint8_t out[64];
  for (const Case& c : cases) {
    RenderOptions options;
    options.scale = c.scale;
    options.palette = c.palette;
    std::string error;
    EXPECT_FALSE(RenderRegion(t.world, options, {0, 0, 2, 2}, out, 8, &error)) << c.name;
    EXPECT_NE(error.find(c.message_part), std::string::npos) << c.name << ": " << error;
  }
}

TEST(RenderRegion, ThreadsDrawingAtOnceGetTheSamePictures) {
  TestWorld t;
  const int tree = t.AddShape({TestFrame(20, 30, 15, 27, 60)}, Info(2, 2, 6));
  for (int i = 0; i < 200; ++i)
    t.Place(tree, i % 2 ? 32 : 0, (i * 37) % 64, (i * 11) % 64, i % 4);
  t.Finish();
  const RenderRect rect{0, 0, 512, 512};
  const Picture alone = Render(t.world, RenderOptions(), rect);
  std::vector<Picture> pictures(4);
  std::vector<std::thread> threads;
  for (Picture& p : pictures)
    threads.emplace_back([&] { p = RenderInPieces(t.world, RenderOptions(), rect, 100, 64); });
  for (std::thread& thread : threads)
    thread.join();
  for (const Picture& p : pictures)
    EXPECT_EQ(Difference(p, alone), "");
}

}  // namespace

namespace {

// The grid's colours on an RGB picture.
constexpr std::uint8_t kLight[3] = {255, 255, 255}, kDark[3] = {0, 0, 0},
                       kAccent[3] = {255, 208, 0};

std::int64_t Wrap(std::int64_t v, std::int64_t n) {
  return ((v % n) + n) % n;
}

bool Is(const Picture& p, int x, int y, const std::uint8_t rgb[3]) {
  return std::equal(rgb, rgb + 3,
                    p.pixels.begin() + (static_cast<std::size_t>(y) * p.width + x) * 3);
}

// Does output pixel v (at this scale) cover a world pixel that is a multiple of spacing?
bool OnLine(std::int64_t v, int scale, int spacing) {
  const std::int64_t next = (v * scale + spacing - 1) / spacing * spacing;
  return next < (v + 1) * scale;
}

// The columns of a mask of lit pixels, split where a column is empty: one
// group of column bits for each glyph of a label.
std::vector<std::vector<std::uint32_t>> Glyphs(const Picture& p, const RenderRect& box) {
  std::vector<std::vector<std::uint32_t>> glyphs;
  bool in_glyph = false;
  for (int x = box.x; x < box.x + box.width; ++x) {
    std::uint32_t bits = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
      if (Is(p, x, y, kLight))
        bits |= 1u << (y - box.y);
    }
    if (bits && !in_glyph)
      glyphs.emplace_back();
    if (bits)
      glyphs.back().push_back(bits);
    in_glyph = bits != 0;
  }
  return glyphs;
}

}  // namespace

TEST(RenderGrid, LinesAtEachScaleAndLabelsBesideThem) {
  TestWorld t;
  t.Finish();
  for (int scale : {2, 3, 4, 8, 16, 32, 96}) {
    const std::int64_t world_out = kWorldPixels / scale;
    const std::int64_t corner = 2048 / scale;
    const int side = std::min(300, 3072 / scale);
    const RenderRect rect{corner - 10, corner - 10, side, side};
    RenderOptions options;
    options.scale = scale;
    options.objects = false;
    options.grid = true;
    const Picture actual = Render(t.world, options, rect);
    Picture expected = Scaled(t.world, 0, scale, rect, {});
    const bool chunk_lines = 128 / scale >= 8, super_lines = 2048 / scale >= 4;
    const bool dark_side = 2048 / scale >= 8;
    auto set = [&](int x, int y, const std::uint8_t rgb[3]) {
      std::copy_n(rgb, 3, expected.pixels.begin() + (static_cast<std::size_t>(y) * side + x) * 3);
    };
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const std::int64_t wx = Wrap(rect.x + x, world_out), wy = Wrap(rect.y + y, world_out);
        // Dotted: a light pixel, a dark one, two of the ground; across
        // lines drawn over down lines.
        if (chunk_lines) {
          for (const bool across : {false, true}) {
            const std::int64_t along = (across ? wx : wy) % 4;
            if (OnLine(across ? wy : wx, scale, 128) && along < 2)
              set(x, y, along == 0 ? kLight : kDark);
          }
        }
        if (super_lines && dark_side &&
            (OnLine(wx - 1, scale, 2048) || OnLine(wy - 1, scale, 2048)))
          set(x, y, kDark);
        if (super_lines && (OnLine(wx, scale, 2048) || OnLine(wy, scale, 2048)))
          set(x, y, kAccent);
      }
    }
    // Everything but the labels is the ground and its lines; the labels lie
    // just inside the corners of chunks (and of superchunks) and are light
    // text on dark tags.
    const int label_zone =
        128 / scale >= 32 ? static_cast<int>(128 / scale) : static_cast<int>(corner);
    int text_pixels = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        if (Is(actual, x, y, expected.pixels.data() + (static_cast<std::size_t>(y) * side + x) * 3))
          continue;
        const std::int64_t wx = Wrap(rect.x + x, world_out), wy = Wrap(rect.y + y, world_out);
        const bool near_corner = (wx % label_zone) < 40 && (wy % label_zone) < 40 &&
                                 (wx % label_zone) > 0 && (wy % label_zone) > 0;
        ASSERT_TRUE(near_corner && (Is(actual, x, y, kLight) || Is(actual, x, y, kDark)))
            << "scale " << scale << ": pixel (" << x << ", " << y
            << ") is neither ground, line nor label";
        text_pixels += Is(actual, x, y, kLight);
      }
    }
    EXPECT_EQ(text_pixels > 0, 2048 / scale >= 16) << "scale " << scale;
    // Whatever the cut.
    EXPECT_EQ(Difference(RenderInPieces(t.world, options, rect, 37, 23), actual), "")
        << "scale " << scale;
  }
}

TEST(RenderGrid, LabelsNameSuperchunksInHexAndChunksByPosition) {
  TestWorld t;
  t.Finish();
  RenderOptions options;
  options.objects = false;
  options.grid = true;
  options.scale = 8;
  // The label of superchunk number n, just inside its top-left corner.
  auto superchunk_label = [&](int n) {
    const RenderRect rect{(n % 12) * 256, (n / 12) * 256, 20, 16};
    return Glyphs(Render(t.world, options, rect), {2, 2, 16, 12});
  };
  const auto s11 = superchunk_label(0x11), s1a = superchunk_label(0x1a),
             s1b = superchunk_label(0x1b);
  ASSERT_EQ(s11.size(), 2u);
  ASSERT_EQ(s1a.size(), 2u);
  ASSERT_EQ(s1b.size(), 2u);
  EXPECT_EQ(s11[0], s11[1]) << "superchunk 17 is 11 in hex";
  EXPECT_EQ(s1a[0], s11[0]);
  EXPECT_NE(s1a[1], s11[1]);
  EXPECT_NE(s1a[1], s1b[1]);

  options.scale = 4;
  auto chunk_label = [&](int cx, int cy) {
    const RenderRect rect{cx * 32, cy * 32, 32, 16};
    return Glyphs(Render(t.world, options, rect), {1, 1, 31, 15});
  };
  const auto c17 = chunk_label(17, 17), c18 = chunk_label(18, 17);
  ASSERT_EQ(c17.size(), 5u) << "17,17";
  ASSERT_EQ(c18.size(), 5u) << "18,17";
  EXPECT_EQ(c17[0], c17[3]);
  EXPECT_EQ(c17[1], c17[4]);
  EXPECT_NE(c17[2], c17[1]);
  EXPECT_EQ(c18[2], c17[2]) << "the comma";
  EXPECT_NE(c18[1], c17[1]);
  EXPECT_EQ(c18[4], c17[4]);
}

TEST(RenderGrid, PalettedPicturesUseTheNearestEntries) {
  TestWorld t;
  t.Finish();
  RenderOptions options;
  options.objects = false;
  options.grid = true;
  // Superchunk (1, 1)'s corner: an accent line, a dark one beside it.
  const Picture p = Render(t.world, options, {2047, 2047, 4, 4});
  base::Palette rgb;
  RenderPaletteRgb(t.world, options, &rgb, nullptr);
  auto nearest = [&](const std::uint8_t target[3]) {
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < 256; ++i) {
      long d = 0;
      for (int c = 0; c < 3; ++c)
        d += long(rgb[3 * i + c] - target[c]) * (rgb[3 * i + c] - target[c]);
      if (best_d < 0 || d < best_d) {
        best = i;
        best_d = d;
      }
    }
    return best;
  };
  EXPECT_EQ(p.pixels[1 * 4 + 1], nearest(kAccent));
  EXPECT_EQ(p.pixels[2 * 4 + 3], nearest(kDark));
  EXPECT_EQ(p.pixels[3 * 4 + 2], nearest(kDark));
}
