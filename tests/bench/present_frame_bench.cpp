// The cost of presenting one frame in each kind of frame buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "common/viewer_state.h"
#include "machine/adapter.h"
#include "machine/host.h"
#include "platform/adapter.h"
#include "tests/video/video_fixture.h"
#include "video/display_init.h"
#include "video/display_kit.h"

namespace {

// A host that shows nothing, so that only the copy into video memory counts.
class QuietHost : public Host {
 public:
  void Write(const char*, std::size_t) override {}
  void Flush() override {}
  long ReadLine(char* buffer, std::size_t) override {
    buffer[0] = '\0';
    return -1;
  }
  // A key is always waiting and it is always ESC (27), so code that waits for the keyboard goes on
  // at once.
  bool KeyWaiting() override { return true; }
  int ReadKey() override { return 27; }
  void ModeChanged() override {}
  void Refresh() override {}
  void TextScreenCleared() override {}
  // A noreturn function must not come back to its caller, so it leaves by an exception.
  [[noreturn]] void Exit(int) override { throw 0; }
};

void Present(benchmark::State& state, std::int32_t request) {
  // Static because the host stays installed after this function has returned.
  static QuietHost host;
  InstallHost(&host);
  PowerOn(DefaultVbeCard());
  display.vbe_version = DetectVbe(&vbe_info);
  // Mode 19 is set on the adapter directly, so the screen limits that PresentFrame's caller needs
  // are filled in by hand here.
  if (request == 19) {
    SetAdapterMode(19);
    viewer.max_x = 319;
    viewer.max_y = 199;
    display.use_frame_buffer = 0;
  } else if (!SetVideoMode(request)) {
    state.SkipWithError("mode not set");
    return;
  }
  // The limits are the last valid coordinates, hence the + 1: 319 and 199 give 320 * 200 = 64000
  // bytes.
  const std::size_t bytes = static_cast<std::size_t>(viewer.max_x + 1) * (viewer.max_y + 1);
  std::vector<std::uint8_t> frame(bytes, 7);
  for (auto _ : state) {
    PresentFrame(frame.data(), static_cast<std::int32_t>(bytes));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_PresentVga320x200(benchmark::State& state) {
  Present(state, 19);
}
void BM_PresentLinear640x480(benchmark::State& state) {
  // In a VBE mode number, bit 0x4000 asks for the linear frame buffer.
  Present(state, 0x101 | 0x4000);
}
void BM_PresentLinear1280x1024(benchmark::State& state) {
  Present(state, 0x107 | 0x4000);
}
void BM_PresentVirtual1152x864(benchmark::State& state) {
  Present(state, 0x150);
}

BENCHMARK(BM_PresentVga320x200);
BENCHMARK(BM_PresentLinear640x480);
BENCHMARK(BM_PresentLinear1280x1024);
BENCHMARK(BM_PresentVirtual1152x864);

}  // namespace
