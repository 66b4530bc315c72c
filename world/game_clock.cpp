/*
 * Decodes the clock words of a saved game into a struct and words such a struct as a short phrase;
 * a failed read leaves the caller's clock as it was.
 */
#include "world/game_clock.h"

#include <cstdio>

#include "base/error_text.h"
#include "platform/little_endian.h"

using base::Fail;

namespace world {

bool ReadGameClock(const std::uint8_t* bytes, std::size_t size_bytes, GameClock* clock,
                   std::string* error) {
  if (size_bytes < kGameClockBytes)
    return Fail(error, "is cut short: %zu bytes, where the clock takes %zu", size_bytes,
                kGameClockBytes);
  if (size_bytes > kLargestGameClockBytes)
    return Fail(error, "holds %zu bytes, more than the %zu a game's clock file takes", size_bytes,
                kLargestGameClockBytes);
  GameClock read;
  read.known = true;
  read.day = LoadLE16(bytes + 4);
  read.hour = LoadLE16(bytes + 6);
  read.minute = LoadLE16(bytes + 8);
  // The day has no such check: any 16-bit value is accepted.
  if (read.hour > 23 || read.minute > 59)
    return Fail(error, "holds the time %d:%02d, which no clock shows", read.hour, read.minute);
  *clock = read;
  return true;
}

std::string ClockWords(const GameClock& clock) {
  char text[32];
  // The longest clock that can be read, "day 65535, 23:59", takes 16 characters and the closing
  // zero.
  std::snprintf(text, sizeof text, "day %d, %d:%02d", clock.day, clock.hour, clock.minute);
  return text;
}

}  // namespace world
