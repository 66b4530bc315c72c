/*
 * Keeps the adapter's mode state and moves picture bytes between video memory and the window at
 * 0xA0000. Programs write to the window in low memory, so StoreWindow has to copy it into video
 * memory before the picture is read or the window's position changes, and LoadWindow fills it
 * again afterwards. The three Enter functions each describe a mode as a ModeSet and leave the
 * switch to EnterMode, which keeps that order and then tells the host. All of them share the one
 * global adapter.
 */
#include "platform/adapter.h"

#include <algorithm>
#include <cstring>

#include "machine/adapter.h"
#include "machine/adapter_internal.h"
#include "machine/host.h"
#include "machine/ports.h"
#include "platform/memory.h"
#include "platform/vga_palette.h"

Adapter adapter;

namespace {

struct PowerOn {
  PowerOn() { InstallVbeCard(adapter.card); }
};
// Defined after adapter, so the card is installed only once adapter has been constructed.
PowerOn power_on;

}  // namespace

std::uint32_t VideoMemoryBytes() {
  return static_cast<std::uint32_t>(adapter.video_memory.size());
}

namespace {

// Where the window at 0xA0000 lies in video memory, and how many of its bytes
// the memory holds there: 0 while the window is out of use or past the end.
std::uint32_t WindowInMemory(std::uint32_t* offset) {
  *offset = adapter.window_granule * kVgaWindowBytes;
  if (!adapter.window_active || *offset >= VideoMemoryBytes())
    return 0;
  // Clipped, so that a window reaching over the end of video memory copies only the part that
  // exists.
  return std::min(kVgaWindowBytes, VideoMemoryBytes() - *offset);
}

}  // namespace

void StoreWindow() {
  std::uint32_t offset = 0;
  const std::uint32_t bytes = WindowInMemory(&offset);
  // With the window out of use nothing is copied, so stale window bytes can't overwrite what was
  // drawn through the linear frame buffer.
  if (bytes > 0)
    std::memcpy(adapter.video_memory.data() + offset, LowMemory(kVgaWindowAddress), bytes);
}

void LoadWindow() {
  std::uint8_t* window = LowMemory(kVgaWindowAddress);
  // Cleared first, so bytes with no video memory behind them read as 0.
  std::memset(window, 0, kVgaWindowBytes);
  std::uint32_t offset = 0;
  const std::uint32_t bytes = WindowInMemory(&offset);
  if (bytes > 0)
    std::memcpy(window, adapter.video_memory.data() + offset, bytes);
}

std::uint32_t ModeBytesPerLine(const VbeCardMode& mode) {
  if (mode.bytes_per_line != 0)
    return mode.bytes_per_line;
  if ((mode.attributes & kModeAttributeGraphics) == 0)
    return 2u * mode.width;  // character and attribute
  // Pixels share bytes here, so the line's bits are rounded up to whole bytes: 4 bits at width 640
  // give 320.
  if (mode.bits_per_pixel < 8)
    return (mode.width * mode.bits_per_pixel + 7u) / 8u;
  // Each pixel takes whole bytes: 15 bits round up to 2, so width 640 gives 1280.
  return mode.width * ((mode.bits_per_pixel + 7u) / 8u);
}

std::uint32_t ModeScreenBytes(const VbeCardMode& mode) {
  return ModeBytesPerLine(mode) * mode.height;
}

namespace {

// What one mode set puts in place.
struct ModeSet {
  Adapter::Kind kind;
  int mode;
  int vbe_mode_index;  // -1 for the standard modes
  bool linear;
  bool window_active;
  bool keep_memory;
  bool default_palette;  // loads the VGA colours into the DAC
};

void EnterMode(const ModeSet& set) {
  // Must come before the fields change: it saves the window by the old mode's position, which
  // matters when keep_memory is set.
  StoreWindow();
  adapter.kind = set.kind;
  adapter.mode = set.mode;
  adapter.vbe_mode_index = set.vbe_mode_index;
  adapter.linear = set.linear;
  adapter.window_active = set.window_active;
  if (!set.keep_memory)
    std::fill(adapter.video_memory.begin(), adapter.video_memory.end(), 0);
  adapter.window_granule = 0;
  adapter.start_offset = 0;
  adapter.start_x = adapter.start_y = 0;
  // Follows the clearing and the reset of window_granule, so the window shows the start of the new
  // mode's memory.
  LoadWindow();
  if (set.default_palette)
    DacLoad(0, 256, kVgaDefaultPalette);
  CurrentHost().ModeChanged();
}

}  // namespace

void EnterTextMode() {
  EnterMode({Adapter::kText, 3, -1, false, false, false, false});
}

void EnterVgaMode(bool keep_memory) {
  EnterMode({Adapter::kVga, 0x13, -1, false, true, keep_memory, true});
}

void EnterVbeMode(int index, bool linear, bool keep_memory) {
  const VbeCardMode& mode = adapter.card.modes[static_cast<std::size_t>(index)];
  const bool graphics = (mode.attributes & kModeAttributeGraphics) != 0;
  // With the linear frame buffer on, the program draws through it and the
  // banked window is out of use.
  EnterMode({graphics ? Adapter::kVbeGraphics : Adapter::kText, mode.number, index, linear,
             graphics && !linear, keep_memory, graphics && mode.bits_per_pixel == 8});
}

void SetAdapterMode(int mode) {
  if (mode != 3 && mode != 19)
    return;
  CallVideoBios(static_cast<std::uint16_t>(mode));  // ah = 0: set mode
}

AdapterPicture CurrentAdapterPicture() {
  AdapterPicture picture;
  StoreWindow();
  if (adapter.kind == Adapter::kVga) {
    picture.graphics = true;
    picture.width_px = 320;
    picture.height_px = 200;
    picture.pitch_bytes = 320;
    picture.pixels = adapter.video_memory.data();
  } else if (adapter.kind == Adapter::kVbeGraphics) {
    const VbeCardMode& mode = adapter.card.modes[static_cast<std::size_t>(adapter.vbe_mode_index)];
    picture.graphics = true;
    picture.width_px = mode.width;
    picture.height_px = mode.height;
    picture.pitch_bytes = static_cast<int>(ModeBytesPerLine(mode));
    picture.bits_per_pixel = mode.bits_per_pixel;
    // The pointer leads into video memory itself, moved on by the display start. In text modes
    // pixels stays null.
    picture.pixels = adapter.video_memory.data() + adapter.start_offset;
  }
  return picture;
}

void AdapterPresent() {
  CurrentHost().Refresh();
}

void ResetAdapter() {
  InstallVbeCard(adapter.card);
}

std::uint8_t* AdapterApertureAt(std::uint32_t physical, std::uint32_t size_bytes) {
  const VbeCard& card = adapter.card;
  if (!card.linear_mappable || card.version < 0x200)
    return nullptr;
  if (physical < card.linear_base)
    return nullptr;
  // Held in 64 bits so that adding size_bytes can't wrap: offset 0x10 with size 0xFFFFFFFF would
  // come to 0xF in 32 bits and pass the check.
  const std::uint64_t offset = physical - card.linear_base;
  if (offset + size_bytes > VideoMemoryBytes())
    return nullptr;
  return adapter.video_memory.data() + offset;
}

AdapterStatus CurrentAdapterStatus() {
  AdapterStatus status;
  status.mode = adapter.mode;
  status.linear = adapter.linear;
  status.display_start_x = adapter.start_x;
  status.display_start_y = adapter.start_y;
  status.window_granule = adapter.window_granule;
  return status;
}
