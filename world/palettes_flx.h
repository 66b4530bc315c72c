// The palettes of a game installation: the entries of STATIC/PALETTES.FLX,
// entry 0 the daylight palette.
//
// PALETTES.FLX is a Flex archive (little-endian throughout): an 80-byte
// title, the magic 0xFFFF1A00 at 0x50, the entry count at 0x54, and from 0x80
// one 32-bit offset and one 32-bit size per entry, counted from the start of
// the file. An entry that is a palette holds 256 entries of red, green and
// blue, each 0 to 63; bytes after the first 768 are not part of the palette.
//
// One rule for every command: palette N is entry N of the PALETTES.FLX that
// the world is read from (the patch folder's in place of STATIC's, as every
// file of the world), the archive read by one reader (ReadPalettesFile: an
// archive whose entries overlap is refused whole); an entry N that is no
// palette is an error that names it, never a reason to take another.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/palette.h"
#include "world/files/formats.h"

namespace world {

// Why an entry of the archive is no palette.
enum class PaletteFault : std::uint8_t { kNone, kEmpty, kShort, kComponent };

// What an entry was found to be, kept in place of a message so that an
// archive of many damaged entries costs a few bytes for each.
struct PaletteEntryState {
  PaletteFault fault = PaletteFault::kNone;
  // kNone: where the palette is among those kept; kShort: the entry's size;
  // kComponent: the colour * 256 + the component above 63.
  std::uint32_t detail = 0;
};

// Checks, in place, the entry of size bytes at entry (unread when size is 0).
// A palette's detail is left 0 for the caller to set.
PaletteEntryState CheckPaletteEntry(const std::uint8_t* entry, std::uint32_t size);

// What is wrong with entry n, a clause that follows the file's name ("has an
// empty entry 1 where a palette belongs"); "" for a palette.
std::string PaletteEntryProblem(std::size_t n, const PaletteEntryState& state);

// What is wrong with taking entry n of an archive of these entries as a
// palette, a clause that follows the file's name; "" when it is one.
std::string PaletteNumberProblem(std::size_t n, const std::vector<PaletteEntryState>& entries);

// Reads entry n of the archive held in bytes (size_bytes of them) into
// palette, as the world reads its palettes. Answers true, or false with a
// sentence in error (no file name: "has an empty entry 1"), palette then
// untouched. Every offset and size taken from the bytes is checked against
// size_bytes before it is used.
bool ReadPaletteEntry(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t n,
                      base::Palette* palette, std::string* error);

// Entry 0, the daylight palette.
inline bool ReadFlexPalette(const std::uint8_t* bytes, std::size_t size_bytes,
                            base::Palette* palette, std::string* error) {
  return ReadPaletteEntry(bytes, size_bytes, 0, palette, error);
}

// The same for the file at path; error then begins with the path in quotes.
bool ReadFlexPaletteFile(const std::string& path, base::Palette* palette, std::string* error);

// The host path of the PALETTES.FLX of game_dir's world: GAME/patch's when it
// has one, else STATIC's, every name matched without regard to case; "" when
// there is none.
std::string FindGamePalettes(const std::string& game_dir);

// What is said of a game_dir without STATIC/PALETTES.FLX.
std::string NoGamePalettes(const std::string& game_dir);

// The palettes of PALETTES.FLX, read with one pass over its table: entries
// holds the state of every entry by number (CheckPaletteEntry), and palettes
// only the entries that are palettes, in entry order, entry n being
// palettes[entries[n].detail] when it is one.
bool ReadPalettesFile(const std::uint8_t* bytes, std::size_t size_bytes,
                      std::vector<base::Palette>* palettes, std::vector<PaletteEntryState>* entries,
                      std::string* error);

}  // namespace world
