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
using world::CsvCell;
using world::CsvLine;
using world::Egg;
using world::EggKind;
using world::EggsJson;
using world::kContainerShapeClass;
using world::kKeyShape;
using world::kMostContentDepth;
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
  WorldThings world;

  int Add(Thing thing) {
    world.things.push_back(thing);
    const int i = static_cast<int>(world.things.size()) - 1;
    if (thing.is_key)
      world.keys_by_quality[static_cast<std::size_t>(thing.quality)].push_back(i);
    if (thing.is_lock)
      world.locks_by_quality[static_cast<std::size_t>(thing.quality)].push_back(i);
    return i;
  }

  static Thing At(int shape, int x, int y, int lift = 0) {
    Thing t;
    t.shape = shape;
    t.x = x;
    t.y = y;
    t.lift = lift;
    return t;
  }

  Fixture() {
    world.infos.assign(kShapeCount, ShapeInfo{});
    world.infos[kChest].shape_class = kContainerShapeClass;
    world.infos[kChest].x_tiles = 2;
    world.infos[kChest].height_lifts = 2;
    world.infos[kTable].height_lifts = 1;
    world.infos[kCoin].shape_class = kQuantityShapeClass;
    world.shape_names.assign(kShapeCount, "");
    world.shape_names[kChest] = "a/chest//s";
    world.shape_names[kBag] = "a/bag//s";
    world.shape_names[kCoin] = "a/gold coin//s";
    world.shape_names[kKeyShape] = "a/key//s";
    world.shape_names[kOdd] = "[a.c*]";
    for (const std::string& name : world.shape_names)
      world.name_forms.push_back(NameFormsOf(name));

    Thing floor = At(kFloor, 100, 100);
    floor.fixed = true;
    floor_ = Add(floor);
    Thing chest = At(kChest, 101, 100);
    chest.quality = 7;
    chest.is_lock = true;
    chest_ = Add(chest);
    table_ = Add(At(kTable, 100, 100, 2));
    Thing bag = At(kBag, 101, 100);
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

    Person dupre;
    dupre.number = 4;
    dupre.name = "Dupre";
    dupre.shape = kMan;
    dupre.x = 400;
    dupre.y = 410;
    world.people.push_back(dupre);
    world.schedules.push_back(
        {ScheduleEntry{0, 14, 420, 430, 0, 0x7F}, ScheduleEntry{3, 7, 500, 510, 1, 0x7F}});
    Thing carried_key = At(kKeyShape, 400, 410);
    carried_key.quality = 7;
    carried_key.is_key = true;
    carried_key.person = 0;
    carried_key_ = Add(carried_key);
  }

  int floor_, chest_, table_, bag_, inner_key_, pile_, coin_, ground_key_, carried_key_;
};

TEST(ThingsAtTile, ListsWhatCoversTheTileFrontToBackAndNothingHeld) {
  Fixture f;
  const ThingsIndex index = BuildThingsIndex(f.world);
  struct Case {
    int x, y;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {100, 100, {f.table_, f.chest_, f.floor_}},  // the chest reaches a tile west
      {101, 100, {f.chest_}},
      {102, 100, {}},
      {101, 99, {}},
      {200, 50, {f.ground_key_}},
      {400, 410, {}},  // Dupre's key is carried
  };
  for (const Case& c : cases)
    EXPECT_EQ(ThingsAtTile(f.world, index, c.x, c.y), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(PeopleAtTile(f.world, 400, 410), std::vector<int>{0});
}

TEST(ThingsAtTile, AReflectedFrameTurnsTheFootprint) {
  Fixture f;
  f.world.things[static_cast<std::size_t>(f.chest_)].frame = 32;
  const ThingsIndex index = BuildThingsIndex(f.world);
  EXPECT_EQ(ThingsAtTile(f.world, index, 101, 99), std::vector<int>{f.chest_});
  EXPECT_EQ(ThingsAtTile(f.world, index, 100, 100), (std::vector<int>{f.table_, f.floor_}));
}

// The groups of a search, as "name:hits:quantity" each.
std::vector<std::string> Groups(const SearchResult& result) {
  std::vector<std::string> groups;
  for (const SearchGroup& g : result.groups)
    groups.push_back(g.name + ":" + std::to_string(g.hits) + ":" + std::to_string(g.quantity));
  return groups;
}

TEST(SearchThings, FindsNamesShapesAndPeopleInsideContainersAndInventories) {
  Fixture f;
  struct Case {
    const char* query;
    std::vector<std::string> groups;
  };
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
  };
  for (const Case& c : cases)
    EXPECT_EQ(Groups(SearchThings(f.world, c.query)), c.groups) << c.query;
}

TEST(SearchThings, GroupsByHowManyTheyHoldAndListsHitsByGroup) {
  Fixture f;
  const SearchResult found = SearchThings(f.world, "e");  // chest, key, Dupre ...
  ASSERT_FALSE(found.groups.empty());
  EXPECT_EQ(found.groups[0].name, "a key");
  for (std::size_t g = 1; g < found.groups.size(); ++g)
    EXPECT_GE(found.groups[g - 1].hits, found.groups[g].hits);
  for (std::size_t h = 1; h < found.hits.size(); ++h)
    EXPECT_LE(found.hits[h - 1].group, found.hits[h].group);
}

// The page's CSV is the layout of objects --format csv, things then people.
TEST(SearchCsv, IsTheListingsLayout) {
  Fixture f;
  f.world.people[0].name = "=HYPERLINK(\"x\"),1";
  EXPECT_EQ(SearchCsv(f.world, SearchThings(f.world, "hyperlink")),
            "name,shape,frame,quality,x,y,lift,superchunk,chunk,held_by,what\r\n"
            "\"'=HYPERLINK(\"\"x\"\"),1\",20,0,,400,410,0,0d,\"25,25\",,person 4\r\n");
  const std::string keys = SearchCsv(f.world, SearchThings(f.world, "#641"));
  EXPECT_NE(keys.find("\r\na key,641,0,"), std::string::npos) << keys;
  EXPECT_NE(keys.find(",\"in a bag, in a chest at 101,100\","), std::string::npos) << keys;
}

// A cell a spreadsheet would run (from = + - @, a tab or a carriage return)
// is disarmed, and every byte outside printable ASCII is shown as the JSON
// and the tables show it.
TEST(CsvLine, DisarmsFormulasAndShowsEveryByteOneWay) {
  struct Case {
    std::string cell;
    std::string line;
  };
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
  EXPECT_EQ(CsvCell("\r=1"), "\"'\r=1\"");
}

TEST(PersonAt, TakesThePlaceOfTheHourOrTheGamesOwn) {
  Fixture f;
  struct Case {
    int hour, x, y;
    bool scheduled;
  };
  const Case cases[] = {{-1, 400, 410, false},
                        {0, 420, 430, true},
                        {8, 420, 430, true},
                        {9, 500, 510, true},
                        {23, 500, 510, true}};
  for (const Case& c : cases) {
    const PersonPlace place = PersonAt(f.world, 0, c.hour);
    EXPECT_EQ(place.x, c.x) << c.hour;
    EXPECT_EQ(place.y, c.y) << c.hour;
    EXPECT_EQ(place.scheduled, c.scheduled) << c.hour;
  }
}

TEST(SaveChanges, TellsWhatMovedAppearedAndWentAway) {
  Fixture new_game, saved;
  // Half the pile was spent, the single coin moved, the ground key was picked up by Dupre (a second
  // key of lock 7 in his hands: a key moved), the bag's key went away, and a
  // bag appeared on the ground.
  Thing& pile = saved.world.things[static_cast<std::size_t>(saved.pile_)];
  pile.quantity = pile.quality = 6;
  saved.world.things[static_cast<std::size_t>(saved.coin_)].x = 320;
  saved.world.things[static_cast<std::size_t>(saved.ground_key_)].person = 0;
  saved.world.things[static_cast<std::size_t>(saved.ground_key_)].x = 400;
  saved.world.things[static_cast<std::size_t>(saved.ground_key_)].y = 410;
  saved.world.things[static_cast<std::size_t>(saved.inner_key_)].shape = kFloor;
  saved.world.things[static_cast<std::size_t>(saved.inner_key_)].container = -1;
  saved.world.things[static_cast<std::size_t>(saved.inner_key_)].fixed = true;
  saved.Add(Fixture::At(kBag, 7, 8));
  const std::vector<Change> changes = SaveChanges(new_game.world, saved.world);
  struct Expected {
    Change::Kind kind;
    int before, after;
  };
  const Expected expected[] = {
      {Change::kMoved, new_game.pile_, saved.pile_},
      {Change::kMoved, new_game.coin_, saved.coin_},
      // Two keys alike are not told apart: the first in Dupre's hands is the
      // one he had, the second the one that moved.
      {Change::kMoved, new_game.ground_key_, saved.carried_key_},
      {Change::kAppeared, -1, static_cast<int>(saved.world.things.size()) - 1},
      {Change::kGone, new_game.inner_key_, -1},
  };
  ASSERT_EQ(changes.size(), std::size(expected));
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].kind, expected[i].kind) << i;
    EXPECT_EQ(changes[i].before, expected[i].before) << i;
    EXPECT_EQ(changes[i].after, expected[i].after) << i;
  }
  EXPECT_TRUE(SaveChanges(new_game.world, new_game.world).empty());
}

TEST(SaveIsOfThisGame, KnowsASaveByItsPeople) {
  Fixture game;
  struct Case {
    const char* what;
    void (*change)(WorldThings* saved);
    bool same;
  };
  const Case cases[] = {
      {"the same people", [](WorldThings*) {}, true},
      {"the Avatar renamed", [](WorldThings* w) { w->people[0].name = "Jo"; }, true},
      {"more people", [](WorldThings* w) { w->people.push_back(w->people[0]); }, true},
      {"no people", [](WorldThings* w) { w->people.clear(); }, true},
      {"fewer people", [](WorldThings* w) { w->people.pop_back(); }, false},
      {"another person", [](WorldThings* w) { w->people[1].name = "Shamino"; }, false},
  };
  game.world.people.push_back(game.world.people[0]);  // the Avatar, then Dupre
  for (const Case& c : cases) {
    WorldThings saved = game.world;
    c.change(&saved);
    EXPECT_EQ(SaveIsOfThisGame(game.world, saved), c.same) << c.what;
  }
}

TEST(LookupJson, NestsContentsAndTellsWhereALocksKeysAre) {
  Fixture f;
  const ThingsIndex index = BuildThingsIndex(f.world);
  const std::string tile = TileJson(f.world, index, 101, 100);
  const std::size_t chest = tile.find("\"name\":\"a chest\"");
  const std::size_t bag = tile.find("\"name\":\"a bag\"");
  const std::size_t key = tile.find("\"name\":\"a key\"");
  ASSERT_NE(key, std::string::npos) << tile;
  EXPECT_LT(chest, bag);
  EXPECT_LT(bag, key);
  EXPECT_EQ(tile.find("\"contents\":[{\"name\":\"a bag\""), tile.find("\"contents\"")) << tile;

  const std::string lock = ThingJson(f.world, index, f.chest_);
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
  const auto add_egg = [&](EggKind kind, int x, int y, void (*set)(Egg*)) {
    Egg egg;
    egg.kind = kind;
    egg.distance_tiles = 4;
    set(&egg);
    Thing thing = Fixture::At(kEggShape, x, y);
    thing.egg = static_cast<int>(f.world.eggs.size());
    f.world.eggs.push_back(egg);
    return f.Add(thing);
  };
  add_egg(EggKind::kPath, 900, 901, [](Egg* e) { e->path_number = 3; });
  const int to_path = add_egg(EggKind::kTeleport, 10, 11, [](Egg* e) { e->target_egg = 3; });
  const int to_tile = add_egg(EggKind::kTeleport, 12, 13, [](Egg* e) {
    e->target_x = 700;
    e->target_y = 701;
  });
  const int to_nowhere = add_egg(EggKind::kTeleport, 14, 15, [](Egg* e) { e->target_egg = 8; });
  const ThingsIndex index = BuildThingsIndex(f.world);
  struct Case {
    int egg;
    const char* target;
  };
  const Case cases[] = {{to_path, "\"egg_distance\":4,\"egg_target\":[900,901]"},
                        {to_tile, "\"egg_target\":[700,701]"},
                        {to_nowhere, "\"egg_target\":null"}};
  for (const Case& c : cases) {
    const std::string json = ThingJson(f.world, index, c.egg);
    EXPECT_NE(json.find(c.target), std::string::npos) << json;
  }
  EXPECT_NE(EggsJson(f.world).find("\"x\":10,\"y\":11,\"lift\":0,\"kind\":\"teleport\""),
            std::string::npos);
}

TEST(LookupJson, GivesTheSearchsHitsAPageAtATime) {
  Fixture f;
  const SearchResult keys = SearchThings(f.world, "#641");  // 3 hits
  struct Case {
    int first, count;
    std::size_t rows;
  };
  const Case cases[] = {{0, 2, 2},  {2, 100, 1}, {3, 1, 0},
                        {-5, 6, 1}, {1, 0, 0},   {2147483000, 2147483000, 0}};
  for (const Case& c : cases) {
    const std::string json = SearchHitsJson(f.world, keys, c.first, c.count);
    std::size_t rows = 0;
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
  for (int depth = 0; depth < kMostContentDepth + 5; ++depth) {
    Thing bag = Fixture::At(kBag, 101, 100);
    bag.container = holder;
    holder = f.Add(bag);
  }
  const std::string tile = TileJson(f.world, BuildThingsIndex(f.world), 101, 100);
  EXPECT_NE(tile.find("\"deeper\":true"), std::string::npos);
}

}  // namespace
