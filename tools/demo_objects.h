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

#include "world/game_files.h"
#include "world/world.h"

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
  SHAPE_LAMP_POST,
  SHAPE_MOUNTAIN = 160,  // frame: corner mask + 16 x variant
  SHAPE_SNOWY_MOUNTAIN,
  SHAPE_WALL,    // see DemoWallFrame; reflected for walls running north to south
  SHAPE_WINDOW,  // translucent glass: frame 0 in plaster, 1 in stone
  SHAPE_DOOR,    // frame 0 in plaster, 1 in stone
  SHAPE_ROOF_6X5,
  SHAPE_ROOF_7X5,
  SHAPE_ROOF_7X6,
  SHAPE_ROOF_8X6,  // roof frames: see DemoRoofFrame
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

enum DemoWallFrame { WALL_PLASTER, WALL_POST, WALL_BRACED, WALL_STONE, WALL_STONE_CORNER };
enum DemoRoofFrame { ROOF_TILES, ROOF_SLATE, ROOF_THATCH };
enum DemoTablewareFrame { WARE_BREAD, WARE_MUG, WARE_BOTTLE, WARE_CANDLE, WARE_APPLES };

constexpr int kMountainTiles = 6;  // a mountain piece's footprint, in tiles each way
constexpr int kMountainVariants = 2;
constexpr int kWallLifts = 5;  // the roof stands on the walls, at this lift
constexpr int kTableLifts = 2;  // things on a table stand at this lift

// Puts every object shape into world->shapes and its attributes into
// world->shape_info (both grown to hold them).
void AddDemoObjectShapes(GameWorld* world, std::vector<ShapeInfo>* shape_info);

// The picture of one frame, for tests and previews.
ObjectFrame DemoObjectFrame(int shape, int frame);
