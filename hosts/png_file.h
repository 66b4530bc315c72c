// Writes an 8-bit indexed picture as a PNG file (palette image) with the
// modern side's encoder, replacing the file whole.
#pragma once

#include <cstdint>

#include "base/colour.h"

// pixels: height rows of width indices, pitch_bytes apart; dac: 256 entries of
// 6-bit red, green, blue. Answers false when the file cannot be written.
bool WritePalettePng(const char* path, int width_px, int height_px, int pitch_bytes,
                     const std::uint8_t* pixels, const std::uint8_t* dac);
