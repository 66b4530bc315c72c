// How long reading the whole demo world takes: its map, patterns, shapes,
// TFA.DAT, the 144 U7IFIXnn and the game's objects of INITGAME.DAT.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/demo_world.h"
#include "world/game_files.h"
#include "world/world.h"

namespace {

// The demo world written once into a temporary folder, removed at exit.
const std::string& DemoWorldDir() {
  static const std::string dir = [] {
    std::string path =
        (std::filesystem::temp_directory_path() / "vantrel-world-bench-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr || !WriteGameDirectory(path, BuildDemoWorld()))
      std::abort();
    std::atexit([] { std::filesystem::remove_all(DemoWorldDir()); });
    return path;
  }();
  return dir;
}

void BM_LoadDemoWorld(benchmark::State& state) {
  const std::string& dir = DemoWorldDir();
  WorldLoadOptions options;
  options.game_objects = std::filesystem::exists(dir + "/STATIC/INITGAME.DAT");
  World world;
  for (auto _ : state) {
    std::string error;
    if (!LoadWorld(dir, options, &world, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(world.placed.data());
  }
  state.counters["placed_objects"] = static_cast<double>(world.placed.size());
  std::size_t terrain = 0;
  for (const auto& objects : world.pattern_objects)
    terrain += objects.size();
  state.counters["terrain_objects"] = static_cast<double>(terrain);
}
BENCHMARK(BM_LoadDemoWorld)->Unit(benchmark::kMillisecond);

}  // namespace
