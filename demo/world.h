// The demo world: a synthetic game installation in the game's own formats,
// made to be scrolled through: seas and coasts, grassland, forest, swamp,
// hills and mountains, towns' paved squares joined by roads. The same every
// time: everything comes from a fixed seed through the generator's own hash.
//
// Ground tiles (shapes 0 to 149, 64-byte frames):
//   0 to 10    one kind of ground each (DemoGround), 8 frames of variety;
//   11 to 65   the transition between two kinds, lower kind first: frame
//              (corner mask + 16 x variant), the mask's bits 0 to 3 telling
//              which of the top left, top right, bottom left and bottom right
//              corners belong to the upper kind;
//   66         wooden floor boards, 8 frames (demo/objects.h);
//   67 to 149  empty.
// Shapes 150 on are objects in the game's run-length layout
// (demo/objects.h); the mountains' pieces (160 to 175) stand in chunk
// cells, the rest in U7IFIXnn and INITGAME.DAT. PALETTES.FLX holds the
// daylight palette (the bundled DemoPalette) and a night one.
#pragma once

#include <cstdint>

#include "world/files/game_identity.h"
#include "world/writers/game_writers.h"

namespace demo {

// Kinds of ground, in drawing order: where two meet, the later one is drawn
// over the earlier one.
enum DemoGround {
  GROUND_DEEP,
  GROUND_SHALLOW,
  GROUND_BEACH,
  GROUND_SWAMP,
  GROUND_GRASS,
  GROUND_FOREST,
  GROUND_HILLS,
  GROUND_MOUNTAIN,
  GROUND_SNOW,
  GROUND_ROAD,
  GROUND_PAVED,
  GROUND_COUNT
};

constexpr int kGroundFrames = 8;  // frames of a plain ground shape
constexpr int kTransitionFirst = GROUND_COUNT;
constexpr int kGroundShapes = 150;  // shapes 0 to 149 are ground tiles
constexpr int kDemoShapes = 193;    // shape numbers used, ground and objects

// Pixel (x, y) of variant v of a plain ground tile of that kind.
std::uint8_t DemoGroundTexel(int ground, int v, int x, int y);

// The shape of the transition from ground lower to ground upper (lower < upper).
int TransitionShape(int lower, int upper);

// The whole demo world: its ground, its object shapes with their
// attributes, the fixed objects of each superchunk, the game's objects of
// each superchunk (what INITGAME.DAT holds), the palettes and XFORM.TBL;
// its people and names as game's files hold them (demo/people.h).
world::GameWorld BuildDemoWorld(world::Game game = world::Game::kUltima7);

}  // namespace demo
