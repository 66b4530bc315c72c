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

#include "base/world_geometry.h"
#include "render/render.h"
#include "render/render_order.h"
#include "render/view_first.h"
#include "world/world.h"

using render::FrontToBack;
using render::RenderOptions;
using render::RenderPaletteRgb;
using render::RenderPixelBytes;
using render::RenderRect;
using render::RenderRegion;
using render::Sprite;
using world::LoadWorld;
using world::World;
using world::WorldLoadOptions;
using world::WorldObject;

namespace {

// What the page asks to be drawn, as its worker writes it into the module's
// memory: one 32-bit integer a field, in the order kDrawRequestFields names
// them for the page. A rectangle of width x height output pixels at (x, y)
// of the world at scale, with the options of vantrel-tool map; animated
// objects in the frame they show tick steps of 100 ms into the animation,
// or when tick is negative in their stored frame, as map draws them; with
// people, the people VantrelSetPeople placed, among the objects.
struct DrawRequest {
  std::int32_t x, y, width, height, scale, objects, game_objects, roof_lift, palette, tick, people;
};
constexpr const char* kDrawRequestFields =
    "x,y,width,height,scale,objects,gameObjects,roofLift,palette,tick,people";
static_assert(sizeof(DrawRequest) == 11 * sizeof(std::int32_t), "a 32-bit integer a field");

// The largest rectangle drawn at once, along each side.
constexpr int kMostPixelsAcross = 4096;

std::unique_ptr<World> loaded;
// The superchunks whose objects loaded holds, by number; empty: the whole world.
std::vector<bool> superchunks_read;
std::string last_error;
std::vector<std::uint8_t> drawn;  // the last drawing's pixels
render::PeopleByChunk people;     // those VantrelSetPeople placed

RenderOptions OptionsOf(const DrawRequest& request) {
  RenderOptions options;
  options.scale = request.scale;
  options.objects = request.objects != 0;
  options.game_objects = request.game_objects != 0;
  options.roof_lift = request.roof_lift;
  options.palette = request.palette;
  options.tick = request.tick;
  options.people = request.people != 0 && options.objects ? &people : nullptr;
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

// The people drawings with people draw: count of them at places, 6 ints each
// as the answers' VantrelPeoplePlaces writes them (index, x, y, lift, shape,
// frame). One whose shape, frame or place the world lacks is left out.
// Answers how many are drawn.
EMSCRIPTEN_KEEPALIVE int VantrelSetPeople(const std::int32_t* places, int count) {
  std::vector<WorldObject> placed;
  for (int n = 0; loaded && n < count; ++n) {
    const std::int32_t* at = places + static_cast<std::size_t>(n) * 6;
    WorldObject person;
    if (render::PlaceObject(*loaded, loaded->shape_info, at[4], at[5], at[1], at[2], at[3],
                            &person))
      placed.push_back(person);
  }
  const int drawn_count = static_cast<int>(placed.size());
  render::SortPeopleByChunk(std::move(placed), &people);
  return drawn_count;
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

// The terrain objects (those of the chunks' own patterns, such as trees)
// drawn at world pixel (px, py) with objects from roof_lift up left out,
// front to back in the renderer's order: "[[shape, frame, tx, ty, lift], ...]",
// at most 16. The answers hold only the fixed and the game's objects and the
// people: the page hands these to their VantrelPick, which orders them all.
EMSCRIPTEN_KEEPALIVE const char* VantrelPickTerrain(int px, int py, int roof_lift) {
  static std::string answer;
  answer = "[";
  if (!loaded || px < 0 || py < 0 || px >= base::kWorldPixels || py >= base::kWorldPixels)
    return (answer += "]").c_str();
  const World& world = *loaded;
  // A picture lies up and left of its place, by at most the farthest reach
  // and the highest lift's shift.
  const int reach_x = world.max_reach_left_px + 15 * world::kLiftPixels;
  const int reach_y = world.max_reach_up_px + 15 * world::kLiftPixels;
  std::vector<Sprite> sprites;
  std::vector<WorldObject> hits;
  const int chunk_px = base::kChunkTiles * 8;
  for (int cy = std::max(0, (py - world.max_reach_down_px) / chunk_px - 1);
       cy <= std::min(base::kWorldChunks - 1, (py + reach_y) / chunk_px + 1); ++cy) {
    for (int cx = std::max(0, (px - world.max_reach_right_px) / chunk_px - 1);
         cx <= std::min(base::kWorldChunks - 1, (px + reach_x) / chunk_px + 1); ++cx) {
      // The chunk's own pattern's objects, in world tiles.
      const std::size_t chunk = static_cast<std::size_t>(cy) * base::kWorldChunks + cx;
      if (chunk >= world.map.size() || world.map[chunk] >= world.pattern_objects.size())
        continue;
      for (WorldObject o : world.pattern_objects[world.map[chunk]]) {
        o.tx = static_cast<std::uint16_t>(o.tx + cx * base::kChunkTiles);
        o.ty = static_cast<std::uint16_t>(o.ty + cy * base::kChunkTiles);
        Sprite s;
        if (o.shape_class == world::kHiddenShapeClass || o.lift >= roof_lift ||
            !render::ObjectSpriteAt(world, o, px, py, &s))
          continue;
        s.id = sprites.size();
        sprites.push_back(s);
        hits.push_back(o);
      }
    }
  }
  const std::vector<std::size_t> order = FrontToBack(sprites, 16);
  for (std::size_t n = 0; n < order.size(); ++n) {
    const WorldObject& o = hits[order[n]];
    answer += std::string(n > 0 ? "," : "") + "[" + std::to_string(o.shape) + "," +
              std::to_string(o.frame) + "," + std::to_string(o.tx) + "," + std::to_string(o.ty) +
              "," + std::to_string(o.lift) + "]";
  }
  return (answer += "]").c_str();
}

// The ground tile of world tile (tx, ty): "[shape, frame]", or "null" where
// the chunk's cell holds an object (a terrain object, which
// VantrelPickTerrain answers) or nothing the world can draw.
EMSCRIPTEN_KEEPALIVE const char* VantrelGroundAt(int tx, int ty) {
  static std::string answer;
  answer = "null";
  if (!loaded || tx < 0 || ty < 0 || tx >= base::kWorldTiles || ty >= base::kWorldTiles)
    return answer.c_str();
  const World& world = *loaded;
  const std::size_t chunk = static_cast<std::size_t>(ty / base::kChunkTiles) * base::kWorldChunks +
                            tx / base::kChunkTiles;
  if (chunk >= world.map.size() || world.map[chunk] >= world.patterns.size())
    return answer.c_str();
  const world::ChunkTile& cell =
      world.patterns[world.map[chunk]]
                    [static_cast<std::size_t>(ty % base::kChunkTiles) * base::kChunkTiles +
                     tx % base::kChunkTiles];
  if (cell.shape >= world.shapes.size() || world.shapes[cell.shape].encoded ||
      cell.frame >= world.shapes[cell.shape].frames.size())
    return answer.c_str();
  answer = "[" + std::to_string(cell.shape) + "," + std::to_string(cell.frame) + "]";
  return answer.c_str();
}

}  // extern "C"
