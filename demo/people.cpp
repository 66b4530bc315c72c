#include "demo/people.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>

#include "demo/models.h"
#include "demo/objects.h"
#include "demo/texts.h"
#include "demo/world.h"
#include "world/eggs.h"
#include "world/ireg.h"
#include "world/things.h"
#include "world/world.h"
#include "world/writers/people_writers.h"
#include "world/writers/save_writers.h"

using base::kChunkTiles;
using base::kSuperchunkChunks;
using base::kSuperchunkTiles;
using world::EggKind;
using world::GameObjectFileBytes;
using world::GameObjectRecord;
using world::GameWorld;
using world::kContainerShapeClass;
using world::kQuantityShapeClass;
using world::kWorldSuperchunks;
using world::NamesFileBytes;
using world::ObjectShapeRecord;
using world::PeopleFileBytes;
using world::PersonRecord;
using world::ScheduleEntry;
using world::ScheduleFileBytes;
using world::ShapeInfo;
using world::SuperchunkFileName;

namespace demo {

namespace {

constexpr int kPatrol = 29, kTendShop = 7, kEat = 5, kSleep = 14, kLoiter = 11, kWait = 15;
constexpr int kActivities = 32;  // named in TEXT.FLX
constexpr int kChestLock = 20;   // town k's shop chest: kChestLock + 2k; its door: one more
constexpr int kCoinPile = 40;
// Stored tiles that pictures without the game's objects show, and how far
// from them a town's square may be to be in them.
constexpr std::pair<int, int> kPicturedTiles[] = {{0, 0}, {611, 1803}};
constexpr int kPicturedTownTiles = 160;

// The length of this list caps how many towns get people. kGuards is indexed by the same town
// number, so it must be at least as long.
const char* const kShopkeepers[] = {"Marta", "Ilse", "Brenna", "Odile",
                                    "Sanne", "Tove", "Wenna",  "Aldis"};
const char* const kGuards[] = {"Garrick", "Tomas", "Ulf", "Bram", "Edric", "Jory", "Hakon", "Piet"};

// TEXT.FLX: what the game calls each shape ("" for none, as for the ground),
// and after the game's other texts its activities' names, where the game
// keeps them; Serpent Isle's longer list of items stands where Ultima VII
// names its activities.
std::vector<std::string> ShapeNames(bool serpent_isle) {
  const std::size_t activities =
      serpent_isle ? world::kSerpentIsleActivityNames : world::kUltima7ActivityNames;
  std::vector<std::string> names(std::max<std::size_t>(SHAPE_PLAQUE + 1, activities + kActivities));
  if (serpent_isle) {
    for (std::size_t n = world::kUltima7ActivityNames; n < activities; ++n)
      names[n] = "a/trinket//s";
  }
  for (int a = 0; a < kActivities; ++a) {
    std::string name = world::ActivityName(a);
    name[0] = static_cast<char>(name[0] - 'a' + 'A');  // the game's own words, capitalised
    names[activities + static_cast<std::size_t>(a)] = name;
  }
  const std::pair<int, const char*> named[] = {{SHAPE_OAK, "an/oak//s"},
                                               {SHAPE_FIR, "a/fir//s"},
                                               {SHAPE_BIRCH, "a/birch//es"},
                                               {SHAPE_BUSH, "a/bush//es"},
                                               {SHAPE_STONES, "some/stones//"},
                                               {SHAPE_BOULDER, "a/boulder//s"},
                                               {SHAPE_REEDS, "reeds"},
                                               {SHAPE_DEAD_TREE, "a/dead tree//s"},
                                               {SHAPE_WELL, "a/well//s"},
                                               {SHAPE_LAMP_POST, "a/lamp post//s"},
                                               {SHAPE_WALL, "a/wall//s"},
                                               {SHAPE_WINDOW, "a/window//s"},
                                               {SHAPE_DOOR, "a/door//s"},
                                               {SHAPE_TABLE, "a/table//s"},
                                               {SHAPE_CHAIR, "a/chair//s"},
                                               {SHAPE_BED, "a/bed//s"},
                                               {SHAPE_CHEST, "a/chest//s"},
                                               {SHAPE_BARREL, "a/barrel//s"},
                                               {SHAPE_CUPBOARD, "a/cupboard//s"},
                                               {SHAPE_TABLEWARE, "a/dish//es"},
                                               {SHAPE_COINS, "a/gold coin//s"},
                                               {SHAPE_EGG, "an/egg//s"},
                                               {SHAPE_MAN, "a/m/an/en"},
                                               {SHAPE_WOMAN, "a/wom/an/en"},
                                               {SHAPE_GUARD, "a/guard//s"},
                                               {SHAPE_BAG, "a/bag//s"},
                                               {SHAPE_GEM, "a/gem//s"},
                                               {SHAPE_WOLF, "a/wol/f/ves"},
                                               {SHAPE_KEY_RING, "a/key ring//s"},
                                               {SHAPE_KEY, "a/key//s"}};
  for (const auto& [shape, name] : named)
    names[static_cast<std::size_t>(shape)] = name;
  for (const auto& [shape, name] : TextShapeNames())
    names[static_cast<std::size_t>(shape)] = name;
  // The ground as a player names it; a tile where two meet by both.
  const char* const grounds[GROUND_COUNT] = {"deep water", "water",        "sand",  "swamp",
                                             "grass",      "forest floor", "hills", "rock",
                                             "snow",       "road",         "paving"};
  for (int g = 0; g < GROUND_COUNT; ++g) {
    names[static_cast<std::size_t>(g)] = grounds[g];
    for (int upper = g + 1; upper < GROUND_COUNT; ++upper)
      names[static_cast<std::size_t>(TransitionShape(g, upper))] =
          std::string(grounds[g]) + " and " + grounds[upper];
  }
  names[SHAPE_FLOOR] = "floor boards";
  for (int shape = SHAPE_MOUNTAIN; shape < SHAPE_MOUNTAIN_END; ++shape)
    names[static_cast<std::size_t>(shape)] = "mountain";
  for (int shape = SHAPE_ROOF_6X5; shape <= SHAPE_ROOF_8X7; ++shape)
    names[static_cast<std::size_t>(shape)] = "a/roof//s";
  return names;  // the pool of light has none: it is told as "shape 190"
}

// Measures along one axis by the shorter way round the wrapping world: tiles 5 and kTiles - 5
// differ by kTiles - 10, so the result is 10.
int WrappedDistance(int a, int b) {
  const int d = std::abs(Wrap(a) - Wrap(b));
  return std::min(d, kTiles - d);
}

// A tile of a house in its unturned frame: lx along the ridge, ly across.
int HouseX(const House& house, int lx, int ly) {
  // Turning swaps the axes without mirroring, so the house's origin stays the same corner: local
  // (3, 2) is (x + 3, y + 2) unturned and (x + 2, y + 3) turned.
  return house.x + (house.turned ? ly : lx);
}
int HouseY(const House& house, int lx, int ly) {
  return house.y + (house.turned ? lx : ly);
}

// The bytes of an egg's body from byte 4 on.
std::string EggTail(EggKind kind, int criteria, int distance, int probability, int data1, int data2,
                    int data3 = -1, bool once = false, bool night = false) {
  // The kind takes bits 0 to 3, the criteria start at bit 4, night is bit 7, once is bit 8 and the
  // distance starts at bit 10. Criteria 1, distance 6 and once give 0x1910 plus the kind. Kinds
  // above 15, criteria above 7 or distances above 63 would spill into other fields or out of the
  // 16 bits.
  const int type = static_cast<int>(kind) | criteria << 4 | (night ? 1 << 7 : 0) |
                   (once ? 1 << 8 : 0) | distance << 10;
  // Eight bytes, with each 16-bit value low byte first. Building the string from a list of
  // characters keeps the zero bytes, which a C string would end at.
  std::string tail = {static_cast<char>(type & 0xFF),  static_cast<char>(type >> 8),
                      static_cast<char>(probability),  static_cast<char>(data1 & 0xFF),
                      static_cast<char>(data1 >> 8),   '\0',
                      static_cast<char>(data2 & 0xFF), static_cast<char>(data2 >> 8)};
  // A data3 of -1 means that the field is absent, while 0 still adds its two bytes and makes the
  // tail ten bytes long.
  if (data3 >= 0) {
    tail += static_cast<char>(data3 & 0xFF);
    tail += static_cast<char>(data3 >> 8);
  }
  return tail;
}

// For a thing inside a container, x and y are its place there. For one laid in the world they can
// be left out, since PutGame overwrites them.
GameObjectRecord Thing(int shape, int frame, int quality, int x = 0, int y = 0) {
  GameObjectRecord record;
  record.x = x;
  record.y = y;
  record.shape = shape;
  record.frame = frame;
  record.quality = quality;
  return record;
}

class PeopleMaker {
 public:
  PeopleMaker(int shift_column, int shift_row, GameWorld* world)
      : shift_column_(shift_column), shift_row_(shift_row), world_(world) {}

  // The stored world tile of a tile of the world as made.
  std::pair<int, int> Tile(int tx, int ty) const {
    int superchunk, x, y;
    StoredPlace(tx, ty, shift_column_, shift_row_, &superchunk, &x, &y);
    // Superchunks are numbered row by row: number kWorldSuperchunks + 2 lies in column 2 of row 1.
    // The place within it is then added to that corner.
    return {superchunk % kWorldSuperchunks * kSuperchunkTiles + x,
            superchunk / kWorldSuperchunks * kSuperchunkTiles + y};
  }

  // Puts record at tile (tx, ty) of the world as made.
  void PutGame(int tx, int ty, GameObjectRecord record) {
    // The record is a copy, and its x and y are replaced by the place within the superchunk.
    // Adding to the list may move its records, so pointers from FindGame into the same superchunk
    // must not be used afterwards.
    int superchunk;
    StoredPlace(tx, ty, shift_column_, shift_row_, &superchunk, &record.x, &record.y);
    world_->game_objects[static_cast<std::size_t>(superchunk)].push_back(std::move(record));
  }

  // The game object of shape at tile (tx, ty), or null.
  GameObjectRecord* FindGame(int tx, int ty, int shape) {
    // Returns the first match in list order and does not look inside containers. The pointer leads
    // into the world's own list, so changes made through it are kept, but only until that list
    // grows or shrinks.
    int superchunk, x, y;
    StoredPlace(tx, ty, shift_column_, shift_row_, &superchunk, &x, &y);
    for (GameObjectRecord& record : world_->game_objects[static_cast<std::size_t>(superchunk)]) {
      if (record.x == x && record.y == y && record.shape == shape)
        return &record;
    }
    return nullptr;
  }

  // Takes the fixed door at (tx, ty) into the game's objects with a lock.
  void LockDoor(int tx, int ty, int quality) {
    int superchunk, x, y;
    StoredPlace(tx, ty, shift_column_, shift_row_, &superchunk, &x, &y);
    auto& fixed = world_->fixed_objects[static_cast<std::size_t>(superchunk)];
    const int chunk = y / kChunkTiles * kSuperchunkChunks + x / kChunkTiles;
    for (auto it = fixed.begin(); it != fixed.end(); ++it) {
      if (it->chunk == chunk && it->tx == x % kChunkTiles && it->ty == y % kChunkTiles &&
          it->shape == SHAPE_DOOR) {
        GameObjectRecord door =
            Thing(SHAPE_DOOR, it->frame / kDoorStates * kDoorStates + kDoorLocked, quality);
        fixed.erase(it);
        PutGame(tx, ty, door);
        return;
      }
    }
  }

 private:
  int shift_column_, shift_row_;
  GameWorld* world_;
};

// Eggs of every kind along the first town's square; the four path eggs at
// its corners are the guard's rounds.
void LayEggs(const Town& t, const std::pair<int, int>& elsewhere, PeopleMaker* maker) {
  const int s = t.size_tiles;
  // Unlike the town's own tiles, elsewhere is already a stored world tile, so it is split here
  // directly instead of through the maker.
  const int superchunk =
      elsewhere.second / kSuperchunkTiles * kWorldSuperchunks + elsewhere.first / kSuperchunkTiles;
  // y goes in the high byte and x in the low byte, both counted from the superchunk's corner.
  const int place = (elsewhere.second % kSuperchunkTiles) << 8 | elsewhere.first % kSuperchunkTiles;
  const int party_near = 1, avatar_footpad = 4, external = 7;
  struct Laid {
    std::string tail;
    std::string text;
  };
  // The -1 before a flag leaves data3 out, as the flags come after it in the argument list. Only
  // the usecode egg carries a text.
  const Laid eggs[] = {
      {EggTail(EggKind::kMonster, party_near, 6, 60, 3 << 2 | 1, SHAPE_WOLF, -1, true), ""},
      {EggTail(EggKind::kJukebox, party_near, 10, 100, 12, 0), ""},
      {EggTail(EggKind::kSoundEffect, avatar_footpad, 0, 100, 5, 0), ""},
      {EggTail(EggKind::kVoice, party_near, 3, 100, 3, 0, -1, false, true), ""},
      {EggTail(EggKind::kUsecode, party_near, 4, 100, 0, 0x640, -1, true), "welcome_to_town"},
      {EggTail(EggKind::kMissile, party_near, 8, 50, SHAPE_STONES, 0x0402), ""},
      {EggTail(EggKind::kTeleport, avatar_footpad, 0, 100, superchunk << 8 | 255, place, 0), ""},
      {EggTail(EggKind::kTeleport, avatar_footpad, 0, 100, 3, 0), ""},
      {EggTail(EggKind::kWeather, party_near, 12, 25, 30 << 8 | 2, 0), ""},
      {EggTail(EggKind::kButton, external, 0, 100, 5, 0), ""},
      {EggTail(EggKind::kIntermap, avatar_footpad, 0, 100, superchunk << 8 | 1, place, 0), ""},
  };
  int k = 0;
  for (const Laid& laid : eggs) {
    GameObjectRecord egg = Thing(SHAPE_EGG, 0, 0);
    egg.tail = laid.tail;
    egg.text = laid.text;
    // The first six eggs lie in a row three tiles below the top edge, the other five in a row near
    // the bottom: k = 7 lands at (x + 4, y + s - 4). The rows reach x + 8, so the square must be
    // at least nine tiles wide.
    maker->PutGame(t.x + 3 + k % 6, t.y + (k < 6 ? 3 : s - 4), egg);
    ++k;
  }
  // Clockwise from the north-west corner. The order matters, as the path eggs take their numbers 1
  // to 4 from it.
  const std::pair<int, int> corners[] = {
      {t.x, t.y}, {t.x + s - 1, t.y}, {t.x + s - 1, t.y + s - 1}, {t.x, t.y + s - 1}};
  for (int n = 0; n < 4; ++n) {
    GameObjectRecord path = Thing(SHAPE_EGG, 0, 0);
    path.tail = EggTail(EggKind::kPath, external, 0, 0, n + 1, 0);
    maker->PutGame(corners[n].first, corners[n].second, path);
  }
}

// Those the game keeps off their day, by the first town's square (each
// with a day of loitering there, save the one not in the world).
void AddOthers(const Town& t, const std::function<std::pair<int, int>(int, int)>& tile,
               bool serpent_isle, std::vector<PersonRecord>* people,
               std::vector<std::vector<ScheduleEntry>>* days) {
  const auto person = [&](const char* name, int shape, int dx, int dy) {
    PersonRecord record;
    record.name = name;
    record.shape = shape;
    std::tie(record.x, record.y) = tile(t.x + dx, t.y + dy);
    record.activity = kLoiter;
    const auto centre = tile(t.CentreX(), t.CentreY());
    days->push_back({{0, kLoiter, centre.first, centre.second, 0, 0x7F},
                     {6, kLoiter, centre.first + 1, centre.second, 0, 0x7F}});
    return record;
  };
  PersonRecord companion = person("Rowan", SHAPE_MAN, 2, 1);
  companion.in_party = true;
  companion.petra = serpent_isle;
  people->push_back(companion);
  PersonRecord dead = person("Old Tam", SHAPE_MAN, 5, 1);
  dead.strength = 30;
  dead.health = -20;  // below a third of his strength: dead, even in a new game
  dead.dead = true;
  people->push_back(dead);
  PersonRecord gone = person("Nobody", SHAPE_MAN, 6, 1);
  gone.unused = true;
  days->back().clear();
  people->push_back(gone);
  PersonRecord waiting = person("Hild", SHAPE_WOMAN, 7, 1);
  waiting.activity = kWait;
  people->push_back(waiting);
  PersonRecord seer = person("Seer", SHAPE_WOMAN, 8, 1);
  seer.polymorphed = serpent_isle;
  days->back()[1].activity = world::kSpecialActivity;  // the evening runs by a script
  people->push_back(seer);
}

// The people's and their things' shapes, names and classes, and the
// IDENTITY that says which game it is.
void AddPeopleShapes(bool serpent_isle, GameWorld* world) {
  world->static_files.emplace_back("TEXT.FLX", NamesFileBytes(ShapeNames(serpent_isle)));
  const std::string identity = std::string(serpent_isle ? "SERPENT ISLE" : "ULTIMA7") + "\r\n\x1a";
  world->initgame_files.emplace_back("IDENTITY", identity);
  world->gamedat_files.emplace_back("IDENTITY", identity);
  if (world->shape_info.size() < SHAPE_KEY + 1)
    world->shape_info.resize(SHAPE_KEY + 1);
  ShapeInfo person;
  person.shape_class = 13;  // a person
  person.height_lifts = 4;
  for (int shape : {SHAPE_MAN, SHAPE_WOMAN, SHAPE_GUARD})
    world->shape_info[shape] = person;
  world->shape_info[SHAPE_WOLF] = person;
  world->shape_info[SHAPE_WOLF].shape_class = 12;  // a monster
  world->shape_info[SHAPE_BAG].shape_class = kContainerShapeClass;
  world->shape_info[SHAPE_GEM].shape_class = kQuantityShapeClass;
  world->shape_info[SHAPE_KEY].shape_class = 2;  // a thing with a quality
  if (world->shapes.size() < SHAPE_KEY + 1)
    world->shapes.resize(SHAPE_KEY + 1);
  for (int shape : {SHAPE_MAN, SHAPE_WOMAN, SHAPE_GUARD})
    world->shapes[shape] = ObjectShapeRecord({demo::Person(shape)});
  world->shapes[SHAPE_WOLF] = ObjectShapeRecord({demo::Wolf()});
  world->shapes[SHAPE_BAG] = ObjectShapeRecord({demo::Bag()});
  world->shapes[SHAPE_GEM] = ObjectShapeRecord({demo::Gem()});
  world->shapes[SHAPE_KEY] = ObjectShapeRecord({demo::Key()});
  world->shapes[SHAPE_KEY_RING] = ObjectShapeRecord({demo::Key()});
}

// The houses of each town, nearest the square first.
std::vector<std::vector<const House*>> HousesByTown(const std::vector<Town>& towns,
                                                    const std::vector<House>& houses) {
  std::vector<std::vector<const House*>> by_town(towns.size());
  for (const House& house : houses) {
    std::size_t nearest = 0;
    int best = kTiles;
    for (std::size_t k = 0; k < towns.size(); ++k) {
      const int d = std::max(WrappedDistance(house.x, towns[k].CentreX()),
                             WrappedDistance(house.y, towns[k].CentreY()));
      if (d < best)
        best = d, nearest = k;
    }
    by_town[nearest].push_back(&house);
  }
  return by_town;
}

// Town k's locks and treasure: the shop's chest, locked, with a bag of gems
// among its things; its key is the shopkeeper's. Another house's door is
// locked, its key in a third house's chest; coins on the square.
void FurnishTown(const Town& t, std::size_t k, const std::vector<const House*>& houses,
                 PeopleMaker* maker) {
  const House& shop = *houses[0];
  const House& home = *houses[1];
  const House& other = *houses[2];
  const int chest_lock = kChestLock + 2 * static_cast<int>(k);
  const int door_lock = chest_lock + 1;
  const int l = shop.long_tiles, s = shop.short_tiles;
  if (GameObjectRecord* chest =
          maker->FindGame(HouseX(shop, l - 2, s - 2), HouseY(shop, l - 2, s - 2), SHAPE_CHEST)) {
    chest->quality = chest_lock;
    chest->body_bytes = 12;
    GameObjectRecord bag = Thing(SHAPE_BAG, 0, 0, 4, 6);
    bag.body_bytes = 12;
    bag.contents = {Thing(SHAPE_GEM, 0, 7, 2, 3), Thing(SHAPE_COINS, 0, 12, 5, 2)};
    chest->contents.push_back(bag);
  }
  // The towns that pictures show without the game's objects (the one the
  // view opens on, by the world's corner, and the web map's) keep their
  // doors fixed, so that the pictures show their houses whole.
  const auto centre = maker->Tile(t.CentreX(), t.CentreY());
  const bool pictured = std::any_of(
      std::begin(kPicturedTiles), std::end(kPicturedTiles), [&](const std::pair<int, int>& at) {
        return WrappedDistance(centre.first, at.first) < kPicturedTownTiles &&
               WrappedDistance(centre.second, at.second) < kPicturedTownTiles;
      });
  const int hl = home.long_tiles, hs = home.short_tiles;
  if (!pictured)
    maker->LockDoor(HouseX(home, hl - 3, hs - 1), HouseY(home, hl - 3, hs - 1), door_lock);
  const int ol = other.long_tiles, os = other.short_tiles;
  if (GameObjectRecord* chest = maker->FindGame(HouseX(other, ol - 2, os - 2),
                                                HouseY(other, ol - 2, os - 2), SHAPE_CHEST)) {
    chest->body_bytes = 12;
    chest->contents.push_back(Thing(SHAPE_KEY, 0, door_lock, 7, 3));
  }
  maker->PutGame(t.x + 4, t.y + 2, Thing(SHAPE_COINS, 0, kCoinPile));
}

// Town k's shopkeeper and guard, with their days.
void AddTownPeople(const Town& t, std::size_t k, const House& shop, bool serpent_isle,
                   const PeopleMaker& maker, std::vector<PersonRecord>* people,
                   std::vector<std::vector<ScheduleEntry>>* days) {
  const int chest_lock = kChestLock + 2 * static_cast<int>(k);
  // The shopkeeper: at the counter (the shop's table) by day, at supper at
  // six, in bed from nine.
  PersonRecord keeper;
  keeper.name = kShopkeepers[k];
  keeper.shape = SHAPE_WOMAN;
  const auto counter = maker.Tile(HouseX(shop, 3, 2), HouseY(shop, 3, 2));
  const auto bed = maker.Tile(HouseX(shop, 1, 2), HouseY(shop, 1, 2));
  std::tie(keeper.x, keeper.y) = bed;
  keeper.activity = kSleep;
  keeper.asleep = true;
  // Five coins, okay to take: the quality's bit 7 beside their count.
  keeper.inventory = {Thing(SHAPE_KEY, 0, chest_lock, 1, 1), Thing(SHAPE_COINS, 0, 0x80 | 5, 3, 1)};
  days->push_back({{2, kTendShop, counter.first, counter.second, 0, 0x7F},
                   {6, kEat, counter.first - 1, counter.second, 0, 0x7F},
                   {7, kSleep, bed.first, bed.second, 0, 0x7F}});
  people->push_back(keeper);

  // The guard: round the square all day, from its north-west corner at
  // midnight and its south-east corner from noon.
  PersonRecord guard;
  guard.name = kGuards[k];
  guard.shape = SHAPE_GUARD;
  const auto north_west = maker.Tile(t.x, t.y);
  const auto south_east = maker.Tile(t.x + t.size_tiles - 1, t.y + t.size_tiles - 1);
  std::tie(guard.x, guard.y) = north_west;
  guard.activity = kPatrol;
  guard.zombie = serpent_isle && k == 0;
  days->push_back({{0, kPatrol, north_west.first, north_west.second, 0, 0x7F},
                   {4, kPatrol, south_east.first, south_east.second, 0, 0x7F}});
  people->push_back(guard);
}

// The saved game's objects: the first square's coins partly spent and
// moved, the bag of gems moved from the shop's chest to the home's.
void AddSavedObjects(const Town& first, const std::vector<const House*>& first_houses,
                     PeopleMaker* maker, GameWorld* world) {
  std::vector<std::vector<GameObjectRecord>> saved = world->game_objects;
  std::swap(saved, world->game_objects);
  if (first_houses.size() >= 3) {
    const House& shop = *first_houses[0];
    const House& other = *first_houses[2];
    GameObjectRecord* coins = maker->FindGame(first.x + 4, first.y + 2, SHAPE_COINS);
    GameObjectRecord* from =
        maker->FindGame(HouseX(shop, shop.long_tiles - 2, shop.short_tiles - 2),
                        HouseY(shop, shop.long_tiles - 2, shop.short_tiles - 2), SHAPE_CHEST);
    GameObjectRecord* to =
        maker->FindGame(HouseX(other, other.long_tiles - 2, other.short_tiles - 2),
                        HouseY(other, other.long_tiles - 2, other.short_tiles - 2), SHAPE_CHEST);
    if (coins != nullptr && from != nullptr && to != nullptr && !from->contents.empty()) {
      to->contents.push_back(from->contents.back());
      from->contents.pop_back();
      GameObjectRecord moved = *coins;
      moved.quality = kCoinPile - 6;
      *coins = Thing(SHAPE_COINS, 0, 6, coins->x, coins->y);
      maker->PutGame(first.x + 7, first.y + 2, moved);  // last: it may move the records
    }
  }
  std::swap(saved, world->game_objects);
  for (std::size_t s = 0; s < saved.size(); ++s) {
    world->gamedat_files.emplace_back(SuperchunkFileName("U7IREG", static_cast<int>(s)),
                                      GameObjectFileBytes(saved[s]));
  }
}

// The saved game's people: the shop's key now the Avatar's, the shopkeeper
// at her counter at nine in the morning; in Serpent Isle a key ring. Answers
// the people as saved.
std::vector<PersonRecord> AddSavedPeople(std::size_t town_people, bool serpent_isle,
                                         std::vector<PersonRecord> people,
                                         const std::vector<std::vector<ScheduleEntry>>& days,
                                         GameWorld* world) {
  if (town_people > 1) {
    people[0].inventory.push_back(people[1].inventory.front());
    people[1].inventory.erase(people[1].inventory.begin());
    people[1].x = days[1][0].x;
    people[1].y = days[1][0].y;
    people[1].activity = kTendShop;
    people[1].asleep = false;
    people[1].met = serpent_isle;
  }
  // Serpent Isle's saves keep a key ring: its key opens the second town's shop chest.
  if (serpent_isle && town_people > 3) {
    people[0].inventory.push_back(Thing(SHAPE_KEY_RING, 0, 0, 5, 5));
    const int ring_key = kChestLock + 2;
    world->gamedat_files.emplace_back("KEYRING.DAT",
                                      std::string{static_cast<char>(ring_key), '\0'});
  }
  world->gamedat_files.emplace_back("NPC.DAT", PeopleFileBytes(people, true, true));
  world->gamedat_files.emplace_back("SCHEDULE.DAT", ScheduleFileBytes(days, true));
  return people;
}

// The saved game's clock, at twenty past nine in the morning of its third
// day, and the Avatar's notebook: notes at the square's coins, at the shop
// and where the Avatar began, one the game wrote for a flag. Answers the clock.
world::GameClock AddSavedClockAndNotes(const Town& first,
                                       const std::vector<const House*>& first_houses,
                                       const PeopleMaker& maker, GameWorld* world) {
  world::GameClock clock;
  clock.day = 2;
  clock.hour = 9;
  clock.minute = 20;
  const auto avatar = maker.Tile(first.CentreX() + 2, first.CentreY() + 1);
  world->gamedat_files.emplace_back(
      "GAMEWIN.DAT", world::GameClockFileBytes(clock, avatar.first - 10, avatar.second - 8));
  const auto coins = maker.Tile(first.x + 4, first.y + 2);
  std::vector<world::NotebookNote> notes;
  // A note written at day, hour:minute at a tile; flag -1 for the player's own.
  auto write = [&notes](int day, int hour, int minute, std::pair<int, int> tile, int flag,
                        const char* text) {
    world::NotebookNote note;
    note.day = day;
    note.hour = hour;
    note.minute = minute;
    note.x = tile.first;
    note.y = tile.second;
    note.flag = flag;
    note.text = text;
    notes.push_back(note);
  };
  write(0, 6, 0, avatar, 3, "Arrived in town at dawn.");
  write(1, 17, 45, coins, -1,
        "40 gold coins on the square: took 34 & left 6 \"for luck\". <Don't tell Marta>");
  if (!first_houses.empty()) {
    const House& shop = *first_houses[0];
    write(2, 9, 5, maker.Tile(HouseX(shop, 3, 2), HouseY(shop, 3, 2)), -1,
          "Marta's shop opens at nine. Her key opens the chest at the back.");
  }
  world->gamedat_files.emplace_back("NOTEBOOK.XML", world::NotebookFileBytes(notes));
  return clock;
}

// What Exult's save says of itself: saved once, at 18:30:15 on 24 December
// 2026 by the saving machine's clock, at the game's time, by the party.
void AddSaveInfo(const world::GameClock& clock, const std::vector<PersonRecord>& people,
                 GameWorld* world) {
  world::SavedAt saved_at;
  saved_at.year = 2026;
  saved_at.month = 12;
  saved_at.day = 24;
  saved_at.hour = 18;
  saved_at.minute = 30;
  saved_at.second = 15;
  std::vector<PersonRecord> party;
  std::copy_if(people.begin(), people.end(), std::back_inserter(party),
               [](const PersonRecord& person) { return person.in_party; });
  world->exult_save_files.emplace_back("SAVEINFO.DAT",
                                       world::SaveInfoFileBytes(saved_at, clock, 1, party));
}

}  // namespace

void AddPeople(const std::vector<Town>& towns, const std::vector<House>& houses, int shift_column,
               int shift_row, world::Game game, GameWorld* world) {
  const bool serpent_isle = world::IsSerpentIsle(game);
  PeopleMaker maker(shift_column, shift_row, world);
  AddPeopleShapes(serpent_isle, world);

  std::vector<PersonRecord> people(1);
  std::vector<std::vector<ScheduleEntry>> days(1);
  const auto tile = [&](int tx, int ty) { return maker.Tile(tx, ty); };
  const Town& first = towns.front();
  {
    PersonRecord& avatar = people[0];
    avatar.name = "Avatar";
    avatar.shape = SHAPE_MAN;
    std::tie(avatar.x, avatar.y) = tile(first.CentreX() + 2, first.CentreY() + 1);
    avatar.in_party = true;
  }
  const std::size_t town_count = std::min(towns.size(), std::size(kShopkeepers));
  const std::vector<std::vector<const House*>> by_town = HousesByTown(towns, houses);
  for (std::size_t k = 0; k < town_count; ++k) {
    if (by_town[k].size() < 3)
      continue;
    FurnishTown(towns[k], k, by_town[k], &maker);
    AddTownPeople(towns[k], k, *by_town[k][0], serpent_isle, maker, &people, &days);
  }
  const std::size_t town_people = people.size();
  AddOthers(first, tile, serpent_isle, &people, &days);
  LayEggs(first, tile(towns.back().CentreX(), towns.back().CentreY()), &maker);
  world->initgame_files.emplace_back("NPC.DAT", PeopleFileBytes(people, false));
  // Ultima VII keeps the people's days in STATIC, Serpent Isle in INITGAME.DAT.
  (serpent_isle ? world->initgame_files : world->static_files)
      .emplace_back("SCHEDULE.DAT", ScheduleFileBytes(days, false));

  AddSavedObjects(first, by_town[0], &maker, world);
  const std::vector<PersonRecord> saved =
      AddSavedPeople(town_people, serpent_isle, std::move(people), days, world);
  AddSaveInfo(AddSavedClockAndNotes(first, by_town[0], maker, world), saved, world);
}

}  // namespace demo
