// What is in the world: names, eggs, people, their days, keys and locks,
// each read from bytes built here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "world/answers/query.h"
#include "world/answers/things_json.h"
#include "world/names.h"
#include "world/things.h"
#include "world/things_files.h"
#include "world/writers/game_writers.h"
#include "world/writers/people_writers.h"

using world::ActivityName;
using world::AppendThingJson;
using world::CarriedBy;
using world::DecodeEgg;
using world::Egg;
using world::EggKind;
using world::EntryAt;
using world::FindPeople;
using world::FindThings;
using world::FlexArchive;
using world::GameObject;
using world::GameObjectFileBytes;
using world::GameObjectRecord;
using world::HeldBy;
using world::kContainerShapeClass;
using world::KeysAndLocks;
using world::kKeyShape;
using world::kKindCarried;
using world::kKindKeys;
using world::kKindLocks;
using world::kKindPeople;
using world::kLongestNameBytes;
using world::kQuantityShapeClass;
using world::kShapeCount;
using world::NamesFileBytes;
using world::ObjectName;
using world::PeopleFileBytes;
using world::Person;
using world::PersonRecord;
using world::ReadPeopleFile;
using world::ReadScheduleFile;
using world::ReadShapeNames;
using world::ScheduleEntry;
using world::ScheduleFileBytes;
using world::ShapeInfo;
using world::Thing;
using world::ThingName;
using world::ThingQuery;
using world::WorldThings;

namespace {

// The pointer borrows the string's buffer, so the string must outlive the call it is passed to and
// must not change meanwhile. The tests keep each file in a named string for that reason.
const std::uint8_t* Data(const std::string& bytes) {
  return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// A stored name has four parts split by slashes: article, stem, singular ending, plural ending.
// For "a/wol/f/ves" one is "a" and "wol" + "f", while three are "3" and "wol" + "ves"; the number
// takes the article's place.
TEST(Names, AreWordedAsTheGameWordsThem) {
  struct Case {
    const char* stored;
    int quantity;
    const char* shown;
  };
  const Case cases[] = {
      {"a/gold coin//s", 1, "a gold coin"},
      {"a/gold coin//s", 40, "40 gold coins"},
      {"a/wol/f/ves", 1, "a wolf"},
      {"a/wol/f/ves", 3, "3 wolves"},
      {"/bread//", 1, "bread"},  // no article
      {"reeds", 1, "reeds"},     // no slashes: as it stands
      {"reeds", 2, "2 reeds"},
      {"a/torch", 1, "a torch"},  // parts missing: the ones there
      {"a/torch", 5, "5 torch"},
      {"", 1, "shape 7"},  // no name
  };
  for (const Case& c : cases) {
    // Only entry 7 is filled, so the nameless case has to fall back on the shape's own number,
    // "shape 7".
    std::vector<std::string> names(8);
    names[7] = c.stored;
    EXPECT_EQ(ObjectName(names, 7, c.quantity), c.shown) << c.stored << " x " << c.quantity;
  }
  // The table is empty here, so index 1100 lies outside it. The same fallback must answer without
  // reading the vector.
  EXPECT_EQ(ObjectName({}, 1100, 1), "shape 1100") << "a shape past TEXT.FLX";
}

// The first entry is given its length, 13, because it has a zero inside: 8 bytes of name, the
// zero, then "junk". Without the length the string would end at the zero and the cut would go
// untested.
TEST(ReadShapeNames, TakesEachEntryToItsZeroOrItsEndAndNoMoreThanTheShapes) {
  std::vector<std::string> entries = {std::string("a/key//s\0junk", 13), "", "no end",
                                      std::string(300, 'x')};
  // The resize keeps the four entries above and fills the rest, ending five entries past the last
  // shape. Those five must not reach names.
  entries.resize(kShapeCount + 5, "a misc text");
  std::vector<std::string> names;
  std::string error;
  const std::string file = FlexArchive("t", entries);
  ASSERT_TRUE(ReadShapeNames(Data(file), file.size(), &names, &error)) << error;
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kShapeCount));
  EXPECT_EQ(names[0], "a/key//s");
  EXPECT_EQ(names[1], "");
  EXPECT_EQ(names[2], "no end");
  EXPECT_EQ(names[3], std::string(kLongestNameBytes, 'x'));

  std::string damaged = file;
  // The Flex table starts at 0x80 with 8 bytes an entry, an offset and then a length, both
  // little-endian. Byte 7 of entry 2, at 151, is the top byte of its length, which becomes at
  // least 0x7F000000.
  damaged[0x80 + 8 * 2 + 7] = '\x7F';  // entry 2 claims more than the file holds
  EXPECT_FALSE(ReadShapeNames(Data(damaged), damaged.size(), &names, &error));
  EXPECT_NE(error.find("has entry 2 of "), std::string::npos) << error;
}

// An egg's body from byte 4: type word, probability, data 1, lift, data 2,
// and for 14 bytes data 3.
GameObject EggObject(int type, int probability, int data1, int data2, int data3 = -1,
                     int shape = 275, int frame = 0) {
  GameObject egg;
  egg.shape = shape;
  egg.frame = frame;
  // Without data 3 the body is 12 bytes long. The loop below still puts 0xFF into bytes 12 and 13,
  // from the -1, but they lie past the size stated here and are no part of the egg.
  egg.body_bytes = data3 >= 0 ? 14 : 12;
  const int bytes[] = {type & 0xFF, type >> 8,    probability, data1 & 0xFF, data1 >> 8,
                       0,           data2 & 0xFF, data2 >> 8,  data3 & 0xFF, (data3 >> 8) & 0xFF};
  for (int i = 0; i < 10; ++i)
    egg.body[4 + i] = static_cast<std::uint8_t>(bytes[i]);
  // No reader fills this object, so quality is set by hand to agree with byte 7, the low byte of
  // data 1. The teleport and path cases below depend on that byte.
  egg.quality = data1 & 0xFF;
  return egg;
}

TEST(DecodeEgg, TellsWhatEachKindDoes) {
  // Kind 1 (monster), criteria 2, night only, once, distance 9, auto-reset.
  const int flags = 2 << 4 | 1 << 7 | 1 << 8 | 9 << 10 | 1 << 15;
  // The type word comes to 0xA5A1, so its flags fall in both bytes. Data 1 is 21, the count 5 from
  // bit 2 up; data 2 is 3572, shape 500 in its low ten bits and frame 3 above them.
  const Egg monster = DecodeEgg(EggObject(1 | flags, 40, 5 << 2 | 1, 3 << 10 | 500));
  EXPECT_EQ(monster.kind, EggKind::kMonster);
  EXPECT_EQ(monster.criteria, 2);
  EXPECT_TRUE(monster.night_only && monster.once && monster.auto_reset && !monster.hatched);
  EXPECT_EQ(monster.distance_tiles, 9);
  EXPECT_EQ(monster.probability, 40);
  EXPECT_EQ(monster.monster_count, 5);
  EXPECT_EQ(monster.monster_shape, 500);
  EXPECT_EQ(monster.monster_frame, 3);

  // Ten bits end at 1,023, so shape 1500 cannot share data 2 with the frame. In the 14-byte form
  // data 2 is the frame alone; split the short way, its 7 would be shape 7, frame 0.
  const Egg exult_monster = DecodeEgg(EggObject(1, 100, 2 << 2, 7, 1500));
  EXPECT_EQ(exult_monster.monster_shape, 1500) << "data 3 holds a shape past 1,023";
  EXPECT_EQ(exult_monster.monster_frame, 7);

  // A low byte of 255 in data 1 means the target is a tile and not an egg. The high byte is a
  // superchunk, 12 to a row: 0x1A is 26, so column 2, row 2. Data 2 gives the tile within it, x in
  // the low byte and y in the high one, and data 3 the lift.
  const Egg to_tile = DecodeEgg(EggObject(7, 100, 0x1A << 8 | 255, 0x34 << 8 | 0x12, 4));
  EXPECT_EQ(to_tile.kind, EggKind::kTeleport);
  EXPECT_EQ(to_tile.target_x, 2 * 256 + 0x12);
  EXPECT_EQ(to_tile.target_y, 2 * 256 + 0x34);
  EXPECT_EQ(to_tile.target_lift, 4);
  EXPECT_EQ(to_tile.target_egg, -1);

  // Any other low byte, here 12, names the egg to go to. The tile target then stays at -1, as
  // target_egg did above, so a caller can tell the two forms apart.
  const Egg to_egg = DecodeEgg(EggObject(7, 100, 12, 0));
  EXPECT_EQ(to_egg.target_egg, 12);
  EXPECT_EQ(to_egg.target_x, -1);

  // Here the low byte of data 1 is the map, 3, and the high byte the superchunk. Superchunk 5 is
  // column 5, row 0, so x is 5 * 256 + 32 = 1312 and y is just 16.
  const Egg intermap = DecodeEgg(EggObject(11, 100, 0x05 << 8 | 3, 0x10 << 8 | 0x20, 1));
  EXPECT_EQ(intermap.target_map, 3);
  EXPECT_EQ(intermap.target_x, 5 * 256 + 0x20);
  EXPECT_EQ(intermap.target_y, 0x10);

  // The function's number comes from data 2, and the object's text is passed on beside it as the
  // function's name. Neither replaces the other.
  GameObject named = EggObject(5, 100, 0, 0x640);
  named.text = "greet";
  EXPECT_EQ(DecodeEgg(named).function, 0x640);
  EXPECT_EQ(DecodeEgg(named).function_name, "greet");

  EXPECT_EQ(DecodeEgg(EggObject(9, 0, 7, 0)).path_number, 7);
  // Shape and frame outrank the kind in the type word. With frame 0 these same bytes would be a
  // teleport to egg 8; with frame 6 the 8 is a path number.
  const Egg path_like = DecodeEgg(EggObject(7, 0, 8, 0, -1, 275, 6));
  EXPECT_EQ(path_like.kind, EggKind::kPath) << "the game's teleport 275:6 is a path egg";
  EXPECT_EQ(path_like.path_number, 8);

  // DecodeEgg returns its result with no error beside it, so kNone is how it says that an object
  // is no egg. A six-byte body and a kind it does not know both end there.
  GameObject plain;
  plain.body_bytes = 6;
  EXPECT_EQ(DecodeEgg(plain).kind, EggKind::kNone);
  EXPECT_EQ(DecodeEgg(EggObject(13, 100, 0, 0)).kind, EggKind::kNone) << "no such kind";
}

// Each person's offset is where their entries end, and the person before gives the start. For
// these four people the offsets are 0, 2, 2 and 3: person 1 has entries 0 and 1, person 2 none,
// person 3 entry 2. The people without entries must keep their places, since the index is the
// person's number.
TEST(ReadScheduleFile, ReadsTheGamesEntriesAndExultsLongerOnes) {
  const std::vector<std::vector<ScheduleEntry>> days = {
      {},
      {{2, 7, 300, 1000, 0, 0x7F}, {7, 14, 301, 1002, 0, 0x7F}},
      {},
      {{0, 29, 2800, 3000, 0, 0x7F}}};
  for (const bool exult : {false, true}) {
    std::vector<std::vector<ScheduleEntry>> read;
    std::string error;
    const std::string file = ScheduleFileBytes(days, exult);
    ASSERT_TRUE(ReadScheduleFile(Data(file), file.size(), &read, &error)) << error;
    ASSERT_EQ(read.size(), days.size());
    for (std::size_t n = 0; n < days.size(); ++n) {
      // The sizes must agree before the loop below indexes read[n], so a mismatch ends the test
      // here.
      ASSERT_EQ(read[n].size(), days[n].size()) << "person " << n;
      for (std::size_t e = 0; e < days[n].size(); ++e) {
        EXPECT_EQ(read[n][e].period, days[n][e].period);
        EXPECT_EQ(read[n][e].activity, days[n][e].activity);
        EXPECT_EQ(read[n][e].x, days[n][e].x);
        EXPECT_EQ(read[n][e].y, days[n][e].y);
      }
    }
  }
}

// A period is three hours, so the hour divided by 3 picks it: 20 gives 6, still under the entry
// begun in period 2, and 21 gives 7. At 5 o'clock the period is 1 and nothing has begun, so the
// last entry of the day carries over from the night before.
TEST(EntryAt, IsTheLastPeriodBegunOrTheDayBefores) {
  const std::vector<ScheduleEntry> day = {{2, 7, 1, 1, 0, 0x7F}, {7, 14, 2, 2, 0, 0x7F}};
  const struct {
    int hour;
    int activity;
  } cases[] = {{0, 14}, {5, 14}, {6, 7}, {9, 7}, {20, 7}, {21, 14}, {23, 14}};
  for (const auto& c : cases)
    EXPECT_EQ(EntryAt(day, c.hour)->activity, c.activity) << c.hour << " o'clock";
  // A person with no entries has no answer, and the result is null. The loop above may use the
  // pointer unchecked only because its day has entries.
  EXPECT_EQ(EntryAt({}, 9), nullptr);
  EXPECT_EQ(ActivityName(14), "sleep");
  EXPECT_EQ(ActivityName(99), "activity 99");
}

// These classes decide how the bytes built below are read: 800 can hold other things, 270 can be a
// lock, and the quality byte of 644 is a count. The table covers each shape number below
// kShapeCount, so shapes not set here are found too, with default values.
std::vector<ShapeInfo> Infos() {
  std::vector<ShapeInfo> infos(kShapeCount);
  infos[800].shape_class = kContainerShapeClass;
  infos[270].door = true;
  infos[644].shape_class = kQuantityShapeClass;
  return infos;
}

// The quality byte as the game reads it for the shape's class.
TEST(MeaningOfQuality, IsWhatTheShapesClassMakesOfTheByte) {
  std::vector<ShapeInfo> infos = Infos();
  infos[500].shape_class = world::kQualityFlagsShapeClass;
  infos[501].shape_class = world::kSpellbookShapeClass;
  struct Case {
    const char* name;
    int shape, byte, body_bytes;
    int quality, quantity;
    bool okay_to_take, invisible;
  };
  // In a six-byte body 0x85 is bit 7, okay to take, and a count of 5; a count of 0 is told as 1.
  // For the class of flags, 9 is bits 0 and 3, one for each of the two flags. A key keeps all of
  // 0x85, or 133, because its quality has to match a lock's. A -1 says the byte has no such
  // meaning for that shape.
  const Case cases[] = {
      {"5 coins, okay to take", 644, 0x85, 6, -1, 5, true, false},
      {"5 coins", 644, 5, 6, -1, 5, false, false},
      {"coins of count 0 count 1", 644, 0x80, 6, -1, 1, true, false},
      {"a long body's bit 7 is the count's", 644, 0x85, 12, -1, 5, false, false},
      {"flags: invisible and okay to take", 500, 9, 6, -1, -1, true, true},
      {"a spell book has none", 501, 200, 18, -1, -1, false, false},
      {"a key keeps its byte", kKeyShape, 0x85, 6, 0x85, -1, false, false},
      {"a chest keeps its byte", 800, 7, 12, 7, -1, false, false},
  };
  for (const Case& c : cases) {
    GameObject object;
    object.shape = c.shape;
    object.quality = c.byte;
    object.body_bytes = c.body_bytes;
    const world::QualityMeaning meaning = world::MeaningOfQuality(object, infos);
    EXPECT_EQ(meaning.quality, c.quality) << c.name;
    EXPECT_EQ(meaning.quantity, c.quantity) << c.name;
    EXPECT_EQ(meaning.okay_to_take, c.okay_to_take) << c.name;
    EXPECT_EQ(meaning.invisible, c.invisible) << c.name;
  }
}

TEST(ReadPeopleFile, ReadsEachPersonAndWhatTheyCarry) {
  std::vector<PersonRecord> people(3);
  people[0].name = "Avatar";
  people[0].in_party = true;
  // The two flags that are true are asleep and dead. Dead is expected back only from a saved game,
  // so one record serves both passes of the loop.
  people[1] = {"Iolo", 465, 3, 1030, 2060, 4, 7, false, true, false, true, {}};
  GameObjectRecord bag{1, 2, 800, 0, 0, 0, 12, {}, {}, {}, {}};
  bag.contents = {GameObjectRecord{3, 4, 644, 0, 0, 25, 6, {}, {}, {}, {}}};
  people[1].inventory = {bag, GameObjectRecord{5, 6, kKeyShape, 0, 0, 9, 6, {}, {}, {}, {}}};
  people[2].name = "Nobody";
  people[2].unused = true;
  for (const bool saved : {false, true}) {
    const std::string file = PeopleFileBytes(people, saved);
    std::vector<Person> read;
    std::string error;
    // The third argument is whether the bytes follow a new game's rules, the opposite of the
    // writer's saved flag. The two must change together.
    ASSERT_TRUE(ReadPeopleFile(Data(file), file.size(), !saved, Infos(), &read, &error)) << error;
    ASSERT_EQ(read.size(), 3u);
    const Person& iolo = read[1];
    EXPECT_EQ(iolo.name, "Iolo");
    EXPECT_EQ(iolo.shape, 465);
    EXPECT_EQ(iolo.frame, 3);
    EXPECT_EQ(iolo.x, 1030);
    EXPECT_EQ(iolo.y, 2060);
    EXPECT_EQ(iolo.lift, 4);
    EXPECT_EQ(iolo.activity, 7);
    EXPECT_TRUE(iolo.asleep);
    EXPECT_EQ(iolo.dead, saved) << "a new game's dead flag is not read, as the game does";
    // The inventory is read into one flat list, each holder before what it holds: bag 0, coins 1,
    // key 2. The coins' container is the bag's index in this list, and two records at the top
    // level become three entries.
    ASSERT_EQ(iolo.inventory.size(), 3u);
    EXPECT_EQ(iolo.inventory[1].shape, 644);
    EXPECT_EQ(iolo.inventory[1].container, 0);
    EXPECT_EQ(iolo.inventory[2].quality, 9);
    EXPECT_TRUE(read[0].in_party);
    // An unused person is kept and flagged, not dropped, because a person's number is their index
    // here.
    EXPECT_TRUE(read[2].unused);
    EXPECT_EQ(read[2].name, "Nobody") << "after Iolo's inventory";
  }
}

TEST(ReadPeopleFile, ReadsPastExultsFunctionNameInASave) {
  std::vector<PersonRecord> people(2);
  people[1].name = "Dupre";
  std::string file = PeopleFileBytes(people, true);
  // Person 1's record: bit 3 of bytes 4-5, and 3 bytes of name after byte 78.
  const std::size_t record = 4 + 117;
  // Bit 3 says that a function's name follows byte 78: a length byte, 2, and then "uf". The
  // insertion moves the rest of the record three bytes on, so a reader that ignored the bit would
  // take those bytes from the wrong places. Person 0 carries nothing, so person 1's record starts
  // right after the two counts and one record of 117 bytes.
  file[record + 4] = 8;
  file.insert(record + 78, std::string("\x02uf", 3));
  std::vector<Person> read;
  std::string error;
  ASSERT_TRUE(ReadPeopleFile(Data(file), file.size(), false, Infos(), &read, &error)) << error;
  EXPECT_EQ(read[1].name, "Dupre");
}

// Exult, and its map editor in patch/INITGAME.DAT, write a list of
// scheduled usecode after each person; only STATIC's INITGAME.DAT is read
// with a new game's rules.
TEST(ReadPeopleFile, ReadsExultsListsAfterEachPersonAsASaveAndFromAPatchFolder) {
  std::vector<PersonRecord> people(3);
  people[0].name = "Avatar";
  people[1].name = "Iolo";
  people[1].inventory = {GameObjectRecord{5, 6, kKeyShape, 0, 0, 9, 6, {}, {}, {}, {}}};
  people[2].name = "Spark";
  people[2].x = 700;
  // The third argument adds the lists of scheduled usecode. Person 1 carries a key, so that list
  // comes after an inventory; person 2 reads correctly only if both have been passed over in full.
  const std::string exults = PeopleFileBytes(people, true, true);
  std::vector<Person> read;
  std::string error;
  ASSERT_TRUE(ReadPeopleFile(Data(exults), exults.size(), false, Infos(), &read, &error)) << error;
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[2].name, "Spark");
  EXPECT_EQ(read[2].x, 700);
  EXPECT_EQ(read[1].inventory.size(), 1u);

  TempDir dir;
  std::filesystem::create_directories("game/STATIC");
  std::filesystem::create_directories("game/patch");
  // The name changes after exults was built, so the two files differ in it and the name read back
  // tells which file was loaded.
  people[2].name = "Static Spark";
  WriteFileBytes("game/STATIC/INITGAME.DAT",
                 world::InitGameBytes({{"NPC.DAT", PeopleFileBytes(people, false)}}));
  // The pass without the patch must come first, as the patch file stays on disk once written. In
  // the second pass both files are there and the patch folder's wins.
  for (const bool patched : {false, true}) {
    if (patched)
      WriteFileBytes("game/patch/INITGAME.DAT", world::InitGameBytes({{"NPC.DAT", exults}}));
    WorldThings world_things;
    ASSERT_TRUE(world::LoadWorldThings("game", "", &world_things, &error)) << error;
    ASSERT_EQ(world_things.people.size(), 3u) << patched;
    EXPECT_EQ(world_things.people[2].name, patched ? "Spark" : "Static Spark");
    EXPECT_EQ(world_things.people[2].shape, 0) << patched;
    EXPECT_FALSE(world_things.people[2].unused) << patched;
  }
}

// Two people take 4 + 2 * 117 = 238 bytes. Person 1's inventory takes 8 more: a length byte, six
// bytes of body and the end mark, 246 in all. Cutting the last byte therefore leaves the list at
// 238 without its end.
TEST(ThePeoplesFiles, RefuseWhatTheirBytesCannotHold) {
  std::vector<PersonRecord> people(2);
  people[1].inventory = {GameObjectRecord{1, 1, 644, 0, 0, 3, 6, {}, {}, {}, {}}};
  const std::string npcs = PeopleFileBytes(people, true);
  std::string too_many = npcs;
  too_many[0] = '\x09';
  const std::string unended = npcs.substr(0, npcs.size() - 1);
  const std::string schedules = ScheduleFileBytes({{}, {{1, 2, 3, 4, 0, 0x7F}}}, false);
  std::string past = schedules;
  past[6] = '\x05';  // person 1's entries end at 5, but there is 1
  std::string huge = schedules;
  huge[3] = '\x7F';
  const std::string exults = PeopleFileBytes(people, true, true);
  // With the lists written, two bytes follow each person: person 0's shift the second record by
  // two, and the inventory then ends at 248. Dropping the last two bytes takes away the whole of
  // person 1's list, end mark included.
  const std::string unlisted = exults.substr(0, exults.size() - 2);
  struct Case {
    const char* name;
    bool schedule;
    std::string bytes;
    const char* error;
  };
  // The whole message is compared, so a change to its wording or to the layout has to be followed
  // here. In "a count beyond any NPC.DAT" the changed top byte turns 2 into 0x7F000002, which is
  // 2130706434.
  const Case cases[] = {
      {"counts larger than the file", false, too_many,
       "claims 9 people, more than its 246 bytes can hold"},
      {"an inventory never ended", false, unended,
       "has in the inventory of person 1: ends inside the list that begins at byte 238, which "
       "has no end mark"},
      {"a record cut short", false, npcs.substr(0, 200),
       "claims 2 people, more than its 200 bytes can hold"},
      {"entries past the end", true, past, "gives person 1 entries 0 to 5, but holds 1 entries"},
      {"a count beyond any NPC.DAT", true, huge,
       "claims 2130706434 people, more than NPC.DAT's 16-bit counts can number"},
      {"no count", true, "ab", "is too short for its count (2 bytes)"},
      {"a list of scheduled usecode never ended", false, unlisted,
       "has for person 1, whose flags say a list of scheduled usecode follows, scheduled "
       "usecode at byte 248 is not ended by 255, 2"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::vector<Person> read;
    std::vector<std::vector<ScheduleEntry>> days;
    const bool ok =
        c.schedule ? ReadScheduleFile(Data(c.bytes), c.bytes.size(), &days, &error)
                   : ReadPeopleFile(Data(c.bytes), c.bytes.size(), false, Infos(), &read, &error);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// A world of a chest with a bag of coins, a locked door, two keys to the
// door (one in the bag, one carried) and a key to nothing.
WorldThings SmallWorld() {
  // The order of adding fixes the indices the tests use: 0 chest, 1 bag, 2 coins, 3 key in the
  // bag, 4 door, 5 key to nothing, 6 Shamino's key. A thing added in between would shift them. The
  // functions that add things get shape information only through world_things, so infos is set
  // first.
  WorldThings world_things;
  world_things.infos = Infos();
  std::vector<std::string> names(kShapeCount);
  names[800] = "a/chest//s";
  names[644] = "a/gold coin//s";
  names[270] = "a/door//s";
  names[kKeyShape] = "a/key//s";
  std::string error;
  const std::string text = NamesFileBytes(names);
  // EXPECT is used and not ASSERT because ASSERT returns without a value, which a function
  // returning WorldThings cannot do. The call needs no world:: since its world_things argument
  // brings that namespace into the lookup.
  EXPECT_TRUE(AddShapeNames(Data(text), text.size(), &world_things, &error)) << error;
  GameObjectRecord chest{0x10, 0x20, 800, 0, 2, 0, 12, {}, {}, {}, {}};
  GameObjectRecord bag{1, 1, 800, 1, 0, 0, 12, {}, {}, {}, {}};
  bag.contents = {GameObjectRecord{2, 2, 644, 0, 0, 30, 6, {}, {}, {}, {}},
                  GameObjectRecord{3, 3, kKeyShape, 0, 0, 17, 6, {}, {}, {}, {}}};
  chest.contents = {bag};
  const std::string ireg =
      GameObjectFileBytes({chest, GameObjectRecord{0x30, 0x40, 270, 2, 0, 17, 6, {}, {}, {}, {}},
                           GameObjectRecord{0x31, 0x41, kKeyShape, 0, 0, 99, 6, {}, {}, {}, {}}});
  // Superchunk 13 is column 1, row 1, which puts its corner at tile 256,256. The chest at
  // 0x10,0x20 thus stands at 272,288 and the door at 304,320.
  EXPECT_TRUE(AddGameThings(Data(ireg), ireg.size(), 13, &world_things, &error)) << error;
  std::vector<PersonRecord> people(2);
  people[1].name = "Shamino";
  people[1].x = 100;
  people[1].y = 200;
  people[1].inventory = {GameObjectRecord{0, 0, kKeyShape, 0, 0, 17, 6, {}, {}, {}, {}}};
  const std::string npcs = PeopleFileBytes(people, false);
  EXPECT_TRUE(AddPeople(Data(npcs), npcs.size(), true, &world_things, &error)) << error;
  return world_things;
}

TEST(WorldThings, KnowWhereEachThingIsHeldAndWhichKeysOpenWhichLocks) {
  const WorldThings world_things = SmallWorld();
  ASSERT_EQ(world_things.things.size(), 7u);
  // The coins lie two containers deep. Their x, y and lift are those of the outermost one, while
  // place_x keeps their own position inside the bag. The bag is also shape 800, so the holders
  // read "in a chest, in a chest".
  const Thing& coins = world_things.things[2];
  EXPECT_EQ(ThingName(world_things, coins), "30 gold coins");
  EXPECT_EQ(coins.quantity, 30);
  EXPECT_EQ(coins.x, 256 + 0x10) << "at the tile of the chest that holds it";
  EXPECT_EQ(coins.lift, 2);
  EXPECT_EQ(coins.place_x, 2);
  EXPECT_EQ(HeldBy(world_things, coins), "in a chest, in a chest at 272,288");
  const Thing& carried = world_things.things[6];
  EXPECT_EQ(HeldBy(world_things, carried), "carried by Shamino (person 1)");
  EXPECT_EQ(CarriedBy(world_things, 1), "a key");
  EXPECT_EQ(carried.x, 100);

  const Thing& door = world_things.things[4];
  ASSERT_TRUE(door.is_lock);
  // A key fits a lock when their quality bytes are equal, here 17. Both such keys are told, in the
  // order of their indices; the key of quality 99 fits nothing.
  EXPECT_EQ(KeysAndLocks(world_things, door),
            "locked, needs a key in a chest, in a chest at 272,288; a key carried by Shamino "
            "(person 1)");
  EXPECT_EQ(KeysAndLocks(world_things, carried), "opens a door at 304,320");
  EXPECT_EQ(KeysAndLocks(world_things, world_things.things[5]), "opens no lock in the world");
  EXPECT_FALSE(world_things.things[0].is_lock) << "a container of quality 0 has no lock";
  EXPECT_EQ(KeysAndLocks(world_things, coins), "");
}

TEST(FindThings, MatchesNamesInEitherFormShapesPlacesAndKinds) {
  const WorldThings world_things = SmallWorld();
  struct Case {
    const char* what;
    ThingQuery query;
    std::vector<int> found;
  };
  // Each query sets one condition, or a pair that belongs together, and leaves the rest at
  // defaults that match anything. A wrong result then points at a single test in the search.
  ThingQuery plural, singular, by_shape, region, near, keys, carried, people;
  plural.name = "COINS";
  singular.name = "coin";
  by_shape.shape = 800;
  by_shape.frame = 1;
  region.in_region = true;
  region.region_x = 3000;  // wraps past the world's edge to 327
  // The region covers y 300 to 329, which takes in the door at 320 and the key at 321 but leaves
  // out the chest at 288.
  region.region_y = 300;
  region.region_width = 400;
  region.region_height = 30;
  // The chest is at 272,288, exactly two tiles away, so the limit is inclusive. Its contents are
  // found as well because they share its tile.
  near.near = true;
  near.near_x = 272;
  near.near_y = 290;
  near.near_tiles = 2;
  keys.kinds = kKindKeys | kKindLocks;
  carried.kinds = kKindCarried;
  people.kinds = kKindPeople;
  const Case cases[] = {
      {"plural, any case", plural, {2}},   {"singular", singular, {2}},
      {"shape and frame", by_shape, {1}},  {"a wrapping region", region, {4, 5}},
      {"near a tile", near, {0, 1, 2, 3}}, {"keys and locks", keys, {3, 4, 5, 6}},
      {"carried", carried, {6}},           {"people alone", people, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindThings(world_things, c.query), c.found) << c.what;
  // Asking for people alone finds no things but both people, the nameless one included.
  EXPECT_EQ(FindPeople(world_things, people), (std::vector<int>{0, 1}));
  // The cases above hold copies of their queries, so giving this one a name does not alter them.
  // Part of a name is enough, in either case.
  people.name = "sham";
  EXPECT_EQ(FindPeople(world_things, people), (std::vector<int>{1}));
}

TEST(ThingJson, IsEscapedAndNamesWhatHoldsIt) {
  WorldThings world_things = SmallWorld();
  // The name passes through two escapings. The display form doubles the backslash and spells the
  // last two bytes as \x01 and \xe9; JSON then doubles each backslash again, so the one in the
  // name ends up as four. The quote is escaped only by JSON.
  world_things.people[1].name = std::string("Sh\"a\\m\x01\xE9", 8);
  std::string json;
  AppendThingJson(world_things, world_things.things[6], &json);
  // A byte outside printable ASCII as the tables and CSV show it: \x01.
  EXPECT_NE(json.find("\"held_by\":\"carried by Sh\\\"a\\\\\\\\m\\\\x01\\\\xe9 (person 1)\""),
            std::string::npos)
      << json;
  // The number is the door's index among the world's things, not its shape or its quality.
  EXPECT_NE(json.find("\"opens\":[4]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"container\":null,\"person\":1"), std::string::npos) << json;
  EXPECT_NE(json.find("\"quality\":17,\"quantity\":null,\"flags\":[]"), std::string::npos) << json;
  std::string coins;
  AppendThingJson(world_things, world_things.things[2], &coins);
  EXPECT_NE(coins.find("\"quality\":null,\"quantity\":30,\"flags\":[]"), std::string::npos)
      << coins;
}

}  // namespace

namespace {

// Containers nested as deep as a file can hold them are told in a few words,
// and telling every one costs no more than the file's size.
TEST(HeldBy, TellsDeepNestingInAFewWords) {
  constexpr int kDepth = 100000;
  std::string ireg;
  // Each record is a length byte and 12 bytes of body, so 13 bytes keep the chest and drop the
  // coins inside. The coins are there so that the record is written as one with contents. Only the
  // outermost chest has the tile 16,32.
  for (int d = 0; d < kDepth; ++d) {
    GameObjectRecord chest{d == 0 ? 0x10 : 1, d == 0 ? 0x20 : 1, 800, 0, 0, 0, 12, {}, {}, {}, {}};
    chest.contents = {GameObjectRecord{1, 1, 644, 0, 0, 2, 6, {}, {}, {}, {}}};
    std::string bytes = GameObjectFileBytes({chest});
    ireg += bytes.substr(0, 13);  // the chest, its contents to follow
  }
  // One end mark closes each open list, so there must be as many as there are chests.
  ireg += std::string(kDepth, '\x01');
  WorldThings world_things;
  world_things.infos = Infos();
  std::string error;
  ASSERT_TRUE(AddGameThings(Data(ireg), ireg.size(), 0, &world_things, &error)) << error;
  ASSERT_EQ(world_things.things.size(), static_cast<std::size_t>(kDepth));
  std::size_t told = 0;
  for (const Thing& thing : world_things.things)
    told += HeldBy(world_things, thing).size();
  // The limit allows 100 bytes a thing on average. Spelling out each chain, at 14 bytes a holder,
  // would come to some 70 thousand million bytes.
  EXPECT_LT(told, std::size_t{kDepth} * 100);
  // The deepest chest has 99,999 holders: the three nearest are named, 99,995 are counted, and the
  // outermost is named with its tile. With just three holders, as below, all are named and nothing
  // is counted.
  EXPECT_EQ(HeldBy(world_things, world_things.things.back()),
            "in shape 800, in shape 800, in shape 800, in " + std::to_string(kDepth - 5) +
                " more, in shape 800 at 16,32");
  EXPECT_EQ(HeldBy(world_things, world_things.things[3]),
            "in shape 800, in shape 800, in shape 800 at 16,32");
}

}  // namespace

namespace {

TEST(ReadMonstersFile, ReadsExultsMonstersInThePeoplesLayout) {
  std::vector<PersonRecord> monsters(2);
  monsters[0] = {"", 504, 0, 2000, 100, 1, 0, false, false, false, false, {}};
  monsters[1] = {"", 505, 2, 40, 3000, 0, 0, false, false, false, false, {}};
  monsters[1].inventory = {GameObjectRecord{1, 1, 644, 0, 0, 9, 6, {}, {}, {}, {}}};
  // MONSNPCS.DAT: one 16-bit count where NPC.DAT has two.
  const std::string people = PeopleFileBytes(monsters, true);
  // Bytes 0 and 1 are the first count, which already covers both monsters; bytes 2 and 3, the
  // second count, are left out.
  const std::string file = people.substr(0, 2) + people.substr(4);
  std::vector<Person> read;
  std::string error;
  ASSERT_TRUE(ReadMonstersFile(Data(file), file.size(), Infos(), &read, &error)) << error;
  ASSERT_EQ(read.size(), 2u);
  // Monsters are not numbered among the people, so their number is -1 and must not be used as an
  // index.
  EXPECT_EQ(read[0].number, -1);
  EXPECT_EQ(read[0].shape, 504);
  EXPECT_EQ(read[0].x, 2000);
  EXPECT_EQ(read[1].y, 3000);
  ASSERT_EQ(read[1].inventory.size(), 1u);
  EXPECT_EQ(read[1].inventory[0].quality, 9);
}

// The lengths are given because the bytes contain zeros. The literal is broken before "ab" because
// a and b are hex digits and would otherwise be taken into the \x00 escape. The names' 4 bytes are
// a 16-bit length, 2, and the two letters. In the entry, 0x02BC is 700 and 0x0320 is 800.
TEST(ReadScheduleFile, PassesOverExultsScriptNames) {
  // -2, 2 people, 1 script name; offsets 0, 1; names' bytes 4: "ab"; one
  // 8-byte entry: x 700, y 800, lift 3, period 5, activity 16, every day.
  const std::string file = std::string("\xFE\xFF\xFF\xFF\x02\x00\x00\x00\x01\x00", 10) +
                           std::string("\x00\x00\x01\x00", 4) +
                           std::string(
                               "\x04\x00\x02\x00"
                               "ab",
                               6) +
                           std::string("\xBC\x02\x20\x03\x03\x05\x10\x7F", 8);
  std::vector<std::vector<ScheduleEntry>> days;
  std::string error;
  ASSERT_TRUE(ReadScheduleFile(Data(file), file.size(), &days, &error)) << error;
  ASSERT_EQ(days.size(), 2u);
  ASSERT_EQ(days[1].size(), 1u);
  const ScheduleEntry& entry = days[1][0];
  EXPECT_EQ(entry.x, 700);
  EXPECT_EQ(entry.y, 800);
  EXPECT_EQ(entry.lift, 3);
  EXPECT_EQ(entry.period, 5);
  EXPECT_EQ(entry.activity, 16);
  EXPECT_EQ(ActivityName(entry.activity), "sit");
}

}  // namespace
