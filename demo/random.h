// The demo world's randomness: a hash of a few numbers from its fixed seed,
// and a small sequential generator. Each use hashes its own salt first, so
// that no two uses draw the same numbers; the salts are named below and keep
// their values, since the world is the same every time.
#pragma once

#include <cstdint>

namespace demo {

constexpr std::uint64_t kSeed = 0x7A3C'55E1'0D2B'9F41ull;

enum Salt : std::uint32_t {
  SALT_HEIGHT = 100,         // terrain height, one salt per octave from here
  SALT_MOISTURE = 200,       // moisture, likewise
  SALT_UNEVENNESS = 300,     // what makes roads wind
  SALT_TOWN_GREEN = 320,     // the shape of the green around a town
  SALT_TEXEL = 400,          // ground texture speckle, plus the kind of ground
  SALT_FLOWERS = 410,        // where a grass tile has its flower
  SALT_COBBLES = 430,        // the shade of each cobble
  SALT_CROWNS = 440,         // tree crowns drawn into forest tiles
  SALT_TILE_NOISE = 450,     // smooth noise within a tile
  SALT_TRANSITION = 500,     // the bent line of a transition tile
  SALT_FOAM = 510,           // foam and rims along it
  SALT_TILE_VARIANT = 700,   // which variant a world tile takes
  SALT_CHUNK_CHOICE = 800,   // which shared pattern a plain chunk takes
  SALT_PLAIN_PATTERN = 810,  // the tiles of a shared plain pattern
  SALT_FEATURE = 900,        // a feature's place and shape in its chunk
  SALT_FEATURE_TILE = 910,   // the tiles of a feature pattern
  SALT_OBJECT_PAINT = 1000,  // speckle of object pictures
  SALT_OBJECT_FORM = 1100,   // the forms of trees, rocks and mountains
  SALT_PLANTS = 1200,        // where trees, bushes and rocks grow
  SALT_HOUSES = 1300,        // the houses of the towns and what is in them
};

inline std::uint64_t Mix64(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}

inline std::uint32_t Hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0,
                          std::uint32_t d = 0) {
  std::uint64_t h = Mix64(kSeed ^ a);
  h = Mix64(h ^ (static_cast<std::uint64_t>(b) << 21) ^ c);
  h = Mix64(h ^ (static_cast<std::uint64_t>(d) << 7));
  return static_cast<std::uint32_t>(h >> 16);
}

// A value from 0 to 1 (exclusive) from a hash.
inline float Unit(std::uint32_t h) {
  return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

struct Random {
  std::uint64_t state;
  std::uint64_t Next() { return Mix64(state += 0x9E3779B97F4A7C15ull); }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  float Uniform() { return Unit(static_cast<std::uint32_t>(Next() >> 20)); }
};

}  // namespace demo
