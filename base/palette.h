// The one palette of the modern libraries: 256 colours of red, green and
// blue, colour 0's three components first. The game's palettes and the
// DAC's hold 6-bit components (0 to 63); a picture's 8-bit ones.
#pragma once

#include <array>
#include <cstdint>

namespace base {

using Palette = std::array<std::uint8_t, 768>;

}  // namespace base
