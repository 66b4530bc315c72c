// The web map that draws its own tiles, in headless Chromium: the demo
// world's map opened from disk and from a static web server, and the empty
// page given a game folder as a visitor gives one. The pixels on the screen
// are those `vantrel-tool map` writes for the same region and options, for
// each roof cut and palette, near (drawn in the page's workers) and far
// (pre-drawn, or drawn when the look is not the pre-drawn one); a damaged
// or missing file is named in the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/export/page_driver.h"
#include "tests/export/png_decode.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "world/files/game_data.h"
#include "world/files/zip_archive.h"
#include "world/writers/game_writers.h"

using world::FlexArchive;

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;

// The picture `vantrel-tool map` draws of the demo world, in RGB.
std::vector<std::uint8_t> MapPicture(const std::string& out, const std::string& options) {
  const ProgramRun run =
      RunVantrelTool("map " + BuiltProgram("run/demo") + " -o " + out + " --quiet " + options);
  EXPECT_EQ(run.status, 0) << options << "\n" << run.err;
  DecodedPng png;
  std::string error;
  EXPECT_TRUE(DecodePngFile(out, &png, &error)) << error;
  if (png.colour_type != 3)
    return png.pixels;
  std::vector<std::uint8_t> rgb;
  for (const std::uint8_t index : png.pixels)
    rgb.insert(rgb.end(), &png.palette_rgb[3 * index], &png.palette_rgb[3 * index + 3]);
  return rgb;
}

// The roofs' slider as a visitor reads it: its value, its words, the address.
const char* const kRoofsShown =
    "{\"eval\":\"document.querySelector('#roofs').value + '|' + "
    "document.querySelector('#roofs-words').textContent + '|' + location.hash\"}";

// The options that draw the demo world's saved game, which its folder holds.
std::string DemoSave() {
  return " --game-objects=" + BuiltProgram("run/demo/GAMEDAT");
}

class WebmapDrawn : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!driver_.Find(&why))
      GTEST_SKIP() << why;
    if (!fs::exists(BuiltProgram("tests/export/webmap-drawn/renderer.js")))
      GTEST_SKIP() << "built without the WebAssembly renderer";
  }

  PageRun Drive(const std::string& map, const std::vector<std::string>& steps,
                bool served = false) {
    return driver_.Drive(BuiltProgram("tests/export/" + map), steps, kWidth, kHeight, temp_.path(),
                         served);
  }

  std::string Shot(const std::string& name) { return "{\"shot\":\"" + temp_.File(name) + "\"}"; }

  void ExpectMap(const std::string& shot, const std::string& map_options) {
    EXPECT_EQ(FirstPixelDifference(ShotPixels(temp_.File(shot), kWidth, kHeight),
                                   MapPicture(temp_.File("expected.png"), map_options), kWidth, 3),
              "")
        << shot << " against map " << map_options;
  }

  TempDir temp_;
  PageDriver driver_;
};

// Views centred on tile (422, 1084), a town, at 1:1: the window shows the
// 80 x 60 tiles from (382, 1054). At zoom 5 (1:4), centred on (1540, 1540),
// the 320 x 240 tiles from (1380, 1420); at zoom 2 (1:32), centred on (1536,
// 1536), the 2,560 x 1,920 tiles from (256, 576).
TEST_F(WebmapDrawn, EachRoofCutAndPaletteIsWhatMapDraws) {
  // The whole world in the common looks whose far levels are pre-drawn.
  const struct {
    const char* look;
    const char* options;
  } far_looks[] = {
      {"lift5", " --roofs 5"},
      {"roofs/p1", " --palette 1"},
      {"lift5/p2", " --roofs 5 --palette 2"},
  };
  std::vector<std::string> steps = {
      "{\"open\":\"#7/422/1084/roofs\"}",       // 0
      Shot("roofs.png"),                        // 1
      "{\"select\":\"#roofs\",\"value\":5}",    // 2
      Shot("lift5.png"),                        // 3
      "{\"select\":\"#roofs\",\"value\":1}",    // 4
      Shot("lift1.png"),                        // 5
      "{\"select\":\"#roofs\",\"value\":0}",    // 6
      Shot("ground.png"),                       // 7
      "{\"select\":\"#roofs\",\"value\":16}",   // 8
      "{\"select\":\"#palette\",\"value\":1}",  // 9
      Shot("palette1.png"),                     // 10
      "{\"open\":\"#5/1540/1540/lift5\"}",      // 11
      Shot("zoom5.png"),                        // 12
      "{\"open\":\"#2/1536/1536/roofs\"}",      // 13
      Shot("far.png"),                          // 14
      "{\"open\":\"#2/1536/1536/ground/p1\"}",  // 15
      Shot("far-drawn.png"),                    // 16
      "{\"open\":\"#7/422/1084/lift7\"}",       // 17
      kRoofsShown,                              // 18
      "{\"select\":\"#roofs\",\"value\":0}",    // 19
      kRoofsShown,                              // 20
      "{\"select\":\"#roofs\",\"value\":16}",   // 21
      kRoofsShown,                              // 22
  };
  for (const auto& far : far_looks) {
    steps.push_back("{\"open\":\"#2/1536/1536/" + std::string(far.look) + "\"}");
    steps.push_back(Shot("far-" + std::to_string(&far - far_looks) + ".png"));
  }
  const PageRun seen = Drive("webmap-drawn", steps);
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  EXPECT_TRUE(seen.failed.empty()) << seen.failed[0];
  // The slider shows the address's cut, with its lift in words, and its
  // knob writes the address.
  EXPECT_EQ(seen.values.at(18), "\"7|cut at lift 7|#7/422/1084/lift7\"");
  EXPECT_EQ(seen.values.at(20), "\"0|ground only|#7/422/1084/ground\"");
  EXPECT_EQ(seen.values.at(22), "\"16|all|#7/422/1084/roofs\"");
  const std::string town = "--region 382,1054,80,60";
  ExpectMap("roofs.png", town);
  ExpectMap("lift5.png", town + " --roofs 5");
  ExpectMap("lift1.png", town + " --roofs 1");
  ExpectMap("ground.png", town + " --ground-only");
  ExpectMap("palette1.png", town + " --palette 1");
  ExpectMap("zoom5.png", "--region 1380,1420,320,240 --scale 4 --roofs 5");
  ExpectMap("far.png", "--region 256,576,2560,1920 --scale 32");
  ExpectMap("far-drawn.png", "--region 256,576,2560,1920 --scale 32 --ground-only --palette 1");
  for (const auto& far : far_looks)
    ExpectMap("far-" + std::to_string(&far - far_looks) + ".png",
              std::string("--region 256,576,2560,1920 --scale 32") + far.options);
  const std::map<int, std::string> hashes = {
      {2, "#7/422/1084/lift5"},
      {6, "#7/422/1084/ground"},
      {9, "#7/422/1084/roofs/p1"},
  };
  for (const auto& [step, hash] : hashes)
    EXPECT_EQ(seen.hashes.count(step) ? seen.hashes.at(step) : "", hash) << "step " << step;
}

// The far levels a map that draws holds pre-drawn, for its own look and each
// common one (the day's palettes, with every roof and cut at lift 5): every
// tile is its part of `vantrel-tool map --scale N` of the whole world in that
// look, the page's background past the world's edge. Levels 1 to 3: level
// 0's 1:128 is a scale `map` does not take (its tiles are drawn as the
// others are).
TEST(WebmapDrawnFiles, TheFarLevelsOfEachPreDrawnLookAreWhatMapDraws) {
  constexpr int kTile = 256, kFarLevel = 3, kWorldPixels = 24576;
  constexpr std::uint8_t kBackground[3] = {0x1c, 0x1f, 0x24};
  const struct {
    const char* folder;
    const char* options;
  } looks[] = {
      {"roofs", ""},
      {"far-lift5-p0", " --roofs 5"},
      {"far-roofs-p1", " --palette 1"},
      {"far-lift5-p1", " --roofs 5 --palette 1"},
      {"far-roofs-p2", " --palette 2"},
      {"far-lift5-p2", " --roofs 5 --palette 2"},
  };
  const std::string map = BuiltProgram("tests/export/webmap-drawn");
  TempDir temp;
  for (const auto& look : looks)
    for (int level = 1; level <= kFarLevel; ++level) {
      const int scale = 128 >> level;
      const std::string options = "--scale " + std::to_string(scale) + look.options;
      SCOPED_TRACE(std::string(look.folder) + " level " + std::to_string(level));
      const std::vector<std::uint8_t> whole = MapPicture(temp.File("whole.png"), options);
      const int across = kWorldPixels / scale, tiles = (across + kTile - 1) / kTile;
      ASSERT_EQ(whole.size(), static_cast<std::size_t>(across) * across * 3);
      for (int ty = 0; ty < tiles; ++ty)
        for (int tx = 0; tx < tiles; ++tx) {
          std::vector<std::uint8_t> expected;
          for (int y = ty * kTile; y < (ty + 1) * kTile; ++y)
            for (int x = tx * kTile; x < (tx + 1) * kTile; ++x) {
              const std::uint8_t* px = x < across && y < across
                                           ? &whole[(static_cast<std::size_t>(y) * across + x) * 3]
                                           : kBackground;
              expected.insert(expected.end(), px, px + 3);
            }
          const std::string tile = map + "/" + look.folder + "/" + std::to_string(level) + "/" +
                                   std::to_string(tx) + "/" + std::to_string(ty) + ".png";
          DecodedPng png;
          std::string error;
          ASSERT_TRUE(DecodePngFile(tile, &png, &error)) << tile << ": " << error;
          ASSERT_EQ(FirstPixelDifference(png.pixels, expected, kTile, 3), "") << tile;
        }
    }
}

// The mean brightness (0 to 255) of each frame a screencast wrote, those
// before the map shows (mostly blank white or the page's background: the
// page opening) left out.
std::vector<double> FilmedBrightness(const std::string& prefix, int frames) {
  constexpr std::uint8_t kBackground[3] = {0x1c, 0x1f, 0x24};
  std::vector<double> seen;
  for (int i = 0; i < frames; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "-%03d", i);
    DecodedPng png;
    std::string error;
    EXPECT_TRUE(DecodePngFile(prefix + number + ".png", &png, &error)) << error;
    const std::size_t pixels = static_cast<std::size_t>(png.width_px) * png.height_px;
    if (pixels == 0)
      continue;
    const std::size_t channels = png.pixels.size() / pixels;
    double sum = 0;
    constexpr std::uint8_t kWhite[3] = {255, 255, 255};
    std::size_t background = 0, white = 0;
    for (std::size_t p = 0; p < pixels; ++p) {
      const std::uint8_t* px = &png.pixels[p * channels];
      sum += 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
      background += std::equal(px, px + 3, kBackground);
      white += std::equal(px, px + 3, kWhite);
    }
    if (seen.empty() && (2 * background > pixels || 2 * white > pixels))
      continue;
    seen.push_back(sum / static_cast<double>(pixels));
  }
  return seen;
}

// While the page loads the world and while it draws a new look or the people
// of another hour, the view is never blank: no frame is darker than both
// ends of the film (the first that shows the map, the far pictures while the
// world loads, and the last).
TEST_F(WebmapDrawn, TheViewIsNeverBlankWhileThePageWorks) {
  const auto filmed = [&](const std::string& name, const std::string& step) {
    return "{\"screencast\":\"" + temp_.File(name) + "\"," + step + "}";
  };
  const PageRun seen =
      Drive("webmap-drawn", {
                                filmed("open", "\"open\":\"#7/422/1084/roofs?layers=people&h=0\""),
                                filmed("palette", "\"select\":\"#palette\",\"value\":1"),
                                filmed("hour", "\"select\":\"#hour\",\"value\":12"),
                                filmed("cut", "\"select\":\"#roofs\",\"value\":0"),
                            });
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  const char* const films[] = {"open", "palette", "hour", "cut"};
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(films[step]);
    ASSERT_TRUE(seen.frames.count(step));
    const std::vector<double> brightness =
        FilmedBrightness(temp_.File(films[step]), std::stoi(seen.frames.at(step)));
    ASSERT_GE(brightness.size(), 2u) << "frames that show the map";
    // Within a twentieth: the panels brighten a little as the answers become
    // usable; a blank view is the page's background, far darker.
    const double darkest_end = std::min(brightness.front(), brightness.back()) * 0.95;
    for (std::size_t i = 0; i < brightness.size(); ++i)
      EXPECT_GE(brightness[i], darkest_end)
          << "frame " << i << " of " << brightness.size() << ": " << brightness[i] << ", the ends "
          << brightness.front() << " and " << brightness.back();
  }
}

// The colours of map's paletted picture after step steps of the game's
// colour cycling: each cycled range turns by one entry a step, its last
// colour becoming its first.
constexpr int kCycledRanges[][2] = {{0xfc, 3}, {0xf8, 4}, {0xf4, 4},
                                    {0xf0, 4}, {0xe8, 8}, {0xe0, 8}};

std::vector<std::uint8_t> CycledPicture(const DecodedPng& png, int step) {
  const auto& kRanges = kCycledRanges;
  int source[256];
  for (int c = 0; c < 256; ++c)
    source[c] = c;
  for (const auto& [first, count] : kRanges)
    for (int k = 0; k < count; ++k)
      source[first + k] = first + ((k - step) % count + count) % count;
  std::vector<std::uint8_t> rgb;
  for (const std::uint8_t index : png.pixels)
    rgb.insert(rgb.end(), &png.palette_rgb[3 * source[index]],
               &png.palette_rgb[3 * source[index] + 3]);
  return rgb;
}

// The animation shows at 1:1 and nearer: further out, its box says so, in
// its words and its hint, as the visitor zooms.
TEST_F(WebmapDrawn, TheAnimationSaysWhereItIsTooFarOutToShow) {
  const char* const shown =
      "{\"eval\":\"var l = document.querySelector('#animate-label'); l.innerText.trim() + '|' + "
      "l.title\"}";
  const struct {
    const char* open;
    bool far;
  } cases[] = {{"#5/60/2108/roofs", true},
               {"#6/60/2108/roofs", true},
               {"#7/60/2108/roofs", false},
               {"#8/60/2108/roofs", false}};
  std::vector<std::string> steps;
  for (const auto& c : cases) {
    steps.push_back(std::string("{\"open\":\"") + c.open + "\"}");
    steps.push_back(shown);
  }
  // Zoomed out from a near view, as a visitor's wheel does.
  steps.push_back("{\"eval\":\"window.VantrelMap.map.setZoom(4, { animate: false })\"}");
  steps.push_back(shown);
  const PageRun seen = Drive("webmap-drawn", steps);
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  for (std::size_t i = 0; i <= std::size(cases); ++i) {
    const bool far = i == std::size(cases) || cases[i].far;
    const std::string words = seen.values.count(2 * i + 1) ? seen.values.at(2 * i + 1) : "";
    EXPECT_EQ(
        words.rfind(far ? "\"Animate (zoom in to see it)|Too far out" : "\"Animate|The colours", 0),
        0u)
        << i << ": " << words;
  }
}

// With the animation on, the screen shows map's picture with the game's
// cycled colours at one step or another, a different one 100 ms later; off,
// the still picture again. A coast of the demo world, whose water cycles.
TEST_F(WebmapDrawn, TheAnimationCyclesTheColoursAsTheGameDoes) {
  const PageRun seen = Drive("webmap-drawn", {
                                                 "{\"open\":\"#7/60/2108/roofs\"}",  // 0
                                                 "{\"check\":\"#animate\"}",         // 1
                                                 "{\"pause\":150}",                  // 2
                                                 Shot("first.png"),                  // 3
                                                 "{\"pause\":130}",                  // 4
                                                 Shot("later1.png"),                 // 5
                                                 "{\"pause\":250}",                  // 6
                                                 Shot("later2.png"),                 // 7
                                                 "{\"pause\":370}",                  // 8
                                                 Shot("later3.png"),                 // 9
                                                 "{\"check\":\"#animate\"}",         // 10
                                                 "{\"pause\":150}",                  // 11
                                                 Shot("still.png"),                  // 12
                                             });
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  const std::string region = "--region 20,2078,80,60";
  MapPicture(temp_.File("expected.png"), region);
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePngFile(temp_.File("expected.png"), &png, &error)) << error;
  ASSERT_EQ(png.colour_type, 3);
  const auto step_shown = [&](const std::string& shot) {
    const std::vector<std::uint8_t> pixels = ShotPixels(temp_.File(shot), kWidth, kHeight);
    for (int step = 0; step < 24; ++step)
      if (pixels == CycledPicture(png, step))
        return step;
    return -1;
  };
  // Each shot shows one step; a later one shows another. Three of them, at
  // uneven times: on a busy machine one may come a whole cycle of some
  // colours later, or while the page is held up.
  const int first = step_shown("first.png");
  EXPECT_GE(first, 0) << "the cycled colours of no step";
  bool moved = false;
  for (const char* shot : {"later1.png", "later2.png", "later3.png"}) {
    const int later = step_shown(shot);
    EXPECT_GE(later, 0) << shot << ": the cycled colours of no step";
    moved = moved || later != first;
  }
  EXPECT_TRUE(moved) << "every shot shows step " << first;
  EXPECT_NE(CycledPicture(png, 1), CycledPicture(png, 0)) << "the view holds cycled colours";
  EXPECT_EQ(step_shown("still.png"), 0);
}

// Whether rgb is a colour that palette entry index shows at some step of
// the colour cycling.
bool CyclingCanShow(const DecodedPng& png, std::uint8_t index, const std::uint8_t* rgb) {
  int first = index, count = 1;
  for (const auto& [range_first, range_count] : kCycledRanges)
    if (index >= range_first && index < range_first + range_count) {
      first = range_first;
      count = range_count;
    }
  for (int c = first; c < first + count; ++c)
    if (std::equal(rgb, rgb + 3, &png.palette_rgb[3 * c]))
      return true;
  return false;
}

// With the animation on, the town square's lamps flicker: their flames show
// other frames than map's picture holds, colours that no step of the colour
// cycling gives; off, the picture is map's again, every object in its stored
// frame.
TEST_F(WebmapDrawn, TheAnimationStepsTheFramesOfAnimatedObjects) {
  std::vector<std::string> steps = {"{\"open\":\"#7/422/1084/roofs\"}", "{\"check\":\"#animate\"}"};
  constexpr int kShots = 6;
  for (int i = 0; i < kShots; ++i) {
    steps.push_back("{\"pause\":130}");
    steps.push_back(Shot("on" + std::to_string(i) + ".png"));
  }
  steps.push_back("{\"check\":\"#animate\"}");
  steps.push_back("{\"pause\":300}");
  steps.push_back(Shot("off.png"));
  const PageRun seen = Drive("webmap-drawn", steps);
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  ExpectMap("off.png", "--region 382,1054,80,60");
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePngFile(temp_.File("expected.png"), &png, &error)) << error;
  ASSERT_EQ(png.colour_type, 3);
  std::set<std::vector<std::uint8_t>> pictures;
  int shots_with_other_frames = 0;
  for (int i = 0; i < kShots; ++i) {
    const std::vector<std::uint8_t> shot =
        ShotPixels(temp_.File("on" + std::to_string(i) + ".png"), kWidth, kHeight);
    ASSERT_EQ(shot.size(), png.pixels.size() * 3);
    pictures.insert(shot);
    bool other_frames = false;
    for (std::size_t p = 0; p < png.pixels.size() && !other_frames; ++p)
      other_frames = !CyclingCanShow(png, png.pixels[p], &shot[3 * p]);
    shots_with_other_frames += other_frames;
  }
  EXPECT_GE(shots_with_other_frames, 2) << "of " << kShots << " shots";
  EXPECT_GE(pictures.size(), 3u) << "distinct pictures of " << kShots;
}

TEST_F(WebmapDrawn, WorksTheSameFromAStaticWebServer) {
  const PageRun seen =
      Drive("webmap-drawn", {"{\"open\":\"#7/422/1084/lift5\"}", Shot("served.png")}, true);
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  EXPECT_TRUE(seen.failed.empty()) << seen.failed[0];
  ExpectMap("served.png", "--region 382,1054,80,60 --roofs 5");
}

// A copy of the demo game's STATIC folder with one file changed (or
// removed, when bytes is "-").
std::string DamagedGame(const TempDir& temp, const std::string& name, const std::string& file,
                        const std::string& bytes) {
  const std::string game = temp.File(name);
  fs::create_directories(game);
  fs::copy(BuiltProgram("run/demo/STATIC"), game + "/STATIC");
  if (bytes == "-")
    fs::remove(game + "/STATIC/" + file);
  else
    WriteFileBytes(game + "/STATIC/" + file, bytes);
  return game;
}

TEST_F(WebmapDrawn, TheEmptyPageDrawsTheFolderAVisitorChoosesAndNamesADamagedFile) {
  const std::string no_map = DamagedGame(temp_, "no-map", "U7MAP", "-");
  const std::string short_map = DamagedGame(temp_, "short-map", "U7MAP", "short");
  const std::string bad_shapes = DamagedGame(temp_, "bad-shapes", "SHAPES.VGA", "not a flex");
  // A folder of two games: the first by name is drawn, whole.
  fs::create_directories(temp_.File("two/a-game"));
  fs::copy(BuiltProgram("run/demo/STATIC"), temp_.File("two/a-game/STATIC"));
  DamagedGame(temp_, "two/b-game", "U7MAP", "short");
  const auto choose = [](const std::string& folder) {
    return "{\"choose\":\"#game-folder\",\"folder\":\"" + folder + "\"}";
  };
  const PageRun seen =
      Drive("webmap-empty", {
                                "{\"open\":\"#7/422/1084/lift5\"}",  // 0
                                choose(BuiltProgram("run/demo")),    // 1
                                Shot("chosen.png"),                  // 2
                                "{\"reload\":true}",  // 3: a fresh page, the view kept
                                choose(short_map),    // 4
                                "{\"reload\":true}",  // 5: a fresh page
                                choose(bad_shapes),   // 6
                                "{\"reload\":true}",  // 7: a fresh page
                                choose(no_map),       // 8
                                "{\"reload\":true}",  // 9: a fresh page
                                choose(temp_.File("no-map/STATIC")),  // 10
                                "{\"reload\":true}",                  // 11
                                choose(temp_.File("two")),            // 12
                                Shot("first-game.png"),               // 13
                            });
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  EXPECT_TRUE(seen.failed.empty()) << seen.failed[0];
  // The demo's folder holds its saved game, which is drawn with it.
  ExpectMap("chosen.png", "--region 382,1054,80,60 --roofs 5" + DemoSave());
  ExpectMap("first-game.png", "--region 382,1054,80,60 --roofs 5");
  for (const int step : {1, 12})
    EXPECT_EQ(seen.statuses.count(step), 0u) << seen.statuses.at(step);
  struct Message {
    int step;
    const char* names;
  };
  const Message messages[] = {
      {4, "STATIC/U7MAP"}, {6, "STATIC/SHAPES.VGA"}, {8, "U7MAP"}, {10, "U7MAP"}};
  for (const Message& m : messages) {
    const std::string said = seen.statuses.count(m.step) ? seen.statuses.at(m.step) : "";
    EXPECT_NE(said.find(m.names), std::string::npos) << "step " << m.step << ": " << said;
  }
}

// The empty page reads a chosen game as the commands read it, and refuses
// what they refuse: the patch folder's files in place of STATIC's, the saved
// game's files from the top of its folder alone, and sizes past the
// commands' bounds named, with the bound, before a byte is read (the files
// here are sparse: large, but nothing on the disk).
TEST_F(WebmapDrawn, TheEmptyPageReadsAGameAsTheCommandsDoAndRefusesWhatTheyRefuse) {
  // The patch folder's PALETTES.FLX, whose first palette is STATIC's second.
  const std::string patched = temp_.File("patched");
  fs::create_directories(patched + "/patch");
  fs::copy(BuiltProgram("run/demo/STATIC"), patched + "/STATIC");
  const std::string palettes = ReadFileBytes(patched + "/STATIC/PALETTES.FLX");
  const auto entry = [&](int n) {
    const auto le32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<std::uint8_t>(palettes[at])) |
             static_cast<std::uint32_t>(static_cast<std::uint8_t>(palettes[at + 1])) << 8 |
             static_cast<std::uint32_t>(static_cast<std::uint8_t>(palettes[at + 2])) << 16 |
             static_cast<std::uint32_t>(static_cast<std::uint8_t>(palettes[at + 3])) << 24;
    };
    return palettes.substr(le32(0x80 + 8 * n), le32(0x80 + 8 * n + 4));
  };
  WriteFileBytes(patched + "/patch/PALETTES.FLX", FlexArchive("patch", {entry(1)}));
  const auto sparse = [&](const std::string& name, const std::vector<std::string>& files,
                          std::uintmax_t size) {
    const std::string game = temp_.File(name);
    fs::create_directories(game);
    fs::copy(BuiltProgram("run/demo/STATIC"), game + "/STATIC");
    for (const std::string& file : files)
      fs::resize_file(game + "/STATIC/" + file, size);
    return game;
  };
  const std::string one_too_large = sparse("one-large", {"U7IFIX00"}, 200u << 20);
  const std::string fixed_too_large = sparse("fixed-large", {"U7IFIX00", "U7IFIX01"}, 40u << 20);
  const std::string all_too_large = sparse("all-large", {"INITGAME.DAT", "SHAPES.VGA"}, 256u << 20);
  // A saved game with a backup folder inside it, whose files are not read;
  // and one with two files of one name.
  const std::string backed_up = temp_.File("backed-up/GAMEDAT");
  fs::create_directories(backed_up + "/backup");
  fs::copy(BuiltProgram("run/demo/GAMEDAT"), backed_up);
  WriteFileBytes(backed_up + "/backup/NPC.DAT", "not people");
  const std::string twice = temp_.File("twice/GAMEDAT");
  fs::create_directories(twice);
  fs::copy(BuiltProgram("run/demo/GAMEDAT"), twice);
  fs::copy(twice + "/NPC.DAT", twice + "/npc.dat");
  const auto choose = [](const char* input, const std::string& folder) {
    return "{\"choose\":\"#" + std::string(input) + "\",\"folder\":\"" + folder + "\"}";
  };
  const std::string demo = BuiltProgram("run/demo");
  const PageRun seen = Drive("webmap-empty", {
                                                 "{\"open\":\"#7/422/1084/lift5\"}",      // 0
                                                 choose("game-folder", patched),          // 1
                                                 Shot("patched.png"),                     // 2
                                                 "{\"reload\":true}",                     // 3
                                                 choose("game-folder", one_too_large),    // 4
                                                 "{\"reload\":true}",                     // 5
                                                 choose("game-folder", fixed_too_large),  // 6
                                                 "{\"reload\":true}",                     // 7
                                                 choose("game-folder", all_too_large),    // 8
                                                 "{\"reload\":true}",                     // 9
                                                 choose("game-folder", demo),             // 10
                                                 choose("gamedat-folder", backed_up),     // 11
                                                 "{\"reload\":true}",                     // 12
                                                 choose("game-folder", demo),             // 13
                                                 choose("gamedat-folder", twice),         // 14
                                             });
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  ExpectMap("patched.png", "--region 382,1054,80,60 --roofs 5 --palette 1");
  for (const int step : {1, 10, 11, 13})
    EXPECT_EQ(seen.statuses.count(step), 0u) << step << ": " << seen.statuses.at(step);
  struct Message {
    int step;
    const char* says;
  };
  const Message messages[] = {
      {4, "STATIC/U7IFIX00 is 209715200 bytes, more than the 64 MB a file of its kind may be"},
      {6, "the U7IFIX files come to "},
      {6, "more than the 64 MB that a world's fixed objects can justify"},
      {8, "more than the 512 MiB that reading a world may take"},
      {14, "holds npc.dat twice: its file NPC.DAT and its file npc.dat"},
  };
  for (const Message& m : messages) {
    const std::string said = seen.statuses.count(m.step) ? seen.statuses.at(m.step) : "";
    EXPECT_NE(said.find(m.says), std::string::npos) << "step " << m.step << ": " << said;
  }
}

// A chosen game folder brings its own saved game unless one is chosen
// apart or the visitor wants the game as it begins: the newest of its
// GAMEDAT and Exult's saves beside STATIC (the highest number among saves
// of one time), chosen in the chooser's list.
TEST_F(WebmapDrawn, AChosenGameFolderBringsItsOwnSavedGame) {
  const std::string exult = BuiltProgram("tests/export/demo-exult");
  // The demo's Exult save without its saveinfo.dat: its file's time tells
  // when it was made.
  world::GameData demo_save;
  std::string error;
  ASSERT_TRUE(
      world::ReadGameData(world::FolderNames(), exult + "/exult00bg.sav", &demo_save, &error))
      << error;
  std::vector<std::pair<std::string, std::string>> untimed;
  for (const world::GameDataFile& file : demo_save.files) {
    if (file.name != "saveinfo.dat")
      untimed.emplace_back(file.name, std::string(file.bytes.begin(), file.bytes.end()));
  }
  const auto exult_saves = [&](const std::string& name, const char* older, const char* newer) {
    const std::string game = temp_.File(name);
    fs::create_directories(game);
    fs::copy(exult + "/STATIC", game + "/STATIC");
    WriteFileBytes(game + "/" + older, world::ExultZipBytes("Untimed", untimed));
    WriteFileBytes(game + "/" + newer, world::ExultZipBytes("Untimed", untimed));
    const auto now = fs::last_write_time(game + "/" + newer);
    fs::last_write_time(game + "/" + older, now - std::chrono::hours(1));
    return game;
  };
  const std::string by_time = exult_saves("by-time", "exult03bg.sav", "exult00bg.sav");
  const std::string by_number = exult_saves("by-number", "exult01bg.sav", "exult02bg.sav");
  const auto stamp = fs::last_write_time(by_number + "/exult02bg.sav");
  fs::last_write_time(by_number + "/exult01bg.sav", stamp);
  // Saves of another kind and a GAMEDAT's files below it are not saved games.
  const std::string none = temp_.File("none");
  fs::create_directories(none + "/saves/GAMEDAT");
  fs::copy(BuiltProgram("run/demo/STATIC"), none + "/STATIC");
  fs::copy(BuiltProgram("run/demo/GAMEDAT"), none + "/saves/GAMEDAT");
  WriteFileBytes(none + "/exult00.sav", "not a save of either game");
  const auto choose = [](const char* input, const std::string& folder) {
    return "{\"choose\":\"#" + std::string(input) + "\",\"folder\":\"" + folder + "\"}";
  };
  // The saved game chosen in the chooser's list, "" for none or no list.
  const std::string told =
      "{\"eval\":\"var s = document.querySelector('#saved-game'); "
      "s.parentNode.hidden ? '' : s.value\"}";
  const PageRun seen =
      Drive("webmap-empty", {
                                "{\"open\":\"#7/422/1084/lift5\"}",  // 0
                                choose("game-folder", by_time),      // 1
                                told,                                // 2
                                "{\"reload\":true}",                 // 3
                                choose("game-folder", by_number),    // 4
                                told,                                // 5
                                "{\"reload\":true}",                 // 6
                                choose("game-folder", none),         // 7
                                told,                                // 8
                                Shot("none.png"),                    // 9
                                "{\"reload\":true}",                 // 10
                                choose("game-folder", BuiltProgram("run/demo")),
                                told,  // 12
                                choose("gamedat-folder", none + "/saves/GAMEDAT"),
                                told,  // 14
                                // The game as it begins, by the visitor's wish.
                                "{\"reload\":true}",                              // 15
                                choose("game-folder", BuiltProgram("run/demo")),  // 16
                                "{\"select\":\"#saved-game\",\"value\":\"\",\"answered\":true}",
                                told,                  // 18
                                Shot("new-game.png"),  // 19
                            });
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  for (const int step : {1, 4, 7, 11, 13, 16, 17})
    EXPECT_EQ(seen.statuses.count(step), 0u) << step << ": " << seen.statuses.at(step);
  const struct {
    int step;
    const char* says;
  } cases[] = {{2, "exult00bg.sav"}, {5, "exult02bg.sav"},   {8, ""},
               {12, "GAMEDAT"},      {14, "apart:GAMEDAT/"}, {18, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(seen.values.count(c.step) ? seen.values.at(c.step) : "",
              "\"" + std::string(c.says) + "\"")
        << "step " << c.step;
  ExpectMap("none.png", "--region 382,1054,80,60 --roofs 5");
  ExpectMap("new-game.png", "--region 382,1054,80,60 --roofs 5");
}

// A module that traps while drawing a tile (made to read a request from past
// its memory here, for the tile at (3072, 8448)) costs that tile alone: the
// page says the renderer stopped, replaces the worker, and the next view is
// drawn whole.
TEST_F(WebmapDrawn, AWorkerWhoseModuleTrapsWhileDrawingIsReplaced) {
  const std::string trap_at_tile =
      "window.VANTREL_WORKER_SOURCE += ';var drawOne = drawingCalls.draw;"
      " drawingCalls.draw = function (r) {"
      " if (r.x === 3072 && r.y === 8448) renderer._VantrelDraw(0x7ffffff0);"
      " return drawOne.apply(null, arguments); };'";
  const PageRun seen = Drive("webmap-empty", {
                                                 "{\"open\":\"#7/422/1084/lift5\"}",     // 0
                                                 "{\"eval\":\"" + trap_at_tile + "\"}",  // 1
                                                 "{\"choose\":\"#game-folder\",\"folder\":\"" +
                                                     BuiltProgram("run/demo") + "\"}",  // 2
                                                 "{\"open\":\"#7/60/2108/lift5\"}",     // 3
                                                 Shot("next.png"),                      // 4
                                             });
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  const std::string said = seen.statuses.count(2) ? seen.statuses.at(2) : "";
  EXPECT_NE(said.find("the renderer stopped"), std::string::npos) << said;
  ExpectMap("next.png", "--region 20,2078,80,60 --roofs 5" + DemoSave());
}

// On a map that draws, the page lets go of its pack once its workers and
// the answers have it; workers that stop after that (the next two drawings,
// one for each, made to fail) are replaced by ones given the pack read
// again, and the next view is drawn whole.
TEST_F(WebmapDrawn, AWorkerThatStopsOnceThePackIsLetGoIsReplacedWithItReadAgain) {
  const std::string fail_next_drawing =
      "new Promise(function (done) { (function wait() {"
      " if (!window.vantrelAnswersReady || !vantrelAnswersReady()) return setTimeout(wait, 20);"
      " var post = Worker.prototype.postMessage, failing = 2;"
      " Worker.prototype.postMessage = function (m) {"
      " if (m && m.call === 'draw' && failing-- > 0) m.args[0] = null;"
      " return post.apply(this, arguments); };"
      " done(); })(); })";
  const PageRun seen = Drive("webmap-drawn", {
                                                 "{\"open\":\"#7/422/1084/lift5\"}",          // 0
                                                 "{\"eval\":\"" + fail_next_drawing + "\"}",  // 1
                                                 "{\"open\":\"#7/1200/1300/lift5\"}",         // 2
                                                 "{\"open\":\"#7/60/2108/lift5\"}",           // 3
                                                 Shot("next.png"),                            // 4
                                             });
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  const std::string said = seen.statuses.count(2) ? seen.statuses.at(2) : "";
  EXPECT_NE(said.find("the renderer stopped"), std::string::npos) << said;
  ExpectMap("next.png", "--region 20,2078,80,60 --roofs 5");
}

// A game folder dropped onto the empty page is drawn as map draws it: over
// HTTP the folder itself, read through the drop's entries; from disk, where
// the browser may refuse the page a dropped folder's entries, the files of
// STATIC dropped together, or the folder with a message pointing at the
// folder picker when it is refused.
TEST_F(WebmapDrawn, AGameFolderDroppedOntoTheEmptyPageIsDrawn) {
  const std::string demo = BuiltProgram("run/demo");
  std::vector<std::string> statics;
  for (const auto& file : fs::directory_iterator(demo + "/STATIC"))
    statics.push_back("\"" + file.path().string() + "\"");
  std::string static_files = "[";
  for (const std::string& file : statics)
    static_files += (static_files.size() > 1 ? "," : "") + file;
  static_files += "]";
  const std::string open = "{\"open\":\"#7/422/1084/lift5\"}";
  const PageRun served =
      Drive("webmap-empty", {open, "{\"drop\":\"" + demo + "\"}", Shot("served.png")}, true);
  if (HasFailure())
    return;
  EXPECT_TRUE(served.errors.empty()) << served.errors[0];
  EXPECT_EQ(served.statuses.count(1), 0u) << served.statuses.at(1);
  ExpectMap("served.png", "--region 382,1054,80,60 --roofs 5" + DemoSave());

  const PageRun from_disk = Drive(
      "webmap-empty", {open, "{\"drop\":" + static_files + "}", Shot("files.png"),
                       "{\"reload\":true}", "{\"drop\":\"" + demo + "\"}", Shot("folder.png")});
  if (HasFailure())
    return;
  EXPECT_TRUE(from_disk.errors.empty()) << from_disk.errors[0];
  EXPECT_EQ(from_disk.statuses.count(1), 0u) << from_disk.statuses.at(1);
  ExpectMap("files.png", "--region 382,1054,80,60 --roofs 5");
  if (from_disk.statuses.count(4)) {
    const std::string said = from_disk.statuses.at(4);
    EXPECT_NE(said.find("the dropped folder demo"), std::string::npos) << said;
    EXPECT_NE(said.find("Game folder button"), std::string::npos) << said;
  } else {
    ExpectMap("folder.png", "--region 382,1054,80,60 --roofs 5" + DemoSave());
  }
}

// A SHAPES.VGA of one shape whose 140 frames of 2,048 x 2,048 pixels take
// 2 bytes each to say (a pixel at two opposite corners), padded with 60 MiB
// that no entry holds: more than the 512 MiB that reading a world may take.
std::string ShapesPastTheReadingBudget() {
  const auto le16 = [](std::string* out, int v) {
    out->push_back(static_cast<char>(v & 0xFF));
    out->push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  std::string frame;
  for (const int extent : {1023, 1024, 1024, 1023})  // right, left, above, below
    le16(&frame, extent);
  for (const auto& [x, y] : {std::pair<int, int>{-1024, -1024}, {1023, 1023}}) {
    le16(&frame, 1 << 1);  // one raw pixel
    le16(&frame, x);
    le16(&frame, y);
    frame.push_back(7);
  }
  le16(&frame, 0);
  constexpr int kFrames = 140;
  std::string table, frames;
  const int table_end = 4 + 4 * kFrames;
  for (int f = 0; f < kFrames; ++f) {
    const int at = table_end + static_cast<int>(frames.size());
    le16(&table, at & 0xFFFF);
    le16(&table, at >> 16);
    frames += frame;
  }
  std::string record;
  const int size = table_end + static_cast<int>(frames.size());
  le16(&record, size & 0xFFFF);
  le16(&record, size >> 16);
  return FlexArchive("", {record + table + frames}) + std::string(std::size_t{60} << 20, '\0');
}

// A world past the reading's budget is refused naming the file and the
// bound, as the commands refuse it; a module that traps while the world is
// read (made to, here, trapping as the module does once it has opened
// SHAPES.VGA) is named with the file
// it was reading. The page carries on with fresh workers and draws the next
// folder.
TEST_F(WebmapDrawn, AWorldPastTheBudgetOrAModuleThatTrapsIsNamedAndThePageCarriesOn) {
  const std::string huge = DamagedGame(temp_, "huge", "SHAPES.VGA", ShapesPastTheReadingBudget());
  const auto choose = [](const std::string& folder) {
    return "{\"choose\":\"#game-folder\",\"folder\":\"" + folder + "\"}";
  };
  const std::string trap_while_loading =
      "window.VANTREL_WORKER_SOURCE += ';starting = starting.then(function (m) {"
      " var call = m.ccall; m.ccall = function (name) {"
      " if (name === \\\"VantrelLoad\\\") {"
      " m.FS.close(m.FS.open(\\\"/game/STATIC/SHAPES.VGA\\\", \\\"r\\\"));"
      " throw new WebAssembly.RuntimeError(\\\"memory access out of bounds\\\"); }"
      " return call.apply(this, arguments); }; return m; });'";
  const PageRun seen = Drive("webmap-empty", {
                                                 "{\"open\":\"#7/422/1084/lift5\"}",           // 0
                                                 choose(huge),                                 // 1
                                                 choose(BuiltProgram("run/demo")),             // 2
                                                 Shot("after.png"),                            // 3
                                                 "{\"reload\":true}",                          // 4
                                                 "{\"eval\":\"" + trap_while_loading + "\"}",  // 5
                                                 choose(BuiltProgram("run/demo")),             // 6
                                             });
  if (HasFailure())
    return;
  EXPECT_TRUE(seen.errors.empty()) << seen.errors[0];
  const std::string refused = seen.statuses.count(1) ? seen.statuses.at(1) : "";
  EXPECT_NE(refused.find("STATIC/SHAPES.VGA"), std::string::npos) << refused;
  EXPECT_NE(refused.find("512 MiB"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("Aborted"), std::string::npos) << refused;
  EXPECT_EQ(seen.statuses.count(2), 0u) << seen.statuses.at(2);
  ExpectMap("after.png", "--region 382,1054,80,60 --roofs 5" + DemoSave());
  const std::string trapped = seen.statuses.count(6) ? seen.statuses.at(6) : "";
  EXPECT_NE(trapped.find("reading STATIC/SHAPES.VGA"), std::string::npos) << trapped;
  EXPECT_NE(trapped.find("the renderer stopped"), std::string::npos) << trapped;
}
}  // namespace
