// The ground tiles' pictures: a texture for each kind of ground, the
// transitions between two kinds, and the houses' floor boards.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "demo/land.h"
#include "demo/objects.h"
#include "demo/palette.h"
#include "demo/random.h"

namespace demo {

namespace {

using world::GameWorld;
using world::GroundShapeRecord;

// Draws every ground picture as 8 x 8 frames of palette colours and stores them as shapes of the
// world. Texel picks the colour of one pixel for a ground kind and variant; plain frames copy it
// directly, while transition frames choose between the texels of two kinds by a blended corner
// mask. AddGroundShapes gathers the frames into one shape for each kind, one for each pair of
// kinds and one for floor boards. All variation comes from hashes of salts, variants and
// positions, with no state kept between pixels. The frame order and TransitionShape's numbering
// are shared with the code that writes tile words, so they have to change together.
constexpr float kPi = 3.14159265358979f;

// Smooth noise inside one tile: a 3 x 3 lattice of values from -1 to 1
// spread over the 8 x 8 pixels.
float TileNoise(std::uint32_t salt, int v, int x, int y) {
  auto at = [&](int i, int j) {
    return 2.0f * Unit(Hash(demo::SALT_TILE_NOISE, salt, static_cast<std::uint32_t>(v),
                            static_cast<std::uint32_t>(j * 3 + i))) -
           1.0f;
  };
  // Dividing by 3.5 maps pixels 0 to 7 onto 0 to 2, the whole lattice. Pixel 7 lands exactly on 2,
  // so the cell is capped at 1 to keep i + 1 inside the lattice, and its fraction becomes 1.
  const float fx = static_cast<float>(x) / 3.5f, fy = static_cast<float>(y) / 3.5f;
  const int i = std::min(1, static_cast<int>(fx)), j = std::min(1, static_cast<int>(fy));
  const float u = Smooth(fx - static_cast<float>(i)), w = Smooth(fy - static_cast<float>(j));
  const float top = at(i, j) + (at(i + 1, j) - at(i, j)) * u;
  const float bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * u;
  return top + (bottom - top) * w;
}

// The textures of the kinds of ground: pixel (x, y) of variant v, with h a
// hash of all four and noise -1, 0 or 1 from it.

std::uint8_t WaterTexel(int ground, int v, int x, int y, std::uint32_t h, int noise) {
  const int ramp = ground == GROUND_DEEP ? RAMP_DEEP : RAMP_SHALLOW;
  const int base = ground == GROUND_DEEP ? 5 : 8;
  // A short wave crest with its trough below it.
  const int crest_y = (v * 3 + 1) % 7, crest_x = (v * 5) % 5;
  // The crest row is at most 6, so the trough below it always fits in the tile: variant 1 has its
  // crest in row 4 and its trough in row 5.
  if (y == crest_y && x >= crest_x && x < crest_x + 3)
    return RampColour(ramp, base + 5);
  if (y == crest_y + 1 && x >= crest_x + 1 && x < crest_x + 4)
    return RampColour(ramp, base - 2);
  // Only a fifth of the pixels take the noise, which keeps the water calm around the crest.
  return RampColour(ramp, base + (h % 5 == 0 ? noise : 0));
}

// The specks use levels 5 and 14, clear of the 9 to 11 of ordinary sand. When both tests hold, as
// for h = 143, the first wins.
std::uint8_t BeachTexel(std::uint32_t h, int noise) {
  if (h % 11 == 0)
    return RampColour(RAMP_SAND, 5);
  if (h % 13 == 0)
    return RampColour(RAMP_SAND, 14);
  return RampColour(RAMP_SAND, 10 + noise);
}

std::uint8_t SwampTexel(int v, int x, int y, std::uint32_t h, int noise) {
  if (v % 2 == 0) {
    // Even variants hold a pool. Scaling dy by 1.5 flattens it: about 2.2 pixels from centre to
    // side, but 1.5 from centre to top. Variant 4 has its centre at (3.5, 3.0).
    const float dx = static_cast<float>(x) - (2.5f + static_cast<float>(v % 3)),
                dy = (static_cast<float>(y) - (3.0f + static_cast<float>(v % 4) * 0.5f)) * 1.5f;
    if (dx * dx + dy * dy < 5.0f)
      return RampColour(RAMP_SHALLOW, 1 + (h % 4 == 0 ? 1 : 0));
  }
  if (h % 9 == 0)
    return RampColour(RAMP_GRASS, 11);
  return RampColour(RAMP_SWAMP, 7 + noise + static_cast<int>(h % 7 == 0));
}

std::uint8_t GrassTexel(int v, int x, int y, std::uint32_t h, int noise) {
  // The hash depends on the variant alone, so exactly one pixel of the tile matches. A remainder
  // of 29 puts the flower at row 3, column 5, which from variant 7 on is red because the column is
  // odd.
  if (v >= 6 &&
      static_cast<int>(Hash(demo::SALT_FLOWERS, static_cast<std::uint32_t>(v)) % 64) == y * 8 + x) {
    return AccentColour(v == 6 ? ACCENT_YELLOW : (x % 2 ? ACCENT_RED : ACCENT_WHITE));
  }
  if (h % 7 == 0)
    return RampColour(RAMP_GRASS, 11);
  if (h % 17 == 0)
    return RampColour(RAMP_GRASS, 4);
  return RampColour(RAMP_GRASS, 8 + noise);
}

// Tree crowns lit from the top left: one large crown, or two small ones.
std::uint8_t ForestTexel(int v, int x, int y, std::uint32_t h, int noise) {
  // Hashed from the variant only, so all pixels of a tile agree on where its crowns are and how
  // large.
  const std::uint32_t t = Hash(demo::SALT_CROWNS, static_cast<std::uint32_t>(v));
  const int crowns = v % 3 == 2 ? 2 : 1;
  for (int k = 0; k < crowns; ++k) {
    const float radius = crowns == 1 ? 2.8f + 0.9f * Unit(t) : 1.9f + 0.4f * Unit(t >> 4);
    const float cx = crowns == 1 ? 2.8f + 1.6f * Unit(t >> 8) : (k == 0 ? 2.0f : 5.2f);
    const float cy =
        crowns == 1 ? 2.8f + 1.6f * Unit(t >> 12) : (k == 0 ? 2.2f + Unit(t >> 12) : 5.0f);
    const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
    // The first crown that holds the pixel colours it, so where two overlap the first lies on top.
    if (dx * dx + dy * dy > radius * radius)
      continue;
    // Inside the circle dx + dy stays within about 1.42 radii, so the rounded shift is at most 3
    // either way and, with the noise, levels run from 4 to 12. At dx = dy = -1 and radius 2.8,
    // light is 0.36 and adds 1.
    const float light = -(dx + dy) / (2.0f * radius);  // -1 .. 1
    return RampColour(RAMP_FOREST, 8 + static_cast<int>(std::lround(light * 4.0f)) + noise);
  }
  if (h % 5 == 0)
    return RampColour(RAMP_GRASS, 4);
  return RampColour(RAMP_FOREST, 1 + static_cast<int>(h % 3));
}

std::uint8_t HillsTexel(int v, int x, int y, std::uint32_t h, int noise) {
  if (h % 23 == 0)
    return RampColour(RAMP_ROCK, 9);
  const float blotch = TileNoise(1, v, x, y);
  return RampColour(RAMP_HILLS,
                    8 + static_cast<int>(std::lround(1.6f * blotch)) + (h % 4 == 0 ? noise : 0));
}

// Broken rock: lit knobs and dark clefts.
std::uint8_t MountainTexel(int v, int x, int y, std::uint32_t h, int noise) {
  // The second layer samples at doubled coordinates, so its pattern repeats in each half of the
  // tile: x = 1 and x = 5 both read position 2. Its own salt keeps it from echoing the first
  // layer.
  const float rock = TileNoise(2, v, x, y) + 0.5f * TileNoise(3, v, (x * 2) % 8, (y * 2) % 8);
  if (rock < -0.75f)
    return RampColour(RAMP_ROCK, 2 + static_cast<int>(h % 2));
  return RampColour(RAMP_ROCK,
                    8 + static_cast<int>(std::lround(3.0f * rock)) + (h % 3 == 0 ? noise : 0));
}

std::uint8_t SnowTexel(std::uint32_t h, int noise) {
  if (h % 9 == 0)
    return RampColour(RAMP_SNOW, 6);
  return RampColour(RAMP_SNOW, 12 + noise);
}

std::uint8_t RoadTexel(std::uint32_t h, int noise) {
  if (h % 13 == 0)
    return RampColour(RAMP_DIRT, 12);
  if (h % 17 == 0)
    return RampColour(RAMP_DIRT, 4);
  return RampColour(RAMP_DIRT, 8 + noise);
}

// Cobbles of 4 x 4 pixels, every other row shifted by two.
std::uint8_t PavedTexel(int v, int x, int y) {
  const int bx = (x + ((y / 4) % 2) * 2) % 4, by = y % 4;
  if (bx == 0 || by == 0)
    return RampColour(RAMP_STONE, 4);
  // A shifted row touches three cobbles, hence three numbers to a row. Pixel (7, 5) is shifted to
  // 9, so bx and by are both 1 and the block is 2 + 3 = 5, with the highlight added.
  const int block = (x + ((y / 4) % 2) * 2) / 4 + 3 * (y / 4);
  const int shade = static_cast<int>(
      Hash(demo::SALT_COBBLES, static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(block)) %
      4);
  return RampColour(RAMP_STONE, 8 + shade + (bx == 1 && by == 1 ? 2 : 0));
}

std::uint8_t Texel(int ground, int v, int x, int y) {
  // The kind is added to the salt, so kinds differ at the same pixel. FloorBoards uses offsets 64
  // and 65, which stay separate while there are no more than 64 kinds.
  const std::uint32_t h =
      Hash(demo::SALT_TEXEL + static_cast<std::uint32_t>(ground), static_cast<std::uint32_t>(v),
           static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  const int noise = static_cast<int>(h % 3) - 1;
  switch (ground) {
    case GROUND_DEEP:
    case GROUND_SHALLOW:
      return WaterTexel(ground, v, x, y, h, noise);
    case GROUND_BEACH:
      return BeachTexel(h, noise);
    case GROUND_SWAMP:
      return SwampTexel(v, x, y, h, noise);
    case GROUND_GRASS:
      return GrassTexel(v, x, y, h, noise);
    case GROUND_FOREST:
      return ForestTexel(v, x, y, h, noise);
    case GROUND_HILLS:
      return HillsTexel(v, x, y, h, noise);
    case GROUND_MOUNTAIN:
      return MountainTexel(v, x, y, h, noise);
    case GROUND_SNOW:
      return SnowTexel(h, noise);
    case GROUND_ROAD:
      return RoadTexel(h, noise);
    case GROUND_PAVED:
      return PavedTexel(v, x, y);
    default:
      return RampColour(RAMP_ROCK, 8);
  }
}

using TileFrame = std::array<std::uint8_t, 64>;

TileFrame PlainFrame(int ground, int v) {
  TileFrame frame;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x)
      frame[y * 8 + x] = Texel(ground, v, x, y);
  }
  return frame;
}

// A transition tile: the corner mask blended over the pixel grid, the line
// between the kinds bent a little inside the tile (never at its edges, so
// that neighbouring tiles always meet), with foam where water meets land and
// a darker rim on roads, paving and forest.
TileFrame TransitionFrame(int lower, int upper, int mask, int variant) {
  // One hash for the whole tile, so every pixel sees the same wave. Packing the pair as lower * 16
  // + upper keeps pairs distinct for up to 16 kinds.
  const std::uint32_t h =
      Hash(demo::SALT_TRANSITION, static_cast<std::uint32_t>(lower * 16 + upper),
           static_cast<std::uint32_t>(mask), static_cast<std::uint32_t>(variant));
  const float fa = 1.0f + 2.0f * Unit(h), fb = 1.0f + 2.0f * Unit(h >> 3),
              phase = 6.28f * Unit(h >> 7);
  TileFrame frame;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / 8.0f,
                  w = (static_cast<float>(y) + 0.5f) / 8.0f;
      const float su = Smooth(u), sw = Smooth(w);
      // The bits follow TileFromCorners: top left, top right, bottom left, bottom right. Mask 10
      // makes top and bottom both equal su, so upper fills the right side.
      const float top =
          static_cast<float>(mask & 1) * (1.0f - su) + static_cast<float>((mask >> 1) & 1) * su;
      const float bottom = static_cast<float>((mask >> 2) & 1) * (1.0f - su) +
                           static_cast<float>((mask >> 3) & 1) * su;
      float f = top * (1.0f - sw) + bottom * sw;
      // The two outer sines fall to zero at the tile's edges, which confines the bend to the
      // inside. At most 0.28 is added or taken away, so masks 0 and 15 never cross 0.5 and come
      // out wholly lower or wholly upper.
      f += 0.28f * std::sin(kPi * u) * std::sin(kPi * w) *
           std::sin(fa * kPi * u + fb * kPi * w + phase);
      const float edge = f - 0.5f;
      const std::uint32_t p =
          Hash(demo::SALT_FOAM, h, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      std::uint8_t colour = edge > 0.0f ? Texel(upper, (variant * 3 + mask) % kGroundFrames, x, y)
                                        : Texel(lower, (variant * 5 + mask) % kGroundFrames, x, y);
      // The order of the branches matters: land over water gets foam and never a rim. For beach
      // over water, an edge of -0.05 gives foam and 0.05 gives darker sand. Deep against shallow
      // gets a speckled line on both sides instead.
      if (IsWater(lower) && !IsWater(upper)) {
        if (edge <= 0.0f && edge > -0.13f)
          colour = FoamColour(4 + static_cast<int>(p % 4));
        if (upper == GROUND_BEACH && edge > 0.0f && edge < 0.12f)
          colour = RampColour(RAMP_SAND, 6 + static_cast<int>(p % 2));
      } else if (lower == GROUND_DEEP && upper == GROUND_SHALLOW) {
        if (std::fabs(edge) < 0.12f && p % 2 == 0)
          colour = RampColour(RAMP_SHALLOW, 5);
      } else if (edge > 0.0f && edge < 0.1f) {
        if (upper == GROUND_ROAD)
          colour = RampColour(RAMP_DIRT, 5);
        if (upper == GROUND_PAVED)
          colour = RampColour(RAMP_STONE, 3);
        if (upper == GROUND_FOREST)
          colour = RampColour(RAMP_FOREST, 3);
        if (upper == GROUND_MOUNTAIN)
          colour = RampColour(RAMP_ROCK, 3 + static_cast<int>(p % 2));
        if (upper == GROUND_SNOW)
          colour = RampColour(RAMP_SNOW, 5);
      }
      frame[y * 8 + x] = colour;
    }
  }
  return frame;
}

// Floor boards: rows of 2 pixels running east to west, each row with a
// joint where frame v puts it.
TileFrame FloorBoards(int v) {
  TileFrame frame;
  for (int y = 0; y < 8; ++y) {
    // In variant 1, row 2 has its joint at (3 + 10) % 8 = 5, so one board covers pixels 0 to 4 and
    // the next starts at 5. A joint at 0 leaves a single board.
    const int row = y / 2, joint = (v * 3 + row * 5) % 8;
    for (int x = 0; x < 8; ++x) {
      const int board = x < joint ? 0 : 1;
      const std::uint32_t h =
          Hash(demo::SALT_TEXEL + 64, static_cast<std::uint32_t>(v),
               static_cast<std::uint32_t>(row * 2 + board), static_cast<std::uint32_t>(x));
      // This hash leaves out x, so a whole board shares one level from 7 to 9.
      int level = 8 +
                  static_cast<int>(Hash(demo::SALT_TEXEL + 65, static_cast<std::uint32_t>(v),
                                        static_cast<std::uint32_t>(row * 2 + board)) %
                                   3) -
                  1;
      if (h % 7 == 0)
        level -= 1;
      if (y % 2 == 1)
        level -= 2;
      // Set last so that it overrides the other shading. The rest never goes below 7 - 1 - 2 = 4,
      // so the joint is always the lowest level in the frame.
      if (x == joint)
        level = 3;
      frame[static_cast<std::size_t>(y * 8 + x)] = RampColour(RAMP_DIRT, level);
    }
  }
  return frame;
}

}  // namespace

void AddGroundShapes(GameWorld* world) {
  for (int g = 0; g < GROUND_COUNT; ++g) {
    std::vector<TileFrame> frames;
    for (int v = 0; v < kGroundFrames; ++v)
      frames.push_back(PlainFrame(g, v));
    world->shapes[g] = GroundShapeRecord(frames);
  }
  for (int lower = 0; lower < GROUND_COUNT; ++lower) {
    for (int upper = lower + 1; upper < GROUND_COUNT; ++upper) {
      std::vector<TileFrame> frames;
      // Frame numbers are mask + 16 * variant, as TileFromCorners writes them: frame 26 is mask
      // 10, variant 1. Masks 0 and 15 are drawn too, to keep the numbering whole.
      for (int frame = 0; frame < 32; ++frame)
        frames.push_back(TransitionFrame(lower, upper, frame % 16, frame / 16));
      world->shapes[TransitionShape(lower, upper)] = GroundShapeRecord(frames);
    }
  }
  std::vector<TileFrame> boards;
  for (int v = 0; v < kGroundFrames; ++v)
    boards.push_back(FloorBoards(v));
  world->shapes[SHAPE_FLOOR] = GroundShapeRecord(boards);
}

// Gives callers outside the same colours that the tiles are drawn with.
std::uint8_t DemoGroundTexel(int ground, int v, int x, int y) {
  return Texel(ground, v, x, y);
}

// Numbers the pairs without gaps, in the order of AddGroundShapes' loops, and needs lower < upper.
// With five kinds, pair (1, 3) would skip the four pairs of kind 0 and add 3 - 1 - 1 = 1, which is
// kTransitionFirst + 5.
int TransitionShape(int lower, int upper) {
  int shape = kTransitionFirst;
  for (int a = 0; a < lower; ++a)
    shape += GROUND_COUNT - 1 - a;
  return shape + (upper - lower - 1);
}

}  // namespace demo
