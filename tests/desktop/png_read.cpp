/*
 * Decodes PNG files with libpng's simplified interface and compares the result, pixel by pixel,
 * with palette indices turned into colours by DacColour, giving the first mismatch as text for a
 * test's failure message.
 */
#include "tests/desktop/png_read.h"

#include <png.h>

#include <cstring>

bool ReadPng(const std::string& path, RgbPicture* picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
    return false;
  // Must be set before PNG_IMAGE_SIZE, which depends on it: 320 x 200 takes 192000 bytes.
  image.format = PNG_FORMAT_RGB;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  return true;
}

std::string FirstDifference(const RgbPicture& picture, int width, int height,
                            const std::vector<std::uint8_t>& expected, const std::uint8_t* dac) {
  // Checked first, because At() would read outside rgb if the picture were smaller.
  if (picture.width != width || picture.height != height) {
    return "size " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
           ", expected " + std::to_string(width) + "x" + std::to_string(height);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t want[3];
      DacColour(dac, expected[static_cast<std::size_t>(y) * width + x], want);
      const std::uint8_t* got = picture.At(x, y);
      // The match must be exact, so a file has to round colours as DacColour does.
      if (std::memcmp(got, want, 3) != 0) {
        return std::to_string(x) + "," + std::to_string(y) + ": got " + std::to_string(got[0]) +
               " " + std::to_string(got[1]) + " " + std::to_string(got[2]) + ", expected " +
               std::to_string(want[0]) + " " + std::to_string(want[1]) + " " +
               std::to_string(want[2]);
      }
    }
  }
  return "";
}
