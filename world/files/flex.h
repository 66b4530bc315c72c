// Flex archives, the game's container of numbered entries: a title, the
// magic 0xFFFF1A00 at 0x50, the entry count at 0x54, the version word at
// 0x58, then from 0x80 a 32-bit offset and size per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace world {

struct FlexEntry {
  std::uint32_t offset = 0;  // from the start of the archive
  std::uint32_t size = 0;    // 0: an empty entry
};

// The entry table of a Flex archive; every entry lies within the bytes.
bool ReadFlexEntries(const std::uint8_t* bytes, std::size_t size_bytes,
                     std::vector<FlexEntry>* entries, std::string* error);

// The entry table of a Flex archive whose entries together claim no more
// bytes than it holds: entries that overlap would let a small file stand for
// many copies of itself.
bool ReadSeparateFlexEntries(const std::uint8_t* bytes, std::size_t size_bytes,
                             std::vector<FlexEntry>* entries, std::string* error);

// Whether the bytes begin as a Flex archive does.
bool IsFlex(const std::uint8_t* bytes, std::size_t size_bytes);

// The version of a Flex archive: 0 for the game's own, else Exult's (the
// low byte of the word at 0x58 when its other bytes are 0xCC00).
int FlexVersion(const std::uint8_t* bytes, std::size_t size_bytes);

// One file of a Flex of files (INITGAME.DAT, the game's own saved games):
// each entry a 13-byte name, zero-padded, then the file's bytes.
struct NamedFlexEntry {
  std::string name;  // as stored, a trailing '.' dropped
  FlexEntry entry;   // the file's bytes, after the name
};

// The files of a Flex of files, in entry order (empty entries passed over).
bool ReadFlexOfFiles(const std::uint8_t* bytes, std::size_t size_bytes,
                     std::vector<NamedFlexEntry>* files, std::string* error);

}  // namespace world
