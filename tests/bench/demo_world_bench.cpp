// How long making the demo world takes, and how large its files are.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "demo/world.h"
#include "world/writers/game_writers.h"

using demo::BuildDemoWorld;
using world::ChunkFileBytes;
using world::FlexArchive;
using world::GameWorld;
using world::WriteGameDirectory;

// The loop times the build and the making of both file images together; the sizes outlive the
// loop, so the counters report the last iteration.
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

// Writing all of its files (each to a temporary file, on disk, then renamed).
static void BM_WriteDemoWorld(benchmark::State& state) {
  // Built once ahead of the loop, so its cost stays out of the write times.
  const GameWorld world = BuildDemoWorld();
  // The process id in the name keeps two runs at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vantrel-demo-bench-" + std::to_string(getpid()));
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    if (!WriteGameDirectory(dir.string(), world)) {
      state.SkipWithError("cannot write the demo world");
      break;
    }
    // Starts again in each iteration, so the counter holds the size of one written set rather than
    // the sum of three.
    bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "STATIC"))
      bytes += entry.file_size();
  }
  // Reached after a failed write too, since the break leaves only the loop.
  std::filesystem::remove_all(dir);
  state.counters["files_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteDemoWorld)->Unit(benchmark::kMillisecond)->Iterations(3);
