// The video BIOS of the emulated SuperVGA card: interrupt 10h with the VESA
// BIOS Extension, and the description of the card it serves.
//
// Functions served (registers as the BIOS takes them; buffers are real-mode
// addresses es:di in the first megabyte, see memory.h):
//   00h     set a standard mode: al = 3 or 13h (bit 7 keeps video memory)
//   02h     cursor position: bh page, dh row, dl column
//   06h     scroll up: al lines (0 blanks), bh attribute, ch/cl top-left and
//           dh/dl bottom-right row/column. A blank screen followed by the
//           cursor at row 0, column 0 of page 0 tells the host that the text
//           screen was cleared.
//   4F00h   controller information into the 512-byte block at es:di ("VBE2"
//           in its first bytes asks for the VBE 2.0 fields)
//   4F01h   mode information for mode cx into the 256-byte block at es:di
//   4F02h   set mode bx: bits 0-8 the mode, bit 14 the linear frame buffer,
//           bit 15 keeps video memory; modes 3 and 13h are served too
//   4F03h   bx = the current mode
//   4F05h   banked window: bh 0 sets window bl (0 only) to dx granules, bh 1
//           answers it in dx
//   4F07h   display start: bl 0 or 80h sets it to pixel cx of scan line dx,
//           bl 1 answers it in cx, dx
//   4F0Ah   protected-mode interface (bl 0): es:di its table, cx its size
// The answer is ax = 004Fh on success, 014Fh when the call failed and 034Fh
// when it is not valid in the current mode. A function the card's BIOS does
// not have leaves ax as it was (al is not 4Fh): without VBE, every 4Fxxh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VideoRegisters {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, di = 0, es = 0;
};

// Interrupt 10h.
void VideoBiosInterrupt(VideoRegisters* registers);

// Runs the BIOS's protected-mode code at this address, as a program calls into
// the interface that 4F0Ah hands out: the table's first entry (its offset added
// to the table's address) is SetWindow, with bx and dx as for 4F05h. The
// table's other entries (display start, palette) are not carried out by this
// card and answer ax = 014Fh, as does any other address.
void VbeProtectedModeCall(std::uint32_t address, VideoRegisters* registers);

// Mode attribute bits.
constexpr std::uint16_t kModeSupported = 0x01;
constexpr std::uint16_t kModeColour = 0x08;
constexpr std::uint16_t kModeGraphics = 0x10;
constexpr std::uint16_t kModeNotVga = 0x20;
constexpr std::uint16_t kModeNoBanked = 0x40;
constexpr std::uint16_t kModeLinear = 0x80;

// One mode of a card.
struct VbeCardMode {
  std::uint16_t number = 0;
  std::uint16_t attributes = 0;
  std::uint16_t width = 0;   // pixels, or characters in a text mode
  std::uint16_t height = 0;  // likewise
  std::uint8_t bits_per_pixel = 8;
  std::uint16_t bytes_per_line = 0;  // 0: the width's bytes
  int image_pages = -1;              // -1: as many as the memory holds, less one
  bool info_fails = false;           // 4F01h answers 014Fh
  bool refused = false;              // 4F02h answers 014Fh
};

// A linear 8-bit mode as cards of the period have them (banked and linear).
VbeCardMode LinearMode(std::uint16_t number, std::uint16_t width, std::uint16_t height,
                       std::uint8_t bits_per_pixel = 8);

struct VbeCard {
  std::uint16_t version = 0x200;  // BCD; 0 means no VBE BIOS at all
  bool vesa_signature = true;     // false: the block comes back without "VESA"
  std::string oem_string;
  std::uint32_t capabilities = 0;    // bit 0: the DAC can be switched to 8 bits
  std::uint16_t memory_blocks = 64;  // 64 KB blocks of video memory
  // The BIOS's mode list in its order; numbers below 100h may be listed too.
  std::vector<VbeCardMode> modes;
  std::uint32_t linear_base = 0xE0000000;  // physical address of the aperture
  bool linear_mappable = true;             // false: mapping the aperture fails
  bool protected_mode_interface = true;    // 4F0Ah (VBE 2.0 and later)
  bool display_start = true;               // 4F07h sets the display start
};

// A VBE 2.0 card of the mid-nineties with 4 MB: 8-bit modes from 640 x 400 to
// 2048 x 1536 (one of them banked only), 15-, 16- and 24-bit modes and an
// 80 x 60 text mode.
VbeCard DefaultVbeCard();

// Puts this card in the machine (its BIOS in the ROM at 0xC0000, its memory
// cleared) and powers the adapter on in text mode 3.
void InstallVbeCard(const VbeCard& card);

// The adapter's mode, for tests and hosts.
struct AdapterStatus {
  int mode = 3;         // 3, 0x13 or the VBE mode number
  bool linear = false;  // the linear frame buffer is switched on
  int display_start_x = 0;
  int display_start_y = 0;
  std::uint32_t window_granule = 0;  // position of the banked window
};
AdapterStatus CurrentAdapterStatus();
