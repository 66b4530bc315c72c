/*
 * Builds a small synthetic world and checks rendered pictures of it against a plain reference
 * painter. The constructor lays the same ground pattern over the whole map; AddShape registers
 * shapes, Place collects objects in a list of its own, and Finish sorts that list into the world's
 * per-chunk index, so it has to run after the last Place and before rendering. Render and
 * RenderInPieces run the real renderer, Painted works out the expected palette indexes pixel by
 * pixel, and Difference reports the first byte where two pictures disagree.
 */
#include "tests/render/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "world/readers.h"

using base::kChunkPixels;
using base::kChunkTiles;
using base::kTilePixels;
using base::kWorldChunks;
using base::kWorldPixels;
using base::Palette;
using render::RenderOptions;
using render::RenderPixelBytes;
using render::RenderRect;
using render::RenderRegion;
using world::ChunkPattern;
using world::ChunkTile;
using world::kReflectedFrame;
using world::kShapeCount;
using world::kTransparentPixel;
using world::ObjectSource;
using world::PaletteFault;
using world::Shape;
using world::ShapeFrame;
using world::ShapeInfo;
using world::TilesOfPattern;
using world::TileWord;
using world::World;
using world::WorldObject;

namespace {

// Brings v into 0 to n - 1 for negative v too, where % alone would give a negative remainder:
// Wrap(-3, 10) is (-3 + 10) % 10 = 7.
std::int64_t Wrap(std::int64_t v, std::int64_t n) {
  return ((v % n) + n) % n;
}

}  // namespace

TestWorld::TestWorld() {
  world.map.assign(kWorldChunks * kWorldChunks, 0);
  ChunkPattern pattern;
  // Adding the row number shifts the sequence of four ground frames by one more step on each row.
  for (int i = 0; i < kChunkTiles * kChunkTiles; ++i)
    pattern[i] = TileWord(1, (i + i / kChunkTiles) % 4);
  world.patterns.push_back(TilesOfPattern(pattern));
  world.pattern_objects.resize(1);
  world.shapes.resize(kShapeCount);
  world.shape_info.resize(kShapeCount);
  Shape& ground = world.shapes[1];
  for (int f = 0; f < 4; ++f) {
    ShapeFrame frame{kTilePixels, kTilePixels, 7, 7, {}};
    // Rows of eight pixels alternate between two halves of a 16-colour band: frame 0 has 16 to 23
    // on even rows and 24 to 31 on odd ones, and frame 3 ends at 79. A wrong frame or row
    // therefore shows in the colour.
    for (int i = 0; i < 64; ++i)
      frame.pixels.push_back(static_cast<std::uint8_t>(16 + 16 * f + i % 16));
    ground.frames.push_back(frame);
  }
  // The two palettes differ in their first and third components, and the modulo keeps components
  // within 0 to 63.
  for (int p = 0; p < 2; ++p) {
    Palette palette;
    for (int i = 0; i < 256; ++i) {
      palette[3 * i] = static_cast<std::uint8_t>((i + 20 * p) % 64);
      palette[3 * i + 1] = static_cast<std::uint8_t>((i / 4) % 64);
      palette[3 * i + 2] = static_cast<std::uint8_t>((255 - i + 7 * p) % 64);
    }
    world.palette_entries.push_back({PaletteFault::kNone, static_cast<std::uint32_t>(p)});
    world.palettes.push_back(palette);
  }
}

// Takes the first shape from 150 up that has no frames. An empty frame list leaves the slot free,
// so the next call would return the same number.
int TestWorld::AddShape(const std::vector<ShapeFrame>& frames, const ShapeInfo& info) {
  int shape = 150;
  while (!world.shapes[shape].frames.empty())
    ++shape;
  world.shapes[shape].encoded = true;
  world.shapes[shape].frames = frames;
  world.shape_info[shape] = info;
  return shape;
}

// Reads the shape's info and frames, so AddShape has to come first. The result is a copy: changing
// it doesn't alter the object kept for Finish.
WorldObject TestWorld::Place(int shape, int frame, int tx, int ty, int lift, ObjectSource source) {
  WorldObject o = MakeObject(shape, frame, lift, tx, ty, source, world.shape_info);
  OrientFootprint(world.shapes, &o);
  objects.push_back(o);
  return o;
}

// Rebuilds the placed list and its index from objects on each call, while the reach values only
// grow.
void TestWorld::Finish() {
  std::vector<WorldObject> sorted = objects;
  auto chunk_of = [](const WorldObject& o) {
    return (o.ty / kChunkTiles) * kWorldChunks + o.tx / kChunkTiles;
  };
  // A stable sort keeps objects of one chunk in the order they were placed.
  std::stable_sort(sorted.begin(), sorted.end(), [&](const WorldObject& a, const WorldObject& b) {
    return chunk_of(a) < chunk_of(b);
  });
  world.placed = sorted;
  world.placed_first.assign(kWorldChunks * kWorldChunks + 1, 0);
  // Counts go one slot late so that the running sum turns them into start positions. With 2, 0 and
  // 1 objects in the first three chunks, 0, 2, 0, 1 becomes 0, 2, 2, 3, and chunk c owns the range
  // from entry c up to entry c + 1.
  for (const WorldObject& o : sorted)
    ++world.placed_first[chunk_of(o) + 1];
  for (int c = 0; c < kWorldChunks * kWorldChunks; ++c)
    world.placed_first[c + 1] += world.placed_first[c];
  world.pattern_objects.resize(world.patterns.size());
  world.has_game_objects = std::any_of(sorted.begin(), sorted.end(), [](const WorldObject& o) {
    return o.source == ObjectSource::kGame;
  });
  // Every frame, as it is and reflected.
  for (const Shape& shape : world.shapes) {
    for (const ShapeFrame& f : shape.frames) {
      // Reflection swaps the axes, so the larger extent has to serve both. A 10 by 20 frame with
      // hot spot (2, 5) gives back 5 and front max(7, 14) = 14.
      const int back = std::max(f.hot_x, f.hot_y);
      const int front = std::max(f.width_px - 1 - f.hot_x, f.height_px - 1 - f.hot_y);
      world.max_reach_left_px = world.max_reach_up_px = std::max(world.max_reach_left_px, back);
      world.max_reach_right_px = world.max_reach_down_px =
          std::max(world.max_reach_right_px, front);
    }
  }
}

// The border stays opaque and holes fall inside, the first at (1, 2). Colours run from colour to
// colour + 6, a range that must avoid kTransparentPixel; the unequal steps for x and y make
// swapped axes visible.
ShapeFrame TestFrame(int w, int h, int hot_x, int hot_y, std::uint8_t colour) {
  ShapeFrame f{w, h, hot_x, hot_y, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      const bool hole = !border && (x + 2 * y) % 5 == 0;
      f.pixels.push_back(hole ? kTransparentPixel
                              : static_cast<std::uint8_t>(colour + (x + 3 * y) % 7));
    }
  }
  return f;
}

ShapeFrame SolidFrame(int w, int h, int hot_x, int hot_y, std::uint8_t colour) {
  return ShapeFrame{w, h, hot_x, hot_y, std::vector<std::uint8_t>(w * h, colour)};
}

ShapeInfo Info(int x_tiles, int y_tiles, int height_lifts) {
  ShapeInfo info;
  info.x_tiles = x_tiles;
  info.y_tiles = y_tiles;
  info.height_lifts = height_lifts;
  return info;
}

Picture Render(const World& world, const RenderOptions& options, const RenderRect& rect) {
  Picture p;
  p.width = rect.width;
  p.height = rect.height;
  p.bytes = RenderPixelBytes(options);
  // The filler makes pixels the renderer never writes stand out in a comparison.
  p.pixels.assign(static_cast<std::size_t>(rect.width) * rect.height * p.bytes, 0xCD);
  std::string error;
  EXPECT_TRUE(RenderRegion(world, options, rect, p.pixels.data(),
                           static_cast<std::size_t>(rect.width) * p.bytes, &error))
      << error;
  return p;
}

// Pieces at the right and bottom edges are clipped: width 100 in pieces of 30 gives 30, 30, 30 and
// 10. Both piece sizes must be positive for the loops to advance.
Picture RenderInPieces(const World& world, const RenderOptions& options, const RenderRect& rect,
                       int piece_w, int piece_h) {
  Picture whole;
  whole.width = rect.width;
  whole.height = rect.height;
  whole.bytes = RenderPixelBytes(options);
  whole.pixels.resize(static_cast<std::size_t>(rect.width) * rect.height * whole.bytes);
  for (int y = 0; y < rect.height; y += piece_h) {
    for (int x = 0; x < rect.width; x += piece_w) {
      const RenderRect piece{rect.x + x, rect.y + y, std::min(piece_w, rect.width - x),
                             std::min(piece_h, rect.height - y)};
      const Picture p = Render(world, options, piece);
      for (int row = 0; row < piece.height; ++row) {
        std::copy_n(p.pixels.begin() + static_cast<std::size_t>(row) * piece.width * whole.bytes,
                    piece.width * whole.bytes,
                    whole.pixels.begin() +
                        (static_cast<std::size_t>(y + row) * rect.width + x) * whole.bytes);
      }
    }
  }
  return whole;
}

// Later objects paint over earlier ones, so the caller's in_order decides the expected overlap;
// world.placed isn't consulted.
Picture Painted(const World& world, const RenderRect& rect,
                const std::vector<WorldObject>& in_order) {
  Picture p;
  p.width = rect.width;
  p.height = rect.height;
  p.pixels.resize(static_cast<std::size_t>(rect.width) * rect.height);
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      const std::int64_t wx = Wrap(rect.x + x, kWorldPixels), wy = Wrap(rect.y + y, kWorldPixels);
      const int chunk = world.map[(wy / kChunkPixels) * kWorldChunks + wx / kChunkPixels];
      const int cell =
          ((wy % kChunkPixels) / kTilePixels) * kChunkTiles + (wx % kChunkPixels) / kTilePixels;
      const ChunkTile& tile = world.patterns[chunk][cell];
      const Shape& shape = world.shapes[tile.shape];
      const unsigned frame = tile.frame;
      std::uint8_t colour = 0;
      if (!shape.encoded && frame < shape.frames.size())
        colour = shape.frames[frame].pixels[(wy % 8) * 8 + wx % 8];
      p.pixels[y * rect.width + x] = colour;
    }
  }
  for (const WorldObject& o : in_order) {
    const Shape& shape = world.shapes[o.shape];
    const bool reflected = o.frame >= kReflectedFrame;
    const ShapeFrame& f = shape.frames[o.frame % kReflectedFrame];
    // The hot spot lands on the tile's bottom right pixel, moved 4 pixels left and up per lift: tx
    // 2 at lift 1 gives 24 - 1 - 4 = 19.
    const int ax = (o.tx + 1) * 8 - 1 - 4 * o.lift, ay = (o.ty + 1) * 8 - 1 - 4 * o.lift;
    for (int fy = 0; fy < f.height_px; ++fy) {
      for (int fx = 0; fx < f.width_px; ++fx) {
        const std::uint8_t c = f.pixels[fy * f.width_px + fx];
        if (c == kTransparentPixel)
          continue;
        // Reflected: the frame's column fx becomes the picture's row.
        const int px = reflected ? ax - f.hot_y + fy : ax - f.hot_x + fx;
        const int py = reflected ? ay - f.hot_x + fx : ay - f.hot_y + fy;
        // Wrapping lets an object show across the world's edge. A pixel 3 left of the rectangle
        // becomes kWorldPixels - 3, so the upper bound test rejects it as well.
        const std::int64_t x = Wrap(px - rect.x, kWorldPixels), y = Wrap(py - rect.y, kWorldPixels);
        if (x >= rect.width || y >= rect.height)
          continue;
        std::uint8_t& d = p.pixels[y * rect.width + x];
        // Translucent colours pick a table counted down from 0xFE, which uses table 0, to 0xEE,
        // which uses table 16. The table is indexed by the colour already painted there, so order
        // matters here too.
        if (o.translucent && c >= 0xEE && c <= 0xFE && !world.xform.empty())
          d = world.xform[254 - c][d];
        else
          d = c;
      }
    }
  }
  return p;
}

// Returns an empty string for equal pictures. Positions are relative to the picture: at width 10
// with 4 bytes per pixel, byte 93 belongs to pixel 23, reported as (3, 2).
std::string Difference(const Picture& actual, const Picture& expected) {
  if (actual.width != expected.width || actual.height != expected.height ||
      actual.bytes != expected.bytes)
    return "the pictures differ in size";
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    if (actual.pixels[i] != expected.pixels[i]) {
      const std::size_t pixel = i / actual.bytes;
      return "first difference at (" + std::to_string(pixel % actual.width) + ", " +
             std::to_string(pixel / actual.width) + "): " + std::to_string(actual.pixels[i]) +
             " instead of " + std::to_string(expected.pixels[i]);
    }
  }
  return "";
}
