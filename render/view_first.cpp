/*
 * Chooses which superchunks to read for a view, and tests afterwards whether they were enough.
 * SuperchunksAround guesses one superchunk of room before any shape is known; PartDrawsExactly
 * measures the real reach from the loaded shapes. Both walk unwrapped superchunk coordinates and
 * wrap them only to index the flags.
 */
#include "render/view_first.h"

#include <algorithm>
#include <cstdlib>

using base::FloorDiv;
using base::FloorMod;
using base::kSuperchunkCount;
using base::kSuperchunkPixels;
using base::kSuperchunksAcross;

namespace render {

namespace {

// Floor division puts pixel -1 in superchunk -1; plain division would round it to 0. The result is
// not wrapped yet.
int SuperchunkAt(std::int64_t px) {
  return static_cast<int>(FloorDiv(px, kSuperchunkPixels));
}

std::size_t Wrapped(int sx, int sy) {
  return static_cast<std::size_t>(FloorMod(sy, kSuperchunksAcross) * kSuperchunksAcross +
                                  FloorMod(sx, kSuperchunksAcross));
}

// The farthest a frame of world's shapes reaches, those it left undecoded too.
int ShapesReach(const world::World& world) {
  int reach = world.undecoded_reach_px;
  for (const world::Shape& shape : world.shapes) {
    // Distances from the hot spot to the frame's edges: width 20 with hot_x 15 reaches 15 one way
    // and 4 the other.
    for (const world::ShapeFrame& frame : shape.frames)
      reach = std::max({reach, std::abs(frame.hot_x), std::abs(frame.width_px - 1 - frame.hot_x),
                        std::abs(frame.hot_y), std::abs(frame.height_px - 1 - frame.hot_y)});
  }
  return reach;
}

}  // namespace

std::vector<bool> SuperchunksAround(const RenderRect& rect) {
  std::vector<bool> read(kSuperchunkCount, false);
  const int first_x = SuperchunkAt(rect.x) - 1, last_x = SuperchunkAt(rect.x + rect.width - 1) + 1;
  const int first_y = SuperchunkAt(rect.y) - 1, last_y = SuperchunkAt(rect.y + rect.height - 1) + 1;
  // Stopping after kSuperchunksAcross steps keeps a rect larger than the world from marking the
  // same superchunks again.
  for (int sy = first_y; sy <= last_y && sy - first_y < kSuperchunksAcross; ++sy) {
    for (int sx = first_x; sx <= last_x && sx - first_x < kSuperchunksAcross; ++sx)
      read[Wrapped(sx, sy)] = true;
  }
  return read;
}

bool PartDrawsExactly(const world::World& world, const std::vector<bool>& read,
                      const RenderRect& rect) {
  if (read.empty())
    return true;
  // The one pixel more: a hot spot sits on its tile's last pixel.
  const std::int64_t margin = ShapesReach(world) + 15 * world::kLiftPixels + base::kTilePixels;
  const int first_x = SuperchunkAt(rect.x - margin);
  const int last_x = SuperchunkAt(rect.x + rect.width - 1 + margin);
  const int first_y = SuperchunkAt(rect.y - margin);
  const int last_y = SuperchunkAt(rect.y + rect.height - 1 + margin);
  // A span this long would meet itself around the world, so the answer is no even if every flag is
  // set.
  if (last_x - first_x >= kSuperchunksAcross || last_y - first_y >= kSuperchunksAcross)
    return false;
  for (int sy = first_y; sy <= last_y; ++sy) {
    for (int sx = first_x; sx <= last_x; ++sx) {
      const std::size_t s = Wrapped(sx, sy);
      // A number beyond the end of read counts as not read.
      if (s >= read.size() || !read[s])
        return false;
    }
  }
  return true;
}

}  // namespace render
