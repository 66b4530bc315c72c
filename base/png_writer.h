// PNG images written through a byte sink: a small image in one call, or an
// image of any size in strips of rows that a pool of threads draws, filters
// and compresses while the calling thread writes them out in order.
//
// Every image is one ordinary PNG: IHDR, PLTE for a paletted image, IDAT
// chunks holding one zlib stream, IEND. In the strip writer each strip is
// its own run of deflate blocks, ended on a byte boundary by a full flush (the
// last by the stream's final block), so the strips join into that one stream;
// the stream's adler32 is combined from the strips' own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace base {

// Where the encoder's bytes go, in order. Answers false, with a message in
// error, to stop the encoder (which then answers false with that message).
using PngSink =
    std::function<bool(const std::uint8_t* bytes, std::size_t size, std::string* error)>;

enum class PngColour {
  kPalette,  // 8-bit palette indices, with a PLTE
  kRgb,      // 8-bit red, green, blue
};

// The filter put before each row. kAuto: none for a paletted image (its
// indices are not magnitudes: filtering them only made the demo world's
// pictures larger), and for RGB, strip by strip, the one of none, Sub, Up and
// Paeth under which a sample of the strip's rows compresses best.
enum class PngFilter { kAuto = -1, kNone = 0, kSub = 1, kUp = 2, kPaeth = 4 };

struct PngFormat {
  int width_px = 0;  // 1 to 2^31 - 1 each, rows of at most 1 GB
  int height_px = 0;
  PngColour colour = PngColour::kRgb;
  const std::uint8_t* palette_rgb = nullptr;  // kPalette: palette_entries x (r, g, b)
  int palette_entries = 256;                  // 1 to 256
  int level = 6;                              // zlib's compression level, 0 to 9
  PngFilter filter = PngFilter::kAuto;
};

// Bytes of one row of pixels: width_px, or 3 x width_px for RGB.
std::size_t PngRowBytes(const PngFormat& format);

// Checks a format before anything is written; answers false with a message.
bool PngFormatValid(const PngFormat& format, std::string* error);

// The one-call encoder for small images, such as the tiles of a map: encodes
// height_px rows of pixels (stride_bytes apart) into *out, replacing what it
// held. Runs on the calling thread alone, so any number of threads may encode
// their own images at once. Answers false with a message for a bad format.
bool EncodePng(const PngFormat& format, const std::uint8_t* pixels, std::size_t stride_bytes,
               std::vector<std::uint8_t>* out, std::string* error);

// EncodePng into a file: written beside path under a temporary name and
// renamed over it when complete, so that path holds the whole old file or the
// whole new one. Answers false with a message naming the file.
bool WritePngFile(const std::string& path, const PngFormat& format, const std::uint8_t* pixels,
                  std::size_t stride_bytes, std::string* error);

// Draws rows first_row to first_row + rows - 1 of the image into out, rows
// stride_bytes apart, PngRowBytes each. Called from several threads at once
// and possibly twice for a row (a strip also draws the row above it); it must
// draw a row the same way every time. Answers false with a message to stop.
using PngRowSource = std::function<bool(int first_row, int rows, std::uint8_t* out,
                                        std::size_t stride_bytes, std::string* error)>;

struct PngStripOptions {
  int threads = 0;     // threads that draw and compress; 0: one per core (at most 64)
  int strip_rows = 0;  // rows in a strip; 0: chosen from the image and the threads
  // Called on the calling thread before the first strip (with 0) and after
  // each strip is written.
  std::function<void(int strips_written, int strips)> progress;
};

// The strips actually used for an image: their rows, and the threads.
struct PngStripPlan {
  int threads = 1;
  int strip_rows = 1;
  int strips = 1;
};
PngStripPlan PlanPngStrips(const PngFormat& format, const PngStripOptions& options);

// Writes the whole image to sink, drawing it strip by strip through source.
// At most two strips per thread are drawn or waiting to be written at any
// time, and strips are kept small enough that all of them together stay
// within about 64 MB, however large the image. Answers false with the first
// message of the source or the sink, or of a bad format.
bool WritePngStrips(const PngFormat& format, const PngRowSource& source,
                    const PngStripOptions& options, const PngSink& sink, std::string* error);

}  // namespace base
