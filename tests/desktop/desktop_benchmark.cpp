// What presenting costs on the desktop host: a changed frame into a window
// (SDL's dummy driver: a software window surface, as on X11 without GL), an
// unchanged one, and a frame drawn into the terminal through libchafa.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "hosts/desktop/desktop_host.h"
#include "hosts/desktop/terminal_picture.h"
#include "machine/adapter.h"
#include "machine/host.h"
#include "platform/adapter.h"

namespace {

std::unique_ptr<DesktopHost> WindowHost() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  DesktopHostOptions options;
  options.input_fd = -1;  // no keyboard on the terminal
  options.notes = nullptr;
  options.pace_frames = false;
  auto host = std::make_unique<DesktopHost>(options);
  InstallHost(host.get());
  SetAdapterMode(19);
  return host;
}

std::uint8_t* VideoMemory() {
  return const_cast<std::uint8_t*>(CurrentAdapterPicture().pixels);
}

void BM_PresentChangedFrameInWindow(benchmark::State& state) {
  auto host = WindowHost();
  std::uint8_t* pixels = VideoMemory();
  for (int i = 0; i < 64000; ++i)
    pixels[i] = static_cast<std::uint8_t>(i * 7);
  int frame = 0;
  for (auto _ : state) {
    pixels[frame % 64000] = static_cast<std::uint8_t>(frame);  // a pointer that moved
    ++frame;
    host->Refresh();
    benchmark::DoNotOptimize(host->KeyWaiting());
  }
  host->Shutdown();
}
BENCHMARK(BM_PresentChangedFrameInWindow);

void BM_PresentUnchangedFrameInWindow(benchmark::State& state) {
  auto host = WindowHost();
  for (auto _ : state) {
    host->Refresh();
    benchmark::DoNotOptimize(host->KeyWaiting());
  }
  host->Shutdown();
}
BENCHMARK(BM_PresentUnchangedFrameInWindow);

void BM_DrawFrameInTerminalCells(benchmark::State& state) {
  std::FILE* sink = std::fopen("/dev/null", "w");
  std::uint8_t pixels[64000];
  std::uint8_t dac[768];
  for (int i = 0; i < 64000; ++i)
    pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  for (int i = 0; i < 768; ++i)
    dac[i] = static_cast<std::uint8_t>(i % 64);
  {
    TerminalPicture picture(sink, fileno(sink));  // 80 x 24 cells: /dev/null tells no size
    for (auto _ : state)
      picture.Draw(pixels, 320, 200, dac, true);
  }
  std::fclose(sink);
}
BENCHMARK(BM_DrawFrameInTerminalCells);

}  // namespace

BENCHMARK_MAIN();
