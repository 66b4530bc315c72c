// The chunk patterns of the demo world and its map: each tile from the kinds
// of ground at its corners, plain chunks shared, some of them with a small
// feature in them.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "demo/land.h"
#include "demo/objects.h"
#include "demo/parallel.h"
#include "demo/random.h"

namespace demo {

namespace {

using base::kChunkTiles;
using base::kWorldChunks;
using world::ChunkPattern;
using world::GameWorld;
using world::TileOfWord;
using world::TileWord;

// Turns the terrain's ground kinds and the built cells into the map's chunk numbers and the list
// of chunk patterns they refer to. BuiltCells lays out house floors and mountain pieces as tile
// words, with zero where nothing is built; BuildChunkPatterns takes a grid of that form, fills the
// zeros from the terrain's corners, then cuts the result into chunks. A chunk of a single ground
// kind is swapped for a shared pattern, and other chunks are stored once per distinct content,
// found by a key of the pattern's raw bytes. Numbers are handed out by one thread in map order, so
// they depend only on the input.
std::string PatternKey(const ChunkPattern& pattern) {
  return std::string(reinterpret_cast<const char*>(pattern.data()), pattern.size() * 2);
}

// The tile word of a tile from the kinds of ground at its top left, top
// right, bottom left and bottom right corners; h picks the variant.
std::uint16_t TileFromCorners(const std::uint8_t corner[4], std::uint32_t h) {
  const int upper = *std::max_element(corner, corner + 4);
  int lower = *std::min_element(corner, corner + 4);
  if (upper == lower)
    return TileWord(upper, static_cast<int>(h % kGroundFrames));
  // Three or more kinds at one tile: the uppermost one over the commonest of the rest.
  int count[GROUND_COUNT] = {};
  // Only the corners below the uppermost kind are counted, so upper can't be chosen as lower too.
  for (int i = 0; i < 4; ++i) {
    if (corner[i] != upper)
      ++count[corner[i]];
  }
  // Starts from the smallest kind and moves only to a strictly larger count, so a tie keeps the
  // smaller kind. Corners 2, 4, 4, 7 give upper 7 and lower 4, and the corner of kind 2 is then
  // drawn as 4.
  for (int g = 0; g < GROUND_COUNT; ++g) {
    if (count[g] > count[lower])
      lower = g;
  }
  int mask = 0;
  for (int i = 0; i < 4; ++i) {
    if (corner[i] == upper)
      mask |= 1 << i;
  }
  // The mask lies between 1 and 14, since at least one corner is upper and one is not. Adding 16
  // picks the second variant: with both right corners upper the mask is 2 + 8 = 10, and the frame
  // 10 or 26. AddGroundShapes must keep its frames in this order.
  return TileWord(TransitionShape(lower, upper), mask + 16 * static_cast<int>(h % 2));
}

// Neighbouring tiles read the same terrain points for the corners they share, which makes their
// edges meet. In the last column and row this asks the terrain for positions one past the final
// tile.
std::uint16_t WorldTile(const Terrain& terrain, int tx, int ty) {
  const std::uint8_t corner[4] = {static_cast<std::uint8_t>(terrain.At(tx, ty)),
                                  static_cast<std::uint8_t>(terrain.At(tx + 1, ty)),
                                  static_cast<std::uint8_t>(terrain.At(tx, ty + 1)),
                                  static_cast<std::uint8_t>(terrain.At(tx + 1, ty + 1))};
  return TileFromCorners(corner, Hash(demo::SALT_TILE_VARIANT, static_cast<std::uint32_t>(tx),
                                      static_cast<std::uint32_t>(ty)));
}

// Small features that fit inside one chunk of a single kind of ground: an
// island in the sea, a grove on the grass, a clearing in the forest. Each is
// rings of ground around a centre, outermost first; the chunk's edge stays
// the base kind, so that such a chunk joins any neighbour of that kind.
struct Ring {
  int ground;
  float radius;  // in tiles
};
// The rings must stay outermost first: FeaturePattern sizes the whole feature by the first ring
// and lets later rings paint over earlier ones.
struct Feature {
  int base;
  std::vector<Ring> rings;
};

// Built once, on the first call. An entry's position is part of the salt of its patterns, so
// inserting one in the middle changes the look of all that follow it.
const std::vector<Feature>& Features() {
  static const std::vector<Feature> features = {
      {GROUND_DEEP, {{GROUND_SHALLOW, 6.0f}, {GROUND_BEACH, 4.3f}, {GROUND_GRASS, 2.6f}}},
      {GROUND_DEEP, {{GROUND_SHALLOW, 6.2f}, {GROUND_GRASS, 4.4f}, {GROUND_FOREST, 2.6f}}},
      {GROUND_DEEP, {{GROUND_SHALLOW, 5.0f}}},
      {GROUND_SHALLOW, {{GROUND_BEACH, 4.6f}}},
      {GROUND_SHALLOW, {{GROUND_BEACH, 5.2f}, {GROUND_GRASS, 3.4f}}},
      {GROUND_SHALLOW, {{GROUND_DEEP, 5.0f}}},
      {GROUND_BEACH, {{GROUND_GRASS, 5.4f}}},
      {GROUND_BEACH, {{GROUND_HILLS, 3.5f}}},
      {GROUND_SWAMP, {{GROUND_SHALLOW, 5.0f}}},
      {GROUND_SWAMP, {{GROUND_GRASS, 5.0f}}},
      {GROUND_SWAMP, {{GROUND_GRASS, 5.4f}, {GROUND_FOREST, 3.6f}}},
      {GROUND_GRASS, {{GROUND_FOREST, 5.4f}}},
      {GROUND_GRASS, {{GROUND_FOREST, 3.6f}}},
      {GROUND_GRASS, {{GROUND_BEACH, 5.4f}, {GROUND_SHALLOW, 3.8f}}},
      {GROUND_GRASS, {{GROUND_SHALLOW, 4.4f}}},
      {GROUND_GRASS, {{GROUND_HILLS, 5.4f}}},
      {GROUND_GRASS, {{GROUND_HILLS, 5.2f}, {GROUND_MOUNTAIN, 3.2f}}},
      {GROUND_GRASS, {{GROUND_SWAMP, 5.0f}}},
      {GROUND_FOREST, {{GROUND_GRASS, 5.4f}}},
      {GROUND_FOREST, {{GROUND_GRASS, 5.4f}, {GROUND_SHALLOW, 3.8f}}},
      {GROUND_FOREST, {{GROUND_HILLS, 4.4f}}},
      {GROUND_HILLS, {{GROUND_MOUNTAIN, 4.8f}}},
      {GROUND_HILLS, {{GROUND_GRASS, 5.2f}}},
      {GROUND_HILLS, {{GROUND_FOREST, 4.6f}}},
      {GROUND_MOUNTAIN, {{GROUND_SNOW, 4.6f}}},
      {GROUND_MOUNTAIN, {{GROUND_HILLS, 5.2f}}},
      {GROUND_MOUNTAIN, {{GROUND_SHALLOW, 4.0f}}},
      {GROUND_SNOW, {{GROUND_MOUNTAIN, 4.4f}}},
      {GROUND_PAVED, {{GROUND_GRASS, 5.4f}}},
  };
  return features;
}

ChunkPattern FeaturePattern(const Feature& feature, std::uint32_t salt) {
  const std::uint32_t h = Hash(demo::SALT_FEATURE, salt);
  // Anywhere that keeps the outer ring, wobble and all, off the chunk's edge.
  // Single rings come in many sizes; rings within rings keep their spacing.
  const float smallest = feature.rings.size() == 1 ? 0.65f : 0.9f;
  const float scale = smallest + (1.0f - smallest) * Unit(h >> 17);
  // The wobble reaches at most 1 + 0.14 + 0.08 = 1.22, which the factor 1.25 covers, and 0.6 tiles
  // are left as a margin. A radius of 5 at scale 0.8 gives a reach of 5.6 and 16 - 11.2 = 4.8
  // tiles of room for the centre. A radius of 6.2 at scale 1 gives 8.35, more than half a chunk,
  // so room is held at zero.
  const float reach = 1.25f * scale * feature.rings.front().radius + 0.6f;
  const float room = std::max(0.0f, static_cast<float>(kChunkTiles) - 2.0f * reach);
  const float cx = reach + room * Unit(h), cy = reach + room * Unit(h >> 5);
  const float phase_a = 6.28f * Unit(h >> 9), phase_b = 6.28f * Unit(h >> 13);
  std::uint8_t corner[kChunkTiles + 1][kChunkTiles + 1];
  // Sixteen tiles need seventeen corners each way, hence the inclusive bounds.
  for (int y = 0; y <= kChunkTiles; ++y) {
    for (int x = 0; x <= kChunkTiles; ++x) {
      const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
      const float angle = std::atan2(dy, dx), d = std::sqrt(dx * dx + dy * dy);
      // Whole multiples of the angle keep the outline closed where atan2 jumps from pi to minus
      // pi. Every ring uses the same wobble, so the rings stay nested.
      const float wobble = 1.0f + 0.14f * std::sin(2.0f * angle + phase_a) +
                           0.08f * std::sin(3.0f * angle + phase_b);
      int g = feature.base;
      for (const Ring& ring : feature.rings) {
        if (d < scale * ring.radius * wobble)
          g = ring.ground;
      }
      if (x == 0 || y == 0 || x == kChunkTiles || y == kChunkTiles)
        g = feature.base;
      corner[y][x] = static_cast<std::uint8_t>(g);
    }
  }
  // Must come before the tiles are made from the corners: the lambda hands out references, so
  // whatever is changed here is changed in the grid itself.
  demo::LimitTilesToTwoKinds(kChunkTiles, kChunkTiles + 1,
                             [&](int x, int y) -> std::uint8_t& { return corner[y][x]; });
  ChunkPattern pattern;
  for (int ty = 0; ty < kChunkTiles; ++ty) {
    for (int tx = 0; tx < kChunkTiles; ++tx) {
      const std::uint8_t c[4] = {corner[ty][tx], corner[ty][tx + 1], corner[ty + 1][tx],
                                 corner[ty + 1][tx + 1]};
      pattern[ty * kChunkTiles + tx] = TileFromCorners(
          c,
          Hash(demo::SALT_FEATURE_TILE, salt, static_cast<std::uint32_t>(ty * kChunkTiles + tx)));
    }
  }
  return pattern;
}

// The patterns that plain chunks (all of one kind of ground) share: a few
// of each kind, and some with a small feature in them.
constexpr int kPlainVariants = 8, kFeatureVariants = 6;

// For each kind, slots 0 to 7 are plain and the feature patterns follow, six to a feature;
// BuildChunkPatterns relies on that order when it picks a slot. The salts f * 16 + v stay distinct
// only while there are at most 16 variants of a feature.
std::vector<std::vector<ChunkPattern>> SharedPatterns() {
  std::vector<std::vector<ChunkPattern>> shared(GROUND_COUNT);
  for (int g = 0; g < GROUND_COUNT; ++g) {
    for (int v = 0; v < kPlainVariants; ++v) {
      ChunkPattern pattern;
      for (int i = 0; i < kChunkTiles * kChunkTiles; ++i) {
        pattern[i] = TileWord(g, static_cast<int>(Hash(demo::SALT_PLAIN_PATTERN,
                                                       static_cast<std::uint32_t>(g * 64 + v),
                                                       static_cast<std::uint32_t>(i)) %
                                                  kGroundFrames));
      }
      shared[g].push_back(pattern);
    }
  }
  for (std::size_t f = 0; f < Features().size(); ++f) {
    for (int v = 0; v < kFeatureVariants; ++v) {
      shared[Features()[f].base].push_back(
          FeaturePattern(Features()[f], static_cast<std::uint32_t>(f * 16 + v)));
    }
  }
  return shared;
}

}  // namespace

// Houses may cross the world's edge, so their cells are wrapped, while the floor frame is taken
// from the unwrapped position. Mountain pieces are written second and replace a floor in the same
// cell.
std::vector<std::uint16_t> BuiltCells(const std::vector<House>& houses,
                                      const demo::Mountains& mountains) {
  std::vector<std::uint16_t> cells(static_cast<std::size_t>(kTiles) * kTiles, 0);
  for (const House& house : houses) {
    for (int y = house.y; y < house.y + house.Depth(); ++y)
      for (int x = house.x; x < house.x + house.Width(); ++x)
        cells[static_cast<std::size_t>(demo::Wrap(y)) * kTiles + demo::Wrap(x)] =
            TileWord(SHAPE_FLOOR, demo::FloorFrame(x, y));
  }
  for (int j = 0; j < mountains.pieces; ++j)
    for (int i = 0; i < mountains.pieces; ++i) {
      const std::uint16_t piece =
          mountains.piece[static_cast<std::size_t>(j) * mountains.pieces + i];
      if (piece == 0)
        continue;
      // A piece is stored in the last (bottom right) tile of its block. There is no wrapping here,
      // so the blocks together must fit within kTiles.
      const int x = i * kMountainTiles + kMountainTiles - 1,
                y = j * kMountainTiles + kMountainTiles - 1;
      cells[static_cast<std::size_t>(y) * kTiles + x] = piece;
    }
  return cells;
}

void BuildChunkPatterns(GameWorld* world, Terrain* terrain,
                        const std::vector<std::uint16_t>& built) {
  const std::vector<std::vector<ChunkPattern>> shared = SharedPatterns();
  // -1 marks a shared pattern that no chunk has used yet; it enters world->chunks only on first
  // use.
  std::vector<std::vector<int>> shared_numbers(GROUND_COUNT);
  for (int g = 0; g < GROUND_COUNT; ++g)
    shared_numbers[g].assign(shared[g].size(), -1);
  std::vector<std::uint16_t> tiles(built);
  // Each call writes only its own row of the copy, so rows can run at once. The chunk pass below
  // needs all of them finished.
  demo::ParallelFor(kTiles, [&](int y) {
    for (int x = 0; x < kTiles; ++x) {
      std::uint16_t& tile = tiles[static_cast<std::size_t>(y) * kTiles + x];
      if (tile == 0)
        tile = WorldTile(*terrain, x, y);
    }
  });
  std::unordered_map<std::string, int> known;
  for (int row = 0; row < kWorldChunks; ++row) {
    for (int column = 0; column < kWorldChunks; ++column) {
      ChunkPattern pattern;
      int plain_ground = -1;
      bool plain = true;
      for (int ty = 0; ty < kChunkTiles; ++ty) {
        for (int tx = 0; tx < kChunkTiles; ++tx) {
          const int x = column * kChunkTiles + tx, y = row * kChunkTiles + ty;
          const std::uint16_t tile = tiles[static_cast<std::size_t>(y) * kTiles + x];
          pattern[ty * kChunkTiles + tx] = tile;
          const int shape = TileOfWord(tile).shape;
          // Comparing with the previous tile is enough, because plain never turns true again.
          // Shapes from GROUND_COUNT up, such as transitions, rule a chunk out even if all its
          // tiles agree; plain_ground is a valid index only when plain holds.
          if (shape >= GROUND_COUNT || (plain_ground >= 0 && shape != plain_ground))
            plain = false;
          plain_ground = shape;
        }
      }
      int number;
      if (plain) {
        const std::uint32_t h = Hash(demo::SALT_CHUNK_CHOICE, static_cast<std::uint32_t>(column),
                                     static_cast<std::uint32_t>(row));
        const int features = static_cast<int>(shared[plain_ground].size()) - kPlainVariants;
        const int feature_percent = plain_ground == GROUND_DEEP ? 8 : 28;
        // The remainder by 100 decides on a feature and the higher bits pick which. For beach,
        // with 12 feature patterns, h = 5000 gives 0, below 28, then 5000 >> 8 = 19 and 19 % 12 =
        // 7, so slot 15. A kind without features stays in the plain slots and never divides by
        // zero.
        const int slot =
            (features > 0 && static_cast<int>(h % 100) < feature_percent)
                ? kPlainVariants + static_cast<int>((h >> 8) % static_cast<std::uint32_t>(features))
                : static_cast<int>((h >> 8) % kPlainVariants);
        int& shared_number = shared_numbers[plain_ground][slot];
        if (shared_number < 0) {
          shared_number = static_cast<int>(world->chunks.size());
          world->chunks.push_back(shared[plain_ground][slot]);
        }
        number = shared_number;
      } else {
        // The size before the push is the index the new pattern will get. If the key is already
        // known, emplace leaves the old entry alone and its number is used.
        const auto [it, added] =
            known.emplace(PatternKey(pattern), static_cast<int>(world->chunks.size()));
        if (added)
          world->chunks.push_back(pattern);
        number = it->second;
      }
      // Each map cell adds at most one pattern, so from an empty list there are at most 192 x 192
      // = 36,864, which fits 16 bits.
      world->map[static_cast<std::size_t>(row) * kWorldChunks + column] =
          static_cast<std::uint16_t>(number);
    }
  }
}

}  // namespace demo
