#include "world/animation.h"

#include <algorithm>

namespace world {

namespace {

// How one animation type steps: through `group` frames (0: all of them), a
// step every `delay` ticks; a loop that comes back to the last `recycle`
// frames (0: all); `stops` at its last frame; `rest_chance` percent of the
// ticks on its first frame that it sets off (100: at once); `random`: any
// frame each tick; `still`: none.
struct Stepping {
  int group = 0, delay = 1, recycle = 0, rest_chance = 100;
  bool synched = true, stops = false, random = false, still = false;
};

Stepping SteppingOf(int type) {
  Stepping s;
  switch (type) {
    case 5:
      s.synched = false;
      s.rest_chance = 20;
      break;
    case 6:
      s.random = true;
      break;
    case 8:
      s.still = true;
      break;
    case 9:
    case 10:
      s.synched = false;
      s.recycle = type == 9 ? 8 : 6;
      break;
    case 11:
      s.synched = false;
      s.recycle = -1;  // all but the first
      s.rest_chance = 0;
      break;
    case 12:
    case 14:
      s.delay = 4;
      break;
    case 13:
      s.synched = false;
      s.stops = true;
      break;
    case 15:
      s.group = 6;
      s.delay = 4;
      break;
    default:
      break;
  }
  return s;
}

// A number that looks random, fixed by the object and a count.
std::uint64_t Scramble(const WorldObject& o, std::int64_t count) {
  std::uint64_t z = (static_cast<std::uint64_t>(o.tx) << 48) ^
                    (static_cast<std::uint64_t>(o.ty) << 32) ^
                    (static_cast<std::uint64_t>(o.lift) << 28) ^
                    (static_cast<std::uint64_t>(o.shape) << 12) ^ static_cast<std::uint64_t>(count);
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The frames of object's shape and its own frame among them: *base the
// unreflected frame number, *reflect what to add back. False when the
// object's frame is none of the shape's.
bool FramesOf(const std::vector<Shape>& shapes, const std::vector<ShapeInfo>& infos,
              const WorldObject& o, int* count, int* base, int* reflect) {
  if (o.shape >= shapes.size() || o.shape >= infos.size())
    return false;
  const Shape& shape = shapes[o.shape];
  *count = static_cast<int>(shape.frames.size());
  *base = o.frame;
  *reflect = 0;
  if (*base >= *count && shape.encoded && *base >= kReflectedFrame && *count <= kReflectedFrame) {
    *base -= kReflectedFrame;
    *reflect = kReflectedFrame;
  }
  return shape.encoded && *base < *count;
}

}  // namespace

bool Animates(const std::vector<Shape>& shapes, const std::vector<ShapeInfo>& infos,
              const WorldObject& object) {
  // Asked of every object drawn: the shape's flag first.
  if (object.shape >= infos.size() || !infos[object.shape].animated)
    return false;
  int count = 0, base = 0, reflect = 0;
  if (!FramesOf(shapes, infos, object, &count, &base, &reflect) || count < 2)
    return false;
  const ShapeInfo& info = infos[object.shape];
  if (SteppingOf(info.animation).still)
    return false;
  // A loop that leaves out the first frame never starts from it.
  return !(info.animation == 11 && base == 0);
}

int AnimatedFrame(const std::vector<Shape>& shapes, const std::vector<ShapeInfo>& infos,
                  const WorldObject& object, std::int64_t tick) {
  if (tick <= 0 || !Animates(shapes, infos, object))
    return object.frame;
  int count = 0, base = 0, reflect = 0;
  FramesOf(shapes, infos, object, &count, &base, &reflect);
  const Stepping s = SteppingOf(infos[object.shape].animation);
  // The frames the object steps through: first to first + n - 1.
  int n = s.group > 0 ? std::min(s.group, count) : count;
  const int first = n == count ? 0 : base - base % n;
  n = std::min(n, count - first);
  const std::int64_t at = base - first;  // where it starts
  std::int64_t pos = 0;
  if (s.random) {
    pos = static_cast<std::int64_t>(Scramble(object, tick) % static_cast<std::uint64_t>(n));
  } else if (s.synched) {
    pos = (at + tick / s.delay) % n;
  } else if (s.stops) {
    pos = std::min<std::int64_t>(at + tick, n - 1);
  } else if (s.rest_chance < 100 && s.rest_chance > 0) {
    // Once round to its first frame, then in windows of n ticks: each either
    // a rest or a round, in the share of the game's rests (5 ticks on average
    // at 1 in 5) to its rounds.
    const std::int64_t to_first = at == 0 ? 0 : n - at;
    if (tick < to_first) {
      pos = at + tick;
    } else {
      const std::int64_t t = tick - to_first;
      const std::int64_t rest_ticks = 100 / s.rest_chance - 1;
      const bool round = static_cast<std::int64_t>(Scramble(object, t / n) %
                                                   static_cast<std::uint64_t>(n + rest_ticks)) < n;
      pos = round ? t % n : 0;
    }
  } else {
    // Through to the last frame, then round the last `recycle` ones.
    const int recycle = s.recycle < 0 ? n - 1 : s.recycle;
    const int tail = recycle > 0 && recycle <= n ? recycle : n;
    const std::int64_t step = at + tick;
    pos = step < n ? step : n - tail + (step - n) % tail;
  }
  return first + static_cast<int>(pos) + reflect;
}

}  // namespace world
