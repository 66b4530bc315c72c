// 256-colour PCX images: one plane of 8 bits per pixel, run-length encoded,
// one scan line per image row, and a 256-colour palette after the image data.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gfx/bitmap.h"
#include "gfx/byte_sink.h"

constexpr int kPcxHeaderBytes = 128;
constexpr std::uint8_t kPcxManufacturer = 10;
constexpr std::uint8_t kPcxPaletteMarker = 12;

// The 128-byte file header; 16-bit fields are little-endian in the file.
struct PcxHeader {
  std::uint8_t manufacturer;  // 10
  std::uint8_t version;
  std::uint8_t encoding;
  std::uint8_t bits_per_pixel;           // 8
  std::uint16_t xmin, ymin, xmax, ymax;  // inclusive window: the image's size
  std::uint16_t horizontal_resolution, vertical_resolution;
  std::uint8_t ega_palette[48];
  std::uint8_t reserved;
  std::uint8_t planes;
  std::uint16_t bytes_per_line;
  std::uint16_t palette_info;
  std::uint16_t horizontal_screen_size, vertical_screen_size;
  std::uint8_t filler[54];
};

// The one header of the program. It starts as the writer's template; every
// header that LoadPcx accepts replaces it, and SavePcx writes it after setting
// only the window and bytes per line, so a written file carries the other
// fields of the last image read.
extern PcxHeader pcx_header;
// Back to the template (manufacturer 10, version 5, encoding 1, 8 bits per
// pixel, resolution 75 x 75, reserved 19, one plane, the rest 0), for tests.
void ResetPcxHeader();

// Reads the PCX file at path into a new Bitmap, which the caller releases with
// FreeBitmap, and its palette (components divided by four) into palette.
// Answers null, leaving palette untouched, when the file cannot be opened, its
// header is short, it is not 8-bit PCX, its window is not 1 to 32,767 pixels
// each way, or memory runs out. A file that ends early is no failure: what is
// missing reads as 255; but an image of more than 4 M pixels whose file is too
// short to hold it even at the densest encoding (63 pixels in two bytes) is
// refused, rather than taking memory that its file cannot account for.
Bitmap* LoadPcx(const char* path, Palette palette);

// Decodes count pixels into row. A run that passes the end of the row is cut
// there and the rest of its count dropped; past the end of the file every byte
// reads as 255.
void DecodePcxLine(std::uint8_t* row, std::FILE* file, int count);

// Encodes bitmap and palette (components times four) as a PCX file into sink:
// pcx_header with the bitmap's window and bytes per line, the rows, the
// palette marker and the palette. Answers false when the sink failed.
bool EncodePcx(const Bitmap* bitmap, const Palette palette, ByteSink* sink);

// EncodePcx into a new file at path. Answers 0 when written, 1 when the file
// cannot be created or written.
int SavePcx(const char* path, const Bitmap* bitmap, const Palette palette);

// Encodes count pixels of row. The last pixel of the row is compared with the
// byte after it, row[count], which must be readable: in a Bitmap it is the next
// row's first pixel, or the extra byte after the last row.
void EncodePcxLine(const std::uint8_t* row, ByteSink* sink, int count);
