// A view drawn before the rest of the world is read: the world read with
// the objects of the view's superchunks and of those around it alone
// (WorldLoadOptions::superchunks), and what such a world draws exactly as
// the whole world does.
#pragma once

#include <vector>

#include "render/render.h"
#include "world/world.h"

namespace render {

// The superchunks of rect (world pixels at 1:1) and one whole superchunk
// around them (the world wraps), by number: room for objects that reach in
// from beside the view, however far a game's shapes reach
// (PartDrawsExactly checks it once they are read).
std::vector<bool> SuperchunksAround(const RenderRect& rect);

// Whether rect (world pixels at 1:1) is drawn from world, whose objects are
// those of the superchunks read alone (empty: all of them), exactly as from
// the whole world: no object of the others can reach it. An object stands
// in its own superchunk and reaches no farther from it than the farthest
// any frame of world's shapes reaches (or claims to, of those it left
// undecoded), lifted at most 15 times.
bool PartDrawsExactly(const world::World& world, const std::vector<bool>& read,
                      const RenderRect& rect);

}  // namespace render
