/*
 * Builds each answer by appending text to one string. Things pass through AppendTree and
 * AppendList, which call each other to walk into containers, bounded in breadth by kMostListed and
 * in depth by kMostContentDepth; the tile, thing, person and held answers stand on that pair.
 * Search, egg, text and change answers are flat arrays written in one loop. The "index" values
 * written are positions in the vectors of WorldThings, so a caller can hand them back only with
 * the same world. Objects made elsewhere are extended by taking off their last brace, which works
 * only while those writers end with it.
 */
#include "world/answers/answers_json.h"

#include <algorithm>

#include "world/answers/things_json.h"
#include "world/names.h"

namespace world {

namespace {

std::string Number(int n) {
  return std::to_string(n);
}

// An object of world/answers/things_json.h, its closing brace taken off so that
// fields can follow.
void OpenThing(const WorldThings& world_things, int i, std::string* out) {
  // AppendThingJson ends its object with '}', and that one character is dropped here. The caller
  // owes the closing brace once its own fields are written.
  AppendThingJson(world_things, world_things.things[static_cast<std::size_t>(i)], out);
  out->pop_back();
  *out += ",\"index\":" + Number(i);
}

// Declared ahead because AppendList calls it for each entry and it calls back through
// AppendListField.
void AppendTree(const WorldThings& world_things, const ThingsIndex& index, int i, int depth,
                std::string* out);

// The window of list from first, as a JSON array.
void AppendList(const WorldThings& world_things, const ThingsIndex& index,
                const std::vector<int>& list, int depth, std::string* out, std::size_t first = 0) {
  *out += '[';
  // With 250 entries, first 200 ends at 250 and first 100 at 200. A first past the end never
  // enters the loop, and the answer is an empty array.
  const std::size_t end = std::min(list.size(), first + kMostListed);
  for (std::size_t n = first; n < end; ++n) {
    // Measured from first, not 0: a later window also begins its array without a comma.
    if (n > first)
      *out += ',';
    AppendTree(world_things, index, list[n], depth, out);
  }
  *out += ']';
}

// A list's field: its first window, and its count when it holds more.
void AppendListField(const WorldThings& world_things, const ThingsIndex& index, const char* name,
                     const std::vector<int>& list, int depth, std::string* out) {
  *out += std::string(",\"") + name + "\":";
  AppendList(world_things, index, list, depth, out);
  // A list of 100 gets no count and one of 101 does, so a missing count tells the reader that the
  // array is complete.
  if (list.size() > static_cast<std::size_t>(kMostListed))
    *out += std::string(",\"") + name + "_count\":" + Number(static_cast<int>(list.size()));
}

// Writes thing i as a whole object with its contents nested inside. depth counts the levels above
// it, and the recursion ends at a thing that holds nothing or at the depth limit, however the
// contents nest.
void AppendTree(const WorldThings& world_things, const ThingsIndex& index, int i, int depth,
                std::string* out) {
  OpenThing(world_things, i, out);
  const std::vector<int>& inside = index.contents[static_cast<std::size_t>(i)];
  if (!inside.empty()) {
    // Depths 0 to 31 list their contents; at 32 only the flag is written, so the reader knows that
    // something was left out.
    if (depth >= kMostContentDepth) {
      *out += ",\"deeper\":true";
    } else {
      AppendListField(world_things, index, "contents", inside, depth + 1, out);
    }
  }
  *out += '}';
}

// The thing of the path egg numbered number, or -1.
int PathEgg(const WorldThings& world_things, int number) {
  // Scans in the order of things, so if two path eggs share a number the first one wins.
  for (std::size_t i = 0; i < world_things.things.size(); ++i) {
    const Thing& thing = world_things.things[i];
    if (thing.egg >= 0) {
      const Egg& egg = world_things.eggs[static_cast<std::size_t>(thing.egg)];
      if (egg.kind == EggKind::kPath && egg.path_number == number)
        return static_cast<int>(i);
    }
  }
  return -1;
}

// Where an egg sends the party on this map, "null" when nowhere known.
std::string EggTarget(const WorldThings& world_things, const Egg& egg) {
  // The result is finished JSON, an array or null, and goes into the output without quotes.
  if (egg.kind != EggKind::kTeleport)
    return "null";
  // A target egg takes precedence over the coordinates: if no path egg has its number the answer
  // is null, even when target_x and target_y are set.
  if (egg.target_egg >= 0) {
    const int path = PathEgg(world_things, egg.target_egg);
    if (path < 0)
      return "null";
    const Thing& to = world_things.things[static_cast<std::size_t>(path)];
    return "[" + Number(to.x) + "," + Number(to.y) + "]";
  }
  if (egg.target_x < 0 || egg.target_y < 0)
    return "null";
  return "[" + Number(egg.target_x) + "," + Number(egg.target_y) + "]";
}

// A negative index stands for a side of a change that does not exist and gives null, so
// ChangesJson can pass before and after as they are.
std::string PlaceJson(const WorldThings& world_things, int i) {
  if (i < 0)
    return "null";
  const Thing& thing = world_things.things[static_cast<std::size_t>(i)];
  return "{\"name\":" + JsonString(ThingName(world_things, thing)) + ",\"x\":" + Number(thing.x) +
         ",\"y\":" + Number(thing.y) + ",\"lift\":" + Number(thing.lift) +
         ",\"held_by\":" + JsonString(HeldBy(world_things, thing)) + "}";
}

}  // namespace

std::string TileJson(const WorldThings& world_things, const ThingsIndex& index, int x, int y) {
  std::string out = "{\"x\":" + Number(x) + ",\"y\":" + Number(y) + ",\"people\":[";
  const std::vector<int> people = PeopleAtTile(world_things, x, y);
  // People are cut at the same limit as things, but by hand, since they are written by PersonJson
  // and not as trees.
  const std::size_t told = std::min(people.size(), static_cast<std::size_t>(kMostListed));
  for (std::size_t n = 0; n < told; ++n) {
    if (n > 0)
      out += ',';
    // Hour -1 makes AppendPersonJson leave out "at_hour".
    out += PersonJson(world_things, index, people[n], -1);
  }
  out += "]";
  if (people.size() > told)
    out += ",\"people_count\":" + Number(static_cast<int>(people.size()));
  // AppendListField writes its own leading comma, so it has to follow a field that is already
  // complete.
  AppendListField(world_things, index, "things", ThingsAtTile(world_things, index, x, y), 0, &out);
  return out + "}";
}

std::string ThingJson(const WorldThings& world_things, const ThingsIndex& index, int i) {
  std::string out;
  AppendTree(world_things, index, i, 0, &out);
  // Takes off the brace that AppendTree wrote so that links and egg fields join the same object;
  // the return puts it back.
  out.pop_back();
  const Thing& thing = world_things.things[static_cast<std::size_t>(i)];
  // A key, lock or ring gets "links" even when nothing matches, which tells it apart from a thing
  // that can have none.
  if (thing.is_key || thing.is_lock || thing.is_key_ring) {
    out += ",\"links\":[";
    // The whole list is told here, while "opens" or "needs" from AppendThingJson stops at
    // kMostLinksListed.
    const std::vector<int>& links = MatchingKeysOrLocks(world_things, thing);
    for (std::size_t n = 0; n < links.size(); ++n) {
      const Thing& other = world_things.things[static_cast<std::size_t>(links[n])];
      if (n > 0)
        out += ',';
      out += "{\"index\":" + Number(links[n]) +
             ",\"name\":" + JsonString(ThingName(world_things, other)) +
             ",\"x\":" + Number(other.x) + ",\"y\":" + Number(other.y) +
             ",\"held_by\":" + JsonString(HeldBy(world_things, other)) + "}";
    }
    out += ']';
  }
  if (thing.egg >= 0) {
    const Egg& egg = world_things.eggs[static_cast<std::size_t>(thing.egg)];
    out += ",\"egg_distance\":" + Number(egg.distance_tiles) +
           ",\"egg_target\":" + EggTarget(world_things, egg);
  }
  return out + "}";
}

std::string PersonJson(const WorldThings& world_things, const ThingsIndex& index, int person,
                       int hour) {
  std::string out;
  AppendPersonJson(world_things, static_cast<std::size_t>(person), hour, &out);
  out.pop_back();
  out += ",\"index\":" + Number(person);
  // AppendPersonJson has already written "carries" as bare numbers; this adds the things
  // themselves as trees from index.carried.
  AppendListField(world_things, index, "inventory", index.carried[static_cast<std::size_t>(person)],
                  0, &out);
  return out + "}";
}

std::string HeldJson(const WorldThings& world_things, const ThingsIndex& index, bool is_person,
                     int holder, int first) {
  const auto& lists = is_person ? index.carried : index.contents;
  // The sign of first is tested before it is cast to an unsigned type, where -1 would become a
  // huge offset. A holder out of range answers like one that holds nothing.
  if (holder < 0 || static_cast<std::size_t>(holder) >= lists.size() || first < 0)
    return "[]";
  std::string out;
  // Starts at depth 1 because these things already lie one level inside their holder, so the depth
  // limit falls where it does in the holder's own tree.
  AppendList(world_things, index, lists[static_cast<std::size_t>(holder)], 1, &out,
             static_cast<std::size_t>(first));
  return out;
}

std::string SearchGroupsJson(const SearchResult& result) {
  // -1 remains for a group that no hit names.
  std::vector<int> first(result.groups.size(), -1);
  // Walks from the last hit to the first so that the earliest one is written last and stays: hits
  // of groups 0, 1, 0 give first = {0, 1}. Testing before the decrement lets the unsigned counter
  // stop at 0 without wrapping.
  for (std::size_t h = result.hits.size(); h-- > 0;)
    first[static_cast<std::size_t>(result.hits[h].group)] = static_cast<int>(h);
  std::string out = "{\"groups\":[";
  for (std::size_t g = 0; g < result.groups.size(); ++g) {
    const SearchGroup& group = result.groups[g];
    if (g > 0)
      out += ',';
    out += "{\"name\":" + JsonString(group.name) + ",\"hits\":" + Number(group.hits) +
           ",\"quantity\":" + Number(group.quantity) + ",\"first\":" + Number(first[g]) + "}";
  }
  // total counts hits, not the quantities of the groups.
  return out + "],\"total\":" + Number(static_cast<int>(result.hits.size())) + "}";
}

std::string SearchHitsJson(const WorldThings& world_things, const SearchResult& result, int first,
                           int count) {
  std::string out = "[";
  const long long total = static_cast<long long>(result.hits.size());
  // The sum is made in long long because first + count can exceed an int. A window past the last
  // hit is cut to the total.
  const long long end = std::min(total, static_cast<long long>(first) + count);
  // A negative first starts at 0 but still counts its end from first: -5 with count 10 gives hits
  // 0 to 4.
  for (long long h = first < 0 ? 0 : first; h < end; ++h) {
    const SearchHit& hit = result.hits[static_cast<std::size_t>(h)];
    if (out.size() > 1)
      out += ',';
    std::string name, held;
    int x = 0, y = 0;
    HitTile(world_things, hit, &x, &y);
    // hit.index points into notes, people or things depending on these flags. The kind number
    // below tests them in the same order, so that it names the vector the index belongs to.
    if (hit.is_note) {
      const NotebookNote& note = world_things.notes[static_cast<std::size_t>(hit.index)];
      name = NoteCsvCells(note)[0];
      held = note.text;
    } else if (hit.is_person) {
      name = PersonName(world_things, world_things.people[static_cast<std::size_t>(hit.index)]);
    } else {
      const Thing& thing = world_things.things[static_cast<std::size_t>(hit.index)];
      name = ThingName(world_things, thing);
      held = HeldBy(world_things, thing);
    }
    out += "[" +
           std::string(hit.is_note     ? "2"
                       : hit.is_person ? "1"
                                       : "0") +
           "," + Number(hit.index) + "," + Number(hit.group) + "," + Number(x) + "," + Number(y) +
           "," + JsonString(name) + "," + JsonString(held) + "]";
  }
  return out + "]";
}

std::string PeopleAtHourJson(const WorldThings& world_things, int hour) {
  std::string out = "[";
  // p is the position in people, so the index written can be passed to PersonJson. Place, lift and
  // frame come from the hour's place, while shape and dead come from the person.
  EachPersonDrawn(world_things, hour, [&](std::size_t p, const PersonPlace& place) {
    const Person& person = world_things.people[p];
    if (out.size() > 1)
      out += ',';
    out += "{\"index\":" + Number(static_cast<int>(p)) +
           ",\"name\":" + JsonString(PersonName(world_things, person)) +
           ",\"shape\":" + Number(person.shape) + ",\"frame\":" + Number(place.frame) +
           ",\"x\":" + Number(place.x) + ",\"y\":" + Number(place.y) +
           ",\"lift\":" + Number(place.lift) + ",\"activity\":" +
           JsonString(place.activity == kNoActivity ? ""
                                                    : ActivityName(world_things, place.activity)) +
           ",\"scheduled\":" + (place.scheduled ? "true" : "false") +
           ",\"dead\":" + (person.dead ? "true" : "false") + "}";
  });
  return out + "]";
}

std::string EggsJson(const WorldThings& world_things) {
  std::string out = "[";
  for (std::size_t i = 0; i < world_things.things.size(); ++i) {
    const Thing& thing = world_things.things[i];
    // A negative container and person together mean that the thing lies on the ground; eggs held
    // by something are skipped.
    if (thing.egg < 0 || thing.container >= 0 || thing.person >= 0)
      continue;
    const Egg& egg = world_things.eggs[static_cast<std::size_t>(thing.egg)];
    if (out.size() > 1)
      out += ',';
    out += "{\"index\":" + Number(static_cast<int>(i)) + ",\"x\":" + Number(thing.x) +
           ",\"y\":" + Number(thing.y) + ",\"lift\":" + Number(thing.lift) +
           ",\"kind\":" + JsonString(EggKindName(egg.kind)) +
           ",\"distance\":" + Number(egg.distance_tiles) +
           ",\"summary\":" + JsonString(EggSummary(world_things, egg)) +
           ",\"target\":" + EggTarget(world_things, egg) + "}";
  }
  return out + "]";
}

std::string TextMarksJson(const WorldThings& world_things) {
  std::string out = "[";
  // Counts marks written, not things looked at, so things without text do not use up the limit.
  std::size_t marks = 0;
  for (std::size_t i = 0; i < world_things.things.size() && marks < kMostTextMarks; ++i) {
    const Thing& thing = world_things.things[i];
    const UsecodeTextRun* run = TextsOf(world_things, i);
    // Having a run is not enough: front() below needs at least one text in it.
    if (run == nullptr || run->texts.empty() || thing.container >= 0 || thing.person >= 0)
      continue;
    const UsecodeText& first = run->texts.front();
    if (out.size() > 1)
      out += ',';
    out += "{\"index\":" + Number(static_cast<int>(i)) + ",\"x\":" + Number(thing.x) +
           ",\"y\":" + Number(thing.y) + ",\"name\":" + JsonString(ThingName(world_things, thing)) +
           ",\"kind\":" + JsonString(TextKindName(first)) +
           ",\"text\":" + JsonString(TextOfThing(world_things, i)) + "}";
    ++marks;
  }
  return out + "]";
}

std::string ChangesJson(const WorldThings& new_game, const WorldThings& saved,
                        const std::vector<Change>& changes) {
  // Indexed by change.kind, so the order must follow the values of that enumeration; a new kind
  // needs its word at the same position.
  static const char* const kNames[] = {"moved",    "split",   "merged",    "given", "taken",
                                       "put down", "changed", "recounted", "gone",  "new"};
  std::string out = "[";
  for (const Change& change : changes) {
    // A gone thing has no index in the save, so its name, shape and index come from the new game;
    // for the others they come from the save.
    const bool gone = change.after < 0;
    const Thing& thing = gone ? new_game.things[static_cast<std::size_t>(change.before)]
                              : saved.things[static_cast<std::size_t>(change.after)];
    if (out.size() > 1)
      out += ',';
    // A split's parts are the save's piles, a merge's the new game's.
    const WorldThings& parts_world = change.kind == Change::kSplit ? saved : new_game;
    std::string parts = "[";
    // The parts are indices into parts_world, and looking them up in the other world would
    // describe different things.
    for (const int p : change.parts)
      parts += (parts.size() > 1 ? "," : "") + PlaceJson(parts_world, p);
    out += std::string("{\"change\":\"") + kNames[change.kind] +
           "\",\"name\":" + JsonString(ThingName(gone ? new_game : saved, thing)) +
           ",\"shape\":" + Number(thing.shape) + ",\"from\":" + PlaceJson(new_game, change.before) +
           ",\"to\":" + PlaceJson(saved, change.after) + ",\"parts\":" + parts + "]" +
           ",\"index\":" + Number(gone ? change.before : change.after) +
           ",\"words\":" + JsonString(ChangeWords(new_game, saved, change)) + "}";
  }
  return out + "]";
}

}  // namespace world
