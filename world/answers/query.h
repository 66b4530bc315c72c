// Finding things and people in what is in the world (world/things.h): by
// name, shape, place and kind. For the objects and npcs commands and the
// web map's search.
#pragma once

#include <string>
#include <vector>

#include "world/things.h"

namespace world {

enum ThingKind : unsigned {
  kKindEggs = 1u << 0,
  kKindContainers = 1u << 1,  // objects of a container shape, full or empty
  kKindKeys = 1u << 2,
  kKindLocks = 1u << 3,
  kKindQuantities = 1u << 4,  // objects of a quantity shape
  kKindFixed = 1u << 5,       // of U7IFIXnn
  kKindGame = 1u << 6,        // the game's objects, not fixed
  kKindCarried = 1u << 7,     // held by a person
  kKindPeople = 1u << 8,      // the people themselves
  kKindNotes = 1u << 9,       // the notes of the Avatar's notebook, which are not things
};

struct ThingQuery {
  std::string name;  // a part of the singular or plural name, any case; "" for any
  int shape = -1;    // -1 for any
  int frame = -1;    // -1 for any
  // A rectangle of tiles (it may wrap past the world's edge), or a circle.
  bool in_region = false;
  int region_x = 0, region_y = 0, region_width = 0, region_height = 0;
  bool near = false;
  int near_x = 0, near_y = 0, near_tiles = 0;
  unsigned kinds = 0;  // any of these ThingKind bits; 0 for all but the people
  // Words that what a sign or book says holds, each of them, any case (in
  // plain letters: runes read as the letters they stand for); "" for any.
  std::string text;
};

// Whether text holds every word of words, without regard to case.
bool TextHoldsWords(const std::string& text, const std::string& words);

// "eggs", "containers", "keys", "locks", "quantities", "fixed", "game",
// "carried", "npcs", "notes": the kind's bit; 0 for another word.
unsigned ThingKindOf(const std::string& word);

// The things that match, in the order of world_things.things; a monster egg
// matches a name by the name of what it makes too.
std::vector<int> FindThings(const WorldThings& world_things, const ThingQuery& query);

// The people that match (by their own names, shape and place) when the
// query's kinds hold kKindPeople, in the order of world_things.people.
std::vector<int> FindPeople(const WorldThings& world_things, const ThingQuery& query);

// The notebook's notes that match (by place; a name or words are looked
// for in their text, any case; a shape matches none) when the query's kinds
// hold kKindNotes, in the notebook's order.
std::vector<int> FindNotes(const WorldThings& world_things, const ThingQuery& query);

}  // namespace world
