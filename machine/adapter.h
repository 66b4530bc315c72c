// The emulated display adapter as hosts, tools and tests control it: the card
// it is built with (any mode list and any answers of its BIOS), what it shows
// and the state it is in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/boundary.h"
#include "platform/vbe_bios.h"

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

// What the adapter shows now. Reading it brings the picture up to date with
// what the program wrote into the VGA window.
struct AdapterPicture {
  bool graphics = false;  // false: a text mode (the terminal shows it)
  int width_px = 0;       // visible size of a graphics mode
  int height_px = 0;
  int pitch_bytes = 0;                   // from one row of pixels to the next
  int bits_per_pixel = 8;                // 8: indices into the DAC; 15, 16, 24: direct colour
  const std::uint8_t* pixels = nullptr;  // first visible pixel
};
AdapterPicture CurrentAdapterPicture();

// The adapter's mode.
struct AdapterStatus {
  int mode = 3;         // 3, 0x13 or the VBE mode number
  bool linear = false;  // the linear frame buffer is switched on
  int display_start_x = 0;
  int display_start_y = 0;
  std::uint32_t window_granule = 0;  // position of the banked window
};
AdapterStatus CurrentAdapterStatus();

// Puts the adapter in its power-on state (text mode 3, memory cleared, the
// display start at 0) with the card last installed (the default card at first).
void ResetAdapter();
