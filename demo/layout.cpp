#include "demo/layout.h"

#include <cerrno>
#include <cstring>
#include "world/files/zip_archive.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

using world::ExultZipBytes;
using world::FixedObjectRecord;
using world::FlexArchive;
using world::GameLayout;
using world::GameWorld;
using world::kShapeCount;
using world::WriteGameDirectory;
using world::WriteWholeFile;

namespace demo {

namespace {

constexpr const char* kSavedGameTitle = "Vantrel demo save";
constexpr const char* kSavedGameVersion = "Vantrel demo world\n";

std::vector<std::string> SwapRedAndBlue(std::vector<std::string> palettes) {
  for (std::string& palette : palettes) {
    for (std::size_t at = 0; at + 2 < palette.size(); at += 3)
      std::swap(palette[at], palette[at + 2]);
  }
  return palettes;
}

// Whether path is a folder of its own (or nothing yet), never a link.
bool IsFolderOrNothing(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0)
    return true;
  return S_ISDIR(info.st_mode);
}

// Removes the file at path when it begins with start: what this command
// wrote there, never a file of the user's.
void RemoveIfItBegins(const std::string& path, const std::string& start) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return;
  std::string bytes(start.size(), '\0');
  const bool ours = std::fread(&bytes[0], 1, bytes.size(), file) == bytes.size() && bytes == start;
  std::fclose(file);
  if (ours)
    std::remove(path.c_str());
}

// The game the world is, by the IDENTITY of its INITGAME.DAT.
world::Game GameOf(const GameWorld& world) {
  for (const auto& file : world.initgame_files) {
    if (file.first == "IDENTITY")
      return world::GameOfIdentity(file.second);
  }
  return world::Game::kUnknown;
}

}  // namespace

GameWorld DemoWorldInExultLayout(const GameWorld& world) {
  GameWorld exult = world;
  exult.palettes = SwapRedAndBlue(world.palettes);
  // The first superchunk with fixed objects: its objects of the first one's
  // shape take the copy numbered kShapeCount.
  for (std::vector<FixedObjectRecord>& records : exult.fixed_objects) {
    if (records.empty())
      continue;
    const int shape = records.front().shape;
    exult.shapes.resize(kShapeCount + 1);
    exult.shapes[kShapeCount] = world.shapes[static_cast<std::size_t>(shape)];
    exult.shape_info.resize(kShapeCount + 1);
    exult.shape_info[kShapeCount] = world.shape_info[static_cast<std::size_t>(shape)];
    for (FixedObjectRecord& record : records) {
      if (record.shape == shape)
        record.shape = kShapeCount;
    }
    break;
  }
  return exult;
}

bool WriteDemoWorld(const std::string& dir, const GameWorld& world, GameLayout layout,
                    std::string* problem) {
  namespace fs = std::filesystem;
  const std::string patch = dir + "/" + kDemoPatchFolder;
  const std::string patch_palettes = patch + "/PALETTES.FLX";
  const std::string saved_game = dir + "/" + DemoSavedGameName(GameOf(world));
  if (!IsFolderOrNothing(patch)) {
    *problem = patch + " is not a folder (a link is never written through)";
    return false;
  }
  if (layout == GameLayout::kOriginal) {
    if (!WriteGameDirectory(dir, world)) {
      *problem = "cannot write the game files into " + dir + "/STATIC: " + std::strerror(errno);
      return false;
    }
    RemoveIfItBegins(patch_palettes, FlexArchive("Vantrel palettes", world.palettes));
    std::error_code ignored;
    fs::remove(patch, ignored);  // only when nothing else is in it
    for (const char* name : {kDemoSavedGameName, kDemoSerpentIsleSavedGameName})
      RemoveIfItBegins(dir + "/" + name, kSavedGameTitle);
    return true;
  }
  const GameWorld exult = DemoWorldInExultLayout(world);
  if (!WriteGameDirectory(dir, exult, GameLayout::kExult)) {
    *problem = "cannot write the game files into " + dir + "/STATIC: " + std::strerror(errno);
    return false;
  }
  std::error_code error;
  fs::create_directories(patch, error);
  if (error || !WriteWholeFile(patch_palettes, FlexArchive("Vantrel palettes", world.palettes))) {
    *problem = "cannot write " + patch_palettes;
    return false;
  }
  // The saved game as Exult writes it: what it says of itself, the versions
  // of the program that began and saved it, then GAMEDAT's files (the
  // objects, people, clock and notebook of the original layout's save),
  // each under the lower-case name Exult gives it.
  auto saved = exult.exult_save_files;
  saved.emplace_back("exult.ver", kSavedGameVersion);
  saved.emplace_back("newgame.ver", kSavedGameVersion);
  saved.insert(saved.end(), exult.gamedat_files.begin(), exult.gamedat_files.end());
  for (auto& file : saved) {
    for (char& c : file.first)
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (!WriteWholeFile(saved_game, ExultZipBytes(kSavedGameTitle, saved))) {
    *problem = "cannot write " + saved_game;
    return false;
  }
  // The other game's save, from an earlier run, is not this world's.
  for (const char* name : {kDemoSavedGameName, kDemoSerpentIsleSavedGameName}) {
    if (dir + "/" + name != saved_game)
      RemoveIfItBegins(dir + "/" + name, kSavedGameTitle);
  }
  return true;
}

}  // namespace demo
