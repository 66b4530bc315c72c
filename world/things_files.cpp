#include "world/things_files.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include "world/files/game_data.h"
#include "world/files/game_folder.h"
#include "world/files/static_files.h"
#include "world/readers.h"

using base::AboutFile;
using base::kChunksPerSuperchunk;
using base::kSuperchunkCount;

namespace world {

namespace {

constexpr std::uint64_t kLargestSmallFileBytes = 1u << 20;     // TFA.DAT
constexpr std::uint64_t kLargestShapesBytes = 256u << 20;      // SHAPES.VGA, as the world reads it
constexpr std::uint64_t kLargestNamesBytes = 16u << 20;        // TEXT.FLX, SCHEDULE.DAT
constexpr std::uint64_t kLargestObjectsBytes = 64u << 20;      // one U7IFIXnn
constexpr std::uint64_t kLargestFixedBytes = 64u << 20;        // all of them together
constexpr std::uint64_t kLargestGameObjectsBytes = 32u << 20;  // all U7IREGnn together
constexpr std::uint64_t kLargestUsecodeBytes = 64u << 20;      // the games' are 1 to 2 MB
constexpr std::size_t kLongestIdentityBytes = 64;

// Reads the static file called name (a patch folder's, or the map's own
// with map_file, in the place of STATIC's) into *bytes; *found is false (and
// the answer true) when there is none.
// The file must fit what budget has left while it is held.
bool ReadStaticFile(const StaticFiles& files, const std::string& name, bool map_file,
                    std::uint64_t largest, const ReadingBudget& budget, bool* found,
                    std::vector<std::uint8_t>* bytes, std::string* error) {
  const std::string path = FindStaticFile(files, name, map_file);
  *found = !path.empty();
  return !*found || ReadWholeFile(path, largest, bytes, error, &budget);
}

// Adds the static file called name through add, when there is one.
bool AddStaticFile(const StaticFiles& files, const std::string& name, bool map_file,
                   std::uint64_t largest, const ReadingBudget& budget, std::string* error,
                   const std::function<bool(const std::uint8_t*, std::size_t, std::string*)>& add) {
  bool found = false;
  std::vector<std::uint8_t> bytes;
  if (!ReadStaticFile(files, name, map_file, largest, budget, &found, &bytes, error))
    return false;
  std::string why;
  if (found && !add(bytes.data(), bytes.size(), &why)) {
    *error = AboutFile(FindStaticFile(files, name, map_file), why);
    return false;
  }
  return true;
}

// How many shapes SHAPES.VGA numbers (at least those of the original games),
// so that a world of Exult's map editor keeps its shapes past 1,023.
bool CountShapes(const StaticFiles& files, const ReadingBudget& budget, std::size_t* count,
                 std::string* error) {
  *count = kShapeCount;
  return AddStaticFile(files, "SHAPES.VGA", false, kLargestShapesBytes, budget, error,
                       [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                         std::vector<FlexEntry> entries;
                         if (!ReadFlexEntries(b, n, &entries, why))
                           return false;
                         *count = std::max<std::size_t>(
                             kShapeCount, std::min<std::size_t>(entries.size(), kMostShapes));
                         return true;
                       });
}

// What the U7IFIXnn files hold in all, by their sizes, before any is read.
std::uint64_t FixedFilesBytes(const StaticFiles& files) {
  std::uint64_t bytes = 0;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    const std::string path = FindStaticFile(files, SuperchunkFileName("U7IFIX", s), true);
    std::error_code failed;
    const std::uintmax_t size = path.empty() ? 0 : std::filesystem::file_size(path, failed);
    bytes += failed ? 0 : size;  // one that cannot be read says so when it is
  }
  return bytes;
}

// At most how many things the fixed objects make, a record of 4 bytes or
// more each in the entries that are read. A file that cannot be read or is
// damaged counts for nothing here: reading it says what is wrong.
std::uint64_t MostFixedThings(const StaticFiles& files, const ReadingBudget& budget) {
  std::uint64_t record_bytes = 0;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    bool found = false;
    std::vector<std::uint8_t> bytes;
    std::vector<FlexEntry> entries;
    std::string ignored;
    if (!ReadStaticFile(files, SuperchunkFileName("U7IFIX", s), true, kLargestObjectsBytes, budget,
                        &found, &bytes, &ignored) ||
        !found || !ReadFlexEntries(bytes.data(), bytes.size(), &entries, &ignored))
      continue;
    for (std::size_t c = 0; c < std::min<std::size_t>(entries.size(), kChunksPerSuperchunk); ++c)
      record_bytes += entries[c].size;
  }
  return record_bytes / 4;
}

// Where another map's objects come in the game's files: under its folder's
// name. Its people are the game's.
std::string MapPrefix(int map) {
  return map == 0 ? "" : MapFolderName(map) + "/";
}

// What map's U7IREGnn files hold in all.
std::uint64_t GameObjectFilesBytes(const GameData& data, int map) {
  const std::string map_prefix = MapPrefix(map);
  std::uint64_t bytes = 0;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    const GameDataFile* file = FindGameDataFile(data, map_prefix + SuperchunkFileName("U7IREG", s));
    bytes += file != nullptr ? file->bytes.size() : 0;
  }
  return bytes;
}

// At most how many things the game's files make, the objects of map's
// U7IREGnn and those that people carry: an object takes a length byte and a
// body of at least 6 bytes.
std::uint64_t MostGameThings(const GameData& data, int map) {
  std::uint64_t objects_bytes = GameObjectFilesBytes(data, map);
  if (objects_bytes > kLargestGameObjectsBytes)
    return 0;
  for (const char* people : {"NPC.DAT", "MONSNPCS.DAT"}) {
    const GameDataFile* file = FindGameDataFile(data, people);
    objects_bytes += file != nullptr ? file->bytes.size() : 0;
  }
  return objects_bytes / 7;
}

// The texts of signs and books, from STATIC's USECODE with a patch folder's
// over it (its functions take the place of those of the same id, as in
// Exult), for the game IDENTITY names. The map and the rest of what the
// world holds do not need them: a missing or damaged USECODE leaves a
// sentence in texts_problem, not an error.
void AddUsecodeTexts(const StaticFiles& files, const GameData& data, ReadingBudget* budget,
                     WorldThings* world_things) {
  world_things->text_run_of.assign(world_things->things.size(), -1);
  std::vector<std::string> paths = {FindInFolder(files.statics, "USECODE")};
  for (const FolderNames& patch : files.patches)
    paths.push_back(FindInFolder(patch, "USECODE"));
  Usecode usecode;
  bool found = false;
  for (const std::string& path : paths) {
    if (path.empty())
      continue;
    found = true;
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, std::min(kLargestUsecodeBytes, budget->left), &bytes, &why)) {
      world_things->texts_problem = why;
      return;
    }
    if (!budget->Fits(bytes.size(), true, &why)) {
      world_things->texts_problem = AboutFile(path, why);
      return;
    }
    if (!AddUsecode(std::move(bytes), &usecode, &why)) {
      world_things->texts_problem = AboutFile(path, why);
      return;
    }
  }
  if (!found) {
    world_things->texts_problem =
        AboutFile(files.statics.path, "holds no USECODE: no texts of signs and books");
    return;
  }
  std::string identity;
  if (const GameDataFile* file = FindGameDataFile(data, "IDENTITY")) {
    identity.assign(file->bytes.begin(),
                    file->bytes.begin() + static_cast<std::ptrdiff_t>(
                                              std::min(file->bytes.size(), kLongestIdentityBytes)));
  }
  AddThingTexts(usecode, UsecodeGameOfIdentity(identity), world_things);
}

// Which game it is (before TEXT.FLX and NPC.DAT, whose layouts differ),
// and what the world knows of each shape: its class (TFA.DAT) and its name
// (TEXT.FLX). Without people_only, a SHAPES.VGA that cannot be counted is an
// error; with it, the original games' count serves.
bool ReadShapeKnowledge(const StaticFiles& statics, bool people_only, ReadingBudget* budget,
                        WorldThings* read, std::string* error) {
  if (!ReadGame(statics.statics, &read->game, error, budget))
    return false;
  std::size_t shape_count = kShapeCount;
  if (!CountShapes(statics, *budget, &shape_count, error)) {
    if (!people_only)
      return false;
    shape_count = kShapeCount;
  }
  read->infos.assign(shape_count, ShapeInfo{});
  budget->Fits(shape_count * sizeof(ShapeInfo), true, nullptr);  // a few hundred KB
  return AddStaticFile(statics, "TFA.DAT", false, kLargestSmallFileBytes, *budget, error,
                       [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                         return ReadShapeInfoFile(b, n, &read->infos, why, shape_count);
                       }) &&
         AddStaticFile(statics, "TEXT.FLX", false, kLargestNamesBytes, *budget, error,
                       [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                         // The names and their forms take no more than twice the file.
                         return budget->Fits(2 * std::uint64_t{n}, true, why) &&
                                AddShapeNames(b, n, read, why);
                       });
}

// Each 4-byte record of U7IFIXnn becomes a thing of many more bytes: the
// files together are bounded, not each alone, before any is read.
bool FixedFilesFit(const StaticFiles& statics, std::uint64_t fixed_bytes, std::string* error) {
  if (fixed_bytes <= kLargestFixedBytes)
    return true;
  *error = AboutFile(statics.statics.path, "holds U7IFIX files of more than the " +
                                               std::to_string(kLargestFixedBytes >> 20) +
                                               " MB that a world's fixed objects can justify");
  return false;
}

// As for the fixed objects: each entry of a few bytes becomes a thing.
bool GameObjectFilesFit(const GameData& data, int map, std::string* error) {
  if (GameObjectFilesBytes(data, map) <= kLargestGameObjectsBytes)
    return true;
  *error = AboutFile(data.origin, "holds U7IREG files of more than the " +
                                      std::to_string(kLargestGameObjectsBytes >> 20) +
                                      " MB that a world's game objects can justify");
  return false;
}

// The things are reserved once, for as many as the files can make: grown a
// few at a time they would take up to three times their size meanwhile, in
// memory that a WebAssembly module never gives back.
bool ReserveThings(const StaticFiles& statics, const GameData& data, int map,
                   std::uint64_t fixed_bytes, bool people_only, ReadingBudget* budget,
                   WorldThings* read, std::string* error) {
  const std::uint64_t most_things =
      people_only ? 0 : MostFixedThings(statics, *budget) + MostGameThings(data, map);
  std::string past;
  if (!budget->Fits(most_things * sizeof(Thing), true, &past)) {
    *error = AboutFile(statics.statics.path,
                       "holds U7IFIX files of " + std::to_string(fixed_bytes) +
                           " bytes whose objects, with the game's " +
                           std::to_string(GameDataBytes(data)) + " bytes, " + past);
    return false;
  }
  read->things.reserve(most_things);
  return true;
}

bool AddFixedObjects(const StaticFiles& statics, const ReadingBudget& budget, WorldThings* read,
                     std::string* error) {
  for (int s = 0; s < kSuperchunkCount; ++s) {
    if (!AddStaticFile(statics, SuperchunkFileName("U7IFIX", s), true, kLargestObjectsBytes, budget,
                       error, [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                         return AddFixedThings(b, n, s, read, why);
                       }))
      return false;
  }
  return true;
}

// Adds the game's file called name through add, when it has one.
bool AddGameDataFile(
    const GameData& data, const std::string& name, std::string* error,
    const std::function<bool(const std::uint8_t*, std::size_t, std::string*)>& add) {
  const GameDataFile* file = FindGameDataFile(data, name);
  std::string why;
  if (file != nullptr && !add(file->bytes.data(), file->bytes.size(), &why)) {
    *error = AboutGameDataFile(data, *file, why);
    return false;
  }
  return true;
}

// The clock of GAMEWIN.DAT and the notes of notebook.xml, where the game's
// files hold them; a damaged one leaves its problem told, not an error.
void AddClockAndNotebook(const GameData& data, WorldThings* read) {
  std::string why;
  if (const GameDataFile* file = FindGameDataFile(data, "GAMEWIN.DAT")) {
    if (!ReadGameClock(file->bytes.data(), file->bytes.size(), &read->clock, &why))
      read->clock_problem = AboutGameDataFile(data, *file, why);
  }
  if (const GameDataFile* file = FindGameDataFile(data, "NOTEBOOK.XML")) {
    if (!ReadNotebook(file->bytes.data(), file->bytes.size(), &read->notes, &why))
      read->notebook_problem = AboutGameDataFile(data, *file, why);
  }
}

// The game's objects of map, its people and monsters, the key ring and the
// people's days: from the game's files, the schedules from STATIC when the
// game has none of its own.
bool AddGameFiles(const StaticFiles& statics, const GameData& data, int map, bool people_only,
                  const ReadingBudget& budget, WorldThings* read, std::string* error) {
  const std::string map_prefix = MapPrefix(map);
  for (int s = 0; s < kSuperchunkCount && !people_only; ++s) {
    if (!AddGameDataFile(data, map_prefix + SuperchunkFileName("U7IREG", s), error,
                         [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                           return AddGameThings(b, n, s, read, why);
                         }))
      return false;
  }
  // Exult reads only STATIC's INITGAME.DAT with a new game's rules.
  const bool new_game = !data.as_saved;
  if (!AddGameDataFile(data, "NPC.DAT", error,
                       [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                         return AddPeople(b, n, new_game, read, why);
                       }) ||
      !AddGameDataFile(data, "MONSNPCS.DAT", error,
                       [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                         return AddMonsters(b, n, read, why);
                       }))
    return false;
  AddClockAndNotebook(data, read);
  if (const GameDataFile* ring = FindGameDataFile(data, "KEYRING.DAT"))
    AddKeyRing(ring->bytes.data(), ring->bytes.size(), read);
  const auto add_schedules = [&](const std::uint8_t* b, std::size_t n, std::string* why) {
    return AddSchedules(b, n, read, why);
  };
  if (FindGameDataFile(data, "SCHEDULE.DAT") != nullptr)
    return AddGameDataFile(data, "SCHEDULE.DAT", error, add_schedules);
  return AddStaticFile(statics, "SCHEDULE.DAT", false, kLargestNamesBytes, budget, error,
                       add_schedules);
}

}  // namespace

bool LoadWorldThings(const std::string& game_dir, const std::string& save_path,
                     WorldThings* world_things, std::string* error) {
  WorldLoadOptions load;
  load.save_path = save_path;
  return LoadWorldThings(game_dir, load, world_things, error);
}

bool LoadWorldThings(const std::string& game_dir, const WorldLoadOptions& load,
                     WorldThings* world_things, std::string* error, ReadingBudget* shared_budget,
                     bool people_only) {
  StaticFiles statics;
  if (!FindStaticFiles(game_dir, load.patch_dir, load.map, &statics, error))
    return false;
  ReadingBudget own;
  ReadingBudget& budget = shared_budget != nullptr ? *shared_budget : own;
  const ReadingBudget at_start = budget;
  // Nothing read is kept when the reading fails.
  const auto refuse = [&] {
    budget = at_start;
    return false;
  };
  WorldThings read;
  const std::uint64_t fixed_bytes = FixedFilesBytes(statics);
  GameData data;
  if (!ReadShapeKnowledge(statics, people_only, &budget, &read, error) ||
      !FixedFilesFit(statics, fixed_bytes, error) ||
      !ReadGameData(statics, load.save_path, &data, error, &budget) ||
      (!load.save_path.empty() && !HoldsGameObjects(data, load.map, error)) ||
      !GameObjectFilesFit(data, load.map, error) ||
      !ReserveThings(statics, data, load.map, fixed_bytes, people_only, &budget, &read, error) ||
      (!people_only && !AddFixedObjects(statics, budget, &read, error)) ||
      !AddGameFiles(statics, data, load.map, people_only, budget, &read, error))
    return refuse();
  AddUsecodeTexts(statics, data, &budget, &read);
  budget.Give(GameDataBytes(data));  // let go with data
  *world_things = std::move(read);
  return true;
}

}  // namespace world
