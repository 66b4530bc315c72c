// The models of what grows and lies about in the demo world: trees, bushes,
// stones, reeds, and the pieces of the mountains.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "demo/models.h"
#include "demo/world.h"

using world::ShapeFrame;

namespace demo {

// ---------------------------------------------------------------------------
// Plants and rocks.

namespace {

// A crown of leaves: lumps around a centre, ragged at the surface.
void Crown(Model* m, float cx, float cy, float cz, float r, int lumps, std::uint32_t salt,
           int leaves, int lit_leaves) {
  // Lump 0 sits at the centre and is the largest; the others stand 0.45 to 0.65 of r away from it
  // and overlap it, so the crown has no holes between lumps. What reaches past the box is cut off.
  for (int k = 0; k < lumps; ++k) {
    // The last argument of Noise01 keeps angle, height, distance and size independent of each
    // other. e runs from -0.3 to 0.7, so that the lumps tend upwards and the crown is fuller above
    // its centre.
    const float a = 6.283f * Noise01(salt, k, 1), e = Noise01(salt, k, 2) - 0.3f;
    const float reach = k == 0 ? 0.0f : r * (0.45f + 0.2f * Noise01(salt, k, 3));
    const float lx = cx + reach * std::cos(a), ly = cy + reach * std::sin(a), lz = cz + reach * e;
    const float lr = r * (k == 0 ? 0.85f : 0.55f + 0.15f * Noise01(salt, k, 4));
    for (int z = 0; z < m->h; ++z)
      for (int y = 0; y < m->d; ++y)
        for (int x = 0; x < m->w; ++x) {
          // Stretching dz by 1.15 makes each lump a little flatter than a ball.
          const float dx = static_cast<float>(x) + 0.5f - lx,
                      dy = static_cast<float>(y) + 0.5f - ly,
                      dz = (static_cast<float>(z) + 0.5f - lz) * 1.15f;
          const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
          // Moves the surface in or out by up to 0.8 of a pixel, voxel by voxel.
          const float ragged = 1.6f * Noise01(salt + 7, x * 64 + y, z);
          if (dist <= lr - ragged + 0.8f) {
            // Clumps of leaves catch the light in small patches.
            const bool lit = Noise01(salt + 9, (x / 2) * 64 + y / 2, z / 2) > 0.72f;
            // The paint depends on the voxel and not on the lump, so overlapping lumps agree
            // whatever their order. Bark already inside the crown is painted over.
            m->Set(x, y, z, lit ? lit_leaves : leaves);
          }
        }
  }
}

// A soft shadow on the ground around the foot of a tree or rock, where
// nothing of it stands: translucent shade, deeper towards the middle.
void GroundShadow(Model* m, float cx, float cy, float rx, float ry) {
  // Adds its own paints to the model at each call. The darkest shade used below is number 2, so
  // kShadeLevels must be at least 3.
  int shade[kShadeLevels];
  for (int level = 0; level < kShadeLevels; ++level)
    shade[level] = m->AddPaint(Fixed(ShadeColour(level)));
  for (int y = 0; y < m->d; ++y)
    for (int x = 0; x < m->w; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - cx) / rx,
                  dy = (static_cast<float>(y) + 0.5f - cy) / ry;
      // A squared distance, 1 at the rim. With the oak's radius of 9 the deepest shade reaches
      // about 4.9 pixels from the middle and the next about 7.3.
      const float dist = dx * dx + dy * dy;
      // Call this after whatever stands on the ground: only voxels still empty at z = 0 are
      // shaded, and anything set there later would replace the shade.
      if (dist < 1.0f && m->At(x, y, 0) == 0)
        m->Set(x, y, 0, shade[dist < 0.3f ? 2 : dist < 0.65f ? 1 : 0]);
    }
}

}  // namespace

ShapeFrame Oak(int frame) {
  Model m(3, 3, 7);
  // Each frame has a salt of its own, so the frames differ in their lumps and ragged edges as well
  // as in the sizes below.
  const std::uint32_t salt = 10 + static_cast<std::uint32_t>(frame);
  const int bark = m.AddPaint(Ramp16(RAMP_DIRT, 0.25f, 0.5f, 0.15f));
  const int leaves = m.AddPaint(Ramp16(RAMP_GRASS, 0.42f, 0.75f, 0.18f, true));
  const int lit = m.AddPaint(Ramp16(RAMP_GRASS, 0.55f, 0.75f, 0.18f, true));
  // The trunk ends at z = 9, just inside the crown's middle lump, whose underside lies near 8.5,
  // so no gap shows between them.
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

ShapeFrame Fir(int frame) {
  Model m(2, 2, 7);
  const std::uint32_t salt = 20 + static_cast<std::uint32_t>(frame);
  const int bark = m.AddPaint(Ramp16(RAMP_DIRT, 0.2f, 0.4f, 0.1f));
  const int needles = m.AddPaint(Ramp16(RAMP_FOREST, 0.45f, 0.8f, 0.2f, true));
  const int tips = m.AddPaint(Ramp16(RAMP_FOREST, 0.62f, 0.8f, 0.2f, true));
  m.Cylinder(8.0f, 8.0f, 1.2f, 0, 5, bark);
  // This can come before the needles because the lowest tier starts at z = 3 and leaves the ground
  // layer alone.
  GroundShadow(&m, 10.0f, 10.0f, 6.5f, 6.5f);
  // The box is 28 voxels high, so 27 is its topmost layer; later frames are 2 pixels shorter each.
  const int top = 27 - 2 * frame;
  const int tiers = 4;
  for (int t = 0; t < tiers; ++t) {
    // Each tier a cone drooping at its rim, smaller towards the top.
    const float z0 = 3.0f + static_cast<float>(t) * static_cast<float>(top - 6) / tiers;
    // For frame 0 the tiers start at 3, 8.25, 13.5 and 18.75 and are 10 high, the last cut off at
    // 27. Each overlaps the next by almost 5, which hides the trunk between them.
    const float z1 = std::min(static_cast<float>(top), z0 + 10.0f);
    const float r0 = 7.6f - 1.35f * static_cast<float>(t);
    for (int z = static_cast<int>(z0); z <= static_cast<int>(z1); ++z)
      for (int y = 0; y < m.d; ++y)
        for (int x = 0; x < m.w; ++x) {
          const float dx = static_cast<float>(x) + 0.5f - 8.0f,
                      dy = static_cast<float>(y) + 0.5f - 8.0f;
          // The added 0.5 keeps the radius just above 0 at the tier's top, so that it ends in a
          // point: 7.6 shrinks to about 0.36 over the lowest tier.
          const float radius = r0 * (1.0f - (static_cast<float>(z) - z0) / (z1 - z0 + 0.5f));
          const float ragged = 1.2f * Noise01(salt, x * 64 + y, z);
          if (dx * dx + dy * dy <= (radius - ragged + 0.6f) * (radius - ragged + 0.6f)) {
            // Tips are picked by noise from the outer 1.5 pixels of the cone; further in it is all
            // needles.
            const bool tip = radius - std::sqrt(dx * dx + dy * dy) < 1.5f &&
                             Noise01(salt + 3, x * 64 + y, z) > 0.5f;
            m.Set(x, y, z, tip ? tips : needles);
          }
        }
  }
  return Draw(m, salt);
}

ShapeFrame Birch(int frame) {
  Model m(2, 2, 6);
  const std::uint32_t salt = 30 + static_cast<std::uint32_t>(frame);
  const int bark = m.AddPaint(Ramp8(OBJECT_PLASTER, 0.6f, 0.6f, 0.1f));
  const int mark = m.AddPaint(Fixed(AccentColour(ACCENT_IRON)));
  // Gold and red come from the same autumn ramp, gold from its bright part and red from its dark
  // one.
  Paint leaf = frame == 0 ? Ramp16(RAMP_GRASS, 0.55f, 0.7f, 0.2f, true)
                          : Ramp8(OBJECT_AUTUMN, frame == 1 ? 0.72f : 0.38f, 0.7f, 0.2f, true);
  const int leaves = m.AddPaint(leaf);
  // AddPaint has stored a copy, so raising the base here leaves the first leaf paint as it was.
  leaf.base += 0.14f;
  const int lit = m.AddPaint(leaf);
  m.Cylinder(8.0f, 8.0f, 1.0f, 0, 10, bark);
  // Marks at heights 2, 5 and 8, the middle one a pixel further south.
  for (int z = 2; z < 10; z += 3)
    m.Set(8, 8 + (z % 2), z, mark);
  Crown(&m, 7.5f, 7.5f, 14.5f, 6.8f, 4, salt, leaves, lit);
  GroundShadow(&m, 10.0f, 10.0f, 6.0f, 6.0f);
  return Draw(m, salt);
}

ShapeFrame Bush(int frame) {
  Model m(2, 2, 2);
  const std::uint32_t salt = 40 + static_cast<std::uint32_t>(frame);
  const int leaves = m.AddPaint(frame == 1 ? Ramp16(RAMP_FOREST, 0.5f, 0.7f, 0.2f, true)
                                           : Ramp16(RAMP_GRASS, 0.45f, 0.7f, 0.2f, true));
  const int lit = m.AddPaint(frame == 1 ? Ramp16(RAMP_FOREST, 0.65f, 0.7f, 0.2f, true)
                                        : Ramp16(RAMP_GRASS, 0.58f, 0.7f, 0.2f, true));
  // Centred only 2.5 above the ground, so that the box cuts the crown off below and the leaves
  // reach the ground.
  Crown(&m, 8.0f, 8.0f, 2.5f, 6.5f, 4, salt, leaves, lit);
  GroundShadow(&m, 10.0f, 10.0f, 6.0f, 6.0f);
  if (frame == 2) {
    // Flowers on the outside of the bush.
    const int colours[3] = {m.AddPaint(Fixed(AccentColour(ACCENT_RED))),
                            m.AddPaint(Fixed(AccentColour(ACCENT_WHITE))),
                            m.AddPaint(Fixed(AccentColour(ACCENT_YELLOW)))};
    // The top layer counts as open, since At gives 0 outside the box. Repainting during the scan
    // is harmless: the test asks only whether a voxel is filled, and a flower still is.
    for (int z = 0; z < m.h; ++z)
      for (int y = 0; y < m.d; ++y)
        for (int x = 0; x < m.w; ++x)
          if (m.At(x, y, z) != 0 && m.At(x, y, z + 1) == 0 && Noise01(salt, x * 64 + y, z) > 0.86f)
            m.Set(x, y, z, colours[(x + y) % 3]);
  }
  return Draw(m, salt);
}

namespace {

// A lump of rock: an ellipsoid roughened and cut by a few flat faces.
void Rock(Model* m, float cx, float cy, float rx, float ry, float rz, std::uint32_t salt,
          int paint) {
  // The lump is centred on the ground, so only its upper half is modelled and rz is its height
  // before the cuts.
  for (int z = 0; z < m->h; ++z)
    for (int y = 0; y < m->d; ++y)
      for (int x = 0; x < m->w; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
        const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
        const float dz = (static_cast<float>(z) + 0.5f) / rz;
        float dist = dx * dx + dy * dy + dz * dz;
        // Facets: planes through the lump at a few angles.
        for (int k = 0; k < 4; ++k) {
          const float a = 6.283f * Noise01(salt, k, 5), tilt = 0.4f + 0.5f * Noise01(salt, k, 6);
          const float plane =
              dx * std::cos(a) * tilt + dy * std::sin(a) * tilt + dz * (1.0f - tilt);
          // A face cuts where plane goes beyond about 0.82 either way, as 0.82 * 0.82 * 1.5 is
          // about 1. Squaring gives each face a twin on the opposite side, and max means that a
          // face can only take rock away.
          dist = std::max(dist, plane * plane * 1.5f);
        }
        if (dist <= 1.0f - 0.12f * Noise01(salt + 1, x * 64 + y, z))
          m->Set(x, y, z, paint);
      }
}

}  // namespace

ShapeFrame Stones(int frame) {
  Model m(1, 1, 1);
  const std::uint32_t salt = 50 + static_cast<std::uint32_t>(frame);
  const int rock = m.AddPaint(Ramp16(RAMP_ROCK, 0.52f, 0.8f, 0.12f, true));
  // Odd frames stand a pixel further east and the height goes 3.0, 3.4, 3.8, 3.0 over the four
  // frames; the last two get a second, smaller stone.
  Rock(&m, 4.0f + static_cast<float>(frame % 2), 4.5f, 3.2f, 2.6f,
       3.0f + static_cast<float>(frame % 3) * 0.4f, salt, rock);
  if (frame >= 2)
    Rock(&m, 1.8f, 2.0f, 1.6f, 1.5f, 1.8f, salt + 5, rock);
  return Draw(m, salt);
}

ShapeFrame Boulder(int frame) {
  Model m(2, 2, 3);
  const std::uint32_t salt = 60 + static_cast<std::uint32_t>(frame);
  const int rock = m.AddPaint(Ramp16(RAMP_ROCK, 0.5f, 0.85f, 0.12f, true));
  const int moss = m.AddPaint(Ramp16(RAMP_HILLS, 0.45f, 0.7f, 0.2f, true));
  Rock(&m, 8.0f, 8.5f, 7.2f, 6.0f, 9.0f + static_cast<float>(frame), salt, rock);
  if (frame != 1)
    Rock(&m, 3.5f, 11.5f, 3.2f, 3.0f, 4.5f, salt + 11, rock);
  GroundShadow(&m, 10.0f, 10.0f, 6.5f, 6.5f);
  // Moss grows in patches 2 voxels wide on upward faces in the north-west part. Testing for the
  // rock paint itself keeps it off the shadow laid just before.
  for (int z = 0; z < m.h; ++z)
    for (int y = 0; y < m.d; ++y)
      for (int x = 0; x < m.w; ++x)
        if (m.At(x, y, z) == rock && m.At(x, y, z + 1) == 0 && x + y < 14 &&
            Noise01(salt + 2, x / 2 * 64 + y / 2, z / 2) > 0.55f)
          m.Set(x, y, z, moss);
  return Draw(m, salt);
}

ShapeFrame Reeds(int frame) {
  Model m(1, 1, 2);
  const std::uint32_t salt = 70 + static_cast<std::uint32_t>(frame);
  const int stalk = m.AddPaint(Ramp16(RAMP_SWAMP, 0.6f, 0.5f, 0.3f));
  const int head = m.AddPaint(Fixed(AccentColour(ACCENT_DARK_BARK)));
  for (int k = 0; k < 9; ++k) {
    const int x = static_cast<int>(8.0f * Noise01(salt, k, 1)),
              y = static_cast<int>(8.0f * Noise01(salt, k, 2));
    const int top = 3 + static_cast<int>(5.0f * Noise01(salt, k, 3));
    // Box clips, so a stalk at the very end of the noise's range cannot leave the model. Every
    // third stalk gets a head on its top two voxels.
    m.Box(x, x, y, y, 0, top, stalk);
    if (k % 3 == 0)
      m.Box(x, x, y, y, top - 1, top, head);
  }
  return Draw(m, salt);
}

ShapeFrame DeadTree(int frame) {
  Model m(2, 2, 6);
  const std::uint32_t salt = 80 + static_cast<std::uint32_t>(frame);
  const int wood = m.AddPaint(Ramp16(RAMP_HILLS, 0.35f, 0.6f, 0.15f));
  m.Rod(8, 8, 0, 8, 8, 15, 1.3f, wood);
  for (int k = 0; k < 5; ++k) {
    const float a = 6.283f * Noise01(salt, k, 1);
    // Branches start at 7, 9, 11, 13 and 15 and rise by 4, getting shorter from 5 pixels to 3, so
    // the last ends at 19 in a box of 24.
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

namespace {

// Smooth value noise repeating every kMountainPx pixels.
float PeriodicNoise(float x, float y, int cells, std::uint32_t salt) {
  // cells lattice points span the piece: 3 cells are 16 pixels each, 8 cells are 6.
  const float fx = x * static_cast<float>(cells) / kMountainPx,
              fy = y * static_cast<float>(cells) / kMountainPx;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  auto at = [&](int i, int j) {
    // Wraps the lattice so that the far edge reads the same points as the near one. The second
    // remainder is for negative numbers: -1 with 3 cells becomes 2.
    return Noise01(salt, ((i % cells) + cells) % cells, ((j % cells) + cells) % cells);
  };
  const float u = fx - static_cast<float>(ix), v = fy - static_cast<float>(iy);
  // Eases the blend so that the slope is 0 at each lattice point and no creases show along the
  // cell borders.
  const float su = u * u * (3 - 2 * u), sv = v * v * (3 - 2 * v);
  const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * su;
  const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * su;
  return top + (bottom - top) * sv;
}

// Corner levels and variant of piece number k (k = combination * variants + variant).
void PieceOf(int k, int levels[4], int* variant) {
  *variant = k % kMountainVariants;
  // Takes apart what MountainPiece put together: 451 is variant 1 and combination 225, whose
  // digits in base 4, lowest first, are 1, 0, 2, 3.
  int combination = k / kMountainVariants;
  for (int c = 0; c < 4; ++c) {
    levels[c] = combination % kMountainLevels;
    combination /= kMountainLevels;
  }
}

}  // namespace

ShapeFrame Mountain(int k) {
  Model m(kMountainTiles, kMountainTiles, 7);
  int level[4], variant;
  PieceOf(k, level, &variant);
  const std::uint32_t salt =
      200 + static_cast<std::uint32_t>(k) * 4 + static_cast<std::uint32_t>(variant);
  const int rock = m.AddPaint(Ramp16(RAMP_ROCK, 0.4f, 1.3f, 0.1f, true));
  const int dark_rock = m.AddPaint(Ramp16(RAMP_ROCK, 0.3f, 1.3f, 0.1f, true));
  const int scree = m.AddPaint(Ramp16(RAMP_ROCK, 0.45f, 0.8f, 0.3f, true));
  const int snow = m.AddPaint(Ramp16(RAMP_SNOW, 0.6f, 0.8f, 0.06f, true));
  constexpr float kLevelPx[kMountainLevels] = {0.0f, 12.0f, 20.0f, 28.0f};
  const float peak = static_cast<float>(m.h) - 1.0f;
  // A filled surface makes Draw light the smooth paints by these heights instead of by
  // neighbouring voxels, so every column must have its height before Draw is called.
  m.surface.assign(static_cast<std::size_t>(m.w) * m.d, 0.0f);
  // Darker rock in blocks of 3 pixels each way.
  std::vector<bool> dark(16 * 16 * 10);
  // 48 pixels each way make 16 blocks, and the highest voxel, z = 27, falls in block 9, hence 10
  // layers.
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
        // The fold is 1 where the noise is 0.5 and drops to 0 at both ends, which makes the
        // ridges. The first term then runs from -3.15 to 5.85, and the finer noise adds up to 1.5
        // either way.
        const float fold = 1.0f - 2.0f * std::fabs(PeriodicNoise(fx, fy, 3, from) - 0.5f);
        return 9.0f * (fold * fold - 0.35f) + 3.0f * (PeriodicNoise(fx, fy, 8, from + 1) - 0.5f);
      };
      // Fades the crags out where the base is below 2.5, so that the foot of the mountain stays at
      // exactly 0.
      const float rise = std::min(1.0f, base / 2.5f);
      // The two weights add up to 1. Next to an edge the piece's own crags count for about 3% at
      // most; the salt of 300 must stay the same for all pieces or seams would open.
      float height = base + rise * (crags(300) * (1.0f - window) + crags(salt) * window);
      // Steeper towards the peaks.
      height = height > 0.0f ? peak * std::pow(height / peak, 1.3f) : 0.0f;
      // The power keeps 27 where it is and lowers 12 to about 9.4, but raises what is above 27
      // further, so the cut comes after it. The block lookup below relies on z staying within 27.
      height = std::min(height, peak);
      // Stored even for columns left empty below, because the light on their neighbours is worked
      // out from it.
      m.surface[static_cast<std::size_t>(y) * m.w + x] = std::max(height, 0.0f);
      if (height < 1.5f)
        continue;
      const int top = static_cast<int>(height);
      // The snow starts between 22.5 and 25.5, varying in blocks of 2 pixels, which gives it a
      // broken lower edge.
      const float snow_line = 22.5f + 3.0f * Noise01(salt + 6, x / 2 * 64 + y / 2, 0);
      for (int z = 0; z <= top; ++z) {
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
    // Paint number by palette colour, 0 meaning not added yet, which works because paint 0 is the
    // empty one. Sharing paints keeps their numbers small enough for a voxel's single byte.
    std::vector<int> paint_of(256, 0);
    for (int y = m.d - 8; y < m.d; ++y)
      for (int x = m.w - 8; x < m.w; ++x) {
        // Rock that reaches into this tile stays; only the gaps are filled with ground.
        if (m.At(x, y, 0) != 0)
          continue;
        const std::uint8_t colour =
            DemoGroundTexel(GROUND_MOUNTAIN, k % kGroundFrames, x % 8, y % 8);
        if (paint_of[colour] == 0)
          paint_of[colour] = m.AddPaint(Fixed(colour));
        m.Set(x, y, 0, paint_of[colour]);
      }
  }
  // Here the salt only varies the speckle; the form is already fixed in the voxels.
  return Draw(m, static_cast<std::uint32_t>(k));
}

}  // namespace demo
