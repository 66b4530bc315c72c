// Inside the library: the byte form of header fields and directory entries.
#pragma once

#include <cstdint>

#include "resdb/vl_database.h"

inline std::uint16_t GetU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutU16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Entry fields from 27 bytes. A name field without its zero keeps its first
// 12 characters, so that the name in memory is always a terminated string.
void DecodeEntry(const std::uint8_t* bytes, VLEntry* entry);
void EncodeEntry(const VLEntry& entry, std::uint8_t* bytes);
