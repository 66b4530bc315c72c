// The colours that the IBM VGA BIOS loads into the DAC for mode 13h.
#pragma once

#include <cstdint>

// 256 entries of red, green, blue, six bits each: 0 to 15 the sixteen text
// colours, 16 to 31 a grey ramp, 32 to 247 nine rings of 24 hues (three
// intensities by three saturations), 248 to 255 black.
extern const std::uint8_t kVgaDefaultPalette[768];
