// The people's days: SCHEDULE.DAT.
//
// A 32-bit count of people (the Avatar, number 0, included, who has no
// schedule), or -1 or -2 (Exult's) and then the count; after -2 a 16-bit
// count of script names. Then a 16-bit offset per person, in entries: the
// entries of person n run from offset n - 1 to offset n. After -2 with
// script names, a 16-bit total and the names, each a 16-bit length and its
// bytes. Then the entries, 4 bytes each in the game's files:
//   byte 0   bits 0-2 the period of the day (period p begins at 3 x p
//            o'clock), bits 3-7 the activity;
//   bytes 1, 2, 3  the tile x and y within superchunk byte 3;
// or 8 bytes each in Exult's: 16-bit x and y in the world, the lift, the
// period, the activity, the days of the week (bit 0 Sunday).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace world {

constexpr int kDayPeriods = 8;
constexpr int kPeriodHours = 3;

struct ScheduleEntry {
  int period = 0;  // 0 to 7: from 3 x period o'clock
  int activity = 0;
  int x = 0;  // world tile
  int y = 0;
  int lift = 0;
  int days = 0x7F;
};

// The activities the game's day does not place: one who waits stays where
// they are; a special period (24) and Exult's scripted ones (from 128, its
// SCHEDULE.DAT's script names) are run by scripts.
constexpr int kWaitActivity = 15;
constexpr int kSpecialActivity = 24;
constexpr int kFirstScriptedActivity = 128;
inline bool IsScriptedActivity(int activity) {
  return activity == kSpecialActivity || activity >= kFirstScriptedActivity;
}

// The entries of each person by number (the Avatar's list empty). False
// with a sentence that follows the file's name.
bool ReadScheduleFile(const std::uint8_t* bytes, std::size_t size_bytes,
                      std::vector<std::vector<ScheduleEntry>>* by_person, std::string* error);

// The activity's name: "sleep", "tend shop", "patrol" ... or "activity N".
std::string ActivityName(int activity);

// The entry in force at hour (0 to 23): the last of the day to begin at or
// before it, or, before the first of the day, the last of the day before.
// Null for an empty schedule.
const ScheduleEntry* EntryAt(const std::vector<ScheduleEntry>& schedule, int hour);

}  // namespace world
