/*
 * Gathers the objects, people, monsters, schedules and key ring read from the game's files into
 * one WorldThings, and words what was gathered as short English descriptions. Things, people and
 * eggs refer to one another by index into its vectors, so the adding functions append and do not
 * reorder. Order matters: people must be in before their schedules, and things before the key
 * ring, which looks up the locks already filed by quality. The describing functions below change
 * nothing and follow those indices from a thing to its holders, carrier, keys or locks.
 */
#include "world/things.h"

#include <algorithm>

#include "world/names.h"
#include "world/readers.h"

using base::SuperchunkOrigin;

namespace world {

namespace {

// Files the thing under the keys or locks of its quality when it is one.
void NoteKeyOrLock(WorldThings* world_things, int index) {
  Thing& thing = world_things->things[static_cast<std::size_t>(index)];
  const ShapeInfo& info = InfoOf(*world_things, thing.shape);
  // A key may have quality 0, but a door or container of quality 0 is no lock. A thing is never
  // both key and lock.
  thing.is_key = thing.shape == kKeyShape && thing.quality >= 0;
  thing.is_lock =
      !thing.is_key && thing.quality > 0 && (info.door || info.shape_class == kContainerShapeClass);
  // The lists are indexed by one byte, so the mask keeps the index within 0 to 255.
  const std::size_t quality = static_cast<std::size_t>(thing.quality & 0xFF);
  if (thing.is_key)
    world_things->keys_by_quality[quality].push_back(index);
  if (thing.is_lock)
    world_things->locks_by_quality[quality].push_back(index);
}

// Appends a list of objects read from one file: on the ground of superchunk
// (tiles relative to it), or held by person (-1: none).
void AddObjects(const std::vector<GameObject>& objects, int superchunk, int person,
                WorldThings* world_things) {
  // A container is given as a position in its own list. Each object appends exactly one thing, so
  // adding first makes it a world index: with 500 things present, container 2 becomes thing 502.
  const int first = static_cast<int>(world_things->things.size());
  int origin_x = 0, origin_y = 0;
  SuperchunkOrigin(superchunk, &origin_x, &origin_y);
  for (const GameObject& object : objects) {
    Thing thing;
    thing.shape = object.shape;
    thing.frame = object.frame;
    const QualityMeaning meaning = MeaningOfQuality(object, world_things->infos);
    thing.quality = meaning.quality;
    thing.counted = meaning.quantity > 0;
    // A thing without a count stands for one, so its name is worded in the singular.
    thing.quantity = thing.counted ? meaning.quantity : 1;
    thing.okay_to_take = meaning.okay_to_take;
    thing.invisible = meaning.invisible;
    thing.quality_byte = object.quality & 0xFF;
    thing.lift = object.lift;
    thing.person = person;
    if (object.container >= 0) {
      thing.container = first + object.container;
      // The holder must stand earlier in the list than what it holds, because its place, depth and
      // outermost holder are copied from the finished thing. The reference is used only before the
      // push_back below, which may move the vector's storage.
      const Thing& holder = world_things->things[static_cast<std::size_t>(thing.container)];
      // For a ring in a bag in a chest, the bag names the chest as outermost, and the ring takes
      // that over from the bag. HeldBy can then jump to the chest without walking the chain.
      thing.outermost = holder.outermost >= 0 ? holder.outermost : thing.container;
      thing.depth = holder.depth + 1;
      // The object's own coordinates are kept apart as its place inside the holder; its world
      // position is the holder's, and so, through any nesting, that of the ground object or the
      // carrier.
      thing.place_x = object.x;
      thing.place_y = object.y;
      thing.x = holder.x;
      thing.y = holder.y;
      thing.lift = holder.lift;
    } else if (person >= 0) {
      // The carrier must already be in people; AddPersonList sees to that.
      const Person& carrier = world_things->people[static_cast<std::size_t>(person)];
      thing.place_x = object.x;
      thing.place_y = object.y;
      thing.x = carrier.x;
      thing.y = carrier.y;
      thing.lift = carrier.lift;
    } else {
      thing.x = origin_x + object.x;
      thing.y = origin_y + object.y;
    }
    if (InfoOf(*world_things, object.shape).shape_class == kHiddenShapeClass) {
      // Taken before the push, so it is the index the new egg gets.
      thing.egg = static_cast<int>(world_things->eggs.size());
      world_things->eggs.push_back(DecodeEgg(object));
    }
    world_things->things.push_back(thing);
    // Runs after the push, since it files the thing by its index and sets its flags in place.
    NoteKeyOrLock(world_things, static_cast<int>(world_things->things.size()) - 1);
  }
}

void AddPersonList(std::vector<Person> read, WorldThings* world_things) {
  for (Person& person : read) {
    const int index = static_cast<int>(world_things->people.size());
    // Taken out before the person is moved into people. From then on the inventory exists only as
    // things, found through carried.
    std::vector<GameObject> inventory = std::move(person.inventory);
    person.inventory.clear();
    world_things->people.push_back(std::move(person));
    // Schedules and carried grow with people, one element each, so one index serves all three. The
    // schedule stays empty until AddSchedules fills it.
    world_things->schedules.emplace_back();
    world_things->carried.emplace_back();
    const int first = static_cast<int>(world_things->things.size());
    // The superchunk is not used for carried things, whose position comes from the person.
    AddObjects(inventory, 0, index, world_things);
    for (int t = first; t < static_cast<int>(world_things->things.size()); ++t) {
      // Only what the person holds directly is listed; the contents of a carried bag are reached
      // through the bag.
      if (world_things->things[static_cast<std::size_t>(t)].container < 0)
        world_things->carried.back().push_back(t);
    }
  }
}

}  // namespace

const ShapeInfo& InfoOf(const WorldThings& world_things, int shape) {
  // Static, so the reference returned for a shape number out of range stays valid after the call.
  static const ShapeInfo kDefault;
  return shape >= 0 && static_cast<std::size_t>(shape) < world_things.infos.size()
             ? world_things.infos[static_cast<std::size_t>(shape)]
             : kDefault;
}

bool AddShapeNames(const std::uint8_t* bytes, std::size_t size_bytes, WorldThings* world_things,
                   std::string* error) {
  const std::size_t activities =
      IsSerpentIsle(world_things->game) ? kSerpentIsleActivityNames : kUltima7ActivityNames;
  if (!ReadShapeNames(bytes, size_bytes, &world_things->shape_names, error) ||
      !ReadTexts(bytes, size_bytes, activities, kMostActivityNames, &world_things->activity_names,
                 error))
    return false;
  // Rebuilt to run parallel to shape_names; ShapeName checks an index against one and uses it on
  // both.
  world_things->name_forms.clear();
  for (const std::string& name : world_things->shape_names)
    world_things->name_forms.push_back(NameFormsOf(name));
  return true;
}

bool AddFixedThings(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                    WorldThings* world_things, std::string* error) {
  std::vector<WorldObject> objects;
  if (!ReadFixedObjects(bytes, size_bytes, superchunk, world_things->infos, &objects, error))
    return false;
  for (const WorldObject& object : objects) {
    Thing thing;
    thing.shape = object.shape;
    thing.frame = object.frame;
    thing.lift = object.lift;
    thing.x = object.tx;
    thing.y = object.ty;
    thing.fixed = true;
    // Fixed things carry no quality and are not passed to NoteKeyOrLock, so a fixed door is
    // neither filed as a lock nor given a state by DoorState.
    thing.quality = -1;
    world_things->things.push_back(thing);
  }
  return true;
}

bool AddGameThings(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                   WorldThings* world_things, std::string* error) {
  std::vector<GameObject> objects;
  if (!ReadGameObjectFile(bytes, size_bytes, world_things->infos, &objects, error))
    return false;
  // Reached only when the whole file was read, so a failed read adds no things.
  AddObjects(objects, superchunk, -1, world_things);
  return true;
}

bool AddPeople(const std::uint8_t* bytes, std::size_t size_bytes, bool new_game,
               WorldThings* world_things, std::string* error) {
  std::vector<Person> read;
  if (!ReadPeopleFile(bytes, size_bytes, new_game, world_things->infos, &read, error,
                      IsSerpentIsle(world_things->game)))
    return false;
  // Appends to the people already there; indices given out earlier stay good.
  AddPersonList(std::move(read), world_things);
  return true;
}

bool AddMonsters(const std::uint8_t* bytes, std::size_t size_bytes, WorldThings* world_things,
                 std::string* error) {
  std::vector<Person> read;
  if (!ReadMonstersFile(bytes, size_bytes, world_things->infos, &read, error,
                        IsSerpentIsle(world_things->game)))
    return false;
  AddPersonList(std::move(read), world_things);
  return true;
}

bool AddSchedules(const std::uint8_t* bytes, std::size_t size_bytes, WorldThings* world_things,
                  std::string* error) {
  std::vector<std::vector<ScheduleEntry>> by_number;
  if (!ReadScheduleFile(bytes, size_bytes, &by_number, error))
    return false;
  // Matched by the person's own number, not by position in people: the person numbered 12 gets
  // list 12 wherever they stand. A negative number, which HeldBy words as a monster, or one past
  // the file's lists leaves the schedule as it was.
  for (std::size_t p = 0; p < world_things->people.size(); ++p) {
    const int number = world_things->people[p].number;
    if (number >= 0 && static_cast<std::size_t>(number) < by_number.size())
      world_things->schedules[p] = by_number[static_cast<std::size_t>(number)];
  }
  return true;
}

void AddKeyRing(const std::uint8_t* bytes, std::size_t size_bytes, WorldThings* world_things) {
  // Marked by value: a file of any size makes at most 65,536 keys.
  std::vector<bool> on_ring(1u << 16);
  // Reads 16-bit values, low byte first: 0x2C 0x01 is quality 300. A single byte left at the end
  // is ignored.
  for (std::size_t at = 0; at + 2 <= size_bytes; at += 2)
    on_ring[static_cast<std::size_t>(bytes[at] | bytes[at + 1] << 8)] = true;
  std::vector<int> ring;
  // Walking the marks in order leaves the ring ascending and without duplicates; the binary search
  // in KeysAndLocks depends on that order.
  for (std::size_t quality = 0; quality < on_ring.size(); ++quality) {
    if (on_ring[quality])
      ring.push_back(static_cast<int>(quality));
  }
  world_things->key_ring = ring;
  world_things->key_ring_locks.clear();
  world_things->key_rings.clear();
  for (const int quality : ring) {
    // Locks are filed by one byte, so a key of quality 256 or more finds none here, though it
    // still counts among the ring's keys.
    if (quality < 256) {
      const std::vector<int>& locks =
          world_things->locks_by_quality[static_cast<std::size_t>(quality)];
      world_things->key_ring_locks.insert(world_things->key_ring_locks.end(), locks.begin(),
                                          locks.end());
    }
  }
  // The locks were gathered quality by quality; sorting puts them in the order of their thing
  // indices.
  std::sort(world_things->key_ring_locks.begin(), world_things->key_ring_locks.end());
  // Only in Serpent Isle are things of the ring's shape looked for. Otherwise key_rings stays
  // empty, which tells KeysAndLocks to mention the ring in words.
  if (!IsSerpentIsle(world_things->game))
    return;
  for (std::size_t t = 0; t < world_things->things.size(); ++t) {
    Thing& thing = world_things->things[t];
    if (thing.shape != kKeyRingShape || thing.fixed)
      continue;
    thing.is_key_ring = true;
    world_things->key_rings.push_back(static_cast<int>(t));
    // Each lock of a key on the ring is opened by the ring too.
    for (const int quality : ring) {
      if (quality < 256)
        world_things->keys_by_quality[static_cast<std::size_t>(quality)].push_back(
            static_cast<int>(t));
    }
  }
}

// The game's own name comes first; where it is absent or empty, the built-in table of
// schedules.cpp answers, or "activity N".
std::string ActivityName(const WorldThings& world_things, int activity) {
  if (activity < 0)
    return "";  // none: the player leads them
  if (activity >= 0 && static_cast<std::size_t>(activity) < world_things.activity_names.size() &&
      !world_things.activity_names[static_cast<std::size_t>(activity)].empty())
    return world_things.activity_names[static_cast<std::size_t>(activity)];
  return ActivityName(activity);
}

std::string DoorState(const WorldThings& world_things, const Thing& thing) {
  if (thing.fixed || !InfoOf(world_things, thing.shape).door)
    return "";
  static const char* const kStates[] = {"shut", "open", "locked", "magically locked"};
  // The state repeats every four frames: frame 6 is "locked", as 6 % 4 is 2. Reflection adds 32, a
  // multiple of 4, and so does not change the state.
  return kStates[thing.frame % 4];
}

std::vector<std::string> QualityFlags(const Thing& thing) {
  std::vector<std::string> flags;
  if (thing.okay_to_take)
    flags.push_back("okay to take");
  if (thing.invisible)
    flags.push_back("invisible");
  return flags;
}

std::string ShapeName(const WorldThings& world_things, int shape, int quantity) {
  // A shape out of range or with an empty name is told by its number, so the result is never blank
  // for want of a name.
  if (shape < 0 || static_cast<std::size_t>(shape) >= world_things.name_forms.size() ||
      world_things.shape_names[static_cast<std::size_t>(shape)].empty())
    return "shape " + std::to_string(shape);
  return WordedName(world_things.name_forms[static_cast<std::size_t>(shape)], quantity);
}

std::string ThingName(const WorldThings& world_things, const Thing& thing) {
  return ShapeName(world_things, thing.shape, thing.quantity);
}

std::string PersonName(const WorldThings& world_things, const Person& person) {
  return person.name.empty() ? ShapeName(world_things, person.shape, 1) : person.name;
}

// Words the chain of holders from the inside out, then the carrier or the world position. Empty
// for a thing that lies on the ground in nothing, in which case KeysAndLocks writes the position
// itself.
std::string HeldBy(const WorldThings& world_things, const Thing& thing) {
  std::string held;
  const Thing* at = &thing;
  for (int told = 0; at->container >= 0; ++told) {
    // Past the limit the walk jumps to the outermost holder, which is still named. If the limit
    // were 2, a thing at depth 5 would name two holders, reach one at depth 3, say "in 2 more" and
    // then name the last. At depth 1 a single holder is left, so it is named as usual.
    if (told == kMostHoldersTold && at->depth > 1) {
      held += ", in " + std::to_string(at->depth - 1) + " more";
      at = &world_things.things[static_cast<std::size_t>(at->outermost)];
    } else {
      at = &world_things.things[static_cast<std::size_t>(at->container)];
    }
    held += (held.empty() ? "in " : ", in ") + ThingName(world_things, *at);
  }
  if (thing.person >= 0) {
    const Person& person = world_things.people[static_cast<std::size_t>(thing.person)];
    if (!held.empty())
      held += ", ";
    held += "carried by " + PersonName(world_things, person);
    // The sign of the number tells people from monsters, who share the one list.
    held += person.number >= 0 ? " (person " + std::to_string(person.number) + ")" : " (a monster)";
  } else if (!held.empty()) {
    // The loop has left at on the outermost holder, whose position the contents share.
    held += " at " + std::to_string(at->x) + "," + std::to_string(at->y);
  }
  return held;
}

// The index must be one of people's, as it is not checked here.
std::string CarriedBy(const WorldThings& world_things, std::size_t person) {
  std::string text;
  for (const int index : world_things.carried[person])
    text += (text.empty() ? "" : ", ") +
            ThingName(world_things, world_things.things[static_cast<std::size_t>(index)]);
  return text;
}

namespace {

// How far above or below an egg the party may be to set it off, where the
// games differ or a player would not guess it.
std::string EggHeight(const WorldThings& world_things, const Egg& egg) {
  constexpr int kPartyNear = 1, kAvatarNear = 2, kCachedIn = 0;
  const bool serpent_isle = IsSerpentIsle(world_things.game);
  // Comes before the general test, which would return nothing for this criterion.
  if (egg.criteria == kCachedIn && egg.kind == EggKind::kMonster && serpent_isle)
    return ", only from its own storey (from another it is spent unhatched)";
  // The heights below are told for the two nearness criteria alone; the others add no words.
  if (egg.criteria != kPartyNear && egg.criteria != kAvatarNear)
    return "";
  switch (egg.kind) {
    case EggKind::kTeleport:
    case EggKind::kIntermap:
      return ", on its own lift";
    case EggKind::kJukebox:
    case EggKind::kSoundEffect:
    case EggKind::kVoice:
      return ", at any height";
    case EggKind::kMissile:
      return ", 4 lifts up or down";
    default:
      return serpent_isle ? ", at any height" : ", 1 lift up or down";
  }
}

}  // namespace

// Builds the kind and what it does first, then the conditions common to all kinds but kNone:
// criterion, distance, height, probability and flags.
std::string EggSummary(const WorldThings& world_things, const Egg& egg) {
  std::string text = EggKindName(egg.kind);
  const auto tile = [](int x, int y, int lift) {
    return std::to_string(x) + "," + std::to_string(y) + " lift " + std::to_string(lift);
  };
  switch (egg.kind) {
    case EggKind::kMonster:
      // The count is an upper limit, hence "at most" unless it is 1; it also decides the wording
      // of the monster's name.
      text += ": " + ShapeName(world_things, egg.monster_shape, egg.monster_count) +
              (egg.monster_count == 1 ? "" : " at most") + " (shape " +
              std::to_string(egg.monster_shape) + ", frame " + std::to_string(egg.monster_frame) +
              ")";
      break;
    case EggKind::kTeleport:
    case EggKind::kIntermap:
      // A path egg, when given, takes precedence over the tile. The map is added to either.
      text += egg.target_egg >= 0 ? ": to path egg " + std::to_string(egg.target_egg)
                                  : ": to " + tile(egg.target_x, egg.target_y, egg.target_lift);
      if (egg.target_map >= 0)
        text += " of map " + std::to_string(egg.target_map);
      break;
    case EggKind::kUsecode:
      text += ": function " +
              (egg.function_name.empty() ? std::to_string(egg.function) : egg.function_name);
      break;
    case EggKind::kPath:
      text += " " + std::to_string(egg.path_number);
      break;
    case EggKind::kNone:
      // Returns at once, so an egg of no kind gets its name without conditions.
      return text;
    case EggKind::kJukebox:
      // The low byte is the music and bit 8 the repeat: 0x0105 reads "music 5, repeated".
      text += ": music " + std::to_string(egg.data1 & 0xFF) +
              ((egg.data1 >> 8) & 1 ? ", repeated" : "");
      break;
    case EggKind::kSoundEffect:
      text += ": sound " + std::to_string(egg.data1 & 0xFF);
      break;
    case EggKind::kVoice:
      text += ": speech " + std::to_string(egg.data1 & 0xFF);
      break;
    case EggKind::kMissile:
      // Here data1 is a whole shape number, while data2 is split: 0x0A03 reads "towards 3 every
      // 10".
      text += ": " + ShapeName(world_things, egg.data1, 1) + " (shape " +
              std::to_string(egg.data1) + ") towards " + std::to_string(egg.data2 & 0xFF) +
              " every " + std::to_string(egg.data2 >> 8);
      break;
    case EggKind::kWeather:
      // One word again holds two bytes: 0x1E02 reads "weather 2 for 30 minutes".
      text += ": weather " + std::to_string(egg.data1 & 0xFF) + " for " +
              std::to_string(egg.data1 >> 8) + " minutes";
      break;
    case EggKind::kButton:
      text += ": sets off the eggs within " + std::to_string(egg.data1 & 0xFF) + " tiles";
      break;
  }
  text += std::string(", ") + EggCriteriaName(egg.criteria) + ", within " +
          std::to_string(egg.distance_tiles) + " tiles" + EggHeight(world_things, egg) + ", " +
          std::to_string(egg.probability) + "%";
  if (egg.once)
    text += ", once";
  if (egg.night_only)
    text += ", night only";
  if (egg.auto_reset)
    text += ", auto-reset";
  return text;
}

// Returns a reference into world_things, or to a static empty list, so nothing is copied; adding
// things or reading the key ring again may change what it shows.
const std::vector<int>& MatchingKeysOrLocks(const WorldThings& world_things, const Thing& thing) {
  static const std::vector<int> kNone;
  const std::size_t quality = static_cast<std::size_t>(thing.quality & 0xFF);
  // A ring opens locks of many qualities, so its own gathered list is used instead of the list for
  // its quality.
  if (thing.is_key_ring)
    return world_things.key_ring_locks;
  if (thing.is_key)
    return world_things.locks_by_quality[quality];
  if (thing.is_lock)
    return world_things.keys_by_quality[quality];
  return kNone;
}

std::string KeysAndLocks(const WorldThings& world_things, const Thing& thing) {
  const std::string door = DoorState(world_things, thing);
  // Any other thing has at most a door's state to tell, such as "open".
  if (!thing.is_key && !thing.is_lock && !thing.is_key_ring)
    return door;
  const std::vector<int>& matching = MatchingKeysOrLocks(world_things, thing);
  std::string text = door.empty() ? "" : door + ", ";
  if (thing.is_key_ring) {
    text += "holds " + std::to_string(world_things.key_ring.size()) + " key" +
            (world_things.key_ring.size() == 1 ? "" : "s") + ", ";
  }
  text += thing.is_lock ? "needs " : "opens ";
  // Its key is on the ring, and no ring is among the things to name.
  const bool ringed =
      thing.is_lock && world_things.key_rings.empty() &&
      std::binary_search(world_things.key_ring.begin(), world_things.key_ring.end(), thing.quality);
  // A lock whose only key is on the ring has no matching things, yet must not be reported as
  // having no key.
  if (matching.empty() && !ringed)
    return text + (thing.is_lock ? "a key that is nowhere in the world" : "no lock in the world");
  for (std::size_t i = 0; i < matching.size() && i < kMostLinksTold; ++i) {
    const Thing& other = world_things.things[static_cast<std::size_t>(matching[i])];
    const std::string held = HeldBy(world_things, other);
    text += (i > 0 ? "; " : "") + ThingName(world_things, other) + " " +
            (held.empty() ? "at " + std::to_string(other.x) + "," + std::to_string(other.y) : held);
  }
  // With 3 more matches than the limit, the list ends in "; and 3 more".
  if (matching.size() > kMostLinksTold)
    text += "; and " + std::to_string(matching.size() - kMostLinksTold) + " more";
  if (ringed)
    text += std::string(matching.empty() ? "" : "; ") + "a key on the key ring";
  return text;
}

}  // namespace world
