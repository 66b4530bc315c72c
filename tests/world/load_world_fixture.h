// The small world that the load tests write through the writers and read
// back: its shapes, chunks, objects and files, and what the tests ask of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/temp_dir.h"
#include "world/world.h"
#include "world/writers/game_writers.h"

namespace load_world {

constexpr int kTree = 150;      // two frames: 7 x 5, and a 1 x 20 column (reflected in use)
constexpr int kMountain = 151;  // terrain object in a chunk cell
constexpr int kHand = 152;      // spans running off its frame
constexpr int kEgg = 153;
constexpr int kChest = 154;
constexpr int kMany = 155;  // 34 frames: 33 is a frame of its own

struct Fixture {
  world::GameWorld game;
  std::vector<world::WorldObject> fixed_sc0_chunk0, fixed_sc0_chunk1, fixed_sc0_chunk255,
      fixed_sc143;
  std::vector<world::WorldObject> game_objects;  // superchunk 0x1a, in file order
};

std::string Le16(int value);
std::string Le32(std::uint32_t value);
world::ShapeFrame Picture(int width, int height, int hot_x, int hot_y, int first_colour);
std::vector<std::uint8_t> Decoded(const world::ShapeFrame& frame);
world::ShapeInfo Info(int x_tiles, int y_tiles, int height, int shape_class, bool translucent);
world::WorldObject Object(int shape, int frame, int lift, int tx, int ty,
                          world::ObjectSource source, int x, int y, int height, int shape_class,
                          bool translucent);
std::string Describe(const world::WorldObject& o);
std::string Describe(const std::vector<world::WorldObject>& objects);
std::vector<world::WorldObject> ObjectsOf(const world::World& world, int cx, int cy);
Fixture BuildFixture();
std::vector<world::WorldObject> GameObjectsByChunk(const world::World& world);
std::vector<world::WorldObject> SortedLikeChunks(std::vector<world::WorldObject> objects);

class LoadWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_ = BuildFixture();
    game_dir_ = dir_.File("game");
    ASSERT_TRUE(world::WriteGameDirectory(game_dir_, fixture_.game));
  }
  std::string Static(const std::string& name) const { return game_dir_ + "/STATIC/" + name; }

  TempDir dir_;
  Fixture fixture_;
  std::string game_dir_;
};

}  // namespace load_world
