/*
 * Brings up the screen for a run, in a VBE mode or in plain 320x200 VGA, and copies finished
 * frames to it. InitDisplay fills the shared display and vbe_info records, on which the rest
 * depends. PresentFrame takes its target and row distance from display and its row length from
 * viewer.max_x, so these must describe the mode in force.
 */
#include "video/display_init.h"

#include <cassert>
#include <cstring>

#include "common/viewer_state.h"
#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "video/display_kit.h"
#include "video/mode_menu.h"

#ifndef VANTREL_VBE_DOWNLOAD
#define VANTREL_VBE_DOWNLOAD "your video card vendor's support pages"
#endif

DisplayState display;
VbeInfo vbe_info;

// display is cleared along with the kit because frame_buffer may point into the virtual buffer
// that ResetDisplayKit drops.
void ResetDisplayState() {
  display = DisplayState{};
  vbe_info = VbeInfo{};
  ResetDisplayKit();
  ResetModeMenu();
}

namespace {

constexpr int kVgaWidth = 320;

void UseStandardVga() {
  // Mode 19 is 13h, the VGA's 320x200 mode in 256 colours. max_x and max_y are the last
  // coordinates, not sizes.
  SetAdapterMode(19);
  viewer.max_x = 319;
  viewer.max_y = 199;
  display.use_frame_buffer = 0;
}

}  // namespace

void InitDisplay() {
  display.vbe_version = DetectVbe(&vbe_info);
  // Versions are BCD, so 1.2 is 0x102 and falls below. DetectVbe's 0 for no VBE at all takes this
  // path too.
  if (display.vbe_version < 0x200) {
    ConsolePrint(
        "\nThis program requires a VESA VBE 2.0 or higher compatible SuperVGA \nfor graphics "
        "higher than 320x200x256.\nTry");
    ConsolePrint(" installing the Universal VESA VBE for your video card, or contact your\n");
    ConsolePrint("video card vendor and ask for a suitable TSR\nYou may get the Universal VBE at ");
    ConsolePrint("%s \n", VANTREL_VBE_DOWNLOAD);
    ConsolePuts("Even so, you may continue in Standard VGA mode.");
    ConsolePuts(
        "Move with arrow keys (num lock must be on) and ESC quits\nPress a key to continue with "
        "regular VGA mode.");
    ConsoleFlush();
    ConsoleReadKey();
    UseStandardVga();
    return;
  }
  display.wide_dac = static_cast<std::int32_t>(vbe_info.capabilities & 1);
  // This mode is set only for the probe on the next line. When no mode is found, the -1 is refused
  // by SetVideoMode.
  SetVideoMode(FirstGraphicsMode());
  display.extended_crtc = SetDisplayStart(10, 10, false) ? 1 : 0;
  RestoreTextMode();
  ShowVbeInfo();
}

// Walks the copy in vbe_info, not the BIOS's own list, so GetModeInfo may reuse its block on each
// turn.
std::int32_t FirstGraphicsMode() {
  for (const std::uint16_t* mode = vbe_info.mode_list; *mode != kModeListEnd; ++mode) {
    ModeInfo info;
    if (GetModeInfo(*mode, &info) && (info.attributes & kModeAttributeGraphics) != 0) {
      return *mode;
    }
  }
  ConsolePrint("Could not find valid video mode!!!\n");
  return -1;
}

void PresentFrame(const std::uint8_t* pixels, std::int32_t count) {
  std::uint8_t* target =
      display.use_frame_buffer != 0 ? display.frame_buffer : LowMemory(kVgaWindowAddress);
  const std::size_t width = static_cast<std::size_t>(viewer.max_x) + 1;
  const std::size_t pitch =
      display.use_frame_buffer != 0 ? static_cast<std::size_t>(display.bytes_per_line) : kVgaWidth;
  const auto bytes = static_cast<std::size_t>(count);
  assert(target != nullptr);
  // With no gap between rows one copy is enough. With a width of 800 and a pitch of 1024, rows go
  // to offsets 0, 1024, 2048 and so on. count must fit in the target either way.
  if (pitch <= width) {
    std::memcpy(target, pixels, bytes);
  } else {
    // Rows of the frame buffer lie further apart than the screen is wide.
    std::size_t done = 0;
    for (std::uint8_t* row = target; done < bytes; row += pitch) {
      // The last row may be partial when count is no multiple of the width.
      const std::size_t part = bytes - done < width ? bytes - done : width;
      std::memcpy(row, pixels + done, part);
      done += part;
    }
  }
  // Has to precede AdapterPresent, since a frame in the kit's virtual buffer reaches the window
  // only through this call.
  if (display.use_frame_buffer != 0)
    FlushFrameBuffer();
  AdapterPresent();
}

void CloseDisplay() {
  RestoreTextMode();
  ConsolePrint("\n");
}
