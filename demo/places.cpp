// Where the demo world's objects stand: houses around the town squares and
// what is in them, the squares' wells and lamps, mountain pieces over the
// high ground, trees, bushes, reeds and rocks over the rest.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "demo/land.h"
#include "demo/objects.h"
#include "demo/random.h"
#include "world/world.h"

using world::kReflectedFrame;
using world::TileWord;

namespace demo {

namespace {

// Ground kinds as bits, for the tests of what a footprint stands on.
constexpr unsigned Bit(int ground) {
  return 1u << ground;
}
constexpr unsigned kBuildable = Bit(GROUND_GRASS) | Bit(GROUND_FOREST);

// Whether every corner of the tiles x0..x1, y0..y1 is of a kind in allowed.
bool AllGround(const Terrain& terrain, int x0, int y0, int x1, int y1, unsigned allowed) {
  for (int y = y0; y <= y1 + 1; ++y)
    for (int x = x0; x <= x1 + 1; ++x)
      if ((Bit(terrain.At(x, y)) & allowed) == 0)
        return false;
  return true;
}

int Reflected(int frame) {
  return frame < kReflectedFrame ? frame + kReflectedFrame : frame - kReflectedFrame;
}

// The house sizes, long side first, and the roof made for each.
struct HouseSize {
  int long_tiles, short_tiles, roof;
};
constexpr HouseSize kHouseSizes[] = {
    {6, 5, SHAPE_ROOF_6X5}, {7, 6, SHAPE_ROOF_7X6}, {8, 6, SHAPE_ROOF_8X6}, {8, 7, SHAPE_ROOF_8X7}};

constexpr int kHousesPerTown = 14;
constexpr int kRingTiles = 11;  // from one ring of houses around a square to the next

bool Overlaps(const House& a, const House& b, int margin) {
  return a.x - margin < b.x + b.Width() && b.x - margin < a.x + a.Width() &&
         a.y - margin < b.y + b.Depth() && b.y - margin < a.y + a.Depth();
}

// A house's own tiles and objects in its unturned frame of reference: lx
// along the ridge, ly across it.
struct HouseBuilder {
  const House& house;
  Objects* out;

  int WorldX(int lx, int ly) const { return house.x + (house.turned ? ly : lx); }
  int WorldY(int lx, int ly) const { return house.y + (house.turned ? lx : ly); }
  int Frame(int frame) const { return house.turned ? Reflected(frame) : frame; }

  Placed At(int lx, int ly, int lift, int shape, int frame) const {
    return {WorldX(lx, ly), WorldY(lx, ly), lift, shape, Frame(frame), {}};
  }
  void Fixed(int lx, int ly, int lift, int shape, int frame) {
    out->fixed.push_back(At(lx, ly, lift, shape, frame));
  }
  void Game(int lx, int ly, int lift, int shape, int frame) {
    out->game.push_back(At(lx, ly, lift, shape, frame));
  }
};

void BuildHouse(const House& house, int number, Objects* out) {
  HouseBuilder b{house, out};
  const int l = house.long_tiles, s = house.short_tiles;
  const bool stone = house.style == 1;
  const int post = stone ? WALL_STONE_CORNER : WALL_POST;
  const int door_at = l - 3;
  auto segment = [&](int lx, int ly) {
    if (stone)
      return static_cast<int>(WALL_STONE);
    return (Hash(SALT_HOUSES, static_cast<std::uint32_t>(number),
                 static_cast<std::uint32_t>(lx * 16 + ly)) %
                3 ==
            0)
               ? static_cast<int>(WALL_BRACED)
               : static_cast<int>(WALL_PLASTER);
  };
  const int window_frame = stone ? 1 : 0;
  // The walls: north and south along the ridge, west and east across it
  // (their frames reflected).
  for (int lx = 0; lx < l; ++lx) {
    for (int ly : {0, s - 1}) {
      const bool corner = lx == 0 || lx == l - 1;
      if (corner) {
        b.Fixed(lx, ly, 0, SHAPE_WALL, post);
      } else if (ly == s - 1 && lx == door_at) {
        b.Fixed(lx, ly, 0, SHAPE_DOOR, stone ? kDoorStates : 0);
      } else if ((ly == s - 1 && (lx == 1 || lx == l - 2)) || (ly == 0 && lx == l / 2)) {
        b.Fixed(lx, ly, 0, SHAPE_WINDOW, window_frame);
      } else {
        b.Fixed(lx, ly, 0, SHAPE_WALL, segment(lx, ly));
      }
    }
  }
  for (int ly = 1; ly < s - 1; ++ly) {
    for (int lx : {0, l - 1}) {
      if (ly == s / 2)
        b.Fixed(lx, ly, 0, SHAPE_WINDOW, Reflected(window_frame));
      else
        b.Fixed(lx, ly, 0, SHAPE_WALL, Reflected(segment(lx, ly)));
    }
  }
  int roof = SHAPE_ROOF_6X5;
  for (const HouseSize& size : kHouseSizes)
    if (size.long_tiles == l && size.short_tiles == s)
      roof = size.roof;
  b.Fixed(l - 1, s - 1, kWallLifts, roof, house.style);

  // Inside: a bed by the west wall, a cupboard by the north wall, a table
  // with two chairs and things on it, a barrel and a chest in the corners.
  const std::uint32_t h = Hash(SALT_HOUSES + 1, static_cast<std::uint32_t>(number));
  b.Game(1, 2, 0, SHAPE_BED, static_cast<int>(h % 2));
  b.Game(l - 2, 1, 0, SHAPE_CUPBOARD, 0);
  b.Game(3, 2, 0, SHAPE_TABLE, 0);
  b.Game(2, 1, 0, SHAPE_CHAIR, 0);
  b.Game(2, 3, 0, SHAPE_CHAIR, 1);
  b.Game(2, 2, kTableLifts, SHAPE_TABLEWARE, (h >> 1) % 2 ? WARE_BREAD : WARE_APPLES);
  b.Game(3, 2, kTableLifts, SHAPE_TABLEWARE, (h >> 2) % 2 ? WARE_CANDLE : WARE_MUG);
  b.Game(1, s - 2, 0, SHAPE_BARREL, 0);
  Placed chest = b.At(l - 2, s - 2, 0, SHAPE_CHEST, 0);
  chest.contents = {{0, 0, 0, SHAPE_COINS, 0, {}},
                    {1, 0, 0, SHAPE_TABLEWARE, WARE_BOTTLE, {}},
                    {2, 1, 0, SHAPE_TABLEWARE, WARE_BREAD, {}}};
  chest.contents.resize(1 + (h >> 3) % 3);
  out->game.push_back(chest);
  if (s >= 6)
    b.Game(l - 3, s - 3, 0, SHAPE_BARREL, 0);
}

}  // namespace

bool IsWater(int ground) {
  return ground == GROUND_DEEP || ground == GROUND_SHALLOW;
}

int FloorFrame(int tx, int ty) {
  // Boards run east to west; where one ends moves from row to row.
  return static_cast<int>((static_cast<unsigned>(tx) * 3u + static_cast<unsigned>(ty) * 5u) % 8u);
}

namespace {

// The places around town number k for its houses, in the order they are
// tried: along the north and south sides of the square, then the west and
// east; a second ring further out.
std::vector<House> HousePlaces(const Town& t, std::size_t k) {
  const int s = t.size_tiles;
  std::vector<House> candidates;
  auto size_of = [&](int n) {
    return kHouseSizes[Hash(SALT_HOUSES + 2, static_cast<std::uint32_t>(k),
                            static_cast<std::uint32_t>(n)) %
                       4];
  };
  int n = 0;
  for (int ring = 0; ring < 2; ++ring) {
    const int out = 3 + kRingTiles * ring;
    for (int side = 0; side < 4; ++side) {
      const bool turned = side >= 2;
      int along = (turned ? t.y : t.x) - 1 - kRingTiles * ring;
      const int end = (turned ? t.y : t.x) + s + 1 + kRingTiles * ring;
      for (;;) {
        const HouseSize size = size_of(n++);
        House house{0, 0, size.long_tiles, size.short_tiles, turned, 0, ring};
        if (along + size.long_tiles > end)
          break;
        switch (side) {
          case 0:
            house.x = along, house.y = t.y - out - size.short_tiles;
            break;
          case 1:
            house.x = along, house.y = t.y + s + out;
            break;
          case 2:
            house.x = t.x - out - size.short_tiles, house.y = along;
            break;
          default:
            house.x = t.x + s + out, house.y = along;
            break;
        }
        house.style = static_cast<int>(
            Hash(SALT_HOUSES + 3, static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(n)) %
            3);
        candidates.push_back(house);
        along += size.long_tiles + 2 +
                 static_cast<int>(Hash(SALT_HOUSES + 4, static_cast<std::uint32_t>(k),
                                       static_cast<std::uint32_t>(n)) %
                                  3);
      }
    }
  }
  return candidates;
}

// Clears the ground around a house, and paves a path from its door to the
// town's square.
void ClearAroundHouse(const House& house, const Town& t, Terrain* terrain) {
  for (int y = house.y - 1; y <= house.y + house.Depth() + 1; ++y)
    for (int x = house.x - 1; x <= house.x + house.Width() + 1; ++x)
      terrain->At(x, y) = GROUND_GRASS;
  const int l = house.long_tiles, d = house.short_tiles;
  if (house.ring > 0) {
    // no path: the inner ring stands between it and the square
  } else if (!house.turned && house.y < t.y) {
    for (int y = house.y + d; y <= t.y; ++y)
      for (int x = house.x + l - 3; x <= house.x + l - 2; ++x)
        terrain->At(x, y) = GROUND_ROAD;
  } else if (house.turned && house.x < t.x) {
    for (int x = house.x + d; x <= t.x; ++x)
      for (int y = house.y + l - 3; y <= house.y + l - 2; ++y)
        terrain->At(x, y) = GROUND_ROAD;
  }
}

}  // namespace

std::vector<House> PlanHouses(Terrain* terrain, const std::vector<Town>& towns) {
  std::vector<House> houses;
  for (std::size_t k = 0; k < towns.size(); ++k) {
    const Town& t = towns[k];
    int built = 0;
    for (const House& house : HousePlaces(t, k)) {
      if (built == kHousesPerTown)
        break;
      if (!AllGround(*terrain, house.x - 1, house.y - 1, house.x + house.Width(),
                     house.y + house.Depth(), kBuildable)) {
        continue;
      }
      bool free = true;
      for (const House& other : houses)
        free = free && !Overlaps(house, other, 2);
      if (!free)
        continue;
      ClearAroundHouse(house, t, terrain);
      houses.push_back(house);
      ++built;
    }
  }
  return houses;
}

bool Mountains::Covers(int tx, int ty) const {
  const int i = Wrap(tx) / kMountainTiles, j = Wrap(ty) / kMountainTiles;
  return piece[static_cast<std::size_t>(j) * pieces + i] != 0;
}

Mountains PlanMountains(Terrain* land) {
  const Terrain& terrain = *land;
  Mountains m;
  m.pieces = kTiles / kMountainTiles;
  m.piece.assign(static_cast<std::size_t>(m.pieces) * m.pieces, 0);
  // A corner on mountain ground stands at level 1 to 3 by the height there.
  std::vector<float> sample;
  for (std::size_t i = 0; i < terrain.height.size(); i += 97)
    sample.push_back(terrain.height[i]);
  std::sort(sample.begin(), sample.end());
  const float foot = sample[sample.size() * 93 / 100], top = sample.back();
  // On the mountain ground a corner stands at level 0 to 3, by its height,
  // a ridge noise and a little chance: ranges of peaks over rocky ground.
  // Ridges: a folded value noise over cells of a few pieces.
  constexpr int kRidgeCell = 3;
  auto lattice = [&](int i, int j) {
    const int cells = m.pieces / kRidgeCell;
    return Unit(Hash(SALT_OBJECT_FORM + 1,
                     static_cast<std::uint32_t>(((i % cells) + cells) % cells),
                     static_cast<std::uint32_t>(((j % cells) + cells) % cells)));
  };
  auto ridge = [&](int i, int j) {
    const int ci = i / kRidgeCell, cj = j / kRidgeCell;
    const float u = static_cast<float>(i % kRidgeCell) / kRidgeCell,
                v = static_cast<float>(j % kRidgeCell) / kRidgeCell;
    const float a = lattice(ci, cj) + (lattice(ci + 1, cj) - lattice(ci, cj)) * u;
    const float b = lattice(ci, cj + 1) + (lattice(ci + 1, cj + 1) - lattice(ci, cj + 1)) * u;
    return 1.0f - 2.0f * std::fabs(a + (b - a) * v - 0.5f);
  };
  auto level = [&](int i, int j) {
    const int x = i * kMountainTiles, y = j * kMountainTiles;
    const int g = terrain.At(x, y);
    if (g != GROUND_MOUNTAIN && g != GROUND_SNOW)
      return 0;
    const float h = terrain.height[static_cast<std::size_t>(Wrap(y)) * kTiles + Wrap(x)];
    const float t = std::clamp((h - foot) / (top - foot), 0.0f, 1.0f);
    const float jitter = Unit(
        Hash(SALT_OBJECT_FORM + 2, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)));
    const float rank = 0.5f * std::sqrt(t) + 0.6f * ridge(i, j) + 0.3f * (jitter - 0.5f);
    return rank < 0.55f ? 0 : rank < 0.72f ? 1 : rank < 0.86f ? 2 : 3;
  };
  // Every corner's level first: the ground is changed only after.
  std::vector<std::uint8_t> levels_at(m.piece.size());
  for (int j = 0; j < m.pieces; ++j)
    for (int i = 0; i < m.pieces; ++i)
      levels_at[static_cast<std::size_t>(j) * m.pieces + i] =
          static_cast<std::uint8_t>(level(i, j));
  auto level_at = [&](int i, int j) {
    return static_cast<int>(
        levels_at[static_cast<std::size_t>(j % m.pieces) * m.pieces + i % m.pieces]);
  };
  for (int j = 0; j < m.pieces; ++j)
    for (int i = 0; i < m.pieces; ++i) {
      const int levels[4] = {level_at(i, j), level_at(i + 1, j), level_at(i, j + 1),
                             level_at(i + 1, j + 1)};
      if (levels[0] + levels[1] + levels[2] + levels[3] == 0)
        continue;
      const int variant = static_cast<int>(
          Hash(SALT_OBJECT_FORM, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)) %
          kMountainVariants);
      const MountainFrame piece = MountainPiece(levels, variant);
      m.piece[static_cast<std::size_t>(j) * m.pieces + i] = TileWord(piece.shape, piece.frame);
      // Where the piece is low at its south-east tile it draws that tile as
      // mountain ground: the ground there is made so.
      if (levels[3] == 0) {
        const int x = i * kMountainTiles + kMountainTiles - 1,
                  y = j * kMountainTiles + kMountainTiles - 1;
        for (int k = 0; k < 4; ++k)
          land->At(x + k % 2, y + k / 2) = GROUND_MOUNTAIN;
      }
    }
  return m;
}

namespace {

// Squares: a well in the middle, lamps at the corners with their light, an
// egg where something could happen.
void FurnishSquares(const std::vector<Town>& towns, Objects* out) {
  for (const Town& t : towns) {
    const int s = t.size_tiles;
    out->fixed.push_back({t.CentreX(), t.CentreY(), 0, SHAPE_WELL, 0, {}});
    for (const auto& [x, y] : std::array<std::pair<int, int>, 4>{{{t.x + 1, t.y + 1},
                                                                  {t.x + s - 2, t.y + 1},
                                                                  {t.x + 1, t.y + s - 2},
                                                                  {t.x + s - 2, t.y + s - 2}}}) {
      out->fixed.push_back({x + 1, y + 1, 0, SHAPE_LIGHT_POOL, 0, {}});
      out->fixed.push_back({x, y, 0, SHAPE_LAMP_POST, 0, {}});
    }
    out->game.push_back({t.x + 2, t.CentreY(), 0, SHAPE_EGG, 0, {}});
    out->game.push_back({t.x + s - 3, t.CentreY() + 2, 0, SHAPE_BARREL, 0, {}});
    out->game.push_back({t.x + s - 3, t.CentreY() + 3, 0, SHAPE_BARREL, 0, {}});
  }
}

// One plant or rock in each cell of 4 x 4 tiles at most, inside the cell, so
// that no two footprints overlap.
constexpr int kPlantCell = 4;

struct Plant {
  int shape;
  int size;  // footprint, tiles each way
  int frames;
  bool reflects;
};

// The height above which the forest grows firs: a quarter of the land,
// sampled, lies higher.
float UplandHeight(const Terrain& terrain) {
  std::vector<float> sample;
  for (std::size_t i = 0; i < terrain.height.size(); i += 101)
    sample.push_back(terrain.height[i]);
  std::nth_element(sample.begin(),
                   sample.begin() + static_cast<std::ptrdiff_t>(sample.size() * 3 / 4),
                   sample.end());
  return sample[sample.size() * 3 / 4];
}

// What grows in a cell of this ground, by the cell's roll (0 to 999); high
// says the cell lies above the upland height. Null: nothing.
const Plant* PlantFor(int ground, int roll, bool high) {
  static const Plant oak{SHAPE_OAK, 3, 3, true}, fir{SHAPE_FIR, 2, 3, true},
      birch{SHAPE_BIRCH, 2, 3, true}, bush{SHAPE_BUSH, 2, 3, true},
      stones{SHAPE_STONES, 1, 4, true}, boulder{SHAPE_BOULDER, 2, 3, true},
      reeds{SHAPE_REEDS, 1, 2, true}, dead{SHAPE_DEAD_TREE, 2, 2, true};
  switch (ground) {
    case GROUND_FOREST:  // firs where the forest climbs towards the hills
      if (roll < 100)
        return &birch;
      if (roll < 880)
        return high || roll < 300 ? &fir : &oak;
      return roll < 930 ? &bush : nullptr;
    case GROUND_GRASS:
      return roll < 50    ? &oak
             : roll < 75  ? &birch
             : roll < 130 ? &bush
             : roll < 140 ? &boulder
                          : nullptr;
    case GROUND_HILLS:
      return roll < 90    ? &stones
             : roll < 150 ? &boulder
             : roll < 200 ? &fir
             : roll < 240 ? &bush
                          : nullptr;
    case GROUND_SWAMP:
      return roll < 380 ? &reeds : roll < 420 ? &dead : roll < 450 ? &bush : nullptr;
    case GROUND_BEACH:
      return roll < 25 ? &stones : nullptr;
    case GROUND_MOUNTAIN:
      return roll < 120 ? &stones : roll < 170 ? &boulder : nullptr;
    default:
      return nullptr;
  }
}

// Whether the footprint from first_x, first_y to x1, y1 lies on ground it may
// grow on (a forest's plants on grass too), clear of what is built and of the
// mountains.
bool RoomToGrow(const Terrain& terrain, const std::vector<std::uint8_t>& blocked,
                const Mountains& mountains, int ground, int first_x, int first_y, int x1, int y1) {
  if (!AllGround(terrain, first_x, first_y, x1, y1,
                 Bit(ground) | (ground == GROUND_FOREST ? Bit(GROUND_GRASS) : 0)))
    return false;
  bool clear = true;
  for (int y = first_y; y <= y1 && clear; ++y)
    for (int x = first_x; x <= x1 && clear; ++x)
      clear = blocked[static_cast<std::size_t>(Wrap(y)) * kTiles + Wrap(x)] == 0 &&
              !mountains.Covers(x, y);
  return clear;
}

// Reeds grow in clumps: up to three more in the cell at x0, y0 beside the one
// at tx, ty, on free swamp tiles, chosen by the cell's hash h.
void AddReedClump(const Terrain& terrain, const std::vector<std::uint8_t>& blocked, std::uint32_t h,
                  int x0, int y0, int tx, int ty, Objects* out) {
  int taken = (tx - x0) + 4 * (ty - y0);
  unsigned used = 1u << taken;
  for (int k = 0; k < 3; ++k) {
    const int rx = x0 + static_cast<int>((h >> (3 * k)) % 4),
              ry = y0 + static_cast<int>((h >> (3 * k + 12)) % 4);
    taken = (rx - x0) + 4 * (ry - y0);
    if ((used & (1u << taken)) == 0 && AllGround(terrain, rx, ry, rx, ry, Bit(GROUND_SWAMP)) &&
        blocked[static_cast<std::size_t>(Wrap(ry)) * kTiles + Wrap(rx)] == 0) {
      used |= 1u << taken;
      out->fixed.push_back({rx, ry, 0, SHAPE_REEDS, k % 2, {}});
    }
  }
}

void GrowPlants(const Terrain& terrain, const std::vector<std::uint8_t>& blocked,
                const Mountains& mountains, Objects* out) {
  const float upland = UplandHeight(terrain);
  const int cells = kTiles / kPlantCell;
  for (int cj = 0; cj < cells; ++cj) {
    for (int ci = 0; ci < cells; ++ci) {
      const std::uint32_t h =
          Hash(SALT_PLANTS, static_cast<std::uint32_t>(ci), static_cast<std::uint32_t>(cj));
      const int x0 = ci * kPlantCell, y0 = cj * kPlantCell;
      const int ground = terrain.At(x0 + 2, y0 + 2);
      const bool high = ground == GROUND_FOREST &&
                        terrain.height[static_cast<std::size_t>(y0 + 2) * kTiles + x0 + 2] > upland;
      const Plant* plant = PlantFor(ground, static_cast<int>(h % 1000), high);
      if (plant == nullptr)
        continue;
      // The south-east tile, far enough into the cell for the footprint.
      const int room = kPlantCell - plant->size + 1;
      const int tx =
          x0 + plant->size - 1 + static_cast<int>((h >> 10) % static_cast<unsigned>(room));
      const int ty =
          y0 + plant->size - 1 + static_cast<int>((h >> 14) % static_cast<unsigned>(room));
      if (!RoomToGrow(terrain, blocked, mountains, ground, tx - plant->size + 1,
                      ty - plant->size + 1, tx, ty))
        continue;
      int frame = static_cast<int>((h >> 18) % static_cast<unsigned>(plant->frames));
      // Autumn comes to a few birches only.
      if (plant->shape == SHAPE_BIRCH && (h >> 21) % 4 != 0)
        frame = 0;
      if (plant->reflects && (h >> 24) % 2 == 1)
        frame += kReflectedFrame;
      out->fixed.push_back({tx, ty, 0, plant->shape, frame, {}});
      if (plant->shape == SHAPE_REEDS)
        AddReedClump(terrain, blocked, h, x0, y0, tx, ty, out);
    }
  }
}

}  // namespace

Objects PlaceObjects(const Terrain& terrain, const std::vector<Town>& towns,
                     const std::vector<House>& houses, const Mountains& mountains) {
  Objects out;
  // Nothing grows on the squares, on roads, by the houses or on the tiles
  // that the reeds in a clump may take.
  std::vector<std::uint8_t> blocked(static_cast<std::size_t>(kTiles) * kTiles, 0);
  auto block = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        blocked[static_cast<std::size_t>(Wrap(y)) * kTiles + Wrap(x)] = 1;
  };
  for (const Town& t : towns)
    block(t.x - 1, t.y - 1, t.x + t.size_tiles + 1, t.y + t.size_tiles + 1);
  for (const House& house : houses)
    block(house.x - 2, house.y - 2, house.x + house.Width() + 1, house.y + house.Depth() + 1);
  for (int y = 0; y < kTiles; ++y)
    for (int x = 0; x < kTiles; ++x)
      for (int k = 0; k < 4; ++k) {
        const int g = terrain.At(x + k % 2, y + k / 2);
        if (g == GROUND_ROAD || g == GROUND_PAVED)
          blocked[static_cast<std::size_t>(y) * kTiles + x] = 1;
      }
  for (std::size_t n = 0; n < houses.size(); ++n)
    BuildHouse(houses[n], static_cast<int>(n), &out);
  FurnishSquares(towns, &out);
  GrowPlants(terrain, blocked, mountains, &out);
  return out;
}

}  // namespace demo
