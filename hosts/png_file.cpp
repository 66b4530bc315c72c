#include "hosts/png_file.h"

#include <png.h>

#include <cstdio>

bool WritePalettePng(const char* path, int width_px, int height_px, int pitch_bytes,
                     const std::uint8_t* pixels, const std::uint8_t* dac) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width_px), static_cast<png_uint_32>(height_px),
               8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].red = Expand6To8(dac[3 * i]);
    colours[i].green = Expand6To8(dac[3 * i + 1]);
    colours[i].blue = Expand6To8(dac[3 * i + 2]);
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < height_px; ++y) {
    png_write_row(png, pixels + static_cast<std::ptrdiff_t>(y) * pitch_bytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}
