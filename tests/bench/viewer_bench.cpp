// Computing the transparency table of a palette (without the progress line),
// beside the plain form of the same computation.
#include <benchmark/benchmark.h>

#include <vector>

#include "demo/palette.h"
#include "tests/support/trans_table_reference.h"
#include "viewer/trans_table.h"

using demo::DemoPalette;

namespace {

// Wrapping the palette in a struct lets MakePalette return it by value even where Palette is a
// plain array.
struct BenchPalette {
  Palette bytes;
};

// Scattered 6-bit colours (argument 0) or the bundled palette (argument 1).
BenchPalette MakePalette(int kind) {
  BenchPalette palette;
  if (kind == 1) {
    const base::Palette bundled = DemoPalette();
    for (int e = 0; e < kPaletteBytes; ++e)
      palette.bytes[e] = bundled[e];
    return palette;
  }
  // The fixed seed gives both benchmarks the same colours in every run, so their times can be
  // compared.
  std::uint32_t seed = 1;
  for (std::uint8_t& component : palette.bytes) {
    // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat quickly, so
    // the component comes from bit 16 up: the first seed is 1103527590, shifted 16838, and modulo
    // 64 that gives 6.
    seed = seed * 1103515245u + 12345u;
    component = static_cast<std::uint8_t>((seed >> 16) % 64);
  }
  return palette;
}

void BM_FillTransTable(benchmark::State& state) {
  const BenchPalette palette = MakePalette(static_cast<int>(state.range(0)));
  // Allocated once before the loop, so the timing covers the filling alone.
  std::vector<std::uint8_t> table(65536);
  for (auto _ : state) {
    FillTransTable(palette.bytes, table.data(), nullptr);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_FillTransTable)->ArgName("bundled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Takes the same argument values as BM_FillTransTable, so rows with equal "bundled" compare like
// with like.
void BM_StraightforwardTransTable(benchmark::State& state) {
  const BenchPalette palette = MakePalette(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> table(65536);
  for (auto _ : state) {
    StraightforwardTransTable(palette.bytes, table.data());
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_StraightforwardTransTable)
    ->ArgName("bundled")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
