// Drawing any rectangle of a loaded world as the game shows it: the ground,
// then its objects in the game's order, roofs cut off at a lift, at 1:1 in the
// palette's colours or scaled down in RGB, with an optional grid on top.
//
// A rectangle is drawn exactly as the same pixels are in the picture of the
// whole world, whatever the cut, and RenderRegion may be called from several
// threads at once on one World.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/palette.h"
#include "world/world.h"

namespace render {

constexpr int kAllRoofs = 16;  // a roof cut-off that leaves every object in

struct PeopleByChunk;

struct RenderOptions {
  // One output pixel for scale x scale world pixels; a divisor of 24,576
  // (1, 2, 4, 8, 16, 32, 64, 96, 128 ...). At 1 the output is palette indices,
  // otherwise RGB, each pixel the rounded mean of the 1:1 pixels it covers.
  int scale = 1;
  bool objects = true;        // terrain and fixed objects; false: the ground alone
  bool game_objects = false;  // also the world's game objects, when it has them
  int roof_lift = kAllRoofs;  // objects at this lift or above are left out
  bool grid = false;          // chunk and superchunk lines and labels, on top
  int palette = 0;            // entry of the world's palettes for the colours
  // Negative: every object in its stored frame. Else the frame an animated
  // object shows this many steps of 100 ms into the animation (see
  // world/animation.h).
  std::int64_t tick = -1;
  // People placed for this drawing (where the page has them at an hour),
  // drawn among the objects in the game's order, or none.
  const PeopleByChunk* people = nullptr;
};

// People to draw, each an object of their shape standing at their place, by
// the world chunk they stand in: chunk c's are people[first[c]] up to
// people[first[c + 1]]. Not part of a World, which never changes.
struct PeopleByChunk {
  std::vector<world::WorldObject> people;
  std::vector<std::uint32_t> first;
};

// An object of shape drawn in frame at world tile (tx, ty) and lift (a
// person, or a thing the answers hold): its footprint as infos (TFA.DAT)
// give the shape, turned for the frame. False when the world has no such
// shape or frame, or the place lies outside the world.
bool PlaceObject(const world::World& world, const std::vector<world::ShapeInfo>& infos, int shape,
                 int frame, int tx, int ty, int lift, world::WorldObject* object);

// Sorts people (placed by PlaceObject) into by_chunk, keeping their order
// within a chunk; one outside the world is left out.
void SortPeopleByChunk(std::vector<world::WorldObject> people, PeopleByChunk* by_chunk);

// A rectangle of the output picture, in output pixels: x and y from the
// world's top-left corner at this scale (the world is 24,576 / scale pixels a
// side; a rectangle past the edge wraps around, as the world does).
struct RenderRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  int width = 0;
  int height = 0;
};

// Bytes per output pixel: 1 at scale 1 (palette indices), 3 otherwise (RGB).
int RenderPixelBytes(const RenderOptions& options);

// Draws rect into out, rows stride_bytes apart. Answers true, or false with a
// message in error for options it cannot draw (a scale that does not divide
// the world, a palette the world lacks). When animates is given, it tells
// whether anything drawn changes its frame as the animation runs.
bool RenderRegion(const world::World& world, const RenderOptions& options, const RenderRect& rect,
                  std::uint8_t* out, std::size_t stride_bytes, std::string* error,
                  bool* animates = nullptr);

// The palette the options draw with, in 8-bit RGB (each 6-bit entry by
// base/colour.h's one rule), for writing a paletted image.
bool RenderPaletteRgb(const world::World& world, const RenderOptions& options, base::Palette* rgb,
                      std::string* error);

}  // namespace render
