// The transparency table computed the plain way, to check the builder against:
// every entry searched over all 256 colours, every distance rooted, in the
// order the table is laid out.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

inline std::uint8_t StraightforwardTransEntry(const std::uint8_t* palette, int i, int j) {
  int target[3];
  for (int c = 0; c < 3; ++c)
    target[c] = static_cast<int>(0.5f * palette[3 * j + c] + 0.5f * palette[3 * i + c]);
  int best = 655350;
  int chosen = 0;
  for (int k = 0; k < 256; ++k) {
    const int dr = 30 * std::abs(palette[3 * k] - target[0]);
    const int dg = 59 * std::abs(palette[3 * k + 1] - target[1]);
    const int db = 11 * std::abs(palette[3 * k + 2] - target[2]);
    const int distance = static_cast<int>(std::sqrt(dr * dr + dg * dg + db * db));
    if (distance < best) {
      best = distance;
      chosen = k;
    }
  }
  return static_cast<std::uint8_t>(chosen);
}

// Fills table (65,536 bytes).
inline void StraightforwardTransTable(const std::uint8_t* palette, std::uint8_t* table) {
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j)
      table[256 * i + j] = StraightforwardTransEntry(palette, i, j);
  }
}
