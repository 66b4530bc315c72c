// The tiles of the demo world's web map, as the command wrote them: every one
// there, decoding at its size, and equal to the renderer's own picture of its
// region at its scale (all of levels 0 to 3, a sample of the others); equal
// tiles one file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "base/png_writer.h"
#include "render/render.h"
#include "tests/export/png_decode.h"
#include "tests/export/webmap_demo.h"
#include "tests/support/temp_dir.h"

using base::PngColour;
using base::PngFormat;
using base::WritePngFile;
using exporter::kWebmapLayerCount;
using exporter::kWebmapLayers;
using exporter::kWebmapMaxLevel;
using exporter::kWebmapTilePx;
using exporter::WebmapFarLook;
using exporter::WebmapFarLookName;
using exporter::WebmapFarLooks;
using exporter::WebmapTileCount;
using exporter::WebmapTilesAcross;
using render::RenderOptions;
using render::RenderPaletteRgb;

namespace fs = std::filesystem;

namespace {

int Cores() {
  // hardware_concurrency may return 0 when the count is unknown; the maximum keeps at least one
  // thread.
  return std::max(1u, std::thread::hardware_concurrency());
}

TEST(WebmapDemo, EveryTileIsThereAndDecodesAtItsSizeInItsFormat) {
  struct Tile {
    int layer, level, x, y;
  };
  std::vector<Tile> tiles;
  for (int layer = 0; layer < kWebmapLayerCount; ++layer)
    for (int level = 0; level <= kWebmapMaxLevel; ++level) {
      const int across = WebmapTilesAcross(level);
      for (int x = 0; x < across; ++x) {
        // The column's folder is found from its row 0 tile. Comparing the number of entries
        // catches extra files, while a missing tile also shows up by name when it is decoded
        // below.
        const fs::path column = fs::path(TilePath(layer, level, x, 0)).parent_path();
        EXPECT_EQ(std::distance(fs::directory_iterator(column), fs::directory_iterator()), across)
            << column << " holds the column's tiles and nothing else";
        for (int y = 0; y < across; ++y)
          tiles.push_back({layer, level, x, y});
      }
    }
  // Checks the loops above against the exporter's own total, so that a wrong range cannot quietly
  // leave tiles out.
  ASSERT_EQ(static_cast<std::int64_t>(tiles.size()), WebmapTileCount());

  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::vector<std::string> problems;
  auto work = [&] {
    // Each thread claims the next index until the list runs out. The list no longer changes, so
    // reading it needs no lock.
    for (std::size_t i; (i = next.fetch_add(1)) < tiles.size();) {
      const Tile& t = tiles[i];
      const std::string path = TilePath(t.layer, t.level, t.x, t.y);
      DecodedPng png;
      std::string error;
      std::string problem;
      // The first fault found is the one reported, and the size and format are looked at only once
      // the file has decoded. In PNG, colour type 3 is paletted and 2 is RGB: the deepest level
      // stores palette indices, the others RGB.
      if (!DecodePngFile(path, &png, &error))
        problem = error;
      else if (png.width_px != kWebmapTilePx || png.height_px != kWebmapTilePx)
        problem = std::to_string(png.width_px) + " x " + std::to_string(png.height_px);
      else if (png.bit_depth != 8 || png.colour_type != (t.level == kWebmapMaxLevel ? 3 : 2))
        problem = "colour type " + std::to_string(png.colour_type);
      if (!problem.empty()) {
        // The list of problems is shared by the threads, so adding to it takes the lock; good
        // tiles never wait for it.
        std::lock_guard<std::mutex> lock(mutex);
        problems.push_back(path + ": " + problem);
      }
    }
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < Cores(); ++i)
    pool.emplace_back(work);
  work();
  for (std::thread& t : pool)
    t.join();
  // The message is built only when the check fails, so problems[0] is not read from an empty list.
  // With several threads, the first is the first recorded, not the lowest tile.
  EXPECT_TRUE(problems.empty()) << problems.size() << " bad tiles, the first " << problems[0];
}

// The tiles checked at a level: all of them up to level 3; from level 4 on
// the corners, tiles on both sides of a drawing block's edge, and a spread of
// others.
std::vector<std::pair<int, int>> CheckedTiles(int level) {
  const int across = WebmapTilesAcross(level);
  std::vector<std::pair<int, int>> tiles;
  if (level <= 3) {
    for (int y = 0; y < across; ++y)
      for (int x = 0; x < across; ++x)
        tiles.emplace_back(x, y);
    return tiles;
  }
  // Needs at least 12 tiles across, or block would be 0 and the list below would hold a tile at
  // -1.
  const int block = across / 12;  // tiles of this level in one 2,048-pixel block
  // With 96 tiles across, block is 8: (7, 8) lies just left of one block edge and just below
  // another, and (40, 39) just right of one and just above another.
  tiles = {{0, 0},
           {across - 1, across - 1},
           {across - 1, 0},
           {block - 1, block},
           {5 * block, 5 * block - 1}};
  // A fixed seed for each level picks the same tiles in every run, so a failure can be repeated.
  // The unsigned arithmetic wraps by definition.
  std::uint32_t seed = 12345u + static_cast<std::uint32_t>(level);
  for (int i = 0; i < 6; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are shifted out before
    // the remainder brings the value into 0 to across - 1. A tile picked twice is merely checked
    // twice.
    const int x = static_cast<int>((seed >> 8) % across);
    seed = seed * 1103515245u + 12345u;
    tiles.emplace_back(x, static_cast<int>((seed >> 8) % across));
  }
  return tiles;
}

TEST(WebmapDemo, TilesEqualTheRenderersPictureOfTheirRegionAtTheirScale) {
  base::Palette palette;
  std::string error;
  ASSERT_TRUE(RenderPaletteRgb(DemoWorld(), RenderOptions(), &palette, &error)) << error;
  for (int layer = 0; layer < kWebmapLayerCount; ++layer)
    for (int level = 0; level <= kWebmapMaxLevel; ++level)
      for (const auto& [x, y] : CheckedTiles(level)) {
        const std::string name = std::string(kWebmapLayers[layer].name) + " " +
                                 std::to_string(level) + "/" + std::to_string(x) + "/" +
                                 std::to_string(y);
        DecodedPng png;
        ASSERT_TRUE(DecodePngFile(TilePath(layer, level, x, y), &png, &error)) << name << error;
        // Tiles are checked one after another, so the cores are put to work inside each one.
        const std::vector<std::uint8_t> expected = ExpectedTile(layer, level, x, y, Cores());
        const int channels = level == kWebmapMaxLevel ? 1 : 3;
        if (channels == 1) {
          // The pixels compared below are indices here, and equal indices mean equal colours only
          // if the palettes match too.
          ASSERT_EQ(png.palette_rgb, std::vector<std::uint8_t>(palette.begin(), palette.end()))
              << name;
        }
        const std::string difference =
            FirstPixelDifference(png.pixels, expected, kWebmapTilePx, channels);
        if (!difference.empty()) {
          // On a mismatch the expected tile is saved for viewing beside the wrong one. FAIL leaves
          // the test, so a run saves at most one, and the fixed name means a later failure
          // overwrites it.
          PngFormat format;
          format.width_px = format.height_px = kWebmapTilePx;
          format.colour = channels == 1 ? PngColour::kPalette : PngColour::kRgb;
          format.palette_rgb = palette.data();
          const std::string keep = (fs::temp_directory_path() / "vantrel-webmap-expected.png");
          WritePngFile(keep, format, expected.data(), kWebmapTilePx * channels, &error);
          FAIL() << name << ": " << difference << " (expected tile in " << keep << ")";
        }
      }
}

// Tiles with the same pixels are one file, whatever their layer and level:
// the land the roofs' cut leaves as it was, the sea of every layer. Levels 0
// to 5, all of their tiles.
TEST(WebmapDemo, EqualTilesAreOneFile) {
  std::map<std::string, std::set<std::uintmax_t>> files_of;  // by the tile's bytes
  std::map<std::string, std::set<int>> layers_of;
  for (int layer = 0; layer < kWebmapLayerCount; ++layer)
    for (int level = 0; level <= 5; ++level)
      for (int x = 0; x < WebmapTilesAcross(level); ++x)
        for (int y = 0; y < WebmapTilesAcross(level); ++y) {
          const std::string path = TilePath(layer, level, x, y);
          struct stat file {};
          ASSERT_EQ(::stat(path.c_str(), &file), 0) << path;
          const std::string bytes = ReadFileBytes(path);
          files_of[bytes].insert(file.st_ino);
          layers_of[bytes].insert(layer);
        }
  int shared_across_layers = 0;
  for (const auto& [bytes, files] : files_of) {
    EXPECT_EQ(files.size(), 1u) << "tiles of " << bytes.size() << " equal bytes in " << files.size()
                                << " files";
    shared_across_layers += layers_of[bytes].size() > 1 && bytes.size() > 1000;
  }
  EXPECT_GT(shared_across_layers, 10) << "tiles of more than one colour shared by layers";
}

// The looks a map that draws pre-draws beside its own: the day's three
// palettes, with every roof and cut at lift 5, less the map's own look; a
// map in another palette still gets all six.
TEST(WebmapDemo, TheCommonLooksAreTheDaysPalettesWithAndWithoutRoofsLessTheMapsOwn) {
  const struct {
    int own_palette;
    std::vector<std::string> names;
  } cases[] = {
      {0, {"far-lift5-p0", "far-roofs-p1", "far-lift5-p1", "far-roofs-p2", "far-lift5-p2"}},
      {2, {"far-roofs-p0", "far-lift5-p0", "far-roofs-p1", "far-lift5-p1", "far-lift5-p2"}},
      {5,
       {"far-roofs-p0", "far-lift5-p0", "far-roofs-p1", "far-lift5-p1", "far-roofs-p2",
        "far-lift5-p2"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const WebmapFarLook& look : WebmapFarLooks(DemoWorld(), c.own_palette))
      names.push_back(WebmapFarLookName(look));
    EXPECT_EQ(names, c.names) << "own palette " << c.own_palette;
  }
}

}  // namespace
