// The frames animated objects show as the animation runs, by the games'
// animation types, from a shape's stored frame and the tick.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "world/animation.h"
#include "world/world.h"

using world::AnimatedFrame;
using world::Animates;
using world::World;
using world::WorldObject;

namespace {

// A world of one encoded shape of `frames` frames (shape 0), its attributes
// as given.
World OneShape(int frames, bool animated, int animation) {
  World world;
  world.shapes.resize(1);
  world.shapes[0].encoded = true;
  world.shapes[0].frames.resize(static_cast<std::size_t>(frames));
  world.shape_info.resize(1);
  world.shape_info[0].animated = animated;
  world.shape_info[0].animation = animation;
  return world;
}

WorldObject Stored(int frame) {
  WorldObject o;
  o.frame = static_cast<std::uint8_t>(frame);
  o.tx = 100;
  o.ty = 200;
  return o;
}

TEST(AnimatedFrame, StepsAsEachAnimationTypeSays) {
  struct Case {
    const char* name;
    int frames;
    bool animated;
    int animation, stored;
    std::vector<int> shown;  // at ticks 0, 1, 2 ...
  };
  const Case cases[] = {
      {"not animated", 4, false, 0, 1, {1, 1, 1, 1}},
      {"a single frame", 1, true, 0, 0, {0, 0, 0}},
      {"all frames in turn, from the stored one", 4, true, 0, 2, {2, 3, 0, 1, 2, 3}},
      {"a type the game treats as the first", 3, true, 7, 0, {0, 1, 2, 0}},
      {"reflected stays reflected", 3, true, 0, 33, {33, 34, 32, 33}},
      {"a step every 4 ticks", 3, true, 12, 0, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0}},
      {"the object's own group of 6",
       12,
       true,
       15,
       8,
       {8, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11, 6}},
      {"once through, then the last 8", 10, true, 9, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3}},
      {"the last 6 again", 8, true, 10, 7, {7, 2, 3, 4, 5, 6, 7, 2}},
      {"all but the first, stored past it", 4, true, 11, 2, {2, 3, 1, 2, 3, 1}},
      {"all but the first, stored at it: still", 4, true, 11, 0, {0, 0, 0, 0}},
      {"once through, then the last frame", 4, true, 13, 1, {1, 2, 3, 3, 3}},
      {"the game's hour: the stored frame", 4, true, 8, 2, {2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    const World world = OneShape(c.frames, c.animated, c.animation);
    const WorldObject o = Stored(c.stored);
    std::vector<int> shown;
    for (std::size_t tick = 0; tick < c.shown.size(); ++tick)
      shown.push_back(
          AnimatedFrame(world.shapes, world.shape_info, o, static_cast<std::int64_t>(tick)));
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(AnimatedFrame(world.shapes, world.shape_info, o, -1), c.stored)
        << c.name << ": no animation";
    const bool changes = std::set<int>(c.shown.begin(), c.shown.end()).size() > 1;
    EXPECT_EQ(Animates(world.shapes, world.shape_info, o), changes) << c.name;
  }
}

// The types the game runs at random: every frame turns up, always the same
// one for the same object and tick; a rest on the first frame takes a share
// of the time and each round runs through all frames in turn.
TEST(AnimatedFrame, RandomLookingTypesAreFixedByObjectAndTime) {
  const World random = OneShape(5, true, 6);
  std::set<int> seen;
  for (int tick = 0; tick < 200; ++tick) {
    const int f = AnimatedFrame(random.shapes, random.shape_info, Stored(0), tick);
    EXPECT_EQ(f, AnimatedFrame(random.shapes, random.shape_info, Stored(0), tick));
    seen.insert(f);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));

  const World resting = OneShape(4, true, 5);
  int at_first = 0;
  int previous = 0;
  for (int tick = 0; tick < 4000; ++tick) {
    const int f = AnimatedFrame(resting.shapes, resting.shape_info, Stored(0), tick);
    at_first += f == 0;
    if (f != 0) {
      EXPECT_EQ(f, previous + 1) << "tick " << tick;
    }
    previous = f;
  }
  // The game rests 5 ticks on average a round of 4: 5 ticks in 8 at the first frame.
  EXPECT_GT(at_first, 4000 * 5 / 8 - 400);
  EXPECT_LT(at_first, 4000 * 5 / 8 + 400);
}

}  // namespace
