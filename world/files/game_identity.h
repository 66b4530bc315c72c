// Which game a world is: the IDENTITY file inside STATIC's INITGAME.DAT, as
// Exult tells them apart ("ULTIMA7", "FORGE", "SERPENT ISLE", "SILVER SEED",
// ended by a line end or 0x1A). A world without one (a map of Exult's map
// editor, a damaged copy) is of an unknown game and is read as Ultima VII.
#pragma once

#include <string>

#include "world/files/game_data.h"
#include "world/files/static_files.h"

namespace world {

enum class Game { kUnknown, kUltima7, kForgeOfVirtue, kSerpentIsle, kSilverSeed };

// "Ultima VII", "Forge of Virtue", "Serpent Isle", "Silver Seed" or "unknown".
const char* GameName(Game game);

// Serpent Isle and its expansion, whose files differ from Ultima VII's.
inline bool IsSerpentIsle(Game game) {
  return game == Game::kSerpentIsle || game == Game::kSilverSeed;
}

// The game an IDENTITY file's text names; kUnknown for any other.
Game GameOfIdentity(const std::string& text);

// The game of a set of game files by their IDENTITY; kUnknown without one.
Game GameOfData(const GameData& data);

// The game of the installation whose STATIC folder is statics (its own
// INITGAME.DAT, never a patch folder's, as Exult does). A STATIC without an
// INITGAME.DAT is kUnknown; false with a message when it cannot be read.
// What it reads is taken from budget, when given, and given back.
bool ReadGame(const FolderNames& statics, Game* game, std::string* error,
              ReadingBudget* budget = nullptr);
// The same for the installation in game_dir.
bool ReadGame(const std::string& game_dir, Game* game, std::string* error);

}  // namespace world
