// The web map's search in headless Chromium (answers_bench.js) on the demo
// world's map with its saved game: how long the page waits for a search's
// counts, for a few words, a shape and one letter. The figures are counters
// of BM_SearchInChromium, in milliseconds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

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
    const std::string command = "node '" VANTREL_SOURCE_DIR "/tests/bench/answers_bench.js' '" +
                                kBuild + "/tests/browser/node_modules' /usr/bin/chromium '" +
                                map.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string lines;
    char buffer[256];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr)
      lines += buffer;
    if (pipe == nullptr || ::pclose(pipe) != 0 || lines.empty()) {
      state.SkipWithError("the search benchmark failed (Chromium, puppeteer-core?)");
      break;
    }
    std::istringstream figures(lines);
    std::string name;
    double value = 0;
    while (figures >> name >> value)
      state.counters[name] = value;
  }
  fs::remove_all(map);
}
BENCHMARK(BM_SearchInChromium)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
