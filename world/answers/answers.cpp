#include "world/answers/answers.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>
#include <unordered_map>

#include "world/answers/query.h"
#include "world/names.h"
#include "world/world.h"

namespace world {

namespace {

// Whether the footprint of shape:frame standing at (at_x, at_y), its
// south-east corner, covers (x, y). The readers swap the footprint of frames
// from 32 on, which are drawn reflected; so is it here.
bool Covers(const WorldThings& world, int shape, int frame, int at_x, int at_y, int x, int y) {
  const ShapeInfo& info = InfoOf(world, shape);
  const bool reflected = frame >= kReflectedFrame;
  const int across = reflected ? info.y_tiles : info.x_tiles;
  const int down = reflected ? info.x_tiles : info.y_tiles;
  return x <= at_x && x > at_x - across && y <= at_y && y > at_y - down;
}

// A whole number of at most 5 digits, the whole of text; -1 otherwise.
int SmallNumber(const std::string& text) {
  if (text.empty() || text.size() > 5)
    return -1;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// What a thing is and where, to the last detail: equal in a new game and a
// save when the thing did not change.
using ExactKey = std::tuple<int, int, int, int, int, int, int, int, int>;

ExactKey ExactKeyOf(const WorldThings& world, const Thing& thing) {
  const int holder =
      thing.container >= 0 ? world.things[static_cast<std::size_t>(thing.container)].shape : -1;
  const int person =
      thing.person >= 0 ? world.people[static_cast<std::size_t>(thing.person)].number : -2;
  return {thing.shape, thing.frame, thing.quality, thing.quantity, thing.x,
          thing.y,     thing.lift,  holder,        person};
}

}  // namespace

std::string CsvCell(const std::string& text) {
  std::string cell = text;
  if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@'))
    cell.insert(0, "'");
  if (cell.find_first_of(",\"\r\n") == std::string::npos)
    return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

ThingsIndex BuildThingsIndex(const WorldThings& world) {
  ThingsIndex index;
  index.contents.resize(world.things.size());
  index.carried.resize(world.people.size());
  for (std::size_t i = 0; i < world.things.size(); ++i) {
    const Thing& thing = world.things[i];
    const int n = static_cast<int>(i);
    if (thing.container >= 0)
      index.contents[static_cast<std::size_t>(thing.container)].push_back(n);
    else if (thing.person >= 0)
      index.carried[static_cast<std::size_t>(thing.person)].push_back(n);
    else
      index.top.push_back(n);
  }
  return index;
}

std::vector<int> ThingsAtTile(const WorldThings& world, const ThingsIndex& index, int x, int y) {
  std::vector<int> found;
  for (const int i : index.top) {
    const Thing& thing = world.things[static_cast<std::size_t>(i)];
    if (Covers(world, thing.shape, thing.frame, thing.x, thing.y, x, y))
      found.push_back(i);
  }
  const auto in_front = [&](int a, int b) {
    const Thing& ta = world.things[static_cast<std::size_t>(a)];
    const Thing& tb = world.things[static_cast<std::size_t>(b)];
    const int top_a = ta.lift + InfoOf(world, ta.shape).height_lifts;
    const int top_b = tb.lift + InfoOf(world, tb.shape).height_lifts;
    if (top_a != top_b)
      return top_a > top_b;
    if (ta.x + ta.y != tb.x + tb.y)
      return ta.x + ta.y > tb.x + tb.y;
    return a > b;
  };
  std::sort(found.begin(), found.end(), in_front);
  return found;
}

std::vector<int> PeopleAtTile(const WorldThings& world, int x, int y) {
  std::vector<int> found;
  for (std::size_t p = 0; p < world.people.size(); ++p) {
    const Person& person = world.people[p];
    if (!person.unused && Covers(world, person.shape, person.frame, person.x, person.y, x, y))
      found.push_back(static_cast<int>(p));
  }
  return found;
}

SearchResult SearchThings(const WorldThings& world, const std::string& query) {
  SearchResult result;
  const std::string words = Trim(query);
  if (words.empty())
    return result;
  ThingQuery wanted;
  const std::size_t colon = words.find(':');
  if (words[0] == '#' && SmallNumber(words.substr(1)) >= 0) {
    wanted.shape = SmallNumber(words.substr(1));
  } else if (colon != std::string::npos && SmallNumber(words.substr(0, colon)) >= 0 &&
             SmallNumber(words.substr(colon + 1)) >= 0) {
    wanted.shape = SmallNumber(words.substr(0, colon));
    wanted.frame = SmallNumber(words.substr(colon + 1));
  } else {
    wanted.name = words;
  }

  std::unordered_map<std::string, int> group_of_name;
  const auto add = [&](bool is_person, int i, const std::string& name, int quantity) {
    auto [at, added] = group_of_name.emplace(name, static_cast<int>(result.groups.size()));
    if (added)
      result.groups.push_back(SearchGroup{name, 0, 0});
    SearchGroup& group = result.groups[static_cast<std::size_t>(at->second)];
    ++group.hits;
    group.quantity += quantity;
    result.hits.push_back(SearchHit{is_person, i, at->second});
  };
  wanted.kinds = kKindPeople;
  for (const int p : FindPeople(world, wanted))
    add(true, p, PersonName(world, world.people[static_cast<std::size_t>(p)]), 1);
  wanted.kinds = 0;
  std::vector<int> found = FindThings(world, wanted);
  // Words are also looked for in what signs and books say.
  if (!wanted.name.empty()) {
    ThingQuery saying;
    saying.text = wanted.name;
    std::vector<int> by_text = FindThings(world, saying), both;
    std::set_union(found.begin(), found.end(), by_text.begin(), by_text.end(),
                   std::back_inserter(both));
    found = std::move(both);
  }
  for (const int i : found) {
    const Thing& thing = world.things[static_cast<std::size_t>(i)];
    add(false, i, ObjectName(world.shape_names, thing.shape, 1), thing.quantity);
  }

  // Groups by how many they hold, then by name; hits by group, in the order found.
  std::vector<int> order(result.groups.size());
  for (std::size_t g = 0; g < order.size(); ++g)
    order[g] = static_cast<int>(g);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const SearchGroup& ga = result.groups[static_cast<std::size_t>(a)];
    const SearchGroup& gb = result.groups[static_cast<std::size_t>(b)];
    return ga.hits != gb.hits ? ga.hits > gb.hits : ga.name < gb.name;
  });
  std::vector<int> rank(order.size());
  std::vector<SearchGroup> groups;
  for (std::size_t r = 0; r < order.size(); ++r) {
    rank[static_cast<std::size_t>(order[r])] = static_cast<int>(r);
    groups.push_back(result.groups[static_cast<std::size_t>(order[r])]);
  }
  result.groups = std::move(groups);
  for (SearchHit& hit : result.hits)
    hit.group = rank[static_cast<std::size_t>(hit.group)];
  std::stable_sort(result.hits.begin(), result.hits.end(),
                   [](const SearchHit& a, const SearchHit& b) { return a.group < b.group; });
  return result;
}

std::string SearchCsv(const WorldThings& world, const SearchResult& result) {
  std::string csv = "kind,name,shape,frame,quantity,x,y,lift,held by\r\n";
  for (const SearchHit& hit : result.hits) {
    const auto number = [](int n) { return std::to_string(n); };
    if (hit.is_person) {
      const Person& person = world.people[static_cast<std::size_t>(hit.index)];
      csv += "person," + CsvCell(PersonName(world, person)) + "," + number(person.shape) + "," +
             number(person.frame) + ",1," + number(person.x) + "," + number(person.y) + "," +
             number(person.lift) + ",\r\n";
    } else {
      const Thing& thing = world.things[static_cast<std::size_t>(hit.index)];
      csv += std::string(thing.fixed ? "fixed" : "thing") + "," + CsvCell(ThingName(world, thing)) +
             "," + number(thing.shape) + "," + number(thing.frame) + "," + number(thing.quantity) +
             "," + number(thing.x) + "," + number(thing.y) + "," + number(thing.lift) + "," +
             CsvCell(HeldBy(world, thing)) + "\r\n";
    }
  }
  return csv;
}

PersonPlace PersonAt(const WorldThings& world, std::size_t person, int hour) {
  const Person& who = world.people[person];
  PersonPlace place{who.x, who.y, who.lift, who.activity, false};
  if (hour < 0 || person >= world.schedules.size())
    return place;
  const ScheduleEntry* entry = EntryAt(world.schedules[person], hour);
  if (entry != nullptr)
    place = PersonPlace{entry->x, entry->y, entry->lift, entry->activity, true};
  return place;
}

std::vector<Change> SaveChanges(const WorldThings& new_game, const WorldThings& saved) {
  std::map<ExactKey, std::vector<int>> unchanged;
  for (std::size_t i = new_game.things.size(); i-- > 0;) {
    const Thing& thing = new_game.things[i];
    if (!thing.fixed)
      unchanged[ExactKeyOf(new_game, thing)].push_back(static_cast<int>(i));
  }
  std::vector<int> appeared;
  for (std::size_t i = 0; i < saved.things.size(); ++i) {
    const Thing& thing = saved.things[i];
    if (thing.fixed)
      continue;
    auto found = unchanged.find(ExactKeyOf(saved, thing));
    if (found != unchanged.end() && !found->second.empty())
      found->second.pop_back();
    else
      appeared.push_back(static_cast<int>(i));
  }
  // What is left of the new game, in file order, by shape and quality.
  std::vector<int> gone;
  for (const auto& left : unchanged)
    gone.insert(gone.end(), left.second.begin(), left.second.end());
  std::sort(gone.begin(), gone.end());
  // A quantity shape's quality is its count, which a save may change.
  const auto kind_of = [](const WorldThings& world, const Thing& thing) {
    const bool counted = InfoOf(world, thing.shape).shape_class == kQuantityShapeClass;
    return std::make_pair(thing.shape, counted ? -1 : thing.quality);
  };
  std::map<std::pair<int, int>, std::vector<int>> gone_by_kind;
  for (auto g = gone.rbegin(); g != gone.rend(); ++g)
    gone_by_kind[kind_of(new_game, new_game.things[static_cast<std::size_t>(*g)])].push_back(*g);
  std::vector<Change> changes;
  for (const int a : appeared) {
    const Thing& thing = saved.things[static_cast<std::size_t>(a)];
    auto same = gone_by_kind.find(kind_of(saved, thing));
    if (same != gone_by_kind.end() && !same->second.empty()) {
      changes.push_back(Change{Change::kMoved, same->second.back(), a});
      same->second.pop_back();
    } else {
      changes.push_back(Change{Change::kAppeared, -1, a});
    }
  }
  std::vector<int> left;
  for (const auto& kind : gone_by_kind)
    left.insert(left.end(), kind.second.begin(), kind.second.end());
  std::sort(left.begin(), left.end());
  for (const int g : left)
    changes.push_back(Change{Change::kGone, g, -1});
  return changes;
}

bool SaveIsOfThisGame(const WorldThings& new_game, const WorldThings& saved) {
  if (saved.people.empty())
    return true;
  if (saved.people.size() < new_game.people.size())
    return false;
  for (std::size_t p = 1; p < new_game.people.size(); ++p) {
    if (saved.people[p].name != new_game.people[p].name)
      return false;
  }
  return true;
}

}  // namespace world
