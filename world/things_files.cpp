#include "world/things_files.h"

#include <algorithm>
#include <functional>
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
bool ReadStaticFile(const StaticFiles& files, const std::string& name, bool map_file,
                    std::uint64_t largest, bool* found, std::vector<std::uint8_t>* bytes,
                    std::string* error) {
  const std::string path = FindStaticFile(files, name, map_file);
  *found = !path.empty();
  return !*found || ReadWholeFile(path, largest, bytes, error);
}

// Adds the static file called name through add, when there is one.
bool AddStaticFile(const StaticFiles& files, const std::string& name, bool map_file,
                   std::uint64_t largest, std::string* error,
                   const std::function<bool(const std::uint8_t*, std::size_t, std::string*)>& add) {
  bool found = false;
  std::vector<std::uint8_t> bytes;
  if (!ReadStaticFile(files, name, map_file, largest, &found, &bytes, error))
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
bool CountShapes(const StaticFiles& files, std::size_t* count, std::string* error) {
  *count = kShapeCount;
  return AddStaticFile(files, "SHAPES.VGA", false, kLargestShapesBytes, error,
                       [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                         std::vector<FlexEntry> entries;
                         if (!ReadFlexEntries(b, n, &entries, why))
                           return false;
                         *count = std::max<std::size_t>(
                             kShapeCount, std::min<std::size_t>(entries.size(), kMostShapes));
                         return true;
                       });
}

// At most how many things the fixed objects make, a record of 4 bytes or
// more each in the entries that are read. A file that cannot be read or is
// damaged counts for nothing here: reading it says what is wrong.
std::uint64_t MostFixedThings(const StaticFiles& files) {
  std::uint64_t record_bytes = 0;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    bool found = false;
    std::vector<std::uint8_t> bytes;
    std::vector<FlexEntry> entries;
    std::string ignored;
    if (!ReadStaticFile(files, SuperchunkFileName("U7IFIX", s), true, kLargestObjectsBytes, &found,
                        &bytes, &ignored) ||
        !found || !ReadFlexEntries(bytes.data(), bytes.size(), &entries, &ignored))
      continue;
    for (std::size_t c = 0; c < std::min<std::size_t>(entries.size(), kChunksPerSuperchunk); ++c)
      record_bytes += entries[c].size;
  }
  // More than can be justified is refused by the reading, not reserved.
  return record_bytes > kLargestFixedBytes ? 0 : record_bytes / 4;
}

// At most how many things the game's files make, the objects of map's
// U7IREGnn and those that people carry: an object takes a length byte and a
// body of at least 6 bytes.
std::uint64_t MostGameThings(const GameData& data, int map) {
  const std::string map_prefix = map == 0 ? "" : MapFolderName(map) + "/";
  std::uint64_t objects_bytes = 0;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    const GameDataFile* file = FindGameDataFile(data, map_prefix + SuperchunkFileName("U7IREG", s));
    objects_bytes += file != nullptr ? file->bytes.size() : 0;
  }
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
void AddUsecodeTexts(const StaticFiles& files, const GameData& data, WorldThings* world) {
  world->text_run_of.assign(world->things.size(), -1);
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
    if (!ReadWholeFile(path, kLargestUsecodeBytes, &bytes, &why)) {
      world->texts_problem = why;
      return;
    }
    if (!AddUsecode(std::move(bytes), &usecode, &why)) {
      world->texts_problem = AboutFile(path, why);
      return;
    }
  }
  if (!found) {
    world->texts_problem =
        AboutFile(files.statics.path, "holds no USECODE: no texts of signs and books");
    return;
  }
  std::string identity;
  if (const GameDataFile* file = FindGameDataFile(data, "IDENTITY")) {
    identity.assign(file->bytes.begin(),
                    file->bytes.begin() + static_cast<std::ptrdiff_t>(
                                              std::min(file->bytes.size(), kLongestIdentityBytes)));
  }
  AddThingTexts(usecode, UsecodeGameOfIdentity(identity), world);
}

}  // namespace

bool LoadWorldThings(const std::string& game_dir, const std::string& save_path, WorldThings* world,
                     std::string* error) {
  WorldLoadOptions load;
  load.save_path = save_path;
  return LoadWorldThings(game_dir, load, world, error);
}

bool LoadWorldThings(const std::string& game_dir, const WorldLoadOptions& load, WorldThings* world,
                     std::string* error) {
  StaticFiles statics;
  if (!FindStaticFiles(game_dir, load.patch_dir, load.map, &statics, error))
    return false;
  const std::string& save_path = load.save_path;
  WorldThings read;
  std::size_t shape_count = kShapeCount;
  if (!CountShapes(statics, &shape_count, error))
    return false;
  read.infos.assign(shape_count, ShapeInfo{});
  if (!AddStaticFile(statics, "TFA.DAT", false, kLargestSmallFileBytes, error,
                     [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                       return ReadShapeInfoFile(b, n, &read.infos, why, shape_count);
                     }) ||
      !AddStaticFile(statics, "TEXT.FLX", false, kLargestNamesBytes, error,
                     [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                       return AddShapeNames(b, n, &read, why);
                     }))
    return false;
  GameData data;
  if (!ReadGameData(statics, save_path, &data, error))
    return false;
  // The things are reserved once, for as many as the files can make: grown a
  // few at a time they would take up to three times their size meanwhile, in
  // memory that a WebAssembly module never gives back.
  read.things.reserve(MostFixedThings(statics) + MostGameThings(data, load.map));
  std::uint64_t fixed_bytes = 0;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    if (!AddStaticFile(statics, SuperchunkFileName("U7IFIX", s), true, kLargestObjectsBytes, error,
                       [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                         fixed_bytes += n;
                         return AddFixedThings(b, n, s, &read, why);
                       }))
      return false;
    // Each 4-byte record becomes a thing of many more bytes: the files
    // together are bounded, not each alone.
    if (fixed_bytes > kLargestFixedBytes) {
      *error = AboutFile(statics.statics.path, "holds U7IFIX files of more than the " +
                                                   std::to_string(kLargestFixedBytes >> 20) +
                                                   " MB that a world's fixed objects can justify");
      return false;
    }
  }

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
  // Another map's objects come under its folder's name; its people are the game's.
  const std::string map_prefix = load.map == 0 ? "" : MapFolderName(load.map) + "/";
  for (int s = 0; s < kSuperchunkCount; ++s) {
    const GameDataFile* file = FindGameDataFile(data, map_prefix + SuperchunkFileName("U7IREG", s));
    game_bytes += file != nullptr ? file->bytes.size() : 0;
  }
  if (game_bytes > kLargestGameObjectsBytes) {
    *error = AboutFile(data.origin, "holds U7IREG files of more than the " +
                                        std::to_string(kLargestGameObjectsBytes >> 20) +
                                        " MB that a world's game objects can justify");
    return false;
  }
  for (int s = 0; s < kSuperchunkCount; ++s) {
    if (!add_game_file(map_prefix + SuperchunkFileName("U7IREG", s),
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
  } else if (!AddStaticFile(statics, "SCHEDULE.DAT", false, kLargestNamesBytes, error,
                            add_schedules)) {
    return false;
  }
  AddUsecodeTexts(statics, data, &read);
  *world = std::move(read);
  return true;
}

}  // namespace world
