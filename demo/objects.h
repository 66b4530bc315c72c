// The demo world's objects: pictures in the game's run-length layout, drawn
// from small solid models in the game's oblique view (each pixel of height
// moves a point one pixel up and one to the left), lit from the north-west
// above, and their attributes as TFA.DAT gives them.
//
// A model's box is its footprint (8 pixels a tile) by its height (4 pixels a
// lift); the picture's hot spot is the box's bottom south-east corner, so the
// picture stands where the game draws it: hot spot at pixel
// ((tx + 1) * 8 - 1 - 4 * lift, (ty + 1) * 8 - 1 - 4 * lift).
#pragma once

#include <string>
#include <vector>

#include "world/writers/game_writers.h"

namespace demo {

// A door's frames, as the games keep them, frame % 4: shut, open, locked,
// magically locked (each drawn shut).
constexpr int kDoorStates = 4;
constexpr int kDoorLocked = 2;

// Shape numbers. Shapes that stand in chunk cells (the mountains) are 160 or
// more, which the ground view leaves alone.
enum DemoShape {
  SHAPE_FLOOR = 66,  // wooden floor boards, 8 raw frames (a ground tile)
  SHAPE_OAK = 150,
  SHAPE_FIR,
  SHAPE_BIRCH,  // frames: green, gold, red
  SHAPE_BUSH,   // frames: green, dark, flowering
  SHAPE_STONES,
  SHAPE_BOULDER,
  SHAPE_REEDS,
  SHAPE_DEAD_TREE,
  SHAPE_WELL,
  SHAPE_LAMP_POST,       // animated: its flame flickers through kLampFrames frames
  SHAPE_MOUNTAIN = 160,  // to 175: the pieces of mountains, see MountainPiece
  SHAPE_WALL = 176,      // see DemoWallFrame; reflected for walls running north to south
  SHAPE_WINDOW,          // translucent glass: frame 0 in plaster, 1 in stone
  SHAPE_DOOR,            // frames 0-3 in plaster, 4-7 in stone (kDoorStates)
  SHAPE_ROOF_6X5,        // roofs by the house's size; frames: see DemoRoofFrame
  SHAPE_ROOF_7X6,
  SHAPE_ROOF_8X6,
  SHAPE_ROOF_8X7,
  SHAPE_TABLE,
  SHAPE_CHAIR,  // frame 0 faces south, 1 north; reflected: east, west
  SHAPE_BED,    // frame 0 blue, 1 red
  SHAPE_CHEST,  // a container
  SHAPE_BARREL,
  SHAPE_CUPBOARD,
  SHAPE_TABLEWARE,  // see DemoTablewareFrame
  SHAPE_COINS,
  SHAPE_LIGHT_POOL,  // translucent lamplight on the ground
  SHAPE_EGG,         // hidden: never drawn
  kDemoShapeEnd
};

constexpr int SHAPE_MOUNTAIN_END = SHAPE_WALL;
constexpr int kLampFrames = 4;

enum DemoWallFrame { WALL_PLASTER, WALL_POST, WALL_BRACED, WALL_STONE, WALL_STONE_CORNER };
enum DemoRoofFrame { ROOF_TILES, ROOF_SLATE, ROOF_THATCH };
enum DemoTablewareFrame { WARE_BREAD, WARE_MUG, WARE_BOTTLE, WARE_CANDLE, WARE_APPLES };

// Mountains: pieces of one height field, kMountainTiles square, each corner
// at one of kMountainLevels heights (0: the foot of the mountain), in two
// variants of their inner crags.
constexpr int kMountainTiles = 6;  // a mountain piece's footprint, in tiles each way
constexpr int kMountainLevels = 4;
constexpr int kMountainVariants = 2;
constexpr int kMountainCombinations =
    kMountainLevels * kMountainLevels * kMountainLevels * kMountainLevels;

// The shape and frame of the piece whose north-west, north-east, south-west
// and south-east corners stand at levels[0] to levels[3] (not all 0).
struct MountainFrame {
  int shape, frame;
};
MountainFrame MountainPiece(const int levels[4], int variant);
constexpr int kWallLifts = world::kStoreyLifts;  // the roof stands on the walls, at this lift
constexpr int kTableLifts = 2;                   // things on a table stand at this lift

// Puts every object shape into world->shapes and its attributes into
// world->shape_info (both grown to hold them).
void AddDemoObjectShapes(world::GameWorld* world);

// The picture of one frame, for tests and previews.
world::ShapeFrame DemoObjectFrame(int shape, int frame);

}  // namespace demo
