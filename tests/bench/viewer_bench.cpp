// Computing the transparency table of a palette (without the progress line).
#include <benchmark/benchmark.h>

#include <vector>

#include "viewer/trans_table.h"

namespace {

void BM_FillTransTable(benchmark::State& state) {
  Palette palette;
  std::uint32_t seed = 1;
  for (std::uint8_t& component : palette) {
    seed = seed * 1103515245u + 12345u;
    component = static_cast<std::uint8_t>((seed >> 16) % 64);
  }
  std::vector<std::uint8_t> table(65536);
  for (auto _ : state) {
    FillTransTable(palette, table.data(), nullptr);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_FillTransTable)->Unit(benchmark::kMillisecond);

}  // namespace
