// The web map that draws its own tiles, side by side with the native
// renderer and with the pre-drawn map: a 256 x 256 tile and a 1280 x 800 view
// of the demo world at 1:1, and a far tile in three looks, drawn here on one
// thread; in headless Chromium (page_bench.js) the page that draws and the
// --prerendered one opened from disk on the same 1:1 view and on the whole
// world in those looks, panned, and the memory they hold; the drawn page's
// redraw, search while typing, tiles in a worker and animation. The
// page's figures are counters of BM_PageInChromium, in milliseconds, frames,
// shares of a core and MB.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "render/render.h"
#include "world/world.h"

using render::RenderOptions;
using render::RenderRect;
using render::RenderRegion;
using world::World;

namespace fs = std::filesystem;

namespace {

const std::string kBuild = VANTREL_BUILD_DIR;
// The town the page benchmark looks at, in tiles; the tiles drawn are the
// 8 x 5 from 1,024 pixels left and 640 above its centre, as there.
constexpr int kTownX = 422, kTownY = 1084;
constexpr int kFirstX = kTownX * 8 - 1024, kFirstY = kTownY * 8 - 640;

const World& DemoWorld() {
  static const World world = [] {
    World loaded;
    std::string error;
    // With the game's objects, as the page draws them.
    world::WorldLoadOptions load;
    load.game_objects = true;
    if (!LoadWorld(kBuild + "/run/demo", load, &loaded, &error))
      std::fprintf(stderr, "the demo world cannot be read: %s\n", error.c_str());
    return loaded;
  }();
  return world;
}

void Draw(benchmark::State& state, int width, int height, bool tiles) {
  const World& world = DemoWorld();
  RenderOptions options;
  options.game_objects = true;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
  std::string error;
  int i = 0;
  for (auto _ : state) {
    RenderRect rect{kFirstX, kFirstY, width, height};
    if (tiles) {
      rect.x += 256 * (i % 8);
      rect.y += 256 * (i / 8 % 5);
      ++i;
    }
    if (!RenderRegion(world, options, rect, out.data(), width, &error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}

void BM_NativeTile256(benchmark::State& state) {
  Draw(state, 256, 256, true);
}
BENCHMARK(BM_NativeTile256)->Unit(benchmark::kMicrosecond);

void BM_NativeView1280x800(benchmark::State& state) {
  Draw(state, 1280, 800, false);
}
BENCHMARK(BM_NativeView1280x800)->Unit(benchmark::kMillisecond);

// A far tile: 256 x 256 at 1:32 (zoom 2, 8,192 world pixels a side) from the
// town's corner, in the map's own look (whose far levels the page shows
// pre-drawn) and in the two others the page then draws itself: the roofs cut
// at lift 5, and palette 2 (night).
void BM_NativeFarTile(benchmark::State& state) {
  const World& world = DemoWorld();
  RenderOptions options;
  options.scale = 32;
  if (state.range(0) == 1)
    options.roof_lift = 5;
  if (state.range(0) == 2)
    options.palette = 2;
  std::vector<std::uint8_t> out(256 * 256 * 3);
  std::string error;
  for (auto _ : state) {
    if (!RenderRegion(world, options, {kFirstX / 32, kFirstY / 32, 256, 256}, out.data(), 256 * 3,
                      &error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(state.range(0) == 0 ? "roofs" : state.range(0) == 1 ? "lift 5" : "palette 2");
}
BENCHMARK(BM_NativeFarTile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A number from page_bench.js's one line of JSON, or -1.
double Field(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\":");
  return at == std::string::npos ? -1 : std::stod(json.substr(at + name.size() + 3));
}

// The bytes of the files below folder, each file once however many names
// it has.
double FolderBytes(const fs::path& folder) {
  std::set<std::uintmax_t> seen;
  double bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat file {};
    if (entry.is_regular_file() && ::stat(entry.path().c_str(), &file) == 0 &&
        seen.insert(file.st_ino).second)
      bytes += static_cast<double>(file.st_size);
  }
  return bytes;
}

// The bytes gzip -9 makes of each of the demo game's files that the pack
// holds, one by one.
double FilesGzipped() {
  double bytes = 0;
  for (const auto& entry : fs::directory_iterator(kBuild + "/run/demo/STATIC")) {
    const std::string name = entry.path().filename().string();
    if (name == "DEMOWRLD.TXT")
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, file.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data()));
    stream.avail_in = static_cast<uInt>(file.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    bytes += static_cast<double>(stream.total_out);
    deflateEnd(&stream);
  }
  return bytes;
}

// Distinct files among the tiles below folder (hard links counted once).
double DistinctFiles(const fs::path& folder) {
  std::set<std::uintmax_t> inodes;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat file {};
    if (entry.path().extension() == ".png" && ::stat(entry.path().c_str(), &file) == 0)
      inodes.insert(file.st_ino);
  }
  return static_cast<double>(inodes.size());
}

void BM_PageInChromium(benchmark::State& state) {
  const fs::path base =
      fs::temp_directory_path() / ("vantrel-page-bench-" + std::to_string(getpid()));
  const fs::path drawn = base / "drawn", prerendered = base / "prerendered";
  fs::create_directories(base);
  for (const auto& [map, kind] :
       {std::pair<fs::path, std::string>{drawn, ""}, {prerendered, " --prerendered"}}) {
    const std::string write = "'" VANTREL_TOOL "' webmap '" + kBuild + "/run/demo' -o '" +
                              map.string() + "' --quiet" + kind;
    if (std::system(write.c_str()) != 0) {
      state.SkipWithError("vantrel-tool webmap failed");
      fs::remove_all(base);
      return;
    }
  }
  for (auto _ : state) {
    const std::string command = "node '" VANTREL_SOURCE_DIR "/tests/bench/page_bench.js' '" +
                                kBuild + "/tests/browser/node_modules' /usr/bin/chromium '" +
                                drawn.string() + "' '" + prerendered.string() + "' " +
                                std::to_string(kTownX) + " " + std::to_string(kTownY);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string json;
    char buffer[512];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr)
      json += buffer;
    if (pipe == nullptr || ::pclose(pipe) != 0 || Field(json, "drawn_near_ms") < 0) {
      state.SkipWithError("the page benchmark failed (Chromium, puppeteer-core?)");
      break;
    }
    for (const char* page : {"drawn_", "prerendered_"})
      for (const char* name :
           {"first_ms", "near_ms", "far_ms", "memory_mb", "memory_pss_mb", "pan_blank_frames"})
        state.counters[std::string(page) + name] = Field(json, std::string(page) + name);
    for (const char* name : {"renderer_in_ms", "pack_in_ms", "pack_inflated_ms", "world_in_ms",
                             "far_lift5_ms", "far_palette_ms", "redraw_ms", "redraw_main_ms",
                             "search_ms", "tile_ms", "tile_back_to_back_ms", "animation_core"})
      state.counters[std::string("drawn_") + name] = Field(json, std::string("drawn_") + name);
    // The goal's measure: the drawn page's 1:1 view against the pre-drawn one's.
    state.counters["near_vs_prerendered"] =
        Field(json, "drawn_near_ms") / Field(json, "prerendered_near_ms");
    // The far views in other looks against the map's own (whose far levels are pre-drawn).
    state.counters["far_lift5_vs_own_look"] =
        Field(json, "drawn_far_lift5_ms") / Field(json, "drawn_far_ms");
    state.counters["far_palette_vs_own_look"] =
        Field(json, "drawn_far_palette_ms") / Field(json, "drawn_far_ms");
  }
  state.counters["drawn_folder_MB"] = FolderBytes(drawn) / 1e6;
  // The pack against gzip -9 of its files, one by one (the page's reader of
  // it, worker.js's unpack, is some 2 kB more).
  state.counters["pack_MB"] = static_cast<double>(fs::file_size(drawn / "world-pack.js")) / 1e6;
  state.counters["files_gzip9_MB"] = FilesGzipped() / 1e6;
  state.counters["prerendered_tile_files"] = DistinctFiles(prerendered);
  state.counters["prerendered_folder_MB"] = FolderBytes(prerendered) / 1e6;
  fs::remove_all(base);
}
BENCHMARK(BM_PageInChromium)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
