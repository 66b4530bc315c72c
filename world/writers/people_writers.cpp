/*
 * Builds the bytes of three files in memory and returns each as a string. Numbers go out low byte
 * first, either appended or put at fixed places in a zero-filled record, so bytes that are never
 * set stay zero. Each person's record is followed by that person's inventory, if any, and flags in
 * the record tell what follows it. Schedules are one run of entries, divided by a table of running
 * totals. The number of a person or a name is its place in the input vector, so the order of the
 * input matters.
 */
#include "world/writers/people_writers.h"

#include <cassert>

#include "world/writers/game_writers.h"

using base::kSuperchunksAcross;
using base::kSuperchunkTiles;

namespace world {

namespace {

constexpr std::size_t kRecordBytes = 117;
constexpr std::size_t kNameAt = 101;
constexpr std::size_t kNameBytes = 16;

// Overwrites two bytes in place, so the string must already reach past at + 1; Append16 is the one
// that grows it.
void Put16(std::string* out, std::size_t at, int value) {
  (*out)[at] = static_cast<char>(value & 0xFF);
  (*out)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Append16(std::string* out, int value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Append32(std::string* out, std::uint32_t value) {
  Append16(out, static_cast<int>(value & 0xFFFF));
  Append16(out, static_cast<int>(value >> 16));
}

}  // namespace

std::string PeopleFileBytes(const std::vector<PersonRecord>& people, bool saved_game,
                            bool exult_lists) {
  // Settled once here because two places below depend on it: the flags at byte 4 and the two bytes
  // that end a person.
  exult_lists = exult_lists && saved_game;
  std::string out;
  Append16(&out, static_cast<int>(people.size()));
  Append16(&out, 0);
  for (const PersonRecord& person : people) {
    std::string record(kRecordBytes, '\0');
    record[0] = static_cast<char>(person.x % kSuperchunkTiles);
    record[1] = static_cast<char>(person.y % kSuperchunkTiles);
    Put16(&record, 2, RecordShapeFrame(person.shape, person.frame));
    // These bits must agree with what is appended after the record: bit 0 with the inventory, 2 |
    // 16 with the list. A person with both gets 19.
    Put16(&record, 4, (person.inventory.empty() ? 0 : 1) | (exult_lists ? 2 | 16 : 0));
    record[6] = static_cast<char>(person.y / kSuperchunkTiles * kSuperchunksAcross +
                                  person.x / kSuperchunkTiles);
    // The lift takes the top four bits of the word: 3 gives 0x3000, so byte 8 is 0 and byte 9 is
    // 0x30.
    Put16(&record, 8, (person.lift & 15) << 12);
    // Only a dead person's positive health is replaced; zero or negative health is kept, and so is
    // any health of the living.
    record[10] = static_cast<char>(person.dead && person.health > 0 ? 0 : person.health);
    Put16(&record, 14, person.unused ? 0 : 1);
    Put16(&record, 16,
          (person.asleep ? 1 << 7 : 0) | (person.in_party ? 1 << 11 : 0) |
              (saved_game && person.dead ? 1 << 15 : 0));
    record[18] = static_cast<char>(person.strength & 0x3F);
    record[20] = static_cast<char>(person.polymorphed ? 0x80 : 0);
    record[21] = static_cast<char>(person.petra ? 0x80 : 0);
    record[22] = static_cast<char>(person.activity);
    record[28] = static_cast<char>((person.met ? 1 : 0) | (person.zombie ? 4 : 0));
    // Replaces as many bytes as it copies, so the record keeps its length. A 5-letter name leaves
    // 11 zeros after it; one of 16 bytes or more fills the field with no NUL.
    record.replace(kNameAt, std::min(person.name.size(), kNameBytes), person.name, 0, kNameBytes);
    out += record;
    if (!person.inventory.empty()) {
      out += GameObjectFileBytes(person.inventory);
      out.push_back(kIregContentsEnd);
    }
    if (exult_lists) {
      out.push_back(static_cast<char>(kIregSpecialEntry));
      out.push_back(static_cast<char>(kIregSpecialEndMark));
    }
  }
  return out;
}

std::string ScheduleFileBytes(const std::vector<std::vector<ScheduleEntry>>& by_person,
                              bool exult_layout) {
  std::string out;
  if (exult_layout)
    Append32(&out, 0xFFFFFFFFu);
  Append32(&out, static_cast<std::uint32_t>(by_person.size()));
  // Running totals, counted in entries and not in bytes. With 2 entries for person 1 and 3 for
  // person 2 the table is 0, 2, 5, and person n's entries lie between totals n - 1 and n.
  int offset = 0;
  Append16(&out, 0);
  for (std::size_t n = 1; n < by_person.size(); ++n) {
    offset += static_cast<int>(by_person[n].size());
    Append16(&out, offset);
  }
  for (std::size_t n = 1; n < by_person.size(); ++n) {
    for (const ScheduleEntry& entry : by_person[n]) {
      assert(entry.period >= 0 && entry.period < kDayPeriods);
      if (exult_layout) {
        Append16(&out, entry.x);
        Append16(&out, entry.y);
        out.push_back(static_cast<char>(entry.lift));
        out.push_back(static_cast<char>(entry.period));
        out.push_back(static_cast<char>(entry.activity));
        out.push_back(static_cast<char>(entry.days));
      } else {
        // The period has the low three bits and the activity the five above: period 2 with
        // activity 5 gives 42. This layout has no room for the lift or the days, which are
        // dropped.
        out.push_back(static_cast<char>(entry.period | entry.activity << 3));
        out.push_back(static_cast<char>(entry.x % kSuperchunkTiles));
        out.push_back(static_cast<char>(entry.y % kSuperchunkTiles));
        out.push_back(static_cast<char>(entry.y / kSuperchunkTiles * kSuperchunksAcross +
                                        entry.x / kSuperchunkTiles));
      }
    }
  }
  return out;
}

std::string NamesFileBytes(const std::vector<std::string>& names) {
  std::vector<std::string> entries;
  // An empty name still takes an entry, without a NUL, so the names after it keep their numbers.
  for (const std::string& name : names)
    entries.push_back(name.empty() ? std::string() : name + '\0');
  return FlexArchive("Vantrel names", entries);
}

}  // namespace world
