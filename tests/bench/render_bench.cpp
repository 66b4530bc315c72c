// Drawing the demo world: one superchunk with every layer and with the
// ground alone on one thread, and the whole world in strips on every core.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo/world.h"
#include "render/render.h"
#include "world/world.h"
#include "world/writers/game_writers.h"

using base::kChunkPixels;
using base::kSuperchunkChunks;
using base::kWorldChunks;
using base::kWorldPixels;
using demo::BuildDemoWorld;
using render::RenderOptions;
using render::RenderPixelBytes;
using render::RenderRect;
using render::RenderRegion;
using world::kWorldSuperchunks;
using world::World;
using world::WorldLoadOptions;
using world::WriteGameDirectory;

namespace {

// The demo world, written once into a temporary folder and read back.
const World& DemoWorld() {
  // The static's initialiser runs on the first call only, so the benchmarks in this process share
  // one loaded world and the loading is done once.
  static const World world = [] {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("vantrel-render-bench-" + std::to_string(getpid()));
    World loaded;
    std::string error;
    WorldLoadOptions options;
    options.game_objects = true;
    if (!WriteGameDirectory(dir.string(), BuildDemoWorld()) ||
        !LoadWorld(dir.string(), options, &loaded, &error))
      std::fprintf(stderr, "the demo world could not be made: %s\n", error.c_str());
    std::filesystem::remove_all(dir);
    return loaded;
  }();
  return world;
}

// The superchunk with the most objects.
int BusiestSuperchunk(const World& world) {
  // One total per superchunk, row by row; the index of the largest is the result.
  std::vector<std::size_t> count(kWorldSuperchunks * kWorldSuperchunks, 0);
  for (int cy = 0; cy < kWorldChunks; ++cy) {
    for (int cx = 0; cx < kWorldChunks; ++cx) {
      const std::size_t c = static_cast<std::size_t>(cy) * kWorldChunks + cx;
      // placed_first holds running offsets: the objects of chunk c lie from entry c up to entry c
      // + 1, so it needs one entry more than there are chunks.
      std::size_t n = world.placed_first[c + 1] - world.placed_first[c];
      // A chunk whose pattern number lies past the end of pattern_objects adds no pattern objects.
      if (world.map[c] < world.pattern_objects.size())
        n += world.pattern_objects[world.map[c]].size();
      // The integer divisions turn chunk coordinates into superchunk ones: with 16 chunks to a
      // superchunk and 12 superchunks to a row, chunk (35, 20) falls in column 2, row 1, which is
      // 1 * 12 + 2 = 14.
      count[(cy / kSuperchunkChunks) * kWorldSuperchunks + cx / kSuperchunkChunks] += n;
    }
  }
  // On a tie max_element gives the first, so the choice is the same on every run.
  return static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
}

void RenderSuperchunk(benchmark::State& state, bool objects) {
  const World& world = DemoWorld();
  const int s = BusiestSuperchunk(world);
  RenderOptions options;
  options.objects = objects;
  options.game_objects = objects;
  const int side = kSuperchunkChunks * kChunkPixels;
  // Undoes the row-by-row numbering: with 12 to a row, superchunk 14 is column 2, row 1, and its
  // corner lies at (2 * side, side).
  const RenderRect rect{(s % kWorldSuperchunks) * side, (s / kWorldSuperchunks) * side, side, side};
  std::vector<std::uint8_t> out(static_cast<std::size_t>(side) * side);
  std::string error;
  for (auto _ : state) {
    if (!RenderRegion(world, options, rect, out.data(), side, &error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["superchunk"] = s;
  state.counters["objects"] = static_cast<double>(world.placed.size());
  // An item is a pixel here, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_SuperchunkAllLayers(benchmark::State& state) {
  RenderSuperchunk(state, true);
}
void BM_SuperchunkGroundOnly(benchmark::State& state) {
  RenderSuperchunk(state, false);
}
BENCHMARK(BM_SuperchunkAllLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuperchunkGroundOnly)->Unit(benchmark::kMillisecond);

// The whole world in strips of 256 output rows, taken by every core in turn.
void BM_WholeWorldAllCores(benchmark::State& state) {
  const World& world = DemoWorld();
  RenderOptions options;
  options.scale = static_cast<int>(state.range(0));
  options.game_objects = true;
  options.grid = options.scale > 1;
  const int side = kWorldPixels / options.scale;
  const int strip_rows = 256;
  // Rounds up so that a partial last strip is still drawn; a side of 24,576 gives 96 strips, and
  // at scale 8 a side of 3,072 gives 12.
  const int strips = (side + strip_rows - 1) / strip_rows;
  // hardware_concurrency may return 0 when the count is unknown; one thread is used then.
  const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::size_t stride = static_cast<std::size_t>(side) * RenderPixelBytes(options);
  for (auto _ : state) {
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        // Each thread draws into its own buffer, reused from strip to strip, so no two threads
        // write to the same pixels.
        std::vector<std::uint8_t> strip(stride * strip_rows);
        std::string error;
        // The atomic increment hands each strip number to one thread only; a thread stops at its
        // first number past the end.
        for (int i = next++; i < strips; i = next++) {
          const RenderRect rect{0, static_cast<std::int64_t>(i) * strip_rows, side,
                                std::min(strip_rows, side - i * strip_rows)};
          if (!RenderRegion(world, options, rect, strip.data(), stride, &error))
            failed = true;
          benchmark::DoNotOptimize(strip.data());
        }
      });
    }
    // All threads must be joined before the pool and the atomics they refer to go out of scope,
    // and before failed is read.
    for (std::thread& t : pool)
      t.join();
    if (failed)
      state.SkipWithError("a strip could not be drawn");
  }
  state.counters["threads"] = threads;
}
// The drawing happens on other threads, so wall time is measured; the main thread's CPU time would
// miss it.
BENCHMARK(BM_WholeWorldAllCores)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
