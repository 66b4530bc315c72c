/*
 * Moves raw palettes between files and memory, holding components to 63 on the way in but writing
 * them unchanged on the way out.
 */
#include "gfx/palette_file.h"

#include <cstdio>

#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/exit.h"

namespace {

constexpr std::uint8_t kLargestComponent = 63;

// A read past the end of the file gives 255, which the entry lowers to 63.
std::uint8_t ReadByte(std::FILE* file) {
  return static_cast<std::uint8_t>(std::fgetc(file));
}

std::uint8_t Lowered(std::uint8_t component) {
  return component > kLargestComponent ? kLargestComponent : component;
}

}  // namespace

void LoadPalette(const char* path, Palette palette) {
  std::FILE* file = DosOpen(path, "rb");
  if (file == nullptr) {
    // Text mode is set before printing and the console flushed before the exit, so that the
    // message can be seen.
    SetAdapterMode(3);
    ConsolePrint("\nCould never find color info.\n");
    ConsoleFlush();
    ExitProgram(1);
  }
  for (int i = 0; i < 256; ++i) {
    // Separate statements fix the reading order; as arguments of one call the reads could run in
    // any order and swap the components.
    const std::uint8_t red = ReadByte(file);
    const std::uint8_t green = ReadByte(file);
    const std::uint8_t blue = ReadByte(file);
    SetPaletteEntry(static_cast<std::uint8_t>(i), red, green, blue, palette);
  }
  std::fclose(file);
}

void SetPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     Palette palette) {
  std::uint8_t* entry = palette + 3 * index;
  entry[0] = Lowered(red);
  entry[1] = Lowered(green);
  entry[2] = Lowered(blue);
}

bool EncodePalette(const Palette palette, ByteSink* sink) {
  SinkPut(sink, palette, kPaletteBytes);
  return !sink->failed;
}

bool SavePalette(const char* path, const Palette palette) {
  std::FILE* file = DosOpen(path, "wb");
  if (file == nullptr)
    return false;
  ByteSink sink = FileSink(file);
  const bool written = EncodePalette(palette, &sink);
  // The file is closed even after a failed write, and a failure to flush the last buffered bytes
  // shows up only here.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}
