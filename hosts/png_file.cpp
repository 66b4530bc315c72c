/*
 * Writes palette indices and a 6-bit DAC as a palette PNG. The components are widened into a local
 * palette that must outlive the write, since format only points to it; the encoder's error text is
 * dropped.
 */
#include "hosts/png_file.h"

#include <string>

#include "base/palette.h"
#include "base/png_writer.h"

using base::Expand6To8;
using base::PngColour;
using base::PngFormat;
using base::WritePngFile;

bool WritePalettePng(const char* path, int width_px, int height_px, int pitch_bytes,
                     const std::uint8_t* pixels, const std::uint8_t* dac) {
  base::Palette colours;
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = Expand6To8(dac[i]);
  PngFormat format;
  format.width_px = width_px;
  format.height_px = height_px;
  format.colour = PngColour::kPalette;
  format.palette_rgb = colours.data();
  std::string ignored;
  return WritePngFile(path, format, pixels, static_cast<std::size_t>(pitch_bytes), &ignored);
}
