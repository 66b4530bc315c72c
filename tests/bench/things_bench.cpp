// vantrel-tool objects over the whole demo world as a user runs it: every
// object with no filter, and a search by name, each in the table and in
// JSON, with the run's time and peak resident memory (output to /dev/null).
//
// Run: build/tests/bench/things_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/bench/demo_game_folder.h"

namespace {

DemoGameFolder& Game() {
  static DemoGameFolder game;
  return game;
}

// One run of vantrel-tool objects with these arguments after GAME_DIR.
void RunObjects(benchmark::State& state, const std::vector<std::string>& arguments) {
  long peak_kb = 0;
  for (auto _ : state) {
    std::vector<std::string> words = {VANTREL_TOOL, "objects", Game().dir};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      execv(VANTREL_TOOL, argv.data());
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("vantrel-tool objects failed");
      return;
    }
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak_kb) / 1024.0;
}

void BM_ObjectsEverything(benchmark::State& state) {
  RunObjects(state, {});
}
void BM_ObjectsEverythingJson(benchmark::State& state) {
  RunObjects(state, {"--format", "json"});
}
void BM_ObjectsByName(benchmark::State& state) {
  RunObjects(state, {"--name", "gold coins"});
}
void BM_ObjectsByNameJson(benchmark::State& state) {
  RunObjects(state, {"--name", "gold coins", "--format", "json"});
}

BENCHMARK(BM_ObjectsEverything)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsEverythingJson)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsByName)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsByNameJson)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
