// An independent reading of PNG files for the export tests: libpng's own
// decoder, the pixels left as stored (palette indices stay indices), and
// pngcheck's verdict on a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DecodedPng {
  int width_px = 0, height_px = 0;
  int colour_type = -1;  // 3 paletted, 2 RGB
  int bit_depth = 0;
  std::vector<std::uint8_t> palette_rgb;  // PLTE entries as r, g, b
  std::vector<std::uint8_t> pixels;       // rows back to back, 1 or 3 bytes a pixel
};

// False with a message in error when libpng refuses the bytes.
bool DecodePng(const std::vector<std::uint8_t>& bytes, DecodedPng* png, std::string* error);
bool DecodePngFile(const std::string& path, DecodedPng* png, std::string* error);

// Decodes a file row by row without keeping it: png gets the header and the
// palette (its pixels stay empty), each row goes to on_row as it is read.
bool DecodePngRows(const std::string& path, DecodedPng* png,
                   const std::function<void(int y, const std::uint8_t* row)>& on_row,
                   std::string* error);

// Runs pngcheck on the file: "" when it finds the file valid, else its words.
std::string PngCheckProblems(const std::string& path);

// The first pixel where two images of width_px, bytes_per_pixel differ, as
// "x,y: got ..., expected ..."; "" when they agree (sizes included).
std::string FirstPixelDifference(const std::vector<std::uint8_t>& got,
                                 const std::vector<std::uint8_t>& expected, int width_px,
                                 int bytes_per_pixel);
