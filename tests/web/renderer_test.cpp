// The renderer built to WebAssembly, run in Node.js on the demo world as the
// web map's workers run it: every rectangle it draws is the native
// renderer's, at 1:1 and scaled, for each roof cut and palette, across the
// world's edge; what it cannot draw it says. The answers' pictures of single
// frames, drawn without the map's own files, are the whole world's frames.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "render/render.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

using render::kAllRoofs;
using render::RenderOptions;
using render::RenderPaletteRgb;
using render::RenderPixelBytes;
using render::RenderRegion;
using world::FrameToDraw;
using world::kTransparentPixel;
using world::LoadWorld;
using world::Shape;
using world::ShapeFrame;
using world::World;
using world::WorldObject;

namespace {

struct Region {
  const char* what;
  std::int64_t x, y;
  int width, height, scale;
  bool objects;
  int roof_lift, palette;
  std::int64_t tick = -1;
  // People drawn among the objects, "x:y:lift:shape:frame;..." (none: nullptr).
  const char* people = nullptr;
};

// The people of r, placed as the page's workers place them.
render::PeopleByChunk PeopleOf(const World& world, const Region& r) {
  std::vector<WorldObject> placed;
  std::istringstream list(r.people ? r.people : "");
  for (std::string one; std::getline(list, one, ';');) {
    int x = 0, y = 0, lift = 0, shape = 0, frame = 0;
    char colon = 0;
    std::istringstream(one) >> x >> colon >> y >> colon >> lift >> colon >> shape >> colon >> frame;
    WorldObject person;
    if (render::PlaceObject(world, world.shape_info, shape, frame, x, y, lift, &person))
      placed.push_back(person);
  }
  render::PeopleByChunk people;
  render::SortPeopleByChunk(std::move(placed), &people);
  return people;
}

// The native renderer's picture in RGBA, as the module answers it.
std::vector<std::uint8_t> NativeRgba(const World& world, const Region& r) {
  RenderOptions options;
  options.scale = r.scale;
  options.objects = r.objects;
  options.roof_lift = r.roof_lift;
  options.palette = r.palette;
  options.tick = r.tick;
  const render::PeopleByChunk people = PeopleOf(world, r);
  if (r.people)
    options.people = &people;
  const int bytes = RenderPixelBytes(options);
  std::vector<std::uint8_t> drawn(static_cast<std::size_t>(r.width) * r.height * bytes);
  std::string error;
  EXPECT_TRUE(RenderRegion(world, options, {r.x, r.y, r.width, r.height}, drawn.data(),
                           static_cast<std::size_t>(r.width) * bytes, &error))
      << error;
  base::Palette palette;
  EXPECT_TRUE(RenderPaletteRgb(world, options, &palette, &error)) << error;
  std::vector<std::uint8_t> rgba;
  for (std::size_t i = 0; i < drawn.size(); i += bytes) {
    const std::uint8_t* rgb = bytes == 1 ? &palette[3 * drawn[i]] : &drawn[i];
    rgba.insert(rgba.end(), rgb, rgb + 3);
    rgba.push_back(255);
  }
  return rgba;
}

// Draws r in Node through the page's worker code into out; x, when given, in
// place of r.x; view, when given ("x,y,width,height"), loaded first.
ProgramRun DrawInNode(const Region& r, const std::string& out, const std::string& x = "",
                      const std::string& view = "") {
  const auto n = [](std::int64_t v) { return std::to_string(v); };
  std::vector<std::string> command = {"/usr/bin/env",
                                      "node",
                                      "--no-experimental-fetch",
                                      BuiltProgram("tests/web/draw_region.js"),
                                      VANTREL_WEB_RENDERER_FILE,
                                      VANTREL_WORKER_SCRIPT,
                                      BuiltProgram("run/demo"),
                                      x.empty() ? n(r.x) : x,
                                      n(r.y),
                                      n(r.width),
                                      n(r.height),
                                      n(r.scale),
                                      n(r.objects),
                                      n(r.roof_lift),
                                      n(r.palette),
                                      n(r.tick),
                                      out};
  if (!view.empty())
    command.push_back(view);
  if (r.people)
    command.push_back(std::string("people=") + r.people);
  return RunProgram(command, "", {}, 60000);
}

TEST(WebRenderer, DrawsInNodeWhatTheNativeRendererDraws) {
  if (RunProgram({"/usr/bin/env", "node", "--version"}).status != 0)
    GTEST_SKIP() << "no Node.js here (scripts/install-deps installs it)";
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(BuiltProgram("run/demo"), {}, &world, &error)) << error;
  const Region regions[] = {
      {"a town at 1:1", 3056, 8432, 256, 256, 1, true, kAllRoofs, 0},
      {"its roofs cut at lift 5", 3056, 8432, 256, 256, 1, true, 5, 0},
      {"cut at lift 1", 3056, 8432, 256, 256, 1, true, 1, 0},
      {"the ground alone", 3056, 8432, 256, 256, 1, false, kAllRoofs, 0},
      {"the second palette", 3056, 8432, 256, 256, 1, true, kAllRoofs, 1},
      {"across the world's corner", 24576 - 100, 24576 - 60, 256, 200, 1, true, kAllRoofs, 0},
      {"at 1:8", 256, 512, 256, 256, 8, true, 5, 0},
      {"at 1:32, past the edge", 512, 512, 256, 256, 32, true, kAllRoofs, 1},
      {"its lamps 3 steps into the animation", 3328, 8600, 160, 160, 1, true, kAllRoofs, 0, 3},
      {"and 1,001", 3328, 8600, 160, 160, 1, true, kAllRoofs, 0, 1001},
      // Marta at her counter under the shop's roof, Garrick and one of
      // another shape and frame reflected in the square, one outside the world.
      {"people under the roof and in the open", 19840, 2560, 256, 256, 1, true, kAllRoofs, 0, -1,
       "2492:329:0:201:0;2500:327:0:202:0;2505:331:2:200:32;4000:10:0:200:0"},
      {"with the roofs cut", 19840, 2560, 256, 256, 1, true, 4, 0, -1,
       "2492:329:0:201:0;2500:327:0:202:0;2505:331:2:200:32"},
      {"and at 1:4", 4864, 512, 256, 256, 4, true, kAllRoofs, 0, -1, "2492:329:0:201:0"},
  };
  TempDir temp;
  for (const Region& r : regions) {
    SCOPED_TRACE(r.what);
    const std::string out = temp.File("drawn.rgba");
    const ProgramRun run = DrawInNode(r, out);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string drawn = ReadFileBytes(out);
    const std::vector<std::uint8_t> expected = NativeRgba(world, r);
    ASSERT_EQ(drawn.size(), expected.size());
    EXPECT_EQ(std::memcmp(drawn.data(), expected.data(), expected.size()), 0);
  }

  // What it cannot draw, it says, as the native renderer does.
  const ProgramRun bad_scale =
      DrawInNode({"", 0, 0, 16, 16, 7, true, kAllRoofs, 0}, temp.File("x"));
  EXPECT_EQ(bad_scale.status, 1);
  EXPECT_NE(bad_scale.err.find("scale 7"), std::string::npos) << bad_scale.err;
  const ProgramRun bad_place =
      DrawInNode({"", 0, 0, 16, 16, 1, true, kAllRoofs, 0}, temp.File("x"), "NaN");
  EXPECT_EQ(bad_place.status, 1);
  EXPECT_NE(bad_place.err.find("x must be a whole number"), std::string::npos) << bad_place.err;
  const ProgramRun bad_palette =
      DrawInNode({"", 0, 0, 16, 16, 1, true, kAllRoofs, 9}, temp.File("x"));
  EXPECT_EQ(bad_palette.status, 1);
  EXPECT_NE(bad_palette.err.find("PALETTES.FLX' has no entry 9"), std::string::npos)
      << bad_palette.err;
}

// A worker given a view reads its part of the world first and draws the
// tiles in it from that part, the native renderer's pixels; a tile beyond
// it is drawn once the rest is read, as exactly. draw_region.js draws each
// again after the rest and checks the pictures are one.
TEST(WebRenderer, AViewReadFirstDrawsWhatTheWholeWorldDraws) {
  if (RunProgram({"/usr/bin/env", "node", "--version"}).status != 0)
    GTEST_SKIP() << "no Node.js here (scripts/install-deps installs it)";
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(BuiltProgram("run/demo"), {}, &world, &error)) << error;
  const std::string town_view = "2544,8176,1280,800";
  struct Case {
    Region region;
    const char* from;
  };
  const Case cases[] = {
      {{"a tile of the view", 3056, 8432, 256, 256, 1, true, kAllRoofs, 0}, "part"},
      {{"its roofs cut, its lamps animated", 3328, 8600, 160, 160, 1, true, 3, 0, 3}, "part"},
      {{"a tile far from it", 20000, 1000, 256, 256, 1, true, kAllRoofs, 0}, "whole"},
      {{"at 1:8", 256, 512, 256, 256, 8, true, 5, 0}, "whole"},
  };
  TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region.what);
    const std::string out = temp.File("drawn.rgba");
    const ProgramRun run = DrawInNode(c.region, out, "", town_view);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.from), std::string::npos) << run.out;
    const std::string drawn = ReadFileBytes(out);
    const std::vector<std::uint8_t> expected = NativeRgba(world, c.region);
    ASSERT_EQ(drawn.size(), expected.size());
    EXPECT_EQ(std::memcmp(drawn.data(), expected.data(), expected.size()), 0);
  }
}

// The picture of shape:frame that the whole world holds, as the answers
// colour it: its width and height, 32-bit little endian, then its RGBA
// (clear where an object's frame has no pixel); 0 and 0 for no such frame.
std::string ExpectedFrame(const World& world, int shape, int frame, int palette) {
  const auto le32 = [](int v) {
    std::string bytes(4, '\0');
    // The lowest byte comes first: 320, which is 0x140, becomes 40 01 00 00 in hex.
    for (int i = 0; i < 4; ++i)
      bytes[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
    return bytes;
  };
  bool reflected = false;
  const ShapeFrame* picture = FrameToDraw(world, shape, frame, &reflected);
  // Leaving here also keeps shape numbers such as -1 and 99999 from being used as an index into
  // world.shapes below.
  if (picture == nullptr)
    return le32(0) + le32(0);
  RenderOptions options;
  options.palette = palette;
  base::Palette rgb{};
  std::string error;
  EXPECT_TRUE(RenderPaletteRgb(world, options, &rgb, &error)) << error;
  // The frame is stored unreflected and FrameToDraw only reports the reflection, so width and
  // height change places here.
  const int width = reflected ? picture->height_px : picture->width_px;
  const int height = reflected ? picture->width_px : picture->height_px;
  std::string out = le32(width) + le32(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Reflecting swaps rows and columns: in a frame stored 16 wide, pixel x 2, y 5 is read from
      // 2 * 16 + 5 = 37 when reflected and from 5 * 16 + 2 = 82 when not.
      const std::uint8_t index =
          reflected ? picture->pixels[static_cast<std::size_t>(x) * picture->width_px + y]
                    : picture->pixels[static_cast<std::size_t>(y) * picture->width_px + x];
      // Only encoded shapes have clear pixels; in a ground shape the same index is a colour like
      // the others.
      const bool clear =
          world.shapes[static_cast<std::size_t>(shape)].encoded && index == kTransparentPixel;
      // A clear pixel is zero in its colour as well as its alpha, because the bytes are compared
      // exactly.
      for (int c = 0; c < 3; ++c)
        out += clear ? '\0' : static_cast<char>(rgb[3 * index + c]);
      out += clear ? '\0' : '\xFF';
    }
  }
  return out;
}

TEST(WebRenderer, TheAnswersDrawFramesWithoutTheMapsFilesAsTheWholeWorldHoldsThem) {
  if (RunProgram({"/usr/bin/env", "node", "--version"}).status != 0)
    GTEST_SKIP() << "no Node.js here (scripts/install-deps installs it)";
  World world;
  std::string error;
  ASSERT_TRUE(LoadWorld(BuiltProgram("run/demo"), {}, &world, &error)) << error;
  // A ground frame, an object's, one drawn reflected, and frames there are not.
  int ground = -1, object = -1;
  // The shapes are looked up and not written as numbers, so the test does not depend on the demo
  // world's numbering.
  for (std::size_t n = 0; n < world.shapes.size(); ++n) {
    const Shape& shape = world.shapes[n];
    if (ground < 0 && !shape.encoded && !shape.frames.empty())
      ground = static_cast<int>(n);
    // More than one frame, because frame 1 is asked for below; fewer than 32, so that the number
    // just past the last frame stays under 32.
    if (object < 0 && shape.encoded && shape.frames.size() > 1 && shape.frames.size() < 32)
      object = static_cast<int>(n);
  }
  const WorldObject* mirrored = nullptr;
  // The first placed object that is drawn reflected will do. The pointer leads into world.placed,
  // so the world must stay unchanged while it is used.
  for (const WorldObject& placed : world.placed) {
    bool reflected = false;
    if (FrameToDraw(world, placed.shape, placed.frame, &reflected) != nullptr && reflected) {
      mirrored = &placed;
      break;
    }
  }
  // Asserted before object is used as an index, where -1 would become a huge number.
  ASSERT_TRUE(ground >= 0 && object >= 0 && mirrored != nullptr);
  const int object_frames =
      static_cast<int>(world.shapes[static_cast<std::size_t>(object)].frames.size());
  // For an object of 5 frames the two numbers past its end are 5 and 37.
  const std::vector<std::pair<int, int>> frames = {{ground, 0},
                                                   {object, 0},
                                                   {object, 1},
                                                   {mirrored->shape, mirrored->frame},
                                                   {object, object_frames},
                                                   {object, 32 + object_frames},
                                                   {-1, 0},
                                                   {99999, 0}};
  TempDir temp;
  // The same frames in both palettes, so that a renderer that ignored the palette's number would
  // be found out.
  for (const int palette : {0, 1}) {
    SCOPED_TRACE("palette " + std::to_string(palette));
    std::vector<std::string> command = {"/usr/bin/env",
                                        "node",
                                        "--no-experimental-fetch",
                                        BuiltProgram("tests/web/draw_frames.js"),
                                        VANTREL_WEB_RENDERER_FILE,
                                        BuiltProgram("run/demo"),
                                        std::to_string(palette),
                                        temp.File("frames")};
    std::string expected;
    // The frame's name and its expected bytes are added in the same step, so the pictures are
    // expected in the order they were asked for, one straight after the other.
    for (const auto& [shape, frame] : frames) {
      command.push_back(std::to_string(shape) + ":" + std::to_string(frame));
      expected += ExpectedFrame(world, shape, frame, palette);
    }
    const ProgramRun run = RunProgram(command, "", {}, 60000);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string drawn = ReadFileBytes(temp.File("frames"));
    ASSERT_EQ(drawn.size(), expected.size());
    // EXPECT_TRUE on the comparison keeps the pictures' raw bytes out of a failure's message.
    EXPECT_TRUE(drawn == expected);
  }
}

}  // namespace
