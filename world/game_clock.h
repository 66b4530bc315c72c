// The game's clock in a saved game: GAMEWIN.DAT, which Exult writes in
// every save and reads back when it restores one (the same file in a
// GAMEDAT folder of the game itself). Little-endian 16-bit words: the view's
// scroll (tile x, tile y), then the day, the hour (0 to 23) and the minute
// (0 to 59); what follows them (Exult's light, music and combat) is not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace world {

constexpr std::size_t kGameClockBytes = 10;           // the words read
constexpr std::size_t kLargestGameClockBytes = 1024;  // Exult writes 26

struct GameClock {
  bool known = false;  // false: the save holds no clock
  int day = 0;         // 0 to 65,535, days played
  int hour = 0;
  int minute = 0;
};

// GAMEWIN.DAT's clock into *clock (known). False, with a sentence that
// follows the file's name, for a file cut short, one longer than
// kLargestGameClockBytes, or an hour or minute no clock shows.
bool ReadGameClock(const std::uint8_t* bytes, std::size_t size_bytes, GameClock* clock,
                   std::string* error);

// "day 3, 9:05": the clock as the game's own notebook dates a note.
std::string ClockWords(const GameClock& clock);

}  // namespace world
