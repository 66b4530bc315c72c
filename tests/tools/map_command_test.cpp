// vantrel-tool map run as a user runs it, its pictures decoded by libpng and
// checked by pngcheck against the renderer's own: regions, superchunks,
// chunks, wrapping, every scale, the grid, the layers; quadrants against the
// whole; the whole world; usage errors and failures; kills, a full disk and
// the progress bar (webmap's too, the same bar).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "export/map_export.h"
#include "tests/export/png_decode.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/map_fixture.h"
#include "world/writers/game_writers.h"

using base::kWorldPixels;
using render::kAllRoofs;
using render::RenderOptions;
using render::RenderRect;
using render::RenderRegion;
using world::ChunkPattern;
using world::GameLayout;
using world::GameObjectFileBytes;
using world::GameObjectRecord;
using world::GameWorld;
using world::GroundShapeRecord;
using world::LoadWorld;
using world::ObjectShapeRecord;
using world::ShapeFrame;
using world::TileWord;
using world::World;
using world::WorldLoadOptions;
using world::WriteGameDirectory;

namespace {

// Gives the sorted names of what lies in the working directory, folders and links included,
// without going into folders. The tests make a TempDir first and then use relative names, so
// comparing with an exact set shows both that the picture is there and that no temporary file
// stayed behind. The set is a copy, so a caller may delete the files while walking through it.
std::set<std::string> FilesHere() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(MapCommand, ExportsAreTheRenderersPictures) {
  struct Case {
    const char* arguments;  // after GAME_DIR -o OUT.png
    RenderRect rect;
    int scale;
    bool objects, grid;
    int roof_lift, palette;
  };
  const Case cases[] = {
      {"--region 100,200,37,29", {800, 1600, 296, 232}, 1, true, false, kAllRoofs, 0},
      {"--superchunk 0x1d", {10240, 4096, 2048, 2048}, 1, true, false, kAllRoofs, 0},
      {"--chunk 191,0", {24448, 0, 128, 128}, 1, true, false, kAllRoofs, 0},
      {"--region 3000,3050,150,40", {24000, 24400, 1200, 320}, 1, true, false, kAllRoofs, 0},
      {"--region 1000,1001,64,48 --scale 2", {4000, 4004, 256, 192}, 2, true, false, kAllRoofs, 0},
      {"--region 17,33,100,90 --scale 4", {34, 66, 200, 180}, 4, true, false, kAllRoofs, 0},
      {"--chunk 5,6 --scale 8", {80, 96, 16, 16}, 8, true, false, kAllRoofs, 0},
      {"--superchunk 13 --scale 16", {128, 128, 128, 128}, 16, true, false, kAllRoofs, 0},
      {"--region 2800,2900,600,500 --scale 32",
       {700, 725, 150, 125},
       32,
       true,
       false,
       kAllRoofs,
       0},
      {"--region 3000,3000,200,200 --scale 64", {375, 375, 25, 25}, 64, true, false, kAllRoofs, 0},
      {"--region 2900,2900,600,700 --scale 96", {241, 241, 51, 59}, 96, true, false, kAllRoofs, 0},
      // Tile edges inside an output pixel take the whole pixel.
      {"--region 5,7,100,50 --scale 96", {0, 0, 9, 5}, 96, true, false, kAllRoofs, 0},
      {"--region 250,250,40,30 --grid", {2000, 2000, 320, 240}, 1, true, true, kAllRoofs, 0},
      {"--superchunk 0 --scale 4 --grid", {0, 0, 512, 512}, 4, true, true, kAllRoofs, 0},
      {"--region 3060,500,50,40 --scale 2 --grid",
       {12240, 2000, 200, 160},
       2,
       true,
       true,
       kAllRoofs,
       0},
      {"--region 500,500,50,40 --ground-only",
       {4000, 4000, 400, 320},
       1,
       false,
       false,
       kAllRoofs,
       0},
      {"--region 500,500,50,40 --roofs 5", {4000, 4000, 400, 320}, 1, true, false, 5, 0},
      {"--region 500,500,20,20 --palette 1", {4000, 4000, 160, 160}, 1, true, false, kAllRoofs, 1},
      {"--region 500,500,20,20 --palette 1 --scale 2",
       {2000, 2000, 80, 80},
       2,
       true,
       false,
       kAllRoofs,
       1},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const ProgramRun run = RunMap(DemoGameDir() + " -o out.png --quiet " + c.arguments);
    ASSERT_TRUE(run.exited && run.status == 0) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.out + run.err, "") << c.arguments;
    RenderOptions options;
    options.game_objects = true;  // the demo world's INITGAME.DAT has them: drawn by default
    options.scale = c.scale;
    options.objects = c.objects;
    options.grid = c.grid;
    options.roof_lift = c.roof_lift;
    options.palette = c.palette;
    ExpectExportOf("out.png", options, c.rect, c.arguments);
  }
  EXPECT_EQ(FilesHere(), std::set<std::string>{"out.png"});
}

// Four quadrants of a region that wraps both edges, exported one by one at
// 1:2, put together are the export of the whole region.
TEST(MapCommand, FourQuadrantsMakeTheWhole) {
  TempDir dir;
  // West before east, north before south, the order in which they are joined below. The east half
  // starts at 2944 + 192 - 3072 = 64, and the south half at 2900 + 160 = 3060, so it crosses the
  // south edge itself.
  const char* parts[4] = {"2944,2900,192,160", "64,2900,192,160", "2944,3060,192,160",
                          "64,3060,192,160"};
  DecodedPng quadrants[4];
  std::string error;
  for (int q = 0; q < 4; ++q) {
    const ProgramRun run =
        RunMap(DemoGameDir() + " -o q.png --quiet --scale 2 --grid --region " + parts[q]);
    ASSERT_TRUE(run.exited && run.status == 0) << parts[q] << ": " << run.err;
    EXPECT_EQ(PngCheckProblems("q.png"), "") << parts[q];
    ASSERT_TRUE(DecodePngFile("q.png", &quadrants[q], &error)) << error;
    // 192 tiles * 8 / 2 = 768 pixels across and 160 * 8 / 2 = 640 down. The join below indexes the
    // pixels by these numbers and would read past the end of a smaller picture.
    ASSERT_EQ(quadrants[q].width_px, 768) << parts[q];
    ASSERT_EQ(quadrants[q].height_px, 640) << parts[q];
  }
  const ProgramRun run =
      RunMap(DemoGameDir() + " -o whole.png --quiet --scale 2 --grid --region 2944,2900,384,320");
  ASSERT_TRUE(run.exited && run.status == 0) << run.err;
  DecodedPng whole;
  ASSERT_TRUE(DecodePngFile("whole.png", &whole, &error)) << error;
  ASSERT_EQ(whole.width_px, 1536);
  ASSERT_EQ(whole.height_px, 1280);
  std::vector<std::uint8_t> joined;
  // The parts cannot simply be appended, since one row of the whole runs through two of them: for
  // each y come 768 pixels of the west part, then 768 of the east part, at 3 bytes each. With half
  // 1 and side 0 the source is quadrants[2], the south-west part.
  for (int half = 0; half < 2; ++half) {
    for (int y = 0; y < 640; ++y) {
      for (int side = 0; side < 2; ++side) {
        const std::vector<std::uint8_t>& p = quadrants[2 * half + side].pixels;
        joined.insert(joined.end(), p.begin() + y * 768 * 3, p.begin() + (y + 1) * 768 * 3);
      }
    }
  }
  EXPECT_EQ(FirstPixelDifference(whole.pixels, joined, 1536, 3), "");
}

// The whole demo world at 1:1 with every layer: one valid 24,576 x 24,576
// picture; a band of rows in every superchunk row, each at another offset
// from the strips and chunks, is compared with the renderer's.
TEST(MapCommand, TheWholeWorldIsOneValidPicture) {
  TempDir dir;
  const ProgramRun run = RunMap(DemoGameDir() + " -o world.png --grid");
  ASSERT_TRUE(run.exited && run.status == 0) << run.err;
  double megabytes = 0, seconds = 0;
  char end[8] = "";
  EXPECT_EQ(
      std::sscanf(run.out.c_str(), "Wrote world.png: 24576 x 24576 pixels, %lf MB in %lf s%7s",
                  &megabytes, &seconds, end),
      3)
      << run.out;
  EXPECT_EQ(std::string(end), ".") << run.out;
  EXPECT_GT(megabytes, 1.0) << run.out;
  EXPECT_EQ(run.err, "") << "no progress bar without a terminal";
  EXPECT_EQ(PngCheckProblems("world.png"), "");

  RenderOptions options;
  options.grid = true;
  options.game_objects = true;
  constexpr int kBandRows = 48;
  std::vector<std::uint8_t> band;
  int band_top = -1, compared = 0;
  std::string mismatch;
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePngRows(
      "world.png", &png,
      [&](int y, const std::uint8_t* row) {
        const int superchunk_row = y / 2048;
        const int top = superchunk_row * 2048 + (superchunk_row * 173) % (2048 - kBandRows);
        if (y < top || y >= top + kBandRows || !mismatch.empty())
          return;
        if (band_top != top) {
          band = Rendered(options, {0, top, kWorldPixels, kBandRows});
          band_top = top;
        }
        const std::uint8_t* expected =
            band.data() + static_cast<std::size_t>(y - top) * kWorldPixels;
        for (int x = 0; x < kWorldPixels; ++x) {
          if (row[x] != expected[x]) {
            mismatch = std::to_string(x) + "," + std::to_string(y) + ": got " +
                       std::to_string(row[x]) + ", expected " + std::to_string(expected[x]);
            return;
          }
        }
        ++compared;
      },
      &error))
      << error;
  EXPECT_EQ(png.width_px, kWorldPixels);
  EXPECT_EQ(png.height_px, kWorldPixels);
  EXPECT_EQ(png.colour_type, 3);
  EXPECT_EQ(mismatch, "");
  EXPECT_EQ(compared, 12 * kBandRows);
}

// A small game with every layer of objects: ground, one object shape, fixed
// objects (one at lift 6), start objects in INITGAME.DAT (a Flex, or in
// Exult's layout a ZIP archive) and other objects in a saved game's GAMEDAT
// folder.
void WriteObjectGame(const std::string& dir, GameLayout layout) {
  GameWorld game;
  std::array<std::uint8_t, 64> ground{};
  for (int i = 0; i < 64; ++i)
    ground[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(16 + i % 5 + i / 13);
  game.shapes.assign(151, "");
  game.shapes[0] = GroundShapeRecord({ground});
  ShapeFrame frame;
  frame.width_px = 20;
  frame.height_px = 28;
  frame.hot_x = 19;
  frame.hot_y = 27;
  for (int y = 0; y < frame.height_px; ++y)
    for (int x = 0; x < frame.width_px; ++x)
      frame.pixels.push_back(static_cast<std::uint8_t>((x + y) % 9 == 0 ? 0 : 100 + (x * y) % 50));
  game.shapes[150] = ObjectShapeRecord({frame});
  game.chunks.push_back(ChunkPattern{});
  for (std::uint16_t& word : game.chunks[0])
    word = TileWord(0, 0);
  std::string palette;
  for (int i = 0; i < 768; ++i)
    palette.push_back(static_cast<char>((i * 7) % 64));
  game.palettes = {palette};
  game.shape_info.resize(151);
  game.shape_info[150].x_tiles = 2;
  game.shape_info[150].y_tiles = 3;
  game.shape_info[150].height_lifts = 2;
  game.fixed_objects.resize(144);
  game.fixed_objects[0] = {{0, 5, 5, 0, 150, 0}, {1, 3, 9, 6, 150, 0}, {17, 8, 2, 1, 150, 0}};
  game.game_objects.resize(144);
  GameObjectRecord start;
  start.x = 12;
  start.y = 20;
  start.shape = 150;
  game.game_objects[0] = {start};
  ASSERT_TRUE(WriteGameDirectory(dir, game, layout));
  std::filesystem::create_directory(dir + "/gamedat");
  GameObjectRecord saved = start;
  saved.x = 40;
  saved.y = 7;
  saved.lift = 2;
  WriteFileBytes(dir + "/gamedat/u7ireg00", GameObjectFileBytes({saved}));
}

// The game's objects, drawn by default wherever the world has them (its
// INITGAME.DAT in STATIC or in the patch folder, a Flex or a ZIP, or a saved
// game), left out with --fixed-only, and the roofs: each export is the
// renderer's picture of the world loaded the same way, told silently.
TEST(MapCommand, GameObjectsWhereTheWorldHasThemAndRoofsAreTheRenderersToo) {
  TempDir dir;
  WriteObjectGame("game", GameLayout::kOriginal);
  WriteObjectGame("zip", GameLayout::kExult);
  WriteObjectGame("patched", GameLayout::kOriginal);
  std::filesystem::create_directory("patched/patch");
  std::filesystem::rename("patched/STATIC/INITGAME.DAT", "patched/patch/INITGAME.DAT");
  WriteObjectGame("fixed", GameLayout::kOriginal);
  std::filesystem::remove("fixed/STATIC/INITGAME.DAT");
  struct Case {
    const char* arguments;  // around GAME_DIR
    const char* game_dir;
    bool game_objects;
    const char* gamedat;
    int roof_lift;
  };
  const Case cases[] = {
      {"game", "game", true, "", kAllRoofs},
      {"game --fixed-only", "game", false, "", kAllRoofs},
      {"game --game-objects", "game", true, "", kAllRoofs},
      {"game --game-objects game/gamedat", "game", true, "game/gamedat", kAllRoofs},
      {"--game-objects=game/gamedat game", "game", true, "game/gamedat", kAllRoofs},
      {"--game-objects game", "game", true, "", kAllRoofs},
      {"game --roofs 5", "game", true, "", 5},
      {"--fixed-only game --roofs 5", "game", false, "", 5},
      {"game --roofs all", "game", true, "", kAllRoofs},
      {"zip", "zip", true, "", kAllRoofs},
      {"patched", "patched", true, "", kAllRoofs},
      // No INITGAME.DAT: the fixed objects, with no complaint.
      {"fixed", "fixed", false, "", kAllRoofs},
      {"fixed --game-objects", "fixed", false, "", kAllRoofs},
      {"fixed --game-objects fixed/gamedat", "fixed", true, "fixed/gamedat", kAllRoofs},
  };
  std::set<std::vector<std::uint8_t>> pictures;
  const RenderRect rect = {0, 0, 512, 320};
  for (const Case& c : cases) {
    const ProgramRun run = RunMap(std::string(c.arguments) + " -o out.png --region 0,0,64,40");
    ASSERT_TRUE(run.exited && run.status == 0) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.arguments;
    WorldLoadOptions load;
    load.game_objects = c.game_objects;
    load.save_path = c.gamedat;
    World world;
    std::string error;
    ASSERT_TRUE(LoadWorld(c.game_dir, load, &world, &error)) << error;
    EXPECT_EQ(world.has_game_objects, c.game_objects) << c.arguments;
    RenderOptions options;
    options.game_objects = c.game_objects;
    options.roof_lift = c.roof_lift;
    std::vector<std::uint8_t> expected(512 * 320);
    ASSERT_TRUE(RenderRegion(world, options, rect, expected.data(), 512, &error)) << error;
    EXPECT_EQ(PngCheckProblems("out.png"), "") << c.arguments;
    DecodedPng png;
    ASSERT_TRUE(DecodePngFile("out.png", &png, &error)) << c.arguments << ": " << error;
    EXPECT_EQ(FirstPixelDifference(png.pixels, expected, 512, 1), "") << c.arguments;
    pictures.insert(png.pixels);
  }
  // The fixed objects alone, with the start objects, with the saved ones,
  // and under the roofs with and without the start objects.
  EXPECT_EQ(pictures.size(), 5u);
}

// With --people, the people stand among the objects where their day has them
// at the hour, as the page draws them: Marta, at her counter at noon and in
// bed at midnight, hidden under her shop's roof until the roofs are cut; the
// guard on the square.
TEST(MapCommand, PeopleAtAnHourStandAmongTheObjects) {
  TempDir dir;
  const auto draw = [](const std::string& region, const std::string& more) {
    const ProgramRun run =
        RunMap(DemoGameDir() + " -o out.png --quiet --region " + region + " " + more);
    EXPECT_TRUE(run.exited && run.status == 0) << more << ": " << run.err;
    DecodedPng png;
    std::string error;
    EXPECT_TRUE(DecodePngFile("out.png", &png, &error)) << more << ": " << error;
    return png.pixels;
  };
  const std::string shop = "2486,321,9,10", square = "2498,325,14,14";
  EXPECT_TRUE(draw(shop, "--people 12") == draw(shop, "")) << "seen through the roof";
  const std::vector<std::uint8_t> noon = draw(shop, "--roofs 4 --people 12");
  EXPECT_FALSE(noon == draw(shop, "--roofs 4")) << "not drawn with the roofs cut";
  EXPECT_FALSE(noon == draw(shop, "--roofs 4 --people 0")) << "in one place all day";
  EXPECT_FALSE(draw(square, "--people now") == draw(square, ""));
}

TEST(MapCommand, UsageErrorsEndWithStatusTwoAndWriteNothing) {
  struct Case {
    const char* arguments;
    const char* message;  // a part of it
  };
  const Case cases[] = {
      {"", "which game directory?"},
      {"game", "which picture? name it with -o OUT.png"},
      {"game -o", "-o needs a file name"},
      {"game -o x.png --scale 5",
       "--scale needs one of 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64 and 96"},
      {"game -o x.png --scale 128", "--scale needs"},
      {"game -o x.png --scale", "--scale needs"},
      {"game -o x.png --region 1,2,3", "--region needs X,Y,W,H"},
      {"game -o x.png --region 1,2,3,4,5", "--region needs"},
      {"game -o x.png --region 1,,3,4", "--region needs"},
      {"game -o x.png --region 3072,0,1,1", "--region needs"},
      {"game -o x.png --region 0,0,0,5", "--region needs"},
      {"game -o x.png --region 0,0,3073,1", "--region needs"},
      {"game -o x.png --region 0,-1,5,5", "--region needs"},
      {"game -o x.png --superchunk 144", "--superchunk needs a superchunk number from 0 to 143"},
      {"game -o x.png --superchunk 0x90", "--superchunk needs"},
      {"game -o x.png --superchunk 12abc", "--superchunk needs"},
      {"game -o x.png --chunk 192,0", "--chunk needs X,Y"},
      {"game -o x.png --chunk 5", "--chunk needs"},
      {"game -o x.png --region 0,0,1,1 --chunk 1,1", "--region and --chunk: name one region"},
      {"game -o x.png --roofs 0", "--roofs needs 'all' or a lift from 1 to 15"},
      {"game -o x.png --roofs 16", "--roofs needs"},
      {"game -o x.png --roofs none", "--roofs needs"},
      {"game -o x.png --threads 0", "--threads needs a number of threads from 1 to 64"},
      {"game -o x.png --threads 65", "--threads needs"},
      {"game -o x.png --palette x", "--palette needs"},
      {"game -o x.png --frobnicate", "unknown option --frobnicate"},
      {"game other -o x.png", "unexpected argument 'other'"},
      {"game -o x.png --fixed-only --game-objects",
       "--fixed-only leaves out the game's objects that --game-objects asks for: give one"},
      {"game --game-objects=save -o x.png --fixed-only", "--fixed-only leaves out"},
      {"game -o x.png --people 24", "--people needs an hour from 0 to 23, or 'now'"},
      {"game -o x.png --people noon", "--people needs"},
      {"game -o x.png --people", "--people needs"},
      {"game -o x.png --people 3 --ground-only",
       "--people draws people among the objects, which --ground-only leaves out: give one"},
      {"game -o x.png --ground-only --people now", "--people draws people among the objects"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const ProgramRun run = RunMap(c.arguments);
    EXPECT_TRUE(run.exited && run.status == 2) << c.arguments << ": " << run.status;
    EXPECT_EQ(run.err.rfind("vantrel-tool map: ", 0), 0u) << c.arguments << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_NE(run.err.find("usage: vantrel-tool map"), std::string::npos) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
  }
  EXPECT_TRUE(FilesHere().empty());
}

TEST(MapCommand, FailuresNameTheFileEndWithStatusOneAndLeaveNoFile) {
  TempDir dir;
  std::filesystem::create_directory("folder");
  WriteFileBytes("old.png", "the old picture");
  std::filesystem::create_symlink("old.png", "link.png");
  const std::set<std::string> before = FilesHere();
  struct Case {
    std::string arguments;
    std::string message;  // a part of it
  };
  const Case cases[] = {
      {"nowhere -o out.png", "nowhere"},
      {DemoGameDir() + " -o folder", "'folder' exists and is not a regular file"},
      {DemoGameDir() + " -o /dev/full", "'/dev/full' exists and is not a regular file"},
      {DemoGameDir() + " -o link.png", "'link.png' is a symbolic link"},
      {DemoGameDir() + " -o missing/out.png", "cannot create a file beside 'missing/out.png'"},
      {DemoGameDir() + " -o old.png --palette 7",
       "/STATIC/PALETTES.FLX' has no entry 7: it holds 3"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunMap(c.arguments);
    EXPECT_TRUE(run.exited && run.status == 1) << c.arguments << ": " << run.status;
    EXPECT_EQ(run.err.rfind("vantrel-tool map: ", 0), 0u) << c.arguments << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(FilesHere(), before) << c.arguments;
  }
  EXPECT_EQ(ReadFileBytes("old.png"), "the old picture");
  EXPECT_TRUE(std::filesystem::is_symlink("link.png"));
}

// A file size limit stands for a full disk: the write fails, the command
// ends with status 1 naming the file, and the old picture is left whole.
TEST(MapCommand, AFullDiskLeavesTheOldPictureWhole) {
  TempDir dir;
  WriteFileBytes("out.png", "the old picture");
  // The limit is 50,000 bytes, so the picture of superchunk 5 must stay larger than that when
  // compressed. Going over it raises SIGXFSZ, which kills a process by default; the write returns
  // "File too large" only if the signal is ignored or handled, so this also needs the tool not to
  // die of it.
  const ProgramRun run = RunProgram({"/usr/bin/prlimit", "--fsize=50000", ToolPath(), "map",
                                     DemoGameDir(), "-o", "out.png", "--superchunk", "5"},
                                    "", {}, 120000);
  EXPECT_TRUE(run.exited && run.status == 1) << run.status << " " << run.err;
  EXPECT_NE(run.err.find("cannot write 'out.png': File too large"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFileBytes("out.png"), "the old picture");
  EXPECT_EQ(FilesHere(), std::set<std::string>{"out.png"});
}

TEST(MapCommand, AReplacedPictureKeepsItsPermissions) {
  TempDir dir;
  // None of these is 0644, the mode a new file usually gets under umask 022, so a picture made
  // without regard to the old one would not pass. 0664 also has the group's write bit, which that
  // umask takes away at creation.
  for (const std::filesystem::perms mode :
       {std::filesystem::perms(0600), std::filesystem::perms(0640), std::filesystem::perms(0664)}) {
    WriteFileBytes("out.png", "the old picture");
    std::filesystem::permissions("out.png", mode);
    const ProgramRun run = RunMap(DemoGameDir() + " -o out.png --quiet --superchunk 5");
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    EXPECT_EQ(PngCheckProblems("out.png"), "");
    EXPECT_EQ(std::filesystem::status("out.png").permissions(), mode)
        << std::oct << static_cast<int>(mode);
  }
  // The picture being made has them from the start: killed meanwhile, the
  // export leaves nothing that others may read.
  std::filesystem::permissions("out.png", std::filesystem::perms(0600));
  RunningProgram program({ToolPath(), "map", DemoGameDir(), "-o", "out.png"});
  // The delay is meant to land in the middle of the export. If the export is already over, out.png
  // itself is checked for 0600, so the test does not depend on the machine's speed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  program.Signal(SIGKILL);
  // The process must be gone before the folder is listed, or files could still change under the
  // loop.
  program.Wait(120000);
  for (const std::string& name : FilesHere()) {
    EXPECT_EQ(std::filesystem::status(name).permissions(), std::filesystem::perms(0600)) << name;
  }
}

// Killed at any moment the old picture stays whole under its name; ended by
// a signal it may handle, the command stops as webmap does: it removes its
// temporary file, says so and ends with 128 and the signal's number.
TEST(MapCommand, AKilledExportLeavesTheOldPictureWhole) {
  TempDir dir;
  const std::string old_bytes = "the old picture";
  struct Case {
    int signal_number;
    int after_ms;
  };
  // SIGKILL cannot be handled, so it is tried at five moments, from the very start to well into
  // the work. The other three can be, and must lead to an orderly end.
  const Case cases[] = {{SIGKILL, 0},   {SIGKILL, 30},  {SIGKILL, 150}, {SIGKILL, 400},
                        {SIGKILL, 900}, {SIGTERM, 300}, {SIGINT, 700},  {SIGHUP, 100}};
  for (const Case& c : cases) {
    const std::string what =
        std::string(strsignal(c.signal_number)) + " after " + std::to_string(c.after_ms) + " ms";
    // A run killed outright may leave its temporary file, which would break the exact comparison
    // of names in a later case.
    for (const std::string& name : FilesHere())
      std::filesystem::remove(name);
    WriteFileBytes("out.png", old_bytes);
    RunningProgram program({ToolPath(), "map", DemoGameDir(), "-o", "out.png"});
    std::this_thread::sleep_for(std::chrono::milliseconds(c.after_ms));
    program.Signal(c.signal_number);
    const ProgramRun run = program.Wait(120000);
    if (run.exited && run.status == 0) {
      // Done before the signal: the new picture, whole.
      EXPECT_EQ(PngCheckProblems("out.png"), "") << what;
      continue;
    }
    EXPECT_EQ(ReadFileBytes("out.png"), old_bytes) << what;
    // Nothing can clean up after SIGKILL, so the names in the folder are not checked here, only
    // the old picture above.
    if (c.signal_number == SIGKILL) {
      EXPECT_EQ(run.signal_number, SIGKILL) << what;
      continue;
    }
    EXPECT_TRUE(run.exited) << what;
    // SIGHUP gives 129, SIGINT 130 and SIGTERM 143, as a shell would report them.
    EXPECT_EQ(run.status, 128 + c.signal_number) << what;
    EXPECT_NE(run.err.find("vantrel-tool map: interrupted; out.png is as it was"),
              std::string::npos)
        << what << "\n"
        << run.err;
    EXPECT_EQ(FilesHere(), std::set<std::string>{"out.png"}) << what;
  }
  // And the export, left alone, replaces the old picture.
  const ProgramRun run = RunMap(DemoGameDir() + " -o out.png --quiet --superchunk 5");
  ASSERT_TRUE(run.exited && run.status == 0) << run.err;
  EXPECT_EQ(PngCheckProblems("out.png"), "");
}

// Whether the terminal showed at least one whole line of the bar, with the
// total known: "[###...] 42%  strip 81/192  elapsed 0:01  left 0:02", unit
// being what is counted ("strip").
bool ShowsABar(const std::string& shown, const std::string& unit) {
  // The width 24 leaves room for the NUL in bar[25]. %n stores how far the match came but does not
  // count as a conversion, so it is the only sign that the text up to "left" was matched too.
  const std::string format = "\r[%24[#.]] %d%%  " + unit + " %lld/%lld  elapsed %d:%d  left %n";
  // Each redraw begins with a carriage return and a bracket; every such place is tried, as a bar
  // without a total or cut off by a read may come before a whole one.
  for (std::size_t at = shown.find("\r["); at != std::string::npos;
       at = shown.find("\r[", at + 1)) {
    char bar[25] = "";
    int percent = -1, minutes = -1, secs = -1, length = 0;
    long long done = -1, total = -1;
    // Six conversions and a length above 0 mean the line is complete. The percentage must be the
    // rounded-down quotient: 81 of 192 gives 8100 / 192 = 42. total > 0 is tested before the
    // division.
    if (std::sscanf(shown.c_str() + at, format.c_str(), bar, &percent, &done, &total, &minutes,
                    &secs, &length) == 6 &&
        length > 0 && std::string(bar).size() == 24 && total > 0 && done <= total &&
        percent == 100 * done / total) {
      return true;
    }
  }
  return false;
}

// Runs the tool with standard error on a terminal (standard output to a
// file); answers what the terminal showed. With a unit named, the tool is
// sent SIGINT as soon as a whole line of its bar is shown.
std::string RunOnTerminal(const std::vector<std::string>& argv, int* status,
                          const std::string& interrupt_on_bar_of = "") {
  int terminal = -1, side = -1;
  // The status is left alone here; callers start it at -1, so their check of it fails.
  if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
    return "openpty failed";
  const pid_t pid = fork();
  if (pid == 0) {
    // Truncated for each run, so the file holds the output of the latest one only.
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(side, 2);
    close(terminal);
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    // execv takes the end of the list from a null pointer. The pointers lead into argv's strings,
    // which live until the program is replaced.
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only if execv failed. _exit keeps the child from running the exit handlers and
    // flushing the buffers it shares in copy with the test program.
    _exit(127);
  }
  // While this process held the side open too, the read below would never fail after the tool's
  // end and the loop would hang.
  close(side);
  std::string shown;
  char buffer[4096];
  bool interrupted = false;
  // The terminal is read until the tool ends and only then is the tool waited for: a terminal
  // buffers little, and a tool blocked on a full one would never exit.
  for (;;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0)
      break;  // EIO once the program has closed its side
    shown.append(buffer, static_cast<std::size_t>(n));
    // All the output so far is searched, since a line of the bar may be split between reads. The
    // bar stays in shown, so the flag is what keeps SIGINT to a single one.
    if (!interrupted && !interrupt_on_bar_of.empty() && ShowsABar(shown, interrupt_on_bar_of)) {
      kill(pid, SIGINT);
      interrupted = true;
    }
  }
  close(terminal);
  // A tool ended by a signal has no exit status and is reported as -1, which sets it apart from
  // one that handled SIGINT and left with 130.
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return shown;
}

// Both world commands draw the same bar, each counting its own work, and
// wipe it when they end, done or interrupted (the web map, which takes long,
// is interrupted once its bar is there).
TEST(WorldCommands, AProgressBarOnlyOnATerminal) {
  TempDir dir;
  struct Case {
    std::vector<std::string> arguments;
    const char* unit;
    bool interrupt;
    int status;
    // With "\r\n" at the end, because the terminal puts a carriage return before each newline the
    // tool writes.
    const char* after_bar;  // what follows the wiped bar on the terminal
    const char* summary;    // what standard output begins with
  };
  const Case cases[] = {
      {{"map", DemoGameDir(), "-o", "out.png", "--region", "0,0,1024,512", "--threads", "2"},
       "strip",
       false,
       0,
       "",
       "Wrote out.png: 8192 x 4096 pixels"},
      {{"map", DemoGameDir(), "-o", "world.png", "--threads", "1"},
       "strip",
       true,
       130,
       "vantrel-tool map: interrupted; world.png is as it was\r\n",
       ""},
      {{"webmap", DemoGameDir(), "-o", "out", "--threads", "2"},
       "tile",
       true,
       130,
       "vantrel-tool webmap: interrupted; out is as it was\r\n",
       ""},
  };
  for (const Case& c : cases) {
    const std::string what = c.arguments[0];
    std::vector<std::string> argv = {ToolPath()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    int status = -1;
    const std::string shown = RunOnTerminal(argv, &status, c.interrupt ? c.unit : "");
    EXPECT_EQ(status, c.status) << what << "\n" << shown;
    EXPECT_TRUE(ShowsABar(shown, c.unit)) << what << "\n" << shown;
    // Wiping overwrites the bar with blanks and returns to the start of the line, so a blank and a
    // carriage return must come right before the message, or last of all.
    const std::string ending = std::string(" \r") + c.after_bar;
    EXPECT_TRUE(shown.size() >= ending.size() &&
                shown.compare(shown.size() - ending.size(), ending.size(), ending) == 0)
        << what << "\n"
        << shown;
    // An empty summary matches any output, so for interrupted runs this checks nothing.
    EXPECT_EQ(ReadFileBytes("stdout.txt").rfind(c.summary, 0), 0u) << what;
  }

  int status = -1;
  // Standard error is a terminal here as well, so it is --quiet alone that keeps the bar away.
  const std::string quiet = RunOnTerminal(
      {ToolPath(), "map", DemoGameDir(), "-o", "out.png", "--superchunk", "5", "--quiet"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(quiet, "");
  EXPECT_EQ(ReadFileBytes("stdout.txt"), "");
}

}  // namespace
