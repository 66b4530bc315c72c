/*
 * Finds, lists, compares and describes the things, people and notes of a loaded game.
 * LoadPageAnswers reads the new game and, when a save path is given, the save as well, all under
 * one reading budget, and builds an index of each that ThingsAtTile later needs. ChangeMatcher
 * pairs the things of the two games; the resulting Change records hold only positions in their
 * lists, so ChangeWords must be given the same two worlds in the same order. SearchThings likewise
 * answers with positions, which HitTile and SearchCsv look up again. PersonAt decides where a
 * person is at an hour, for the tile tests as for the drawing.
 */
#include "world/answers/answers.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <tuple>
#include <unordered_map>

#include "world/answers/query.h"
#include "world/answers/things_json.h"
#include "world/names.h"
#include "world/things_files.h"
#include "world/world.h"

namespace world {

namespace {

// Whether the footprint of shape:frame standing at (at_x, at_y), its
// south-east corner, covers (x, y). The readers swap the footprint of frames
// from 32 on, which are drawn reflected; so is it here.
bool Covers(const WorldThings& world_things, int shape, int frame, int at_x, int at_y, int x,
            int y) {
  // A shape of 3 x 1 tiles standing at (10, 5) covers x 8 to 10 at y 5; in a reflected frame it
  // covers x 10 at y 3 to 5.
  const ShapeInfo& info = InfoOf(world_things, shape);
  const bool reflected = frame >= kReflectedFrame;
  const int across = reflected ? info.y_tiles : info.x_tiles;
  const int down = reflected ? info.x_tiles : info.y_tiles;
  return x <= at_x && x > at_x - across && y <= at_y && y > at_y - down;
}

// A whole number of at most 5 digits, the whole of text; -1 otherwise.
int SmallNumber(const std::string& text) {
  // The length is checked before any digit is read, so the largest result is 99999 and the sum
  // below cannot overflow an int. A sign or a blank gives -1 too, which leaves -1 free to mean "no
  // number".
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
  // Text of nothing but blanks ends here. Past this point find_last_not_of must find a character,
  // so the length it gives is at least 1.
  if (first == std::string::npos)
    return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Where a thing is, in words that mean the same place in a new game and a
// save: on the ground (tile and lift), carried at the top by a person (by
// number), or inside containers (the holder at the top, how deep, the
// container's shape).
using PlaceKey = std::tuple<int, int, int, int, int>;

// The first number tells the four sorts of place apart, so a tile can never equal a person's
// number. The key holds no list positions: these need not agree between the two games. A carried
// thing's tile is left out, so it has not moved when its carrier walks.
PlaceKey PlaceOf(const WorldThings& world_things, const Thing& thing) {
  const int person =
      thing.person >= 0 ? world_things.people[static_cast<std::size_t>(thing.person)].number : -1;
  if (thing.container < 0)
    return thing.person >= 0 ? PlaceKey{1, person, 0, 0, 0}
                             : PlaceKey{0, thing.x, thing.y, thing.lift, 0};
  // The container counts by its shape alone, so two containers of one shape on one tile are the
  // same place; Choose tells them apart by their partners.
  const int holder = world_things.things[static_cast<std::size_t>(thing.container)].shape;
  return thing.person >= 0 ? PlaceKey{3, person, thing.depth, holder, 0}
                           : PlaceKey{2, thing.x, thing.y, thing.depth, holder};
}

using ExactKey = std::tuple<int, int, int, int, PlaceKey>;

// Things with equal keys are interchangeable here: MatchUnchanged may pair any of them, and Told
// says nothing of a pair whose keys agree.
ExactKey ExactKeyOf(const WorldThings& world_things, const Thing& thing) {
  return {thing.shape, thing.frame, thing.quality, thing.quantity, PlaceOf(world_things, thing)};
}

// Splits the matching in two: what this holds for goes through PairPiles, by count, and the rest
// through PairThings, so no thing is handled by both.
bool IsPile(const WorldThings& world_things, const Thing& thing) {
  return InfoOf(world_things, thing.shape).shape_class == kQuantityShapeClass;
}

// The person who carries a thing at any depth, by number; -1 for none.
int CarrierOf(const WorldThings& world_things, const Thing& thing) {
  // A monster's number is below 0, so what it carries counts here as carried by nobody: a thing
  // that goes from a monster to person 1 is told as taken, not as given.
  return thing.person >= 0 ? world_things.people[static_cast<std::size_t>(thing.person)].number
                           : -1;
}

// How far the search for a preferred partner looks among things alike: far
// enough for any container's worth, bounded for worlds of millions of things.
constexpr std::size_t kMostPartnersLooked = 64;

// The matching of what a save holds against the new game.
class ChangeMatcher {
 public:
  ChangeMatcher(const WorldThings& new_game, const WorldThings& saved)
      : old_(new_game),
        new_(saved),
        partner_of_old_(new_game.things.size(), -1),
        partner_of_new_(saved.things.size(), -1) {}

  // The order matters. Unchanged things are paired first, so that a looser match cannot take their
  // partners. Piles come after the other things, so that the containers they lie in already have
  // partners when Choose asks for them.
  std::vector<Change> Run() {
    MatchUnchanged();
    PairThings();
    PairPiles();
    return Told();
  }

 private:
  const Thing& Old(int i) const { return old_.things[static_cast<std::size_t>(i)]; }
  const Thing& New(int i) const { return new_.things[static_cast<std::size_t>(i)]; }

  // Sets both directions together. PairPiles later sets only one of them for the smaller parts of
  // a split or merge, and Told recognises such parts by that difference.
  void Pair(int before, int after) {
    partner_of_old_[static_cast<std::size_t>(before)] = after;
    partner_of_new_[static_cast<std::size_t>(after)] = before;
  }

  void MatchUnchanged() {
    std::map<ExactKey, std::vector<int>> alike;
    // Runs backwards so that each list ends with its earliest thing: back and pop_back then hand
    // out partners in file order without shifting the list. Fixed things stay out on both sides,
    // keep partner -1 and are never told.
    for (std::size_t i = old_.things.size(); i-- > 0;) {
      if (!old_.things[i].fixed)
        alike[ExactKeyOf(old_, old_.things[i])].push_back(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < new_.things.size(); ++i) {
      if (new_.things[i].fixed)
        continue;
      auto found = alike.find(ExactKeyOf(new_, new_.things[i]));
      if (found != alike.end() && !found->second.empty()) {
        Pair(found->second.back(), static_cast<int>(i));
        found->second.pop_back();
      }
    }
  }

  // What is left of either game, by a key, in file order.
  template <typename Key>
  std::map<Key, std::vector<int>> Left(const WorldThings& world_things,
                                       const std::vector<int>& partners, bool piles,
                                       Key (*key_of)(const Thing&)) const {
    // Built once before a pairing loop and not updated by it, so candidates paired meanwhile stay
    // in the lists; Choose skips them.
    std::map<Key, std::vector<int>> left;
    for (std::size_t i = 0; i < world_things.things.size(); ++i) {
      const Thing& thing = world_things.things[i];
      if (!thing.fixed && partners[i] < 0 && IsPile(world_things, thing) == piles)
        left[key_of(thing)].push_back(static_cast<int>(i));
    }
    return left;
  }

  // The frame is not part of the kind, so a thing that only shows another frame is still paired
  // and told as changed. One whose quality differs finds no partner here.
  static std::pair<int, int> KindOfThing(const Thing& t) { return {t.shape, t.quality}; }
  static std::pair<int, int> ShapeAndCount(const Thing& t) { return {t.shape, t.quantity}; }

  // The save's thing's partner among the new game's candidates (unmatched,
  // in file order, from *first on): the one in the partner of its container
  // first, then, when at_place, one at its place, then the first. -1 for none.
  int Choose(int after, std::vector<int>* candidates, std::size_t* first, bool at_place) const {
    // Moves *first for good past candidates already paired at the head of the list, so that many
    // things of one kind do not each walk over the same used ones.
    while (*first < candidates->size() &&
           partner_of_old_[static_cast<std::size_t>((*candidates)[*first])] >= 0)
      ++*first;
    // The container's partner is known only if the container has been paired by now. Both -2 (in
    // no container) and -1 (its container has no partner) switch the preference off, as only
    // values from 0 on are compared below.
    const Thing& thing = New(after);
    const int container =
        thing.container >= 0 ? partner_of_new_[static_cast<std::size_t>(thing.container)] : -2;
    const PlaceKey place = PlaceOf(new_, thing);
    int chosen = -1;
    std::size_t looked = 0;
    for (std::size_t c = *first; c < candidates->size() && looked < kMostPartnersLooked; ++c) {
      const int candidate = (*candidates)[c];
      // A used candidate in the middle of the list does not count towards the limit, so the search
      // gives -1 only when no candidate is free.
      if (partner_of_old_[static_cast<std::size_t>(candidate)] >= 0)
        continue;
      ++looked;
      const Thing& other = Old(candidate);
      if (container >= 0 && other.container == container)
        return candidate;
      // The first free candidate is taken and gives way only to one at the right place, and that
      // one to no other at_place match. The loop goes on even then, since a later candidate may
      // lie in the partner container, which wins at once.
      if (chosen < 0 ||
          (at_place && PlaceOf(old_, Old(chosen)) != place && PlaceOf(old_, other) == place))
        chosen = candidate;
    }
    return chosen;
  }

  // Things other than piles, by shape and quality.
  void PairThings() {
    // Only kinds the new game still has unmatched are in here; a thing of the save whose kind is
    // missing stays without a partner and is told as new.
    auto before = Left<std::pair<int, int>>(old_, partner_of_old_, false, KindOfThing);
    std::map<std::pair<int, int>, std::size_t> first;
    for (std::size_t i = 0; i < new_.things.size(); ++i) {
      const Thing& thing = new_.things[i];
      if (thing.fixed || partner_of_new_[i] >= 0 || IsPile(new_, thing))
        continue;
      auto found = before.find(KindOfThing(thing));
      if (found == before.end())
        continue;
      // A kind met for the first time gets its start position 0 from the map's operator[]; later
      // things of that kind go on from where it was left.
      const int chosen = Choose(static_cast<int>(i), &found->second, &first[found->first], true);
      if (chosen >= 0)
        Pair(chosen, static_cast<int>(i));
    }
  }

  // Piles of one shape left unmatched: first those of equal counts (moved),
  // then those at one place (a split, a merge or a recount).
  void PairPiles() {
    // Equal counts are tried first, wherever the piles lie, so a pile of 40 carried elsewhere is a
    // move and not the loss of one pile and the finding of another.
    auto before_by_count = Left<std::pair<int, int>>(old_, partner_of_old_, true, ShapeAndCount);
    std::map<std::pair<int, int>, std::size_t> first;
    for (std::size_t i = 0; i < new_.things.size(); ++i) {
      const Thing& thing = new_.things[i];
      if (thing.fixed || partner_of_new_[i] >= 0 || !IsPile(new_, thing))
        continue;
      const std::pair<int, int> key{thing.shape, thing.quantity};
      auto found = before_by_count.find(key);
      if (found == before_by_count.end())
        continue;
      const int chosen = Choose(static_cast<int>(i), &found->second, &first[key], false);
      if (chosen >= 0)
        Pair(chosen, static_cast<int>(i));
    }

    // What is still free on the save's side, by shape and place. No shape and count is now left
    // free in both games, since the loop above would have paired them, so two piles paired below
    // always differ in count.
    std::map<std::pair<int, PlaceKey>, std::vector<int>> after_at;
    std::map<int, std::vector<int>> free_before, free_after;
    for (std::size_t i = 0; i < new_.things.size(); ++i) {
      const Thing& thing = new_.things[i];
      if (!thing.fixed && partner_of_new_[i] < 0 && IsPile(new_, thing))
        after_at[{thing.shape, PlaceOf(new_, thing)}].push_back(static_cast<int>(i));
    }
    // The pairs are only noted here and made up in a later loop. All piles that stayed at their
    // place must be paired first, or one of them could be used up as a part of another.
    std::vector<std::pair<int, int>> at_one_place;
    for (std::size_t i = 0; i < old_.things.size(); ++i) {
      const Thing& thing = old_.things[i];
      if (thing.fixed || partner_of_old_[i] >= 0 || !IsPile(old_, thing))
        continue;
      auto found = after_at.find({thing.shape, PlaceOf(old_, thing)});
      if (found != after_at.end() && !found->second.empty()) {
        Pair(static_cast<int>(i), found->second.front());
        at_one_place.emplace_back(static_cast<int>(i), found->second.front());
        found->second.erase(found->second.begin());
      } else {
        free_before[thing.shape].push_back(static_cast<int>(i));
      }
    }
    // The piles are gathered here place by place, so each shape's list is sorted back into file
    // order; MakeUp looks only at the front of it.
    for (const auto& [key, news] : after_at)
      free_after[key.first].insert(free_after[key.first].end(), news.begin(), news.end());
    for (auto& [key, news] : free_after)
      std::sort(news.begin(), news.end());
    for (const auto& [o, n] : at_one_place) {
      // With 100 in the new game and 60 in the save at one place, more is -40, and the save's free
      // piles are searched for 40 that went elsewhere. With 60 before and 100 now, more is 40, and
      // the new game's free piles are searched for what was added.
      const int more = New(n).quantity - Old(o).quantity;
      std::vector<int> parts = more < 0 ? MakeUp(-more, new_, &free_after[New(n).shape])
                                        : MakeUp(more, old_, &free_before[Old(o).shape]);
      // Only the part's own side is set; the pair o and n stays as it was. A split's part thus no
      // longer counts as new, nor a merge's part as gone.
      for (const int p : parts) {
        if (more < 0)
          partner_of_new_[static_cast<std::size_t>(p)] = o;
        else
          partner_of_old_[static_cast<std::size_t>(p)] = n;
      }
      // A pile without parts gets no entry, and KindOf then tells it as recounted.
      if (!parts.empty())
        parts_[n] = std::move(parts);
    }
  }

  // Piles among the first of candidates whose counts add up to exactly
  // count, taken out of them: one of just that count, or else the largest
  // first; none when they do not add up.
  static std::vector<int> MakeUp(int count, const WorldThings& world_things,
                                 std::vector<int>* candidates) {
    const auto quantity = [&](int i) {
      return world_things.things[static_cast<std::size_t>(i)].quantity;
    };
    // A copy, since sorting by size below must not disturb the file order of candidates.
    std::vector<int> looked(candidates->begin(),
                            candidates->begin() + static_cast<std::ptrdiff_t>(std::min(
                                                      candidates->size(), kMostPartnersLooked)));
    std::vector<int> parts;
    for (const int c : looked) {
      if (quantity(c) == count) {
        parts = {c};
        break;
      }
    }
    if (parts.empty()) {
      // For 50 out of 30, 25 and 20: 30 leaves 20, 25 is too large, 20 leaves 0, so the parts are
      // 30 and 20. Equal sizes stay in file order, which keeps the result the same from run to
      // run.
      std::stable_sort(looked.begin(), looked.end(),
                       [&](int a, int b) { return quantity(a) > quantity(b); });
      int left = count;
      for (const int c : looked) {
        if (quantity(c) <= left) {
          parts.push_back(c);
          left -= quantity(c);
        }
      }
      // Leaves candidates untouched, so these piles stay free for the next pair.
      if (left != 0)
        return {};
      // Back into file order, the order in which ChangeWords names them.
      std::sort(parts.begin(), parts.end());
    }
    // Taken out so that no pile becomes a part twice.
    for (const int p : parts)
      candidates->erase(std::find(candidates->begin(), candidates->end(), p));
    return parts;
  }

  // Whether a thing of the save went where its container went, alike.
  bool FollowedItsContainer(int after) const {
    // When a chest moves with 20 things in it, this keeps the answer to the one change of the
    // chest. A thing that also changed its frame, quality or quantity is still told by itself.
    const Thing& now = New(after);
    const int before = partner_of_new_[static_cast<std::size_t>(after)];
    if (now.container < 0 || before < 0)
      return false;
    const Thing& was = Old(before);
    return was.container >= 0 &&
           partner_of_new_[static_cast<std::size_t>(now.container)] == was.container &&
           was.shape == now.shape && was.frame == now.frame && was.quality == now.quality &&
           was.quantity == now.quantity;
  }

  // The first test that holds wins. Parts come before the recount because a split or merged pile
  // differs in quantity too, and the carriers come before the place because a change of carrier is
  // also a change of place.
  Change::Kind KindOf(int before, int after) const {
    const Thing& was = Old(before);
    const Thing& now = New(after);
    if (parts_.count(after) != 0)
      return now.quantity < was.quantity ? Change::kSplit : Change::kMerged;
    if (IsPile(new_, now) && now.quantity != was.quantity)
      return Change::kRecounted;
    const int from = CarrierOf(old_, was), to = CarrierOf(new_, now);
    if (from >= 0 && to >= 0 && from != to)
      return Change::kGiven;
    if (from < 0 && to >= 0)
      return Change::kTaken;
    if (from >= 0 && to < 0)
      return Change::kPutDown;
    // Neither count nor carrier changed by now. The same place therefore leaves only a difference
    // such as the frame; another place, even in another bag of the same person, is a move.
    return PlaceOf(old_, was) == PlaceOf(new_, now) ? Change::kChanged : Change::kMoved;
  }

  // The changes in the save's order, then what is gone in the new game's.
  std::vector<Change> Told() const {
    std::vector<Change> changes;
    for (std::size_t i = 0; i < new_.things.size(); ++i) {
      const int after = static_cast<int>(i);
      const int before = partner_of_new_[i];
      if (new_.things[i].fixed)
        continue;
      // Must come before the tests below, which use before as a position in the new game's list.
      if (before < 0) {
        changes.push_back(Change{Change::kNew, -1, after, {}});
        continue;
      }
      // Unchanged, or a part of a split or merge told with its other part.
      if (partner_of_old_[static_cast<std::size_t>(before)] != after ||
          ExactKeyOf(old_, Old(before)) == ExactKeyOf(new_, New(after)) ||
          FollowedItsContainer(after))
        continue;
      const auto parts = parts_.find(after);
      changes.push_back(Change{KindOf(before, after), before, after,
                               parts == parts_.end() ? std::vector<int>{} : parts->second});
    }
    // Parts of a merge have a partner by now, so they are not told as gone as well.
    for (std::size_t i = 0; i < old_.things.size(); ++i) {
      if (!old_.things[i].fixed && partner_of_old_[i] < 0)
        changes.push_back(Change{Change::kGone, static_cast<int>(i), -1, {}});
    }
    return changes;
  }

  const WorldThings& old_;
  const WorldThings& new_;
  std::vector<int> partner_of_old_;        // by new game's thing: the save's, or -1
  std::vector<int> partner_of_new_;        // by save's thing: the new game's, or -1
  std::map<int, std::vector<int>> parts_;  // by save's pile: a split's or merge's other piles
};

}  // namespace

// Text that begins like a formula gets an apostrophe in front so that a spreadsheet takes it as
// text: "=1+2" becomes "'=1+2", and a negative number such as -5 becomes "'-5". This is done
// before the quoting, so the apostrophe ends up inside the quotes.
std::string CsvCell(const std::string& text) {
  std::string cell = text;
  if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@' ||
                        cell[0] == '\t' || cell[0] == '\r'))
    cell.insert(0, "'");
  if (cell.find_first_of(",\"\r\n") == std::string::npos)
    return cell;
  // Quotes within the text are doubled, as CSV has it: 5" long becomes "5"" long".
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Puts each thing in exactly one list. The container is asked first, so a thing in a carried bag
// is found under the bag and not under the person. Each list is in ascending order, and the
// positions hold only as long as the list of things is unchanged.
ThingsIndex BuildThingsIndex(const WorldThings& world_things) {
  ThingsIndex index;
  index.contents.resize(world_things.things.size());
  index.carried.resize(world_things.people.size());
  for (std::size_t i = 0; i < world_things.things.size(); ++i) {
    const Thing& thing = world_things.things[i];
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

std::vector<int> ThingsAtTile(const WorldThings& world_things, const ThingsIndex& index, int x,
                              int y) {
  // Only things that lie in nothing and are carried by nobody are looked at; what a container on
  // the tile holds is reached through index.contents.
  std::vector<int> found;
  for (const int i : index.top) {
    const Thing& thing = world_things.things[static_cast<std::size_t>(i)];
    if (Covers(world_things, thing.shape, thing.frame, thing.x, thing.y, x, y))
      found.push_back(i);
  }
  // The higher top comes first: a thing at lift 2 and 1 high (top 3) goes before one at lift 0 and
  // 2 high (top 2). Then comes the one farther south-east, then the later in the list; that last
  // test leaves no ties, so the order is always the same.
  const auto in_front = [&](int a, int b) {
    const Thing& ta = world_things.things[static_cast<std::size_t>(a)];
    const Thing& tb = world_things.things[static_cast<std::size_t>(b)];
    const int top_a = ta.lift + InfoOf(world_things, ta.shape).height_lifts;
    const int top_b = tb.lift + InfoOf(world_things, tb.shape).height_lifts;
    if (top_a != top_b)
      return top_a > top_b;
    if (ta.x + ta.y != tb.x + tb.y)
      return ta.x + ta.y > tb.x + tb.y;
    return a > b;
  };
  std::sort(found.begin(), found.end(), in_front);
  return found;
}

// Asks for the stored place only, whatever the hour, and includes the dead; unused entries are
// left out.
std::vector<int> PeopleAtTile(const WorldThings& world_things, int x, int y) {
  std::vector<int> found;
  for (std::size_t p = 0; p < world_things.people.size(); ++p) {
    const Person& person = world_things.people[p];
    if (!person.unused &&
        Covers(world_things, person.shape, person.frame, person.x, person.y, x, y))
      found.push_back(static_cast<int>(p));
  }
  return found;
}

bool PersonIsAtTile(const WorldThings& world_things, int person, int x, int y, int hour) {
  if (person < 0 || static_cast<std::size_t>(person) >= world_things.people.size())
    return false;
  const Person& who = world_things.people[static_cast<std::size_t>(person)];
  // Either place will do, the stored one or the one at the hour. For a person PersonAt does not
  // place, its x and y are still the stored ones, so the second test then adds nothing.
  const PersonPlace place = PersonAt(world_things, static_cast<std::size_t>(person), hour);
  return Covers(world_things, who.shape, who.frame, who.x, who.y, x, y) ||
         Covers(world_things, who.shape, who.frame, place.x, place.y, x, y);
}

bool ThingIsAtTile(const WorldThings& world_things, int thing, int x, int y, int hour) {
  if (thing < 0 || static_cast<std::size_t>(thing) >= world_things.things.size())
    return false;
  // A carried thing is where its carrier is, which may depend on the hour. One in a container is
  // where the outermost container stands, and that container's footprint decides, not the thing's
  // own.
  const Thing& it = world_things.things[static_cast<std::size_t>(thing)];
  if (it.person >= 0)
    return PersonIsAtTile(world_things, it.person, x, y, hour);
  const Thing& top =
      it.outermost >= 0 ? world_things.things[static_cast<std::size_t>(it.outermost)] : it;
  return Covers(world_things, top.shape, top.frame, top.x, top.y, x, y);
}

SearchResult SearchThings(const WorldThings& world_things, const std::string& query) {
  SearchResult result;
  const std::string words = Trim(query);
  if (words.empty())
    return result;
  ThingQuery wanted;
  const std::size_t colon = words.find(':');
  // "#150" asks for a shape and "150:3" for a shape and frame. Anything that does not parse whole,
  // such as "#", "150:" or "12:3x", is looked for as a name.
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
  // A name's first hit makes its group and later ones join it, whether they are people, things or
  // notes. The hit's group is a position in the order of discovery until the ranking below
  // replaces it.
  const auto add = [&](SearchHit hit, const std::string& name, int quantity) {
    auto [at, added] = group_of_name.emplace(name, static_cast<int>(result.groups.size()));
    if (added)
      result.groups.push_back(SearchGroup{name, 0, 0});
    SearchGroup& group = result.groups[static_cast<std::size_t>(at->second)];
    ++group.hits;
    group.quantity += quantity;
    hit.group = at->second;
    result.hits.push_back(hit);
  };
  wanted.kinds = kKindPeople;
  for (const int p : FindPeople(world_things, wanted))
    add(SearchHit{true, false, p, 0},
        PersonName(world_things, world_things.people[static_cast<std::size_t>(p)]), 1);
  // The kind set for the people is taken back before the same query goes to the things.
  wanted.kinds = 0;
  std::vector<int> found = FindThings(world_things, wanted);
  // Words are also looked for in what signs and books say.
  if (!wanted.name.empty()) {
    // std::set_union needs both lists in ascending order and gives a thing found by both its name
    // and its text once, so it is not counted twice.
    ThingQuery saying;
    saying.text = wanted.name;
    std::vector<int> by_text = FindThings(world_things, saying), both;
    std::set_union(found.begin(), found.end(), by_text.begin(), by_text.end(),
                   std::back_inserter(both));
    found = std::move(both);
  }
  for (const int i : found) {
    const Thing& thing = world_things.things[static_cast<std::size_t>(i)];
    add(SearchHit{false, false, i, 0}, ObjectName(world_things.shape_names, thing.shape, 1),
        thing.quantity);
  }
  // And in the notebook's notes, by every word.
  if (!wanted.name.empty()) {
    // Notes are grouped by their first cell, which NoteCsvCells sets to one of two fixed names, so
    // they do not make a group each.
    ThingQuery noted;
    noted.kinds = kKindNotes;
    noted.text = wanted.name;
    for (const int n : FindNotes(world_things, noted))
      add(SearchHit{false, true, n, 0},
          NoteCsvCells(world_things.notes[static_cast<std::size_t>(n)])[0], 1);
  }

  // Groups by how many they hold, then by name; hits by group, in the order found.
  std::vector<int> order(result.groups.size());
  for (std::size_t g = 0; g < order.size(); ++g)
    order[g] = static_cast<int>(g);
  // No two groups share a name, so the order is complete and does not vary.
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const SearchGroup& ga = result.groups[static_cast<std::size_t>(a)];
    const SearchGroup& gb = result.groups[static_cast<std::size_t>(b)];
    return ga.hits != gb.hits ? ga.hits > gb.hits : ga.name < gb.name;
  });
  // The inverse of order. Groups of 2, 5 and 3 hits give order 1, 2, 0 and so rank 2, 0, 1: the
  // first group found is shown third.
  std::vector<int> rank(order.size());
  std::vector<SearchGroup> groups;
  for (std::size_t r = 0; r < order.size(); ++r) {
    rank[static_cast<std::size_t>(order[r])] = static_cast<int>(r);
    groups.push_back(result.groups[static_cast<std::size_t>(order[r])]);
  }
  result.groups = std::move(groups);
  for (SearchHit& hit : result.hits)
    hit.group = rank[static_cast<std::size_t>(hit.group)];
  // Must be stable: within a group it keeps people before things before notes, each as they were
  // found.
  std::stable_sort(result.hits.begin(), result.hits.end(),
                   [](const SearchHit& a, const SearchHit& b) { return a.group < b.group; });
  return result;
}

// ShownText runs before CsvCell, so the quoting is decided by the text that is really written.
std::string CsvLine(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t c = 0; c < cells.size(); ++c)
    line += (c > 0 ? "," : "") + CsvCell(ShownText(cells[c]));
  return line + "\r\n";
}

const std::vector<std::string>& ThingsCsvColumns() {
  // The order is shared with CsvCells, which fills the cells by position, and with CsvColumn,
  // which names some of them. A column added or moved here must be added or moved in both.
  static const std::vector<std::string> columns = {
      "name", "shape", "frame",      "quality", "quantity", "flags", "x",
      "y",    "lift",  "superchunk", "chunk",   "held_by",  "what",  "text"};
  return columns;
}

namespace {

// Fills what things, people and notes have in common and leaves the rest empty for the callers.
// The chunk is one cell with a comma in it, which CsvCell then quotes: tile 2504,329 gives 156,20.
std::vector<std::string> CsvCells(const std::string& name, int shape, int frame, int x, int y,
                                  int lift) {
  char superchunk[8];
  std::snprintf(superchunk, sizeof superchunk, "%02x", base::SuperchunkOfTile(x, y));
  return {name,
          std::to_string(shape),
          std::to_string(frame),
          "",
          "",
          "",
          std::to_string(x),
          std::to_string(y),
          std::to_string(lift),
          superchunk,
          std::to_string(x / 16) + "," + std::to_string(y / 16),
          "",
          "",
          ""};
}

// Where each cell of ThingsCsvColumns stands.
enum CsvColumn {
  kShape = 1,
  kFrame = 2,
  kQuality = 3,
  kQuantity = 4,
  kFlags = 5,
  kLift = 8,
  kHeldBy = 11,
  kWhat = 12,
  kText = 13
};

}  // namespace

// The index must be one of the list's; it is not checked. A quality below 0 and a quantity that is
// not counted leave their cells empty instead of showing a number that means nothing.
std::vector<std::string> ThingCsvCells(const WorldThings& world_things, std::size_t index) {
  const Thing& thing = world_things.things[index];
  std::vector<std::string> cells = CsvCells(ThingName(world_things, thing), thing.shape,
                                            thing.frame, thing.x, thing.y, thing.lift);
  // The quality byte as the shape's class means it: a quality, a quantity, or flags.
  if (thing.quality >= 0)
    cells[kQuality] = std::to_string(thing.quality);
  if (thing.counted)
    cells[kQuantity] = std::to_string(thing.quantity);
  for (const std::string& flag : QualityFlags(thing))
    cells[kFlags] += (cells[kFlags].empty() ? "" : ", ") + flag;
  cells[kHeldBy] = HeldBy(world_things, thing);
  cells[kWhat] = thing.egg >= 0 ? EggSummary(world_things,
                                             world_things.eggs[static_cast<std::size_t>(thing.egg)])
                                : KeysAndLocks(world_things, thing);
  cells[kText] = TextOfThing(world_things, index);
  return cells;
}

std::vector<std::string> NoteCsvCells(const NotebookNote& note) {
  // The zeros for shape, frame and lift only fill the places; a note has none of these, so the
  // loop below empties the cells again.
  std::vector<std::string> cells =
      CsvCells(note.flag >= 0 ? "a note of the game's" : "a note", 0, 0, note.x, note.y, 0);
  for (const CsvColumn blank : {kShape, kFrame, kLift})
    cells[blank].clear();
  cells[kWhat] = "written " + NoteTime(note);
  cells[kText] = note.text;
  return cells;
}

// Words are joined in this fixed order, as in "in party,met". "met" is left out for person 0 and
// for monsters, whose numbers are not above 0.
std::string PersonStatus(const Person& person) {
  std::string status;
  const auto add = [&](bool on, const char* word) {
    if (on)
      status += (status.empty() ? "" : ",") + std::string(word);
  };
  add(person.unused, "unused");
  add(person.dead, "dead");
  add(person.in_party, "in party");
  add(person.asleep, "asleep");
  add(person.met && person.number > 0, "met");
  add(person.zombie, "zombie");
  add(person.petra, "petra");
  add(person.polymorphed, "polymorphed");
  add(person.number < 0, "monster");
  return status;
}

// The last column but one reads, for example, "person 1 (in party,met)", or "a monster (monster)"
// with no other flag set. Quality, quantity, flags and held_by stay empty.
std::vector<std::string> PersonCsvCells(const WorldThings& world_things, const Person& person) {
  std::vector<std::string> cells = CsvCells(PersonName(world_things, person), person.shape,
                                            person.frame, person.x, person.y, person.lift);
  const std::string flags = PersonStatus(person);
  cells[kWhat] = (person.number >= 0 ? "person " + std::to_string(person.number) : "a monster") +
                 (flags.empty() ? "" : " (" + flags + ")");
  return cells;
}

void HitTile(const WorldThings& world_things, const SearchHit& hit, int* x, int* y) {
  // The same index means a note, a person or a thing depending on the hit's two flags, so it must
  // not be used without them.
  const std::size_t i = static_cast<std::size_t>(hit.index);
  if (hit.is_note) {
    *x = world_things.notes[i].x;
    *y = world_things.notes[i].y;
  } else if (hit.is_person) {
    *x = world_things.people[i].x;
    *y = world_things.people[i].y;
  } else {
    *x = world_things.things[i].x;
    *y = world_things.things[i].y;
  }
}

std::string SearchCsv(const WorldThings& world_things, const SearchResult& result) {
  // The rows do not follow the groups of the result: things come first, then people, then notes,
  // each in the order of their lists.
  std::vector<int> things, people, notes;
  for (const SearchHit& hit : result.hits)
    (hit.is_note ? notes : hit.is_person ? people : things).push_back(hit.index);
  std::sort(things.begin(), things.end());
  std::sort(people.begin(), people.end());
  std::sort(notes.begin(), notes.end());
  std::string csv = CsvLine(ThingsCsvColumns());
  for (const int t : things)
    csv += CsvLine(ThingCsvCells(world_things, static_cast<std::size_t>(t)));
  for (const int p : people)
    csv += CsvLine(PersonCsvCells(world_things, world_things.people[static_cast<std::size_t>(p)]));
  for (const int n : notes)
    csv += CsvLine(NoteCsvCells(world_things.notes[static_cast<std::size_t>(n)]));
  return csv;
}

// The bits of a person's frame that face them (north, south, and each
// reflected: east and west); the rest is their pose.
constexpr int kFacingFrameBits = 16 | 32;

PersonPlace PersonAt(const WorldThings& world_things, std::size_t person, int hour) {
  const Person& who = world_things.people[person];
  // The Avatar and the party go where the player leads: NPC.DAT's activity
  // says nothing of them, as a day's hour says nothing of one without a day.
  const bool led = who.number == 0 || who.in_party;
  PersonPlace place;
  place.x = who.x;
  place.y = who.y;
  place.lift = who.lift;
  place.frame = who.frame;
  // The stored activity is told only when no hour is asked for. At an hour it stays unknown until
  // the wait or the day's entry below sets it.
  place.activity = hour < 0 && !led ? who.activity : kNoActivity;
  // Leaves x, y, lift and frame as they are. Each use comes before the schedule changes them, so a
  // person who is not placed still has the stored place.
  const auto off = [&](const char* why) {
    place.placed = false;
    place.why = why;
    return place;
  };
  // These two hold with or without an hour, so they come before the return for the stored state.
  // That return also takes in people beyond the end of schedules, who stay at their stored place.
  if (who.unused)
    return off("not in the world");
  if (who.dead)
    return off("dead");
  if (hour < 0 || person >= world_things.schedules.size())
    return place;
  // The Avatar leads the party: the player, not a day, says where.
  if (who.in_party && who.number > 0)
    return off("with the party");
  // Asked before the day's entries, so somebody told to wait is not moved by a schedule.
  if (who.activity == kWaitActivity) {
    place.activity = who.activity;
    place.why = "waits where they are";
    return place;
  }
  const ScheduleEntry* entry = EntryAt(world_things.schedules[person], hour);
  if (entry == nullptr)
    return place;
  place.activity = entry->activity;
  if (IsScriptedActivity(entry->activity))
    return off("follows a script");
  place.x = entry->x;
  place.y = entry->y;
  place.lift = entry->lift;
  // Keeps the direction and drops the pose: frame 45 is 32 + 13 and becomes 32, frame 17 becomes
  // 16.
  place.frame = who.frame & kFacingFrameBits;  // the standing pose is frame 0
  place.scheduled = true;
  return place;
}

void EachPersonDrawn(const WorldThings& world_things, int hour,
                     const std::function<void(std::size_t, const PersonPlace&)>& drawn) {
  // An hour outside 0 to 23 means the game as stored, and is passed on as -1 so that PersonAt does
  // not look up a day's entry for it.
  const bool at_hour = hour >= 0 && hour <= 23;
  for (std::size_t p = 0; p < world_things.people.size(); ++p) {
    const Person& person = world_things.people[p];
    if (person.unused || person.map != 0)
      continue;
    const PersonPlace place = PersonAt(world_things, p, at_hour ? hour : -1);
    // In the stored state even those PersonAt does not place, such as the dead, are passed on, at
    // their stored place. At an hour they are left out.
    if (place.placed || !at_hour)
      drawn(p, place);
  }
}

// In the result, before counts in new_game's things and after in saved's, with -1 where there is
// none.
std::vector<Change> SaveChanges(const WorldThings& new_game, const WorldThings& saved) {
  return ChangeMatcher(new_game, saved).Run();
}

namespace {

// Where a thing is, as a sentence ends: "at 2504,329", "in a chest at
// 25,13", "carried by Marta (person 1)".
std::string Where(const WorldThings& world_things, const Thing& thing) {
  const std::string held = HeldBy(world_things, thing);
  return held.empty() ? "at " + std::to_string(thing.x) + "," + std::to_string(thing.y) : held;
}

// Needs a thing that somebody carries: person is used as a position without a test. KindOf gives
// the kinds that call this only when the carrier's number is 0 or more.
std::string Carrier(const WorldThings& world_things, const Thing& thing) {
  const Person& person = world_things.people[static_cast<std::size_t>(thing.person)];
  return PersonName(world_things, person) +
         (person.number >= 0 ? " (person " + std::to_string(person.number) + ")" : " (a monster)");
}

}  // namespace

std::string ChangeWords(const WorldThings& new_game, const WorldThings& saved,
                        const Change& change) {
  // New and gone are dealt with before anything else because each has -1 on one side, which must
  // not be used as a position.
  if (change.kind == Change::kNew) {
    const Thing& now = saved.things[static_cast<std::size_t>(change.after)];
    return ThingName(saved, now) + " new: " + Where(saved, now);
  }
  const Thing& was = new_game.things[static_cast<std::size_t>(change.before)];
  const std::string name = ThingName(new_game, was);
  if (change.kind == Change::kGone)
    return name + " gone: was " + Where(new_game, was);
  const Thing& now = saved.things[static_cast<std::size_t>(change.after)];
  const std::string count = std::to_string(now.quantity);
  std::string parts;
  switch (change.kind) {
    case Change::kSplit:
      // A split's parts are the save's piles: 100 of which 40 went elsewhere reads "split: 60
      // stay, 40 now" and where they are.
      for (const int p : change.parts) {
        const Thing& part = saved.things[static_cast<std::size_t>(p)];
        parts += ", " + std::to_string(part.quantity) + " now " + Where(saved, part);
      }
      return name + " " + Where(new_game, was) + " split: " + count + " stay" + parts;
    case Change::kMerged:
      // A merge's parts are the new game's piles, so they are looked up there; the count "there"
      // is what the place held before.
      for (const int p : change.parts) {
        const Thing& part = new_game.things[static_cast<std::size_t>(p)];
        parts += " and " + std::to_string(part.quantity) + " that were " + Where(new_game, part);
      }
      return ThingName(saved, now) + " " + Where(saved, now) + ", merged from " +
             std::to_string(was.quantity) + " there" + parts;
    case Change::kRecounted:
      return name + " " + Where(new_game, was) + ": now " + count;
    case Change::kGiven:
      return name + " given by " + Carrier(new_game, was) + " to " + Carrier(saved, now);
    case Change::kTaken:
      return name + " taken by " + Carrier(saved, now) + ": was " + Where(new_game, was);
    case Change::kPutDown:
      return name + " put down by " + Carrier(new_game, was) + ": now " + Where(saved, now);
    case Change::kChanged:
      return name + " " + Where(new_game, was) + " changed: frame " + std::to_string(was.frame) +
             ", now " + std::to_string(now.frame);
    default:
      return name + " moved: was " + Where(new_game, was) + ", now " + Where(saved, now);
  }
}

bool SaveIsOfThisGame(const WorldThings& new_game, const WorldThings& saved) {
  // A save without people gives nothing to compare and is accepted. One with more people than the
  // new game is accepted too if the names agree; the extra ones are not compared.
  if (saved.people.empty())
    return true;
  if (saved.people.size() < new_game.people.size())
    return false;
  // Starts at 1, so another name for the first person does not refuse the save.
  for (std::size_t p = 1; p < new_game.people.size(); ++p) {
    if (saved.people[p].name != new_game.people[p].name)
      return false;
  }
  return true;
}

namespace {

// Whether the index of world's things fits what the reading has left,
// taking it: a list for each thing and each person, and each thing in one of
// them, grown by doubling. Else the refusal is in error.
bool IndexFits(const WorldThings& world_things, ReadingBudget* budget, const char* whose,
               std::string* error) {
  // Where a vector takes 24 bytes and an int 4, this is 40 bytes a thing and 24 a person: 100000
  // things and 300 people come to 4007200 bytes. Call it before BuildThingsIndex, so that too
  // large a world ends in a message rather than in the allocation.
  const std::uint64_t bytes =
      world_things.things.size() * (sizeof(std::vector<int>) + 4 * sizeof(int)) +
      world_things.people.size() * sizeof(std::vector<int>);
  std::string why;
  if (budget->Fits(bytes, true, &why))
    return true;
  *error = std::string(whose) + " " + std::to_string(world_things.things.size()) +
           " things, with the index the page finds them by, " + why;
  return false;
}

}  // namespace

bool LoadPageAnswers(const std::string& game_dir, const WorldLoadOptions& load,
                     PageAnswers* answers, std::string* error) {
  // Everything is read into a local and moved out only at the very end, so a failure leaves
  // *answers as it was. The indexes hold positions, not pointers, and stay right after the move.
  PageAnswers read;
  // One budget for the whole load: what the pictures and the new game take is no longer there for
  // the save.
  ReadingBudget budget;
  WorldLoadOptions new_game = load;
  // Without the save path this reads the game as it starts, which is the side SaveChanges compares
  // a save against.
  new_game.save_path.clear();
  if (!LoadShapesAndPalettes(game_dir, new_game, &read.pictures, error, &budget) ||
      !LoadWorldThings(game_dir, new_game, &read.new_game, error, &budget) ||
      !IndexFits(read.new_game, &budget, "the new game's", error))
    return false;
  read.new_index = BuildThingsIndex(read.new_game);
  if (!load.save_path.empty()) {
    if (!LoadWorldThings(game_dir, load, &read.saved, error, &budget))
      return false;
    // Checked before the index is built, since positions and names of another game's people would
    // make every comparison with the new game meaningless.
    if (!SaveIsOfThisGame(read.new_game, read.saved)) {
      *error = "the saved game's people are not this game's: it is the save of another game";
      return false;
    }
    if (!IndexFits(read.saved, &budget, "the saved game's", error))
      return false;
    read.saved_index = BuildThingsIndex(read.saved);
    read.has_save = true;
  }
  *answers = std::move(read);
  return true;
}

}  // namespace world
