// The models of the demo world's towns: the walls, windows, doors and roofs
// of the houses, their furniture, and the wells and lamps outside.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "demo/models.h"

using world::ShapeFrame;

namespace demo {

// ---------------------------------------------------------------------------
// Houses. Walls stand in the south half of their tile (reflected: the east
// half), so that the walls of a house of whole tiles meet at its corners in
// the south-east quarter of the corner tile.

namespace {

struct WallPaints {
  int plaster, timber, plinth, stone, stone_dark;
};

WallPaints AddWallPaints(Model* m) {
  // The order must match the fields of WallPaints, as nothing names them here; two swapped lines
  // would still build and give, say, timber walls with plaster beams.
  return {m->AddPaint(Ramp8(OBJECT_PLASTER, 0.62f, 0.55f, 0.06f)),
          m->AddPaint(Ramp8(OBJECT_TIMBER, 0.45f, 0.6f, 0.08f)),
          m->AddPaint(Ramp16(RAMP_STONE, 0.45f, 0.5f, 0.15f)),
          m->AddPaint(Ramp16(RAMP_STONE, 0.6f, 0.5f, 0.18f)),
          m->AddPaint(Ramp16(RAMP_STONE, 0.42f, 0.5f, 0.15f))};
}

constexpr int kWallPx = kWallLifts * 4;

// A plain wall across the tile, plaster between timber or stone in courses.
void WallBody(Model* m, const WallPaints& p, bool stone) {
  if (stone) {
    for (int z = 0; z < kWallPx; ++z)
      for (int x = 0; x < 8; ++x) {
        // Courses of 3 pixels, blocks of 4 shifted every course.
        const int course = z / 3, bx = (x + (course % 2) * 2) % 4;
        // Each course is two rows of stone under one row of joint, and the upright joints fall at
        // x 3 and 7 in even courses, x 1 and 5 in odd ones. The pattern repeats every 4 pixels, so
        // it runs on unbroken into the next tile, 8 pixels on.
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

}  // namespace

ShapeFrame Wall(int frame) {
  Model m(1, 1, kWallLifts);
  const WallPaints p = AddWallPaints(&m);
  switch (frame) {
    case WALL_PLASTER:
      WallBody(&m, p, false);
      break;
    case WALL_POST:
      m.Box(0, 0, 0, 0, 0, 0, 0);
      // The post is 5 pixels square, one more than a wall is thick, so it covers the corner where
      // two walls meet and stands out a pixel on the north and west.
      m.Box(3, 7, 3, 7, 0, 2, p.plinth);
      m.Box(3, 7, 3, 7, 3, kWallPx - 1, p.timber);
      break;
    case WALL_BRACED:
      WallBody(&m, p, false);
      // The brace climbs the plaster band alone: x is 0 at z 3 and 7 at z kWallPx - 3. It fills
      // just y 6 and 7, the wall's south side.
      for (int z = 3; z <= kWallPx - 3; ++z) {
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
      // Pale stone goes over two rows in three and leaves z 2, 5, 8 and so on dark, the same
      // heights as the joints in WallBody, so the courses line up round the corner.
      for (int z = 0; z < kWallPx; z += 3)
        m.Box(3, 7, 3, 7, z, z + 1, p.stone);
      break;
  }
  return Draw(m, 300 + static_cast<std::uint32_t>(frame));
}

ShapeFrame Window(int frame) {
  Model m(1, 1, kWallLifts);
  const WallPaints p = AddWallPaints(&m);
  const bool stone = frame == 1;
  WallBody(&m, p, stone);
  // The opening, the glass set back in it, a frame and a sill.
  m.Box(1, 6, 4, 7, 7, 15, 0);
  const int frame_paint = p.timber;
  // Fills the whole opening at y 5; the glass then replaces all but the outermost pixels, which
  // remain as the frame.
  m.Box(1, 6, 5, 5, 7, 15, frame_paint);
  int glass[kGlassLevels];
  for (int g = 0; g < kGlassLevels; ++g)
    glass[g] = m.AddPaint(Fixed(GlassColour(g)));
  // The level rises with height and towards x 2: at x 5, z 8 the sum is -1 and is held at 0, while
  // at x 2, z 14 it is 3 + 1 - 1 = 3, before the upper limit.
  for (int z = 8; z <= 14; ++z)
    for (int x = 2; x <= 5; ++x) {
      // Clear glass with a glint towards the top left.
      m.Set(x, 5, z, glass[std::clamp((z - 8) / 2 + (5 - x) / 2 - 1, 0, kGlassLevels - 1)]);
    }
  m.Box(1, 6, 5, 7, 6, 6, frame_paint);   // sill
  // The bars must follow the glass, which would cover them; x 2 and 5 stay glazed.
  m.Box(3, 4, 5, 5, 8, 14, frame_paint);  // the bar down the middle
  m.Box(2, 5, 5, 5, 11, 11, frame_paint);
  return Draw(m, 320 + static_cast<std::uint32_t>(frame));
}

ShapeFrame Door(int frame) {
  Model m(1, 1, kWallLifts);
  const WallPaints p = AddWallPaints(&m);
  WallBody(&m, p, frame == 1);
  const int planks = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.5f, 0.6f, 0.1f));
  const int seams = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.25f, 0.5f, 0.05f));
  const int iron = m.AddPaint(Fixed(AccentColour(ACCENT_IRON)));
  // Clears the full width of the wall, plinth too, down to the ground; the posts at x 0 and 7 and
  // the lintel are then put back around the gap.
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
ShapeFrame Roof(int x_tiles, int y_tiles, int frame) {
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
  // Leaves two layers free above the ridge for the chimney, which goes up to m.h - 1.
  const float ridge_z = static_cast<float>(m.h) - 3.0f;
  for (int y = 0; y < m.d; ++y) {
    const float from_ridge = std::fabs(static_cast<float>(y) + 0.5f - half);
    // Falls in a straight line from ridge_z at the two middle rows towards the eaves; the last 0.5
    // rounds. For a house 4 tiles deep, half is 16 and ridge_z 13: rows 15 and 16 are 0.5 from the
    // ridge and get 13, row 0 is 15.5 from it and gets 13 x 0.0625 + 0.5, cut to 1.
    const int top = static_cast<int>(ridge_z * (1.0f - (from_ridge - 0.5f) / half) + 0.5f);
    for (int x = 0; x < m.w; ++x) {
      for (int z = 0; z <= top && z < m.h; ++z) {
        int paint;
        if (z >= top - 1) {
          // Courses along the ridge, every 3 pixels down the slope.
          const int course = static_cast<int>(from_ridge) / 3;
          const bool edge = static_cast<int>(from_ridge) % 3 == 0;
          int piece = (x + (course % 2) * 2) / 4;
          if (frame == ROOF_THATCH)
            piece = x / 2;
          // The noise is taken per piece and course, not per pixel, so a piece is shaded as a
          // whole. In course 1 the shift makes x 0 and 1 piece 0 and x 2 to 5 piece 1; thatch has
          // narrow pieces of 2 pixels and no shift.
          const bool shaded = Noise01(salt, piece, course) > 0.8f;
          paint = edge || shaded ? dark : main;
          if (from_ridge < 1.0f)
            paint = ridge;
        } else if (x >= m.w - 1 || x == 0) {
          // On the gables a beam follows the slope just under the cover, at top - 2, and others
          // lie level at z 0, 6 and 12.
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
  // A quarter of the way along the house, and north of the ridge because y grows southwards. With
  // half at 16 it takes rows 10 to 13.
  const int cx = m.w / 4, cy = static_cast<int>(half) - 6;
  m.Box(cx, cx + 3, cy, cy + 3, 0, m.h - 1, brick);
  m.Box(cx, cx + 3, cy, cy + 3, m.h - 1, m.h - 1, ridge);
  return Draw(m, salt);
}

// ---------------------------------------------------------------------------
// Furniture and things.

ShapeFrame Table() {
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

ShapeFrame Chair(int frame) {
  Model m(1, 1, 3);
  const int wood = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.55f, 0.6f, 0.06f));
  m.Box(1, 6, 1, 6, 4, 4, wood);
  for (int x : {1, 6})
    for (int y : {1, 6})
      m.Box(x, x, y, y, 0, 3, wood);
  // Frame 0 has its back to the north, any other to the south.
  const int back = frame == 0 ? 1 : 6;
  m.Box(1, 6, back, back, 5, 10, wood);
  // Hollows the back inside its rim, then puts a slat back in the middle, so gaps remain at x 2
  // and 5.
  m.Box(2, 5, back, back, 6, 8, 0);
  m.Box(3, 4, back, back, 6, 8, wood);
  return Draw(m, 510 + static_cast<std::uint32_t>(frame));
}

ShapeFrame Bed(int frame) {
  Model m(1, 2, 2);
  const int wood = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.45f, 0.6f, 0.06f));
  const int linen = m.AddPaint(Fixed(AccentColour(ACCENT_LINEN)));
  const int pillow = m.AddPaint(Fixed(AccentColour(ACCENT_WHITE)));
  const int cover = m.AddPaint(Fixed(AccentColour(frame == 0 ? ACCENT_BLUE : ACCENT_RED)));
  m.Box(0, 7, 0, 15, 0, 2, wood);
  m.Box(1, 6, 1, 14, 3, 3, linen);
  m.Box(1, 6, 5, 14, 4, 4, cover);
  // The cover wraps the bed: its upper edge goes down a layer here, and the sides and foot hang
  // over the wood. It starts at y 5 so that the pillow, y 1 to 3, and a strip of linen stay in
  // view.
  m.Box(1, 6, 5, 5, 3, 4, cover);
  m.Box(0, 0, 5, 14, 2, 3, cover);
  m.Box(7, 7, 5, 14, 2, 3, cover);
  m.Box(0, 7, 14, 15, 2, 3, cover);
  m.Box(2, 5, 1, 3, 4, 4, pillow);
  m.Box(0, 7, 0, 0, 0, 7, wood);  // headboard
  return Draw(m, 520 + static_cast<std::uint32_t>(frame));
}

ShapeFrame Chest() {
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

ShapeFrame Barrel() {
  Model m(1, 1, 2);
  const int staves = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.55f, 0.7f, 0.1f, true));
  const int hoops = m.AddPaint(Fixed(AccentColour(ACCENT_IRON)));
  for (int z = 0; z < 8; ++z) {
    // One slice per layer, as the radius changes: 3.0 at z 0 and 7, nearly 3.6 at z 3 and 4.
    const float bulge = 3.0f + 0.6f * std::sin(3.1416f * static_cast<float>(z) / 7.0f);
    m.Cylinder(4.0f, 4.0f, bulge, z, z, (z == 1 || z == 6) ? hoops : staves);
  }
  return Draw(m, 540);
}

ShapeFrame Cupboard() {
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

ShapeFrame Tableware(int frame) {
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

ShapeFrame Coins() {
  Model m(1, 1, 1);
  const int gold = m.AddPaint(Ramp16(RAMP_SAND, 0.8f, 0.5f, 0.3f));
  // Its centre is on the ground, so only the upper half is left, as a low heap.
  m.Ellipsoid(4.0f, 4.0f, 0.0f, 3.0f, 2.5f, 2.0f, gold);
  return Draw(m, 570);
}

ShapeFrame Well() {
  Model m(2, 2, 4);
  const int stone = m.AddPaint(Ramp16(RAMP_STONE, 0.6f, 0.6f, 0.2f, true));
  const int water = m.AddPaint(Fixed(RampColour(RAMP_DEEP, 4)));
  const int wood = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.45f, 0.6f, 0.05f));
  const int roof = m.AddPaint(Ramp8(OBJECT_ROOF, 0.55f, 0.7f, 0.05f));
  m.Cylinder(8.0f, 8.0f, 6.5f, 0, 5, stone);
  // Hollows the shaft but leaves z 0 and 1; the water then takes the middle of z 1. The ring
  // around it stays 2 pixels thick.
  m.Cylinder(8.0f, 8.0f, 4.5f, 2, 5, 0);
  m.Cylinder(8.0f, 8.0f, 4.5f, 1, 1, water);
  m.Box(1, 2, 7, 8, 0, 12, wood);
  m.Box(13, 14, 7, 8, 0, 12, wood);
  m.Box(1, 14, 7, 8, 11, 11, wood);
  for (int z = 12; z < 16; ++z) {
    // Each layer is a pixel shorter on both sides than the one below: y 3 to 12 at z 12, y 6 to 9
    // at z 15.
    const int reach = 15 - z;
    m.Box(0, 15, 7 - reach - 1, 8 + reach + 1, z, z, roof);
  }
  return Draw(m, 580);
}

// Its flame flickers: frames of the animation that burn wider and narrower,
// higher and lower.
ShapeFrame LampPost(int frame) {
  static const int kFlameTop[kLampFrames] = {10, 10, 8, 8};
  static const int kFlameInset[kLampFrames] = {0, 1, 0, 1};
  Model m(1, 1, 3);
  const int iron = m.AddPaint(Fixed(AccentColour(ACCENT_IRON)));
  const int flame = m.AddPaint(Fixed(AccentColour(ACCENT_FLAME)));
  m.Cylinder(4.0f, 4.0f, 1.0f, 0, 6, iron);
  m.Cylinder(4.0f, 4.0f, 2.0f, 0, 0, iron);
  m.Box(2, 5, 2, 5, 7, 7, iron);
  // The remainder lets a running frame count go on past kLampFrames, as long as it is not
  // negative.
  const int inset = kFlameInset[frame % kLampFrames];
  m.Box(2 + inset, 5 - inset, 2 + inset, 5 - inset, 8, kFlameTop[frame % kLampFrames], flame);
  // The corner bars come after the flame, since with inset 0 it reaches into their columns.
  for (int x : {2, 5})
    for (int y : {2, 5})
      m.Box(x, x, y, y, 8, 10, iron);
  m.Box(2, 5, 2, 5, 11, 11, iron);
  // The same number for all frames, so that they differ in the flame alone.
  return Draw(m, 590);
}

// Lamplight on the ground around a lamp post: strongest at the middle.
ShapeFrame LightPool() {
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
      // The radius is cut into kLightLevels equal rings: a dist of 0.5 gives half of kLightLevels,
      // and just under 1.0 gives 0. Pixels from 1.0 on were left empty, so the pool is round
      // inside its square.
      const int level =
          std::clamp(static_cast<int>((1.0f - dist) * kLightLevels), 0, kLightLevels - 1);
      m.Set(x, y, 0, light[level]);
    }
  return Draw(m, 600);
}

ShapeFrame Egg() {
  Model m(1, 1, 1);
  const int shell = m.AddPaint(Ramp16(RAMP_SNOW, 0.6f, 0.5f, 0.1f, true));
  // Centred at z 1 with a height radius of 3, so the bottom is cut off at the ground and the egg
  // stands on a flat base.
  m.Ellipsoid(4.0f, 4.0f, 1.0f, 2.5f, 2.5f, 3.0f, shell);
  return Draw(m, 610);
}

// ---------------------------------------------------------------------------
// What signs and books stand on: a signpost, a gravestone, a plaque on a
// plinth, a book and a rolled scroll.

ShapeFrame Signpost() {
  Model m(1, 1, 4);
  const int post = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.4f, 0.6f, 0.06f));
  const int board = m.AddPaint(Ramp8(OBJECT_TIMBER, 0.65f, 0.6f, 0.1f));
  m.Box(3, 4, 3, 4, 0, 13, post);
  // Takes over from the post between z 7 and 13, as the two share y 3 and 4, so the post shows
  // only below the board.
  m.Box(0, 7, 3, 4, 7, 13, board);
  return Draw(m, 700);
}

ShapeFrame Gravestone() {
  Model m(1, 1, 3);
  const int stone = m.AddPaint(Ramp16(RAMP_STONE, 0.55f, 0.6f, 0.2f));
  m.Box(1, 6, 3, 5, 0, 7, stone);
  // Centred near the top of the slab, so its upper half rounds the head, up to about z 10.
  m.Ellipsoid(3.5f, 4.0f, 7.5f, 2.6f, 1.5f, 2.6f, stone);
  return Draw(m, 710);
}

ShapeFrame Plaque() {
  Model m(1, 1, 2);
  const int stone = m.AddPaint(Ramp16(RAMP_STONE, 0.5f, 0.5f, 0.15f));
  const int brass = m.AddPaint(Fixed(AccentColour(ACCENT_GOLD)));
  m.Box(1, 6, 1, 6, 0, 4, stone);
  m.Box(2, 5, 2, 5, 5, 5, brass);
  return Draw(m, 720);
}

ShapeFrame Book() {
  Model m(1, 1, 1);
  const int cover = m.AddPaint(Fixed(AccentColour(ACCENT_RED)));
  const int pages = m.AddPaint(Fixed(AccentColour(ACCENT_LINEN)));
  m.Box(2, 6, 2, 5, 0, 1, pages);
  // The covers stand out a pixel beyond the pages on the north and south, and this lower one
  // replaces the pages' layer at z 0, which leaves them in view at z 1.
  m.Box(1, 6, 1, 6, 0, 0, cover);
  m.Box(1, 6, 1, 6, 2, 2, cover);
  m.Box(1, 1, 1, 6, 0, 2, cover);
  return Draw(m, 730);
}

ShapeFrame Scroll() {
  Model m(1, 1, 1);
  const int parchment = m.AddPaint(Fixed(AccentColour(ACCENT_LINEN)));
  const int seal = m.AddPaint(Fixed(AccentColour(ACCENT_RED)));
  m.Rod(1.0f, 4.0f, 1.0f, 7.0f, 4.0f, 1.0f, 1.0f, parchment);
  // On the rod's south side, halfway along.
  m.Set(4, 5, 1, seal);
  return Draw(m, 740);
}

}  // namespace demo
