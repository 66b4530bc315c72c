// The answers of world/answers/answers.h as JSON, for the web map. Each thing and
// person is the object that world/answers/things_json.h writes with its "index" (in
// things or people) added; what a container holds, or a person carries, is
// its "contents" or "inventory", to kMostContentDepth containers deep.
#pragma once

#include <string>

#include "world/answers/answers.h"

namespace world {

constexpr int kMostContentDepth = 32;  // deeper contents are left out, "deeper": true
// A list (what a tile, a container or a person holds) tells this many at a
// time, and how many it holds in all as "<list>_count" when that is more: a
// chest of a million coins answers as quickly as one of ten.
constexpr int kMostListed = 100;

// {"x", "y", "people": [person...], "things": [thing...]}: what is at a tile,
// front to back, each thing with its contents.
std::string TileJson(const WorldThings& world_things, const ThingsIndex& index, int x, int y);

// One thing with its contents; a key or a lock with "links": the locks it
// opens or the keys it needs, each {index, name, x, y, held_by}; an egg with
// "egg_distance" (its trigger's, in tiles) and "egg_target" [x, y] where it
// sends the party (null when that is no place of this map).
std::string ThingJson(const WorldThings& world_things, const ThingsIndex& index, int thing);

// Things first to first + kMostListed - 1 of what thing holds, or person
// (is_person) carries at the top, each with its contents: the next window of
// a list.
std::string HeldJson(const WorldThings& world_things, const ThingsIndex& index, bool is_person,
                     int holder, int first);

// One person, with their day, the place at hour (-1: none) and what they carry.
std::string PersonJson(const WorldThings& world_things, const ThingsIndex& index, int person,
                       int hour);

// {"groups": [{name, hits, quantity, first}], "total"}: first is the group's
// first hit in the result's list.
std::string SearchGroupsJson(const SearchResult& result);

// Hits first to first + count - 1 of the result's list, each
// [kind (0 a thing, 1 a person, 2 a note), index, group, x, y, "name",
// "held_by" (a note's: its text)].
std::string SearchHitsJson(const WorldThings& world_things, const SearchResult& result, int first,
                           int count);

// Every person who is in the game at hour (-1: where the game has them now):
// [{index, name, shape, frame, x, y, lift, activity, scheduled}].
std::string PeopleAtHourJson(const WorldThings& world_things, int hour);

// Every egg on the ground: [{index, x, y, lift, kind, distance, summary,
// target: [x, y] or null}].
std::string EggsJson(const WorldThings& world_things);

// Every thing that says something and lies on the ground (kMostTextMarks at
// most): index, x, y, name, kind (of its first text: world/usecode_texts.h's
// TextKindName)
// and text, in one line.
constexpr std::size_t kMostTextMarks = 20000;
std::string TextMarksJson(const WorldThings& world_things);

// What a save changed: [{change: "moved", "split", "merged", "given",
// "taken", "put down", "changed", "recounted", "gone" or "new", name, shape,
// from: {name, x, y, lift, held_by} or null, to: ... or null, parts: [...],
// index, words}], index the thing's in the save (or in the new game when it
// is gone), words the change as ChangeWords tells it.
std::string ChangesJson(const WorldThings& new_game, const WorldThings& saved,
                        const std::vector<Change>& changes);

}  // namespace world
