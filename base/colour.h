// The one rule for a 6-bit colour component (the VGA DAC's, the game's
// palettes') as 8 bits: rounded to the nearest, 0 gives 0 and 63 gives 255.
#pragma once

#include <cstdint>

namespace base {

inline std::uint8_t Expand6To8(std::uint8_t c) {
  return static_cast<std::uint8_t>((c * 255 + 31) / 63);
}

}  // namespace base
