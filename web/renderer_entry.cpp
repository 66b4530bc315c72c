// The entry points that the WebAssembly build of world/ and render/ exports
// to the web map's workers. A worker writes the game's files into the
// module's own file system, loads the world from there as the native tools
// load it from disk, and draws rectangles of it: palette indices at 1:1
// (which the page colours, cycling the colours the game cycles), RGB scaled.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "render/render.h"
#include "world/world.h"

using render::kAllRoofs;
using render::RenderOptions;
using render::RenderPaletteRgb;
using render::RenderPixelBytes;
using render::RenderRect;
using render::RenderRegion;
using world::LoadWorld;
using world::World;
using world::WorldLoadOptions;

namespace {

std::unique_ptr<World> loaded;
std::string last_error;

RenderOptions Options(int scale, int objects, int game_objects, int roof_lift, int palette) {
  RenderOptions options;
  options.scale = scale;
  options.objects = objects != 0;
  options.game_objects = game_objects != 0;
  options.roof_lift = roof_lift;
  options.palette = palette;
  return options;
}

}  // namespace

extern "C" {

// Loads the game whose STATIC folder is under game_dir; with game_objects,
// also its start objects, or those of gamedat_dir when that is not "".
// Answers 1, or 0 with the reason in VantrelError().
EMSCRIPTEN_KEEPALIVE int VantrelLoad(const char* game_dir, int game_objects,
                                     const char* gamedat_dir) {
  WorldLoadOptions options;
  options.game_objects = game_objects != 0;
  options.save_path = gamedat_dir;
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
  return loaded ? static_cast<int>(loaded->palette_entries.size()) : 0;
}

EMSCRIPTEN_KEEPALIVE int VantrelHasGameObjects() {
  return loaded && loaded->has_game_objects ? 1 : 0;
}

// Draws the rectangle of width x height output pixels at (x, y) of the world
// at scale into out, with the options of vantrel-tool map: at 1:1 one
// palette index a pixel, else 3 bytes of RGB; animated objects in the frame
// they show tick steps of 100 ms into the animation, or when tick is
// negative in their stored frame, as map draws them. Answers 1, 2 when
// something drawn animates (to draw again as the animation runs), or 0 with
// the reason in VantrelError().
EMSCRIPTEN_KEEPALIVE int VantrelDraw(double x, double y, int width, int height, int scale,
                                     int objects, int game_objects, int roof_lift, int palette,
                                     int tick, std::uint8_t* out) {
  if (!loaded) {
    last_error = "no world is loaded";
    return 0;
  }
  // The page's numbers are doubles: one that is no whole number of pixels
  // within a wide bound around the world is refused, not converted.
  constexpr double kFarthest = 1e12;
  if (!(x >= -kFarthest && x <= kFarthest && y >= -kFarthest && y <= kFarthest) ||
      x != static_cast<double>(static_cast<std::int64_t>(x)) ||
      y != static_cast<double>(static_cast<std::int64_t>(y))) {
    last_error = "a rectangle must start at a whole pixel of the world";
    return 0;
  }
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    last_error = "a rectangle of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels cannot be drawn";
    return 0;
  }
  RenderOptions options = Options(scale, objects, game_objects, roof_lift, palette);
  options.tick = tick;
  RenderRect rect;
  rect.x = static_cast<std::int64_t>(x);
  rect.y = static_cast<std::int64_t>(y);
  rect.width = width;
  rect.height = height;
  const std::size_t stride = static_cast<std::size_t>(width) * RenderPixelBytes(options);
  bool animates = false;
  if (!RenderRegion(*loaded, options, rect, out, stride, &last_error, &animates))
    return 0;
  return animates ? 2 : 1;
}

// The 8-bit RGB of the world's palette entry palette into rgb (768 bytes), as
// the native exports colour their pictures. Answers 1, or 0 with the reason.
EMSCRIPTEN_KEEPALIVE int VantrelPaletteRgb(int palette, std::uint8_t* rgb) {
  if (!loaded) {
    last_error = "no world is loaded";
    return 0;
  }
  base::Palette colours;
  if (!RenderPaletteRgb(*loaded, Options(1, 1, 0, kAllRoofs, palette), &colours, &last_error))
    return 0;
  std::copy(colours.begin(), colours.end(), rgb);
  return 1;
}

}  // extern "C"
