// A small program on the desktop host for the host's own tests: it reads a
// line, shows a known picture in mode 19 with a marker at the mouse position,
// shifts the picture by one for each '6', turns the palette on for each 'p',
// and on ESC returns to text mode and prints the keys it read. With
// VANTREL_WHOLE_FRAMES set, the host presents whole pictures only.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hosts/desktop/desktop_host.h"
#include "machine/adapter.h"
#include "machine/host.h"
#include "machine/ports.h"
#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/memory.h"
#include "platform/mouse_driver.h"
#include "tests/desktop/picture_pattern.h"

namespace {

void DrawPicture(int shift) {
  const AdapterPicture picture = CurrentAdapterPicture();
  std::uint8_t* pixels = LowMemory(0xA0000);  // the graphics window of mode 13h
  const MouseRegisters registers = CallMouseDriver(3);
  const int mouse_x = registers.cx / 2;
  const int mouse_y = registers.dx;
  for (int y = 0; y < picture.height_px; ++y) {
    for (int x = 0; x < picture.width_px; ++x) {
      pixels[y * picture.pitch_bytes + x] =
          PatternPixel(x, y, shift, mouse_x, mouse_y, picture.width_px, picture.height_px);
    }
  }
}

}  // namespace

int main() {
  DesktopHostOptions options;
  if (const char* path = std::getenv("VANTREL_LAST_PICTURE"))
    options.last_picture_path = path;
  options.present_whole_frames = std::getenv("VANTREL_WHOLE_FRAMES") != nullptr;
  static DesktopHost host(options);
  InstallHost(&host);

  char line[80];
  ConsoleReadLine(line, sizeof line);
  ConsolePrint("hello %s\n", line);
  ConsoleFlush();

  SetAdapterMode(19);
  std::uint8_t dac[768];
  PatternPalette(dac);
  DacLoad(0, 256, dac);
  std::string keys;
  int shift = 0;
  int turn = 0;
  for (;;) {
    while (!ConsoleKeyWaiting()) {
      DrawPicture(shift);
      CurrentHost().Refresh();
    }
    const int key = ConsoleReadKey();
    keys += " " + std::to_string(key);
    if (key == 27)
      break;
    if (key == '6')
      ++shift;
    if (key == 'p') {
      PatternPalette(dac, ++turn);
      DacLoad(0, 256, dac);
    }
  }
  SetAdapterMode(3);
  ConsolePrint("keys:%s\n", keys.c_str());
  ExitProgram(0);
}
