// Writers of the files of the game's people and names, as world/npcs.h,
// world/schedules.h and world/names.h read them: for the demo world and test
// fixtures.
#pragma once

#include <string>
#include <vector>

#include "world/files/formats.h"
#include "world/schedules.h"

namespace world {

struct PersonRecord {
  std::string name;  // at most 16 bytes are written
  int shape = 0;
  int frame = 0;
  int x = 0;  // world tile
  int y = 0;
  int lift = 0;
  int activity = 0;
  bool unused = false;
  bool dead = false;  // written in saved games only, as the game does
  bool in_party = false;
  bool asleep = false;
  std::vector<GameObjectRecord> inventory;  // x and y: places in the inventory
  int health = 30;                          // written 0 for the dead whose health is above it
  int strength = 0;                         // bits 0-4 (Serpent Isle) or 0-5 of byte 18
  bool met = false, zombie = false, petra = false, polymorphed = false;
};

// NPC.DAT: all the people counted as having usecode, person 0 first. As
// Exult writes a saved game (exult_lists, with saved_game): each person's
// flags say a list of scheduled usecode follows, and an empty one (255, 2)
// does, after the inventory.
std::string PeopleFileBytes(const std::vector<PersonRecord>& people, bool saved_game,
                            bool exult_lists = false);

// SCHEDULE.DAT: by person number (person 0's list is not written), with
// 4-byte entries, or Exult's 8-byte ones (the -1 layout).
std::string ScheduleFileBytes(const std::vector<std::vector<ScheduleEntry>>& by_person,
                              bool exult_layout);

// TEXT.FLX: the names by shape number.
std::string NamesFileBytes(const std::vector<std::string>& names);

}  // namespace world
