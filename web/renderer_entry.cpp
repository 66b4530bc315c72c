// The entry points that the WebAssembly build of world/ and render/ exports
// to the web map's workers. A worker writes the game's files into the
// module's own file system, loads the world from there as the native tools
// load it from disk, and draws rectangles of it into RGBA for a canvas.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/render.h"
#include "world/world.h"

namespace {

std::unique_ptr<World> loaded;
std::string last_error;
std::vector<std::uint8_t> drawn;  // the renderer's own output, before RGBA

}  // namespace

extern "C" {

// Loads the game whose STATIC folder is under game_dir; with game_objects,
// also its start objects, or those of gamedat_dir when that is not "".
// Answers 1, or 0 with the reason in VantrelError().
EMSCRIPTEN_KEEPALIVE int VantrelLoad(const char* game_dir, int game_objects,
                                     const char* gamedat_dir) {
  WorldLoadOptions options;
  options.game_objects = game_objects != 0;
  options.gamedat_dir = gamedat_dir;
  auto world = std::make_unique<World>();
  loaded.reset();
  if (!LoadWorld(game_dir, options, world.get(), &last_error))
    return 0;
  loaded = std::move(world);
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* VantrelError() {
  return last_error.c_str();
}

EMSCRIPTEN_KEEPALIVE int VantrelPaletteCount() {
  return loaded ? static_cast<int>(loaded->palettes.size()) : 0;
}

EMSCRIPTEN_KEEPALIVE int VantrelHasGameObjects() {
  return loaded && loaded->has_game_objects ? 1 : 0;
}

// Draws the rectangle of width x height output pixels at (x, y) of the world
// at scale into rgba (4 bytes a pixel, opaque), with the options of
// vantrel-tool map. Answers 1, or 0 with the reason in VantrelError().
EMSCRIPTEN_KEEPALIVE int VantrelDraw(double x, double y, int width, int height, int scale,
                                     int objects, int game_objects, int roof_lift, int palette,
                                     std::uint8_t* rgba) {
  if (!loaded) {
    last_error = "no world is loaded";
    return 0;
  }
  RenderOptions options;
  options.scale = scale;
  options.objects = objects != 0;
  options.game_objects = game_objects != 0;
  options.roof_lift = roof_lift;
  options.palette = palette;
  RenderRect rect;
  rect.x = static_cast<std::int64_t>(x);
  rect.y = static_cast<std::int64_t>(y);
  rect.width = width;
  rect.height = height;
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    last_error = "a rectangle of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels cannot be drawn";
    return 0;
  }
  const int bytes = RenderPixelBytes(options);
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  drawn.resize(pixels * bytes);
  if (!RenderRegion(*loaded, options, rect, drawn.data(), static_cast<std::size_t>(width) * bytes,
                    &last_error))
    return 0;
  if (bytes == 1) {
    std::uint8_t rgb[768];
    if (!RenderPaletteRgb(*loaded, options, rgb, &last_error))
      return 0;
    for (std::size_t i = 0; i < pixels; ++i) {
      std::memcpy(rgba + 4 * i, rgb + 3 * drawn[i], 3);
      rgba[4 * i + 3] = 255;
    }
  } else {
    for (std::size_t i = 0; i < pixels; ++i) {
      std::memcpy(rgba + 4 * i, &drawn[3 * i], 3);
      rgba[4 * i + 3] = 255;
    }
  }
  return 1;
}

}  // extern "C"
