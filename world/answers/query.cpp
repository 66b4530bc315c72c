/*
 * Searches by scanning things, people or notes from start to end and returning the positions that
 * match, in ascending order. The three Find functions read the same query and divide it by its
 * kinds: FindThings runs when kinds is 0 or holds a bit besides people and notes, the other two
 * only when their own bit is set. A caller can therefore call all three with one query. Different
 * conditions must all hold, while the bits in kinds are alternatives.
 */
#include "world/answers/query.h"

#include <algorithm>
#include <cctype>

#include "world/names.h"
#include "world/world.h"

using base::WrapTile;

namespace world {

namespace {

std::string Lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
  // above 127 are where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A query with both a region and a circle has to satisfy both.
bool InPlace(const ThingQuery& query, int x, int y) {
  if (query.in_region) {
    // Measures from the region's corner and wraps, so a region may cross the world's edge:
    // region_x 10 with width 5 takes 10 to 14. There is no test against 0, so this relies on
    // WrapTile returning no negative offset.
    const int dx = WrapTile(x - query.region_x);
    const int dy = WrapTile(y - query.region_y);
    if (dx >= query.region_width || dy >= query.region_height)
      return false;
  }
  if (query.near) {
    const long dx = x - query.near_x, dy = y - query.near_y;
    // Squares are compared, so no root is needed and the rim counts: near_tiles 5 takes an offset
    // of 3, 4, since 9 + 16 is not above 25.
    if (dx * dx + dy * dy > static_cast<long>(query.near_tiles) * query.near_tiles)
      return false;
  }
  return true;
}

unsigned KindsOf(const WorldThings& world_things, const Thing& thing) {
  // A shape past the end of infos counts as class 0 instead of being read outside the table.
  const int shape_class =
      static_cast<std::size_t>(thing.shape) < world_things.infos.size()
          ? world_things.infos[static_cast<std::size_t>(thing.shape)].shape_class
          : 0;
  // Each thing gets one of these two bits and the others are added to it, so a key that is not
  // fixed answers to both "game" and "keys".
  unsigned kinds = thing.fixed ? kKindFixed : kKindGame;
  if (thing.egg >= 0)
    kinds |= kKindEggs;
  if (shape_class == kContainerShapeClass)
    kinds |= kKindContainers;
  if (shape_class == kQuantityShapeClass)
    kinds |= kKindQuantities;
  if (thing.is_key || thing.is_key_ring)
    kinds |= kKindKeys;
  if (thing.is_lock)
    kinds |= kKindLocks;
  if (thing.person >= 0)
    kinds |= kKindCarried;
  return kinds;
}

}  // namespace

bool TextHoldsWords(const std::string& text, const std::string& words) {
  const std::string lower = Lower(text);
  std::size_t start = 0;
  bool any = false;
  while (start < words.size()) {
    std::size_t end = words.find(' ', start);
    if (end == std::string::npos)
      end = words.size();
    // Two spaces in a row give an empty word, which is skipped.
    if (end > start) {
      any = true;
      // Words match anywhere, even inside others, and in any order: "art" is found in "party".
      if (lower.find(Lower(words.substr(start, end - start))) == std::string::npos)
        return false;
    }
    start = end + 1;
  }
  // False when words is empty or only spaces, which is why callers test for an empty query.text
  // first.
  return any;
}

unsigned ThingKindOf(const std::string& word) {
  static const std::pair<const char*, ThingKind> kWords[] = {
      {"eggs", kKindEggs},   {"containers", kKindContainers}, {"keys", kKindKeys},
      {"locks", kKindLocks}, {"quantities", kKindQuantities}, {"fixed", kKindFixed},
      {"game", kKindGame},   {"carried", kKindCarried},       {"npcs", kKindPeople},
      {"notes", kKindNotes}};
  // The comparison is exact, so "Eggs" gives 0.
  for (const auto& [name, kind] : kWords) {
    if (word == name)
      return kind;
  }
  return 0;
}

std::vector<int> FindThings(const WorldThings& world_things, const ThingQuery& query) {
  std::vector<int> found;
  // Only people or notes were asked for. Mixed with another bit they do no harm below, since
  // KindsOf never sets them.
  if (query.kinds != 0 && (query.kinds & ~(kKindPeople | kKindNotes)) == 0)
    return found;
  // Whether each shape's name matches, worked out once.
  std::vector<char> name_matches;
  const std::string wanted = Lower(query.name);
  // The answer depends on the shape alone, so it is kept per shape: -1 not asked yet, 0 no, 1 yes.
  // Without this, each thing would build and lower its names again.
  const auto matches_name = [&](int shape) {
    if (wanted.empty())
      return true;
    if (static_cast<std::size_t>(shape) >= name_matches.size())
      name_matches.resize(static_cast<std::size_t>(shape) + 1, -1);
    char& known = name_matches[static_cast<std::size_t>(shape)];
    if (known < 0) {
      // name_forms is read at the same index as shape_names, so the two must stay parallel.
      const bool named = static_cast<std::size_t>(shape) < world_things.shape_names.size() &&
                         !world_things.shape_names[static_cast<std::size_t>(shape)].empty();
      const NameForms forms = named ? world_things.name_forms[static_cast<std::size_t>(shape)]
                                    : NameForms{ShapeName(world_things, shape, 1), ""};
      known = Lower(forms.singular).find(wanted) != std::string::npos ||
              Lower(forms.plural).find(wanted) != std::string::npos;
    }
    return known == 1;
  };
  for (std::size_t i = 0; i < world_things.things.size(); ++i) {
    const Thing& thing = world_things.things[i];
    if ((query.shape >= 0 && thing.shape != query.shape) ||
        (query.frame >= 0 && thing.frame != query.frame) || !InPlace(query, thing.x, thing.y))
      continue;
    if (query.kinds != 0 && (KindsOf(world_things, thing) & query.kinds) == 0)
      continue;
    // Comes after the cheaper tests, so that texts are put together only for things that passed
    // them.
    if (!query.text.empty() && !TextHoldsWords(TextOfThing(world_things, i), query.text))
      continue;
    // A monster egg is found by what it makes as well: "wolf" finds the egg of three wolves.
    const Egg* egg =
        thing.egg >= 0 ? &world_things.eggs[static_cast<std::size_t>(thing.egg)] : nullptr;
    // Only the name looks at the monster; query.shape was compared with the egg's own shape above.
    const bool spawns = egg != nullptr && egg->kind == EggKind::kMonster &&
                        egg->monster_shape >= 0 && !wanted.empty() &&
                        matches_name(egg->monster_shape);
    if (matches_name(thing.shape) || spawns)
      found.push_back(static_cast<int>(i));
  }
  return found;
}

std::vector<int> FindPeople(const WorldThings& world_things, const ThingQuery& query) {
  std::vector<int> found;
  // Unlike in FindThings, kinds 0 finds nobody here. query.text plays no part for people.
  if ((query.kinds & kKindPeople) == 0)
    return found;
  const std::string wanted = Lower(query.name);
  for (std::size_t i = 0; i < world_things.people.size(); ++i) {
    const Person& person = world_things.people[i];
    if ((query.shape >= 0 && person.shape != query.shape) ||
        (query.frame >= 0 && person.frame != query.frame) || !InPlace(query, person.x, person.y))
      continue;
    if (wanted.empty() || Lower(PersonName(world_things, person)).find(wanted) != std::string::npos)
      found.push_back(static_cast<int>(i));
  }
  return found;
}

std::vector<int> FindNotes(const WorldThings& world_things, const ThingQuery& query) {
  std::vector<int> found;
  // A note has no shape, so a query for one rules out all notes.
  if ((query.kinds & kKindNotes) == 0 || query.shape >= 0)
    return found;
  const std::string wanted = Lower(query.name);
  for (std::size_t i = 0; i < world_things.notes.size(); ++i) {
    const NotebookNote& note = world_things.notes[i];
    // The name must appear as one piece while text is matched word by word: "red key" as a name
    // needs the words side by side, as text it finds them apart.
    if (!InPlace(query, note.x, note.y) ||
        (!wanted.empty() && Lower(note.text).find(wanted) == std::string::npos) ||
        (!query.text.empty() && !TextHoldsWords(note.text, query.text)))
      continue;
    found.push_back(static_cast<int>(i));
  }
  return found;
}

}  // namespace world
