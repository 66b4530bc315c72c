/*
 * Reads and writes run-length encoded 8-bit images, with one header kept for the whole program.
 * Loading checks the header and the file's size before allocating, then decodes row by row, skips
 * the marker byte and reads the palette straight after it, so the row decoder must leave the
 * stream exactly at the end of the image data. Saving fills the window into the shared header and
 * sends header, rows, marker and palette to a sink in that order. Since a load replaces that
 * header, what a save writes depends on the last load.
 */
#include "gfx/pcx.h"

#include <cassert>
#include <cstring>

#include "platform/dosfs.h"
#include "platform/little_endian.h"

namespace {

constexpr int kLargestSide = 32767;
constexpr int kRunFlag = 192;    // a byte of 192 or more is a run
constexpr int kLongestRun = 63;  // the six low bits of a run byte
constexpr std::uint8_t kEndOfFileByte = 255;
// A file's data hold at most 63 pixels in every two bytes. An image larger
// than this many pixels is taken only when its file could hold most of it, so
// that a damaged header cannot ask for a gigabyte from a file of a few bytes;
// a smaller image that ends early is decoded as always.
constexpr std::int64_t kPixelsTakenAlways = 4 * 1024 * 1024;
// 63 pixels in two bytes is 31.5 a byte, rounded up to 32 so that the rounding refuses no file
// that could hold its image.
constexpr std::int64_t kMostPixelsPerDataByte = 32;

PcxHeader TemplateHeader() {
  PcxHeader header{};
  header.manufacturer = kPcxManufacturer;
  header.version = 5;
  header.encoding = 1;
  header.bits_per_pixel = 8;
  header.horizontal_resolution = 75;
  header.vertical_resolution = 75;
  header.reserved = 19;
  header.planes = 1;
  return header;
}

// Past the end of the file every read gives 255.
std::uint8_t ReadByte(std::FILE* file) {
  const int c = std::fgetc(file);
  return c == EOF ? kEndOfFileByte : static_cast<std::uint8_t>(c);
}

// Fields are taken by file offset rather than by copying the struct whole, so padding in the
// struct does not matter. The offsets must match those in FormatHeader; the last field ends at 74
// + 54 = 128.
PcxHeader ParseHeader(const std::uint8_t* bytes) {
  PcxHeader header{};
  header.manufacturer = bytes[0];
  header.version = bytes[1];
  header.encoding = bytes[2];
  header.bits_per_pixel = bytes[3];
  header.xmin = LoadLE16(bytes + 4);
  header.ymin = LoadLE16(bytes + 6);
  header.xmax = LoadLE16(bytes + 8);
  header.ymax = LoadLE16(bytes + 10);
  header.horizontal_resolution = LoadLE16(bytes + 12);
  header.vertical_resolution = LoadLE16(bytes + 14);
  std::memcpy(header.ega_palette, bytes + 16, sizeof header.ega_palette);
  header.reserved = bytes[64];
  header.planes = bytes[65];
  header.bytes_per_line = LoadLE16(bytes + 66);
  header.palette_info = LoadLE16(bytes + 68);
  header.horizontal_screen_size = LoadLE16(bytes + 70);
  header.vertical_screen_size = LoadLE16(bytes + 72);
  std::memcpy(header.filler, bytes + 74, sizeof header.filler);
  return header;
}

void FormatHeader(const PcxHeader& header, std::uint8_t* bytes) {
  bytes[0] = header.manufacturer;
  bytes[1] = header.version;
  bytes[2] = header.encoding;
  bytes[3] = header.bits_per_pixel;
  StoreLE16(bytes + 4, header.xmin);
  StoreLE16(bytes + 6, header.ymin);
  StoreLE16(bytes + 8, header.xmax);
  StoreLE16(bytes + 10, header.ymax);
  StoreLE16(bytes + 12, header.horizontal_resolution);
  StoreLE16(bytes + 14, header.vertical_resolution);
  std::memcpy(bytes + 16, header.ega_palette, sizeof header.ega_palette);
  bytes[64] = header.reserved;
  bytes[65] = header.planes;
  StoreLE16(bytes + 66, header.bytes_per_line);
  StoreLE16(bytes + 68, header.palette_info);
  StoreLE16(bytes + 70, header.horizontal_screen_size);
  StoreLE16(bytes + 72, header.vertical_screen_size);
  std::memcpy(bytes + 74, header.filler, sizeof header.filler);
}

// The window's size in pixels (the fields are unsigned; xmax below xmin gives
// a size of 0 or less).
int WindowSize(std::uint16_t low, std::uint16_t high) {
  // The sum is made in int so that it cannot wrap: 0 to 319 gives 320, and 0 to 65,535 gives
  // 65,536, which LoadPcx then refuses as too large.
  return int{high} - int{low} + 1;
}

// The bytes after the header, the stream left where it was; 0 when unknown.
std::int64_t BytesAfterHeader(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
    return 0;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0 || end < here)
    return 0;
  return end - here;
}

bool FileCanHoldImage(std::FILE* file, int width, int height) {
  const std::int64_t pixels = std::int64_t{width} * height;
  // An image of 3000 x 2000 pixels needs at least 187,500 bytes after the header; an unknown size
  // counts as 0 and so refuses it.
  return pixels <= kPixelsTakenAlways || pixels <= kMostPixelsPerDataByte * BytesAfterHeader(file);
}

}  // namespace

PcxHeader pcx_header = TemplateHeader();

void ResetPcxHeader() {
  pcx_header = TemplateHeader();
}

Bitmap* LoadPcx(const char* path, Palette palette) {
  std::FILE* file = DosOpen(path, "rb");
  if (file == nullptr)
    return nullptr;

  std::uint8_t bytes[kPcxHeaderBytes];
  for (std::uint8_t& byte : bytes) {
    // fgetc is called directly because ReadByte would hide a short header behind bytes of 255.
    const int c = std::fgetc(file);
    if (c == EOF) {
      std::fclose(file);
      return nullptr;
    }
    byte = static_cast<std::uint8_t>(c);
  }
  const PcxHeader header = ParseHeader(bytes);
  const int width = WindowSize(header.xmin, header.xmax);
  const int height = WindowSize(header.ymin, header.ymax);
  if (header.manufacturer != kPcxManufacturer || header.bits_per_pixel != 8 || width < 1 ||
      width > kLargestSide || height < 1 || height > kLargestSide ||
      !FileCanHoldImage(file, width, height)) {
    std::fclose(file);
    return nullptr;
  }
  pcx_header = header;

  // The casts keep the values because both sizes were checked against 32,767 above.
  Bitmap* bitmap = NewBitmap(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
  if (bitmap == nullptr) {
    std::fclose(file);
    return nullptr;
  }
  std::uint8_t* row = BitmapPixels(bitmap);
  for (int y = 0; y < height; ++y, row += width)
    DecodePcxLine(row, file, width);

  ReadByte(file);  // the palette marker, whatever its value
  for (int i = 0; i < kPaletteBytes; ++i) {
    // The end of the file (-1) shifted stays -1, which is 255 as a byte.
    const int c = std::fgetc(file);
    palette[i] = c == EOF ? kEndOfFileByte : static_cast<std::uint8_t>(c >> 2);
  }
  std::fclose(file);
  return bitmap;
}

void DecodePcxLine(std::uint8_t* row, std::FILE* file, int count) {
  int x = 0;
  while (x < count) {
    // At the end of the file this byte reads 255, a run of 63, so x keeps growing and the loop
    // ends.
    const std::uint8_t b = ReadByte(file);
    if (b >= kRunFlag) {
      const std::uint8_t value = ReadByte(file);
      // A run byte of 192 has length 0: its value byte is consumed and no pixel is written.
      int run = b - kRunFlag;
      if (run > count - x)
        run = count - x;
      std::memset(row + x, value, static_cast<std::size_t>(run));
      x += run;
    } else {
      row[x++] = b;
    }
  }
}

bool EncodePcx(const Bitmap* bitmap, const Palette palette, ByteSink* sink) {
  assert(bitmap != nullptr);
  const std::uint16_t width = BitmapWidth(bitmap);
  const std::uint16_t height = BitmapHeight(bitmap);
  pcx_header.xmin = 0;
  pcx_header.ymin = 0;
  pcx_header.xmax = static_cast<std::uint16_t>(width - 1);
  pcx_header.ymax = static_cast<std::uint16_t>(height - 1);
  pcx_header.bytes_per_line = width;
  std::uint8_t bytes[kPcxHeaderBytes];
  FormatHeader(pcx_header, bytes);
  SinkPut(sink, bytes, sizeof bytes);

  const std::uint8_t* row = BitmapPixels(bitmap);
  for (int y = 0; y < height; ++y, row += width)
    EncodePcxLine(row, sink, width);

  SinkPutByte(sink, kPcxPaletteMarker);
  std::uint8_t scaled[kPaletteBytes];
  // A component of 63 is stored as 252, which the shift in LoadPcx turns back into 63.
  for (int i = 0; i < kPaletteBytes; ++i)
    scaled[i] = static_cast<std::uint8_t>(palette[i] << 2);
  SinkPut(sink, scaled, sizeof scaled);
  return !sink->failed;
}

int SavePcx(const char* path, const Bitmap* bitmap, const Palette palette) {
  std::FILE* file = DosOpen(path, "wb");
  if (file == nullptr)
    return 1;
  ByteSink sink = FileSink(file);
  const bool written = EncodePcx(bitmap, palette, &sink);
  // Closing flushes what the stream still buffers, so its result counts as much as that of the
  // writes.
  const bool closed = std::fclose(file) == 0;
  return written && closed ? 0 : 1;
}

void EncodePcxLine(const std::uint8_t* row, ByteSink* sink, int count) {
  int i = 0;
  while (i < count) {
    int run = 0;
    // run counts pixels equal to their right neighbour, so the last pixel of a group is left for
    // the next step: 5 5 5 7 gives 194 5 and then a lone 5. The test against count keeps a run
    // inside the row even when the next row starts with the same colour.
    while (run < kLongestRun && i + run < count && row[i + run] == row[i + run + 1])
      ++run;
    if (run > 0) {
      SinkPutByte(sink, static_cast<std::uint8_t>(kRunFlag + run));
      SinkPutByte(sink, row[i]);
      i += run;
    } else {
      // A lone pixel of 192 or more would be read back as a run byte, so it goes out as a run of
      // one: 200 becomes 193 200.
      if (row[i] >= kRunFlag)
        SinkPutByte(sink, kRunFlag + 1);
      SinkPutByte(sink, row[i]);
      ++i;
    }
  }
}
