// The map's questions (world/answers/answers.h) on a small world built in code: what
// lies at a tile and in what order, the search with its groups and CSV, a
// person's place at an hour, and what a save changed.
#include "world/answers/answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/answers/answers_json.h"
#include "world/names.h"

using world::BuildThingsIndex;
using world::Change;
using world::ChangeWords;
using world::CsvCell;
using world::CsvLine;
using world::Egg;
using world::EggKind;
using world::EggsJson;
using world::HeldJson;
using world::kContainerShapeClass;
using world::kKeyShape;
using world::kMostContentDepth;
using world::kMostListed;
using world::kNoActivity;
using world::kQuantityShapeClass;
using world::kShapeCount;
using world::NameFormsOf;
using world::PeopleAtTile;
using world::Person;
using world::PersonPlace;
using world::SaveChanges;
using world::SaveIsOfThisGame;
using world::ScheduleEntry;
using world::SearchCsv;
using world::SearchGroup;
using world::SearchGroupsJson;
using world::SearchHitsJson;
using world::SearchResult;
using world::SearchThings;
using world::ShapeInfo;
using world::Thing;
using world::ThingJson;
using world::ThingsAtTile;
using world::ThingsIndex;
using world::TileJson;
using world::WorldThings;

namespace {

// These numbers index infos and shape_names, so each must stay below kShapeCount. The floor, the
// table, the man and the egg get no name in the fixture, which is why a search lists the egg as
// "shape 21". Keys use kKeyShape, 641 in the queries below.
enum Shape {
  kFloor = 10,  // flat, 1 x 1
  kChest = 11,  // a container, 2 tiles across, 1 down
  kTable = 12,  // 1 x 1, standing at lift 2 in the fixture
  kBag = 13,
  kCoin = 14,
  kOdd = 15,  // a name made of a pattern's characters
  kMan = 20,
  kEggShape = 21,
};

// A chest at (101, 100) holding a bag holding a key of lock 9; a coin pile
// of 12 and one coin; a key of lock 7 on the ground; Dupre carrying another;
// the chest's lock is 7.
struct Fixture {
  // Things point at each other, at people and at eggs by index, and schedules runs parallel to
  // people. No test erases a thing, as that would shift the indices behind it; a case that needs
  // one gone turns it into a fixed floor instead.
  WorldThings world_things;

  // Appends the thing and returns its index, which is what container fields and the members below
  // hold. The key and lock tables are filled here from the quality of the moment, so set quality,
  // is_key and is_lock before the call; later edits do not reach the tables.
  int Add(Thing thing) {
    world_things.things.push_back(thing);
    const int i = static_cast<int>(world_things.things.size()) - 1;
    if (thing.is_key)
      world_things.keys_by_quality[static_cast<std::size_t>(thing.quality)].push_back(i);
    if (thing.is_lock)
      world_things.locks_by_quality[static_cast<std::size_t>(thing.quality)].push_back(i);
    return i;
  }

  // Gives a thing its shape and place and leaves the rest at Thing's defaults. It is static so
  // that a test can build a thing inside a captureless lambda.
  static Thing At(int shape, int x, int y, int lift = 0) {
    Thing t;
    t.shape = shape;
    t.x = x;
    t.y = y;
    t.lift = lift;
    return t;
  }

  // The order of the steps matters: names before their forms, and a container before what it
  // holds, because the contents need the index that Add returned.
  Fixture() {
    world_things.infos.assign(kShapeCount, ShapeInfo{});
    world_things.infos[kChest].shape_class = kContainerShapeClass;
    // The chest reaches west from its own tile: placed at x 101 and 2 wide, it covers 100 and 101.
    // Its height of 2 puts its top at lift 2, where the table stands.
    world_things.infos[kChest].x_tiles = 2;
    world_things.infos[kChest].height_lifts = 2;
    world_things.infos[kTable].height_lifts = 1;
    // For a shape of this class the tests set quality and quantity to the same number, as the pile
    // below does with 12.
    world_things.infos[kCoin].shape_class = kQuantityShapeClass;
    world_things.shape_names.assign(kShapeCount, "");
    // The parts between the slashes are the article, the name, the ending for one and the ending
    // for several: "a/gold coin//s" reads "a gold coin" for one and "gold coins" for 12.
    world_things.shape_names[kChest] = "a/chest//s";
    world_things.shape_names[kBag] = "a/bag//s";
    world_things.shape_names[kCoin] = "a/gold coin//s";
    world_things.shape_names[kKeyShape] = "a/key//s";
    world_things.shape_names[kOdd] = "[a.c*]";
    // One entry for every shape, in shape order, so that a shape number finds its forms. A name
    // changed after this loop would leave its forms stale.
    for (const std::string& name : world_things.shape_names)
      world_things.name_forms.push_back(NameFormsOf(name));

    Thing floor = At(kFloor, 100, 100);
    floor.fixed = true;
    floor_ = Add(floor);
    Thing chest = At(kChest, 101, 100);
    // The lock's quality is what ties it to keys: the ground key and the carried one also have 7,
    // while the key in the bag has 9 and must not be listed for this chest.
    chest.quality = 7;
    chest.is_lock = true;
    chest_ = Add(chest);
    table_ = Add(At(kTable, 100, 100, 2));
    Thing bag = At(kBag, 101, 100);
    // Contents carry the place of their outermost holder, so the bag and its key both have the
    // chest's tile; only the container index tells that they are not lying there.
    bag.container = chest_;
    bag_ = Add(bag);
    Thing inner_key = At(kKeyShape, 101, 100);
    inner_key.container = bag_;
    inner_key.quality = 9;
    inner_key.is_key = true;
    inner_key_ = Add(inner_key);
    Thing pile = At(kCoin, 300, 40);
    pile.quantity = 12;
    pile.quality = 12;
    pile_ = Add(pile);
    coin_ = Add(At(kCoin, 310, 40));
    Thing ground_key = At(kKeyShape, 200, 50);
    ground_key.quality = 7;
    ground_key.is_key = true;
    ground_key_ = Add(ground_key);
    Add(At(kOdd, 5, 5));

    // Dupre is person number 4 but stands at index 0 of people. Things refer to him by the index,
    // while the words shown to a player give the number.
    Person dupre;
    dupre.number = 4;
    dupre.name = "Dupre";
    dupre.shape = kMan;
    dupre.x = 400;
    dupre.y = 410;
    world_things.people.push_back(dupre);
    // The first number of an entry is a period of three hours and the second the activity: the
    // first entry holds from hour 0 through 8, the second from 3 * 3 = 9 to the end of the day.
    world_things.schedules.push_back(
        {ScheduleEntry{0, 14, 420, 430, 0, 0x7F}, ScheduleEntry{3, 7, 500, 510, 1, 0x7F}});
    Thing carried_key = At(kKeyShape, 400, 410);
    carried_key.quality = 7;
    carried_key.is_key = true;
    carried_key.person = 0;
    carried_key_ = Add(carried_key);
  }

  // Indices into things, as Add returned them. They hold in a copied world too, since a copy keeps
  // the order.
  int floor_, chest_, table_, bag_, inner_key_, pile_, coin_, ground_key_, carried_key_;
};

TEST(ThingsAtTile, ListsWhatCoversTheTileFrontToBackAndNothingHeld) {
  Fixture f;
  // The index is built from the things as they are now, so every test builds it after its last
  // edit or Add.
  const ThingsIndex index = BuildThingsIndex(f.world_things);
  struct Case {
    int x, y;
    std::vector<int> expected;
  };
  // The bag and its key share tile 101,100 with the chest, yet only the chest is expected there.
  // On 100,100 the order runs from the table at lift 2 down to the floor.
  const Case cases[] = {
      {100, 100, {f.table_, f.chest_, f.floor_}},  // the chest reaches a tile west
      {101, 100, {f.chest_}},
      {102, 100, {}},
      {101, 99, {}},
      {200, 50, {f.ground_key_}},
      {400, 410, {}},  // Dupre's key is carried
  };
  for (const Case& c : cases)
    EXPECT_EQ(ThingsAtTile(f.world_things, index, c.x, c.y), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(PeopleAtTile(f.world_things, 400, 410), std::vector<int>{0});
}

// Frame 32 stands for frame 0 reflected, which swaps the footprint's sides: 2 across and 1 down
// becomes 1 across and 2 down. The chest at 101,100 now reaches north to 101,99 and no longer
// covers 100,100.
TEST(ThingsAtTile, AReflectedFrameTurnsTheFootprint) {
  Fixture f;
  f.world_things.things[static_cast<std::size_t>(f.chest_)].frame = 32;
  const ThingsIndex index = BuildThingsIndex(f.world_things);
  EXPECT_EQ(ThingsAtTile(f.world_things, index, 101, 99), std::vector<int>{f.chest_});
  EXPECT_EQ(ThingsAtTile(f.world_things, index, 100, 100), (std::vector<int>{f.table_, f.floor_}));
}

// The groups of a search, as "name:hits:quantity" each.
std::vector<std::string> Groups(const SearchResult& result) {
  std::vector<std::string> groups;
  // The groups keep the order of the result, so comparing these lists checks the order as well as
  // the counts.
  for (const SearchGroup& g : result.groups)
    groups.push_back(g.name + ":" + std::to_string(g.hits) + ":" + std::to_string(g.quantity));
  return groups;
}

TEST(SearchThings, FindsNamesShapesAndPeopleInsideContainersAndInventories) {
  Fixture f;
  // An egg that makes three bags: found by what it makes.
  Egg spawner;
  spawner.kind = EggKind::kMonster;
  spawner.monster_shape = kBag;
  spawner.monster_count = 3;
  Thing egg = Fixture::At(kEggShape, 50, 50);
  // Taken before the push_back, the size is the index the new egg is about to get.
  egg.egg = static_cast<int>(f.world_things.eggs.size());
  f.world_things.eggs.push_back(spawner);
  f.Add(egg);
  struct Case {
    const char* query;
    std::vector<std::string> groups;
  };
  // A query is part of a name in any case, "#shape", or "shape:frame". Quantities add up over a
  // group: the pile of 12 and the single coin make 2 hits and 13 coins. An empty query, a bare "#"
  // and a shape number out of range find nothing. The egg counts once, though it makes three bags.
  const Case cases[] = {
      {"GOLD", {"a gold coin:2:13"}},
      {"coins", {"a gold coin:2:13"}},  // the plural alone
      {"  key ", {"a key:3:3"}},        // in a bag in a chest, on the ground, carried
      {"#641", {"a key:3:3"}},
      {"641:0", {"a key:3:3"}},
      {"641:1", {}},
      {"dup", {"Dupre:1:1"}},
      {"#20", {"Dupre:1:1"}},
      {"[a.c*]", {"[a.c*]:1:1"}},  // pattern characters stand for themselves
      {".*", {}},
      {"a.c", {"[a.c*]:1:1"}},
      {"", {}},
      {"#", {}},
      {"#99999999", {}},
      {"bags", {"a bag:1:1", "shape 21:1:1"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Groups(SearchThings(f.world_things, c.query)), c.groups) << c.query;
}

TEST(SearchThings, GroupsByHowManyTheyHoldAndListsHitsByGroup) {
  Fixture f;
  const SearchResult found = SearchThings(f.world_things, "e");  // chest, key, Dupre ...
  // An ASSERT, because the next line reads groups[0], which an empty result does not have.
  ASSERT_FALSE(found.groups.empty());
  EXPECT_EQ(found.groups[0].name, "a key");
  // Groups may tie, so the order is only checked not to rise; the keys lead with 3 hits. The hits
  // must then follow in the order of their groups.
  for (std::size_t g = 1; g < found.groups.size(); ++g)
    EXPECT_GE(found.groups[g - 1].hits, found.groups[g].hits);
  for (std::size_t h = 1; h < found.hits.size(); ++h)
    EXPECT_LE(found.hits[h - 1].group, found.hits[h].group);
}

// The page's CSV is the layout of objects --format csv, things then people.
TEST(SearchCsv, IsTheListingsLayout) {
  Fixture f;
  // One name tries three rules at once: the leading = gets an apostrophe, the inner quotes are
  // doubled, and the comma puts the whole cell in quotes.
  f.world_things.people[0].name = "=HYPERLINK(\"x\"),1";
  // The place columns follow from the tile: 400 / 16 and 410 / 16 give chunk 25,25. Superchunks
  // are 256 tiles wide and 12 to a row, so 400,410 is in column 1 of row 1, number 12 + 1 = 13,
  // hex 0d. Quality, quantity and flags stay empty for a person.
  EXPECT_EQ(
      SearchCsv(f.world_things, SearchThings(f.world_things, "hyperlink")),
      "name,shape,frame,quality,quantity,flags,x,y,lift,superchunk,chunk,held_by,what,text\r\n"
      "\"'=HYPERLINK(\"\"x\"\"),1\",20,0,,,,400,410,0,0d,\"25,25\",,person 4,\r\n");
  const std::string keys = SearchCsv(f.world_things, SearchThings(f.world_things, "#641"));
  // The line break before the name pins the match to the start of a row.
  EXPECT_NE(keys.find("\r\na key,641,0,"), std::string::npos) << keys;
  EXPECT_NE(keys.find(",\"in a bag, in a chest at 101,100\","), std::string::npos) << keys;
}

// The notebook's notes are found by every word of the query, any case, as
// "a note" at their tile; their CSV rows follow the things' and people's.
TEST(SearchThings, FindsTheNotebooksNotesByTheirWords) {
  Fixture f;
  world::NotebookNote note;
  note.x = 2504;
  note.y = 329;
  note.day = 1;
  note.hour = 17;
  note.minute = 45;
  note.text = "Gold under the KEY stone";
  f.world_things.notes.push_back(note);
  // The words stand in another order and case than in the note. The keys and coins each match only
  // one of the two words, so the note is the only hit.
  const SearchResult found = SearchThings(f.world_things, "key gold");
  EXPECT_EQ(Groups(found), std::vector<std::string>{"a note:1:1"});
  ASSERT_EQ(found.hits.size(), 1u);
  int x = 0, y = 0;
  world::HitTile(f.world_things, found.hits[0], &x, &y);
  // Both coordinates in one comparison; y is below 10000, so two different places cannot give the
  // same sum.
  EXPECT_EQ(x * 10000 + y, 2504 * 10000 + 329);
  // The leading 2 marks a note; the rows of things start with 0.
  EXPECT_EQ(SearchHitsJson(f.world_things, found, 0, 10),
            "[[2,0,0,2504,329,\"a note\",\"Gold under the KEY stone\"]]");
  const std::string csv = SearchCsv(f.world_things, SearchThings(f.world_things, "key"));
  EXPECT_NE(csv.find(",\"in a bag, in a chest at 101,100\","), std::string::npos) << csv;
  // Cuts out the last row: the search for a line break starts before the final one, at size - 3,
  // and so finds the break that ends the row above.
  EXPECT_EQ(csv.substr(csv.rfind("\r\n", csv.size() - 3) + 2),
            "a note,,,,,,2504,329,,15,\"156,20\",,\"written day 1, 17:45\",Gold under the KEY "
            "stone\r\n");
  EXPECT_TRUE(SearchThings(f.world_things, "key silver").hits.empty()) << "every word";
}

// A cell a spreadsheet would run (from = + - @, a tab or a carriage return)
// is disarmed, and every byte outside printable ASCII is shown as the JSON
// and the tables show it.
TEST(CsvLine, DisarmsFormulasAndShowsEveryByteOneWay) {
  struct Case {
    std::string cell;
    std::string line;
  };
  // In a whole line a leading tab or carriage return is written out as \x09 or \x0d, so the cell
  // starts with a backslash and needs no apostrophe. A backslash in the text is doubled, which
  // keeps it apart from those escapes.
  const Case cases[] = {
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"=1,2", "\"'=1,2\""},
      {"\t=1", "\\x09=1"},
      {"\r=1", "\\x0d=1"},
      {std::string("Sh\\a\x01\xE9", 6), "Sh\\\\a\\x01\\xe9"},
      {"a \"b\"", "\"a \"\"b\"\"\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CsvLine({c.cell, "x"}), c.line + ",x\r\n") << c.line;
  // Raw, as a cell given by anything else, a tab or a carriage return first
  // is disarmed too.
  EXPECT_EQ(CsvCell("\t=1"), "'\t=1");
  // Unlike a tab, a carriage return also needs the cell quoted, or it could be read as the end of
  // the row.
  EXPECT_EQ(CsvCell("\r=1"), "\"'\r=1\"");
}

// At a place of their day a person stands in the standing frame of the way
// they face (sitting facing east, 48 + 10, they stand facing east, 48); now,
// and where the player leads, in their own frame.
TEST(PersonAt, TakesThePlaceOfTheHourOrTheGamesOwn) {
  Fixture f;
  f.world_things.people[0].activity = 11;  // loiter, now
  f.world_things.people[0].frame = 48 + 10;
  // The Avatar, with an activity in NPC.DAT and no day.
  Person avatar = f.world_things.people[0];
  // The copy keeps Dupre's activity 11 and frame 58. Number 0 makes it the Avatar, for whom no
  // activity is told.
  avatar.number = 0;
  f.world_things.people.push_back(avatar);
  // An empty day, added so that schedules stays parallel to people.
  f.world_things.schedules.emplace_back();
  struct Case {
    std::size_t person;
    int hour, x, y;
    bool scheduled;
    int activity;
    int frame;
  };
  // Hour -1 asks for now. Hours 8 and 9 lie on either side of the change of period. The Avatar has
  // no day, so hour 12 gives the same place and frame as now.
  const Case cases[] = {
      {0, -1, 400, 410, false, 11, 58},         {0, 0, 420, 430, true, 14, 48},
      {0, 8, 420, 430, true, 14, 48},           {0, 9, 500, 510, true, 7, 48},
      {0, 23, 500, 510, true, 7, 48},           {1, -1, 400, 410, false, kNoActivity, 58},
      {1, 12, 400, 410, false, kNoActivity, 58}};
  for (const Case& c : cases) {
    const PersonPlace place = PersonAt(f.world_things, c.person, c.hour);
    EXPECT_EQ(place.x, c.x) << c.person << " at " << c.hour;
    EXPECT_EQ(place.y, c.y) << c.person << " at " << c.hour;
    EXPECT_EQ(place.scheduled, c.scheduled) << c.person << " at " << c.hour;
    EXPECT_EQ(place.activity, c.activity) << c.person << " at " << c.hour;
    EXPECT_EQ(place.frame, c.frame) << c.person << " at " << c.hour;
  }
}

// Dupre's day is 420,430 from midnight and 500,510 from nine; the game
// keeps some people off their day.
TEST(PersonAt, KeepsOffTheirDayThoseTheGameKeepsOff) {
  struct Case {
    const char* name;
    void (*change)(Fixture*);
    int hour;
    bool placed;
    int x;
    const char* why;
  };
  // The x of a case that is not placed is never compared. Being in the party takes a person off
  // their day but not off the map now, and person number 0 is exempt. Someone waiting is still
  // placed, at their own 400 instead of 500, with a reason. A script counts only in its own
  // period: activity 24 from hour 9 leaves hour 8 as it was.
  const Case cases[] = {
      {"unused", [](Fixture* f) { f->world_things.people[0].unused = true; }, 9, false, 0,
       "not in the world"},
      {"unused, now", [](Fixture* f) { f->world_things.people[0].unused = true; }, -1, false, 0,
       "not in the world"},
      {"dead", [](Fixture* f) { f->world_things.people[0].dead = true; }, 9, false, 0, "dead"},
      {"in the party", [](Fixture* f) { f->world_things.people[0].in_party = true; }, 9, false, 0,
       "with the party"},
      {"in the party, now", [](Fixture* f) { f->world_things.people[0].in_party = true; }, -1, true,
       400, ""},
      {"the Avatar leads it",
       [](Fixture* f) {
         f->world_things.people[0].in_party = true;
         f->world_things.people[0].number = 0;
       },
       9, true, 500, ""},
      {"waiting", [](Fixture* f) { f->world_things.people[0].activity = 15; }, 9, true, 400,
       "waits where they are"},
      {"a special period", [](Fixture* f) { f->world_things.schedules[0][1].activity = 24; }, 9,
       false, 0, "follows a script"},
      {"a special period not yet begun",
       [](Fixture* f) { f->world_things.schedules[0][1].activity = 24; }, 8, true, 420, ""},
      {"an Exult script", [](Fixture* f) { f->world_things.schedules[0][0].activity = 130; }, 3,
       false, 0, "follows a script"},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, since the changes would otherwise pile up.
    Fixture f;
    c.change(&f);
    const PersonPlace place = PersonAt(f.world_things, 0, c.hour);
    EXPECT_EQ(place.placed, c.placed) << c.name;
    EXPECT_EQ(place.why, c.why) << c.name;
    if (c.placed) {
      EXPECT_EQ(place.x, c.x) << c.name;
    }
  }
  Fixture f;
  f.world_things.people[0].in_party = true;
  EXPECT_EQ(world::PeopleAtHourJson(f.world_things, 9), "[]") << "no place at the hour: not drawn";
  EXPECT_NE(world::PeopleAtHourJson(f.world_things, -1), "[]");
}

// The reference points into the vector, so it must not be kept across an Add, which may move the
// things.
Thing& at(Fixture* f, int i) {
  return f->world_things.things[static_cast<std::size_t>(i)];
}

// Each case changes the fixture's save and tells what a player would say of
// it: the one change, in words.
TEST(SaveChanges, TellsEachChangeAsAPlayerWould) {
  using Edit = void (*)(Fixture * saved);
  struct Case {
    const char* what;
    Edit edit;
    Change::Kind kind;
    const char* words;
  };
  // Each edit must come out as exactly one change, even where it touches several things or fields.
  const Case cases[] = {
      {"a coin moved on the ground", [](Fixture* f) { at(f, f->coin_).x = 320; }, Change::kMoved,
       "a gold coin moved: was at 310,40, now at 320,40"},
      {"the pile split, 5 left where it was",
       [](Fixture* f) {
         // The counts must balance for a split: 5 stay and 7 appear nearby, together the 12 there
         // were. Where coins are spent no other pile makes up the difference, and the change is a
         // recount.
         at(f, f->pile_).quantity = at(f, f->pile_).quality = 5;
         Thing part = Fixture::At(kCoin, 305, 41);
         part.quantity = part.quality = 7;
         f->Add(part);
       },
       Change::kSplit, "12 gold coins at 300,40 split: 5 stay, 7 now at 305,41"},
      {"the coin put on the pile",
       [](Fixture* f) {
         at(f, f->pile_).quantity = at(f, f->pile_).quality = 13;
         // A fixed floor takes the coin's slot, so later indices stay put. Fixed things are not
         // reported, or this case would also show a new floor.
         at(f, f->coin_).shape = kFloor;  // the coin is no more
         at(f, f->coin_).fixed = true;
       },
       Change::kMerged, "13 gold coins at 300,40, merged from 12 there and 1 that were at 310,40"},
      {"coins spent", [](Fixture* f) { at(f, f->pile_).quantity = at(f, f->pile_).quality = 2; },
       Change::kRecounted, "12 gold coins at 300,40: now 2"},
      {"the ground key picked up",
       [](Fixture* f) {
         at(f, f->ground_key_).person = 0;
         at(f, f->ground_key_).x = 400;
         at(f, f->ground_key_).y = 410;
       },
       Change::kTaken, "a key taken by Dupre (person 4): was at 200,50"},
      {"Dupre's key given to Iolo",
       [](Fixture* f) {
         Person iolo = f->world_things.people[0];
         iolo.number = 5;
         iolo.name = "Iolo";
         f->world_things.people.push_back(iolo);
         f->world_things.schedules.emplace_back();
         at(f, f->carried_key_).person = 1;
       },
       Change::kGiven, "a key given by Dupre (person 4) to Iolo (person 5)"},
      {"Dupre's key dropped",
       [](Fixture* f) {
         at(f, f->carried_key_).person = -1;
         at(f, f->carried_key_).x = 401;
       },
       Change::kPutDown, "a key put down by Dupre (person 4): now at 401,410"},
      {"the bag, key and all, moved to the ground",
       [](Fixture* f) {
         // The key moves along with its bag, but only the bag is told of: what travels inside a
         // container is no change of its own.
         for (const int i : {f->bag_, f->inner_key_}) {
           at(f, i).x = 50;
           at(f, i).y = 60;
         }
         at(f, f->bag_).container = -1;
         // With the chest no longer around the bag, the key is one container deep instead of two.
         at(f, f->inner_key_).depth = 1;
       },
       Change::kMoved, "a bag moved: was in a chest at 101,100, now at 50,60"},
      {"the chest opened", [](Fixture* f) { at(f, f->chest_).frame = 1; }, Change::kChanged,
       "a chest at 101,100 changed: frame 0, now 1"},
      {"the bag's key gone",
       [](Fixture* f) {
         at(f, f->inner_key_).shape = kFloor;
         at(f, f->inner_key_).fixed = true;
       },
       Change::kGone, "a key gone: was in a bag, in a chest at 101,100"},
      {"a new bag", [](Fixture* f) { f->Add(Fixture::At(kBag, 7, 8)); }, Change::kNew,
       "a bag new: at 7,8"},
  };
  Fixture new_game;
  // Add leaves depth alone, so it is worked out here: chest 0, bag 1, key 2. One pass is enough
  // because a container stands before its contents in things.
  for (auto& t : new_game.world_things.things)
    t.depth = t.container >= 0
                  ? new_game.world_things.things[static_cast<std::size_t>(t.container)].depth + 1
                  : 0;
  for (const Case& c : cases) {
    Fixture saved;
    // The saved world starts from the same things, depths included, so that the edit is the only
    // difference.
    saved.world_things.things = new_game.world_things.things;
    c.edit(&saved);
    const std::vector<Change> changes = SaveChanges(new_game.world_things, saved.world_things);
    ASSERT_EQ(changes.size(), 1u) << c.what;
    EXPECT_EQ(changes[0].kind, c.kind) << c.what;
    // The words need both worlds: where a thing was comes from the new game, where it is now from
    // the save.
    EXPECT_EQ(ChangeWords(new_game.world_things, saved.world_things, changes[0]), c.words)
        << c.what;
  }
  EXPECT_TRUE(SaveChanges(new_game.world_things, new_game.world_things).empty());
}

TEST(SaveIsOfThisGame, KnowsASaveByItsPeople) {
  Fixture game;
  struct Case {
    const char* what;
    void (*change)(WorldThings* saved);
    bool same;
  };
  // People are compared by position and name. The first may be renamed, and further people may
  // follow. A save with no people at all passes, but one that has some and fewer than the game
  // does not.
  const Case cases[] = {
      {"the same people", [](WorldThings*) {}, true},
      {"the Avatar renamed", [](WorldThings* w) { w->people[0].name = "Jo"; }, true},
      {"more people", [](WorldThings* w) { w->people.push_back(w->people[0]); }, true},
      {"no people", [](WorldThings* w) { w->people.clear(); }, true},
      {"fewer people", [](WorldThings* w) { w->people.pop_back(); }, false},
      {"another person", [](WorldThings* w) { w->people[1].name = "Shamino"; }, false},
  };
  // Both entries keep number 4, so what lets the first be renamed is its position and not its
  // number.
  game.world_things.people.push_back(game.world_things.people[0]);  // the Avatar, then Dupre
  for (const Case& c : cases) {
    WorldThings saved = game.world_things;
    c.change(&saved);
    EXPECT_EQ(SaveIsOfThisGame(game.world_things, saved), c.same) << c.what;
  }
}

TEST(LookupJson, NestsContentsAndTellsWhereALocksKeysAre) {
  Fixture f;
  const ThingsIndex index = BuildThingsIndex(f.world_things);
  const std::string tile = TileJson(f.world_things, index, 101, 100);
  const std::size_t chest = tile.find("\"name\":\"a chest\"");
  const std::size_t bag = tile.find("\"name\":\"a bag\"");
  const std::size_t key = tile.find("\"name\":\"a key\"");
  // Enough for all three: npos is the largest value, so if the key was found and the order below
  // holds, the chest and the bag were found too.
  ASSERT_NE(key, std::string::npos) << tile;
  EXPECT_LT(chest, bag);
  EXPECT_LT(bag, key);
  EXPECT_EQ(tile.find("\"contents\":[{\"name\":\"a bag\""), tile.find("\"contents\"")) << tile;

  const std::string lock = ThingJson(f.world_things, index, f.chest_);
  // Both keys of quality 7 are listed in the order they were added, the one on the ground with an
  // empty held_by. The key of quality 9 in the bag would break this exact text.
  EXPECT_NE(lock.find("\"links\":[{\"index\":" + std::to_string(f.ground_key_) +
                      ",\"name\":\"a key\",\"x\":200,\"y\":50,\"held_by\":\"\"},{\"index\":" +
                      std::to_string(f.carried_key_) +
                      ",\"name\":\"a key\",\"x\":400,\"y\":410,\"held_by\":\"carried by Dupre "
                      "(person 4)\"}]"),
            std::string::npos)
      << lock;
}

TEST(LookupJson, TellsWhereATeleportEggSendsTheParty) {
  Fixture f;
  // The egg's index is taken before it is appended, and set fills in what differs between the
  // kinds.
  const auto add_egg = [&](EggKind kind, int x, int y, void (*set)(Egg*)) {
    Egg egg;
    egg.kind = kind;
    egg.distance_tiles = 4;
    set(&egg);
    Thing thing = Fixture::At(kEggShape, x, y);
    thing.egg = static_cast<int>(f.world_things.eggs.size());
    f.world_things.eggs.push_back(egg);
    return f.Add(thing);
  };
  // A teleport's target_egg names a path egg by its path_number, not by its index: this one is 3
  // although it is the first in eggs. No path egg has number 8, so that teleport's target is null.
  add_egg(EggKind::kPath, 900, 901, [](Egg* e) { e->path_number = 3; });
  const int to_path = add_egg(EggKind::kTeleport, 10, 11, [](Egg* e) { e->target_egg = 3; });
  const int to_tile = add_egg(EggKind::kTeleport, 12, 13, [](Egg* e) {
    e->target_x = 700;
    e->target_y = 701;
  });
  const int to_nowhere = add_egg(EggKind::kTeleport, 14, 15, [](Egg* e) { e->target_egg = 8; });
  const ThingsIndex index = BuildThingsIndex(f.world_things);
  struct Case {
    int egg;
    const char* target;
  };
  const Case cases[] = {{to_path, "\"egg_distance\":4,\"egg_target\":[900,901]"},
                        {to_tile, "\"egg_target\":[700,701]"},
                        {to_nowhere, "\"egg_target\":null"}};
  for (const Case& c : cases) {
    const std::string json = ThingJson(f.world_things, index, c.egg);
    EXPECT_NE(json.find(c.target), std::string::npos) << json;
  }
  EXPECT_NE(EggsJson(f.world_things).find("\"x\":10,\"y\":11,\"lift\":0,\"kind\":\"teleport\""),
            std::string::npos);
}

TEST(LookupJson, GivesTheSearchsHitsAPageAtATime) {
  Fixture f;
  const SearchResult keys = SearchThings(f.world_things, "#641");  // 3 hits
  struct Case {
    int first, count;
    std::size_t rows;
  };
  // A window is clipped to the 3 hits: -5 and 6 rows cover -5 to 0, which leaves only hit 0. The
  // last case checks that first + count, about 4.29 billion and beyond a 32-bit int, does not wrap
  // round into a window with rows.
  const Case cases[] = {{0, 2, 2},  {2, 100, 1}, {3, 1, 0},
                        {-5, 6, 1}, {1, 0, 0},   {2147483000, 2147483000, 0}};
  for (const Case& c : cases) {
    const std::string json = SearchHitsJson(f.world_things, keys, c.first, c.count);
    std::size_t rows = 0;
    // Each row of a thing opens with its kind, 0, so counting "[0," counts rows.
    for (std::size_t at = json.find("[0,"); at != std::string::npos; at = json.find("[0,", at + 1))
      ++rows;
    EXPECT_EQ(rows, c.rows) << c.first << "+" << c.count << ": " << json;
  }
  EXPECT_EQ(SearchGroupsJson(keys),
            "{\"groups\":[{\"name\":\"a key\",\"hits\":3,\"quantity\":3,"
            "\"first\":0}],\"total\":3}");
}

TEST(LookupJson, CutsContentsTooDeepToShow) {
  Fixture f;
  int holder = f.bag_;
  // Each new bag goes into the one before, starting from the fixture's bag, so the chain runs past
  // the limit by more than 5 levels and the cut has to show.
  for (int depth = 0; depth < kMostContentDepth + 5; ++depth) {
    Thing bag = Fixture::At(kBag, 101, 100);
    bag.container = holder;
    holder = f.Add(bag);
  }
  const std::string tile = TileJson(f.world_things, BuildThingsIndex(f.world_things), 101, 100);
  EXPECT_NE(tile.find("\"deeper\":true"), std::string::npos);
}

// A chest of a thousand piles: its card tells a window of them and their
// count, the next windows come one by one, and past the end nothing.
TEST(LookupJson, TellsALongListAWindowAtATime) {
  Fixture f;
  const int piles = 1000;
  for (int p = 0; p < piles; ++p) {
    Thing coin = Fixture::At(kCoin, 101, 100);
    coin.container = f.chest_;
    f.Add(coin);
  }
  const ThingsIndex index = BuildThingsIndex(f.world_things);
  const std::string chest = ThingJson(f.world_things, index, f.chest_);
  const auto count = [](const std::string& json, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = json.find(what); at != std::string::npos; at = json.find(what, at + 1))
      ++n;
    return n;
  };
  // One less than the window, because the bag was put in the chest first and takes a place.
  EXPECT_EQ(count(chest, "\"name\":\"a gold coin\""), static_cast<std::size_t>(kMostListed) - 1);
  EXPECT_NE(chest.find("\"contents_count\":1001"), std::string::npos);  // the bag, then the coins
  // The last argument is the first place to tell, counted from 0. The bag is at 0 and the coins
  // are at 1 to 1000, so 1000 gives the last coin and 1001 is past the end.
  const std::string last = HeldJson(f.world_things, index, false, f.chest_, 1000);
  EXPECT_EQ(count(last, "\"name\":\"a gold coin\""), 1u) << last;
  EXPECT_EQ(HeldJson(f.world_things, index, false, f.chest_, 1001), "[]");
  // With true the number is a person's index instead of a thing's; one out of range gives an empty
  // list.
  EXPECT_EQ(HeldJson(f.world_things, index, true, 99, 0), "[]");  // no such person
}

}  // namespace
