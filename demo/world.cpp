// The demo world put together: its ground shapes and object shapes, the land
// and what is built on it, turned to its start and stored in the files'
// records.
#include "demo/world.h"

#include <string>
#include <utility>
#include <vector>

#include "demo/land.h"
#include "demo/objects.h"
#include "demo/palette.h"
#include "demo/people.h"
#include "demo/texts.h"
#include "world/world.h"

namespace demo {

namespace {

using base::kChunkTiles;
using base::kSuperchunkChunks;
using base::kSuperchunkCount;
using base::kSuperchunkTiles;
using base::kWorldChunks;
using world::GameObjectRecord;
using world::GameWorld;
using world::kWorldSuperchunks;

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

void AddPalettes(GameWorld* world) {
  const base::Palette day = DemoPalette(), night = DemoNightPalette();
  world->palettes = {std::string(day.begin(), day.end()), std::string(night.begin(), night.end())};
}

}  // namespace

void StoredPlace(int tx, int ty, int shift_column, int shift_row, int* superchunk, int* x, int* y) {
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

static_assert(kDemoShapes == kDemoShapeEnd, "the demo world holds every object shape");

GameWorld BuildDemoWorld(world::Game game) {
  GameWorld world;
  world.shapes.assign(kDemoShapes, std::string());
  demo::AddGroundShapes(&world);
  AddDemoObjectShapes(&world);

  Terrain terrain = demo::ClassifyTerrain();
  const std::vector<Town> towns = demo::PlaceTowns(&terrain);
  demo::BuildRoads(&terrain, towns);
  const std::vector<House> houses = demo::PlanHouses(&terrain, towns);
  demo::LimitTilesToTwoKinds(kTiles, kTiles,
                             [&](int x, int y) -> std::uint8_t& { return terrain.At(x, y); });
  const demo::Mountains mountains = demo::PlanMountains(&terrain);
  demo::BuildChunkPatterns(&world, &terrain, demo::BuiltCells(houses, mountains));
  const demo::Objects placed = demo::PlaceObjects(terrain, towns, houses, mountains);

  // The view opens on the world's top left corner. The world wraps around, so
  // it is turned (by whole chunks, which keeps every join) to put the town
  // with the most varied surroundings near that corner, where the first
  // screen shows it even in standard VGA.
  const auto [shift_column, shift_row] = LivelyTownStart(terrain, towns);
  TurnMap(&world, shift_column, shift_row);
  StoreObjects(&world, placed, shift_column, shift_row);
  // The signs and books first: the saved game that AddPeople writes holds
  // them too, as a player's save holds what they left alone.
  demo::AddTexts(towns, shift_column, shift_row, &world);
  demo::AddPeople(towns, houses, shift_column, shift_row, game, &world);
  AddPalettes(&world);
  base::Palette day = DemoPalette();
  for (const auto& table : DemoXformTables(day))
    world.xform.push_back(table);
  return world;
}

}  // namespace demo
