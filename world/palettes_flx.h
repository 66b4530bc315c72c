// The daylight palette of a game installation: entry 0 of STATIC/PALETTES.FLX.
//
// PALETTES.FLX is a Flex archive (little-endian throughout): an 80-byte
// title, the magic 0xFFFF1A00 at 0x50, the entry count at 0x54, and from 0x80
// one 32-bit offset and one 32-bit size per entry, counted from the start of
// the file. An entry that is a palette holds 256 entries of red, green and
// blue, each 0 to 63; bytes after the first 768 are not part of the palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "world/formats.h"

using PaletteBytes = std::array<std::uint8_t, 768>;

// Reads entry 0 of the archive held in bytes (size_bytes of them) into
// palette. Answers true, or false with a sentence in error (no file name:
// "is not a Flex archive ..."), palette then untouched. Every offset and size
// taken from the bytes is checked against size_bytes before it is used.
bool ReadFlexPalette(const std::uint8_t* bytes, std::size_t size_bytes, PaletteBytes* palette,
                     std::string* error);

// The same for the file at path; error then begins with the path in quotes.
bool ReadFlexPaletteFile(const std::string& path, PaletteBytes* palette, std::string* error);

// The host path of game_dir's STATIC/PALETTES.FLX, both names matched without
// regard to case; "" when there is none.
std::string FindGamePalettes(const std::string& game_dir);
