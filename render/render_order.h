// The order objects are drawn in, as the game draws them: flat objects at
// lift 0 before the rest, and an object after every object it stands in front
// of, judged by the tiles and lifts each one fills along the three axes.
//
// The order of a block's objects is worked out from those objects alone,
// and from nothing that depends on the rectangle being drawn, so that a block
// is drawn alike in every picture that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/world_geometry.h"
#include "world/world.h"

namespace render {

// A rectangle of pixels, right and bottom excluded.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// An object placed for drawing, in the coordinates of the chunk row being
// drawn (pixels and tiles from its top-left corner, lifts as they are).
struct Sprite {
  const world::ShapeFrame* frame = nullptr;
  bool reflected = false;  // drawn with x and y swapped
  bool translucent = false;
  bool flat = false;                             // at lift 0 with no height: drawn before the rest
  int left = 0, top = 0, right = 0, bottom = 0;  // its picture
  // Tiles and lifts it fills, both ends included. A flat object fills the
  // lift below its own, as a floor lies on top of what is beneath it.
  int x_lo = 0, x_hi = 0, y_lo = 0, y_hi = 0, z_lo = 0, z_hi = 0;
  int height_lifts = 0;
  int depth = 0;         // distance towards the viewer, for objects the rules leave unordered
  std::uint64_t id = 0;  // unique among a block's objects: the last tie-break
};

// The sprite of frame (drawn reflected or not) for an object at tile (tx,
// ty) and lift: its picture's box, the frame's hot spot on the tile's
// south-east pixel raised by the lift. Its footprint is SetFootprint's.
inline Sprite PlacedSprite(const world::ShapeFrame* frame, bool reflected, int tx, int ty,
                           int lift) {
  Sprite s;
  s.frame = frame;
  s.reflected = reflected;
  s.left = (tx + 1) * base::kTilePixels - 1 - world::kLiftPixels * lift -
           (reflected ? frame->hot_y : frame->hot_x);
  s.top = (ty + 1) * base::kTilePixels - 1 - world::kLiftPixels * lift -
          (reflected ? frame->hot_x : frame->hot_y);
  s.right = s.left + (reflected ? frame->height_px : frame->width_px);
  s.bottom = s.top + (reflected ? frame->width_px : frame->height_px);
  return s;
}

// Whether the sprite's picture holds a pixel at (px, py), in its own
// coordinates: within its box and, for an encoded shape, not transparent.
bool SpriteDrawsAt(const Sprite& sprite, bool encoded, int px, int py);

// The sprite of object o as the renderer places it, in world pixels and
// tiles, with its footprint, when its frame's picture holds a pixel at world
// pixel (px, py): what a click there may pick. False otherwise, or when the
// world has no such frame.
bool ObjectSpriteAt(const world::World& world, const world::WorldObject& o, int px, int py,
                    Sprite* sprite);

// The sprites as a viewer sees them, the one drawn last first (flat ones
// last, then by the drawing order, then depth and id): at most most indices.
std::vector<std::size_t> FrontToBack(const std::vector<Sprite>& sprites, std::size_t most);

// Fills the sprite's footprint from its tile (the south-east corner), lift
// and size.
void SetFootprint(int tx, int ty, int lift, int x_tiles, int y_tiles, int height_lifts,
                  Sprite* sprite);

// -1 when a is drawn before b, 1 when after, 0 when their places leave it open.
int CompareSprites(const Sprite& a, const Sprite& b);

// The most pairs of members whose pictures are compared for one block: a
// few hundred times what the densest block of a game needs. Past it, copies
// of one object (the same frame, picture and space) are ordered as one, in id
// order among themselves, so that a pile of any height costs what one object
// does; if the pairs are still too many, the block's members are drawn by
// depth and id alone, so that the time and memory of a block grow with its
// objects and not with their pairs.
constexpr std::uint64_t kMostPairChecks = std::uint64_t{1} << 18;

struct OrderScratch {
  std::vector<Box> clipped;
  std::vector<std::uint32_t> edge_from, edge_to, first_edge, cursor, targets;
  std::vector<int> by_left, waiting, ready;
  std::vector<char> done;
};

// Puts members (indices into sprites) in drawing order into *order. Every
// two members whose pictures meet inside block are ordered by
// CompareSprites, or by depth and id where it leaves them open; where those
// orders run in a circle, the member of least depth and id among those left
// is drawn first. Past kMostPairChecks, piles of copies are ordered as one,
// and past it again all are drawn by depth and id.
void OrderSprites(const std::vector<Sprite>& sprites, const std::vector<int>& members,
                  const Box& block, OrderScratch* scratch, std::vector<int>* order);

}  // namespace render
