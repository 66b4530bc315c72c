// Division that rounds towards minus infinity, for positions left of or above
// the world's origin that wrap around to its far side.
#pragma once

#include <cstdint>

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Always from 0 to b - 1 for a positive b.
inline std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
  return a - FloorDiv(a, b) * b;
}
