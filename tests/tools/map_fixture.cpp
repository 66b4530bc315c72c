/*
 * Runs the map command and checks its pictures against the renderer called in the test's own
 * process. A test passes its arguments to RunMap, then hands the file with the matching options
 * and rectangle to ExpectExportOf, which decodes it and compares it with what Rendered draws. Both
 * sides read the same demo game, loaded on first use and kept until the program ends, once without
 * and once with game objects. The comparison means something only if the options given to the tool
 * and to the renderer agree.
 */
#include "tests/tools/map_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/export/png_decode.h"

using render::RenderOptions;
using render::RenderPaletteRgb;
using render::RenderPixelBytes;
using render::RenderRect;
using render::RenderRegion;
using world::LoadWorld;
using world::World;
using world::WorldLoadOptions;

namespace {

// The build's run folder holds the demo world (the build makes it with
// vantrel-tool demo-world): read, never written.
struct DemoGame {
  std::string dir = BuiltProgram("run/demo");
  World world;

  explicit DemoGame(bool game_objects) {
    WorldLoadOptions options;
    options.game_objects = game_objects;
    std::string error;
    // No test can run without this world and a constructor has no result to return, so a failed
    // load ends the whole test program.
    if (!LoadWorld(dir, options, &world, &error)) {
      std::fprintf(stderr, "cannot read the demo world: %s\n", error.c_str());
      std::abort();
    }
  }
};

// Each variant is a static of its own, so the one with game objects is loaded only if asked for,
// and references to either stay valid.
DemoGame& Game(bool game_objects = false) {
  if (game_objects) {
    static DemoGame with_game_objects(true);
    return with_game_objects;
  }
  static DemoGame game(false);
  return game;
}

}  // namespace

const std::string& DemoGameDir() {
  return Game().dir;
}
const World& DemoWorld() {
  return Game().world;
}
const World& DemoWorldWithGameObjects() {
  return Game(true).world;
}

std::string ToolPath() {
  return BuiltProgram("tools/vantrel-tool");
}

ProgramRun RunMap(const std::string& arguments, const std::vector<std::string>& environment) {
  std::vector<std::string> argv = {ToolPath(), "map"};
  for (const std::string& word : Words(arguments))
    argv.push_back(word);
  return RunProgram(argv, "", environment, 120000);
}

std::vector<std::uint8_t> Rendered(const RenderOptions& options, const RenderRect& rect) {
  const std::size_t stride = static_cast<std::size_t>(rect.width) * RenderPixelBytes(options);
  std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(rect.height));
  std::string error;
  // The loaded world has to match the option, as game objects are chosen at loading too.
  const World& world = options.game_objects ? DemoWorldWithGameObjects() : DemoWorld();
  // EXPECT and not ASSERT, which cannot be used in a function that returns a value; after a
  // failure the caller still gets a buffer of the right size.
  EXPECT_TRUE(RenderRegion(world, options, rect, pixels.data(), stride, &error)) << error;
  return pixels;
}

void ExpectExportOf(const std::string& path, const RenderOptions& options, const RenderRect& rect,
                    const std::string& what) {
  EXPECT_EQ(PngCheckProblems(path), "") << what;
  DecodedPng png;
  std::string error;
  ASSERT_TRUE(DecodePngFile(path, &png, &error)) << what << ": " << error;
  // The sizes must agree before the pixels are compared, since rect.width is used to find the rows
  // of both.
  ASSERT_EQ(png.width_px, rect.width) << what;
  ASSERT_EQ(png.height_px, rect.height) << what;
  EXPECT_EQ(png.bit_depth, 8) << what;
  const int bytes = RenderPixelBytes(options);
  EXPECT_EQ(png.colour_type, bytes == 1 ? 3 : 2) << what;
  // One byte a pixel is a palette index, so equal pixels prove equal colours only if the palettes
  // are equal too.
  if (bytes == 1) {
    base::Palette palette;
    ASSERT_TRUE(RenderPaletteRgb(DemoWorld(), options, &palette, &error)) << error;
    EXPECT_EQ(png.palette_rgb, std::vector<std::uint8_t>(palette.begin(), palette.end())) << what;
  }
  EXPECT_EQ(FirstPixelDifference(png.pixels, Rendered(options, rect), rect.width, bytes), "")
      << what;
}
