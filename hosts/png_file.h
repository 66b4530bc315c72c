// Writes an 8-bit indexed picture as a PNG file (palette image), row by row.
#pragma once

#include <cstdint>

// pixels: height rows of width indices, pitch_bytes apart; dac: 256 entries of
// 6-bit red, green, blue. Answers false when the file cannot be written.
bool WritePalettePng(const char* path, int width_px, int height_px, int pitch_bytes,
                     const std::uint8_t* pixels, const std::uint8_t* dac);

// A 6-bit DAC component as 8 bits, rounded to the nearest: 0 gives 0, 63 gives 255.
inline std::uint8_t Expand6To8(std::uint8_t c) {
  return static_cast<std::uint8_t>((c * 255 + 31) / 63);
}
