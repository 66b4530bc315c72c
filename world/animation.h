// The frames an animated object shows as the game runs: a shape marked
// animated in TFA.DAT and holding more than one frame steps through them
// every 100 ms, as the games' animation table says (a 4-bit type a shape):
//   0 to 4, 7  all its frames in turn, each object from the frame it was
//              stored with, every object of the shape keeping its step;
//   12, 14     the same, a step every 4 ticks (a slow advance, a clock);
//   15         its frames in groups of 6, the object's own group, every 4 ticks;
//   9, 10      once through from the stored frame, then the last 8 (6) again;
//   11         as 9 with all frames but the first, and none at all for an
//              object stored at its first;
//   13         once through, then the last frame;
//   5          a rest on the first frame, from which it sets off now and
//              then (at random in the game; here at random-looking times
//              fixed by the object and the time);
//   6          a frame picked at random each tick (here fixed the same way);
//   8          the game's hour: the map has no clock, so the stored frame.
// A shape of a single frame that the game jiggles about its place is drawn
// where it stands.
#pragma once

#include <cstdint>
#include <vector>

#include "world/shapes.h"

namespace world {

// Whether object's frame changes as the animation runs, its shape among
// shapes with the attributes of infos (TFA.DAT's, by shape).
bool Animates(const std::vector<Shape>& shapes, const std::vector<ShapeInfo>& infos,
              const WorldObject& object);

// The frame number object shows tick steps of 100 ms into the animation
// (tick 0 shows the stored frame); the stored frame when it does not animate
// or tick is negative. A reflected frame stays reflected.
int AnimatedFrame(const std::vector<Shape>& shapes, const std::vector<ShapeInfo>& infos,
                  const WorldObject& object, std::int64_t tick);

}  // namespace world
