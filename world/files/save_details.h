// What a saved game says of itself, for a person choosing among saves: the
// title it was saved under and, in Exult's SAVEINFO.DAT, when it was saved
// and the game's time then.
#pragma once

#include <string>

namespace world {

struct SaveDetails {
  std::string title;  // printable ASCII (others as '?'), "" when it names itself nothing
  // The saving machine's local time, when SAVEINFO.DAT is there (year > 0).
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The game's day and time when it was saved, -1 when not known.
  int game_day = -1, game_hour = -1, game_minute = -1;
};

// The details of the saved game at path: a GAMEDAT folder (no title; its
// SAVEINFO.DAT, if any), a file of Exult's (the title in the 80 bytes
// before its ZIP archive or heading its Flex, else a bare ZIP's comment) or
// of the game itself (its Flex's title). Read within the saved games'
// bounds; false with *error when the save cannot be read at all (a title
// read before the rest failed is kept).
bool ReadSaveDetails(const std::string& path, SaveDetails* details, std::string* error);

}  // namespace world
