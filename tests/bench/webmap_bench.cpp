// The web map of the demo world on all cores, as the command makes it (the
// one that draws its own tiles, and the prerendered one), beside libvips
// cutting the whole-world PNG into a pyramid of the same 256-pixel PNG tiles
// (vips dzsave). Both run as programs; each one's wall time, peak
// resident memory, tiles and bytes are reported, and the web map's time per
// layer over the dzsave time. Before each run the system's dirty pages are
// written out, so that neither pays for the files of the run before.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "export/webmap.h"

using exporter::kWebmapLayerCount;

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
    if (!entry.is_regular_file() || entry.path().extension() != ".png" ||
        entry.path().string().find("/leaflet/") != std::string::npos)
      continue;
    ++tiles;
    struct stat s {};
    if (::stat(entry.path().c_str(), &s) == 0 && seen.insert({s.st_dev, s.st_ino}).second)
      bytes += static_cast<double>(s.st_size);
  }
  return {tiles, bytes};
}

// The whole world at 1:1 as vantrel-tool map writes it (one paletted PNG),
// made once for dzsave to cut.
const std::string& WholeWorldPng() {
  static const std::string path = [] {
    const std::string png = (kWork / "world.png").string();
    fs::create_directories(kWork);
    if (!fs::exists(png) && !RunTimed({VANTREL_TOOL, "map", kGame, "-o", png, "--quiet"}).ok)
      return std::string();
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
  double folder = 0;
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    struct stat s {};
    if (entry.is_regular_file() && ::stat(entry.path().c_str(), &s) == 0 &&
        seen.insert({s.st_dev, s.st_ino}).second)
      folder += static_cast<double>(s.st_size);
  }
  state.counters["folder_MB"] = folder / 1e6;
}

void BM_WebmapDrawnDemoWorld(benchmark::State& state) {
  const fs::path out = kWork / "webmap-drawn";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    ::sync();
    state.ResumeTiming();
    const Run run = RunTimed({VANTREL_TOOL, "webmap", kGame, "-o", out.string(), "--quiet"});
    if (!run.ok) {
      state.SkipWithError("vantrel-tool webmap failed");
      return;
    }
    Report(state, run, out);
  }
  fs::remove_all(out);
}
BENCHMARK(BM_WebmapDrawnDemoWorld)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_WebmapDemoWorld(benchmark::State& state) {
  const fs::path out = kWork / "webmap";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    ::sync();  // no writing of earlier files left to slow this run
    state.ResumeTiming();
    const Run run =
        RunTimed({VANTREL_TOOL, "webmap", kGame, "-o", out.string(), "--quiet", "--prerendered"});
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
    ::sync();  // no writing of earlier files left to slow this run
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
