// A zoomable map of the world as a folder of static files that opens from
// disk with no server and no network: the page (index.html, its script and
// style, and Leaflet), and tiles of 256 x 256 pixels from the whole world in
// one (level 0, 1:128) to 1:1 (level 7, 96 x 96 tiles).
//
// By default the page draws its own tiles from level 4 on, in Web Workers,
// with this renderer built to WebAssembly (renderer.js) from a compressed pack
// of the game files the world is made of (world-pack.js); the far levels 0
// to 3 of the layer with roofs are pre-drawn as PNG under roofs/z/x/y.png,
// and those of a few common looks beside it (WebmapFarLooks).
// Prerendered, every level of the three layers is a PNG pyramid under
// LAYER/z/x/y.png. Empty, there are no tiles and no pack: a visitor chooses a
// game folder of their own, read in the browser alone.
//
// Each 2,048-pixel square of the world is drawn once at 1:1; every smaller
// scale is made from exact sums of those pixels, so a tile equals the
// renderer's own picture of its region at its scale.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/world.h"

namespace exporter {

constexpr int kWebmapTilePx = 256;
constexpr int kWebmapMaxLevel = 7;  // 1:1
constexpr int kWebmapLayerCount = 3;
constexpr int kWebmapFarLevel = 3;  // the highest level pre-drawn for a page that draws

// How the tiles of a level are made from the world drawn at 1:1.
enum class WebmapSource {
  kDrawn,      // the palette indices as drawn
  kBlockSums,  // sums of the pixels of one square the workers draw at once
  kLayerSums,  // sums of the whole layer, once all its squares are drawn
};

// The pyramid as data: each level's scale (world pixels along each side of a
// tile pixel), its tiles along each side of the world, and its source. Each
// level is made from the sums of the level after it, 2 x 2 pixels a pixel.
struct WebmapLevel {
  int scale;
  int tiles_across;
  WebmapSource source;
};
constexpr WebmapLevel kWebmapLevels[kWebmapMaxLevel + 1] = {
    {128, 1, WebmapSource::kLayerSums}, {64, 2, WebmapSource::kLayerSums},
    {32, 3, WebmapSource::kLayerSums},  {16, 6, WebmapSource::kLayerSums},
    {8, 12, WebmapSource::kBlockSums},  {4, 24, WebmapSource::kBlockSums},
    {2, 48, WebmapSource::kBlockSums},  {1, 96, WebmapSource::kDrawn},
};

// Where a tile is, below the map's folder, for this program and its page
// alike (the page is given the pattern): {layer} is the layer's name, {z} the
// level, {x} and {y} the tile's column and row.
constexpr const char* kWebmapTilePattern = "{layer}/{z}/{x}/{y}.png";
std::string WebmapTilePath(int layer, int level, int x, int y);
std::string WebmapTilePath(const std::string& layer_name, int level, int x, int y);

struct WebmapLayer {
  const char* name;   // its folder, and its word in the page's address
  const char* title;  // in the page's layer switch
  bool objects;       // false: the ground alone, as the viewer shows it
  int roof_lift;
};
extern const WebmapLayer kWebmapLayers[kWebmapLayerCount];

// A look whose far levels (0 to kWebmapFarLevel) a map that draws holds
// pre-drawn beside its own look's: the roofs' cut and the palette, with the
// map's objects. Its tiles are the renderer's picture at each level's scale.
struct WebmapFarLook {
  int roof_lift;
  int palette;
};
// The palettes of the day's cycle: daylight, dusk and dawn, night.
constexpr int kWebmapDayPalettes = 3;

// The looks a map that draws pre-draws beyond its own: each day's palette the
// world has, with every roof and cut at the storey's lift (the page's first
// cut), the map's own look left out.
std::vector<WebmapFarLook> WebmapFarLooks(const world::World& world, int own_palette);
// Its folder, the {layer} of its tiles' paths: "far-roofs-p1", "far-lift5-p0".
std::string WebmapFarLookName(const WebmapFarLook& look);

// The colour of the tiles' part beyond the world's edge (only the tiles of
// levels 0 and 1 reach past it) and of the page behind the map.
constexpr std::uint8_t kWebmapBackground[3] = {0x1c, 0x1f, 0x24};

// The file that marks a folder as a web map, so that writing one again may
// replace it: any other existing folder is refused.
constexpr const char* kWebmapMarker = ".vantrel-webmap";

// World pixels along each side of one tile pixel at a level: 128 at 0, 1 at 7.
inline int WebmapScale(int level) {
  return kWebmapLevels[level].scale;
}
// Tiles along each side of the world at a level: 1, 2, 3, 6, 12, 24, 48, 96.
inline int WebmapTilesAcross(int level) {
  return kWebmapLevels[level].tiles_across;
}

enum class WebmapKind {
  kDrawn,        // far levels pre-drawn, the rest drawn by the page
  kPrerendered,  // every tile of every layer pre-drawn
  kEmpty,        // no world: the visitor's own files
};

struct WebmapOptions {
  WebmapKind kind = WebmapKind::kDrawn;
  // The game's folder and how the world was loaded from it (its saved game,
  // patch folder and map): the page's pack holds the files it was made of.
  std::string game_dir;
  world::WorldLoadOptions load;
  bool game_objects = false;  // draw the world's game objects too (it must have them)
  int palette = 0;            // entry of the world's palettes
  int threads = 0;            // 0: one per core; at most 33 draw at once, each holding 5.7 MB
  std::string title;          // the page's title; "" for a plain one
  // Called as tiles are finished, from the worker threads one at a time.
  std::function<void(std::int64_t tiles_done, std::int64_t tiles_total)> progress;
  // Set from elsewhere (a signal handler) to stop early; nothing is left behind.
  const std::atomic<bool>* cancel = nullptr;
};

struct WebmapResult {
  std::int64_t tiles = 0;       // tile names in the pyramids
  std::int64_t tile_files = 0;  // distinct files among them (one-colour tiles share one)
  std::int64_t tile_bytes = 0;  // the size of those files
  std::int64_t page_bytes = 0;  // the page, its script and style, and Leaflet
};

// Writes the web map of world (unused when empty) into out_dir. It is built in a new folder beside
// out_dir and put in its place when complete, so out_dir is either the whole
// new map or what it was before. An out_dir that exists must be an empty
// folder or an earlier web map. Answers true, or false with a message in error
// (cancelled: "cancelled").
bool WriteWebmap(const world::World& world, const WebmapOptions& options,
                 const std::string& out_dir, WebmapResult* result, std::string* error);

// Whether this program carries the WebAssembly renderer that a page which
// draws (or an empty one) needs; without it only a prerendered map is made.
bool WebmapCanDraw();

// The number of tiles WriteWebmap writes for a kind of map, with far_looks
// looks of WebmapFarLooks (a map that draws).
std::int64_t WebmapTileCount(WebmapKind kind = WebmapKind::kPrerendered, std::size_t far_looks = 0);

}  // namespace exporter
