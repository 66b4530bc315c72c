// The emulated display adapter: a VGA card with a SuperVGA BIOS.
//
// This header holds what the runtime and the hosts need of it; the VBE BIOS
// that the display kit drives is declared in vbe_bios.h.
#pragma once

#include <cstdint>

// The runtime's routine for standard video modes (_setvideomode): 3 is 80 x 25
// colour text, 19 is 320 x 200 with 256 colours (BIOS mode 13h), which loads
// the standard VGA palette and shows the 64,000-byte window at 0xA0000.
// Other values are ignored.
void SetAdapterMode(int mode);

// What the adapter shows now, for hosts.
struct AdapterPicture {
  bool graphics = false;          // false: a text mode (the terminal shows it)
  int width_px = 0;               // visible size of a graphics mode
  int height_px = 0;
  int pitch_bytes = 0;            // from one row of pixels to the next
  const std::uint8_t* pixels = nullptr;  // first visible pixel, 8-bit indices into the DAC
};
AdapterPicture CurrentAdapterPicture();

// Puts the adapter in its power-on state (text mode 3), for tests.
void AdapterReset();
