/*
 * Gathers the files of a new or saved game into one set in memory, finds files in it by name and
 * words messages about them. An empty save path selects the archive among the statics; any other
 * path is read as a folder. Either reader fills a local set that is handed over only on success,
 * so a failure leaves the caller's data untouched. The set keeps its origin and kind, which decide
 * how later messages name a file.
 */
#include "world/game_data.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "world/readers.h"

namespace {

// Bounds the archive in one case and the sum of a folder's files in the other.
constexpr std::uint64_t kLargestInitGameBytes = 512u << 20;
constexpr std::uint64_t kLargestSavedFileBytes = 64u << 20;  // one file of a GAMEDAT folder

bool ReadInitGame(const FolderNames& statics, GameData* data, std::string* error) {
  const std::string path = FindInFolder(statics, "INITGAME.DAT");
  if (path.empty()) {
    *error = AboutFile(statics.path, "has no INITGAME.DAT");
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, kLargestInitGameBytes, &bytes, error))
    return false;
  std::vector<NamedFlexEntry> members;
  std::string why;
  if (!ReadFlexOfFiles(bytes.data(), bytes.size(), &members, &why)) {
    *error = AboutFile(path, why);
    return false;
  }
  data->origin = path;
  data->is_archive = true;
  for (const NamedFlexEntry& member : members) {
    const std::uint8_t* begin = bytes.data() + member.entry.offset;
    // Copies the member's bytes, as the archive's buffer ends with this function.
    data->files.push_back(GameDataFile{member.name, {begin, begin + member.entry.size}});
  }
  return true;
}

bool ReadGamedatFolder(const std::string& path, GameData* data, std::string* error) {
  FolderNames folder;
  if (!ListFolder(path, &folder)) {
    *error = AboutFile(path, "is not a folder that can be read");
    return false;
  }
  std::vector<std::string> names;
  for (const auto& spellings : folder.by_lower)
    names.push_back(spellings.first);
  // Gives the files an order set by their names alone, whatever order the map yields.
  std::sort(names.begin(), names.end());
  data->origin = path;
  data->is_archive = false;
  std::uint64_t total_bytes = 0;
  for (const std::string& name : names) {
    const std::string file_path = FindInFolder(folder, name);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file_path, ignored))
      continue;  // a saved game's files are plain files; anything else is not one of them
    GameDataFile file;
    // Keeps the spelling found on disk, not the key; without a slash, npos + 1 wraps to 0 and the
    // whole path stays.
    file.name = file_path.substr(file_path.find_last_of('/') + 1);
    if (!ReadWholeFile(file_path, kLargestSavedFileBytes, &file.bytes, error))
      return false;
    total_bytes += file.bytes.size();
    // Checked after each file, so the total passes the limit by one file at most; exactly 512 MB
    // is accepted.
    if (total_bytes > kLargestInitGameBytes) {
      *error = AboutFile(path, "holds more than the " +
                                   std::to_string(kLargestInitGameBytes >> 20) +
                                   " MB that a saved game can justify");
      return false;
    }
    data->files.push_back(std::move(file));
  }
  return true;
}

}  // namespace

bool ReadGameData(const FolderNames& statics, const std::string& save_path, GameData* data,
                  std::string* error) {
  GameData read;
  if (!(save_path.empty() ? ReadInitGame(statics, &read, error)
                          : ReadGamedatFolder(save_path, &read, error)))
    return false;
  *data = std::move(read);
  return true;
}

// The first match wins, and the pointer holds only while data.files is unchanged.
const GameDataFile* FindGameDataFile(const GameData& data, const std::string& name) {
  for (const GameDataFile& file : data.files) {
    if (strcasecmp(file.name.c_str(), name.c_str()) == 0)
      return &file;
  }
  return nullptr;
}

std::string AboutGameDataFile(const GameData& data, const GameDataFile& file,
                              const std::string& what) {
  if (data.is_archive)
    return AboutFile(data.origin, "holds a " + file.name + " that " + what);
  return AboutFile((std::filesystem::path(data.origin) / file.name).string(), what);
}
