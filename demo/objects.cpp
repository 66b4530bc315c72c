/*
 * Pairs each object shape with a frame count and attributes in one table, and turns a shape and
 * frame number into a picture in one switch. AddDemoObjectShapes joins the two: it takes the
 * table, appends the mountain shapes, draws every listed frame on several threads, then stores
 * pictures and attributes in the world under the shape's number. MountainPiece packs corner
 * heights into a shape and frame, and DemoObjectFrame unpacks them to a piece number, so the two
 * must change together.
 */
#include "demo/objects.h"

#include <cstdint>
#include <vector>

#include "demo/models.h"
#include "demo/parallel.h"

using world::GameWorld;
using world::kBreakableShapeClass;
using world::kBuildingShapeClass;
using world::kContainerShapeClass;
using world::kHiddenShapeClass;
using world::kPlainShapeClass;
using world::kQuantityShapeClass;
using world::ShapeFrame;
using world::ShapeInfo;

namespace demo {

namespace {

// DemoObjectFrame is asked for frames 0 to frames - 1, so the count here decides how many pictures
// the shape gets.
struct ShapeDesign {
  int shape;
  int frames;
  ShapeInfo info;
};

// Attributes without a parameter here stay at ShapeInfo's defaults until the caller sets them.
ShapeInfo Info(int x_tiles, int y_tiles, int lifts, int shape_class, bool solid = true) {
  ShapeInfo info;
  info.x_tiles = x_tiles;
  info.y_tiles = y_tiles;
  info.height_lifts = lifts;
  info.shape_class = shape_class;
  info.solid = solid;
  return info;
}

// Trees and rocks cast translucent shadows.
ShapeInfo Shadowed(ShapeInfo info) {
  // The argument is a copy, so the flag touches one row only and the call can wrap Info inside the
  // table.
  info.translucent = true;
  return info;
}

// Shape classes as the game numbers them.
constexpr int kClassPlain = kPlainShapeClass, kClassQuantity = kQuantityShapeClass,
              kClassBreakable = kBreakableShapeClass, kClassContainer = kContainerShapeClass,
              kClassBuilding = kBuildingShapeClass;

// Window, door, lamp and pool are built first because each needs a flag that Info does not take.
// The order of rows is free, since records are stored by shape number, but a new shape needs both
// a row here and a case in DemoObjectFrame.
std::vector<ShapeDesign> Designs() {
  ShapeInfo window = Info(1, 1, kWallLifts, kClassBuilding);
  window.translucent = true;
  ShapeInfo door = Info(1, 1, kWallLifts, kClassPlain);
  door.door = true;
  ShapeInfo lamp = Info(1, 1, 3, kClassPlain);
  lamp.animated = true;  // all its frames in turn, a step every 100 ms
  ShapeInfo pool = Info(3, 3, 0, kClassPlain, false);
  pool.translucent = true;
  return {
      {SHAPE_OAK, 3, Shadowed(Info(3, 3, 7, kClassPlain))},
      {SHAPE_FIR, 3, Shadowed(Info(2, 2, 7, kClassPlain))},
      {SHAPE_BIRCH, 3, Shadowed(Info(2, 2, 6, kClassPlain))},
      {SHAPE_BUSH, 3, Shadowed(Info(2, 2, 2, kClassPlain))},
      {SHAPE_STONES, 4, Info(1, 1, 1, kClassPlain)},
      {SHAPE_BOULDER, 3, Shadowed(Info(2, 2, 3, kClassPlain))},
      {SHAPE_REEDS, 2, Info(1, 1, 2, kClassPlain, false)},
      {SHAPE_DEAD_TREE, 2, Info(2, 2, 6, kClassPlain)},
      {SHAPE_WELL, 1, Info(2, 2, 4, kClassPlain)},
      {SHAPE_LAMP_POST, kLampFrames, lamp},
      {SHAPE_WALL, 5, Info(1, 1, kWallLifts, kClassPlain)},
      {SHAPE_WINDOW, 2, window},
      {SHAPE_DOOR, 2 * kDoorStates, door},
      {SHAPE_ROOF_6X5, 3, Info(6, 5, 4, kClassBuilding)},
      {SHAPE_ROOF_7X6, 3, Info(7, 6, 4, kClassBuilding)},
      {SHAPE_ROOF_8X6, 3, Info(8, 6, 4, kClassBuilding)},
      {SHAPE_ROOF_8X7, 3, Info(8, 7, 4, kClassBuilding)},
      {SHAPE_TABLE, 1, Info(2, 1, kTableLifts, kClassBreakable)},
      {SHAPE_CHAIR, 2, Info(1, 1, 3, kClassBreakable)},
      {SHAPE_BED, 2, Info(1, 2, 2, kClassBreakable)},
      {SHAPE_CHEST, 1, Info(1, 1, 2, kClassContainer)},
      {SHAPE_BARREL, 1, Info(1, 1, 2, kClassContainer)},
      {SHAPE_CUPBOARD, 1, Info(2, 1, 4, kClassBreakable)},
      {SHAPE_TABLEWARE, 5, Info(1, 1, 1, kClassBreakable, false)},
      {SHAPE_COINS, 1, Info(1, 1, 0, kClassQuantity, false)},
      {SHAPE_LIGHT_POOL, 1, pool},
      {SHAPE_EGG, 1, Info(1, 1, 0, kHiddenShapeClass, false)},
  };
}

}  // namespace

MountainFrame MountainPiece(const int levels[4], int variant) {
  // The four corner heights are digits of a base 4 number, north-west lowest. Each must be 0 to 3,
  // or two pieces would share a number. Levels 1, 2, 0, 3 give 1 + 4 * (2 + 4 * (0 + 4 * 3)) =
  // 201.
  const int combination =
      levels[0] +
      kMountainLevels * (levels[1] + kMountainLevels * (levels[2] + kMountainLevels * levels[3]));
  // Variants of one combination are neighbours: combination 201 with variant 1 is piece 403 = 12 *
  // 32 + 19, so shape 172, frame 19.
  const int k = combination * kMountainVariants + variant;
  return {SHAPE_MOUNTAIN + k / demo::kPiecesPerShape, k % demo::kPiecesPerShape};
}

ShapeFrame DemoObjectFrame(int shape, int frame) {
  // Tested before the switch because the enum names only the first mountain shape. Shape 172,
  // frame 19 becomes piece 12 * 32 + 19 = 403 again.
  if (shape >= SHAPE_MOUNTAIN && shape < SHAPE_MOUNTAIN_END)
    return demo::Mountain((shape - SHAPE_MOUNTAIN) * demo::kPiecesPerShape + frame);
  switch (shape) {
    case SHAPE_OAK:
      return demo::Oak(frame);
    case SHAPE_FIR:
      return demo::Fir(frame);
    case SHAPE_BIRCH:
      return demo::Birch(frame);
    case SHAPE_BUSH:
      return demo::Bush(frame);
    case SHAPE_STONES:
      return demo::Stones(frame);
    case SHAPE_BOULDER:
      return demo::Boulder(frame);
    case SHAPE_REEDS:
      return demo::Reeds(frame);
    case SHAPE_DEAD_TREE:
      return demo::DeadTree(frame);
    case SHAPE_WELL:
      return demo::Well();
    case SHAPE_LAMP_POST:
      return demo::LampPost(frame);
    case SHAPE_WALL:
      return demo::Wall(frame);
    case SHAPE_WINDOW:
      return demo::Window(frame);
    case SHAPE_DOOR:
      // The division drops the door's state: frames 0 to 3 give picture 0, and 4 to 7 give picture
      // 1.
      return demo::Door(frame / kDoorStates);
    case SHAPE_ROOF_6X5:
      // The sizes in tiles repeat those in Designs and must be changed in both places, or picture
      // and footprint disagree.
      return demo::Roof(6, 5, frame);
    case SHAPE_ROOF_7X6:
      return demo::Roof(7, 6, frame);
    case SHAPE_ROOF_8X6:
      return demo::Roof(8, 6, frame);
    case SHAPE_ROOF_8X7:
      return demo::Roof(8, 7, frame);
    case SHAPE_TABLE:
      return demo::Table();
    case SHAPE_CHAIR:
      return demo::Chair(frame);
    case SHAPE_BED:
      return demo::Bed(frame);
    case SHAPE_CHEST:
      return demo::Chest();
    case SHAPE_BARREL:
      return demo::Barrel();
    case SHAPE_CUPBOARD:
      return demo::Cupboard();
    case SHAPE_TABLEWARE:
      return demo::Tableware(frame);
    case SHAPE_COINS:
      return demo::Coins();
    case SHAPE_LIGHT_POOL:
      return demo::LightPool();
    default:
      // Also reached by any number without a case above, so a shape left out of the switch gets
      // the egg's picture and no error.
      return demo::Egg();
  }
}

void AddDemoObjectShapes(GameWorld* world) {
  // Only ever grows: a longer list keeps its length and its other entries, while the slots of the
  // shapes listed here are overwritten below.
  if (world->shapes.size() < kDemoShapeEnd)
    world->shapes.resize(kDemoShapeEnd);
  if (world->shape_info.size() < kDemoShapeEnd)
    world->shape_info.resize(kDemoShapeEnd);
  // 256 combinations in 2 variants make 512 pieces, as do 16 shapes of 32 frames.
  static_assert(kMountainCombinations * kMountainVariants ==
                    (SHAPE_MOUNTAIN_END - SHAPE_MOUNTAIN) * demo::kPiecesPerShape,
                "the mountain shapes hold every piece");
  std::vector<ShapeDesign> designs = Designs();
  for (int shape = SHAPE_MOUNTAIN; shape < SHAPE_MOUNTAIN_END; ++shape)
    designs.push_back(
        {shape, demo::kPiecesPerShape, Info(kMountainTiles, kMountainTiles, 7, kClassBuilding)});
  // Every frame is drawn on its own, so the frames are shared out among a
  // few threads; the pictures do not depend on how.
  struct Job {
    int shape, frame;
  };
  // Jobs run in the order of the designs with frames ascending; the slices taken below depend on
  // that order.
  std::vector<Job> jobs;
  for (const ShapeDesign& design : designs)
    for (int f = 0; f < design.frames; ++f)
      jobs.push_back({design.shape, f});
  // Sized before the threads start, so each job writes an element of its own and nothing is
  // reallocated meanwhile.
  std::vector<ShapeFrame> drawn(jobs.size());
  demo::ParallelFor(static_cast<int>(jobs.size()), [&](int i) {
    const auto at = static_cast<std::size_t>(i);
    drawn[at] = DemoObjectFrame(jobs[at].shape, jobs[at].frame);
  });
  std::size_t at = 0;
  for (const ShapeDesign& design : designs) {
    // Here at is the index of the design's first job: the oak's 3 frames are 0 to 2, the fir's 3
    // to 5.
    const std::vector<ShapeFrame> frames(
        drawn.begin() + static_cast<std::ptrdiff_t>(at),
        drawn.begin() + static_cast<std::ptrdiff_t>(at + design.frames));
    at += static_cast<std::size_t>(design.frames);
    world->shapes[static_cast<std::size_t>(design.shape)] = ObjectShapeRecord(frames);
    world->shape_info[static_cast<std::size_t>(design.shape)] = design.info;
  }
}

}  // namespace demo
