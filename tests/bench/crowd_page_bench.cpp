// The web map's answers at the format's limits in headless Chromium
// (crowd_page_bench.js): the demo world with the most people NPC.DAT allows
// (131,070) and 200,000 eggs in its new game, both layers shown far out and
// near in, panned, pointed at. The figures are counters of
// BM_CrowdedPageInChromium: the longest task the page ran (the goal: none
// over 50 ms), how many ran over 50 ms, and how long each layer took to show.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "demo/objects.h"
#include "page_script.h"
#include "world/files/static_files.h"
#include "world/writers/game_writers.h"
#include "world/writers/people_writers.h"

using world::GameObjectFileBytes;
using world::GameObjectRecord;
using world::InitGameBytes;
using world::PeopleFileBytes;
using world::PersonRecord;
using world::SuperchunkFileName;

namespace fs = std::filesystem;

namespace {

const std::string kBuild = VANTREL_BUILD_DIR;
constexpr int kPeople = 131070, kEggs = 200000, kSuperchunks = 144;
constexpr int kEggShape = demo::SHAPE_EGG;  // of the hidden shapes, as eggs are

// NPC.DAT of kPeople, its two counts at their most, spread over the world.
std::string CrowdFile() {
  std::vector<PersonRecord> people(kPeople);
  for (int i = 0; i < kPeople; ++i) {
    people[static_cast<std::size_t>(i)].name = "Person " + std::to_string(i);
    people[static_cast<std::size_t>(i)].shape = 200 + i % 3;
    people[static_cast<std::size_t>(i)].x = (i * 37) % 3072;
    people[static_cast<std::size_t>(i)].y = (i * 53 + i / 3072) % 3072;
  }
  std::string bytes = PeopleFileBytes(people, false);
  bytes[0] = bytes[1] = bytes[2] = bytes[3] = '\xFF';  // 65,535 + 65,535
  return bytes;
}

// U7IREGnn holding kEggs monster eggs in all, a few hundred a chunk.
std::vector<std::pair<std::string, std::string>> EggFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  for (int s = 0; s < kSuperchunks; ++s) {
    std::vector<GameObjectRecord> eggs;
    for (int e = s; e < kEggs; e += kSuperchunks) {
      GameObjectRecord egg;
      egg.shape = kEggShape;
      egg.x = (e / kSuperchunks * 7) % 256;
      egg.y = (e / kSuperchunks * 11) % 256;
      const int type = 1 | 1 << 4 | 4 << 10;  // monster, party near, 4 tiles
      egg.tail = {static_cast<char>(type & 0xFF),
                  static_cast<char>(type >> 8),
                  100,
                  1,
                  0,
                  0,
                  static_cast<char>(205 & 0xFF),
                  0};
      eggs.push_back(egg);
    }
    files.emplace_back(SuperchunkFileName("U7IREG", s), GameObjectFileBytes(eggs));
  }
  files.emplace_back("NPC.DAT", CrowdFile());
  return files;
}

void BM_CrowdedPageInChromium(benchmark::State& state) {
  const fs::path work =
      fs::temp_directory_path() / ("vantrel-crowd-bench-" + std::to_string(getpid()));
  const fs::path game = work / "game", map = work / "map";
  fs::create_directories(game);
  fs::copy(kBuild + "/run/demo/STATIC", game / "STATIC", fs::copy_options::recursive);
  std::ofstream(game / "STATIC/INITGAME.DAT", std::ios::binary) << InitGameBytes(EggFiles());
  const std::string write =
      "'" VANTREL_TOOL "' webmap '" + game.string() + "' -o '" + map.string() + "' --quiet";
  if (std::system(write.c_str()) != 0) {
    state.SkipWithError("vantrel-tool webmap failed");
    fs::remove_all(work);
    return;
  }
  for (auto _ : state) {
    std::string figures;
    if (!RunPageScript("crowd_page_bench.js", "'" + map.string() + "'", &figures)) {
      state.SkipWithError("the crowded page's benchmark failed (Chromium, puppeteer-core?)");
      break;
    }
    CountFigures(figures, &state);
  }
  fs::remove_all(work);
}
BENCHMARK(BM_CrowdedPageInChromium)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
