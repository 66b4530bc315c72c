// The files that hold a game's movable objects and its people (U7IREGnn,
// NPC.DAT, SCHEDULE.DAT and the rest), by name: a new game's, the members of
// STATIC/INITGAME.DAT, or a saved game's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/game_folder.h"

struct GameDataFile {
  std::string name;  // as stored
  std::vector<std::uint8_t> bytes;
};

struct GameData {
  std::string origin;  // the file or folder the files came from, for messages
  bool is_archive = false;  // origin is one file holding the others
  std::vector<GameDataFile> files;
};

// A new game's files when save_path is empty, else the saved game's at
// save_path: today a GAMEDAT folder. Answers true, or false with a message
// naming the file.
bool ReadGameData(const FolderNames& statics, const std::string& save_path, GameData* data,
                  std::string* error);

// The file called name, matched without regard to case; null when there is none.
const GameDataFile* FindGameDataFile(const GameData& data, const std::string& name);

// A message about one of the files: "'origin' holds a NAME that what" for an
// archive, "'origin/NAME' what" for a folder.
std::string AboutGameDataFile(const GameData& data, const GameDataFile& file,
                              const std::string& what);
