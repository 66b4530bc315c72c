// The demo world's land before anything is built on it: the kinds of ground
// from periodic noise, the towns' squares and the roads between them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "demo/land.h"
#include "demo/parallel.h"
#include "demo/random.h"

namespace demo {

namespace {

// ---------------------------------------------------------------------------
// Terrain: periodic value noise over the corner grid, so that the world joins
// up where the viewer wraps around.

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

}  // namespace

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

namespace {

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

}  // namespace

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

}  // namespace demo
