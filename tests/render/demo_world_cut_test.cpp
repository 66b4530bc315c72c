// The demo world drawn whole and cut into strips, 256-pixel tiles and
// quadrants: every cut gives exactly the pixels of the whole, at every scale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "demo/world.h"
#include "render/render.h"
#include "render/view_first.h"
#include "tests/render/world_fixture.h"
#include "world/writers/game_writers.h"

using base::kWorldChunks;
using base::kWorldPixels;
using demo::BuildDemoWorld;
using render::PartDrawsExactly;
using render::RenderOptions;
using render::RenderRect;
using render::SuperchunksAround;
using world::ObjectSource;
using world::World;
using world::WorldLoadOptions;
using world::WriteGameDirectory;

namespace {

// The demo world's game folder, written once for the tests of this run and
// removed at exit. Its name is never destroyed: the removal, registered while
// the name is made, runs after the name would be.
const std::string& DemoWorldDir() {
  static const std::string& dir = *[] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vantrel-render-cut-" + std::to_string(getpid()));
    EXPECT_TRUE(WriteGameDirectory(path.string(), BuildDemoWorld()));
    std::atexit([] { std::filesystem::remove_all(DemoWorldDir()); });
    return new std::string(path.string());
  }();
  return dir;
}

// The demo world with its game objects, of the superchunks given alone
// when any are.
World LoadDemoWorld(const std::vector<bool>& superchunks = {}) {
  World loaded;
  std::string error;
  WorldLoadOptions options;
  options.game_objects = true;
  options.superchunks = superchunks;
  EXPECT_TRUE(LoadWorld(DemoWorldDir(), options, &loaded, &error)) << error;
  return loaded;
}

const World& DemoWorld() {
  static const World world = LoadDemoWorld();
  return world;
}

// The top-left chunk of the 8 x 8 chunks holding the most game objects: a town.
std::pair<int, int> BusiestChunks(const World& world) {
  // Starting at -1 makes the first window win even when it holds no objects; on a tie the earlier
  // window stays.
  int best = -1, best_cx = 0, best_cy = 0;
  // Windows of 8 chunks move by 4, so they overlap by half and a town across one window's edge
  // falls further inside the next.
  for (int cy = 0; cy + 8 <= kWorldChunks; cy += 4) {
    for (int cx = 0; cx + 8 <= kWorldChunks; cx += 4) {
      int n = 0;
      for (int y = cy; y < cy + 8; ++y) {
        for (int x = cx; x < cx + 8; ++x) {
          const std::size_t c = static_cast<std::size_t>(y) * kWorldChunks + x;
          // A chunk's objects lie from its own entry up to the next chunk's, so the table needs
          // one entry beyond the last chunk.
          for (std::uint32_t i = world.placed_first[c]; i < world.placed_first[c + 1]; ++i)
            n += world.placed[i].source == ObjectSource::kGame;
        }
      }
      if (n > best) {
        best = n;
        best_cx = cx;
        best_cy = cy;
      }
    }
  }
  return {best_cx, best_cy};
}

TEST(RenderDemoWorld, EveryCutGivesThePixelsOfTheWhole) {
  const World& world = DemoWorld();
  ASSERT_TRUE(world.has_game_objects);
  const auto [cx, cy] = BusiestChunks(world);
  struct Region {
    const char* name;
    std::int64_t x, y;  // world pixels
  };
  // A town, its cuts falling just past chunk edges, and the world's corner.
  const Region regions[] = {{"a town", cx * 128 + 2, cy * 128 + 3},
                            {"the world's corner", kWorldPixels - 517, kWorldPixels - 389}};
  const int side_px = 1152;
  for (const Region& region : regions) {
    for (int scale : {1, 2, 3, 4, 8, 16}) {
      RenderOptions options;
      options.scale = scale;
      options.game_objects = true;
      options.grid = true;
      const RenderRect rect{region.x / scale, region.y / scale, side_px / scale, side_px / scale};
      const Picture whole = Render(world, options, rect);
      struct Cut {
        const char* name;
        int w, h;
      };
      const Cut cuts[] = {{"strips", rect.width, 37},
                          {"256-pixel tiles", 256, 256},
                          {"quadrants", (rect.width + 1) / 2, (rect.height + 1) / 2}};
      for (const Cut& cut : cuts) {
        EXPECT_EQ(Difference(RenderInPieces(world, options, rect, cut.w, cut.h), whole), "")
            << region.name << " at 1:" << scale << " in " << cut.name;
      }
    }
  }
}

// A view read before the rest of the world draws, wherever the part read
// can draw exactly, the pixels of the whole world; beyond, where objects of
// the superchunks left out reach in, it is found unable to.
TEST(RenderDemoWorld, AViewReadFirstDrawsThePixelsOfTheWholeWorld) {
  const World& whole = DemoWorld();
  const auto [cx, cy] = BusiestChunks(whole);
  struct View {
    const char* name;
    RenderRect rect;  // world pixels
  };
  // A town, and a view across the world's corner (the world wraps).
  const View views[] = {
      {"a town", {cx * 128 - 500, cy * 128 - 300, 1536, 1056}},
      {"the world's corner", {kWorldPixels - 700, kWorldPixels - 500, 1280, 800}}};
  for (const View& view : views) {
    SCOPED_TRACE(view.name);
    const std::vector<bool> superchunks = SuperchunksAround(view.rect);
    const World part = LoadDemoWorld(superchunks);
    // Of the superchunks left out, the part holds no objects.
    std::size_t left_out = 0;
    for (int c = 0; c < kWorldChunks * kWorldChunks; ++c) {
      const int s = base::SuperchunkOfTile(c % kWorldChunks * 16, c / kWorldChunks * 16);
      if (superchunks[static_cast<std::size_t>(s)])
        continue;
      left_out += whole.placed_first[c + 1] - whole.placed_first[c];
      EXPECT_EQ(part.placed_first[c + 1], part.placed_first[c]);
    }
    EXPECT_GT(left_out, whole.placed.size() / 2);
    EXPECT_EQ(part.placed.size() + left_out, whole.placed.size());
    RenderOptions options;
    options.game_objects = true;
    ASSERT_TRUE(PartDrawsExactly(part, superchunks, view.rect));
    EXPECT_EQ(Difference(Render(part, options, view.rect), Render(whole, options, view.rect)), "");
    for (int roof_lift : {5, 1}) {
      options.roof_lift = roof_lift;
      EXPECT_EQ(Difference(Render(part, options, view.rect), Render(whole, options, view.rect)), "")
          << "cut at lift " << roof_lift;
    }
    options.roof_lift = RenderOptions{}.roof_lift;

    // Across the edge of what was read, right and below, and just inside it,
    // where objects from beyond can reach, it says it cannot.
    const std::int64_t edge_x =
        (base::FloorDiv(view.rect.x + view.rect.width - 1, base::kSuperchunkPixels) + 2) *
        base::kSuperchunkPixels;
    const std::int64_t edge_y =
        (base::FloorDiv(view.rect.y + view.rect.height - 1, base::kSuperchunkPixels) + 2) *
        base::kSuperchunkPixels;
    const RenderRect edges[] = {{edge_x - 256, view.rect.y, 512, 2048},
                                {view.rect.x, edge_y - 256, 2048, 512},
                                {edge_x - 16, edge_y - 16, 16, 16}};
    for (const RenderRect& edge : edges)
      EXPECT_FALSE(PartDrawsExactly(part, superchunks, edge));
    EXPECT_TRUE(PartDrawsExactly(whole, {}, edges[0]));
  }
}

}  // namespace
