// Drawing the mouse pointer: a 16 x 16 image through a transparency table.
#include <benchmark/benchmark.h>

#include <vector>

#include "gfx/colour.h"

namespace {

Bitmap* PointerImage() {
  Bitmap* pointer = NewBitmap(16, 16);
  std::uint8_t* p = BitmapPixels(pointer);
  // An arrow: a filled triangle, the rest transparent.
  for (int y = 0; y < 16; ++y) {
    // Row y gets y + 1 pixels, from one in row 0 to 16 in row 15. Their values run from 1 to 31,
    // so no drawn pixel is 0.
    for (int x = 0; x <= y && x < 16; ++x)
      p[y * 16 + x] = static_cast<std::uint8_t>(1 + x + y);
  }
  return pointer;
}

void BM_DrawThroughTablePointer(benchmark::State& state) {
  Bitmap* screen = NewBitmap(640, 480);
  Bitmap* pointer = PointerImage();
  std::vector<std::uint8_t> table(65536);
  for (int i = 0; i < 65536; ++i)
    table[i] = static_cast<std::uint8_t>(i * 31 >> 8);
  SelectDestination(screen);
  std::int16_t x = 0;
  for (auto _ : state) {
    DrawThroughTable(x, 200, pointer, table.data(), TABLE_TRANSLUCENT);
    // Since 630 is 90 * 7, x goes 0, 7 and so on to 623, then back to 0. At 623 the last column is
    // 638, still on the screen.
    x = static_cast<std::int16_t>((x + 7) % 630);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  FreeBitmap(pointer);
  FreeBitmap(screen);
  ResetDrawingState();
}
BENCHMARK(BM_DrawThroughTablePointer);

}  // namespace
