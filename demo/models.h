// The demo world's objects as small solid models: a box of voxels, one pixel
// each way, each empty (0) or holding the number of the paint it is made of,
// drawn in the game's oblique view and lit from the north-west above. Shared
// by the files that model the objects; not a file format.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "demo/objects.h"
#include "demo/palette.h"
#include "world/writers/game_writers.h"

namespace demo {

// How a paint turns light into a colour: brightness from 0 to 1 across a
// ramp, raised and lowered by the light on the surface and a speckle.
struct Paint {
  int first = 0;        // palette index of the ramp's darkest shade
  int levels = 1;       // shades in the ramp; 1 for a colour used as it is
  float base = 0.5f;    // brightness where the light falls sideways
  float light = 0.6f;   // how much the light changes it
  float grain = 0.0f;   // speckle
  bool smooth = false;  // shaded by the form around it (leaves, rock), not by its face
};

inline Paint Ramp16(int ramp, float base, float light, float grain, bool smooth = false) {
  return {RampColour(ramp, 0), kRampLevels, base, light, grain, smooth};
}
inline Paint Ramp8(int ramp, float base, float light, float grain, bool smooth = false) {
  return {ObjectRampColour(ramp, 0), kObjectRampLevels, base, light, grain, smooth};
}
inline Paint Fixed(int colour) {
  return {colour, 1, 0.0f, 0.0f, 0.0f, false};
}

struct Model {
  int w, d, h;  // x east, y south, z up, in pixels
  std::vector<std::uint8_t> voxel;
  std::vector<Paint> paints = {Paint{}};  // paint 0: empty
  // For a model that is a height field: its height at each (x, y), which
  // lights its smooth paints, continued past the box's edges as it is at
  // them, so that pieces laid side by side show no seam.
  std::vector<float> surface;

  float Surface(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, d - 1);
    return surface[static_cast<std::size_t>(y) * w + x];
  }

  Model(int x_tiles, int y_tiles, int lifts)
      : w(8 * x_tiles),
        d(8 * y_tiles),
        h(4 * lifts),
        voxel(static_cast<std::size_t>(w) * d * h, 0) {}

  int AddPaint(const Paint& paint) {
    paints.push_back(paint);
    return static_cast<int>(paints.size()) - 1;
  }
  bool Inside(int x, int y, int z) const {
    return x >= 0 && x < w && y >= 0 && y < d && z >= 0 && z < h;
  }
  std::uint8_t At(int x, int y, int z) const {
    return Inside(x, y, z) ? voxel[(static_cast<std::size_t>(z) * d + y) * w + x] : 0;
  }
  void Set(int x, int y, int z, int paint) {
    if (Inside(x, y, z))
      voxel[(static_cast<std::size_t>(z) * d + y) * w + x] = static_cast<std::uint8_t>(paint);
  }
  // Fills x0 <= x <= x1 and so on (inclusive), clipped to the box.
  void Box(int x0, int x1, int y0, int y1, int z0, int z1, int paint) {
    for (int z = std::max(z0, 0); z <= std::min(z1, h - 1); ++z)
      for (int y = std::max(y0, 0); y <= std::min(y1, d - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x)
          Set(x, y, z, paint);
  }
  // Every voxel whose centre lies inside the ellipsoid; an empty paint of 0
  // carves.
  void Ellipsoid(float cx, float cy, float cz, float rx, float ry, float rz, int paint) {
    for (int z = 0; z < h; ++z)
      for (int y = 0; y < d; ++y)
        for (int x = 0; x < w; ++x) {
          const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
          const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
          const float dz = (static_cast<float>(z) + 0.5f - cz) / rz;
          if (dx * dx + dy * dy + dz * dz <= 1.0f)
            Set(x, y, z, paint);
        }
  }
  // An upright cylinder from z0 to z1.
  void Cylinder(float cx, float cy, float r, int z0, int z1, int paint) {
    for (int z = std::max(z0, 0); z <= std::min(z1, h - 1); ++z)
      for (int y = 0; y < d; ++y)
        for (int x = 0; x < w; ++x) {
          const float dx = static_cast<float>(x) + 0.5f - cx,
                      dy = static_cast<float>(y) + 0.5f - cy;
          if (dx * dx + dy * dy <= r * r)
            Set(x, y, z, paint);
        }
  }
  // A line of voxels of the given radius from a to b.
  void Rod(float ax, float ay, float az, float bx, float by, float bz, float r, int paint) {
    const float length =
        std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay) + (bz - az) * (bz - az));
    const int steps = static_cast<int>(length * 2.0f) + 1;
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      const float px = ax + (bx - ax) * t, py = ay + (by - ay) * t, pz = az + (bz - az) * t;
      for (int z = static_cast<int>(pz - r); z <= static_cast<int>(pz + r); ++z)
        for (int y = static_cast<int>(py - r); y <= static_cast<int>(py + r); ++y)
          for (int x = static_cast<int>(px - r); x <= static_cast<int>(px + r); ++x) {
            const float dx = static_cast<float>(x) + 0.5f - px,
                        dy = static_cast<float>(y) + 0.5f - py,
                        dz = static_cast<float>(z) + 0.5f - pz;
            if (dx * dx + dy * dy + dz * dz <= r * r + 0.25f)
              Set(x, y, z, paint);
          }
    }
  }
};

// The picture of a model: each pixel shows the voxel nearest the eye along
// its line of sight, the voxels (x, y, z) with x - z and y - z fixed.
world::ShapeFrame Draw(const Model& model, std::uint32_t salt);

// A value from 0 to 1 for the forms of trees, rocks and mountains.
float Noise01(std::uint32_t salt, int a, int b, int c = 0);

constexpr int kPiecesPerShape = 32;  // frames of a mountain shape

// The objects' pictures, frame as DemoShape tells. Trees, bushes, rocks and
// mountain piece k (combination * kMountainVariants + variant), in
// demo/outdoor_models.cpp:
world::ShapeFrame Oak(int frame);
world::ShapeFrame Fir(int frame);
world::ShapeFrame Birch(int frame);
world::ShapeFrame Bush(int frame);
world::ShapeFrame Stones(int frame);
world::ShapeFrame Boulder(int frame);
world::ShapeFrame Reeds(int frame);
world::ShapeFrame DeadTree(int frame);
world::ShapeFrame Mountain(int k);
// The houses, their furniture and the things of the towns, in
// demo/house_models.cpp:
world::ShapeFrame Wall(int frame);
world::ShapeFrame Window(int frame);
world::ShapeFrame Door(int frame);
world::ShapeFrame Roof(int x_tiles, int y_tiles, int frame);
world::ShapeFrame Table();
world::ShapeFrame Chair(int frame);
world::ShapeFrame Bed(int frame);
world::ShapeFrame Chest();
world::ShapeFrame Barrel();
world::ShapeFrame Cupboard();
world::ShapeFrame Tableware(int frame);
world::ShapeFrame Coins();
world::ShapeFrame Well();
world::ShapeFrame LampPost(int frame);
world::ShapeFrame LightPool();
world::ShapeFrame Egg();
world::ShapeFrame Signpost();
world::ShapeFrame Gravestone();
world::ShapeFrame Plaque();
world::ShapeFrame Book();
world::ShapeFrame Scroll();
// The people (frame 0 of SHAPE_MAN, SHAPE_WOMAN and SHAPE_GUARD), the wolf and
// what people carry, in demo/people_models.cpp:
world::ShapeFrame Person(int shape);
world::ShapeFrame Wolf();
world::ShapeFrame Bag();
world::ShapeFrame Gem();
world::ShapeFrame Key();

}  // namespace demo
