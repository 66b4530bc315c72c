// Drawing worlds made to cost: many objects stacked on one tile, and one frame
// that claims a huge box for a few pixels. The time of a chunk grows with the
// objects on it, not with their pairs, and a claimed box costs nothing beyond
// its pixels: compare the times across the stack sizes, and the claiming
// world's superchunk with the same world's of an honest frame. Reading a
// SHAPES.VGA whose frame table points every entry at one frame of many spans
// takes time in proportion to the file: compare the bytes per second of the
// two sizes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "render/render.h"
#include "tests/support/game_fixture.h"
#include "world/readers.h"
#include "world/world.h"
#include "world/writers/game_writers.h"

using base::kChunkPixels;
using base::kSuperchunkChunks;
using base::kSuperchunkCount;
using render::RenderOptions;
using render::RenderRect;
using render::RenderRegion;
using world::ChunkPattern;
using world::FixedObjectRecord;
using world::FlexArchive;
using world::GameWorld;
using world::GroundShapeRecord;
using world::ObjectShapeRecord;
using world::ReadShapesFile;
using world::Shape;
using world::ShapeFrame;
using world::TileWord;
using world::World;
using world::WorldLoadOptions;
using world::WriteGameDirectory;

namespace {

constexpr int kObjectShape = 150;

// Ground everywhere, an object shape with the given frame, a day palette, and
// stacked copies of the object on tile (5, 5) of chunk 0.
World MakeWorld(const ShapeFrame& frame, int stacked) {
  GameWorld game;
  game.shapes.assign(kObjectShape + 1, "");
  std::array<std::uint8_t, 64> ground;
  ground.fill(20);
  game.shapes[0] = GroundShapeRecord({ground});
  game.shapes[kObjectShape] = ObjectShapeRecord({frame});
  game.chunks.push_back(ChunkPattern{});
  game.chunks[0].fill(TileWord(0, 0));
  game.shape_info.resize(kObjectShape + 1);
  game.shape_info[kObjectShape].height_lifts = 1;
  game.palettes = {std::string(768, '\x10')};
  game.fixed_objects.resize(kSuperchunkCount);
  game.fixed_objects[0].assign(static_cast<std::size_t>(stacked),
                               FixedObjectRecord{0, 5, 5, 0, kObjectShape, 0});
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("vantrel-hostile-bench-" + std::to_string(getpid()));
  World world;
  std::string error;
  if (!WriteGameDirectory(dir.string(), game) ||
      !LoadWorld(dir.string(), WorldLoadOptions{}, &world, &error))
    std::fprintf(stderr, "the world could not be made: %s\n", error.c_str());
  std::filesystem::remove_all(dir);
  return world;
}

ShapeFrame SmallFrame() {
  return ShapeFrame{4, 6, 3, 5, std::vector<std::uint8_t>(24, 40)};
}

// A frame whose extents claim 2047 x 2047 pixels, with pixels in two corners
// of a 4 x 6 box around its hot spot.
ShapeFrame ClaimingFrame() {
  ShapeFrame frame{2047, 2047, 1023, 1023, std::vector<std::uint8_t>(2047 * 2047, 0)};
  frame.pixels[std::size_t{1018} * 2047 + 1020] = 40;
  frame.pixels[std::size_t{1023} * 2047 + 1023] = 40;
  return frame;
}

const World& CachedWorld(bool claiming, int stacked) {
  static std::map<std::pair<bool, int>, World> worlds;
  auto found = worlds.find({claiming, stacked});
  if (found == worlds.end())
    found = worlds
                .emplace(std::make_pair(claiming, stacked),
                         MakeWorld(claiming ? ClaimingFrame() : SmallFrame(), stacked))
                .first;
  return found->second;
}

void Draw(benchmark::State& state, const World& world, int size_px) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size_px) * size_px);
  const RenderRect rect{0, 0, size_px, size_px};
  std::string error;
  for (auto _ : state) {
    if (!RenderRegion(world, RenderOptions{}, rect, out.data(), size_px, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
}

// Chunk (0, 0) with n objects on one of its tiles.
void BM_StackedChunk(benchmark::State& state) {
  const int stacked = static_cast<int>(state.range(0));
  Draw(state, CachedWorld(false, stacked), kChunkPixels);
  state.counters["objects"] = stacked;
  state.counters["us_per_object"] = benchmark::Counter(
      static_cast<double>(stacked) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_StackedChunk)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

// Superchunk 0 at 1:1 with one object whose frame claims far more than it holds.
void BM_SuperchunkWithClaimingFrame(benchmark::State& state) {
  Draw(state, CachedWorld(state.range(0) != 0, 1), kSuperchunkChunks * kChunkPixels);
  state.SetLabel(state.range(0) != 0 ? "a frame claiming 2047 x 2047" : "an honest 4 x 6 frame");
}
BENCHMARK(BM_SuperchunkWithClaimingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A SHAPES.VGA whose shape 150 has n frame-table entries, all at one frame
// of n spans that draw one pixel over and over.
std::string SharedFrameShapes(std::uint32_t n) {
  std::vector<std::string> shapes(kObjectShape + 1);
  shapes[kObjectShape] = SharedFrameRecord(n, n);
  return FlexArchive("shapes", shapes);
}

void BM_ReadSharedFrameShapes(benchmark::State& state) {
  const std::string file = SharedFrameShapes(static_cast<std::uint32_t>(state.range(0)));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  std::vector<Shape> shapes;
  std::string error;
  for (auto _ : state) {
    if (!ReadShapesFile(bytes, file.size(), &shapes, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(shapes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(file.size()) * state.iterations());
  state.counters["file_kB"] = static_cast<double>(file.size()) / 1000;
}
BENCHMARK(BM_ReadSharedFrameShapes)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
