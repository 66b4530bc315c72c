/*
 * Paints the demo world's objects from small voxel models and enters the pictures, with their game
 * properties, in a GameWorld. AddDemoObjectShapes lists the shapes, makes every frame a job for
 * several threads, and DemoObjectFrame picks the function that builds the frame's model. Such a
 * function adds paints to a Model, fills and carves voxels in an order where later writes win, and
 * hands it to Draw, which projects and lights it. Variation comes from noise computed from salts
 * and positions, so the drawing functions share no changing state. MountainPiece numbers the
 * mountain pieces in the same way that Mountain unpacks them.
 */
#include "tools/demo_objects.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "tools/demo_palette.h"
#include "tools/demo_parallel.h"
#include "tools/demo_random.h"
#include "tools/demo_world.h"

namespace {

using demo::Hash;
using demo::Unit;

// ---------------------------------------------------------------------------
// Models: a box of voxels, one pixel each way, each empty (0) or holding the
// number of the paint it is made of.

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

// The ramp's darkest shade comes first, so a higher brightness in Draw gives a higher palette
// index. A base near 1 or a large light soon runs into the clamp there and flattens the form.
Paint Ramp16(int ramp, float base, float light, float grain, bool smooth = false) {
  return {RampColour(ramp, 0), kRampLevels, base, light, grain, smooth};
}
Paint Ramp8(int ramp, float base, float light, float grain, bool smooth = false) {
  return {ObjectRampColour(ramp, 0), kObjectRampLevels, base, light, grain, smooth};
}
// With a single level Draw skips light, cleft and speckle and stores the colour as given. Shades,
// glass and lamplight need this, because a shift of the index would pick another palette entry.
Paint Fixed(int colour) {
  return {colour, 1, 0.0f, 0.0f, 0.0f, false};
}

// Reads outside the box give 0 and writes there are dropped, so builders may overshoot the edges
// without checks. A voxel holds its paint number in one byte, which leaves room for 255 paints
// beside the empty one.
struct Model {
  int w, d, h;  // x east, y south, z up, in pixels
  std::vector<std::uint8_t> voxel;
  std::vector<Paint> paints = {Paint{}};  // paint 0: empty
  // For a model that is a height field: its height at each (x, y), which
  // lights its smooth paints, continued past the box's edges as it is at
  // them, so that pieces laid side by side show no seam.
  std::vector<float> surface;

  // Needs a filled surface, since clamping cannot help an empty vector; Lighting and Openness test
  // for that before they call it.
  float Surface(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, d - 1);
    return surface[static_cast<std::size_t>(y) * w + x];
  }

  // A tile is 8 pixels and a lift 4, so the oak's 3 by 3 tiles and 7 lifts make 24 x 24 x 28
  // voxels. The size of voxel is computed from w, d and h, which must stay declared ahead of it
  // because members are initialised in declaration order.
  Model(int x_tiles, int y_tiles, int lifts)
      : w(8 * x_tiles),
        d(8 * y_tiles),
        h(4 * lifts),
        voxel(static_cast<std::size_t>(w) * d * h, 0) {}

  // The paint is copied and its number returned, so a caller can change its own Paint and add it
  // again as a second one, as Birch does for its lit leaves.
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
  // Painting with 0 empties the voxel; wells, windows, doors and chair backs are carved that way.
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
          // Distances are taken from voxel centres, hence the 0.5. A centre of 4.0 in an 8 pixel
          // tile lies between voxels 3 and 4, each 0.5 away, so the form comes out symmetrical.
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
    // Steps of at most half a pixel leave no gaps along the rod, and the added 1 keeps the
    // division below valid for a rod of no length. The oak's first branch is 7.07 pixels long and
    // gets 15 steps.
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
            // The added 0.25 matters most for thin rods, which could otherwise miss the voxel
            // centres: a radius of 0.6 reaches 0.78 pixels, while 1.3 reaches only 1.39.
            if (dx * dx + dy * dy + dz * dz <= r * r + 0.25f)
              Set(x, y, z, paint);
          }
    }
  }
};

// The light comes from the north-west, high up; the eye looks from the
// south-east along (-1, -1, -1).
constexpr float kLightX = -0.52f, kLightY = -0.44f, kLightZ = 0.73f;

// How a visible voxel is lit, from 0 (facing away) to 1 (facing the light).
float Lighting(const Model& model, int x, int y, int z, bool smooth) {
  // The normal comes from one of three sources: the slope of the height field, the empty cells
  // around a smooth voxel, or the exposed face of a flat one. Its length does not matter, as it is
  // divided out at the end.
  float nx = 0, ny = 0, nz = 0;
  if (smooth && !model.surface.empty()) {
    // Slope from the neighbours on either side. Ground rising one pixel per pixel eastwards gives
    // nx = -1 and nz = 1, which faces the light and yields about 0.94.
    nx = (model.Surface(x - 1, y) - model.Surface(x + 1, y)) * 0.5f;
    ny = (model.Surface(x, y - 1) - model.Surface(x, y + 1)) * 0.5f;
    nz = 1.0f;
  } else if (smooth) {
    // The surface's normal points to where the neighbourhood is empty.
    for (int dz = -2; dz <= 2; ++dz)
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          // Only empty cells add their offset, so the sum points out of the form. Cells beyond the
          // sides and top of the box read as empty and count as open air.
          if (model.At(x + dx, y + dy, z + dz) != 0)
            continue;
          // Below the box is the ground: solid.
          if (z + dz < 0)
            continue;
          nx += static_cast<float>(dx);
          ny += static_cast<float>(dy);
          nz += static_cast<float>(dz);
        }
  } else if (model.At(x, y, z + 1) == 0) {
    // For flat paints the first exposed face wins, in the order top, south, east. These are the
    // three sides the eye can see, and they give about 0.87, 0.28 and 0.24, which is what sets
    // roofs and table tops apart from their sides.
    nz = 1;
  } else if (model.At(x, y + 1, z) == 0) {
    ny = 1;
  } else if (model.At(x + 1, y, z) == 0) {
    nx = 1;
  } else {
    // All three faces are covered, yet the voxel shows through the diagonal gap between its
    // neighbours. It is lit as a corner turned to the eye, about 0.43.
    nx = ny = nz = 1;
  }
  const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // The offsets can cancel out, for instance when no empty cell lies near; middling light then
  // avoids a division by zero.
  if (length == 0.0f)
    return 0.5f;
  const float facing = (nx * kLightX + ny * kLightY + nz * kLightZ) / length;
  return 0.5f + 0.5f * facing;
}

// How much of the space just above and around a voxel is open to the sky,
// from 0 (a cleft) to 1.
float Openness(const Model& model, int x, int y, int z) {
  // Used for smooth paints alone. A height field is measured by how far the surface rises around
  // the point; other models count the empty cells above it.
  if (!model.surface.empty()) {
    // How far the ground around rises above this point.
    float rise = 0;
    for (int k = 0; k < 8; ++k) {
      const int dx = (k % 3) - 1 + (k == 4 ? 1 : 0), dy = (k / 3) - 1;
      rise += std::max(0.0f, model.Surface(x + 3 * dx, y + 3 * dy) - static_cast<float>(z));
    }
    // The rises are summed over the samples, so 40 pixels in total, not at one place, make a
    // complete cleft.
    return 1.0f - std::min(1.0f, rise / 40.0f);
  }
  int open = 0, all = 0;
  for (int dz = 1; dz <= 3; ++dz)
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        ++all;
        // Counts a block of 5 x 5 x 3 cells, 75 in all, starting one layer above the voxel. With
        // 30 of them filled the result is 0.6, and Draw darkens the voxel by 0.35 * 0.4 = 0.14.
        open += model.At(x + dx, y + dy, z + dz) == 0;
      }
  return static_cast<float>(open) / static_cast<float>(all);
}

// The picture of a model: each pixel shows the voxel nearest the eye along
// its line of sight, the voxels (x, y, z) with x - z and y - z fixed.
ObjectFrame Draw(const Model& model, std::uint32_t salt) {
  // Each pixel of height moves a voxel one pixel up and one left in the picture, so the height
  // adds to both sides. A model of one tile and one lift needs 8 + 4 - 1 = 11 pixels each way.
  const int full_w = model.w + model.h - 1, full_h = model.d + model.h - 1;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(full_w) * full_h, 0);
  for (int py = 0; py < full_h; ++py) {
    for (int px = 0; px < full_w; ++px) {
      // Going down from the top meets the voxel nearest the eye first, since x and y shrink along
      // with z. The search may start outside the box, where At answers 0.
      for (int z = model.h - 1; z >= 0; --z) {
        const int x = px - (model.h - 1) + z, y = py - (model.h - 1) + z;
        const int paint_number = model.At(x, y, z);
        if (paint_number == 0)
          continue;
        const Paint& paint = model.paints[static_cast<std::size_t>(paint_number)];
        std::uint8_t colour = static_cast<std::uint8_t>(paint.first);
        if (paint.levels > 1) {
          // Light of 0.5 leaves the base as it is. The table's wood, with base and light both 0.6,
          // gets about 0.82 on top and 0.47 on its south side before the speckle.
          float b = paint.base + paint.light * (Lighting(model, x, y, z, paint.smooth) - 0.5f);
          if (paint.smooth)
            b -= 0.35f * (1.0f - Openness(model, x, y, z));
          // The voxel's position is packed into one number, distinct as long as the box is at most
          // 64 pixels wide and deep. The widest roof, 8 tiles, just fits; a wider model would
          // repeat its speckle.
          const std::uint32_t speck = Hash(demo::SALT_OBJECT_PAINT, salt,
                                           static_cast<std::uint32_t>((z * 64 + y) * 64 + x));
          b += paint.grain * (Unit(speck) - 0.5f);
          // Brightness may leave the range 0 to 1 by now, so the level is clamped to keep the
          // index inside this ramp and out of its neighbours in the palette.
          const int level = static_cast<int>(std::lround(b * static_cast<float>(paint.levels - 1)));
          colour = static_cast<std::uint8_t>(paint.first + std::clamp(level, 0, paint.levels - 1));
        }
        // Palette index 0 stands for an empty pixel here and in the trimming below, so no paint
        // should resolve to it.
        pixels[static_cast<std::size_t>(py) * full_w + px] = colour;
        break;
      }
    }
  }
  // Trim the empty rows and columns at the top and left; the hot spot is the
  // bottom right pixel.
  int left = full_w - 1, top = full_h - 1;
  // The right and bottom edges are left untrimmed on purpose: the last pixel is where the
  // south-east voxel at ground level falls, whether or not something is drawn there. That keeps
  // frames of different outlines anchored to the same spot.
  for (int py = 0; py < full_h; ++py)
    for (int px = 0; px < full_w; ++px)
      if (pixels[static_cast<std::size_t>(py) * full_w + px] != 0) {
        left = std::min(left, px);
        top = std::min(top, py);
      }
  ObjectFrame frame;
  // For a model with nothing visible, left and top keep their starting values and the frame is a
  // single empty pixel.
  frame.width_px = full_w - left;
  frame.height_px = full_h - top;
  frame.hot_x = frame.width_px - 1;
  frame.hot_y = frame.height_px - 1;
  frame.pixels.resize(static_cast<std::size_t>(frame.width_px) * frame.height_px);
  for (int py = 0; py < frame.height_px; ++py)
    for (int px = 0; px < frame.width_px; ++px)
      frame.pixels[static_cast<std::size_t>(py) * frame.width_px + px] =
          pixels[static_cast<std::size_t>(py + top) * full_w + px + left];
  return frame;
}

// The parts of the key stay apart while b lies in 0 to 4095. Callers often pass x * 64 + y as a,
// which likewise needs y below 64. Adding a small number to the salt gives a second pattern over
// the same positions.
float Noise01(std::uint32_t salt, int a, int b, int c = 0) {
  return Unit(Hash(demo::SALT_OBJECT_FORM, salt, static_cast<std::uint32_t>(a * 4096 + b),
                   static_cast<std::uint32_t>(c)));
}

// ---------------------------------------------------------------------------
// Plants and rocks.

// A crown of leaves: lumps around a centre, ragged at the surface.
void Crown(Model* m, float cx, float cy, float cz, float r, int lumps, std::uint32_t salt,
           int leaves, int lit_leaves) {
  for (int k = 0; k < lumps; ++k) {
    // The angle is free, but the height offset runs from -0.3 to 0.7 of the reach, so the lumps
    // gather above the centre and the crown gets a rounded top.
    const float a = 6.283f * Noise01(salt, k, 1), e = Noise01(salt, k, 2) - 0.3f;
    // Lump 0 sits at the centre with 0.85 of the radius and holds the crown together. The others
    // lie 0.45 to 0.65 of the radius out and are smaller, so each overlaps the core.
    const float reach = k == 0 ? 0.0f : r * (0.45f + 0.2f * Noise01(salt, k, 3));
    const float lx = cx + reach * std::cos(a), ly = cy + reach * std::sin(a), lz = cz + reach * e;
    const float lr = r * (k == 0 ? 0.85f : 0.55f + 0.15f * Noise01(salt, k, 4));
    for (int z = 0; z < m->h; ++z)
      for (int y = 0; y < m->d; ++y)
        for (int x = 0; x < m->w; ++x) {
          const float dx = static_cast<float>(x) + 0.5f - lx,
                      dy = static_cast<float>(y) + 0.5f - ly,
                      dz = (static_cast<float>(z) + 0.5f - lz) * 1.15f;
          const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
          const float ragged = 1.6f * Noise01(salt + 7, x * 64 + y, z);
          // The ragged term takes away 0 to 1.6 and 0.8 is added back, so the edge wavers by 0.8
          // pixels to either side of the lump's radius instead of shrinking it.
          if (dist <= lr - ragged + 0.8f) {
            // Clumps of leaves catch the light in small patches.
            const bool lit = Noise01(salt + 9, (x / 2) * 64 + y / 2, z / 2) > 0.72f;
            // Writes over whatever is there, including branches drawn earlier; trunks are
            // therefore made before the crown.
            m->Set(x, y, z, lit ? lit_leaves : leaves);
          }
        }
  }
}

// A soft shadow on the ground around the foot of a tree or rock, where
// nothing of it stands: translucent shade, deeper towards the middle.
void GroundShadow(Model* m, float cx, float cy, float rx, float ry) {
  // The paints are added to the model on each call, so it should be called once per model. The
  // shape must also be marked translucent in Designs for the shades to blend.
  int shade[kShadeLevels];
  for (int level = 0; level < kShadeLevels; ++level)
    shade[level] = m->AddPaint(Fixed(ShadeColour(level)));
  for (int y = 0; y < m->d; ++y)
    for (int x = 0; x < m->w; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - cx) / rx,
                  dy = (static_cast<float>(y) + 0.5f - cy) / ry;
      // This is a squared distance: the limits 0.3 and 0.65 lie at about 0.55 and 0.81 of the
      // radius.
      const float dist = dx * dx + dy * dy;
      // Only empty voxels of the lowest layer are filled, so whatever touches the ground has to be
      // drawn first or be drawn over the shade.
      if (dist < 1.0f && m->At(x, y, 0) == 0)
        m->Set(x, y, 0, shade[dist < 0.3f ? 2 : dist < 0.65f ? 1 : 0]);
    }
}

// Frames differ in salt, in crown size (odd frames are 0.6 larger) and in a crown moved half a
// pixel west per frame.
ObjectFrame Oak(int frame) {
  Model m(3, 3, 7);
  const std::uint32_t salt = 10 + static_cast<std::uint32_t>(frame);
  const int bark = m.AddPaint(Ramp16(RAMP_DIRT, 0.25f, 0.5f, 0.15f));
  const int leaves = m.AddPaint(Ramp16(RAMP_GRASS, 0.42f, 0.75f, 0.18f, true));
  const int lit = m.AddPaint(Ramp16(RAMP_GRASS, 0.55f, 0.75f, 0.18f, true));
  m.Cylinder(12.0f, 12.0f, 2.0f, 0, 9, bark);
  m.Rod(12, 12, 6, 8, 9, 11, 1.0f, bark);
  m.Rod(12, 12, 7, 16, 11, 12, 1.0f, bark);
  const float r = 9.4f + 0.6f * static_cast<float>(frame % 2);
  Crown(&m, 12.0f - 0.5f * static_cast<float>(frame), 12.0f, 15.5f, r, 6, salt, leaves, lit);
  // The shadow's centre lies 3 pixels south-east of the trunk, away from the light in the
  // north-west.
  GroundShadow(&m, 15.0f, 15.0f, 9.0f, 9.0f);
  return Draw(m, salt);
}

ObjectFrame Fir(int frame) {
  Model m(2, 2, 7);
  const std::uint32_t salt = 20 + static_cast<std::uint32_t>(frame);
  const int bark = m.AddPaint(Ramp16(RAMP_DIRT, 0.2f, 0.4f, 0.1f));
  const int needles = m.AddPaint(Ramp16(RAMP_FOREST, 0.45f, 0.8f, 0.2f, true));
  const int tips = m.AddPaint(Ramp16(RAMP_FOREST, 0.62f, 0.8f, 0.2f, true));
  m.Cylinder(8.0f, 8.0f, 1.2f, 0, 5, bark);
  GroundShadow(&m, 10.0f, 10.0f, 6.5f, 6.5f);
  // The box is 28 pixels high, so the tallest fir, frame 0 with its top at 27, just fits; each
  // further frame is 2 pixels lower.
  const int top = 27 - 2 * frame;
  const int tiers = 4;
  for (int t = 0; t < tiers; ++t) {
    // Each tier a cone drooping at its rim, smaller towards the top.
    const float z0 = 3.0f + static_cast<float>(t) * static_cast<float>(top - 6) / tiers;
    // Tiers overlap, as each is up to 10 pixels high but starts sooner above the last. In frame 0
    // they start at 3, 8.25, 13.5 and 18.75, and the last is cut off at 27.
    const float z1 = std::min(static_cast<float>(top), z0 + 10.0f);
    const float r0 = 7.6f - 1.35f * static_cast<float>(t);
    for (int z = static_cast<int>(z0); z <= static_cast<int>(z1); ++z)
      for (int y = 0; y < m.d; ++y)
        for (int x = 0; x < m.w; ++x) {
          const float dx = static_cast<float>(x) + 0.5f - 8.0f,
                      dy = static_cast<float>(y) + 0.5f - 8.0f;
          // The radius shrinks from r0 at the tier's foot to almost nothing at its top. The added
          // 0.5 keeps a little width in the last layer, so the tip does not vanish.
          const float radius = r0 * (1.0f - (static_cast<float>(z) - z0) / (z1 - z0 + 0.5f));
          const float ragged = 1.2f * Noise01(salt, x * 64 + y, z);
          if (dx * dx + dy * dy <= (radius - ragged + 0.6f) * (radius - ragged + 0.6f)) {
            // Lighter needles appear only within 1.5 pixels of the rim, and there on about half
            // the voxels.
            const bool tip = radius - std::sqrt(dx * dx + dy * dy) < 1.5f &&
                             Noise01(salt + 3, x * 64 + y, z) > 0.5f;
            m.Set(x, y, z, tip ? tips : needles);
          }
        }
  }
  return Draw(m, salt);
}

ObjectFrame Birch(int frame) {
  Model m(2, 2, 6);
  const std::uint32_t salt = 30 + static_cast<std::uint32_t>(frame);
  const int bark = m.AddPaint(Ramp8(OBJECT_PLASTER, 0.6f, 0.6f, 0.1f));
  const int mark = m.AddPaint(Fixed(AccentColour(ACCENT_IRON)));
  // Frame 0 is green; the others take the autumn ramp at its bright end (frame 1) or its dark end.
  Paint leaf = frame == 0 ? Ramp16(RAMP_GRASS, 0.55f, 0.7f, 0.2f, true)
                          : Ramp8(OBJECT_AUTUMN, frame == 1 ? 0.72f : 0.38f, 0.7f, 0.2f, true);
  const int leaves = m.AddPaint(leaf);
  // The first paint is already stored as a copy, so this brightens only the lit one.
  leaf.base += 0.14f;
  const int lit = m.AddPaint(leaf);
  m.Cylinder(8.0f, 8.0f, 1.0f, 0, 10, bark);
  for (int z = 2; z < 10; z += 3)
    m.Set(8, 8 + (z % 2), z, mark);
  Crown(&m, 7.5f, 7.5f, 14.5f, 6.8f, 4, salt, leaves, lit);
  GroundShadow(&m, 10.0f, 10.0f, 6.0f, 6.0f);
  return Draw(m, salt);
}

ObjectFrame Bush(int frame) {
  Model m(2, 2, 2);
  const std::uint32_t salt = 40 + static_cast<std::uint32_t>(frame);
  const int leaves = m.AddPaint(frame == 1 ? Ramp16(RAMP_FOREST, 0.5f, 0.7f, 0.2f, true)
                                           : Ramp16(RAMP_GRASS, 0.45f, 0.7f, 0.2f, true));
  const int lit = m.AddPaint(frame == 1 ? Ramp16(RAMP_FOREST, 0.65f, 0.7f, 0.2f, true)
                                        : Ramp16(RAMP_GRASS, 0.58f, 0.7f, 0.2f, true));
  Crown(&m, 8.0f, 8.0f, 2.5f, 6.5f, 4, salt, leaves, lit);
  GroundShadow(&m, 10.0f, 10.0f, 6.0f, 6.0f);
  if (frame == 2) {
    // Flowers on the outside of the bush.
    const int colours[3] = {m.AddPaint(Fixed(AccentColour(ACCENT_RED))),
                            m.AddPaint(Fixed(AccentColour(ACCENT_WHITE))),
                            m.AddPaint(Fixed(AccentColour(ACCENT_YELLOW)))};
    for (int z = 0; z < m.h; ++z)
      for (int y = 0; y < m.d; ++y)
        for (int x = 0; x < m.w; ++x)
          if (m.At(x, y, z) != 0 && m.At(x, y, z + 1) == 0 && Noise01(salt, x * 64 + y, z) > 0.86f)
            m.Set(x, y, z, colours[(x + y) % 3]);
  }
  return Draw(m, salt);
}

// A lump of rock: an ellipsoid roughened and cut by a few flat faces.
void Rock(Model* m, float cx, float cy, float rx, float ry, float rz, std::uint32_t salt,
          int paint) {
  for (int z = 0; z < m->h; ++z)
    for (int y = 0; y < m->d; ++y)
      for (int x = 0; x < m->w; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
        const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
        // The centre lies on the ground, so only the upper half of the ellipsoid exists and the
        // rock rests on its widest part.
        const float dz = (static_cast<float>(z) + 0.5f) / rz;
        float dist = dx * dx + dy * dy + dz * dz;
        // Facets: planes through the lump at a few angles.
        for (int k = 0; k < 4; ++k) {
          const float a = 6.283f * Noise01(salt, k, 5), tilt = 0.4f + 0.5f * Noise01(salt, k, 6);
          const float plane =
              dx * std::cos(a) * tilt + dy * std::sin(a) * tilt + dz * (1.0f - tilt);
          // Taking the larger value keeps only what lies inside both the ellipsoid and each facet.
          // As the limit is 1, a facet cuts where its plane value passes about 0.82, the root of 1
          // / 1.5.
          dist = std::max(dist, plane * plane * 1.5f);
        }
        if (dist <= 1.0f - 0.12f * Noise01(salt + 1, x * 64 + y, z))
          m->Set(x, y, z, paint);
      }
}

ObjectFrame Stones(int frame) {
  Model m(1, 1, 1);
  const std::uint32_t salt = 50 + static_cast<std::uint32_t>(frame);
  const int rock = m.AddPaint(Ramp16(RAMP_ROCK, 0.52f, 0.8f, 0.12f, true));
  Rock(&m, 4.0f + static_cast<float>(frame % 2), 4.5f, 3.2f, 2.6f,
       3.0f + static_cast<float>(frame % 3) * 0.4f, salt, rock);
  if (frame >= 2)
    Rock(&m, 1.8f, 2.0f, 1.6f, 1.5f, 1.8f, salt + 5, rock);
  return Draw(m, salt);
}

ObjectFrame Boulder(int frame) {
  Model m(2, 2, 3);
  const std::uint32_t salt = 60 + static_cast<std::uint32_t>(frame);
  const int rock = m.AddPaint(Ramp16(RAMP_ROCK, 0.5f, 0.85f, 0.12f, true));
  const int moss = m.AddPaint(Ramp16(RAMP_HILLS, 0.45f, 0.7f, 0.2f, true));
  Rock(&m, 8.0f, 8.5f, 7.2f, 6.0f, 9.0f + static_cast<float>(frame), salt, rock);
  if (frame != 1)
    Rock(&m, 3.5f, 11.5f, 3.2f, 3.0f, 4.5f, salt + 11, rock);
  GroundShadow(&m, 10.0f, 10.0f, 6.5f, 6.5f);
  // Moss grows on rock open to the sky on the north-west side (x + y below 14), in patches of 2
  // pixels. The test for the rock paint keeps it off the shadow, which is already in the model.
  for (int z = 0; z < m.h; ++z)
    for (int y = 0; y < m.d; ++y)
      for (int x = 0; x < m.w; ++x)
        if (m.At(x, y, z) == rock && m.At(x, y, z + 1) == 0 && x + y < 14 &&
            Noise01(salt + 2, x / 2 * 64 + y / 2, z / 2) > 0.55f)
          m.Set(x, y, z, moss);
  return Draw(m, salt);
}

ObjectFrame Reeds(int frame) {
  Model m(1, 1, 2);
  const std::uint32_t salt = 70 + static_cast<std::uint32_t>(frame);
  const int stalk = m.AddPaint(Ramp16(RAMP_SWAMP, 0.6f, 0.5f, 0.3f));
  const int head = m.AddPaint(Fixed(AccentColour(ACCENT_DARK_BARK)));
  for (int k = 0; k < 9; ++k) {
    const int x = static_cast<int>(8.0f * Noise01(salt, k, 1)),
              y = static_cast<int>(8.0f * Noise01(salt, k, 2));
    // Stalks end at 3 to 7, inside the 8 pixel box. Stalks 0, 3 and 6 carry a head on their top
    // two pixels.
    const int top = 3 + static_cast<int>(5.0f * Noise01(salt, k, 3));
    m.Box(x, x, y, y, 0, top, stalk);
    if (k % 3 == 0)
      m.Box(x, x, y, y, top - 1, top, head);
  }
  return Draw(m, salt);
}

ObjectFrame DeadTree(int frame) {
  Model m(2, 2, 6);
  const std::uint32_t salt = 80 + static_cast<std::uint32_t>(frame);
  const int wood = m.AddPaint(Ramp16(RAMP_HILLS, 0.35f, 0.6f, 0.15f));
  m.Rod(8, 8, 0, 8, 8, 15, 1.3f, wood);
  // Branches start every 2 pixels from height 7 to 15, each rising 4 and reaching half a pixel
  // less than the one below, so the tree narrows upwards.
  for (int k = 0; k < 5; ++k) {
    const float a = 6.283f * Noise01(salt, k, 1);
    const float z0 = 7.0f + 2.0f * static_cast<float>(k),
                reach = 5.0f - 0.5f * static_cast<float>(k);
    m.Rod(8, 8, z0, 8 + reach * std::cos(a), 8 + reach * std::sin(a), z0 + 4, 0.6f, wood);
  }
  return Draw(m, salt);
}

// ---------------------------------------------------------------------------
// The mountains. Along an edge a piece's height depends only on the two
// corners there and on noise repeating with the piece's size, so that
// neighbouring pieces meet without a seam; a variant's own crags vanish at
// the edges.

constexpr int kMountainPx = kMountainTiles * 8;
// MountainPiece divides by this and DemoObjectFrame multiplies by it; the static_assert in
// AddDemoObjectShapes checks that it fills the mountain shapes exactly.
constexpr int kPiecesPerShape = 32;  // frames of a mountain shape

// Smooth value noise repeating every kMountainPx pixels.
float PeriodicNoise(float x, float y, int cells, std::uint32_t salt) {
  // Scales pixels to lattice cells, blends the four lattice values around the point and wraps the
  // lattice at cells. The result at x = kMountainPx thus equals that at 0, and pieces laid side by
  // side continue each other's noise.
  const float fx = x * static_cast<float>(cells) / kMountainPx,
              fy = y * static_cast<float>(cells) / kMountainPx;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  auto at = [&](int i, int j) {
    // The second remainder brings a negative index back into range, since % keeps the sign in C++.
    return Noise01(salt, ((i % cells) + cells) % cells, ((j % cells) + cells) % cells);
  };
  const float u = fx - static_cast<float>(ix), v = fy - static_cast<float>(iy);
  // The smoothed weights are flat at both ends, so no creases show along the lattice lines.
  const float su = u * u * (3 - 2 * u), sv = v * v * (3 - 2 * v);
  const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * su;
  const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * su;
  return top + (bottom - top) * sv;
}

// Corner levels and variant of piece number k (k = combination * variants + variant).
void PieceOf(int k, int levels[4], int* variant) {
  *variant = k % kMountainVariants;
  // Reads the combination as a number in base kMountainLevels with corner 0 as its lowest digit,
  // undoing what MountainPiece packs. Mountain uses the corners in the order north-west,
  // north-east, south-west, south-east.
  int combination = k / kMountainVariants;
  for (int c = 0; c < 4; ++c) {
    levels[c] = combination % kMountainLevels;
    combination /= kMountainLevels;
  }
}

ObjectFrame Mountain(int k) {
  Model m(kMountainTiles, kMountainTiles, 7);
  int level[4], variant;
  PieceOf(k, level, &variant);
  const std::uint32_t salt =
      200 + static_cast<std::uint32_t>(k) * 4 + static_cast<std::uint32_t>(variant);
  const int rock = m.AddPaint(Ramp16(RAMP_ROCK, 0.4f, 1.3f, 0.1f, true));
  const int dark_rock = m.AddPaint(Ramp16(RAMP_ROCK, 0.3f, 1.3f, 0.1f, true));
  const int scree = m.AddPaint(Ramp16(RAMP_ROCK, 0.45f, 0.8f, 0.3f, true));
  const int snow = m.AddPaint(Ramp16(RAMP_SNOW, 0.6f, 0.8f, 0.06f, true));
  // The corner height in pixels for each level. The top one exceeds the peak of 27 and is cut down
  // to it further on.
  constexpr float kLevelPx[kMountainLevels] = {0.0f, 12.0f, 20.0f, 28.0f};
  const float peak = static_cast<float>(m.h) - 1.0f;
  m.surface.assign(static_cast<std::size_t>(m.w) * m.d, 0.0f);
  // Darker rock in blocks of 3 pixels each way.
  std::vector<bool> dark(16 * 16 * 10);
  for (int z = 0; z < 10; ++z)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        dark[static_cast<std::size_t>((z * 16 + y) * 16 + x)] =
            Noise01(salt + 5, x * 64 + y, z) > 0.72f;
  for (int y = 0; y < m.d; ++y)
    for (int x = 0; x < m.w; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      const float u = fx / kMountainPx, v = fy / kMountainPx;
      // Straight between the corners, so that no piece shows its corners as
      // flats; the piece's own crags on top, vanishing at its edges.
      const float base = (kLevelPx[level[0]] * (1 - u) + kLevelPx[level[1]] * u) * (1 - v) +
                         (kLevelPx[level[2]] * (1 - u) + kLevelPx[level[3]] * u) * v;
      // Crags: a folded noise, sharp along its ridges; near the edges the one
      // every piece shares, inside the piece's own.
      const float window = std::sin(3.1416f * u) * std::sin(3.1416f * v);
      auto crags = [&](std::uint32_t from) {
        // The fold is 1 where the noise crosses 0.5 and falls to 0 at either extreme; its square
        // gives narrow ridges. Subtracting 0.35 lets the crags cut into the slope as well as stand
        // on it.
        const float fold = 1.0f - 2.0f * std::fabs(PeriodicNoise(fx, fy, 3, from) - 0.5f);
        return 9.0f * (fold * fold - 0.35f) + 3.0f * (PeriodicNoise(fx, fy, 8, from + 1) - 0.5f);
      };
      // Crags fade out as the base drops under 2.5 pixels, and are gone at 0, so low corners run
      // out into flat ground.
      const float rise = std::min(1.0f, base / 2.5f);
      float height = base + rise * (crags(300) * (1.0f - window) + crags(salt) * window);
      // Steeper towards the peaks.
      height = height > 0.0f ? peak * std::pow(height / peak, 1.3f) : 0.0f;
      height = std::min(height, peak);
      // Stored even where no rock is drawn, because Lighting and Openness measure neighbouring
      // pixels against it.
      m.surface[static_cast<std::size_t>(y) * m.w + x] = std::max(height, 0.0f);
      // Below 1.5 pixels the rock ends and the voxels stay empty.
      if (height < 1.5f)
        continue;
      const int top = static_cast<int>(height);
      const float snow_line = 22.5f + 3.0f * Noise01(salt + 6, x / 2 * 64 + y / 2, 0);
      for (int z = 0; z <= top; ++z) {
        // Later choices override earlier ones: scree replaces rock wherever the column is low,
        // snow replaces either above its line, which wavers between 22.5 and 25.5.
        int paint =
            dark[static_cast<std::size_t>((z / 3 * 16 + y / 3) * 16 + x / 3)] ? dark_rock : rock;
        if (height < 3.5f)
          paint = scree;
        if (static_cast<float>(z) > snow_line)
          paint = snow;
        m.Set(x, y, z, paint);
      }
    }
  // Where the piece is low at its south-east tile, it draws that tile as the
  // mountain ground that lies there, since the ground under a piece is not
  // drawn.
  if (level[3] == 0) {
    // Maps a palette colour to its paint number so that each colour is added only once, which
    // saves the limited paint numbers. 0 can mean not yet added because paint 0 is the empty one.
    std::vector<int> paint_of(256, 0);
    for (int y = m.d - 8; y < m.d; ++y)
      for (int x = m.w - 8; x < m.w; ++x) {
        if (m.At(x, y, 0) != 0)
          continue;
        const std::uint8_t colour =
            DemoGroundTexel(GROUND_MOUNTAIN, k % kGroundFrames, x % 8, y % 8);
        if (paint_of[colour] == 0)
          paint_of[colour] = m.AddPaint(Fixed(colour));
        // A fixed colour in the lowest layer reaches the picture unlit, exactly as the ground
        // texel gives it.
        m.Set(x, y, 0, paint_of[colour]);
      }
  }
  return Draw(m, static_cast<std::uint32_t>(k));
}

// ---------------------------------------------------------------------------
// Houses. Walls stand in the south half of their tile (reflected: the east
// half), so that the walls of a house of whole tiles meet at its corners in
// the south-east quarter of the corner tile.

struct WallPaints {
  int plaster, timber, plinth, stone, stone_dark;
};

// Fills the struct in declaration order: plaster, timber, plinth, stone, dark stone. The numbers
// are valid only in the model they were added to.
WallPaints AddWallPaints(Model* m) {
  return {m->AddPaint(Ramp8(OBJECT_PLASTER, 0.62f, 0.55f, 0.06f)),
          m->AddPaint(Ramp8(OBJECT_TIMBER, 0.45f, 0.6f, 0.08f)),
          m->AddPaint(Ramp16(RAMP_STONE, 0.45f, 0.5f, 0.15f)),
          m->AddPaint(Ramp16(RAMP_STONE, 0.6f, 0.5f, 0.18f)),
          m->AddPaint(Ramp16(RAMP_STONE, 0.42f, 0.5f, 0.15f))};
}

constexpr int kWallPx = kWallLifts * 4;

// A plain wall across the tile, plaster between timber or stone in courses.
void WallBody(Model* m, const WallPaints& p, bool stone) {
  // Fills the south half of the tile, y 4 to 7, over its full width so that walls of neighbouring
  // tiles join up.
  if (stone) {
    for (int z = 0; z < kWallPx; ++z)
      for (int x = 0; x < 8; ++x) {
        // Courses of 3 pixels, blocks of 4 shifted every course.
        const int course = z / 3, bx = (x + (course % 2) * 2) % 4;
        const bool joint = z % 3 == 2 || bx == 3;
        for (int y = 4; y < 8; ++y)
          m->Set(x, y, z, joint ? p.stone_dark : p.stone);
      }
    return;
  }
  m->Box(0, 7, 4, 7, 0, 2, p.plinth);
  m->Box(0, 7, 4, 7, 3, kWallPx - 3, p.plaster);
  m->Box(0, 7, 4, 7, kWallPx - 2, kWallPx - 1, p.timber);
}

ObjectFrame Wall(int frame) {
  Model m(1, 1, kWallLifts);
  const WallPaints p = AddWallPaints(&m);
  switch (frame) {
    case WALL_PLASTER:
      WallBody(&m, p, false);
      break;
    case WALL_POST:
      m.Box(0, 0, 0, 0, 0, 0, 0);
      // The post starts at 3, one pixel north of where the wall body starts at 4, so it covers the
      // corner where two walls meet.
      m.Box(3, 7, 3, 7, 0, 2, p.plinth);
      m.Box(3, 7, 3, 7, 3, kWallPx - 1, p.timber);
      break;
    case WALL_BRACED:
      WallBody(&m, p, false);
      for (int z = 3; z <= kWallPx - 3; ++z) {
        // The brace climbs from x = 0 above the plinth to x = 7 under the top beam. Its second
        // pixel falls outside the box there and is dropped.
        const int x = (z - 3) * 7 / (kWallPx - 6);
        m.Box(x, x + 1, 6, 7, z, z, p.timber);
      }
      m.Box(0, 7, 6, 7, 10, 11, p.timber);
      break;
    case WALL_STONE:
      WallBody(&m, p, true);
      break;
    default:  // WALL_STONE_CORNER
      m.Box(3, 7, 3, 7, 0, kWallPx - 1, p.stone_dark);
      // Leaves every third pixel dark, at the same heights as the level joints of the stone wall,
      // so the courses line up at the corner.
      for (int z = 0; z < kWallPx; z += 3)
        m.Box(3, 7, 3, 7, z, z + 1, p.stone);
      break;
  }
  return Draw(m, 300 + static_cast<std::uint32_t>(frame));
}

ObjectFrame Window(int frame) {
  Model m(1, 1, kWallLifts);
  const WallPaints p = AddWallPaints(&m);
  const bool stone = frame == 1;
  WallBody(&m, p, stone);
  // The opening, the glass set back in it, a frame and a sill.
  m.Box(1, 6, 4, 7, 7, 15, 0);
  const int frame_paint = p.timber;
  // The carved opening is first filled with a solid sheet of frame at y = 5; glass then replaces
  // its middle and the bars are laid over the glass. The order matters, since each step overwrites
  // the last.
  m.Box(1, 6, 5, 5, 7, 15, frame_paint);
  int glass[kGlassLevels];
  for (int g = 0; g < kGlassLevels; ++g)
    glass[g] = m.AddPaint(Fixed(GlassColour(g)));
  for (int z = 8; z <= 14; ++z)
    for (int x = 2; x <= 5; ++x) {
      // Clear glass with a glint towards the top left.
      m.Set(x, 5, z, glass[std::clamp((z - 8) / 2 + (5 - x) / 2 - 1, 0, kGlassLevels - 1)]);
    }
  m.Box(1, 6, 5, 7, 6, 6, frame_paint);   // sill
  m.Box(3, 4, 5, 5, 8, 14, frame_paint);  // the bar down the middle
  m.Box(2, 5, 5, 5, 11, 11, frame_paint);
  return Draw(m, 320 + static_cast<std::uint32_t>(frame));
}

ObjectFrame Door(int frame) {
  Model m(1, 1, kWallLifts);
  const WallPaints p = AddWallPaints(&m);
  WallBody(&m, p, frame == 1);
  const int planks = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.5f, 0.6f, 0.1f));
  const int seams = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.25f, 0.5f, 0.05f));
  const int iron = m.AddPaint(Fixed(AccentColour(ACCENT_IRON)));
  // Cuts the doorway out of a finished wall, which leaves the wall above the lintel in the house's
  // own material.
  m.Box(0, 7, 4, 7, 0, 14, 0);
  m.Box(0, 0, 4, 7, 0, 14, p.timber);
  m.Box(7, 7, 4, 7, 0, 14, p.timber);
  m.Box(0, 7, 4, 7, 15, 16, p.timber);  // lintel
  for (int x = 1; x <= 6; ++x)
    m.Box(x, x, 5, 6, 0, 14, x % 2 == 0 ? seams : planks);
  m.Box(1, 6, 6, 6, 3, 3, iron);
  m.Box(1, 6, 6, 6, 11, 11, iron);
  m.Set(5, 7, 7, iron);
  return Draw(m, 340 + static_cast<std::uint32_t>(frame));
}

// A pitched roof over a whole house, its ridge running east to west, gables
// at the ends, a chimney on the north slope.
ObjectFrame Roof(int x_tiles, int y_tiles, int frame) {
  Model m(x_tiles, y_tiles, 4);
  const std::uint32_t salt = 400 + static_cast<std::uint32_t>(x_tiles * 16 + y_tiles * 4 + frame);
  Paint cover, cover_dark;
  switch (frame) {
    case ROOF_TILES:
      cover = Ramp8(OBJECT_ROOF, 0.6f, 0.7f, 0.08f);
      break;
    case ROOF_SLATE:
      cover = Ramp8(OBJECT_SLATE, 0.6f, 0.7f, 0.08f);
      break;
    default:
      cover = Ramp16(RAMP_SAND, 0.5f, 0.7f, 0.25f);
      break;
  }
  cover_dark = cover;
  cover_dark.base -= 0.2f;
  const int main = m.AddPaint(cover), dark = m.AddPaint(cover_dark);
  Paint ridge_paint = cover;
  ridge_paint.base -= 0.3f;
  const int ridge = m.AddPaint(ridge_paint);
  const int gable = m.AddPaint(Ramp8(OBJECT_PLASTER, 0.55f, 0.5f, 0.05f));
  const int beam = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.4f, 0.5f, 0.05f));
  const int brick = m.AddPaint(Ramp8(OBJECT_ROOF, 0.35f, 0.6f, 0.15f));
  const float half = static_cast<float>(m.d) / 2.0f;
  // The ridge stays below the top of the box so that the chimney can rise 2 pixels above it.
  const float ridge_z = static_cast<float>(m.h) - 3.0f;
  for (int y = 0; y < m.d; ++y) {
    const float from_ridge = std::fabs(static_cast<float>(y) + 0.5f - half);
    // Height falls evenly from the ridge to the eaves. On a roof 5 tiles deep, half is 20: the
    // rows beside the ridge, 0.5 away, reach 13, and the outermost, 19.5 away, reach 1.
    const int top = static_cast<int>(ridge_z * (1.0f - (from_ridge - 0.5f) / half) + 0.5f);
    for (int x = 0; x < m.w; ++x) {
      for (int z = 0; z <= top && z < m.h; ++z) {
        int paint;
        // The covering is two voxels thick. Everything below is filled too, so that no line of
        // sight passes through the roof.
        if (z >= top - 1) {
          // Courses along the ridge, every 3 pixels down the slope.
          const int course = static_cast<int>(from_ridge) / 3;
          const bool edge = static_cast<int>(from_ridge) % 3 == 0;
          // Tiles and slates are 4 pixels wide and shift by 2 in every other course; thatch uses
          // narrow strips of 2 without a shift.
          int piece = (x + (course % 2) * 2) / 4;
          if (frame == ROOF_THATCH)
            piece = x / 2;
          const bool shaded = Noise01(salt, piece, course) > 0.8f;
          paint = edge || shaded ? dark : main;
          if (from_ridge < 1.0f)
            paint = ridge;
        } else if (x >= m.w - 1 || x == 0) {
          paint = (z == top - 2 || (z % 6 == 0)) ? beam : gable;
        } else {
          paint = main;
        }
        m.Set(x, y, z, paint);
      }
    }
  }
  // The eaves' edge, a little darker.
  m.Box(0, m.w - 1, m.d - 1, m.d - 1, 0, 0, dark);
  // The chimney is 4 pixels square, a quarter of the way along, and starts 6 pixels north of the
  // ridge. It begins at the ground layer, so it meets the slope whatever the roof's height there.
  const int cx = m.w / 4, cy = static_cast<int>(half) - 6;
  m.Box(cx, cx + 3, cy, cy + 3, 0, m.h - 1, brick);
  m.Box(cx, cx + 3, cy, cy + 3, m.h - 1, m.h - 1, ridge);
  return Draw(m, salt);
}

// ---------------------------------------------------------------------------
// Furniture and things.

ObjectFrame Table() {
  Model m(2, 1, kTableLifts);
  const int wood = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.6f, 0.6f, 0.06f));
  const int legs = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.35f, 0.5f, 0.05f));
  m.Box(1, 14, 1, 6, 6, 7, wood);
  for (int x : {1, 13})
    for (int y : {1, 5})
      m.Box(x, x + 1, y, y + 1, 0, 5, legs);
  for (int x = 4; x < 14; x += 4)
    m.Box(x, x, 1, 6, 7, 7, legs);  // the boards' joints
  return Draw(m, 500);
}

ObjectFrame Chair(int frame) {
  Model m(1, 1, 3);
  const int wood = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.55f, 0.6f, 0.06f));
  m.Box(1, 6, 1, 6, 4, 4, wood);
  for (int x : {1, 6})
    for (int y : {1, 6})
      m.Box(x, x, y, y, 0, 3, wood);
  // Frame 0 has its back to the north, the other to the south. The back is filled, hollowed out
  // and given a middle slat again, in that order.
  const int back = frame == 0 ? 1 : 6;
  m.Box(1, 6, back, back, 5, 10, wood);
  m.Box(2, 5, back, back, 6, 8, 0);
  m.Box(3, 4, back, back, 6, 8, wood);
  return Draw(m, 510 + static_cast<std::uint32_t>(frame));
}

ObjectFrame Bed(int frame) {
  Model m(1, 2, 2);
  const int wood = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.45f, 0.6f, 0.06f));
  const int linen = m.AddPaint(Fixed(AccentColour(ACCENT_LINEN)));
  const int pillow = m.AddPaint(Fixed(AccentColour(ACCENT_WHITE)));
  const int cover = m.AddPaint(Fixed(AccentColour(frame == 0 ? ACCENT_BLUE : ACCENT_RED)));
  m.Box(0, 7, 0, 15, 0, 2, wood);
  m.Box(1, 6, 1, 14, 3, 3, linen);
  // The cover lies one voxel above the linen, and the boxes after it bring it down over the edge,
  // both sides and the foot. The north end stays bare for the pillow and headboard.
  m.Box(1, 6, 5, 14, 4, 4, cover);
  m.Box(1, 6, 5, 5, 3, 4, cover);
  m.Box(0, 0, 5, 14, 2, 3, cover);
  m.Box(7, 7, 5, 14, 2, 3, cover);
  m.Box(0, 7, 14, 15, 2, 3, cover);
  m.Box(2, 5, 1, 3, 4, 4, pillow);
  m.Box(0, 7, 0, 0, 0, 7, wood);  // headboard
  return Draw(m, 520 + static_cast<std::uint32_t>(frame));
}

ObjectFrame Chest() {
  Model m(1, 1, 2);
  const int wood = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.5f, 0.6f, 0.08f));
  const int iron = m.AddPaint(Fixed(AccentColour(ACCENT_IRON)));
  const int gold = m.AddPaint(Fixed(AccentColour(ACCENT_GOLD)));
  m.Box(0, 7, 1, 6, 0, 5, wood);
  m.Box(0, 7, 2, 5, 6, 6, wood);  // the lid's curve
  m.Box(1, 1, 1, 6, 0, 6, iron);
  m.Box(6, 6, 1, 6, 0, 6, iron);
  m.Box(3, 4, 6, 6, 3, 4, gold);  // the lock
  return Draw(m, 530);
}

ObjectFrame Barrel() {
  Model m(1, 1, 2);
  const int staves = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.55f, 0.7f, 0.1f, true));
  const int hoops = m.AddPaint(Fixed(AccentColour(ACCENT_IRON)));
  for (int z = 0; z < 8; ++z) {
    // The radius grows from 3.0 at both ends to about 3.6 in the middle; each layer is its own
    // cylinder one voxel high.
    const float bulge = 3.0f + 0.6f * std::sin(3.1416f * static_cast<float>(z) / 7.0f);
    m.Cylinder(4.0f, 4.0f, bulge, z, z, (z == 1 || z == 6) ? hoops : staves);
  }
  return Draw(m, 540);
}

ObjectFrame Cupboard() {
  Model m(2, 1, 4);
  const int wood = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.5f, 0.6f, 0.06f));
  const int panel = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.35f, 0.6f, 0.06f));
  const int knob = m.AddPaint(Fixed(AccentColour(ACCENT_GOLD)));
  m.Box(1, 14, 3, 7, 0, 15, wood);
  m.Box(2, 6, 7, 7, 2, 13, panel);
  m.Box(9, 13, 7, 7, 2, 13, panel);
  m.Set(7, 7, 8, knob);
  m.Set(8, 7, 8, knob);
  return Draw(m, 550);
}

ObjectFrame Tableware(int frame) {
  Model m(1, 1, 2);
  const int plate = m.AddPaint(Fixed(AccentColour(ACCENT_LINEN)));
  switch (frame) {
    case WARE_BREAD: {
      const int bread = m.AddPaint(Ramp16(RAMP_SAND, 0.45f, 0.7f, 0.1f, true));
      m.Cylinder(4.0f, 4.0f, 3.2f, 0, 0, plate);
      m.Ellipsoid(4.0f, 4.0f, 1.0f, 2.6f, 1.8f, 2.0f, bread);
      break;
    }
    case WARE_MUG: {
      const int clay = m.AddPaint(Ramp8(OBJECT_ROOF, 0.5f, 0.6f, 0.05f));
      m.Cylinder(4.0f, 4.0f, 1.6f, 0, 3, clay);
      m.Box(6, 6, 3, 4, 1, 2, clay);
      break;
    }
    case WARE_BOTTLE: {
      const int glass = m.AddPaint(Fixed(AccentColour(ACCENT_GREEN)));
      m.Cylinder(4.0f, 4.0f, 1.5f, 0, 3, glass);
      m.Cylinder(4.0f, 4.0f, 0.7f, 4, 6, glass);
      break;
    }
    case WARE_CANDLE: {
      const int wax = m.AddPaint(Fixed(AccentColour(ACCENT_WHITE)));
      const int flame = m.AddPaint(Fixed(AccentColour(ACCENT_FLAME)));
      m.Cylinder(4.0f, 4.0f, 2.2f, 0, 0, m.AddPaint(Fixed(AccentColour(ACCENT_GOLD))));
      m.Cylinder(4.0f, 4.0f, 0.8f, 1, 4, wax);
      m.Box(3, 3, 3, 3, 5, 6, flame);
      break;
    }
    default: {  // WARE_APPLES
      const int bowl = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.5f, 0.6f, 0.05f));
      const int apple = m.AddPaint(Fixed(AccentColour(ACCENT_RED)));
      m.Cylinder(4.0f, 4.0f, 3.0f, 0, 1, bowl);
      for (int k = 0; k < 4; ++k)
        m.Ellipsoid(3.0f + static_cast<float>(k % 2) * 2.2f,
                    3.0f + static_cast<float>(k / 2) * 2.2f, 2.2f, 1.2f, 1.2f, 1.2f, apple);
      break;
    }
  }
  return Draw(m, 560 + static_cast<std::uint32_t>(frame));
}

ObjectFrame Coins() {
  Model m(1, 1, 1);
  const int gold = m.AddPaint(Ramp16(RAMP_SAND, 0.8f, 0.5f, 0.3f));
  m.Ellipsoid(4.0f, 4.0f, 0.0f, 3.0f, 2.5f, 2.0f, gold);
  return Draw(m, 570);
}

ObjectFrame Well() {
  Model m(2, 2, 4);
  const int stone = m.AddPaint(Ramp16(RAMP_STONE, 0.6f, 0.6f, 0.2f, true));
  const int water = m.AddPaint(Fixed(RampColour(RAMP_DEEP, 4)));
  const int wood = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.45f, 0.6f, 0.05f));
  const int roof = m.AddPaint(Ramp8(OBJECT_ROOF, 0.55f, 0.7f, 0.05f));
  m.Cylinder(8.0f, 8.0f, 6.5f, 0, 5, stone);
  // Hollows the stone ring from height 2 up, then the water replaces the stone at height 1. Posts
  // and roof come last.
  m.Cylinder(8.0f, 8.0f, 4.5f, 2, 5, 0);
  m.Cylinder(8.0f, 8.0f, 4.5f, 1, 1, water);
  m.Box(1, 2, 7, 8, 0, 12, wood);
  m.Box(13, 14, 7, 8, 0, 12, wood);
  m.Box(1, 14, 7, 8, 11, 11, wood);
  for (int z = 12; z < 16; ++z) {
    const int reach = 15 - z;
    // The roof steps in by a pixel on each side per layer, from y 3 to 12 at height 12 down to y 6
    // to 9 at 15.
    m.Box(0, 15, 7 - reach - 1, 8 + reach + 1, z, z, roof);
  }
  return Draw(m, 580);
}

// Its flame flickers: frames of the animation that burn wider and narrower,
// higher and lower.
ObjectFrame LampPost(int frame) {
  static const int kFlameTop[kLampFrames] = {10, 10, 8, 8};
  static const int kFlameInset[kLampFrames] = {0, 1, 0, 1};
  Model m(1, 1, 3);
  const int iron = m.AddPaint(Fixed(AccentColour(ACCENT_IRON)));
  const int flame = m.AddPaint(Fixed(AccentColour(ACCENT_FLAME)));
  m.Cylinder(4.0f, 4.0f, 1.0f, 0, 6, iron);
  m.Cylinder(4.0f, 4.0f, 2.0f, 0, 0, iron);
  m.Box(2, 5, 2, 5, 7, 7, iron);
  const int inset = kFlameInset[frame % kLampFrames];
  // The flame fills a square of 4 pixels, or 2 with the inset. The iron corners are drawn after
  // it, because the wide flame would cover them.
  m.Box(2 + inset, 5 - inset, 2 + inset, 5 - inset, 8, kFlameTop[frame % kLampFrames], flame);
  for (int x : {2, 5})
    for (int y : {2, 5})
      m.Box(x, x, y, y, 8, 10, iron);
  m.Box(2, 5, 2, 5, 11, 11, iron);
  return Draw(m, 590);
}

// Lamplight on the ground around a lamp post: strongest at the middle.
ObjectFrame LightPool() {
  Model m(3, 3, 1);
  int light[kLightLevels];
  for (int level = 0; level < kLightLevels; ++level)
    light[level] = m.AddPaint(Fixed(LightColour(level)));
  for (int y = 0; y < m.d; ++y)
    for (int x = 0; x < m.w; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - 12.0f,
                  dy = static_cast<float>(y) + 0.5f - 12.0f;
      const float dist = std::sqrt(dx * dx + dy * dy) / 11.5f;
      if (dist >= 1.0f)
        continue;
      // Levels rise towards the middle, and the radius of 11.5 keeps the pool within its 24 pixel
      // box. The clamp guards the ends of the range.
      const int level =
          std::clamp(static_cast<int>((1.0f - dist) * kLightLevels), 0, kLightLevels - 1);
      m.Set(x, y, 0, light[level]);
    }
  return Draw(m, 600);
}

ObjectFrame Egg() {
  Model m(1, 1, 1);
  const int shell = m.AddPaint(Ramp16(RAMP_SNOW, 0.6f, 0.5f, 0.1f, true));
  m.Ellipsoid(4.0f, 4.0f, 1.0f, 2.5f, 2.5f, 3.0f, shell);
  return Draw(m, 610);
}

struct ShapeDesign {
  int shape;
  int frames;
  ShapeInfo info;
};

ShapeInfo Info(int x_tiles, int y_tiles, int lifts, int shape_class, bool solid = true) {
  ShapeInfo info;
  info.x_tiles = x_tiles;
  info.y_tiles = y_tiles;
  info.height_lifts = lifts;
  info.shape_class = shape_class;
  info.solid = solid;
  return info;
}

// Trees and rocks cast translucent shadows.
ShapeInfo Shadowed(ShapeInfo info) {
  info.translucent = true;
  return info;
}

// Shape classes as the game numbers them.
constexpr int kClassPlain = 0, kClassQuantity = 3, kClassBreakable = 4, kClassContainer = 6,
              kClassBuilding = 14;

// The frame counts decide how many pictures are drawn, so they must match what each drawing
// function tells apart. The height is the game's and may be less than the model's box: tableware
// is drawn in 2 lifts but counts as 1, and coins, drawn in 1, count as 0.
std::vector<ShapeDesign> Designs() {
  ShapeInfo window = Info(1, 1, kWallLifts, kClassBuilding);
  // Needed for the glass colours in the panes, as it is for the shadows of trees and the pool of
  // lamplight.
  window.translucent = true;
  ShapeInfo door = Info(1, 1, kWallLifts, kClassPlain);
  door.door = true;
  ShapeInfo lamp = Info(1, 1, 3, kClassPlain);
  lamp.animated = true;  // all its frames in turn, a step every 100 ms
  ShapeInfo pool = Info(3, 3, 0, kClassPlain, false);
  pool.translucent = true;
  return {
      {SHAPE_OAK, 3, Shadowed(Info(3, 3, 7, kClassPlain))},
      {SHAPE_FIR, 3, Shadowed(Info(2, 2, 7, kClassPlain))},
      {SHAPE_BIRCH, 3, Shadowed(Info(2, 2, 6, kClassPlain))},
      {SHAPE_BUSH, 3, Shadowed(Info(2, 2, 2, kClassPlain))},
      {SHAPE_STONES, 4, Info(1, 1, 1, kClassPlain)},
      {SHAPE_BOULDER, 3, Shadowed(Info(2, 2, 3, kClassPlain))},
      {SHAPE_REEDS, 2, Info(1, 1, 2, kClassPlain, false)},
      {SHAPE_DEAD_TREE, 2, Info(2, 2, 6, kClassPlain)},
      {SHAPE_WELL, 1, Info(2, 2, 4, kClassPlain)},
      {SHAPE_LAMP_POST, kLampFrames, lamp},
      {SHAPE_WALL, 5, Info(1, 1, kWallLifts, kClassPlain)},
      {SHAPE_WINDOW, 2, window},
      {SHAPE_DOOR, 2, door},
      {SHAPE_ROOF_6X5, 3, Info(6, 5, 4, kClassBuilding)},
      {SHAPE_ROOF_7X6, 3, Info(7, 6, 4, kClassBuilding)},
      {SHAPE_ROOF_8X6, 3, Info(8, 6, 4, kClassBuilding)},
      {SHAPE_ROOF_8X7, 3, Info(8, 7, 4, kClassBuilding)},
      {SHAPE_TABLE, 1, Info(2, 1, kTableLifts, kClassBreakable)},
      {SHAPE_CHAIR, 2, Info(1, 1, 3, kClassBreakable)},
      {SHAPE_BED, 2, Info(1, 2, 2, kClassBreakable)},
      {SHAPE_CHEST, 1, Info(1, 1, 2, kClassContainer)},
      {SHAPE_BARREL, 1, Info(1, 1, 2, kClassContainer)},
      {SHAPE_CUPBOARD, 1, Info(2, 1, 4, kClassBreakable)},
      {SHAPE_TABLEWARE, 5, Info(1, 1, 1, kClassBreakable, false)},
      {SHAPE_COINS, 1, Info(1, 1, 0, kClassQuantity, false)},
      {SHAPE_LIGHT_POOL, 1, pool},
      {SHAPE_EGG, 1, Info(1, 1, 0, kHiddenShapeClass, false)},
  };
}

}  // namespace

// Levels must lie in 0 to kMountainLevels - 1 and the variant below kMountainVariants, or the
// number would name another piece.
MountainFrame MountainPiece(const int levels[4], int variant) {
  const int combination =
      levels[0] +
      kMountainLevels * (levels[1] + kMountainLevels * (levels[2] + kMountainLevels * levels[3]));
  const int k = combination * kMountainVariants + variant;
  // With 32 frames to a shape, piece 70 is frame 6 of the third mountain shape; DemoObjectFrame
  // turns that back into 2 * 32 + 6 = 70.
  return {SHAPE_MOUNTAIN + k / kPiecesPerShape, k % kPiecesPerShape};
}

// Runs on several threads at once, so whatever it calls may read constants but must not change
// shared data. A shape not listed here gets the egg's picture.
ObjectFrame DemoObjectFrame(int shape, int frame) {
  if (shape >= SHAPE_MOUNTAIN && shape < SHAPE_MOUNTAIN_END)
    return Mountain((shape - SHAPE_MOUNTAIN) * kPiecesPerShape + frame);
  switch (shape) {
    case SHAPE_OAK:
      return Oak(frame);
    case SHAPE_FIR:
      return Fir(frame);
    case SHAPE_BIRCH:
      return Birch(frame);
    case SHAPE_BUSH:
      return Bush(frame);
    case SHAPE_STONES:
      return Stones(frame);
    case SHAPE_BOULDER:
      return Boulder(frame);
    case SHAPE_REEDS:
      return Reeds(frame);
    case SHAPE_DEAD_TREE:
      return DeadTree(frame);
    case SHAPE_WELL:
      return Well();
    case SHAPE_LAMP_POST:
      return LampPost(frame);
    case SHAPE_WALL:
      return Wall(frame);
    case SHAPE_WINDOW:
      return Window(frame);
    case SHAPE_DOOR:
      return Door(frame);
    case SHAPE_ROOF_6X5:
      return Roof(6, 5, frame);
    case SHAPE_ROOF_7X6:
      return Roof(7, 6, frame);
    case SHAPE_ROOF_8X6:
      return Roof(8, 6, frame);
    case SHAPE_ROOF_8X7:
      return Roof(8, 7, frame);
    case SHAPE_TABLE:
      return Table();
    case SHAPE_CHAIR:
      return Chair(frame);
    case SHAPE_BED:
      return Bed(frame);
    case SHAPE_CHEST:
      return Chest();
    case SHAPE_BARREL:
      return Barrel();
    case SHAPE_CUPBOARD:
      return Cupboard();
    case SHAPE_TABLEWARE:
      return Tableware(frame);
    case SHAPE_COINS:
      return Coins();
    case SHAPE_LIGHT_POOL:
      return LightPool();
    default:
      return Egg();
  }
}

void AddDemoObjectShapes(GameWorld* world) {
  // Only grows the lists, so shapes already stored beyond the demo's range are kept; the demo's
  // own numbers are overwritten.
  if (world->shapes.size() < kDemoShapeEnd)
    world->shapes.resize(kDemoShapeEnd);
  if (world->shape_info.size() < kDemoShapeEnd)
    world->shape_info.resize(kDemoShapeEnd);
  static_assert(kMountainCombinations * kMountainVariants ==
                    (SHAPE_MOUNTAIN_END - SHAPE_MOUNTAIN) * kPiecesPerShape,
                "the mountain shapes hold every piece");
  std::vector<ShapeDesign> designs = Designs();
  for (int shape = SHAPE_MOUNTAIN; shape < SHAPE_MOUNTAIN_END; ++shape)
    designs.push_back(
        {shape, kPiecesPerShape, Info(kMountainTiles, kMountainTiles, 7, kClassBuilding)});
  // Every frame is drawn on its own, so the frames are shared out among a
  // few threads; the pictures do not depend on how.
  struct Job {
    int shape, frame;
  };
  std::vector<Job> jobs;
  for (const ShapeDesign& design : designs)
    for (int f = 0; f < design.frames; ++f)
      jobs.push_back({design.shape, f});
  // Sized in advance so that each job writes to its own slot without a lock and the vector does
  // not move meanwhile.
  std::vector<ObjectFrame> drawn(jobs.size());
  demo::ParallelFor(static_cast<int>(jobs.size()), [&](int i) {
    const auto at = static_cast<std::size_t>(i);
    drawn[at] = DemoObjectFrame(jobs[at].shape, jobs[at].frame);
  });
  std::size_t at = 0;
  for (const ShapeDesign& design : designs) {
    // Jobs were queued design by design, so the pictures of one design lie side by side and at
    // steps through them. This loop must go through designs in the same order as the one that made
    // the jobs.
    const std::vector<ObjectFrame> frames(
        drawn.begin() + static_cast<std::ptrdiff_t>(at),
        drawn.begin() + static_cast<std::ptrdiff_t>(at + design.frames));
    at += static_cast<std::size_t>(design.frames);
    world->shapes[static_cast<std::size_t>(design.shape)] = ObjectShapeRecord(frames);
    world->shape_info[static_cast<std::size_t>(design.shape)] = design.info;
  }
}
