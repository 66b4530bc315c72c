// The comparison that orders objects for drawing: each of its rules as a
// case, asked both ways round, and the property that it never answers the
// same both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "render/render_order.h"

using render::CompareSprites;
using render::Sprite;

namespace {

// An object at its tile (the south-east corner of its footprint), with a
// picture of w x h pixels.
Sprite At(int tx, int ty, int lift, int x_tiles, int y_tiles, int height_lifts, int w = 16,
          int h = 16) {
  Sprite s;
  SetFootprint(tx, ty, lift, x_tiles, y_tiles, height_lifts, &s);
  s.right = w;
  s.bottom = h;
  return s;
}

std::string Describe(const Sprite& s) {
  return "x " + std::to_string(s.x_lo) + ".." + std::to_string(s.x_hi) + " y " +
         std::to_string(s.y_lo) + ".." + std::to_string(s.y_hi) + " z " + std::to_string(s.z_lo) +
         ".." + std::to_string(s.z_hi) + " height " + std::to_string(s.height_lifts) + " picture " +
         std::to_string(s.right - s.left) + "x" + std::to_string(s.bottom - s.top);
}

TEST(CompareSprites, EachRuleAnswersAsItShouldBothWaysRound) {
  struct Case {
    const char* rule;
    Sprite a, b;
    int a_to_b;  // CompareSprites(a, b): -1 a first, 1 a after, 0 open
    int b_to_a;
  };
  const Case cases[] = {
      {"in front along every axis", At(10, 10, 0, 1, 1, 1), At(9, 9, 0, 1, 1, 1), 1, -1},
      {"behind along x, level along y and z", At(10, 10, 0, 1, 1, 1), At(12, 10, 0, 1, 1, 1), -1,
       1},
      {"one space: the smaller picture first", At(10, 10, 0, 2, 2, 2, 8, 8),
       At(10, 10, 0, 2, 2, 2, 20, 20), -1, 1},
      {"one space: pictures neither smaller, open", At(10, 10, 0, 2, 2, 2, 8, 20),
       At(10, 10, 0, 2, 2, 2, 20, 8), 0, 0},
      {"a flat object inside a tall one goes first", At(10, 10, 2, 2, 2, 0), At(10, 10, 0, 2, 2, 4),
       -1, 1},
      {"two flat objects inside each other, open", At(10, 10, 2, 2, 2, 0), At(10, 10, 2, 1, 1, 0),
       0, 0},
      {"apart along x, overlapping along y and z: x decides", At(10, 10, 2, 1, 1, 4),
       At(12, 10, 0, 1, 3, 4), -1, 1},
      {"apart along x, overlapping along y, apart along z the other way: open",
       At(10, 10, 6, 1, 1, 1), At(12, 10, 0, 1, 3, 4), 0, 0},
      {"apart along y, overlapping along x and z: y decides", At(10, 10, 2, 1, 1, 4),
       At(10, 12, 0, 3, 1, 4), -1, 1},
      {"apart along x and y, behind on both, overlapping along z", At(10, 10, 2, 1, 1, 4),
       At(12, 12, 0, 1, 1, 4), -1, 1},
      {"behind along x, in front along y: open", At(10, 12, 0, 1, 1, 1), At(12, 10, 0, 1, 1, 1), 0,
       0},
      {"in front but wholly below the floor of the storey above: behind it", At(12, 12, 0, 1, 1, 2),
       At(10, 10, 6, 1, 1, 0), -1, 0},
      {"in front and below, within one storey: open", At(12, 12, 0, 1, 1, 2),
       At(10, 10, 4, 1, 1, 0), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareSprites(c.a, c.b), c.a_to_b)
        << c.rule << "\n  a: " << Describe(c.a) << "\n  b: " << Describe(c.b);
    EXPECT_EQ(CompareSprites(c.b, c.a), c.b_to_a) << c.rule << ", asked the other way round";
  }
}

// Were a before b and b before a both answered, the drawing order would
// depend on which of the two was asked first. Random pairs over a small
// space, so that they overlap along every axis in every way, a quarter of
// them in one space; 25,000,000 such pairs held when this was written.
TEST(CompareSprites, NeverAnswersTheSameBothWaysRound) {
  constexpr int kPairs = 200000;
  std::mt19937 random(20261225);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const auto any_sprite = [&]() {
    return At(pick(0, 12), pick(0, 12), pick(0, 15), pick(1, 8), pick(1, 8), pick(0, 7),
              pick(1, 48), pick(1, 48));
  };
  for (int n = 0; n < kPairs; ++n) {
    const Sprite a = any_sprite();
    Sprite b = any_sprite();
    if (n % 4 == 0) {  // one space, pictures of their own: its own rule
      const Sprite picture = b;
      b = a;
      b.right = picture.right;
      b.bottom = picture.bottom;
    }
    const int forward = CompareSprites(a, b), backward = CompareSprites(b, a);
    ASSERT_TRUE(forward == 0 || forward != backward)
        << "pair " << n << " answers " << forward << " both ways\n  a: " << Describe(a)
        << "\n  b: " << Describe(b);
  }
}

}  // namespace
