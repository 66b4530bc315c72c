/*
 * Answers video BIOS calls out of the shared adapter state. VideoBiosInterrupt picks a service by
 * ah; for ah 0x4F, VbeFunction picks a handler by al, which checks the whole request before it
 * changes anything and leaves the outcome in ax. InstallVbeCard prepares what these handlers give
 * out: the card, its video memory, and a ROM with strings, mode list and protected-mode table. The
 * scroll and cursor services move no text; together they notice when the program clears the text
 * screen and tell the host.
 */
#include "platform/vbe_bios.h"

#include <algorithm>
#include <cstring>

#include "machine/adapter.h"
#include "machine/adapter_internal.h"
#include "machine/host.h"
#include "platform/little_endian.h"
#include "platform/memory.h"

namespace {

constexpr int kTextRows = 25;
constexpr int kTextColumns = 80;

// The longest OEM string and mode list the ROM keeps.
constexpr std::size_t kRomStringBytes = 4096;
constexpr std::size_t kRomModes = 8192;

// A real-mode far pointer: offset in the low word, segment in the high one.
std::uint32_t FarPointer(std::uint32_t address) {
  // The segment takes everything above the low four bits, so the offset is at most 15: 0xC0123
  // becomes 0xC0120003, which is C012:0003.
  return ((address >> 4) << 16) | (address & 0xF);
}

std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint32_t>(segment) * 16 + offset;
}

// The block es:di when it lies wholly in the first megabyte, else null.
std::uint8_t* CallerBlock(const VideoRegisters& r, std::uint32_t bytes) {
  // The end of the block counts as well as its start: 0xF000:0xFF80 is 0xFFF80, inside the first
  // megabyte, but 256 bytes from there run past it and the answer is null.
  const std::uint32_t address = Linear(r.es, r.di);
  if (address + bytes > kLowMemoryBytes)
    return nullptr;
  return LowMemory(address);
}

// Answers an index into the card's mode list, the first one when a number occurs twice, or -1 when
// it is not there.
int FindMode(std::uint16_t number) {
  const auto& modes = adapter.card.modes;
  for (std::size_t i = 0; i < modes.size(); ++i) {
    if (modes[i].number == number)
      return static_cast<int>(i);
  }
  return -1;
}

const VbeCardMode* CurrentVbeMode() {
  if (adapter.vbe_mode_index < 0)
    return nullptr;
  return &adapter.card.modes[static_cast<std::size_t>(adapter.vbe_mode_index)];
}

// Asks for room for 512 bytes even when the short form of 256 is all that gets written, because
// which form applies is known only after reading the block.
void ControllerInformation(VideoRegisters* r) {
  const VbeCard& card = adapter.card;
  std::uint8_t* block = CallerBlock(*r, 512);
  if (block == nullptr) {
    r->ax = kVbeFailed;
    return;
  }
  // The caller asks for the longer form by putting VBE2 in the block beforehand, so this must be
  // read before the block is cleared.
  const bool extended = std::memcmp(block, "VBE2", 4) == 0 && card.version >= 0x200;
  std::memset(block, 0, extended ? 512 : 256);
  // A card without the signature still answers success; a program finds out by comparing these
  // four bytes.
  std::memcpy(block, card.vesa_signature ? "VESA" : "VEZA", 4);
  StoreLE16(block + 4, card.version);
  StoreLE32(block + 6, FarPointer(adapter.oem_string_address));
  StoreLE32(block + 10, card.capabilities);
  StoreLE32(block + 14, FarPointer(adapter.mode_list_address));
  StoreLE16(block + 18, card.memory_blocks);
  if (extended) {
    StoreLE16(block + 20, 0x0100);  // OEM software revision 1.0
    StoreLE32(block + 22, FarPointer(adapter.vendor_address));
    StoreLE32(block + 26, FarPointer(adapter.product_address));
    StoreLE32(block + 30, FarPointer(adapter.revision_address));
  }
  r->ax = kVbeSuccess;
}

std::uint8_t MemoryModel(const VbeCardMode& mode) {
  // Text has to be ruled out first: the default card's text mode has 4 bits per pixel and would
  // otherwise be taken for planar.
  if ((mode.attributes & kModeAttributeGraphics) == 0)
    return 0;  // text
  if (mode.bits_per_pixel < 8)
    return 3;  // planar
  if (mode.bits_per_pixel == 8)
    return 4;  // packed pixel
  return 6;    // direct colour
}

void ModeInformation(VideoRegisters* r) {
  const int index = FindMode(r->cx & 0x1FF);
  std::uint8_t* block = CallerBlock(*r, 256);
  // The index is tested before it is used in the list, and a failure leaves the caller's block
  // unwritten.
  if (index < 0 || block == nullptr ||
      adapter.card.modes[static_cast<std::size_t>(index)].info_fails) {
    r->ax = kVbeFailed;
    return;
  }
  const VbeCardMode& mode = adapter.card.modes[static_cast<std::size_t>(index)];
  const bool banked = (mode.attributes & kModeAttributeNoBanked) == 0;
  const std::uint32_t bytes_per_line = ModeBytesPerLine(mode);
  int pages = mode.image_pages;
  // A negative count means work it out: the screens that fit in video memory, less one, as the
  // field holds the number of further pages. With 4 MB and a screen of 307200 bytes, 13 fit and 12
  // is reported. The lower bound of 1 on the screen size keeps the division from failing.
  if (pages < 0) {
    const std::uint32_t screen = std::max<std::uint32_t>(1, ModeScreenBytes(mode));
    pages = std::clamp(static_cast<int>(VideoMemoryBytes() / screen) - 1, 0, 255);
  }
  std::memset(block, 0, 256);
  StoreLE16(block + 0, mode.attributes);
  block[2] = banked ? 0x07 : 0;           // window A: present, readable, writable
  StoreLE16(block + 4, banked ? 64 : 0);  // granularity, KB
  StoreLE16(block + 6, banked ? 64 : 0);  // size, KB
  StoreLE16(block + 8, banked ? 0xA000 : 0);
  StoreLE16(block + 16, bytes_per_line);
  StoreLE16(block + 18, mode.width);
  StoreLE16(block + 20, mode.height);
  block[22] = 8;
  block[23] = 16;
  block[24] = mode.bits_per_pixel < 8 ? 4 : 1;
  block[25] = mode.bits_per_pixel;
  block[26] = 1;
  block[27] = MemoryModel(mode);
  block[29] = static_cast<std::uint8_t>(pages);
  block[30] = 1;
  // Size and position of red, green and blue in turn. At 15 bits red starts at bit 10, at 16 bits
  // at bit 11, because green is one bit wider; green starts at bit 5 and blue at bit 0 in both.
  if (mode.bits_per_pixel == 15 || mode.bits_per_pixel == 16) {
    const std::uint8_t green = mode.bits_per_pixel == 15 ? 5 : 6;
    const std::uint8_t fields[] = {5, static_cast<std::uint8_t>(5 + green), green, 5, 5, 0};
    std::memcpy(block + 31, fields, sizeof fields);
  } else if (mode.bits_per_pixel == 24) {
    const std::uint8_t fields[] = {8, 16, 8, 8, 8, 0};
    std::memcpy(block + 31, fields, sizeof fields);
  }
  // Otherwise the address keeps the 0 from the clearing above.
  if (adapter.card.version >= 0x200 && (mode.attributes & kModeAttributeLinear) != 0) {
    StoreLE32(block + 40, adapter.card.linear_base);
  }
  r->ax = kVbeSuccess;
}

// Anything but 3 is taken as the VGA graphics mode, so callers let through 3 and 0x13 alone. Text
// mode takes no notice of keep_memory.
void SetStandardMode(int mode, bool keep_memory) {
  if (mode == 3) {
    EnterTextMode();
  } else {
    EnterVgaMode(keep_memory);
  }
}

void SetVbeMode(VideoRegisters* r) {
  // The low nine bits are the mode, bit 14 asks for linear access and bit 15 for memory to be
  // kept: 0xC101 is mode 0x101 with both.
  const std::uint16_t number = r->bx & 0x1FF;
  const bool linear = (r->bx & 0x4000) != 0;
  const bool keep_memory = (r->bx & 0x8000) != 0;
  if (number == 3 || number == 0x13) {
    SetStandardMode(number, keep_memory);
    r->ax = kVbeSuccess;
    return;
  }
  const int index = FindMode(number);
  if (index < 0) {
    r->ax = kVbeFailed;
    return;
  }
  const VbeCardMode& mode = adapter.card.modes[static_cast<std::size_t>(index)];
  // A mode may be listed and still be turned down here. As all tests come before EnterVbeMode, a
  // refusal leaves the present mode running.
  const bool usable = (mode.attributes & kModeAttributeSupported) != 0 && !mode.refused &&
                      ModeScreenBytes(mode) <= VideoMemoryBytes();
  const bool access_offered =
      linear ? (mode.attributes & kModeAttributeLinear) != 0 && adapter.card.version >= 0x200
             : (mode.attributes & kModeAttributeNoBanked) == 0;
  if (!usable || !access_offered) {
    r->ax = kVbeFailed;
    return;
  }
  EnterVbeMode(index, linear, keep_memory);
  r->ax = kVbeSuccess;
}

// Serves both the interrupt and the protected-mode entry, so it reads bx and dx and does not
// depend on ax. In bh, 0 moves the window to granule dx and 1 reports the granule in dx.
void Window(VideoRegisters* r) {
  const VbeCardMode* mode = CurrentVbeMode();
  if (mode == nullptr || !adapter.window_active) {
    r->ax = kVbeNotInThisMode;
    return;
  }
  const std::uint8_t window = r->bx & 0xFF;
  const std::uint8_t what = r->bx >> 8;
  if (window != 0 || what > 1) {
    r->ax = kVbeFailed;
    return;
  }
  if (what == 1) {
    r->dx = static_cast<std::uint16_t>(adapter.window_granule);
  } else {
    // The granule must start inside video memory: with 4 MB in steps of 64 KB, 63 is the last one
    // accepted.
    if (static_cast<std::uint32_t>(r->dx) * kVgaWindowBytes >= VideoMemoryBytes()) {
      r->ax = kVbeFailed;
      return;
    }
    // The order matters: StoreWindow runs while window_granule still gives the old position,
    // LoadWindow once it gives the new one.
    StoreWindow();
    adapter.window_granule = r->dx;
    LoadWindow();
  }
  r->ax = kVbeSuccess;
}

void DisplayStart(VideoRegisters* r) {
  const VbeCardMode* mode = CurrentVbeMode();
  if (mode == nullptr || adapter.kind != Adapter::kVbeGraphics) {
    r->ax = kVbeNotInThisMode;
    return;
  }
  const std::uint8_t what = r->bx & 0xFF;
  // Asking for the start comes before the display_start test, so it also works on a card that
  // cannot move it.
  if (what == 0x01) {
    r->bx = 0;
    r->cx = static_cast<std::uint16_t>(adapter.start_x);
    r->dx = static_cast<std::uint16_t>(adapter.start_y);
    r->ax = kVbeSuccess;
    return;
  }
  if ((what != 0x00 && what != 0x80) || !adapter.card.display_start) {
    r->ax = kVbeFailed;
    return;
  }
  // Bits are rounded up to whole bytes: 15 gives 2 and 24 gives 3. In an 8-bit mode with 640 bytes
  // a line, cx 10 and dx 2 start at 2 x 640 + 10 = 1290. The sum is held in 64 bits so that a
  // large dx cannot wrap round and pass the check below.
  const std::uint32_t pixel_bytes = std::max(1u, (mode->bits_per_pixel + 7u) / 8u);
  const std::uint64_t start =
      static_cast<std::uint64_t>(r->dx) * ModeBytesPerLine(*mode) + r->cx * pixel_bytes;
  // A whole screen must fit behind the start, not just its first byte.
  if (start + ModeScreenBytes(*mode) > VideoMemoryBytes()) {
    r->ax = kVbeFailed;
    return;
  }
  adapter.start_offset = static_cast<std::uint32_t>(start);
  adapter.start_x = r->cx;
  adapter.start_y = r->dx;
  r->ax = kVbeSuccess;
}

void ProtectedModeInterface(VideoRegisters* r) {
  if (!adapter.card.protected_mode_interface || (r->bx & 0xFF) != 0) {
    r->ax = kVbeFailed;
    return;
  }
  // The table's address goes back as a real-mode segment and offset, with its length in cx.
  r->es = static_cast<std::uint16_t>(adapter.pm_table_address >> 4);
  r->di = static_cast<std::uint16_t>(adapter.pm_table_address & 0xF);
  r->cx = adapter.pm_table_bytes;
  r->ax = kVbeSuccess;
}

void VbeFunction(VideoRegisters* r) {
  const VbeCard& card = adapter.card;
  const int function = r->ax & 0xFF;
  // Functions past the card's version go unanswered, with ax unchanged, while a number within
  // range that has no case gets kVbeFailed.
  const int last_function = card.version >= 0x200 ? 0x0A : 0x08;
  if (card.version == 0 || function > last_function)
    return;  // al stays, not 4Fh
  switch (function) {
    case 0x00:
      ControllerInformation(r);
      break;
    case 0x01:
      ModeInformation(r);
      break;
    case 0x02:
      SetVbeMode(r);
      break;
    case 0x03:
      // Linear access is reported in bit 14, the same bit that SetVbeMode reads.
      r->bx = static_cast<std::uint16_t>(adapter.mode | (adapter.linear ? 0x4000 : 0));
      r->ax = kVbeSuccess;
      break;
    case 0x05:
      Window(r);
      break;
    case 0x07:
      DisplayStart(r);
      break;
    case 0x0A:
      ProtectedModeInterface(r);
      break;
    default:
      r->ax = kVbeFailed;
      break;
  }
}

// Records whether this call blanked the whole text screen, for SetCursor to act on. With ax
// 0x0600, cx 0 and dx 0x184F the window runs to row 24, column 79 and 0 lines means clear, so the
// flag is set; a smaller window or a scroll by one line resets it.
void ScrollUp(const VideoRegisters& r) {
  if (adapter.kind != Adapter::kText)
    return;
  const int lines = r.ax & 0xFF;
  const int top = r.cx >> 8, left = r.cx & 0xFF;
  const int bottom = r.dx >> 8, right = r.dx & 0xFF;
  const bool whole_screen =
      top == 0 && left == 0 && bottom >= kTextRows - 1 && right >= kTextColumns - 1;
  adapter.text_blank = whole_screen && (lines == 0 || lines >= kTextRows);
}

void SetCursor(const VideoRegisters& r) {
  if (adapter.kind != Adapter::kText)
    return;
  // The host is told when the cursor goes to the top left of page 0 while the blank flag is set.
  // The flag is dropped after any cursor call in text mode, so one clearing is reported once.
  const bool home = (r.bx >> 8) == 0 && r.dx == 0;
  if (home && adapter.text_blank)
    CurrentHost().TextScreenCleared();
  adapter.text_blank = false;
}

// Lays out the ROM: strings, the mode list and the protected-mode table.
class RomWriter {
 public:
  // Clears the whole ROM before anything is laid out, and starts the contents 0x100 bytes in,
  // clear of the signature.
  RomWriter() : at_(kVideoRomAddress) {
    std::memset(LowMemory(kVideoRomAddress), 0, kVideoRomBytes);
    LowMemory(kVideoRomAddress)[0] = 0x55;  // option ROM signature and size
    LowMemory(kVideoRomAddress)[1] = 0xAA;
    LowMemory(kVideoRomAddress)[2] = kVideoRomBytes / 512;
    at_ += 0x100;
  }
  std::uint32_t String(const std::string& text) {
    const std::size_t length = std::min(text.size(), kRomStringBytes);
    // The extra byte is the terminating zero, already there since the constructor cleared the ROM.
    const std::uint32_t start = Reserve(static_cast<std::uint32_t>(length + 1));
    std::memcpy(LowMemory(start), text.data(), length);
    return start;
  }
  std::uint32_t ModeList(const std::vector<VbeCardMode>& modes) {
    const std::size_t count = std::min(modes.size(), kRomModes);
    const std::uint32_t start = Reserve(static_cast<std::uint32_t>(2 * (count + 1)));
    for (std::size_t i = 0; i < count; ++i)
      StoreLE16(LowMemory(start + 2 * i), modes[i].number);
    // 0xFFFF ends the list for the program that walks it, hence the one entry more in the
    // reservation.
    StoreLE16(LowMemory(start + 2 * count), 0xFFFF);
    return start;
  }
  std::uint32_t Reserve(std::uint32_t bytes) {
    // Rounds up to a paragraph, 0x105 to 0x110, so that a piece's far pointer has offset 0.
    at_ = (at_ + 15) & ~15u;
    const std::uint32_t start = at_;
    at_ += bytes;
    return start;
  }

 private:
  std::uint32_t at_;
};

}  // namespace

void VideoBiosInterrupt(VideoRegisters* registers) {
  switch (registers->ax >> 8) {
    case 0x00: {
      // Bit 7 of al asks for memory to be kept, so 0x93 is mode 0x13 without clearing. Other modes
      // are ignored.
      const int mode = registers->ax & 0x7F;
      if (mode == 3 || mode == 0x13)
        SetStandardMode(mode, (registers->ax & 0x80) != 0);
      break;
    }
    case 0x02:
      SetCursor(*registers);
      break;
    case 0x06:
      ScrollUp(*registers);
      break;
    case 0x4F:
      VbeFunction(registers);
      break;
    default:
      break;
  }
}

// Stands in for a far call into the table's code: the set-window entry is the one address
// answered, and any other fails.
void VbeProtectedModeCall(std::uint32_t address, VideoRegisters* registers) {
  if (adapter.card.version >= 0x200 && adapter.card.protected_mode_interface &&
      address == adapter.pm_table_address + adapter.pm_set_window_offset) {
    Window(registers);
    return;
  }
  registers->ax = kVbeFailed;
}

// The no-banked attribute stays clear, so such a mode can be set through the window as well as
// linearly.
VbeCardMode LinearMode(std::uint16_t number, std::uint16_t width, std::uint16_t height,
                       std::uint8_t bits_per_pixel) {
  VbeCardMode mode;
  mode.number = number;
  mode.attributes = kModeAttributeSupported | 0x02 | kModeAttributeColour | kModeAttributeGraphics |
                    kModeAttributeLinear;
  mode.width = width;
  mode.height = height;
  mode.bits_per_pixel = bits_per_pixel;
  return mode;
}

VbeCard DefaultVbeCard() {
  VbeCard card;
  card.version = 0x200;
  card.oem_string = "Vantrel emulated SuperVGA, VBE 2.0 BIOS";
  card.capabilities = 0x1;  // switchable 8-bit DAC
  card.memory_blocks = 64;  // 4 MB
  card.linear_base = 0xE0000000;
  VbeCardMode banked = LinearMode(0x150, 1152, 864);
  // Without this bit SetVbeMode refuses the mode when linear access is asked for.
  banked.attributes &= ~kModeAttributeLinear;
  VbeCardMode huge = LinearMode(0x152, 2048, 1536);
  huge.attributes |= kModeAttributeNotVga;
  VbeCardMode text;
  text.number = 0x108;
  text.attributes = kModeAttributeSupported | 0x02 | 0x04 | kModeAttributeColour;
  text.width = 80;
  text.height = 60;
  text.bits_per_pixel = 4;
  card.modes = {
      LinearMode(0x100, 640, 400),
      LinearMode(0x101, 640, 480),
      LinearMode(0x103, 800, 600),
      LinearMode(0x105, 1024, 768),
      LinearMode(0x107, 1280, 1024),
      text,
      LinearMode(0x110, 640, 480, 15),
      LinearMode(0x111, 640, 480, 16),
      LinearMode(0x112, 640, 480, 24),
      LinearMode(0x113, 800, 600, 15),
      LinearMode(0x114, 800, 600, 16),
      LinearMode(0x118, 1024, 768, 24),
      banked,
      LinearMode(0x151, 1600, 1200),
      huge,
  };
  return card;
}

// Starts the adapter afresh, so the mode, window and display start of the card before are gone.
// The card must be in place before the rest, and the ROM is laid out last, its addresses kept for
// the handlers.
void InstallVbeCard(const VbeCard& new_card) {
  const VbeCard card = new_card;  // may be the installed card itself
  adapter = Adapter{};
  adapter.card = card;
  // Blocks are 64 KB each, so 64 give 4194304 bytes; a card with very few still gets the least
  // amount.
  const std::uint32_t memory =
      std::max<std::uint32_t>(card.memory_blocks * 65536u, kLeastVideoMemoryBytes);
  adapter.video_memory.assign(memory, 0);
  std::memset(LowMemory(kVgaWindowAddress), 0, kVgaWindowBytes);

  RomWriter rom;
  adapter.oem_string_address = rom.String(card.oem_string);
  adapter.vendor_address = rom.String("Vantrel");
  adapter.product_address = rom.String("Emulated SuperVGA");
  adapter.revision_address = rom.String("1.0");
  adapter.mode_list_address = rom.ModeList(card.modes);
  // SetWindow, SetDisplayStart, SetPrimaryPalette, then the port and memory
  // list (empty: two end marks), each entry an offset from the table.
  adapter.pm_table_bytes = 32;
  adapter.pm_table_address = rom.Reserve(adapter.pm_table_bytes);
  // Must equal the table's first word, as VbeProtectedModeCall compares against this and the
  // program calculates from that.
  adapter.pm_set_window_offset = 12;
  std::uint8_t* table = LowMemory(adapter.pm_table_address);
  // Six words make up the first 12 bytes. The first three point to code at 12, 16 and 20, and the
  // fourth to offset 8, where the two end marks lie.
  StoreLE16(table + 0, 12);
  StoreLE16(table + 2, 16);
  StoreLE16(table + 4, 20);
  StoreLE16(table + 6, 8);
  StoreLE16(table + 8, 0xFFFF);
  StoreLE16(table + 10, 0xFFFF);
  for (int i = 12; i < 32; ++i)
    table[i] = 0xC3;  // the code's bytes as the ROM holds them
}
