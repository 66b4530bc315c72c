/*
 * Decodes PNGs through libpng's low-level reader and compares raw pixel buffers. Both ways in,
 * from bytes in memory and from an open file, share Decode and differ in the read callback and in
 * whether rows are stored or handed out one at a time. Errors inside libpng leave by a long jump
 * back into Decode, which frees the reader and returns false with the message set.
 */
#include "tests/export/png_decode.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/run_program.h"

namespace {

// Borrows the bytes, which must outlive the decoding; at is the next unread position and does not
// pass their end.
struct ReadCursor {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at;
};

// libpng expects exactly size bytes or no return at all. With 10 bytes and at = 8, a request for 4
// fails, since 12 > 10; png_error does not come back, so the copy is not reached.
void ReadBytes(png_structp png, png_bytep out, png_size_t size) {
  auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
  if (cursor->at + size > cursor->bytes->size())
    png_error(png, "read past the end");
  std::memcpy(out, cursor->bytes->data() + cursor->at, size);
  cursor->at += size;
}

// The error pointer is the string given to png_create_read_struct, so the message lands in the
// caller's error. The handler must jump, because libpng does not allow it to return.
void OnError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

// Stays silent so that libpng does not print its warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

}  // namespace

namespace {

// Reads the header, then every row through on_row (or into png->pixels).
bool Decode(png_rw_ptr read, void* source, DecodedPng* out,
            const std::function<void(int, const std::uint8_t*)>* on_row, std::string* error) {
  *out = DecodedPng();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, OnError, OnWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    *error = "libpng cannot start";
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Large test images are fine: lift libpng's default limits on size.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  // Declared before setjmp so that a jump back does not skip its construction or destructor.
  std::vector<std::uint8_t> row;
  // Yields 0 on the first pass; OnError makes it return again with 1, and the reader is released
  // here. The header fields already read stay in out.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, source, read);
  png_read_info(png, info);
  out->width_px = static_cast<int>(png_get_image_width(png, info));
  out->height_px = static_cast<int>(png_get_image_height(png, info));
  out->colour_type = png_get_color_type(png, info);
  out->bit_depth = png_get_bit_depth(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  // Images without a palette return 0 here and leave palette_rgb empty.
  if (png_get_PLTE(png, info, &palette, &entries) != 0) {
    for (int i = 0; i < entries; ++i) {
      out->palette_rgb.push_back(palette[i].red);
      out->palette_rgb.push_back(palette[i].green);
      out->palette_rgb.push_back(palette[i].blue);
    }
  }
  // No transformations are set, so this is the stored row size: 10 pixels at 8 bits take 10 bytes
  // paletted and 30 as RGB.
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  if (on_row == nullptr)
    out->pixels.resize(row_bytes * static_cast<std::size_t>(out->height_px));
  else
    row.resize(row_bytes);
  for (int y = 0; y < out->height_px; ++y) {
    if (on_row == nullptr) {
      png_read_row(png, out->pixels.data() + row_bytes * static_cast<std::size_t>(y), nullptr);
    } else {
      // The one buffer is reused for each row, so on_row must copy what it wants to keep.
      png_read_row(png, row.data(), nullptr);
      (*on_row)(y, row.data());
    }
  }
  // Reads on to the end of the file's chunks, so a file cut off after its last row still fails.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// A short read, whether from end of file or an I/O error, is reported as a decoding error.
void ReadFromFile(png_structp png, png_bytep out, png_size_t size) {
  if (std::fread(out, 1, size, static_cast<std::FILE*>(png_get_io_ptr(png))) != size)
    png_error(png, "read past the end");
}

}  // namespace

bool DecodePng(const std::vector<std::uint8_t>& bytes, DecodedPng* png, std::string* error) {
  ReadCursor cursor{&bytes, 0};
  return Decode(ReadBytes, &cursor, png, nullptr, error);
}

bool DecodePngRows(const std::string& path, DecodedPng* png,
                   const std::function<void(int y, const std::uint8_t* row)>& on_row,
                   std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot open " + path;
    return false;
  }
  const bool decoded = Decode(ReadFromFile, file, png, &on_row, error);
  // Reached on failure too, since the long jump ends inside Decode.
  std::fclose(file);
  return decoded;
}

bool DecodePngFile(const std::string& path, DecodedPng* png, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  return DecodePng(bytes, png, error);
}

std::string PngCheckProblems(const std::string& path) {
  const ProgramRun run = RunProgram({"/usr/bin/pngcheck", "-q", path}, "", {}, 120000);
  if (run.exited && run.status == 0)
    return "";
  return "pngcheck status " + std::to_string(run.status) + ": " + run.out + run.err;
}

std::string FirstPixelDifference(const std::vector<std::uint8_t>& got,
                                 const std::vector<std::uint8_t>& expected, int width_px,
                                 int bytes_per_pixel) {
  // Equal sizes keep the reads of expected in range below. The size must also be a multiple of
  // bytes_per_pixel, or the last comparison would run past the end.
  if (got.size() != expected.size()) {
    return "sizes differ: " + std::to_string(got.size()) + " bytes, expected " +
           std::to_string(expected.size());
  }
  const std::size_t pixel = static_cast<std::size_t>(bytes_per_pixel);
  for (std::size_t i = 0; i < got.size(); i += pixel) {
    if (std::memcmp(&got[i], &expected[i], pixel) == 0)
      continue;
    std::ostringstream text;
    // Byte offset to pixel to position: at width 4 and 3 bytes a pixel, i = 18 is pixel 6,
    // reported as 2,1.
    const std::size_t index = i / pixel;
    text << index % static_cast<std::size_t>(width_px) << ","
         << index / static_cast<std::size_t>(width_px) << ": got";
    for (std::size_t c = 0; c < pixel; ++c)
      text << " " << int(got[i + c]);
    text << ", expected";
    for (std::size_t c = 0; c < pixel; ++c)
      text << " " << int(expected[i + c]);
    return text.str();
  }
  return "";
}
