/*
 * Drives the video BIOS through VBE calls and hides from callers how pixels reach the card.
 * DetectVbe comes first, recording the version and the protected-mode entry by which later calls
 * choose their path. SetVideoMode then points display.frame_buffer at mapped linear memory, at a
 * virtual buffer or at the banked window, and only the virtual buffer needs FlushFrameBuffer.
 * Controller and mode descriptions share one block of conventional memory, so each is copied out
 * before the next call overwrites it.
 */
#include "video/display_kit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/viewer_state.h"
#include "platform/exit.h"
#include "platform/little_endian.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "platform/vbe_bios.h"
#include "platform/vga_palette.h"

namespace {

constexpr int kControllerBlockBytes = 512;
constexpr int kModeBlockBytes = 256;
// The raw mode list is read up to this many numbers; a list without its end
// mark stops there too.
constexpr int kRawModesLongest = 4096;

struct KitState {
  // 0 means not allocated yet.
  std::uint16_t block_segment = 0;  // 512 bytes of conventional memory
  std::int32_t version = 0;
  bool protected_mode_ready = false;
  std::uint32_t set_window_address = 0;  // the interface's SetWindow code
  // The virtual linear frame buffer and the banked window it is shown through.
  std::vector<std::uint8_t> virtual_buffer;
  std::uint32_t window_address = 0;
  std::uint32_t window_step_bytes = 0;
  std::uint32_t granularity_bytes = 0;
};

KitState kit;

std::uint8_t* Block() {
  // Allocated on first use and kept until ResetDisplayKit. The size is in paragraphs of 16 bytes:
  // 512 / 16 = 32. A failed allocation leaves 0, so the next call tries again.
  if (kit.block_segment == 0)
    kit.block_segment = DosAllocate(kControllerBlockBytes / 16);
  return kit.block_segment == 0 ? nullptr : RealModePointer(kit.block_segment, 0);
}

// Reads of BIOS memory through real-mode far pointers, little-endian; nothing
// is read at or above the first megabyte (those bytes read as 0).
std::uint8_t Peek8(std::uint32_t address) {
  return address < kLowMemoryBytes ? *LowMemory(address) : 0;
}
std::uint16_t Peek16(std::uint32_t address) {
  if (address + 2 <= kLowMemoryBytes)
    return LoadLE16(LowMemory(address));
  return Peek8(address);  // the byte past the first megabyte reads as 0
}
// Segment in the high word, offset in the low: 0xC0000100 gives 0xC000 * 16 + 0x100 = 0xC0100. The
// largest result, 0x10FFEF, lies past the first megabyte, which is why the Peek functions check
// their address.
std::uint32_t FarToLinear(std::uint32_t far_pointer) {
  return (far_pointer >> 16) * 16 + (far_pointer & 0xFFFF);
}

void PrepareProtectedModeInterface() {
  const VideoRegisters r = CallVideoBios(0x4F0A);
  if (r.ax != kVbeSuccess)
    return;
  const std::uint32_t table = static_cast<std::uint32_t>(r.es) * 16 + r.di;
  const std::uint16_t table_bytes = r.cx;
  // The table's first word is the offset of the SetWindow code from the table's start, so it must
  // fall inside the table. On any doubt protected_mode_ready stays false and SetVideoMode makes no
  // virtual buffer.
  const std::uint16_t set_window = Peek16(table);
  if (table_bytes < 8 || set_window >= table_bytes)
    return;
  kit.set_window_address = table + set_window;
  kit.protected_mode_ready = true;
}

// granule counts units of the window granularity, not bytes.
bool SetWindow(std::uint32_t granule) {
  VideoRegisters r;
  r.bx = 0;  // set window A
  r.dx = static_cast<std::uint16_t>(granule);
  VbeProtectedModeCall(kit.set_window_address, &r);
  return r.ax == kVbeSuccess;
}

void LoadDefaultPalette() {
  std::uint8_t rgb[768];
  DefaultKitPalette(rgb);
  // The index is written once; the DAC moves to the next entry after every third component, so 768
  // writes fill all 256 entries.
  PortWrite(0x3C8, 0);
  for (std::uint8_t component : rgb)
    PortWrite(0x3C9, component);
}

// clear alone would keep the memory. A frame_buffer pointing into it is stale afterwards, so
// callers must give it a new value.
void ReleaseVirtualBuffer() {
  kit.virtual_buffer.clear();
  kit.virtual_buffer.shrink_to_fit();
}

}  // namespace

void DefaultKitPalette(std::uint8_t rgb[768]) {
  std::memcpy(rgb, kVgaDefaultPalette, 248 * 3);
  // The last eight entries, 248 to 255, repeat entries 8 to 15.
  std::memcpy(rgb + 248 * 3, kVgaDefaultPalette + 8 * 3, 8 * 3);
}

std::int32_t DetectVbe(VbeInfo* info) {
  *info = VbeInfo{};
  // Forgotten before anything can fail, so that after a failed detection RestoreTextMode uses the
  // plain BIOS call.
  kit.version = 0;
  kit.protected_mode_ready = false;
  std::uint8_t* block = Block();
  if (block == nullptr)
    return 0;
  std::memset(block, 0, kControllerBlockBytes);
  // Asks the BIOS for VBE 2.0 information. A BIOS that answers replaces it with "VESA", which the
  // test below looks for.
  std::memcpy(block, "VBE2", 4);
  VideoRegisters r;
  r.ax = 0x4F00;
  r.es = kit.block_segment;
  r.di = 0;
  VideoBiosInterrupt(&r);
  if (r.ax != kVbeSuccess || std::memcmp(block, "VESA", 4) != 0)
    return 0;

  info->version = LoadLE16(block + 4);
  const std::uint32_t oem = FarToLinear(LoadLE32(block + 6));
  info->capabilities = LoadLE32(block + 10);
  const std::uint32_t modes = FarToLinear(LoadLE32(block + 14));
  // The BIOS counts memory in blocks of 64 KB, so 64 blocks give 4096 KB.
  info->memory_kb = static_cast<std::int32_t>(LoadLE16(block + 18)) * 64;

  // Stops one short of the array; info was zeroed above, so the string is ended even when it is
  // cut.
  for (int i = 0; i < kOemStringBytes - 1; ++i) {
    const char c = static_cast<char>(Peek8(oem + static_cast<std::uint32_t>(i)));
    if (c == '\0')
      break;
    info->oem_string[i] = c;
  }

  // The list may lie in the block that GetModeInfo fills next: copy it first.
  std::vector<std::uint16_t> raw;
  for (int i = 0; i < kRawModesLongest; ++i) {
    const std::uint32_t at = modes + 2u * static_cast<std::uint32_t>(i);
    if (at + 2 > kLowMemoryBytes)
      break;
    const std::uint16_t number = Peek16(at);
    if (number == kModeListEnd)
      break;
    raw.push_back(number);
  }
  int kept = 0;
  for (std::uint16_t number : raw) {
    // 69 modes at most, which leaves the last of the 70 slots for the end mark.
    if (kept == kModeListLongest)
      break;
    if (number < 0x100)
      continue;
    ModeInfo mode;
    if (!GetModeInfo(number, &mode) || (mode.attributes & kModeAttributeGraphics) == 0)
      continue;
    info->mode_list[kept++] = number;
    // Remembers the first kept linear mode only; later ones do not replace it.
    if (info->linear_base == 0 && (mode.attributes & kModeAttributeLinear) != 0) {
      info->linear_base = mode.phys_base;
    }
  }
  info->mode_list[kept] = kModeListEnd;

  kit.version = info->version;
  if (info->version >= 0x200)
    PrepareProtectedModeInterface();
  return info->version;
}

bool GetModeInfo(int mode, ModeInfo* info) {
  std::uint8_t* block = Block();
  if (block == nullptr || mode < 0 || mode > 0xFFFF)
    return false;
  // Cleared so that fields the BIOS leaves unwritten read as 0 and not as the previous mode's.
  std::memset(block, 0, kModeBlockBytes);
  VideoRegisters r;
  r.ax = 0x4F01;
  r.cx = static_cast<std::uint16_t>(mode);
  r.es = kit.block_segment;
  r.di = 0;
  VideoBiosInterrupt(&r);
  if (r.ax != kVbeSuccess)
    return false;
  // Read into a local first, so a mode that is not supported leaves *info as it was.
  ModeInfo read;
  read.attributes = LoadLE16(block + 0);
  read.win_granularity_kb = LoadLE16(block + 4);
  read.win_size_kb = LoadLE16(block + 6);
  read.win_a_segment = LoadLE16(block + 8);
  read.bytes_per_line = LoadLE16(block + 16);
  read.x_resolution = LoadLE16(block + 18);
  read.y_resolution = LoadLE16(block + 20);
  read.bits_per_pixel = block[25];
  read.memory_model = block[27];
  read.image_pages = block[29];
  read.phys_base = LoadLE32(block + 40);
  if ((read.attributes & kModeAttributeSupported) == 0)
    return false;
  *info = read;
  return true;
}

bool SetVideoMode(std::int32_t request) {
  if (request < 0 || request > 0xFFFF)
    return false;
  ModeInfo info;
  // The mask drops request flags such as kLinearRequest: 0x4101 asks about mode 0x101. The BIOS
  // call below gets the whole request.
  if (!GetModeInfo(request & 0x1FF, &info))
    return false;
  if (CallVideoBios(0x4F02, static_cast<std::uint16_t>(request)).ax != kVbeSuccess)
    return false;

  // Only after the BIOS has accepted the mode, so a refused request leaves the present buffer and
  // sizes in use.
  ReleaseVirtualBuffer();
  viewer.max_x = info.x_resolution - 1;
  viewer.max_y = info.y_resolution - 1;
  // Uses the row distance, not the visible width: 1024 bytes by 600 rows is 614400.
  const std::uint32_t screen_bytes =
      static_cast<std::uint32_t>(info.bytes_per_line) * info.y_resolution;
  display.bytes_per_line = info.bytes_per_line;
  kit.window_address = static_cast<std::uint32_t>(info.win_a_segment) * 16;
  kit.granularity_bytes = info.win_granularity_kb * 1024u;
  // The smaller of the two: 4 KB granules in a 64 KB window give steps of 4 KB. If either is 0 the
  // step is 0 and no virtual buffer is made, which keeps FlushFrameBuffer from dividing by 0 or
  // looping without end.
  kit.window_step_bytes = std::min(info.win_granularity_kb, info.win_size_kb) * 1024u;

  if ((request & kLinearRequest) != 0) {
    display.frame_buffer = MapPhysicalMemory(info.phys_base, screen_bytes);
    if (display.frame_buffer == nullptr) {
      // Text mode comes back first, so that the program does not end with the screen in a graphics
      // mode.
      RestoreTextMode();
      ExitProgram(1);
    }
    display.frame_buffer_bytes = screen_bytes;
  } else if (info.bits_per_pixel > 4 && kit.protected_mode_ready && kit.window_step_bytes > 0 &&
             kit.window_address != 0) {
    kit.virtual_buffer.assign(screen_bytes, 0);
    display.frame_buffer = kit.virtual_buffer.data();
    display.frame_buffer_bytes = screen_bytes;
  } else {
    // Drawing goes straight to the window here, so only the window's size may be written, not the
    // whole screen.
    display.frame_buffer = kit.window_address != 0 ? LowMemory(kit.window_address) : nullptr;
    display.frame_buffer_bytes = display.frame_buffer != nullptr ? info.win_size_kb * 1024u : 0;
  }
  if (info.bits_per_pixel == 8)
    LoadDefaultPalette();
  return true;
}

bool SetDisplayStart(int x, int y, bool wait) {
  // 0x80 asks the BIOS to change the start during the vertical retrace.
  const VideoRegisters r = CallVideoBios(0x4F07, wait ? 0x80 : 0x00, static_cast<std::uint16_t>(x),
                                         static_cast<std::uint16_t>(y));
  return r.ax == kVbeSuccess;
}

void RestoreTextMode() {
  ReleaseVirtualBuffer();
  // Cleared together with the buffer it may have pointed into.
  display.frame_buffer = nullptr;
  display.frame_buffer_bytes = 0;
  if (kit.version >= 0x200)
    CallVideoBios(0x4F02, 3);
  else
    CallVideoBios(0x0003);
}

void FlushFrameBuffer() {
  // Nothing to copy for linear memory or the direct window, so callers need not know which is in
  // use.
  if (kit.virtual_buffer.empty() || display.frame_buffer != kit.virtual_buffer.data())
    return;
  const std::uint32_t size = static_cast<std::uint32_t>(kit.virtual_buffer.size());
  // With 256000 bytes and steps of 65536 there are four pieces, the last of 59392 bytes. If a
  // window change is refused, the rest of the frame is left uncopied.
  for (std::uint32_t offset = 0; offset < size; offset += kit.window_step_bytes) {
    if (!SetWindow(offset / kit.granularity_bytes))
      return;
    const std::uint32_t in_window = offset % kit.granularity_bytes;
    const std::uint32_t bytes = std::min(kit.window_step_bytes, size - offset);
    std::memcpy(LowMemory(kit.window_address + in_window), kit.virtual_buffer.data() + offset,
                bytes);
  }
}

void ResetDisplayKit() {
  // Freed before the state is replaced, as the segment number is kept nowhere else.
  if (kit.block_segment != 0)
    DosFree(kit.block_segment);
  kit = KitState{};
}
