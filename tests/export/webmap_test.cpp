// The web map writer on a world of two colours: where it may write, what a
// failed or cancelled run leaves, one-colour tiles shared through hard links,
// and the mean colours of the small levels from exact sums.
#include "export/webmap.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "render/render.h"
#include "tests/export/png_decode.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_dir.h"

using base::kChunkPixels;
using base::kChunkTiles;
using base::kTilePixels;
using base::kWorldChunks;
using exporter::kWebmapBackground;
using exporter::kWebmapMarker;
using exporter::kWebmapMaxLevel;
using exporter::kWebmapTilePx;
using exporter::WebmapCanDraw;
using exporter::WebmapKind;
using exporter::WebmapOptions;
using exporter::WebmapResult;
using exporter::WebmapScale;
using exporter::WebmapTileCount;
using exporter::WebmapTilesAcross;
using exporter::WriteWebmap;
using render::RenderOptions;
using render::RenderPaletteRgb;
using world::ChunkPattern;
using world::GameWorld;
using world::LoadWorld;
using world::TileWord;
using world::World;

namespace fs = std::filesystem;

namespace {

// The two entries differ in all three channels: under the palette below sea is (20, 43, 10) and
// land (8, 55, 4), since 200 % 64 is 8. A wrong mix of the two thus shows in red, green and blue
// alike.
constexpr std::uint8_t kSea = 20, kLand = 200;
// The one tile of land: tile (3, 5) of the world's chunk (5, 3), at world
// pixel (664, 424).
constexpr int kLandColumn = 5, kLandRow = 3, kLandTileX = 3, kLandTileY = 5;
// 5 * 128 + 3 * 8 = 664, and for the row 3 * 128 + 5 * 8 = 424. Both are multiples of 8, so at any
// scale the map pixel over this corner either is wholly land or holds the whole tile, which the
// expected mean relies on.
constexpr int kLandX = kLandColumn * kChunkPixels + kLandTileX * kTilePixels;
constexpr int kLandY = kLandRow * kChunkPixels + kLandTileY * kTilePixels;

// Sea everywhere but one tile of land; palette entry c is (c, 63 - c, c / 2)
// in 6-bit steps.
void WriteTwoColourGame(const std::string& dir) {
  GameWorld world;
  // Shape 0 has two frames, so TileWord(0, 0) is sea and TileWord(0, 1) is land.
  SetShapeFrames(&world, 0, {PlainFrame(kSea), PlainFrame(kLand)});
  const int sea = AddChunkPattern(&world, FilledPattern(TileWord(0, 0)));
  ChunkPattern island = FilledPattern(TileWord(0, 0));
  // Tiles run row by row: 5 * 16 + 3 = 83.
  island[kLandTileY * kChunkTiles + kLandTileX] = TileWord(0, 1);
  const int land = AddChunkPattern(&world, island);
  for (int row = 0; row < kWorldChunks; ++row)
    for (int column = 0; column < kWorldChunks; ++column)
      SetMapChunk(&world, column, row, static_cast<std::uint16_t>(sea));
  // Must follow the loop, which sets this cell to sea as well.
  SetMapChunk(&world, kLandColumn, kLandRow, static_cast<std::uint16_t>(land));
  std::string palette;
  for (int c = 0; c < 256; ++c) {
    // Three bytes an entry, 768 in all. The % 64 keeps them within 6 bits, so entries 64 apart
    // have the same colour.
    palette += static_cast<char>(c % 64);
    palette += static_cast<char>(63 - c % 64);
    palette += static_cast<char>(c % 64 / 2);
  }
  world.palettes = {palette};
  // ASSERT_TRUE returns from this function alone: after a failed write SetUp still goes on to
  // LoadWorld.
  ASSERT_TRUE(WriteGame(dir, world));
}

class WebmapTest : public ::testing::Test {
 protected:
  // googletest makes a new fixture for each test, so a test has its own folder, game and World and
  // never meets another test's map.
  void SetUp() override {
    WriteTwoColourGame(temp_.File("game"));
    std::string error;
    ASSERT_TRUE(LoadWorld(temp_.File("game"), {}, &world_, &error)) << error;
  }

  // Writes the prerendered kind, with the counts going to result_. The flag behind cancel is
  // passed by pointer and has to outlive the call.
  bool Write(const std::string& out, std::string* error,
             const std::atomic<bool>* cancel = nullptr) {
    WebmapOptions options;
    options.kind = WebmapKind::kPrerendered;
    options.threads = 15;
    options.cancel = cancel;
    return WriteWebmap(world_, options, out, &result_, error);
  }

  // Names in the folder holding out, but for the game.
  std::set<std::string> Neighbours() const {
    std::set<std::string> names;
    // Looks one level deep and takes dot files too, so a working folder left beside the map shows
    // up as an extra name.
    for (const auto& entry : fs::directory_iterator(temp_.path()))
      if (entry.path().filename() != "game")
        names.insert(entry.path().filename().string());
    return names;
  }

  TempDir temp_;
  World world_;
  WebmapResult result_;
};

// Each case lets prepare set up what the user already has at out, then writes there. A refusal is
// known by a part of its message, and the user's own file must still read "mine" afterwards.
TEST_F(WebmapTest, WritesANewFolderAnEmptyOneOrAnEarlierMapAndRefusesAnyOther) {
  struct Case {
    const char* name;
    // A plain function pointer will do because none of the lambdas captures anything; the path
    // comes in as the argument.
    void (*prepare)(const std::string& out);
    bool written;
    const char* refusal;  // a part of it
  };
  const Case cases[] = {
      {"nothing there", [](const std::string&) {}, true, ""},
      {"an empty folder", [](const std::string& out) { fs::create_directory(out); }, true, ""},
      {"an earlier map",
       [](const std::string& out) {
         // An empty marker is enough: its presence, not its content, makes the folder an earlier
         // map.
         WriteFileBytes(out + "/" + kWebmapMarker, "");
         fs::create_directories(out + "/ground/7/95");
         WriteFileBytes(out + "/ground/7/95/95.png", "old");
       },
       true, ""},
      {"an earlier map and a tile past the world",
       [](const std::string& out) {
         WriteFileBytes(out + "/" + kWebmapMarker, "");
         fs::create_directories(out + "/ground/7/95");
         // Level 7 is 96 tiles across, numbered 0 to 95, so 96 names no tile, and the marker does
         // not excuse it.
         WriteFileBytes(out + "/ground/7/95/96.png", "old");
       },
       false, "holds ground/7/95/96.png, which is not part of a web map"},
      {"an earlier map and the user's notes",
       [](const std::string& out) {
         WriteFileBytes(out + "/" + kWebmapMarker, "");
         fs::create_directories(out + "/ground/7/95");
         // This tile is within the world, so notes.txt is the one thing left for the refusal to
         // name.
         WriteFileBytes(out + "/ground/7/95/0.png", "old");
         WriteFileBytes(out + "/notes.txt", "mine");
       },
       false, "holds notes.txt, which is not part of a web map; it is left as it is"},
      {"a folder of other files",
       [](const std::string& out) { WriteFileBytes(out + "/notes.txt", "mine"); }, false,
       "exists and is not a web map"},
      {"a file", [](const std::string& out) { WriteFileBytes(out, "mine"); }, false,
       "exists and is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = temp_.File("map");
    // Without this the map one case wrote would be the next case's earlier map. remove_all copes
    // with a file, a folder or nothing there.
    fs::remove_all(out);
    c.prepare(out);
    std::string error;
    ASSERT_EQ(Write(out, &error), c.written) << error;
    EXPECT_EQ(Neighbours(), std::set<std::string>{"map"}) << "nothing left beside it";
    if (c.written) {
      EXPECT_TRUE(fs::is_regular_file(out + "/index.html"));
      EXPECT_TRUE(fs::is_regular_file(out + "/" + kWebmapMarker));
      EXPECT_NE(ReadFileBytes(out + "/ground/7/95/95.png"), "old") << "the earlier map replaced";
      EXPECT_EQ(result_.tiles, WebmapTileCount());
    } else {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
      // True when out is the user's file itself or a folder with notes.txt. The refused map with
      // tile 96 is neither, so it has no "mine" to read back.
      if (!fs::is_directory(out) || fs::exists(out + "/notes.txt")) {
        EXPECT_EQ(ReadFileBytes(fs::is_directory(out) ? out + "/notes.txt" : out), "mine");
      }
    }
  }
}

// Two runs that fail for different reasons go over the same earlier map, and the checks at the end
// cover both: the old tile keeps its bytes and no second folder appears.
TEST_F(WebmapTest, ACancelledOrFailedRunLeavesTheEarlierMapAsItWas) {
  const std::string out = temp_.File("map");
  WriteFileBytes(out + "/" + kWebmapMarker, "");
  fs::create_directories(out + "/roofs/0/0");
  WriteFileBytes(out + "/roofs/0/0/0.png", "kept");

  std::string error;
  // Set before the run starts, so the outcome does not hang on timing between threads.
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(Write(out, &error, &cancel));
  EXPECT_EQ(error, "cancelled");

  WebmapOptions options;
  options.kind = WebmapKind::kPrerendered;
  options.palette = 7;  // the world has one palette
  EXPECT_FALSE(WriteWebmap(world_, options, out, &result_, &error));
  EXPECT_FALSE(error.empty());

  EXPECT_EQ(ReadFileBytes(out + "/roofs/0/0/0.png"), "kept");
  EXPECT_EQ(Neighbours(), std::set<std::string>{"map"});
}

// Device and inode together name one file on disk. Hard links share both, while copies with equal
// bytes do not, so a set of these counts files rather than names.
struct FileId {
  dev_t device;
  ino_t inode;
  // The device decides and the inode breaks ties, which gives the strict order std::set needs; two
  // ids are one to the set when neither is less.
  bool operator<(const FileId& o) const {
    return device != o.device ? device < o.device : inode < o.inode;
  }
};

FileId IdOf(const std::string& path) {
  struct stat s {};
  // EXPECT, because ASSERT cannot be used in a function that returns a value. As s starts zeroed,
  // a missing file gives the id (0, 0), which then counts as one more file.
  EXPECT_EQ(::stat(path.c_str(), &s), 0) << path;
  return {s.st_dev, s.st_ino};
}

// The tile of level, x, y of the roofs layer, decoded.
DecodedPng Tile(const std::string& out, int level, int x, int y) {
  DecodedPng png;
  std::string error;
  const std::string path = out + "/roofs/" + std::to_string(level) + "/" + std::to_string(x) + "/" +
                           std::to_string(y) + ".png";
  // A failed decode is reported but png is returned all the same, so callers assert the size
  // before they index the pixels.
  EXPECT_TRUE(DecodePngFile(path, &png, &error)) << path << ": " << error;
  return png;
}

// For each level the test finds the map pixel over the land, works out its colour from the palette
// and the areas, and compares it with the decoded tile. The sea tiles are compared by file
// identity instead, since equal pixels would not prove that they share a file.
TEST_F(WebmapTest, OneColourTilesShareOneFileTheLandIsItsRoundedMeanAndPastTheEdgeIsBackground) {
  const std::string out = temp_.File("map");
  std::string error;
  ASSERT_TRUE(Write(out, &error)) << error;

  base::Palette palette;
  ASSERT_TRUE(RenderPaletteRgb(world_, RenderOptions(), &palette, &error)) << error;
  std::set<FileId> sea_files;
  for (int level = 0; level <= kWebmapMaxLevel; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // The pixel of this level over the land, and the tile holding it.
    const int scale = WebmapScale(level);
    // Level 7 has scale 1: pixel (664, 424) lies in tile (2, 1), at (152, 168) within it. Level 0
    // has scale 128: pixel (5, 3) of tile (0, 0).
    const int x = kLandX / scale, y = kLandY / scale;
    const int tile_x = x / kWebmapTilePx, tile_y = y / kWebmapTilePx;
    const DecodedPng tile = Tile(out, level, tile_x, tile_y);
    ASSERT_EQ(tile.width_px, kWebmapTilePx);
    ASSERT_EQ(tile.height_px, kWebmapTilePx);
    // The deepest level holds palette indices, PNG colour type 3 at one byte a pixel. A mean need
    // not be a palette colour, so the levels above are RGB, type 2 at three bytes.
    const int channels = level == kWebmapMaxLevel ? 1 : 3;
    ASSERT_EQ(tile.colour_type, level == kWebmapMaxLevel ? 3 : 2);
    const std::size_t at =
        (static_cast<std::size_t>(y % kWebmapTilePx) * kWebmapTilePx + x % kWebmapTilePx) *
        channels;
    if (channels == 1) {
      EXPECT_EQ(tile.pixels[at], kLand);
    } else {
      // 8 x 8 pixels of land among scale x scale, or all land.
      const int all = scale * scale, land = std::min(all, kTilePixels * kTilePixels);
      for (int c = 0; c < 3; ++c) {
        const int sum = palette[3 * kLand + c] * land + palette[3 * kSea + c] * (all - land);
        // Adding all / 2 rounds to the nearest, halves up. At scale 16, 64 of 256 pixels are land:
        // values of 202 for land and 100 for sea would sum to 32128, which is 125.5 and becomes
        // 126.
        EXPECT_EQ(tile.pixels[at + c], (sum + all / 2) / all) << "channel " << c;
      }
    }
    // The other tiles are all sea, one file for each format.
    const int across = WebmapTilesAcross(level);
    for (int ty = 0; ty < across; ++ty)
      for (int tx = 0; tx < across; ++tx) {
        // Levels 0 and 1 add nothing: they are 1 and 2 tiles across, and without the last row and
        // column at most the land's own tile (0, 0) remains. Level 2 adds the first three.
        if ((tx == tile_x && ty == tile_y) || tx == across - 1 || ty == across - 1)
          continue;  // the last column and row may reach past the world's edge
        sea_files.insert(IdOf(out + "/noroofs/" + std::to_string(level) + "/" + std::to_string(tx) +
                              "/" + std::to_string(ty) + ".png"));
      }
  }
  EXPECT_EQ(sea_files.size(), 2u) << "one paletted and one RGB sea tile";
  EXPECT_LT(result_.tile_files, WebmapTileCount() / 100);

  // The tiles that reach past the world's edge are the background there.
  struct Case {
    int level, x, y;
    int world_width_px, world_height_px;  // of the tile
  };
  // The world's 24576 pixels shrink to 192 at level 0, less than a tile, and to 384 at level 1,
  // one tile of 256 and 128 pixels of the next.
  const Case cases[] = {
      {0, 0, 0, 192, 192}, {1, 1, 0, 128, 256}, {1, 0, 1, 256, 128}, {1, 1, 1, 128, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " tile " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    const DecodedPng tile = Tile(out, c.level, c.x, c.y);
    ASSERT_EQ(tile.width_px, kWebmapTilePx);
    ASSERT_EQ(tile.height_px, kWebmapTilePx);
    for (int y = 0; y < kWebmapTilePx; ++y)
      for (int x = 0; x < kWebmapTilePx; ++x) {
        const std::uint8_t* px =
            &tile.pixels[(static_cast<std::size_t>(y) * kWebmapTilePx + x) * 3];
        const bool inside = x < c.world_width_px && y < c.world_height_px;
        // Checks both ways: background outside the world and some other colour inside. ASSERT
        // stops at the first wrong pixel rather than reporting up to 65536 of them.
        ASSERT_EQ(std::equal(px, px + 3, kWebmapBackground), !inside) << x << "," << y;
      }
  }
}

}  // namespace

// A map that draws holds the far levels of its own look and of the common
// looks its world has (one palette here: cut at the storey's lift), the
// renderer and the world's pack; an empty one the page and the renderer
// alone. Each is written over the one before, far looks' folders included.
TEST_F(WebmapTest, EachKindHoldsItsTilesAndThePageItNeeds) {
  if (!WebmapCanDraw())
    GTEST_SKIP() << "built without the WebAssembly renderer";
  struct Case {
    WebmapKind kind;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The order matters, as out is not cleared in between: the prerendered map has to drop the drawn
  // one's renderer.js and world-pack.js, and the empty map has to drop roofs.
  const Case cases[] = {
      {WebmapKind::kDrawn,
       {"renderer.js", "world-pack.js", "roofs/3/5/5.png", "roofs/0/0/0.png",
        "far-lift5-p0/3/5/5.png", "far-lift5-p0/0/0/0.png"},
       {"roofs/4", "noroofs", "ground", "far-lift5-p0/4", "far-roofs-p0", "far-roofs-p1"}},
      {WebmapKind::kPrerendered,
       {"roofs/7/95/95.png", "noroofs/4/0/0.png", "ground/0/0/0.png"},
       {"renderer.js", "world-pack.js"}},
      {WebmapKind::kEmpty, {"renderer.js", "index.html"}, {"world-pack.js", "roofs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const std::string out = temp_.File("map");
    WebmapOptions options;
    options.kind = c.kind;
    options.game_dir = temp_.File("game");
    std::string error;
    ASSERT_TRUE(WriteWebmap(world_, options, out, &result_, &error)) << error;
    // The second argument counts the common looks. With one, a drawn map has 2 * 50 = 100 tiles:
    // 50 of its own look and 50 in far-lift5-p0.
    EXPECT_EQ(result_.tiles, WebmapTileCount(c.kind, c.kind == WebmapKind::kDrawn ? 1 : 0));
    for (const std::string& name : c.present)
      EXPECT_TRUE(fs::exists(out + "/" + name)) << name;
    for (const std::string& name : c.absent)
      EXPECT_FALSE(fs::exists(out + "/" + name)) << name;
  }
  // Levels 0 to 3 are 1, 2, 3 and 6 tiles across; at level 3, for example, 24576 / 16 = 1536
  // pixels make 6 tiles of 256.
  EXPECT_EQ(WebmapTileCount(WebmapKind::kDrawn), 1 + 4 + 9 + 36);
  EXPECT_EQ(WebmapTileCount(WebmapKind::kDrawn, 5), 6 * (1 + 4 + 9 + 36));
  EXPECT_EQ(WebmapTileCount(WebmapKind::kEmpty), 0);
}
