// Little-endian numbers in bytes, as the PC keeps them in memory and in files.
#pragma once

#include <cstdint>

// Converts numbers to and from little-endian bytes by shifting, so neither the host's byte order
// nor the pointer's alignment matters. The caller provides room for 2 or 4 bytes.
inline std::uint16_t LoadLE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadLE32(const std::uint8_t* p) {
  // Widened to unsigned first: as an int, a top byte of 0x80 or more shifted by 24 would run into
  // the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLE16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void StoreLE32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Appends value to a byte container (std::string, std::vector<std::uint8_t>).
template <typename Bytes>
void AppendLE16(Bytes* out, std::uint16_t value) {
  using Byte = typename Bytes::value_type;
  out->push_back(static_cast<Byte>(value & 0xFF));
  out->push_back(static_cast<Byte>(value >> 8));
}

template <typename Bytes>
void AppendLE32(Bytes* out, std::uint32_t value) {
  // Low half first: 0x12345678 is appended as 78 56, then 34 12.
  AppendLE16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  AppendLE16(out, static_cast<std::uint16_t>(value >> 16));
}
