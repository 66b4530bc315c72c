/*
 * Decodes people and monsters from packed records into Person values. ReadPeopleFile and
 * ReadMonstersFile hold the count against the file's size, then call ReadPerson once for each
 * record. Records vary in length, since a function name, an inventory and scheduled usecode may
 * each follow or stretch them, so the next one is found only by reading the present one to its
 * end; the offset at carries that place from call to call. One refused record refuses the file,
 * and the caller's list changes only when all were read.
 */
#include "world/npcs.h"

#include <cstring>

#include "base/world_geometry.h"
#include "platform/little_endian.h"
#include "world/files/game_folder.h"

using base::Fail;
using base::kSuperchunksAcross;
using base::kSuperchunkTiles;

namespace world {

namespace {

constexpr std::size_t kRecordBytes = 117;
constexpr std::size_t kNameAt = 101;
constexpr std::size_t kNameBytes = 16;
constexpr std::size_t kFunctionNameAt = 78;

// Passes over scheduled usecode entries: each 255, a type, a 16-bit length
// and its bytes, until 255, 2. Its writer always ends the list: a list
// without its end mark is not this person's, and nothing after it is read.
bool SkipScheduledUsecode(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t* at,
                          std::string* error) {
  // Works on a copy, so that *at still names the list's start in the message and moves only on
  // success.
  std::size_t p = *at;
  for (;;) {
    if (p >= size_bytes || bytes[p] != kIregSpecialEntry)
      return Fail(error, "scheduled usecode at byte %zu is not ended by 255, 2", *at);
    if (p + 2 > size_bytes)
      return Fail(error, "scheduled usecode at byte %zu is cut short", p);
    if (bytes[p + 1] == kIregSpecialEndMark) {
      *at = p + 2;
      return true;
    }
    // The first test must come first: the length may be read only when both its bytes are there.
    if (p + 4 > size_bytes || p + 4 + LoadLE16(bytes + p + 2) > size_bytes)
      return Fail(error, "scheduled usecode at byte %zu is cut short", p);
    // Four bytes of head and then the payload: a length of 3 moves p by 7.
    p += 4 + LoadLE16(bytes + p + 2);
  }
}

// "person 4 (Dupre)", "a monster (troll)", for messages.
std::string Who(const Person& person) {
  std::string who = person.number >= 0 ? "person " + std::to_string(person.number) : "a monster";
  return person.name.empty() ? who : who + " (" + person.name + ")";
}

// One person (or monster) at bytes[*at]; *at is left after it.
bool ReadPerson(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t* at, int number,
                bool new_game, bool serpent_isle, const std::vector<ShapeInfo>& infos,
                Person* person, std::string* error) {
  const std::size_t start = *at;
  // Covers every fixed offset used below, up to the end of the name when no function name shifts
  // it.
  if (start + kRecordBytes > size_bytes) {
    return Fail(error, "ends inside the record of %s at byte %zu (%zu bytes)",
                number >= 0 ? ("person " + std::to_string(number)).c_str() : "a monster", start,
                size_bytes);
  }
  const std::uint8_t* r = bytes + start;
  const int inventory_flags = LoadLE16(r + 4);
  // In a new game the bits of this word say no more than that an inventory follows, so neither of
  // these two is looked for.
  const bool scheduled_usecode = !new_game && (inventory_flags & 2);
  const bool function_name = !new_game && (inventory_flags & 8);
  person->number = number;
  person->shape = RecordShape(LoadLE16(r + 2));
  person->frame = RecordFrame(LoadLE16(r + 2));
  const int superchunk = r[6];
  person->map = new_game ? 0 : r[7];
  // Superchunks are numbered along rows: the remainder is the column, the quotient the row. With
  // 12 across and 256 tiles to each, number 14 is column 2, row 1, so x starts at 512 and y at
  // 256.
  person->x = superchunk % kSuperchunksAcross * kSuperchunkTiles + r[0];
  person->y = superchunk / kSuperchunksAcross * kSuperchunkTiles + r[1];
  person->lift = LoadLE16(r + 8) >> 12;
  person->health = static_cast<std::int8_t>(r[10]);
  person->unused = LoadLE16(r + 14) == 0 && number > 0;
  const int flags = LoadLE16(r + 16);
  person->asleep = (flags >> 7) & 1;
  person->in_party = (flags >> 11) & 1;
  person->dead = !new_game && ((flags >> 15) & 1);
  person->activity = r[22];
  person->strength = r[18] & (serpent_isle ? 0x1F : 0x3F);
  person->frozen = serpent_isle && (r[18] & 0x80) != 0;
  person->read = (r[20] >> 5) & 1;
  person->tournament = (r[20] >> 6) & 1;
  person->polymorphed = (r[20] >> 7) & 1;
  person->petra = (r[21] >> 7) & 1;
  // The game's own layout gives the Avatar magic here; Exult's (byte 25's
  // high bit) keeps the flags for everyone.
  const bool flags_byte = number != 0 || (!new_game && r[25] != 0);
  // flags_byte can be false only for number 0, so without it the Avatar counts as met and the next
  // two flags stay false.
  person->met = flags_byte ? (r[28] & 1) != 0 : number == 0;
  person->no_spell_casting = flags_byte && (r[28] & 2) != 0;
  person->zombie = flags_byte && (r[28] & 4) != 0;
  // Adds to the dead flag read above and never clears it; strength must be set by now. The
  // division drops its remainder: with strength 20 the limit is -6, so health -6 is alive and -7
  // dead.
  if (number > 0 && person->health < -(person->strength / 3))
    person->dead = true;
  // A save's 16-bit shape replaces the one unpacked from bytes 2 and 3; zero leaves that one in
  // place.
  if (!new_game && LoadLE16(r + 64) != 0)
    person->shape = LoadLE16(r + 64);
  std::size_t p = start + kFunctionNameAt;
  if (function_name) {
    const std::size_t length = r[kFunctionNameAt];
    // The length byte and the function name push all later fields back: 5 letters put the person's
    // name at 107 instead of 101.
    p += 1 + length;
  }
  const std::size_t name_at = p + (kNameAt - kFunctionNameAt);
  // Needed although the record was checked above, as the shift can carry the name past those
  // bytes.
  if (name_at + kNameBytes > size_bytes) {
    return Fail(error, "ends inside the record of person %d at byte %zu (%zu bytes)", number, start,
                size_bytes);
  }
  const char* name = reinterpret_cast<const char*>(bytes + name_at);
  const void* end = std::memchr(name, 0, kNameBytes);
  // Without a zero all 16 bytes are the name. It is set before the lists are read because Who puts
  // it into their messages.
  person->name.assign(name, end != nullptr ? static_cast<const char*>(end) - name
                                           : static_cast<std::ptrdiff_t>(kNameBytes));
  p = name_at + kNameBytes;
  const bool has_inventory =
      new_game ? inventory_flags != 0 && !person->unused : (inventory_flags & 1) != 0;
  std::string why;
  if (has_inventory) {
    // p is moved along the list, so that scheduled usecode is looked for right after it.
    if (!ReadGameObjectList(bytes, size_bytes, &p, 1, infos, &person->inventory, &why))
      return Fail(error, "has in the inventory of %s: %s", Who(*person).c_str(), why.c_str());
  }
  if (scheduled_usecode && !SkipScheduledUsecode(bytes, size_bytes, &p, &why)) {
    return Fail(error, "has for %s, whose flags say a list of scheduled usecode follows, %s",
                Who(*person).c_str(), why.c_str());
  }
  *at = p;
  return true;
}

}  // namespace

bool ReadPeopleFile(const std::uint8_t* bytes, std::size_t size_bytes, bool new_game,
                    const std::vector<ShapeInfo>& infos, std::vector<Person>* people,
                    std::string* error, bool serpent_isle) {
  if (size_bytes < 4)
    return Fail(error, "is too short for its two counts (%zu bytes)", size_bytes);
  const std::uint64_t count = std::uint64_t{LoadLE16(bytes)} + LoadLE16(bytes + 2);
  // Refuses an impossible count before room is made for it. Two counts of 65,535 make 131,070
  // people, and the test above keeps size_bytes - 4 from wrapping.
  if (count * kRecordBytes > size_bytes - 4) {
    return Fail(error, "claims %llu people, more than its %zu bytes can hold",
                static_cast<unsigned long long>(count), size_bytes);
  }
  std::vector<Person> read(static_cast<std::size_t>(count));
  std::size_t at = 4;
  // The place in the file is the person's number, so the result can be indexed by it.
  for (std::size_t n = 0; n < read.size(); ++n) {
    if (!ReadPerson(bytes, size_bytes, &at, static_cast<int>(n), new_game, serpent_isle, infos,
                    &read[n], error))
      return false;
  }
  *people = std::move(read);
  return true;
}

bool ReadMonstersFile(const std::uint8_t* bytes, std::size_t size_bytes,
                      const std::vector<ShapeInfo>& infos, std::vector<Person>* monsters,
                      std::string* error, bool serpent_isle) {
  if (size_bytes < 2)
    return Fail(error, "is too short for its count (%zu bytes)", size_bytes);
  const std::uint64_t count = LoadLE16(bytes);
  if (count * kRecordBytes > size_bytes - 2) {
    return Fail(error, "claims %llu monsters, more than its %zu bytes can hold",
                static_cast<unsigned long long>(count), size_bytes);
  }
  std::vector<Person> read(static_cast<std::size_t>(count));
  std::size_t at = 2;
  for (Person& monster : read) {
    // Monsters go by number -1 and by the layout of saves. The number also keeps the unused mark
    // and death by low health from applying to them.
    if (!ReadPerson(bytes, size_bytes, &at, -1, false, serpent_isle, infos, &monster, error))
      return false;
  }
  *monsters = std::move(read);
  return true;
}

}  // namespace world
