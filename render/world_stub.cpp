// Stand-ins for the world library's object access until its readers land.
#include "world/world.h"

// Looks up a shape's picture by frame number, and gathers a chunk's objects by appending its
// pattern's objects, then those placed individually.
const ShapeFrame* FrameToDraw(const World& world, int shape, int frame, bool* reflected) {
  *reflected = false;
  if (shape < 0 || shape >= static_cast<int>(world.shapes.size()) || frame < 0)
    return nullptr;
  const Shape& s = world.shapes[shape];
  if (frame >= kReflectedFrame && s.encoded) {
    *reflected = true;
    // The reflected picture is the plain frame's, so the flag alone tells the caller to swap x and
    // y.
    frame -= kReflectedFrame;
  }
  if (frame >= static_cast<int>(s.frames.size()))
    return nullptr;
  return &s.frames[frame];
}

void ChunkObjects(const World& world, int cx, int cy, std::vector<WorldObject>* out) {
  const std::size_t c = static_cast<std::size_t>(cy) * kWorldChunks + cx;
  if (c < world.map.size() && world.map[c] < world.pattern_objects.size()) {
    // Copied by value, since chunks can share a pattern whose tiles must stay chunk-relative.
    for (WorldObject o : world.pattern_objects[world.map[c]]) {
      o.tx = static_cast<std::uint16_t>(cx * kChunkTiles + o.tx);
      o.ty = static_cast<std::uint16_t>(cy * kChunkTiles + o.ty);
      out->push_back(o);
    }
  }
  if (c + 1 < world.placed_first.size()) {
    // Chunk c's run ends where the next one starts; equal starts mean none.
    for (std::uint32_t i = world.placed_first[c]; i < world.placed_first[c + 1]; ++i)
      out->push_back(world.placed[i]);
  }
}
