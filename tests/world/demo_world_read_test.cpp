// The demo world read back by LoadWorld: exactly the objects its generator
// placed, with the attributes it gave their shapes, and a frame to draw for
// every one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "demo/world.h"
#include "tests/support/temp_dir.h"
#include "world/world.h"

using base::kChunkTiles;
using base::kWorldChunks;
using demo::BuildDemoWorld;
using world::ChunkObjects;
using world::FixedObjectRecord;
using world::GameObjectRecord;
using world::GameWorld;
using world::LoadWorld;
using world::ObjectSource;
using world::ShapeFrame;
using world::ShapeInfo;
using world::World;
using world::WorldLoadOptions;
using world::WorldObject;
using world::WriteGameDirectory;

namespace {

using Placement = std::tuple<int, int, int, int, int>;  // tx, ty, lift, shape, frame

TEST(DemoWorld, ReadsBackToTheObjectsItsGeneratorPlaced) {
  const GameWorld game = BuildDemoWorld();
  ASSERT_EQ(game.fixed_objects.size(), 144u);
  ASSERT_EQ(game.game_objects.size(), 144u);
  std::vector<Placement> expected_fixed, expected_game;
  bool container_with_contents = false;
  for (int s = 0; s < 144; ++s) {
    // Superchunks run 12 to a row, each 256 tiles a side: number 13 is column 1 of row 1 and
    // starts at tile (256, 256). Chunks inside it run 16 to a row of 16 tiles each, so chunk 17
    // adds (16, 16).
    const int x0 = s % 12 * 256, y0 = s / 12 * 256;
    for (const FixedObjectRecord& r : game.fixed_objects[s]) {
      expected_fixed.emplace_back(x0 + r.chunk % 16 * 16 + r.tx, y0 + r.chunk / 16 * 16 + r.ty,
                                  r.lift, r.shape, r.frame);
    }
    for (const GameObjectRecord& r : game.game_objects[s]) {
      // A record with raw bytes stands for no placed object. A container counts itself but not its
      // contents, so a loader that put contents on the ground would give too many.
      if (r.raw.empty())
        expected_game.emplace_back(x0 + r.x, y0 + r.y, r.lift, r.shape, r.frame);
      container_with_contents = container_with_contents || !r.contents.empty();
    }
  }
  // Without a filled container in the demo world the rule on contents would go untested.
  EXPECT_TRUE(container_with_contents);

  TempDir dir;
  ASSERT_TRUE(WriteGameDirectory(dir.File("demo"), game));
  World world;
  std::string error;
  WorldLoadOptions options;
  options.game_objects = true;
  ASSERT_TRUE(LoadWorld(dir.File("demo"), options, &world, &error)) << error;

  std::vector<Placement> fixed, placed_game;
  std::size_t terrain = 0;
  std::vector<WorldObject> objects;
  for (int cy = 0; cy < kWorldChunks; ++cy) {
    for (int cx = 0; cx < kWorldChunks; ++cx) {
      objects.clear();
      ChunkObjects(world, cx, cy, &objects);
      for (const WorldObject& o : objects) {
        ASSERT_EQ(o.tx / kChunkTiles, cx);
        ASSERT_EQ(o.ty / kChunkTiles, cy);
        bool reflected = false;
        // FrameToDraw has no using line; it is found through the namespace of its World argument.
        const ShapeFrame* frame = FrameToDraw(world, o.shape, o.frame, &reflected);
        EXPECT_NE(frame, nullptr) << "shape " << o.shape << " frame " << int(o.frame);
        // The attributes come from the generator's game, not from the loaded world, so this checks
        // the way through TFA.DAT as well. A reflected frame swaps the footprint: a shape of 3 x 2
        // tiles then covers 2 x 3.
        const ShapeInfo& info = game.shape_info[o.shape];
        EXPECT_EQ(o.x_tiles, reflected ? info.y_tiles : info.x_tiles) << "shape " << o.shape;
        EXPECT_EQ(o.y_tiles, reflected ? info.x_tiles : info.y_tiles) << "shape " << o.shape;
        EXPECT_EQ(o.height_lifts, info.height_lifts) << "shape " << o.shape;
        EXPECT_EQ(o.shape_class, info.shape_class) << "shape " << o.shape;
        EXPECT_EQ(o.translucent, info.translucent) << "shape " << o.shape;
        const Placement p{o.tx, o.ty, o.lift, o.shape, o.frame};
        switch (o.source) {
          case ObjectSource::kTerrain:
            // The generator's object lists hold no terrain, so these objects are only counted and
            // checked to lie at lift 0.
            ++terrain;
            EXPECT_EQ(o.lift, 0);
            break;
          case ObjectSource::kFixed:
            fixed.push_back(p);
            break;
          case ObjectSource::kGame:
            placed_game.push_back(p);
            break;
        }
      }
    }
  }
  // The expected lists go superchunk by superchunk and the read ones chunk row by chunk row across
  // the world; sorting makes them comparable and keeps duplicates.
  for (auto* list : {&expected_fixed, &expected_game, &fixed, &placed_game})
    std::sort(list->begin(), list->end());
  EXPECT_EQ(fixed, expected_fixed);
  EXPECT_EQ(placed_game, expected_game);
  // Empty lists would compare equal too, so each source must have given something.
  EXPECT_GT(terrain, 0u);
  EXPECT_FALSE(fixed.empty());
  EXPECT_FALSE(placed_game.empty());
}

}  // namespace
