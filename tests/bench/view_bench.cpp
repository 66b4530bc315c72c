// What the map view costs inside a real run: one redraw of a 1280 x 1024
// screen (80 chunks, each composition opening and reading the map and chunk
// files), beside the same 160 file reads done with plain fopen, fseek, fread
// and fclose, and the opens alone both ways; and one pass of the frame loop
// (restore, pointer, present) at 320 x 200 and 1280 x 1024, beside a plain
// copy of the screen's bytes.
//
// The viewer runs from its prompt on a host that answers the keyboard from the
// benchmark's loop: for the redraws, every key read is a letter (a redraw
// without a move) until the loop ends, then ESC; for the frame loop, "is a key
// waiting" answers no until the loop ends. The loading before the first
// iteration is not measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "machine/adapter.h"
#include "machine/host.h"
#include "platform/dosfs.h"
#include "tests/support/system_reset.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/run_fixture.h"
#include "viewer/chunks.h"
#include "viewer/viewer_main.h"

using world::GameWorld;

namespace {

struct RunEnded {};

class BenchHost : public Host {
 public:
  std::deque<int> keys;                 // answered before the loop's keys (the mode)
  benchmark::State* redraws = nullptr;  // one key per redraw while set
  benchmark::State* frames = nullptr;   // one frame per "no key" while set

  void Write(const char*, std::size_t) override {}
  void Flush() override {}
  long ReadLine(char* buffer, std::size_t capacity) override {
    const std::size_t length = std::strlen(kRunGamePath);
    if (capacity <= length)
      return -1;
    std::memcpy(buffer, kRunGamePath, length + 1);
    return static_cast<long>(length);
  }
  bool KeyWaiting() override {
    if (frames != nullptr && !done_) {
      if (frames->KeepRunning())
        return false;
      done_ = true;
    }
    return true;
  }
  int ReadKey() override {
    if (!keys.empty()) {
      const int key = keys.front();
      keys.pop_front();
      return key;
    }
    if (redraws != nullptr && !done_) {
      if (redraws->KeepRunning())
        return 'x';
      done_ = true;
    }
    return 27;
  }
  void ModeChanged() override {}
  void Refresh() override {}
  void TextScreenCleared() override {}
  [[noreturn]] void Exit(int) override { throw RunEnded{}; }

 private:
  bool done_ = false;
};

// Runs the viewer on the fixture with the screen of the given mode: 'k' passes
// the advice of a machine without VBE (standard VGA), '4' chooses 1280 x 1024
// in the menu of the default card.
void RunView(benchmark::State& state, int mode_key, bool measure_frames) {
  TempDir dir;
  const GameWorld world = RunWorld();
  WriteRunFixture(world);
  ResetSystemForTest(mode_key == 'k' ? NoVbeCard() : DefaultVbeCard());
  BenchHost host;
  host.keys.push_back(mode_key);
  (measure_frames ? host.frames : host.redraws) = &state;
  InstallHost(&host);
  try {
    ViewerMain(0, nullptr);
  } catch (const RunEnded&) {
    state.SkipWithError("the run ended early");
  }
  const int width = mode_key == 'k' ? 320 : 1280;
  const int height = mode_key == 'k' ? 200 : 1024;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height);
  ResetSystemForTest();
}

void BM_Redraw1280x1024(benchmark::State& state) {
  RunView(state, '4', false);
}
BENCHMARK(BM_Redraw1280x1024)->Unit(benchmark::kMicrosecond);

// The reads of the redraw above through the C library alone, with the files'
// host names spelled out: for each of the 80 chunks, its number from the map
// file and its pattern from the chunk file, each file opened and closed.
void BM_RedrawReadsThroughFopen(benchmark::State& state) {
  TempDir dir;
  WriteRunFixture(RunWorld());
  const std::string map_name = std::string(kRunGamePath) + "/STATIC/U7MAP";
  const std::string chunks_name = std::string(kRunGamePath) + "/STATIC/U7CHUNKS";
  std::uint8_t pattern[kChunkPatternBytes];
  for (auto _ : state) {
    for (int row = 0; row < 1024 / kChunkSidePx; ++row) {
      for (int column = 0; column < 1280 / kChunkSidePx; ++column) {
        std::uint8_t number[2] = {0, 0};
        std::FILE* map = std::fopen(map_name.c_str(), "rb");
        std::fseek(map, MapPosition(0, 0, column, row), SEEK_SET);
        benchmark::DoNotOptimize(std::fread(number, 1, 2, map));
        std::fclose(map);
        std::FILE* chunks = std::fopen(chunks_name.c_str(), "rb");
        std::fseek(chunks, (number[0] | number[1] << 8) * kChunkPatternBytes, SEEK_SET);
        benchmark::DoNotOptimize(std::fread(pattern, 1, sizeof pattern, chunks));
        std::fclose(chunks);
      }
    }
  }
}
BENCHMARK(BM_RedrawReadsThroughFopen)->Unit(benchmark::kMicrosecond);

// The 160 opens of a redraw alone, through the DOS file system by the names
// the viewer gives, and through fopen by the files' host names.
void BM_RedrawOpens(benchmark::State& state) {
  TempDir dir;
  WriteRunFixture(RunWorld());
  const bool dos = state.range(0) == 1;
  const std::string map_name =
      std::string(kRunGamePath) + (dos ? "\\static\\u7map" : "/STATIC/U7MAP");
  const std::string chunks_name =
      std::string(kRunGamePath) + (dos ? "\\static\\u7chunks" : "/STATIC/U7CHUNKS");
  for (auto _ : state) {
    for (int chunk = 0; chunk < 80; ++chunk) {
      for (const std::string* name : {&map_name, &chunks_name}) {
        std::FILE* file = dos ? DosOpen(name->c_str(), "rb") : std::fopen(name->c_str(), "rb");
        benchmark::DoNotOptimize(file);
        std::fclose(file);
      }
    }
  }
}
BENCHMARK(BM_RedrawOpens)->ArgName("dos")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_FrameLoopPass320x200(benchmark::State& state) {
  RunView(state, 'k', true);
}
BENCHMARK(BM_FrameLoopPass320x200)->Unit(benchmark::kMicrosecond);

void BM_FrameLoopPass1280x1024(benchmark::State& state) {
  RunView(state, '4', true);
}
BENCHMARK(BM_FrameLoopPass1280x1024)->Unit(benchmark::kMicrosecond);

// One plain copy of a screen's bytes, the yardstick of the passes above.
void BM_PlainCopy(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> from(bytes, 7);
  std::vector<std::uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PlainCopy)->Arg(320 * 200)->Arg(1280 * 1024)->Unit(benchmark::kMicrosecond);

}  // namespace
