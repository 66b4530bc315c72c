// The demo world's people and what the game knows of its things: the names
// of every shape (TEXT.FLX), a shopkeeper and a guard in every town with
// their days (NPC.DAT, SCHEDULE.DAT in INITGAME.DAT), eggs of every kind in
// the first town, a locked chest in each town's shop holding a bag of gems
// (its key carried by the shopkeeper), a locked door whose key lies in
// another house's chest, a pile of gold coins on each square, and a saved
// game (DIR/GAMEDAT) in which some of these have moved.
//
// The new shapes (people, wolf, bag, gem, key) have a picture each, frame 0,
// though nothing of them stands on the ground to be drawn: the web map shows
// them on cards and where people go. The key is shape 641, as in the game.
#pragma once

#include <vector>

#include "demo/land.h"
#include "world/files/game_identity.h"

namespace demo {

enum DemoThingShape {
  SHAPE_MAN = 200,
  SHAPE_WOMAN,
  SHAPE_GUARD,
  SHAPE_BAG,
  SHAPE_GEM,
  SHAPE_WOLF,
  SHAPE_KEY_RING = 485,
  SHAPE_KEY = 641,
};

// Adds all of the above to a world whose objects are stored (turned by
// shift_column, shift_row chunks), with the files as game's hold them: its
// IDENTITY, the activities' names in TEXT.FLX where the game keeps them,
// SCHEDULE.DAT in STATIC (Ultima VII) or in INITGAME.DAT (Serpent Isle).
// Beside the towns' people: a companion in the party, one dead, one not in
// the world, one waiting, one whose evening a script runs. Serpent Isle's
// people carry its flags (a zombie guard, a polymorphed seer, the companion
// in Petra's body, the shopkeeper met in the save), and its saved game a key
// ring (KEYRING.DAT) whose key opens the second town's shop chest.
void AddPeople(const std::vector<Town>& towns, const std::vector<House>& houses, int shift_column,
               int shift_row, world::Game game, world::GameWorld* world);

}  // namespace demo
