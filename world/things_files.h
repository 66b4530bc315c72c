// What is in the world of a game installation (world/things.h), read from
// its files: STATIC's TFA.DAT, TEXT.FLX and U7IFIXnn, and the game's own
// files (world/files/game_data.h) of the new game or of a saved game: U7IREGnn,
// NPC.DAT, MONSNPCS.DAT and SCHEDULE.DAT (in the game's files for Serpent
// Isle, in STATIC for Ultima VII). A missing TEXT.FLX leaves every shape
// unnamed ("shape N"); missing NPC.DAT or SCHEDULE.DAT, no people or no days.
#pragma once

#include <string>

#include "world/files/reading_budget.h"
#include "world/things.h"
#include "world/world.h"

namespace world {

// save_path: a saved game, or "" for the new game. Answers true, or false
// with a message naming the file and what is wrong with it.
bool LoadWorldThings(const std::string& game_dir, const std::string& save_path,
                     WorldThings* world_things, std::string* error);
// The same read as load says: its saved game, patch folder and map (its
// game_objects is not looked at: what the world holds always includes them).
// What is read is charged to budget, which stays charged with what the
// things keep (a budget of its own when null); a saved game named that
// holds no U7IREGnn is refused. With people_only, the people alone, with
// their days and what they carry: the objects of U7IFIXnn and U7IREGnn are
// not read, nor SHAPES.VGA but for how many shapes it numbers (the original
// games' count when it cannot say), so that a damaged one of those does not
// keep the people from being listed.
bool LoadWorldThings(const std::string& game_dir, const WorldLoadOptions& load,
                     WorldThings* world_things, std::string* error, ReadingBudget* budget = nullptr,
                     bool people_only = false);

}  // namespace world
