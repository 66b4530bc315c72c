// The input as a game's PALETTES.FLX. A palette that is taken is entry 0 of
// the archive, all of it 6-bit and in the file's bytes; a refused one leaves
// the caller's palette alone and says why, and reading the same bytes from a
// file gives the same answer.
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"
#include "world/palettes_flx.h"

using world::kFlexEntryBytes;
using world::kFlexTableOffset;
using world::ReadFlexPalette;
using world::ReadFlexPaletteFile;

namespace {

std::uint32_t Read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
         static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

int FuzzPalettesFlx(const std::uint8_t* data, std::size_t size) {
  base::Palette palette;
  palette.fill(0xAA);
  std::string error;
  const bool taken = ReadFlexPalette(data, size, &palette, &error);
  if (!taken) {
    FUZZ_CHECK(!error.empty(), "a refusal without a reason");
    for (std::uint8_t component : palette)
      FUZZ_CHECK(component == 0xAA, "a refused archive changed the palette");
  } else {
    FUZZ_CHECK(size >= kFlexTableOffset + kFlexEntryBytes, "a palette from a short archive");
    const std::uint32_t offset = Read32(data + kFlexTableOffset);
    FUZZ_CHECK(offset <= size && size - offset >= palette.size(), "a palette from past the end");
    FUZZ_CHECK(std::memcmp(palette.data(), data + offset, palette.size()) == 0,
               "a palette other than entry 0's bytes");
    for (std::uint8_t component : palette)
      FUZZ_CHECK(component <= 63, "a component above 63 taken");
  }

  EnterFuzzDirectory();
  WriteFuzzFile("PALETTES.FLX", std::string(reinterpret_cast<const char*>(data), size));
  base::Palette from_file;
  std::string file_error;
  FUZZ_CHECK(ReadFlexPaletteFile("PALETTES.FLX", &from_file, &file_error) == taken,
             "the file and the bytes answer differently");
  if (taken)
    FUZZ_CHECK(from_file == palette, "the file gave another palette");
  return 0;
}
