// What the demo world's generator knows of its land while it makes it: the
// kind of ground at each tile corner, the towns, the houses and the mountain
// pieces, and the objects it places on them. Shared by the parts of the
// generator; not a file format.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "demo/world.h"

namespace demo {

constexpr int kTiles = base::kWorldTiles;

inline int Wrap(int tile) {
  return base::WrapTile(tile);
}

struct Terrain {
  std::vector<std::uint8_t> ground;  // DemoGround by corner: [y * kTiles + x]
  std::vector<float> height;

  std::uint8_t& At(int x, int y) {
    return ground[static_cast<std::size_t>(Wrap(y)) * kTiles + Wrap(x)];
  }
  int At(int x, int y) const {
    return ground[static_cast<std::size_t>(Wrap(y)) * kTiles + Wrap(x)];
  }
};

struct Town {
  int x, y, size_tiles;  // top left corner of the paved square
  int CentreX() const { return x + size_tiles / 2; }
  int CentreY() const { return y + size_tiles / 2; }
};

// A house of whole tiles: walls around its edge, a floor inside, a roof on
// top. Drawn as a house whose ridge runs east to west and whose door is in
// its south wall; a turned house is that house reflected across its
// diagonal (door in the east wall).
struct House {
  int x, y;        // top left tile
  int long_tiles;  // along the ridge
  int short_tiles;
  bool turned;
  int style;  // 0 plaster and tiles, 1 stone and slate, 2 plaster and thatch
  int ring;   // 0 next to the square, 1 further out
  int Width() const { return turned ? short_tiles : long_tiles; }
  int Depth() const { return turned ? long_tiles : short_tiles; }
};

// An object on the world's tiles, before the world is turned to its start.
struct Placed {
  int tx, ty;  // the south-east tile of its footprint
  int lift;
  int shape, frame;
  std::vector<Placed> contents;  // of a container; tx and ty then inside it
};

struct Objects {
  std::vector<Placed> fixed;  // U7IFIX
  std::vector<Placed> game;   // U7IREG
};

// Mountain pieces on a grid of kMountainTiles: the tile word of piece (i, j)
// by [j * pieces + i], 0 where none stands.
struct Mountains {
  int pieces = 0;  // along each side
  std::vector<std::uint16_t> piece;
  bool Covers(int tx, int ty) const;  // a piece stands over this tile
};

// The smooth step from 0 to 1 that blends noise cells and tile corners.
inline float Smooth(float t) {
  return t * t * (3.0f - 2.0f * t);
}

bool IsWater(int ground);

// The land (demo/terrain.cpp): the kinds of ground from the noise of height
// and moisture, the towns' paved squares on their greens, and the roads
// that join each town to its nearest.
Terrain ClassifyTerrain();
std::vector<Town> PlaceTowns(Terrain* terrain);
void BuildRoads(Terrain* terrain, const std::vector<Town>& towns);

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

// The ground tiles' shapes (demo/ground_tiles.cpp): each kind of ground, the
// transitions between two kinds, the floor boards.
void AddGroundShapes(world::GameWorld* world);

// What stands in the cells of the ground: the houses' floors and the
// mountain pieces, by tile, 0 where the ground shows.
std::vector<std::uint16_t> BuiltCells(const std::vector<House>& houses, const Mountains& mountains);
// Every chunk's pattern and the map (demo/chunk_patterns.cpp). A chunk all of
// one kind of ground takes one of the shared patterns; any other chunk is its
// own pattern unless an identical one exists already.
void BuildChunkPatterns(world::GameWorld* world, Terrain* terrain,
                        const std::vector<std::uint16_t>& built);

std::vector<House> PlanHouses(Terrain* terrain, const std::vector<Town>& towns);
// Also makes the ground at a piece's south-east tile mountain ground where
// the piece is low there, as the piece draws that tile.
Mountains PlanMountains(Terrain* terrain);
Objects PlaceObjects(const Terrain& terrain, const std::vector<Town>& towns,
                     const std::vector<House>& houses, const Mountains& mountains);
// The frame of floor tile (tx, ty) of a house.
int FloorFrame(int tx, int ty);

// Where tile (tx, ty) of the world as it is made is stored once the world is
// turned by whole chunks to its start: its superchunk and tile within it.
void StoredPlace(int tx, int ty, int shift_column, int shift_row, int* superchunk, int* x, int* y);

}  // namespace demo
