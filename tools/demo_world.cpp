#include "tools/demo_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>

#include "tools/demo_land.h"
#include "tools/demo_people.h"
#include "tools/demo_objects.h"
#include "tools/demo_palette.h"
#include "tools/demo_parallel.h"
#include "tools/demo_random.h"
#include "world/world.h"

namespace {

using demo::Hash;
using demo::House;
using demo::IsWater;
using demo::kTiles;
using demo::Random;
using demo::Terrain;
using demo::Town;
using demo::Unit;

constexpr float kPi = 3.14159265358979f;

// ---------------------------------------------------------------------------
// Terrain: periodic value noise over the corner grid, so that the world joins
// up where the viewer wraps around.

float Smooth(float t) {
  return t * t * (3.0f - 2.0f * t);
}

// Adds amplitude x one octave of value noise with cells of cell_tiles tiles
// (a divisor of the world's size) to field.
void AddNoiseOctave(std::vector<float>* field, int cell_tiles, float amplitude,
                    std::uint32_t salt) {
  const int cells = kTiles / cell_tiles;
  std::vector<float> lattice(static_cast<std::size_t>(cells) * cells);
  for (int i = 0; i < cells * cells; ++i)
    lattice[i] = Unit(Hash(salt, static_cast<std::uint32_t>(i)));
  std::vector<float> weight(cell_tiles);
  for (int i = 0; i < cell_tiles; ++i)
    weight[i] = Smooth(static_cast<float>(i) / cell_tiles);
  demo::ParallelFor(kTiles, [&](int y) {
    const int cy0 = y / cell_tiles, cy1 = (cy0 + 1) % cells;
    const float wy = weight[y % cell_tiles];
    const float* row0 = &lattice[static_cast<std::size_t>(cy0) * cells];
    const float* row1 = &lattice[static_cast<std::size_t>(cy1) * cells];
    float* out = &(*field)[static_cast<std::size_t>(y) * kTiles];
    for (int x = 0; x < kTiles; ++x) {
      const int cx0 = x / cell_tiles, cx1 = (cx0 + 1) % cells;
      const float wx = weight[x % cell_tiles];
      const float top = row0[cx0] + (row0[cx1] - row0[cx0]) * wx;
      const float bottom = row1[cx0] + (row1[cx1] - row1[cx0]) * wx;
      out[x] += amplitude * (top + (bottom - top) * wy);
    }
  });
}

std::vector<float> NoiseField(const std::vector<int>& cell_sizes, std::uint32_t salt) {
  std::vector<float> field(static_cast<std::size_t>(kTiles) * kTiles, 0.0f);
  float amplitude = 1.0f;
  for (std::size_t i = 0; i < cell_sizes.size(); ++i) {
    AddNoiseOctave(&field, cell_sizes[i], amplitude, salt + static_cast<std::uint32_t>(i));
    amplitude *= 0.5f;
  }
  return field;
}

// The value below which the given fraction of a field lies, from a sample.
float Quantile(const std::vector<float>& field, float fraction) {
  std::vector<float> sample;
  for (std::size_t i = 0; i < field.size(); i += 97)
    sample.push_back(field[i]);
  const std::size_t at = static_cast<std::size_t>(fraction * static_cast<float>(sample.size() - 1));
  std::nth_element(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(at), sample.end());
  return sample[at];
}

Terrain ClassifyTerrain() {
  Terrain terrain;
  terrain.height = NoiseField({768, 384, 192, 96, 48, 24}, demo::SALT_HEIGHT);
  const std::vector<float> moisture = NoiseField({384, 192, 96}, demo::SALT_MOISTURE);
  const std::vector<float>& height = terrain.height;
  const float deep = Quantile(height, 0.34f), shallow = Quantile(height, 0.42f);
  const float beach = Quantile(height, 0.445f), hills = Quantile(height, 0.85f);
  const float mountain = Quantile(height, 0.93f), snow = Quantile(height, 0.99f);
  const float wet = Quantile(moisture, 0.78f), wooded = Quantile(moisture, 0.52f);
  terrain.ground.resize(height.size());
  for (std::size_t i = 0; i < height.size(); ++i) {
    const float h = height[i], m = moisture[i];
    std::uint8_t g;
    if (h < deep) {
      g = GROUND_DEEP;
    } else if (h < shallow) {
      g = GROUND_SHALLOW;
    } else if (h < beach) {
      g = GROUND_BEACH;
    } else if (h >= snow) {
      g = GROUND_SNOW;
    } else if (h >= mountain) {
      g = GROUND_MOUNTAIN;
    } else if (h >= hills) {
      g = GROUND_HILLS;
    } else if (m > wet && (h - beach) < 0.3f * (hills - beach)) {
      g = GROUND_SWAMP;
    } else if (m > wooded) {
      g = GROUND_FOREST;
    } else {
      g = GROUND_GRASS;
    }
    terrain.ground[i] = g;
  }
  return terrain;
}

// ---------------------------------------------------------------------------
// Towns (paved squares on a green) and the roads between them.

std::vector<Town> PlaceTowns(Terrain* terrain) {
  constexpr int kTowns = 12, kMargin = 6, kApart = 320;
  Random random{demo::kSeed ^ 0x70};
  std::vector<Town> towns;
  for (int attempt = 0; attempt < 20000 && static_cast<int>(towns.size()) < kTowns; ++attempt) {
    Town town{64 + random.Below(kTiles - 160), 64 + random.Below(kTiles - 160),
              10 + random.Below(10)};
    bool fits = true;
    for (const Town& other : towns) {
      if (std::abs(other.CentreX() - town.CentreX()) + std::abs(other.CentreY() - town.CentreY()) <
          kApart) {
        fits = false;
      }
    }
    for (int y = town.y - kMargin; fits && y <= town.y + town.size_tiles + kMargin; ++y) {
      for (int x = town.x - kMargin; fits && x <= town.x + town.size_tiles + kMargin; ++x) {
        const int g = terrain->At(x, y);
        fits = g == GROUND_GRASS || g == GROUND_FOREST;
      }
    }
    if (!fits)
      continue;
    // The square, on a green that reaches a few tiles around it.
    const float phase =
        6.28f * Unit(Hash(demo::SALT_TOWN_GREEN, static_cast<std::uint32_t>(towns.size())));
    for (int y = town.y - kMargin; y <= town.y + town.size_tiles + kMargin; ++y) {
      for (int x = town.x - kMargin; x <= town.x + town.size_tiles + kMargin; ++x) {
        const int dx = std::max({town.x - x, 0, x - town.x - town.size_tiles});
        const int dy = std::max({town.y - y, 0, y - town.y - town.size_tiles});
        const float angle = std::atan2(static_cast<float>(y - town.CentreY()),
                                       static_cast<float>(x - town.CentreX()));
        const float green = 3.5f + 1.5f * std::sin(3.0f * angle + phase);
        if (dx == 0 && dy == 0) {
          terrain->At(x, y) = GROUND_PAVED;
        } else if (static_cast<float>(dx * dx + dy * dy) <= green * green) {
          terrain->At(x, y) = GROUND_GRASS;
        }
      }
    }
    towns.push_back(town);
  }
  return towns;
}

// Roads are searched on a coarse grid of cells of 4 x 4 corners: cheap on
// grass, dearer through forest, swamp and hills, closed by water and peaks.
constexpr int kCell = 4;
constexpr int kCells = kTiles / kCell;

std::vector<float> RoadCosts(Terrain* terrain) {
  std::vector<float> cost(static_cast<std::size_t>(kCells) * kCells);
  const std::vector<float> unevenness = NoiseField({192, 96, 48}, demo::SALT_UNEVENNESS);
  for (int cy = 0; cy < kCells; ++cy) {
    for (int cx = 0; cx < kCells; ++cx) {
      float worst = 1.0f;
      for (int y = 0; y <= kCell; ++y) {
        for (int x = 0; x <= kCell; ++x) {
          float c = 1.0f;
          switch (terrain->At(cx * kCell + x, cy * kCell + y)) {
            case GROUND_DEEP:
            case GROUND_SHALLOW:
            case GROUND_SNOW:
              c = -1.0f;
              break;
            case GROUND_MOUNTAIN:
              c = 14.0f;
              break;
            case GROUND_SWAMP:
              c = 5.0f;
              break;
            case GROUND_HILLS:
              c = 3.0f;
              break;
            case GROUND_FOREST:
              c = 2.0f;
              break;
            default:
              break;
          }
          if (c < 0.0f || (worst >= 0.0f && c > worst))
            worst = c;
        }
      }
      // Unevenness of the land makes the roads wind.
      if (worst > 0.0f) {
        worst += 6.0f * unevenness[static_cast<std::size_t>(cy * kCell) * kTiles + cx * kCell];
      }
      cost[static_cast<std::size_t>(cy) * kCells + cx] = worst;
    }
  }
  return cost;
}

// The cheapest 8-connected path of cells from start to goal (A*), or nothing.
std::vector<int> FindRoad(const std::vector<float>& cost, int start, int goal) {
  const std::size_t n = cost.size();
  std::vector<float> best(n, 1e30f);
  std::vector<int> from(n, -1);
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  const int gx = goal % kCells, gy = goal / kCells;
  auto estimate = [&](int cell) {
    const int dx = std::abs(cell % kCells - gx), dy = std::abs(cell / kCells - gy);
    return static_cast<float>(std::max(dx, dy)) + 0.414f * static_cast<float>(std::min(dx, dy));
  };
  best[start] = 0.0f;
  open.push({estimate(start), start});
  while (!open.empty()) {
    const auto [priority, cell] = open.top();
    open.pop();
    if (cell == goal)
      break;
    if (priority - estimate(cell) > best[cell] + 1e-3f)
      continue;
    const int x = cell % kCells, y = cell / kCells;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if ((dx == 0 && dy == 0) || x + dx < 0 || x + dx >= kCells || y + dy < 0 ||
            y + dy >= kCells) {
          continue;
        }
        const int next = cell + dy * kCells + dx;
        if (cost[next] < 0.0f)
          continue;
        // A diagonal step needs both of the cells beside it open.
        if (dx != 0 && dy != 0 && (cost[cell + dx] < 0.0f || cost[cell + dy * kCells] < 0.0f)) {
          continue;
        }
        const float step = (dx != 0 && dy != 0 ? 1.414f : 1.0f) * cost[next];
        if (best[cell] + step < best[next]) {
          best[next] = best[cell] + step;
          from[next] = cell;
          open.push({best[next] + estimate(next), next});
        }
      }
    }
  }
  std::vector<int> path;
  if (from[goal] < 0)
    return path;
  for (int cell = goal; cell != -1; cell = from[cell])
    path.push_back(cell);
  std::reverse(path.begin(), path.end());
  return path;
}

// Marks the corners along a path of cells as road: straight runs between
// the cells' centres, diagonal steps as alternating stairs.
void LayRoad(Terrain* terrain, const std::vector<int>& path) {
  // Two corners wide: a road a tile and a half across.
  auto mark = [&](int x, int y) {
    for (int k = 0; k < 4; ++k) {
      std::uint8_t& g = terrain->At(x + k % 2, y + k / 2);
      if (g != GROUND_PAVED && !IsWater(g))
        g = GROUND_ROAD;
    }
  };
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    int x = (path[i] % kCells) * kCell + kCell / 2, y = (path[i] / kCells) * kCell + kCell / 2;
    const int tx = (path[i + 1] % kCells) * kCell + kCell / 2;
    const int ty = (path[i + 1] / kCells) * kCell + kCell / 2;
    mark(x, y);
    while (x != tx || y != ty) {
      if (x != tx) {
        x += tx > x ? 1 : -1;
        mark(x, y);
      }
      if (y != ty) {
        y += ty > y ? 1 : -1;
        mark(x, y);
      }
    }
  }
}

void BuildRoads(Terrain* terrain, const std::vector<Town>& towns) {
  const std::vector<float> cost = RoadCosts(terrain);
  std::vector<std::pair<int, int>> links;
  for (std::size_t i = 0; i < towns.size(); ++i) {
    std::vector<std::pair<int, std::size_t>> by_distance;
    for (std::size_t j = 0; j < towns.size(); ++j) {
      if (j == i)
        continue;
      by_distance.push_back({std::abs(towns[i].CentreX() - towns[j].CentreX()) +
                                 std::abs(towns[i].CentreY() - towns[j].CentreY()),
                             j});
    }
    std::sort(by_distance.begin(), by_distance.end());
    for (std::size_t k = 0; k < by_distance.size() && k < 2; ++k) {
      const std::pair<int, int> link{static_cast<int>(std::min(i, by_distance[k].second)),
                                     static_cast<int>(std::max(i, by_distance[k].second))};
      if (by_distance[k].first < 1600 &&
          std::find(links.begin(), links.end(), link) == links.end()) {
        links.push_back(link);
      }
    }
  }
  auto cell_of = [](const Town& town) {
    return (town.CentreY() / kCell) * kCells + town.CentreX() / kCell;
  };
  // The roads are found on the land as it was before any of them, so each
  // can be found on its own.
  std::vector<std::vector<int>> paths(links.size());
  demo::ParallelFor(static_cast<int>(links.size()), [&](int i) {
    paths[i] = FindRoad(cost, cell_of(towns[links[i].first]), cell_of(towns[links[i].second]));
  });
  for (const std::vector<int>& path : paths)
    LayRoad(terrain, path);
}

// Where three or more kinds of ground meet at one tile, no transition tile
// shows them all: the corners between the uppermost and the lowest kind are
// lowered to the lowest, in the corner grid itself, so that the neighbouring
// tiles agree with the change. A lowered corner can make another such tile
// next to it, so this goes over the grid a few times; corners only ever go
// down. corner(x, y) answers a reference to the kind at that corner.
//
// A row of tiles is looked at again only when a corner of it changed since it
// was last looked at: a tile just looked at shows at most two kinds, and one
// whose corners have not changed since still does. corner_rows is the number
// of distinct rows of corners: tiles where the grid wraps around, tiles + 1
// where it does not.
template <typename CornerAt>
void LimitTilesToTwoKinds(int tiles, int corner_rows, CornerAt corner_at) {
  // When each row of corners was last changed, and each row of tiles last
  // looked at, counted in rows looked at.
  std::vector<long> changed_at(static_cast<std::size_t>(corner_rows), 0);
  std::vector<long> looked_at(static_cast<std::size_t>(tiles), -1);
  long now = 0;
  for (int pass = 0; pass < 8; ++pass) {
    bool changed = false;
    for (int y = 0; y < tiles; ++y, ++now) {
      const std::size_t top = static_cast<std::size_t>(y % corner_rows),
                        bottom = static_cast<std::size_t>((y + 1) % corner_rows);
      if (looked_at[y] >= 0 && changed_at[top] < looked_at[y] && changed_at[bottom] < looked_at[y])
        continue;
      looked_at[y] = now;
      for (int x = 0; x < tiles; ++x) {
        std::uint8_t* corner[4] = {&corner_at(x, y), &corner_at(x + 1, y), &corner_at(x, y + 1),
                                   &corner_at(x + 1, y + 1)};
        const int upper = std::max({*corner[0], *corner[1], *corner[2], *corner[3]});
        const int lower = std::min({*corner[0], *corner[1], *corner[2], *corner[3]});
        bool third = false;
        for (std::uint8_t* c : corner)
          third = third || (*c != upper && *c != lower);
        if (!third)
          continue;
        for (std::uint8_t* c : corner) {
          if (*c != upper)
            *c = static_cast<std::uint8_t>(lower);
        }
        changed_at[top] = changed_at[bottom] = now;
        changed = true;
      }
    }
    if (!changed)
      break;
  }
}

// ---------------------------------------------------------------------------
// Ground tile pictures.

// Smooth noise inside one tile: a 3 x 3 lattice of values from -1 to 1
// spread over the 8 x 8 pixels.
float TileNoise(std::uint32_t salt, int v, int x, int y) {
  auto at = [&](int i, int j) {
    return 2.0f * Unit(Hash(demo::SALT_TILE_NOISE, salt, static_cast<std::uint32_t>(v),
                            static_cast<std::uint32_t>(j * 3 + i))) -
           1.0f;
  };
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
  if (y == crest_y && x >= crest_x && x < crest_x + 3)
    return RampColour(ramp, base + 5);
  if (y == crest_y + 1 && x >= crest_x + 1 && x < crest_x + 4)
    return RampColour(ramp, base - 2);
  return RampColour(ramp, base + (h % 5 == 0 ? noise : 0));
}

std::uint8_t BeachTexel(std::uint32_t h, int noise) {
  if (h % 11 == 0)
    return RampColour(RAMP_SAND, 5);
  if (h % 13 == 0)
    return RampColour(RAMP_SAND, 14);
  return RampColour(RAMP_SAND, 10 + noise);
}

std::uint8_t SwampTexel(int v, int x, int y, std::uint32_t h, int noise) {
  if (v % 2 == 0) {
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
  const std::uint32_t t = Hash(demo::SALT_CROWNS, static_cast<std::uint32_t>(v));
  const int crowns = v % 3 == 2 ? 2 : 1;
  for (int k = 0; k < crowns; ++k) {
    const float radius = crowns == 1 ? 2.8f + 0.9f * Unit(t) : 1.9f + 0.4f * Unit(t >> 4);
    const float cx = crowns == 1 ? 2.8f + 1.6f * Unit(t >> 8) : (k == 0 ? 2.0f : 5.2f);
    const float cy =
        crowns == 1 ? 2.8f + 1.6f * Unit(t >> 12) : (k == 0 ? 2.2f + Unit(t >> 12) : 5.0f);
    const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
    if (dx * dx + dy * dy > radius * radius)
      continue;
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
  const int block = (x + ((y / 4) % 2) * 2) / 4 + 3 * (y / 4);
  const int shade = static_cast<int>(
      Hash(demo::SALT_COBBLES, static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(block)) %
      4);
  return RampColour(RAMP_STONE, 8 + shade + (bx == 1 && by == 1 ? 2 : 0));
}

std::uint8_t Texel(int ground, int v, int x, int y) {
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
      const float top =
          static_cast<float>(mask & 1) * (1.0f - su) + static_cast<float>((mask >> 1) & 1) * su;
      const float bottom = static_cast<float>((mask >> 2) & 1) * (1.0f - su) +
                           static_cast<float>((mask >> 3) & 1) * su;
      float f = top * (1.0f - sw) + bottom * sw;
      f += 0.28f * std::sin(kPi * u) * std::sin(kPi * w) *
           std::sin(fa * kPi * u + fb * kPi * w + phase);
      const float edge = f - 0.5f;
      const std::uint32_t p =
          Hash(demo::SALT_FOAM, h, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      std::uint8_t colour = edge > 0.0f ? Texel(upper, (variant * 3 + mask) % kGroundFrames, x, y)
                                        : Texel(lower, (variant * 5 + mask) % kGroundFrames, x, y);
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

// ---------------------------------------------------------------------------
// Chunk patterns.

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
  for (int i = 0; i < 4; ++i) {
    if (corner[i] != upper)
      ++count[corner[i]];
  }
  for (int g = 0; g < GROUND_COUNT; ++g) {
    if (count[g] > count[lower])
      lower = g;
  }
  int mask = 0;
  for (int i = 0; i < 4; ++i) {
    if (corner[i] == upper)
      mask |= 1 << i;
  }
  return TileWord(TransitionShape(lower, upper), mask + 16 * static_cast<int>(h % 2));
}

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
struct Feature {
  int base;
  std::vector<Ring> rings;
};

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
  const float reach = 1.25f * scale * feature.rings.front().radius + 0.6f;
  const float room = std::max(0.0f, static_cast<float>(kChunkTiles) - 2.0f * reach);
  const float cx = reach + room * Unit(h), cy = reach + room * Unit(h >> 5);
  const float phase_a = 6.28f * Unit(h >> 9), phase_b = 6.28f * Unit(h >> 13);
  std::uint8_t corner[kChunkTiles + 1][kChunkTiles + 1];
  for (int y = 0; y <= kChunkTiles; ++y) {
    for (int x = 0; x <= kChunkTiles; ++x) {
      const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
      const float angle = std::atan2(dy, dx), d = std::sqrt(dx * dx + dy * dy);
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
  LimitTilesToTwoKinds(kChunkTiles, kChunkTiles + 1,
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

}  // namespace

std::uint8_t DemoGroundTexel(int ground, int v, int x, int y) {
  return Texel(ground, v, x, y);
}

static_assert(kDemoShapes == kDemoShapeEnd, "the demo world holds every object shape");

int TransitionShape(int lower, int upper) {
  int shape = kTransitionFirst;
  for (int a = 0; a < lower; ++a)
    shape += GROUND_COUNT - 1 - a;
  return shape + (upper - lower - 1);
}

namespace {

// Kinds of ground in the 8 x 6 chunks (a 1024 x 768 screen) from chunk
// (column, row) on, the world wrapping around.
int KindsInView(const Terrain& terrain, int column, int row) {
  bool seen[GROUND_COUNT] = {};
  int kinds = 0;
  for (int ty = 0; ty < 6 * kChunkTiles; ty += 2) {
    for (int tx = 0; tx < 8 * kChunkTiles; tx += 2) {
      const int x = (column * kChunkTiles + tx) % kTiles;
      const int y = (row * kChunkTiles + ty) % kTiles;
      const int ground = terrain.ground[static_cast<std::size_t>(y) * kTiles + x];
      if (!seen[ground]) {
        seen[ground] = true;
        ++kinds;
      }
    }
  }
  return kinds;
}

// The chunk to turn to the top left corner: the town whose surroundings
// show the most kinds of ground, in the second chunk from the left and from
// the top.
std::pair<int, int> LivelyTownStart(const Terrain& terrain, const std::vector<Town>& towns) {
  int best_kinds = -1, shift_column = 0, shift_row = 0;
  for (const Town& town : towns) {
    const int column = (town.CentreX() / kChunkTiles + kWorldChunks - 1) % kWorldChunks;
    const int row = (town.CentreY() / kChunkTiles + kWorldChunks - 1) % kWorldChunks;
    const int kinds = KindsInView(terrain, column, row);
    if (kinds > best_kinds) {
      best_kinds = kinds;
      shift_column = column;
      shift_row = row;
    }
  }
  return {shift_column, shift_row};
}

void TurnMap(GameWorld* world, int shift_column, int shift_row) {
  std::vector<std::uint16_t> turned(world->map.size());
  for (int row = 0; row < kWorldChunks; ++row) {
    for (int column = 0; column < kWorldChunks; ++column) {
      const int from_row = (row + shift_row) % kWorldChunks;
      const int from_column = (column + shift_column) % kWorldChunks;
      turned[static_cast<std::size_t>(row) * kWorldChunks + column] =
          world->map[static_cast<std::size_t>(from_row) * kWorldChunks + from_column];
    }
  }
  world->map = std::move(turned);
}

// Floor boards: rows of 2 pixels running east to west, each row with a
// joint where frame v puts it.
TileFrame FloorBoards(int v) {
  TileFrame frame;
  for (int y = 0; y < 8; ++y) {
    const int row = y / 2, joint = (v * 3 + row * 5) % 8;
    for (int x = 0; x < 8; ++x) {
      const int board = x < joint ? 0 : 1;
      const std::uint32_t h =
          Hash(demo::SALT_TEXEL + 64, static_cast<std::uint32_t>(v),
               static_cast<std::uint32_t>(row * 2 + board), static_cast<std::uint32_t>(x));
      int level = 8 +
                  static_cast<int>(Hash(demo::SALT_TEXEL + 65, static_cast<std::uint32_t>(v),
                                        static_cast<std::uint32_t>(row * 2 + board)) %
                                   3) -
                  1;
      if (h % 7 == 0)
        level -= 1;
      if (y % 2 == 1)
        level -= 2;
      if (x == joint)
        level = 3;
      frame[static_cast<std::size_t>(y * 8 + x)] = RampColour(RAMP_DIRT, level);
    }
  }
  return frame;
}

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

// The patterns that plain chunks (all of one kind of ground) share: a few
// of each kind, and some with a small feature in them.
constexpr int kPlainVariants = 8, kFeatureVariants = 6;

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

// What stands in the cells of the ground: the houses' floors and the
// mountain pieces, by tile, 0 where the ground shows.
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
      const int x = i * kMountainTiles + kMountainTiles - 1,
                y = j * kMountainTiles + kMountainTiles - 1;
      cells[static_cast<std::size_t>(y) * kTiles + x] = piece;
    }
  return cells;
}

// Every chunk's pattern and the map. A chunk all of one kind of ground
// takes one of the shared patterns; any other chunk is its own pattern
// unless an identical one exists already.
void BuildChunkPatterns(GameWorld* world, Terrain* terrain,
                        const std::vector<std::uint16_t>& built) {
  const std::vector<std::vector<ChunkPattern>> shared = SharedPatterns();
  std::vector<std::vector<int>> shared_numbers(GROUND_COUNT);
  for (int g = 0; g < GROUND_COUNT; ++g)
    shared_numbers[g].assign(shared[g].size(), -1);
  std::vector<std::uint16_t> tiles(built);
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
        const auto [it, added] =
            known.emplace(PatternKey(pattern), static_cast<int>(world->chunks.size()));
        if (added)
          world->chunks.push_back(pattern);
        number = it->second;
      }
      world->map[static_cast<std::size_t>(row) * kWorldChunks + column] =
          static_cast<std::uint16_t>(number);
    }
  }
}

void AddPalettes(GameWorld* world) {
  const DemoPaletteBytes day = DemoPalette(), night = DemoNightPalette();
  world->palettes = {std::string(day.begin(), day.end()), std::string(night.begin(), night.end())};
}

}  // namespace

void demo::StoredPlace(int tx, int ty, int shift_column, int shift_row, int* superchunk, int* x,
                       int* y) {
  constexpr int kSuperchunkTiles = kSuperchunkChunks * kChunkTiles;
  const int turned_x = demo::Wrap(tx - shift_column * kChunkTiles);
  const int turned_y = demo::Wrap(ty - shift_row * kChunkTiles);
  *superchunk = (turned_y / kSuperchunkTiles) * kWorldSuperchunks + turned_x / kSuperchunkTiles;
  *x = turned_x % kSuperchunkTiles;
  *y = turned_y % kSuperchunkTiles;
}

namespace {

// The objects into the files' records, each in the superchunk and chunk of
// its south-east tile, the world turned by whole chunks first.
void StoreObjects(GameWorld* world, const demo::Objects& placed, int shift_column, int shift_row) {
  world->fixed_objects.assign(kSuperchunkCount, {});
  world->game_objects.assign(kSuperchunkCount, {});
  auto where = [&](const demo::Placed& p, int* superchunk, int* x, int* y) {
    demo::StoredPlace(p.tx, p.ty, shift_column, shift_row, superchunk, x, y);
  };
  for (const demo::Placed& p : placed.fixed) {
    int superchunk, x, y;
    where(p, &superchunk, &x, &y);
    world->fixed_objects[static_cast<std::size_t>(superchunk)].push_back(
        {(y / kChunkTiles) * kSuperchunkChunks + x / kChunkTiles, x % kChunkTiles, y % kChunkTiles,
         p.lift, p.shape, p.frame});
  }
  for (const demo::Placed& p : placed.game) {
    int superchunk, x, y;
    where(p, &superchunk, &x, &y);
    GameObjectRecord record;
    record.x = x;
    record.y = y;
    record.shape = p.shape;
    record.frame = p.frame;
    record.lift = p.lift;
    if (!p.contents.empty()) {
      record.body_bytes = 12;
      for (const demo::Placed& inside : p.contents) {
        GameObjectRecord thing;
        thing.x = inside.tx;
        thing.y = inside.ty;
        thing.shape = inside.shape;
        thing.frame = inside.frame;
        record.contents.push_back(thing);
      }
    }
    world->game_objects[static_cast<std::size_t>(superchunk)].push_back(record);
  }
}

}  // namespace

GameWorld BuildDemoWorld() {
  GameWorld world;
  world.shapes.assign(kDemoShapes, std::string());
  AddGroundShapes(&world);
  AddDemoObjectShapes(&world);

  Terrain terrain = ClassifyTerrain();
  const std::vector<Town> towns = PlaceTowns(&terrain);
  BuildRoads(&terrain, towns);
  const std::vector<House> houses = demo::PlanHouses(&terrain, towns);
  LimitTilesToTwoKinds(kTiles, kTiles,
                       [&](int x, int y) -> std::uint8_t& { return terrain.At(x, y); });
  const demo::Mountains mountains = demo::PlanMountains(&terrain);
  BuildChunkPatterns(&world, &terrain, BuiltCells(houses, mountains));
  const demo::Objects placed = demo::PlaceObjects(terrain, towns, houses, mountains);

  // The view opens on the world's top left corner. The world wraps around, so
  // it is turned (by whole chunks, which keeps every join) to put the town
  // with the most varied surroundings near that corner, where the first
  // screen shows it even in standard VGA.
  const auto [shift_column, shift_row] = LivelyTownStart(terrain, towns);
  TurnMap(&world, shift_column, shift_row);
  StoreObjects(&world, placed, shift_column, shift_row);
  demo::AddPeople(towns, houses, shift_column, shift_row, &world);
  AddPalettes(&world);
  DemoPaletteBytes day = DemoPalette();
  for (const auto& table : DemoXformTables(day))
    world.xform.push_back(table);
  return world;
}

std::vector<std::uint8_t> RenderWorldView(const GameWorld& world, int first_column, int first_row,
                                          int columns, int rows) {
  constexpr int kChunkPx = kChunkTiles * 8;
  const int width = columns * kChunkPx;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * rows * kChunkPx, 0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int column = ((first_column + c) % kWorldChunks + kWorldChunks) % kWorldChunks;
      const int row = ((first_row + r) % kWorldChunks + kWorldChunks) % kWorldChunks;
      const std::size_t number = world.map[static_cast<std::size_t>(row) * kWorldChunks + column];
      if (number >= world.chunks.size())
        continue;
      const ChunkPattern& pattern = world.chunks[number];
      for (int t = 0; t < kChunkTiles * kChunkTiles; ++t) {
        const int shape = TileOfWord(pattern[t]).shape, frame = TileOfWord(pattern[t]).frame;
        if (shape >= kGroundShapes || shape >= static_cast<int>(world.shapes.size()))
          continue;  // an object in the cell, which the ground view does not draw
        const std::string& record = world.shapes[shape];
        if (static_cast<std::size_t>(frame + 1) * 64 > record.size())
          continue;
        const int x0 = c * kChunkPx + (t % kChunkTiles) * 8,
                  y0 = r * kChunkPx + (t / kChunkTiles) * 8;
        for (int y = 0; y < 8; ++y) {
          std::memcpy(&pixels[static_cast<std::size_t>(y0 + y) * width + x0],
                      record.data() + frame * 64 + y * 8, 8);
        }
      }
    }
  }
  return pixels;
}
