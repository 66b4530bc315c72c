#include "world/things_files.h"

#include <functional>
#include <utility>

#include "world/game_data.h"
#include "world/game_files.h"
#include "world/game_folder.h"
#include "world/readers.h"

namespace {

constexpr std::uint64_t kLargestSmallFileBytes = 1u << 20;     // TFA.DAT
constexpr std::uint64_t kLargestNamesBytes = 16u << 20;        // TEXT.FLX, SCHEDULE.DAT
constexpr std::uint64_t kLargestObjectsBytes = 64u << 20;      // one U7IFIXnn
constexpr std::uint64_t kLargestFixedBytes = 64u << 20;        // all of them together
constexpr std::uint64_t kLargestGameObjectsBytes = 32u << 20;  // all U7IREGnn together

// Reads the file of statics called name into *bytes; *found is false (and
// the answer true) when there is none.
bool ReadStaticFile(const FolderNames& statics, const std::string& name, std::uint64_t largest,
                    bool* found, std::vector<std::uint8_t>* bytes, std::string* error) {
  const std::string path = FindInFolder(statics, name);
  *found = !path.empty();
  return !*found || ReadWholeFile(path, largest, bytes, error);
}

// Adds the file of statics called name through add, when there is one.
bool AddStaticFile(const FolderNames& statics, const std::string& name, std::uint64_t largest,
                   std::string* error,
                   const std::function<bool(const std::uint8_t*, std::size_t, std::string*)>& add) {
  bool found = false;
  std::vector<std::uint8_t> bytes;
  if (!ReadStaticFile(statics, name, largest, &found, &bytes, error))
    return false;
  std::string why;
  if (found && !add(bytes.data(), bytes.size(), &why)) {
    *error = AboutFile(FindInFolder(statics, name), why);
    return false;
  }
  return true;
}

}  // namespace

bool LoadWorldThings(const std::string& game_dir, const std::string& save_path, WorldThings* world,
                     std::string* error) {
  FolderNames top, statics;
  if (!ListFolder(game_dir, &top)) {
    *error = AboutFile(game_dir, "is not a folder that can be read");
    return false;
  }
  const std::string statics_path = FindInFolder(top, "STATIC");
  if (statics_path.empty() || !ListFolder(statics_path, &statics)) {
    *error = AboutFile(game_dir, "has no STATIC folder that can be read");
    return false;
  }
  WorldThings read;
  read.infos.assign(kShapeCount, ShapeInfo{});
  if (!AddStaticFile(statics, "TFA.DAT", kLargestSmallFileBytes, error,
                     [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                       return ReadShapeInfoFile(b, n, &read.infos, why);
                     }) ||
      !AddStaticFile(statics, "TEXT.FLX", kLargestNamesBytes, error,
                     [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                       return AddShapeNames(b, n, &read, why);
                     }))
    return false;
  std::uint64_t fixed_bytes = 0;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    if (!AddStaticFile(statics, SuperchunkFileName("U7IFIX", s), kLargestObjectsBytes, error,
                       [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                         fixed_bytes += n;
                         return AddFixedThings(b, n, s, &read, why);
                       }))
      return false;
    // Each 4-byte record becomes a thing of many more bytes: the files
    // together are bounded, not each alone.
    if (fixed_bytes > kLargestFixedBytes) {
      *error = AboutFile(statics_path, "holds U7IFIX files of more than the " +
                                           std::to_string(kLargestFixedBytes >> 20) +
                                           " MB that a world's fixed objects can justify");
      return false;
    }
  }

  GameData data;
  if (!ReadGameData(statics, save_path, &data, error))
    return false;
  const bool new_game = save_path.empty();
  // Each of the game's files, when it has it, through add.
  const auto add_game_file = [&](const std::string& name, const auto& add) {
    const GameDataFile* file = FindGameDataFile(data, name);
    std::string why;
    if (file != nullptr && !add(file->bytes.data(), file->bytes.size(), &why)) {
      *error = AboutGameDataFile(data, *file, why);
      return false;
    }
    return true;
  };
  // As for the fixed objects: each entry of a few bytes becomes a thing.
  std::uint64_t game_bytes = 0;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    const GameDataFile* file = FindGameDataFile(data, SuperchunkFileName("U7IREG", s));
    game_bytes += file != nullptr ? file->bytes.size() : 0;
  }
  if (game_bytes > kLargestGameObjectsBytes) {
    *error = AboutFile(data.origin, "holds U7IREG files of more than the " +
                                        std::to_string(kLargestGameObjectsBytes >> 20) +
                                        " MB that a world's game objects can justify");
    return false;
  }
  for (int s = 0; s < kSuperchunkCount; ++s) {
    if (!add_game_file(SuperchunkFileName("U7IREG", s),
                       [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                         return AddGameThings(b, n, s, &read, why);
                       }))
      return false;
  }
  const auto add_schedules = [&](const std::uint8_t* b, std::size_t n, std::string* why) {
    return AddSchedules(b, n, &read, why);
  };
  if (!add_game_file("NPC.DAT",
                     [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                       return AddPeople(b, n, new_game, &read, why);
                     }) ||
      !add_game_file("MONSNPCS.DAT", [&](const std::uint8_t* b, std::size_t n, std::string* why) {
        return AddMonsters(b, n, &read, why);
      }))
    return false;
  if (FindGameDataFile(data, "SCHEDULE.DAT") != nullptr) {
    if (!add_game_file("SCHEDULE.DAT", add_schedules))
      return false;
  } else if (!AddStaticFile(statics, "SCHEDULE.DAT", kLargestNamesBytes, error, add_schedules)) {
    return false;
  }
  *world = std::move(read);
  return true;
}
