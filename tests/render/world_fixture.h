// Small worlds built in memory for the drawing tests, and the pictures they
// should give, painted here pixel by pixel from the world's own data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/render.h"
#include "world/world.h"

// A world whose every chunk is pattern 0: ground shape 1, whose frame f has
// pixel i = 16 + 16 * f + i % 16 (frames 0 to 3 laid out by tile), and two
// palettes. Objects are added with AddShape and Place, then Finish.
struct TestWorld {
  world::World world;
  std::vector<world::WorldObject> objects;  // placed so far, in the order given

  TestWorld();
  // A new encoded shape with these frames (its number is returned, from 150 on).
  int AddShape(const std::vector<world::ShapeFrame>& frames, const world::ShapeInfo& info);
  // Places an object of shape at world tile (tx, ty) and lift; its sizes and
  // flags come from the shape's info.
  world::WorldObject Place(int shape, int frame, int tx, int ty, int lift,
                           world::ObjectSource source = world::ObjectSource::kFixed);
  // Files the objects by chunk and sets the reach of the world's frames.
  void Finish();
};

// A frame of w x h pixels around the hot spot (hot_x, hot_y), without
// symmetry: pixel (x, y) is colour + (x + 3 * y) % 7, 255 on a diagonal band
// of holes, and its four borders are opaque.
world::ShapeFrame TestFrame(int w, int h, int hot_x, int hot_y, std::uint8_t colour);
// Every pixel one colour.
world::ShapeFrame SolidFrame(int w, int h, int hot_x, int hot_y, std::uint8_t colour);
world::ShapeInfo Info(int x_tiles, int y_tiles, int height_lifts);

struct Picture {
  int width = 0, height = 0, bytes = 1;
  std::vector<std::uint8_t> pixels;
};

// Renders rect, failing the test on an error.
Picture Render(const world::World& world, const render::RenderOptions& options,
               const render::RenderRect& rect);

// rect drawn in pieces of at most piece_w x piece_h output pixels, put together.
Picture RenderInPieces(const world::World& world, const render::RenderOptions& options,
                       const render::RenderRect& rect, int piece_w, int piece_h);

// The 1:1 pixels of the world in rect: its ground from the map and the tile
// frames, then the given objects painted one after another in that order.
Picture Painted(const world::World& world, const render::RenderRect& rect,
                const std::vector<world::WorldObject>& in_order);

// Empty when equal; else where and how the two first differ.
std::string Difference(const Picture& actual, const Picture& expected);
