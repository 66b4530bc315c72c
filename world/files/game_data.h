// The files that hold a game's movable objects and its people (U7IREGnn,
// NPC.DAT, SCHEDULE.DAT and the rest), by name: a new game's, the members of
// INITGAME.DAT, or a saved game's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/files/game_folder.h"
#include "world/files/reading_budget.h"
#include "world/files/static_files.h"

namespace world {

struct GameDataFile {
  std::string name;  // as stored; another map's files as "mapNN/NAME"
  std::vector<std::uint8_t> bytes;
  std::string where;  // where in its origin it came from, for messages: "its member 'npc.dat'"
};

struct GameData {
  std::string origin;       // the file or folder the files came from, for messages
  bool is_archive = false;  // origin is one file holding the others
  // The people are written as a saved game writes them: those of a saved
  // game, and of a patch folder's INITGAME.DAT, where Exult's map editor
  // saves its world; STATIC's INITGAME.DAT holds them as the game first has them.
  bool as_saved = false;
  std::vector<GameDataFile> files;
  // What the user should know about what the files leave out, one sentence
  // each (a saved game of the game itself lacks the objects near the party).
  std::vector<std::string> notes;
};

// A new game's files when save_path is empty: the members of INITGAME.DAT
// (a patch folder's first, as_saved), a Flex of files or a ZIP archive. Else the saved
// game's at save_path: a GAMEDAT folder; a file of Exult's (exultNNbg.sav,
// exultNNsi.sav: a ZIP archive after an 80-byte title, or a Flex of files);
// or a saved game of the game itself, a Flex of files. Another map's files
// come as "mapNN/NAME" from each form (a mapNN folder, a nested Flex, ZIP
// members). Every form is read one way, for the tools and the page alike:
// a folder's plain files (and its mapNN folders' as "mapNN/NAME"), an
// archive's members and the files packed in them, each at most 64 MB; a
// name that no file of a game has ("", ".", "..") and two files of one name
// (case aside), wherever each came from, are refused, naming both. The files
// are charged to budget (a budget of their own when null) as they are read
// and before anything is unpacked, and stay charged: the caller gives them
// back (GameDataBytes) once it lets them go. Answers true, or false with a
// message naming the file and the bound passed, nothing charged.
bool ReadGameData(const StaticFiles& files, const std::string& save_path, GameData* data,
                  std::string* error, ReadingBudget* budget = nullptr);
// The same with STATIC alone, without a patch folder.
bool ReadGameData(const FolderNames& statics, const std::string& save_path, GameData* data,
                  std::string* error, ReadingBudget* budget = nullptr);

// What the files hold in all.
std::uint64_t GameDataBytes(const GameData& data);

// Whether data holds a U7IREGnn of map; if not, false with the message that a
// saved game named for it is no saved game of this world.
bool HoldsGameObjects(const GameData& data, int map, std::string* error);

// The file called name, matched without regard to case; null when there is none.
const GameDataFile* FindGameDataFile(const GameData& data, const std::string& name);

// A message about one of the files: "'origin' holds a NAME that what" for an
// archive, "'origin/NAME' what" for a folder.
std::string AboutGameDataFile(const GameData& data, const GameDataFile& file,
                              const std::string& what);

}  // namespace world
