// The model's smallest parts: a shape's frames and an object standing in the
// world, as the decoders make them and a World holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "world/files/formats.h"

namespace world {

constexpr int kWorldSuperchunks = base::kSuperchunksAcross;
constexpr int kLiftPixels = 4;       // each lift: 4 pixels up and left
constexpr int kReflectedFrame = 32;  // frame n + 32 is n reflected

struct Shape {
  bool encoded = false;            // run-length layout (an object), else raw 8 x 8 ground frames
  std::vector<ShapeFrame> frames;  // unreflected frames
};

// An object standing in the world. Its tile is the south-east corner of its
// footprint; its frame's hot spot is drawn at pixel
// ((tx + 1) * 8 - 1 - 4 * lift, (ty + 1) * 8 - 1 - 4 * lift).
enum class ObjectSource : std::uint8_t { kTerrain, kFixed, kGame };

struct WorldObject {
  std::uint16_t shape = 0;
  std::uint8_t frame = 0;  // 0 to 63; see FrameToDraw for those from 32 on
  std::uint8_t lift = 0;   // 0 to 15
  std::uint16_t tx = 0;    // world tile, 0 to 3,071
  std::uint16_t ty = 0;
  ObjectSource source = ObjectSource::kFixed;
  // From TFA.DAT, the footprint turned for the frame (OrientFootprint).
  std::uint8_t x_tiles = 1;
  std::uint8_t y_tiles = 1;
  std::uint8_t height_lifts = 0;
  std::uint8_t shape_class = 0;
  bool translucent = false;
};

// Whether frame number frame of shape is drawn as a reflection: frames from
// 32 on of an encoded shape, past the frames the shape has of its own.
inline bool DrawnReflected(const Shape& shape, std::size_t frame) {
  return shape.encoded && frame >= kReflectedFrame && frame >= shape.frames.size();
}

// The one rule for the footprint an object stands on: its shape's x and y
// tiles, swapped when its frame is drawn reflected (FrameToDraw), and for any
// frame from 32 on of a shape without frames, which has none to tell.
inline void OrientFootprint(const std::vector<Shape>& shapes, WorldObject* object) {
  const Shape* shape = object->shape < shapes.size() ? &shapes[object->shape] : nullptr;
  if (object->frame >= kReflectedFrame &&
      (shape == nullptr || shape->frames.empty() || DrawnReflected(*shape, object->frame)))
    std::swap(object->x_tiles, object->y_tiles);
}

}  // namespace world
