// A picture of the world, or of any rectangle of it, as one PNG image: drawn
// by the renderer strip by strip on a pool of threads and written as it is
// drawn, in memory that does not grow with the picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/png_writer.h"
#include "render/render.h"
#include "world/world.h"

namespace exporter {

struct MapPicture {
  render::RenderOptions render;
  render::RenderRect rect;  // in output pixels at render.scale
  int threads = 0;          // 0: one per core
  int level = 6;            // zlib's compression level
  // Called on the writing thread after each strip.
  std::function<void(int strips_written, int strips)> progress;
};

// The output rectangle that covers a rectangle of tiles at scale: x_tiles and
// y_tiles from 0 to 3,071, width_tiles and height_tiles from 1 to 3,072 (it
// may reach past the world's edge and wrap). A tile edge that falls inside an
// output pixel takes that whole pixel; the rectangle is at most the world.
render::RenderRect TileRegionRect(int x_tiles, int y_tiles, int width_tiles, int height_tiles,
                                  int scale);

// Writes the picture as a PNG to sink: 8-bit paletted with the palette of the
// options at scale 1, RGB otherwise. Answers false with a message.
bool WriteMapPng(const world::World& world, const MapPicture& picture, const base::PngSink& sink,
                 std::string* error);

}  // namespace exporter
