// The pictures of the demo's people and of what they carry: a figure a tile
// across and four lifts high in each townsfolk's colours, a wolf, a bag, a
// gem and a key. Nothing of them stands on the ground; the web map shows
// them on people's cards, in containers and where the people go by the hour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "demo/models.h"
#include "demo/people.h"

using world::ShapeFrame;

namespace demo {

namespace {

// A picture drawn flat, as the game's artists drew its people: upright on
// the screen, the hot spot at its bottom right, on the tile the figure stands
// on. Shapes are filled in shades of a ramp, lit from the west.
class Sprite {
 public:
  Sprite(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, 0) {}

  // An ellipse filled with the shades first .. first + levels - 1.
  void Ellipse(float cx, float cy, float rx, float ry, int first, int levels) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
        const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
        if (dx * dx + dy * dy <= 1.0f)
          Put(x, y, Shade(dx, first, levels));
      }
  }
  // A rectangle x0 <= x <= x1, y0 <= y <= y1, shaded across its width.
  void Rect(int x0, int x1, int y0, int y1, int first, int levels) {
    const float cx = 0.5f * static_cast<float>(x0 + x1 + 1);
    const float rx = 0.5f * static_cast<float>(x1 - x0 + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        Put(x, y, Shade((static_cast<float>(x) + 0.5f - cx) / rx, first, levels));
  }

  ShapeFrame Frame() const {
    ShapeFrame frame;
    frame.width_px = width_;
    frame.height_px = height_;
    frame.hot_x = width_ - 1;
    frame.hot_y = height_ - 1;
    frame.pixels = pixels_;
    return frame;
  }

 private:
  // Lighter to the west (dx -1), darker to the east (dx 1).
  static int Shade(float dx, int first, int levels) {
    const float light = 0.65f - 0.45f * dx;
    const int level = static_cast<int>(std::lround(light * static_cast<float>(levels - 1)));
    return first + std::clamp(level, 0, levels - 1);
  }
  void Put(int x, int y, int colour) {
    if (x >= 0 && x < width_ && y >= 0 && y < height_)
      pixels_[static_cast<std::size_t>(y) * width_ + x] = static_cast<std::uint8_t>(colour);
  }

  int width_, height_;
  std::vector<std::uint8_t> pixels_;
};

struct Clothes {
  int first, levels;  // the ramp of their tunic or dress
  bool dress;
  bool helmet;
};

Clothes ClothesOf(int shape) {
  switch (shape) {
    case SHAPE_WOMAN:
      return {ObjectRampColour(OBJECT_ROOF, 0), kObjectRampLevels, true, false};
    case SHAPE_GUARD:
      return {RampColour(RAMP_STONE, 2), 12, false, true};
    default:
      return {RampColour(RAMP_SHALLOW, 2), 12, false, false};
  }
}

}  // namespace

ShapeFrame Person(int shape) {
  const Clothes clothes = ClothesOf(shape);
  const int skin = RampColour(RAMP_SAND, 6), hair = ObjectRampColour(OBJECT_TIMBER, 0);
  const int legs = ObjectRampColour(OBJECT_TIMBER, 0), steel = RampColour(RAMP_STONE, 6);
  Sprite s(12, 26);
  if (clothes.dress) {
    for (int y = 13; y < 26; ++y) {
      const int spread = (y - 13) / 4;
      s.Rect(3 - spread, 8 + spread, y, y, clothes.first, clothes.levels);
    }
  } else {
    s.Rect(3, 5, 17, 25, legs, 4);
    s.Rect(6, 8, 17, 25, legs, 4);
  }
  s.Ellipse(6.0f, 14.0f, 3.6f, 5.5f, clothes.first, clothes.levels);  // the body
  s.Rect(1, 2, 10, 18, clothes.first, clothes.levels);                // the arms
  s.Rect(9, 10, 10, 18, clothes.first, clothes.levels);
  s.Ellipse(6.0f, 5.5f, 2.8f, 3.2f, skin, 6);  // the head
  if (clothes.helmet) {
    s.Ellipse(6.0f, 3.8f, 3.0f, 2.2f, steel, 8);
    s.Rect(11, 11, 0, 25, steel, 4);  // a spear
  } else {
    s.Ellipse(6.0f, 3.2f, 2.9f, 1.8f, hair, 4);
  }
  return s.Frame();
}

ShapeFrame Wolf() {
  const int fur = RampColour(RAMP_STONE, 3);
  Sprite s(22, 14);
  for (const int x : {4, 7, 14, 17})
    s.Rect(x, x + 1, 8, 13, fur, 6);           // the legs
  s.Ellipse(10.5f, 7.0f, 8.0f, 3.6f, fur, 9);  // the body
  s.Ellipse(18.5f, 4.5f, 3.0f, 3.0f, fur, 9);  // the head
  s.Rect(19, 21, 5, 6, fur, 6);                // the snout
  s.Ellipse(2.0f, 4.5f, 2.0f, 1.2f, fur, 9);   // the tail
  return s.Frame();
}

ShapeFrame Bag() {
  Model m(1, 1, 1);
  const int cloth = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.65f, 0.6f, 0.1f, true));
  const int cord = m.AddPaint(Fixed(AccentColour(ACCENT_DARK_BARK)));
  m.Ellipsoid(4.0f, 4.0f, 1.5f, 3.0f, 2.6f, 2.4f, cloth);
  m.Box(3, 4, 3, 4, 3, 3, cord);
  return Draw(m, 640);
}

ShapeFrame Gem() {
  Model m(1, 1, 1);
  const int stone = m.AddPaint(Fixed(AccentColour(ACCENT_VIOLET)));
  const int glint = m.AddPaint(Fixed(AccentColour(ACCENT_WHITE)));
  m.Ellipsoid(4.0f, 4.0f, 1.0f, 1.8f, 1.8f, 1.4f, stone);
  m.Set(3, 3, 2, glint);
  return Draw(m, 650);
}

ShapeFrame Key() {
  Model m(1, 1, 1);
  const int brass = m.AddPaint(Fixed(AccentColour(ACCENT_GOLD)));
  m.Box(1, 6, 4, 4, 0, 0, brass);  // the shaft
  m.Box(0, 1, 3, 5, 0, 0, brass);  // the bow
  m.Box(5, 5, 5, 6, 0, 0, brass);  // the bit
  m.Box(6, 6, 5, 6, 0, 0, brass);
  return Draw(m, 660);
}

}  // namespace demo
