// The web map of the demo world on all cores, as the command makes it, beside
// libvips cutting the whole-world PNG into a pyramid of the same 256-pixel
// PNG tiles (vips dzsave). Both run as programs; each one's wall time, peak
// resident memory, tiles and bytes are reported, and the web map's time per
// layer over the dzsave time.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "export/png_writer.h"
#include "export/webmap.h"
#include "render/render.h"
#include "world/world.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kGame = VANTREL_BUILD_DIR "/run/demo";
const fs::path kWork = fs::temp_directory_path() / "vantrel-webmap-bench";

struct Run {
  bool ok = false;
  double seconds = 0;
  double peak_mb = 0;
};

// Runs argv to its end: its wall time and peak resident memory.
Run RunTimed(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
    return run;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid)
    return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// PNG files under dir, and the bytes of the distinct ones (hard links once).
std::pair<long, double> Tiles(const fs::path& dir) {
  long tiles = 0;
  double bytes = 0;
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".png")
      continue;
    ++tiles;
    struct stat s {};
    if (::stat(entry.path().c_str(), &s) == 0 && seen.insert({s.st_dev, s.st_ino}).second)
      bytes += static_cast<double>(s.st_size);
  }
  return {tiles, bytes};
}

// The whole world at 1:1 as one paletted PNG, written once with the export's
// strip writer for dzsave to cut.
const std::string& WholeWorldPng() {
  static const std::string path = [] {
    const std::string png = (kWork / "world.png").string();
    if (fs::exists(png))
      return png;
    fs::create_directories(kWork);
    World world;
    std::string error;
    if (!LoadWorld(kGame, {}, &world, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return std::string();
    }
    RenderOptions options;
    std::uint8_t palette[768];
    RenderPaletteRgb(world, options, palette, &error);
    PngFormat format;
    format.width_px = format.height_px = kWorldPixels;
    format.colour = PngColour::kPalette;
    format.palette_rgb = palette;
    std::FILE* file = std::fopen(png.c_str(), "wb");
    const bool written =
        file != nullptr &&
        WritePngStrips(
            format,
            [&](int first_row, int rows, std::uint8_t* out, std::size_t stride,
                std::string* message) {
              return RenderRegion(world, options, {0, first_row, kWorldPixels, rows}, out, stride,
                                  message);
            },
            {},
            [file](const std::uint8_t* bytes, std::size_t size, std::string*) {
              return std::fwrite(bytes, 1, size, file) == size;
            },
            &error);
    if (file != nullptr)
      std::fclose(file);
    if (!written) {
      std::fprintf(stderr, "cannot write %s: %s\n", png.c_str(), error.c_str());
      fs::remove(png);
      return std::string();
    }
    return png;
  }();
  return path;
}

double webmap_seconds = 0;

void Report(benchmark::State& state, const Run& run, const fs::path& out) {
  state.SetIterationTime(run.seconds);
  const auto [tiles, bytes] = Tiles(out);
  state.counters["peak_MB"] = run.peak_mb;
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["MB"] = bytes / 1e6;
}

void BM_WebmapDemoWorld(benchmark::State& state) {
  const fs::path out = kWork / "webmap";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
    const Run run = RunTimed({VANTREL_TOOL, "webmap", kGame, "-o", out.string(), "--quiet"});
    if (!run.ok) {
      state.SkipWithError("vantrel-tool webmap failed");
      return;
    }
    Report(state, run, out);
    webmap_seconds = run.seconds;
    state.counters["s_per_layer"] = run.seconds / kWebmapLayerCount;
  }
  fs::remove_all(out);
}
BENCHMARK(BM_WebmapDemoWorld)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_VipsDzsaveWholeWorld(benchmark::State& state) {
  const std::string& png = WholeWorldPng();
  if (png.empty() || ::access("/usr/bin/vips", X_OK) != 0) {
    state.SkipWithError("no whole-world PNG or no vips (libvips-tools)");
    return;
  }
  const fs::path out = kWork / "dzsave";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
    const Run run = RunTimed({"/usr/bin/vips", "dzsave", png, out.string(), "--layout", "google",
                              "--tile-size", "256", "--overlap", "0", "--suffix", ".png"});
    if (!run.ok) {
      state.SkipWithError("vips dzsave failed");
      return;
    }
    Report(state, run, out);
    if (webmap_seconds > 0)
      state.counters["webmap_s_per_layer_over_this"] =
          webmap_seconds / kWebmapLayerCount / run.seconds;
  }
  fs::remove_all(out);
}
BENCHMARK(BM_VipsDzsaveWholeWorld)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
