// How long making the demo world takes, and how large its files are.
#include <benchmark/benchmark.h>

#include "tools/demo_world.h"
#include "world/game_files.h"

static void BM_BuildDemoWorld(benchmark::State& state) {
  std::size_t chunk_bytes = 0, shape_bytes = 0;
  for (auto _ : state) {
    const GameWorld world = BuildDemoWorld();
    chunk_bytes = ChunkFileBytes(world).size();
    shape_bytes = FlexArchive("", world.shapes).size();
    benchmark::DoNotOptimize(chunk_bytes);
  }
  state.counters["u7chunks_bytes"] = static_cast<double>(chunk_bytes);
  state.counters["shapes_bytes"] = static_cast<double>(shape_bytes);
}
BENCHMARK(BM_BuildDemoWorld)->Unit(benchmark::kMillisecond)->Iterations(3);
