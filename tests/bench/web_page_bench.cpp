// The web map that draws its own tiles, side by side with the native
// renderer: a 256 x 256 tile and a 1280 x 800 view of the demo world at 1:1
// drawn here on one thread, and the page in headless Chromium (page_bench.js)
// drawing the same tiles in a worker, opening from disk, completing a view,
// animating its colours, and the memory it holds. The page's figures are
// counters of BM_PageInChromium, in milliseconds, shares of a core and MB.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/render.h"
#include "world/world.h"

using render::RenderOptions;
using render::RenderRect;
using render::RenderRegion;
using world::World;

namespace fs = std::filesystem;

namespace {

const std::string kBuild = VANTREL_BUILD_DIR;
// The town the page benchmark looks at, in tiles; the tiles drawn are the
// 8 x 5 from 1,024 pixels left and 640 above its centre, as there.
constexpr int kTownX = 422, kTownY = 1084;
constexpr int kFirstX = kTownX * 8 - 1024, kFirstY = kTownY * 8 - 640;

const World& DemoWorld() {
  static const World world = [] {
    World loaded;
    std::string error;
    if (!LoadWorld(kBuild + "/run/demo", {}, &loaded, &error))
      std::fprintf(stderr, "the demo world cannot be read: %s\n", error.c_str());
    return loaded;
  }();
  return world;
}

void Draw(benchmark::State& state, int width, int height, bool tiles) {
  const World& world = DemoWorld();
  RenderOptions options;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
  std::string error;
  int i = 0;
  for (auto _ : state) {
    RenderRect rect{kFirstX, kFirstY, width, height};
    if (tiles) {
      rect.x += 256 * (i % 8);
      rect.y += 256 * (i / 8 % 5);
      ++i;
    }
    if (!RenderRegion(world, options, rect, out.data(), width, &error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}

void BM_NativeTile256(benchmark::State& state) {
  Draw(state, 256, 256, true);
}
BENCHMARK(BM_NativeTile256)->Unit(benchmark::kMicrosecond);

void BM_NativeView1280x800(benchmark::State& state) {
  Draw(state, 1280, 800, false);
}
BENCHMARK(BM_NativeView1280x800)->Unit(benchmark::kMillisecond);

// A number from page_bench.js's one line of JSON, or -1.
double Field(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\":");
  return at == std::string::npos ? -1 : std::stod(json.substr(at + name.size() + 3));
}

void BM_PageInChromium(benchmark::State& state) {
  const fs::path map =
      fs::temp_directory_path() / ("vantrel-page-bench-" + std::to_string(getpid()));
  const std::string write =
      "'" VANTREL_TOOL "' webmap '" + kBuild + "/run/demo' -o '" + map.string() + "' --quiet";
  if (std::system(write.c_str()) != 0) {
    state.SkipWithError("vantrel-tool webmap failed");
    return;
  }
  for (auto _ : state) {
    const std::string command = "node '" VANTREL_SOURCE_DIR "/tests/bench/page_bench.js' '" +
                                kBuild + "/tests/browser/node_modules' /usr/bin/chromium '" +
                                map.string() + "' " + std::to_string(kTownX) + " " +
                                std::to_string(kTownY);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string json;
    char buffer[512];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr)
      json += buffer;
    if (pipe == nullptr || ::pclose(pipe) != 0 || Field(json, "tile_ms") < 0) {
      state.SkipWithError("the page benchmark failed (Chromium, puppeteer-core?)");
      break;
    }
    for (const char* name : {"first_picture_ms", "first_near_ms", "tile_ms", "tile_back_to_back_ms",
                             "tile_round_trip_ms", "tile_queued_ms", "view_ms", "animation_core",
                             "memory_mb", "memory_end_mb"})
      state.counters[name] = Field(json, name);
  }
  double bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(map))
    if (entry.is_regular_file())
      bytes += static_cast<double>(entry.file_size());
  state.counters["folder_MB"] = bytes / 1e6;
  fs::remove_all(map);
}
BENCHMARK(BM_PageInChromium)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
