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
#include <vector>

#include "render/render.h"
#include "render/view_first.h"
#include "world/world.h"

using render::RenderOptions;
using render::RenderPaletteRgb;
using render::RenderPixelBytes;
using render::RenderRect;
using render::RenderRegion;
using world::LoadWorld;
using world::World;
using world::WorldLoadOptions;

namespace {

// What the page asks to be drawn, as its worker writes it into the module's
// memory: one 32-bit integer a field, in the order kDrawRequestFields names
// them for the page. A rectangle of width x height output pixels at (x, y)
// of the world at scale, with the options of vantrel-tool map; animated
// objects in the frame they show tick steps of 100 ms into the animation,
// or when tick is negative in their stored frame, as map draws them.
struct DrawRequest {
  std::int32_t x, y, width, height, scale, objects, game_objects, roof_lift, palette, tick;
};
constexpr const char* kDrawRequestFields =
    "x,y,width,height,scale,objects,gameObjects,roofLift,palette,tick";
static_assert(sizeof(DrawRequest) == 10 * sizeof(std::int32_t), "a 32-bit integer a field");

// The largest rectangle drawn at once, along each side.
constexpr int kMostPixelsAcross = 4096;

std::unique_ptr<World> loaded;
// The superchunks whose objects loaded holds, by number; empty: the whole world.
std::vector<bool> superchunks_read;
std::string last_error;
std::vector<std::uint8_t> drawn;  // the last drawing's pixels

RenderOptions OptionsOf(const DrawRequest& request) {
  RenderOptions options;
  options.scale = request.scale;
  options.objects = request.objects != 0;
  options.game_objects = request.game_objects != 0;
  options.roof_lift = request.roof_lift;
  options.palette = request.palette;
  options.tick = request.tick;
  return options;
}

bool Load(const char* game_dir, int game_objects, const char* gamedat_dir,
          std::vector<bool> superchunks) {
  WorldLoadOptions options;
  options.game_objects = game_objects != 0;
  options.save_path = gamedat_dir;
  options.superchunks = superchunks;
  auto world = std::make_unique<World>();
  loaded.reset();
  superchunks_read.clear();
  if (!LoadWorld(game_dir, options, world.get(), &last_error))
    return false;
  loaded = std::move(world);
  superchunks_read = std::move(superchunks);
  return true;
}

}  // namespace

extern "C" {

// Loads the game whose STATIC folder is under game_dir; with game_objects,
// also its start objects, or those of gamedat_dir when that is not "".
// Answers 1, or 0 with the reason in VantrelError().
EMSCRIPTEN_KEEPALIVE int VantrelLoad(const char* game_dir, int game_objects,
                                     const char* gamedat_dir) {
  return Load(game_dir, game_objects, gamedat_dir, {}) ? 1 : 0;
}

// As VantrelLoad, but only what a view of width x height world pixels at
// (x, y) needs first: the objects of its superchunks and of those around
// them (VantrelCovers tells what can be drawn from it; VantrelLoad then
// reads the whole world).
EMSCRIPTEN_KEEPALIVE int VantrelLoadView(const char* game_dir, int game_objects,
                                         const char* gamedat_dir, int x, int y, int width,
                                         int height) {
  return Load(game_dir, game_objects, gamedat_dir, render::SuperchunksAround({x, y, width, height}))
             ? 1
             : 0;
}

// Whether the world loaded draws what request asks exactly as the whole
// world would: 1, or 0 (then VantrelLoad first).
EMSCRIPTEN_KEEPALIVE int VantrelCovers(const DrawRequest* request) {
  if (!loaded || request->scale < 1 || request->scale > base::kWorldPixels || request->width < 1 ||
      request->height < 1 || request->width > kMostPixelsAcross ||
      request->height > kMostPixelsAcross)
    return 0;
  const std::int64_t scale = request->scale;
  const RenderRect rect{request->x * scale, request->y * scale, request->width * request->scale,
                        request->height * request->scale};
  return render::PartDrawsExactly(*loaded, superchunks_read, rect) ? 1 : 0;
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

// The names of DrawRequest's fields, in order, separated by commas.
EMSCRIPTEN_KEEPALIVE const char* VantrelDrawRequestFields() {
  return kDrawRequestFields;
}

// Draws what request asks into the module's own buffer (VantrelDrawnPixels,
// VantrelDrawnBytes): at 1:1 one palette index a pixel, else 3 bytes of RGB.
// Answers 1, 2 when something drawn animates (to draw again as the animation
// runs), or 0 with the reason in VantrelError().
EMSCRIPTEN_KEEPALIVE int VantrelDraw(const DrawRequest* request) {
  if (!loaded) {
    last_error = "no world is loaded";
    return 0;
  }
  if (request->width < 1 || request->height < 1 || request->width > kMostPixelsAcross ||
      request->height > kMostPixelsAcross) {
    last_error = "a rectangle of " + std::to_string(request->width) + " x " +
                 std::to_string(request->height) + " pixels cannot be drawn";
    return 0;
  }
  const RenderOptions options = OptionsOf(*request);
  const RenderRect rect{request->x, request->y, request->width, request->height};
  const std::size_t stride = static_cast<std::size_t>(request->width) * RenderPixelBytes(options);
  drawn.resize(stride * static_cast<std::size_t>(request->height));
  bool animates = false;
  if (!RenderRegion(*loaded, options, rect, drawn.data(), stride, &last_error, &animates))
    return 0;
  return animates ? 2 : 1;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* VantrelDrawnPixels() {
  return drawn.data();
}

EMSCRIPTEN_KEEPALIVE int VantrelDrawnBytes() {
  return static_cast<int>(drawn.size());
}

// The 8-bit RGB of the world's palette entry palette into rgb (768 bytes), as
// the native exports colour their pictures. Answers 1, or 0 with the reason.
EMSCRIPTEN_KEEPALIVE int VantrelPaletteRgb(int palette, std::uint8_t* rgb) {
  if (!loaded) {
    last_error = "no world is loaded";
    return 0;
  }
  RenderOptions options;
  options.palette = palette;
  base::Palette colours;
  if (!RenderPaletteRgb(*loaded, options, &colours, &last_error))
    return 0;
  std::copy(colours.begin(), colours.end(), rgb);
  return 1;
}

}  // extern "C"
