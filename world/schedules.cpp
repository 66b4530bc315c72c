/*
 * Decodes SCHEDULE.DAT's bytes into a list of entries per person, names activities, and finds the
 * entry that rules a given hour. The decoder settles the layout first, moves a cursor past the
 * header, offsets and script names, and then cuts the rest into entries by the offsets. Nothing is
 * kept between calls, and the caller's list is replaced only after the whole file has passed its
 * checks.
 */
#include "world/schedules.h"

#include "base/world_geometry.h"
#include "platform/little_endian.h"
#include "world/files/game_folder.h"

using base::Fail;
using base::kSuperchunksAcross;
using base::kSuperchunkTiles;

namespace world {

namespace {

constexpr std::uint32_t kMostPeople = 2 * 65535;              // NPC.DAT's two 16-bit counts
constexpr std::uint32_t kExultLayout = 0xFFFFFFFFu;           // -1
constexpr std::uint32_t kExultLayoutWithNames = 0xFFFFFFFEu;  // -2

}  // namespace

bool ReadScheduleFile(const std::uint8_t* bytes, std::size_t size_bytes,
                      std::vector<std::vector<ScheduleEntry>>* by_person, std::string* error) {
  if (size_bytes < 4)
    return Fail(error, "is too short for its count (%zu bytes)", size_bytes);
  std::size_t at = 4;
  // Either a plain count or one of the two markers; the two cannot be confused, since both markers
  // lie far above kMostPeople.
  std::uint32_t count = LoadLE32(bytes);
  std::size_t entry_bytes = 4;
  std::size_t script_names = 0;
  if (count == kExultLayout || count == kExultLayoutWithNames) {
    const bool names = count == kExultLayoutWithNames;
    // Ten bytes are the marker, the count and the 16-bit count of names; without names the first
    // two make eight.
    if (size_bytes < (names ? 10u : 8u))
      return Fail(error, "is too short for its header (%zu bytes)", size_bytes);
    entry_bytes = 8;
    count = LoadLE32(bytes + 4);
    at = 8;
    if (names) {
      script_names = LoadLE16(bytes + 8);
      at = 10;
    }
  }
  if (count > kMostPeople) {
    return Fail(error, "claims %u people, more than NPC.DAT's 16-bit counts can number",
                static_cast<unsigned>(count));
  }
  // Checked in 64 bits before the offsets are allocated and read, so a count the file cannot back
  // reserves nothing.
  if (at + 2 * std::uint64_t{count} > size_bytes) {
    return Fail(error, "claims %u people, more than its %zu bytes can list",
                static_cast<unsigned>(count), size_bytes);
  }
  std::vector<std::uint16_t> offsets(count);
  for (std::uint32_t n = 0; n < count; ++n)
    offsets[n] = LoadLE16(bytes + at + 2 * n);
  at += 2 * std::size_t{count};
  if (script_names > 0) {
    if (at + 2 > size_bytes)
      return Fail(error, "ends before its script names");
    const std::size_t names_bytes = LoadLE16(bytes + at);
    if (at + 2 + names_bytes > size_bytes)
      return Fail(error, "has script names of %zu bytes, past its end", names_bytes);
    // The names are stepped over by their total, not decoded.
    at += 2 + names_bytes;
  }
  // Rounds down: 10 bytes left at 4 bytes an entry make 2 entries, and the last 2 bytes are
  // ignored.
  const std::size_t entries = (size_bytes - at) / entry_bytes;
  std::vector<std::vector<ScheduleEntry>> read(count);
  // Starts at 1 because person n needs offset n - 1. With offsets 0, 3, 3, person 1 has entries 0
  // to 2 and person 2 has none.
  for (std::uint32_t n = 1; n < count; ++n) {
    const std::size_t first = offsets[n - 1], end = offsets[n];
    // Once first <= end <= entries holds, the reads below stay within the bytes.
    if (end < first || end > entries) {
      return Fail(error, "gives person %u entries %zu to %zu, but holds %zu entries",
                  static_cast<unsigned>(n), first, end, entries);
    }
    for (std::size_t e = first; e < end; ++e) {
      const std::uint8_t* p = bytes + at + e * entry_bytes;
      ScheduleEntry entry;
      if (entry_bytes == 4) {
        // A byte of 0x73 gives period 3 (from 9 o'clock) and activity 14, "sleep". This layout
        // stores no lift or days, so they keep their defaults.
        entry.period = p[0] & 7;
        entry.activity = p[0] >> 3;
        // Byte 3 numbers the superchunks row by row: its remainder is the column, its quotient the
        // row.
        entry.x = p[3] % kSuperchunksAcross * kSuperchunkTiles + p[1];
        entry.y = p[3] / kSuperchunksAcross * kSuperchunkTiles + p[2];
      } else {
        entry.x = LoadLE16(p);
        entry.y = LoadLE16(p + 2);
        entry.lift = p[4];
        entry.period = p[5] & 7;
        entry.activity = p[6];
        entry.days = p[7] & 0x7F;
      }
      read[n].push_back(entry);
    }
  }
  *by_person = std::move(read);
  return true;
}

std::string ActivityName(int activity) {
  static const char* const kNames[] = {"combat",
                                       "pace east and west",
                                       "pace north and south",
                                       "talk",
                                       "dance",
                                       "eat",
                                       "farm",
                                       "tend shop",
                                       "mine",
                                       "hound",
                                       "stand",
                                       "loiter",
                                       "wander",
                                       "blacksmith",
                                       "sleep",
                                       "wait",
                                       "sit",
                                       "graze",
                                       "bake",
                                       "sew",
                                       "shy",
                                       "lab work",
                                       "thief",
                                       "wait tables",
                                       "special",
                                       "kid games",
                                       "eat at the inn",
                                       "duel",
                                       "preach",
                                       "patrol",
                                       "desk work",
                                       "follow the Avatar"};
  // The table's order is the numbering. Five bits reach 31, its last index, so numbers past it can
  // come only from the 8-byte layout or another caller.
  if (activity >= 0 && activity < static_cast<int>(sizeof kNames / sizeof kNames[0]))
    return kNames[activity];
  return "activity " + std::to_string(activity);
}

const ScheduleEntry* EntryAt(const std::vector<ScheduleEntry>& schedule, int hour) {
  const ScheduleEntry* latest = nullptr;   // the last to begin at or before hour
  const ScheduleEntry* evening = nullptr;  // the last to begin in the day
  for (const ScheduleEntry& entry : schedule) {
    const int begins = entry.period * kPeriodHours;
    // The list need not be sorted, and of two entries with the same period the later in the list
    // wins. With periods 2 and 5, hour 16 finds the one from 15 o'clock; hour 3 finds none here
    // and falls back to that same entry, still running from the evening before.
    if (begins <= hour && (latest == nullptr || begins >= latest->period * kPeriodHours))
      latest = &entry;
    if (evening == nullptr || begins >= evening->period * kPeriodHours)
      evening = &entry;
  }
  return latest != nullptr ? latest : evening;
}

}  // namespace world
