/*
 * Draws parts of the demo world afresh with the renderer, giving tests pixels to compare with the
 * tiles TilePath locates. DemoWorld loads the world on first use, and both drawing functions read
 * that one shared copy, ExpectedTile from several threads at once. LayerOptions gives both the
 * same settings for a layer, so they differ in the area drawn and the pixel format returned.
 */
#include "tests/export/webmap_demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "render/render.h"
#include "tests/support/run_program.h"

using base::kWorldPixels;
using exporter::kWebmapBackground;
using exporter::kWebmapLayers;
using exporter::kWebmapTilePx;
using exporter::WebmapScale;
using exporter::WebmapTilePath;
using render::RenderOptions;
using render::RenderPaletteRgb;
using render::RenderPixelBytes;
using render::RenderRect;
using render::RenderRegion;
using world::World;

std::string WebmapDemoDir() {
  return BuiltProgram("tests/export/webmap-demo");
}
std::string DemoGameDir() {
  return BuiltProgram("run/demo");
}

const World& DemoWorld() {
  // Never deleted, so the reference stays valid until the process ends. A failed load is reported
  // once, in whichever test asks first; later callers get the same world without a new failure.
  static const World* world = [] {
    auto* w = new World;
    std::string error;
    // With the game's objects: the demo world has an INITGAME.DAT, whose
    // objects the map draws by default.
    world::WorldLoadOptions load;
    load.game_objects = true;
    if (!LoadWorld(DemoGameDir(), load, w, &error))
      ADD_FAILURE() << "cannot load the demo world: " << error;
    return w;
  }();
  return *world;
}

std::string TilePath(int layer, int level, int x, int y) {
  return WebmapDemoDir() + "/" + WebmapTilePath(layer, level, x, y);
}

namespace {

// The layer indexes kWebmapLayers unchecked, so it must be a valid one.
RenderOptions LayerOptions(int layer, int scale) {
  RenderOptions options;
  options.scale = scale;
  options.objects = kWebmapLayers[layer].objects;
  options.game_objects = true;
  options.roof_lift = kWebmapLayers[layer].roof_lift;
  return options;
}

}  // namespace

std::vector<std::uint8_t> ExpectedTile(int layer, int level, int x, int y, int threads) {
  const RenderOptions options = LayerOptions(layer, WebmapScale(level));
  const int channels = RenderPixelBytes(options);
  const int world_px = kWorldPixels / options.scale;
  // Tiles at the right and bottom edges may be partly outside the world: with 256-pixel tiles and
  // a world 1000 across, x = 3 leaves 1000 - 768 = 232 columns to draw. The rest keeps the
  // background.
  const int width = std::min(kWebmapTilePx, world_px - x * kWebmapTilePx);
  const int height = std::min(kWebmapTilePx, world_px - y * kWebmapTilePx);
  const std::size_t stride = static_cast<std::size_t>(kWebmapTilePx) * channels;
  std::vector<std::uint8_t> tile(stride * kWebmapTilePx);
  for (std::size_t i = 0; i < tile.size(); i += channels)
    std::memcpy(&tile[i], kWebmapBackground, channels);
  // Strips of rows on several threads: the renderer draws any cut the same.
  constexpr int kStripRows = 16;
  std::atomic<int> next{0};
  auto work = [&] {
    // Each fetch_add claims a different strip, so threads write separate rows and need no lock. A
    // height of 40 gives strips at 0, 16 and 32, the last 8 rows high.
    for (int row; (row = next.fetch_add(kStripRows)) < height;) {
      RenderRect rect;
      rect.x = static_cast<std::int64_t>(x) * kWebmapTilePx;
      rect.y = static_cast<std::int64_t>(y) * kWebmapTilePx + row;
      rect.width = width;
      rect.height = std::min(kStripRows, height - row);
      std::string error;
      if (!RenderRegion(DemoWorld(), options, rect, &tile[row * stride], stride, &error))
        ADD_FAILURE() << error;
    }
  };
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread also works.
  for (int i = 1; i < threads; ++i)
    pool.emplace_back(work);
  work();
  for (std::thread& t : pool)
    t.join();
  return tile;
}

std::vector<std::uint8_t> ExpectedRgb(int layer, int scale, std::int64_t x, std::int64_t y,
                                      int width, int height) {
  const RenderOptions options = LayerOptions(layer, scale);
  const int channels = RenderPixelBytes(options);
  std::vector<std::uint8_t> drawn(static_cast<std::size_t>(width) * height * channels);
  RenderRect rect{x, y, width, height};
  std::string error;
  EXPECT_TRUE(RenderRegion(DemoWorld(), options, rect, drawn.data(),
                           static_cast<std::size_t>(width) * channels, &error))
      << error;
  // Otherwise each byte is a palette index: index 5 takes palette bytes 15 to 17.
  if (channels == 3)
    return drawn;
  base::Palette palette;
  EXPECT_TRUE(RenderPaletteRgb(DemoWorld(), options, &palette, &error)) << error;
  std::vector<std::uint8_t> rgb(drawn.size() * 3);
  for (std::size_t i = 0; i < drawn.size(); ++i)
    std::memcpy(&rgb[3 * i], &palette[3 * drawn[i]], 3);
  return rgb;
}
