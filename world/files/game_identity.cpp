/*
 * Finds the game by taking IDENTITY from a set of game files, cutting its text down to a bare name
 * and looking that up in a short table. The ReadGame overloads lead there: the one given a folder
 * path finds STATIC first, then the other loads the files through ReadGameData and hands them to
 * GameOfData.
 */
#include "world/files/game_identity.h"

namespace world {

const char* GameName(Game game) {
  switch (game) {
    case Game::kUltima7:
      return "Ultima VII";
    case Game::kForgeOfVirtue:
      return "Forge of Virtue";
    case Game::kSerpentIsle:
      return "Serpent Isle";
    case Game::kSilverSeed:
      return "Silver Seed";
    case Game::kUnknown:
      break;
  }
  return "unknown";
}

Game GameOfIdentity(const std::string& text) {
  // The length 4 makes the zero byte one of the terminators. "FORGE \r\n" is cut to "FORGE " here
  // and trimmed to "FORGE" below.
  std::string identity = text.substr(0, text.find_first_of(std::string("\x1a\r\n\0", 4)));
  while (!identity.empty() && identity.back() == ' ')
    identity.pop_back();
  const std::pair<const char*, Game> known[] = {{"ULTIMA7", Game::kUltima7},
                                                {"FORGE", Game::kForgeOfVirtue},
                                                {"SERPENT ISLE", Game::kSerpentIsle},
                                                {"SILVER SEED", Game::kSilverSeed}};
  for (const auto& [name, game] : known) {
    if (identity == name)
      return game;
  }
  return Game::kUnknown;
}

Game GameOfData(const GameData& data) {
  const GameDataFile* identity = FindGameDataFile(data, "IDENTITY");
  if (identity == nullptr)
    return Game::kUnknown;
  return GameOfIdentity(std::string(identity->bytes.begin(), identity->bytes.end()));
}

bool ReadGame(const FolderNames& statics, Game* game, std::string* error, ReadingBudget* budget) {
  *game = Game::kUnknown;
  if (FindInFolder(statics, "INITGAME.DAT").empty())
    return true;
  GameData data;
  if (!ReadGameData(statics, "", &data, error, budget))
    return false;
  *game = GameOfData(data);
  // Only the answer outlives data, so its charge goes back here; a failed ReadGameData has charged
  // nothing.
  if (budget != nullptr)
    budget->Give(GameDataBytes(data));
  return true;
}

bool ReadGame(const std::string& game_dir, Game* game, std::string* error) {
  StaticFiles files;
  if (!FindStaticFiles(game_dir, "", 0, &files, error))
    return false;
  return ReadGame(files.statics, game, error);
}

}  // namespace world
