#include "world/game_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/writers/save_writers.h"

namespace world {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// As Exult writes it: scroll 2480,310, day 3, 9:20, then its own 16 bytes.
TEST(GameClock, ReadsExultsGamewin) {
  // The clock's words, the spell light, no music (-1), its repeat, four flags.
  const std::vector<std::uint8_t> exults = {0xB0, 0x09, 0x36, 0x01, 3,    0, 9, 0, 20, 0, 0, 0, 0,
                                            0,    0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,  0, 0, 0, 0};
  GameClock clock;
  std::string error;
  ASSERT_TRUE(ReadGameClock(exults.data(), exults.size(), &clock, &error)) << error;
  EXPECT_TRUE(clock.known);
  EXPECT_EQ(3, clock.day);
  EXPECT_EQ(9, clock.hour);
  EXPECT_EQ(20, clock.minute);
  EXPECT_EQ("day 3, 9:20", ClockWords(clock));
  // Our writer writes the same bytes.
  EXPECT_EQ(exults, Bytes(GameClockFileBytes(clock, 2480, 310)));
}

TEST(GameClock, RefusesWhatNoClockHolds) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  const Case cases[] = {
      {"empty", {}, "cut short: 0 bytes"},
      {"cut short", {0, 0, 0, 0, 1, 0, 9, 0, 20}, "cut short: 9 bytes"},
      {"hour 24", {0, 0, 0, 0, 1, 0, 24, 0, 0, 0}, "24:00, which no clock shows"},
      {"minute 60", {0, 0, 0, 0, 1, 0, 5, 0, 60, 0}, "5:60"},
      {"huge", std::vector<std::uint8_t>(kLargestGameClockBytes + 1), "more than the 1024"},
  };
  for (const Case& c : cases) {
    GameClock clock;
    std::string error;
    EXPECT_FALSE(ReadGameClock(c.bytes.data(), c.bytes.size(), &clock, &error)) << c.name;
    EXPECT_NE(std::string::npos, error.find(c.says)) << c.name << ": " << error;
    EXPECT_FALSE(clock.known) << c.name;
  }
}

}  // namespace
}  // namespace world
