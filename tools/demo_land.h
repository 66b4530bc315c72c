// What the demo world's generator knows of its land while it makes it: the
// kind of ground at each tile corner, the towns, the houses and the mountain
// pieces, and the objects it places on them. Shared by the parts of the
// generator; not a file format.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/demo_world.h"

namespace demo {

constexpr int kTiles = kWorldTiles;

inline int Wrap(int tile) {
  return WrapTile(tile);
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

bool IsWater(int ground);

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
