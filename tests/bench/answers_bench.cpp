// The web map's search in headless Chromium (answers_bench.js) on the demo
// world's map with its saved game: how long the page waits for a search's
// counts, for a few words, a shape and one letter. The figures are counters
// of BM_SearchInChromium, in milliseconds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "page_script.h"

namespace fs = std::filesystem;

namespace {

const std::string kBuild = VANTREL_BUILD_DIR;

void BM_SearchInChromium(benchmark::State& state) {
  const fs::path map =
      fs::temp_directory_path() / ("vantrel-search-bench-" + std::to_string(getpid()));
  const std::string write = "'" VANTREL_TOOL "' webmap '" + kBuild + "/run/demo' -o '" +
                            map.string() + "' --quiet --game-objects '" + kBuild +
                            "/run/demo/GAMEDAT'";
  if (std::system(write.c_str()) != 0) {
    state.SkipWithError("vantrel-tool webmap failed");
    return;
  }
  for (auto _ : state) {
    std::string figures;
    if (!RunPageScript("answers_bench.js", "'" + map.string() + "'", &figures)) {
      state.SkipWithError("the search benchmark failed (Chromium, puppeteer-core?)");
      break;
    }
    CountFigures(figures, &state);
  }
  fs::remove_all(map);
}
BENCHMARK(BM_SearchInChromium)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
