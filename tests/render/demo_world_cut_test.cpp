// The demo world drawn whole and cut into strips, 256-pixel tiles and
// quadrants: every cut gives exactly the pixels of the whole, at every scale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "demo/world.h"
#include "render/render.h"
#include "tests/render/world_fixture.h"
#include "world/writers/game_writers.h"

using base::kWorldChunks;
using base::kWorldPixels;
using demo::BuildDemoWorld;
using render::RenderOptions;
using render::RenderRect;
using world::ObjectSource;
using world::World;
using world::WorldLoadOptions;
using world::WriteGameDirectory;

namespace {

const World& DemoWorld() {
  static const World world = [] {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantrel-render-cut-" + std::to_string(getpid()));
    World loaded;
    std::string error;
    WorldLoadOptions options;
    options.game_objects = true;
    EXPECT_TRUE(WriteGameDirectory(dir.string(), BuildDemoWorld()));
    EXPECT_TRUE(LoadWorld(dir.string(), options, &loaded, &error)) << error;
    std::filesystem::remove_all(dir);
    return loaded;
  }();
  return world;
}

// The top-left chunk of the 8 x 8 chunks holding the most game objects: a town.
std::pair<int, int> BusiestChunks(const World& world) {
  int best = -1, best_cx = 0, best_cy = 0;
  for (int cy = 0; cy + 8 <= kWorldChunks; cy += 4) {
    for (int cx = 0; cx + 8 <= kWorldChunks; cx += 4) {
      int n = 0;
      for (int y = cy; y < cy + 8; ++y) {
        for (int x = cx; x < cx + 8; ++x) {
          const std::size_t c = static_cast<std::size_t>(y) * kWorldChunks + x;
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
    for (int scale : {1, 2, 3, 4, 8}) {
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

}  // namespace
