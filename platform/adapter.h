// The emulated display adapter: a VGA card with a SuperVGA BIOS.
//
// This header holds what the runtime and the hosts need of it; the video BIOS
// (interrupt 10h with the VBE functions) and the description of the card are
// in vbe_bios.h.
#pragma once

#include <cstdint>

// The runtime's routine for standard video modes (_setvideomode), through the
// BIOS's plain mode set: 3 is 80 x 25 colour text, 19 is 320 x 200 with 256
// colours (BIOS mode 13h), which loads the standard VGA palette and shows the
// 64,000-byte window at 0xA0000. Other values are ignored.
void SetAdapterMode(int mode);

// What the adapter shows now, for hosts. Reading it brings the picture up to
// date with what the program wrote into the VGA window.
struct AdapterPicture {
  bool graphics = false;  // false: a text mode (the terminal shows it)
  int width_px = 0;       // visible size of a graphics mode
  int height_px = 0;
  int pitch_bytes = 0;                   // from one row of pixels to the next
  int bits_per_pixel = 8;                // 8: indices into the DAC; 15, 16, 24: direct colour
  const std::uint8_t* pixels = nullptr;  // first visible pixel
};
AdapterPicture CurrentAdapterPicture();

// Puts the adapter in its power-on state (text mode 3, memory cleared, the
// display start at 0) with the card last installed (the default card at first).
void AdapterReset();

// The program's address of physical memory on the card, for the memory
// mapping service: the card's video memory when the range lies within its
// linear frame buffer aperture and the card lets it be mapped, else null.
std::uint8_t* AdapterApertureAt(std::uint32_t physical, std::uint32_t size_bytes);
