// What the view pays per chunk: the two file opens and reads of ComposeChunk
// and its 256 tile blits, and the blits alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "common/viewer_state.h"
#include "hosts/headless_host.h"
#include "machine/host.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_dir.h"
#include "viewer/chunks.h"
#include "viewer/ground_shapes.h"

using base::kWorldChunks;
using world::ChunkPattern;
using world::GameWorld;
using world::TileWord;

namespace {

// A world of 16 patterns over 8 shapes of 4 frames, every tile drawn.
struct BenchWorld {
  BenchWorld() {
    InstallHost(&host);
    GameWorld world;
    for (int shape = 0; shape < 8; ++shape) {
      SetShapeFrames(&world, shape,
                     {DistinctFrame(shape % 4), DistinctFrame((shape + 1) % 4), PlainFrame(7),
                      PlainFrame(static_cast<std::uint8_t>(shape))});
    }
    world.shapes.resize(kLoadedGroundShapes);
    for (int n = 0; n < 16; ++n) {
      ChunkPattern pattern;
      for (int i = 0; i < 256; ++i)
        pattern[i] = TileWord((i + n) % 8, (i / 16 + n) % 4);
      AddChunkPattern(&world, pattern);
    }
    for (int i = 0; i < kWorldChunks * kWorldChunks; ++i)
      world.map[i] = i % 16;
    WriteGame("game", world);
    std::strcpy(viewer.game_path, "game");
    for (int shape = 0; shape < kLoadedGroundShapes; ++shape)
      LoadGroundShape(shape);
    chunk = NewBitmap(kChunkSidePx, kChunkSidePx);
  }
  ~BenchWorld() {
    FreeBitmap(chunk);
    ResetViewerState();
  }
  TempDir dir;
  HeadlessHost host;
  Bitmap* chunk = nullptr;
};

void BM_ComposeChunk(benchmark::State& state) {
  BenchWorld bench;
  int column = 0;
  for (auto _ : state) {
    ComposeChunk(column / 16 % 12, 3, column % 16, 5, bench.chunk);
    ++column;
    benchmark::DoNotOptimize(BitmapPixels(bench.chunk)[0]);
  }
}
BENCHMARK(BM_ComposeChunk);

// The 256 tile blits of one chunk without the files.
void BM_ChunkTileBlits(benchmark::State& state) {
  BenchWorld bench;
  SelectDestination(bench.chunk);
  for (auto _ : state) {
    for (int ty = 0; ty < 16; ++ty) {
      for (int tx = 0; tx < 16; ++tx) {
        BlitBitmap(static_cast<std::int16_t>(8 * tx), static_cast<std::int16_t>(8 * ty),
                   FrameSetFrame(viewer.frame_sets[(tx + ty) % 8], ty % 4), 0);
      }
    }
    benchmark::DoNotOptimize(BitmapPixels(bench.chunk)[0]);
  }
}
BENCHMARK(BM_ChunkTileBlits);

// LoadAndView's reading of the 160 ground-tile shapes.
void BM_LoadGroundShapes(benchmark::State& state) {
  BenchWorld bench;
  for (auto _ : state) {
    for (int shape = 0; shape < kLoadedGroundShapes; ++shape)
      LoadGroundShape(shape);
  }
}
BENCHMARK(BM_LoadGroundShapes);

}  // namespace
