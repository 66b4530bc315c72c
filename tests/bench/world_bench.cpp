// How long reading the whole demo world takes: its map, patterns, shapes,
// TFA.DAT, the 144 U7IFIXnn and the game's objects of INITGAME.DAT.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo/world.h"
#include "world/world.h"
#include "world/writers/game_writers.h"

using base::kSuperchunkCount;
using demo::BuildDemoWorld;
using world::GameWorld;
using world::kShapeCount;
using world::LoadWorld;
using world::TileWord;
using world::World;
using world::WorldLoadOptions;
using world::WriteGameDirectory;

namespace {

std::string TemporaryFolder(const char* name) {
  std::string path = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
  if (mkdtemp(path.data()) == nullptr)
    std::abort();
  return path;
}

// The demo world written once into a temporary folder, removed at exit. The
// folder's name is never destroyed: the removal, registered while the name is
// made, runs after the name would be.
const std::string& DemoWorldDir() {
  static const std::string& dir = *[] {
    std::string path =
        (std::filesystem::temp_directory_path() / "vantrel-world-bench-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr || !WriteGameDirectory(path, BuildDemoWorld()))
      std::abort();
    std::atexit([] { std::filesystem::remove_all(DemoWorldDir()); });
    return new std::string(path);
  }();
  return dir;
}

// A world as full as the game's: the demo world's shapes and ground over
// 3,072 patterns or more, each with a terrain object, 2,000 fixed objects in every superchunk and
// 500 of the game's, 360,000 objects in all (its name kept as DemoWorldDir's).
const std::string& FullWorldDir() {
  static const std::string& dir = *[] {
    GameWorld world = BuildDemoWorld();
    const std::size_t ground = world.chunks.size();
    while (world.chunks.size() < 3072)
      world.chunks.push_back(world.chunks[world.chunks.size() % ground]);
    for (std::size_t n = 0; n < world.chunks.size(); ++n)
      world.chunks[n][n * 37 % 256] = TileWord(150 + static_cast<int>(n % 10), 0);
    for (std::size_t c = 0; c < world.map.size(); ++c)
      world.map[c] = static_cast<std::uint16_t>((world.map[c] + c) % world.chunks.size());
    world.shape_info.resize(kShapeCount);
    world.fixed_objects.resize(kSuperchunkCount);
    world.game_objects.resize(kSuperchunkCount);
    for (int s = 0; s < kSuperchunkCount; ++s) {
      for (int i = 0; i < 2000; ++i)
        world.fixed_objects[s].push_back(
            {i % 256, i % 16, i / 16 % 16, i % 7, 150 + i % 10, i % 3});
      for (int i = 0; i < 500; ++i)
        world.game_objects[s].push_back(
            {i % 256, i / 2 % 256, 150 + i % 10, 0, i % 5, 0, 6, {}, {}, {}, {}});
    }
    const std::string path = TemporaryFolder("vantrel-world-bench-full");
    if (!WriteGameDirectory(path, world))
      std::abort();
    std::atexit([] { std::filesystem::remove_all(FullWorldDir()); });
    return new std::string(path);
  }();
  return dir;
}

void LoadWorldRepeatedly(benchmark::State& state, const std::string& dir,
                         std::vector<bool> superchunks = {}) {
  WorldLoadOptions options;
  options.superchunks = std::move(superchunks);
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

void BM_LoadDemoWorld(benchmark::State& state) {
  LoadWorldRepeatedly(state, DemoWorldDir());
}
BENCHMARK(BM_LoadDemoWorld)->Unit(benchmark::kMillisecond);

// What the web map's workers read first for a view of the town its
// benchmark opens on (tile 422, 1084): the 3 x 3 superchunks around it.
void BM_LoadDemoWorldViewFirst(benchmark::State& state) {
  std::vector<bool> superchunks(base::kSuperchunkCount, false);
  for (int sy = 3; sy <= 5; ++sy)
    for (int sx = 0; sx <= 2; ++sx)
      superchunks[static_cast<std::size_t>(sy * base::kSuperchunksAcross + sx)] = true;
  LoadWorldRepeatedly(state, DemoWorldDir(), superchunks);
}
BENCHMARK(BM_LoadDemoWorldViewFirst)->Unit(benchmark::kMillisecond);

void BM_LoadFullWorld(benchmark::State& state) {
  LoadWorldRepeatedly(state, FullWorldDir());
}
BENCHMARK(BM_LoadFullWorld)->Unit(benchmark::kMillisecond);

}  // namespace
