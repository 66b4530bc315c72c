// The whole demo world as one 24,576 x 24,576 PNG: vantrel-tool map on every
// core (its time and peak resident memory, as a user runs it), the same
// raw picture written by a plain single-threaded libpng loop at the same
// compression level, and the drawing alone on every core.
//
// Run: build/tests/bench/map_export_bench (about two minutes).
#include <benchmark/benchmark.h>
#include <png.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo/world.h"
#include "export/map_export.h"
#include "render/render.h"
#include "tests/bench/demo_game_folder.h"
#include "world/world.h"

using base::EncodePng;
using base::kWorldPixels;
using base::PngColour;
using base::PngFormat;
using render::RenderOptions;
using render::RenderPaletteRgb;
using render::RenderPixelBytes;
using render::RenderRegion;
using world::LoadWorld;
using world::World;
using world::WorldLoadOptions;

namespace {

constexpr int kLevel = 6;  // the export's own level, and libpng's default
constexpr int kBandRows = 128;

// The demo world written as a game installation, and loaded.
struct DemoGame : DemoGameFolder {
  World world;

  DemoGame() {
    std::string error;
    // With the game's objects, as the command draws them.
    WorldLoadOptions load;
    load.game_objects = true;
    if (!LoadWorld(dir, load, &world, &error)) {
      std::fprintf(stderr, "cannot load the demo world: %s\n", error.c_str());
      std::abort();
    }
  }
};

DemoGame& Game() {
  static DemoGame game;
  return game;
}

int Cores() {
  return static_cast<int>(std::thread::hardware_concurrency());
}

double FileMegabytes(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? static_cast<double>(status.st_size) / 1e6 : 0.0;
}

// Draws the whole world at 1:1 on every core, band by band, into rows (or,
// when rows is null, into each thread's own band, for the drawing alone).
void RenderWorld(std::uint8_t* rows) {
  const int bands = kWorldPixels / kBandRows;
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < Cores(); ++t) {
    threads.emplace_back([&] {
      std::vector<std::uint8_t> own(rows == nullptr ? std::size_t{kWorldPixels} * kBandRows : 0);
      RenderOptions options;
      options.game_objects = true;
      std::string error;
      for (int band; (band = next++) < bands;) {
        std::uint8_t* out =
            rows != nullptr ? rows + std::size_t{kWorldPixels} * kBandRows * band : own.data();
        RenderRegion(Game().world, options,
                     {0, std::int64_t{band} * kBandRows, kWorldPixels, kBandRows}, out,
                     kWorldPixels, &error);
        benchmark::DoNotOptimize(out[0]);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
}

// vantrel-tool map as a user runs it: its wall time, and its peak resident
// memory as the kernel counts it. Arguments: the scale, and the threads (0:
// the default, one per core).
void BM_MapCommandWholeWorld(benchmark::State& state) {
  const std::string out = Game().folder + "/world.png";
  const std::string scale = std::to_string(state.range(0));
  const std::string threads = std::to_string(state.range(1) > 0 ? state.range(1) : Cores());
  long peak_kb = 0;
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      execl(VANTREL_TOOL, VANTREL_TOOL, "map", Game().dir.c_str(), "-o", out.c_str(), "--quiet",
            "--scale", scale.c_str(), "--threads", threads.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("vantrel-tool map failed");
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  state.counters["threads"] = std::stod(threads);
  state.counters["peak_rss_MB"] = static_cast<double>(peak_kb) / 1024.0;
  state.counters["file_MB"] = FileMegabytes(out);
}

// The raw picture drawn beforehand, then written row by row by libpng on
// one thread, as a plain program would.
void BM_LibpngOneThreadWholeWorld(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(std::size_t{kWorldPixels} * kWorldPixels);
  RenderWorld(pixels.data());
  base::Palette rgb;
  std::string error;
  RenderPaletteRgb(Game().world, RenderOptions(), &rgb, &error);
  png_color palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  const std::string out = Game().folder + "/libpng.png";
  for (auto _ : state) {
    std::FILE* file = std::fopen(out.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      state.SkipWithError("libpng failed");
      break;
    }
    png_init_io(png, file);
    png_set_compression_level(png, kLevel);
    png_set_IHDR(png, info, kWorldPixels, kWorldPixels, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (int y = 0; y < kWorldPixels; ++y)
      png_write_row(png, pixels.data() + std::size_t{kWorldPixels} * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fflush(file);
    ::fsync(fileno(file));
    std::fclose(file);
  }
  state.counters["file_MB"] = FileMegabytes(out);
}

void BM_RenderWholeWorld(benchmark::State& state) {
  for (auto _ : state)
    RenderWorld(nullptr);
  state.counters["cores"] = Cores();
}

// One 256 x 256 tile of a map in one call, as the web map writes thousands:
// paletted at 1:1 (argument 1) or RGB at 1:4 (argument 4).
void BM_EncodePngTile(benchmark::State& state) {
  RenderOptions options;
  options.game_objects = true;
  options.scale = static_cast<int>(state.range(0));
  const int bytes = RenderPixelBytes(options);
  std::vector<std::uint8_t> pixels(256 * 256 * static_cast<std::size_t>(bytes));
  std::string error;
  RenderRegion(Game().world, options, {1000, 1200, 256, 256}, pixels.data(), 256 * bytes, &error);
  base::Palette rgb;
  RenderPaletteRgb(Game().world, options, &rgb, &error);
  PngFormat format;
  format.width_px = 256;
  format.height_px = 256;
  format.colour = bytes == 1 ? PngColour::kPalette : PngColour::kRgb;
  format.palette_rgb = rgb.data();
  std::vector<std::uint8_t> png;
  for (auto _ : state) {
    EncodePng(format, pixels.data(), 256 * static_cast<std::size_t>(bytes), &png, &error);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}

}  // namespace

BENCHMARK(BM_EncodePngTile)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapCommandWholeWorld)
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);
// The memory at other scales and with more threads than cores.
BENCHMARK(BM_MapCommandWholeWorld)
    ->Args({2, 0})
    ->Args({2, 64})
    ->Args({4, 64})
    ->Args({96, 64})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_LibpngOneThreadWholeWorld)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_RenderWholeWorld)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);
