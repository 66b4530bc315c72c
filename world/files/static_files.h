// Where a game's static files are found: a patch folder's file takes the
// place of STATIC's of the same name, as in Exult, and a map other than the
// first has its own U7MAP and U7IFIXnn in the folders' mapNN.
#pragma once

#include <string>
#include <vector>

#include "world/files/game_folder.h"

namespace world {

struct StaticFiles {
  FolderNames statics;                   // GAME/STATIC
  std::vector<FolderNames> patches;      // the patch folder, when there is one
  int map = 0;                           // 0: the main map; else its mapNN folders
  std::vector<FolderNames> map_folders;  // patch/mapNN, then STATIC/mapNN
};

// The folders of game_dir for map (0 to 255): its STATIC, and patch_dir when
// set, else GAME/patch when it exists (where Exult and its map editor keep a
// world's changes). False with a message when STATIC, a named patch folder or
// the map's folder cannot be read, or the map has no folder.
bool FindStaticFiles(const std::string& game_dir, const std::string& patch_dir, int map,
                     StaticFiles* files, std::string* error);

// The path of the file called name: the patch folder's, else STATIC's; a map's
// own file (map_file) from its mapNN folders. "" when there is none.
std::string FindStaticFile(const StaticFiles& files, const std::string& name,
                           bool map_file = false);

// Map n's folder or member prefix: "map" and n in two lower-case hex digits.
std::string MapFolderName(int map);

// The name of superchunk s's file: prefix and s in two lower-case hex digits
// (U7IFIX0a, U7IREG8f).
std::string SuperchunkFileName(const char* prefix, int superchunk);

}  // namespace world
