// The web map's tile pyramid: every level of kWebmapLevels written as PNG
// tiles, each 2,048-pixel square of the world drawn once at 1:1 and every
// smaller scale made from exact sums of those pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/palette.h"
#include "export/webmap.h"

namespace exporter {

struct WebmapPyramid {
  int layers = kWebmapLayerCount;              // the first this many of kWebmapLayers are written
  int top_level = kWebmapMaxLevel;             // levels above it are drawn by the page
  const base::Palette* palette_rgb = nullptr;  // 8-bit: RenderPaletteRgb's
  // Looks whose levels up to top_level are drawn too, each straight at its
  // scale (few tiles: no 1:1 pass to sum from).
  std::vector<WebmapFarLook> far_looks;
};

// Writes the pyramid's tiles below root (a folder of the map being built),
// making their folders first. Counts tiles, files and bytes into result.
// Answers false with a message (cancelled: "cancelled").
bool WriteWebmapPyramid(const world::World& world, const WebmapOptions& options,
                        const WebmapPyramid& pyramid, const std::string& root, WebmapResult* result,
                        std::string* error);

}  // namespace exporter
