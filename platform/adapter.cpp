/*
 * Keeps the current video mode and its window of pixels, and describes them as a picture that
 * points into the window itself, not at a copy.
 */
#include "platform/adapter.h"

#include <cstring>

#include "platform/host.h"

namespace {

constexpr int kVgaWindowBytes = 65536;

struct Adapter {
  int mode = 3;
  std::uint8_t vga_window[kVgaWindowBytes] = {};  // video memory at 0xA0000
};

Adapter adapter;

}  // namespace

void SetAdapterMode(int mode) {
  if (mode != 3 && mode != 19) return;
  adapter.mode = mode;
  // Setting mode 19 again also blanks the window; mode 3 leaves its bytes alone.
  if (mode == 19) std::memset(adapter.vga_window, 0, sizeof adapter.vga_window);
  CurrentHost().ModeChanged();
}

AdapterPicture CurrentAdapterPicture() {
  AdapterPicture picture;
  if (adapter.mode == 19) {
    picture.graphics = true;
    picture.width_px = 320;
    picture.height_px = 200;
    picture.pitch_bytes = 320;
    picture.pixels = adapter.vga_window;
  }
  return picture;
}

void AdapterReset() { adapter.mode = 3; }
