#include "world/world.h"

#include <algorithm>
#include <utility>

#include "world/animation.h"
#include "world/files/game_data.h"
#include "world/files/game_folder.h"
#include "world/files/static_files.h"
#include "world/palettes_flx.h"
#include "world/readers.h"

using base::AboutFile;
using base::Fail;
using base::kChunkTiles;
using base::kSuperchunkCount;
using base::kWorldChunks;

namespace world {

namespace {

// Far more than any game's file of each kind; a bigger one is refused unread.
constexpr std::uint64_t kLargestShapesBytes = 256u << 20;
constexpr std::uint64_t kLargestChunksBytes =
    kExtendedChunksHeaderBytes + 65536u * kExtendedPatternBytes;
constexpr std::uint64_t kLargestSmallFileBytes = 1u << 20;  // U7MAP, TFA.DAT, XFORM.TBL
constexpr std::uint64_t kLargestPalettesBytes = 64u << 20;
constexpr std::uint64_t kLargestObjectsBytes = 64u << 20;  // one U7IFIXnn or U7IREGnn
constexpr int kWorldChunkCount = kWorldChunks * kWorldChunks;
constexpr std::size_t kChunkNumbers = 65536;  // U7MAP's chunk numbers are 16 bits
// Fewest bytes a record takes in U7IFIXnn, and in U7IREGnn (a length byte
// and a 6-byte body). An object costs three WorldObjects at most: its place
// in World::placed, and in the list it is staged in, which may be twice the
// size of what it holds.
constexpr std::uint64_t kFixedRecordBytes = 4;
constexpr std::uint64_t kGameRecordBytes = 7;
constexpr std::uint64_t kObjectCostBytes = 3 * sizeof(WorldObject);

// Whether a file of size_bytes, held while it is read, and the objects of
// its records of at least record_bytes each, beside those staged, fit.
bool FitsObjects(const ReadingBudget& budget, std::size_t staged, std::uint64_t size_bytes,
                 std::uint64_t record_bytes, std::string* why) {
  ReadingBudget trial = budget;
  return trial.Fits(size_bytes + (staged + size_bytes / record_bytes) * kObjectCostBytes, false,
                    why);
}

// Reads a static file by name (a patch folder's first; a map's own file
// from its folders) and hands its bytes to read; a message names the file. A
// missing file is an error unless optional, when *found is set false instead.
template <typename Reader>
bool ReadGameFile(const StaticFiles& files, const std::string& name, bool map_file,
                  std::uint64_t largest, bool* found, std::string* error, Reader read,
                  ReadingBudget* budget) {
  const std::string path = FindStaticFile(files, name, map_file);
  if (path.empty()) {
    if (found != nullptr) {
      *found = false;
      return true;
    }
    *error = AboutFile(files.statics.path, "has no " + name);
    return false;
  }
  if (found != nullptr)
    *found = true;
  std::vector<std::uint8_t> bytes;
  // The file's bytes are held while it is read.
  if (!ReadWholeFile(path, largest, &bytes, error, budget))
    return false;
  std::string why;
  if (!read(bytes.data(), bytes.size(), &why)) {
    *error = AboutFile(path, why);
    return false;
  }
  return true;
}

// SHAPES.VGA into world->shapes: only some's when given.
bool ReadShapesOf(const StaticFiles& files, World* world, ReadingBudget* budget, std::string* error,
                  SomeShapes* some = nullptr) {
  return ReadGameFile(
      files, "SHAPES.VGA", false, kLargestShapesBytes, nullptr, error,
      [&](const std::uint8_t* b, std::size_t n, std::string* why) {
        // The file's bytes are held while its frames are made.
        if (!budget->Fits(n, true, why))
          return false;
        const bool read = ReadShapesFile(b, n, &world->shapes, why, &budget->left, some);
        budget->left += n;
        return read;
      },
      budget);
}

// PALETTES.FLX into world's palettes when the game has one, else what is
// said of its absence.
bool ReadPalettesOf(const StaticFiles& files, const std::string& game_dir, World* world,
                    ReadingBudget* budget, std::string* error) {
  bool has_palettes = false;
  if (!ReadGameFile(
          files, "PALETTES.FLX", false, kLargestPalettesBytes, &has_palettes, error,
          [&](const std::uint8_t* b, std::size_t n, std::string* why) {
            // What is kept, a palette for each entry of at least 768 bytes and
            // a state for each of the table's 8-byte entries, is no more than
            // the file, which is held meanwhile.
            if (!budget->Fits(2 * std::uint64_t{n}, false, why) ||
                !ReadPalettesFile(b, n, &world->palettes, &world->palette_entries, why))
              return false;
            return budget->Fits(world->palettes.capacity() * sizeof(base::Palette) +
                                    world->palette_entries.capacity() * sizeof(PaletteEntryState),
                                true, why);
          },
          budget))
    return false;
  if (has_palettes)
    world->palettes_file = FindStaticFile(files, "PALETTES.FLX");
  else
    world->no_palettes = NoGamePalettes(game_dir);
  return true;
}

// Whether anything of the world but its ground needs TFA.DAT: terrain
// objects in the patterns the map uses, or any U7IFIXnn.
bool HasObjects(const World& world, const StaticFiles& files) {
  for (int s = 0; s < kSuperchunkCount; ++s) {
    if (!FindStaticFile(files, SuperchunkFileName("U7IFIX", s), true).empty())
      return true;
  }
  std::vector<bool> used(world.patterns.size(), false);
  for (std::uint16_t chunk : world.map)
    used[chunk] = true;
  for (std::size_t n = 0; n < world.patterns.size(); ++n) {
    if (!used[n])
      continue;
    for (const ChunkTile& tile : world.patterns[n]) {
      if (tile.shape < world.shapes.size() && world.shapes[tile.shape].encoded)
        return true;
    }
  }
  return false;
}

int ChunkOf(const WorldObject& object) {
  return object.ty / kChunkTiles * kWorldChunks + object.tx / kChunkTiles;
}

// Sorts staged objects into world.placed by chunk, keeping their order
// within each chunk (a counting sort: linear in the objects).
void PlaceObjects(const std::vector<WorldObject>& staged, World* world) {
  world->placed_first.assign(kWorldChunkCount + 1, 0);
  for (const WorldObject& object : staged)
    ++world->placed_first[static_cast<std::size_t>(ChunkOf(object)) + 1];
  for (int c = 0; c < kWorldChunkCount; ++c)
    world->placed_first[c + 1] += world->placed_first[c];
  std::vector<std::uint32_t> next(world->placed_first.begin(), world->placed_first.end() - 1);
  world->placed.resize(staged.size());
  for (const WorldObject& object : staged)
    world->placed[next[static_cast<std::size_t>(ChunkOf(object))]++] = object;
}

// The farthest the frames of the world's objects reach from their hot spots.
void MeasureReach(World* world) {
  int left = 0, right = 0, up = 0, down = 0;
  const auto measure_frame = [&](const WorldObject& object) {
    bool reflected = false;
    const ShapeFrame* frame = FrameToDraw(*world, object.shape, object.frame, &reflected);
    if (frame == nullptr)
      return;
    int l = frame->hot_x, r = frame->width_px - 1 - frame->hot_x;
    int u = frame->hot_y, d = frame->height_px - 1 - frame->hot_y;
    if (reflected) {
      std::swap(l, u);
      std::swap(r, d);
    }
    left = std::max(left, l);
    right = std::max(right, r);
    up = std::max(up, u);
    down = std::max(down, d);
  };
  // An animated object reaches as far as any frame of its shape.
  const auto measure = [&](const WorldObject& object) {
    measure_frame(object);
    if (!Animates(world->shapes, world->shape_info, object))
      return;
    const int count = static_cast<int>(world->shapes[object.shape].frames.size());
    WorldObject other = object;
    for (int f = 0; f < count; ++f) {
      other.frame = static_cast<std::uint8_t>(f + (object.frame >= count ? kReflectedFrame : 0));
      measure_frame(other);
    }
  };
  for (const std::vector<WorldObject>& objects : world->pattern_objects)
    std::for_each(objects.begin(), objects.end(), measure);
  std::for_each(world->placed.begin(), world->placed.end(), measure);
  world->max_reach_left_px = left;
  world->max_reach_right_px = right;
  world->max_reach_up_px = up;
  world->max_reach_down_px = down;
}

bool ReadsSuperchunk(const WorldLoadOptions& options, int superchunk) {
  return options.superchunks.empty() ||
         (static_cast<std::size_t>(superchunk) < options.superchunks.size() &&
          options.superchunks[static_cast<std::size_t>(superchunk)]);
}

// The patterns read, by number (any 16-bit one): every one, or those of the
// chunks of the superchunks read.
std::vector<bool> PatternsRead(const World& world, const WorldLoadOptions& options) {
  std::vector<bool> read(kChunkNumbers, options.superchunks.empty());
  if (options.superchunks.empty())
    return read;
  for (int c = 0; c < kWorldChunkCount; ++c) {
    const int tx = c % kWorldChunks * kChunkTiles, ty = c / kWorldChunks * kChunkTiles;
    if (ReadsSuperchunk(options, base::SuperchunkOfTile(tx, ty)))
      read[world.map[static_cast<std::size_t>(c)]] = true;
  }
  return read;
}

// The shapes that the patterns read and the objects staged use.
std::vector<bool> ShapesUsed(const World& world, const std::vector<bool>& patterns_read,
                             const std::vector<WorldObject>& staged) {
  std::vector<bool> used(world.shapes.size(), false);
  const auto use = [&](std::size_t shape) {
    if (shape < used.size())
      used[shape] = true;
  };
  for (std::size_t n = 0; n < world.patterns.size(); ++n) {
    if (patterns_read[n])
      for (const ChunkTile& tile : world.patterns[n])
        use(tile.shape);
  }
  for (const WorldObject& object : staged)
    use(object.shape);
  return used;
}

bool ReadGameObjectsOf(const StaticFiles& files, const WorldLoadOptions& options,
                       const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* staged,
                       ReadingBudget* budget, std::vector<std::string>* notes, std::string* error) {
  GameData data;
  // The saved game's files are charged as they are read, and held while its
  // objects are made.
  if (!ReadGameData(files, options.save_path, &data, error, budget))
    return false;
  const std::string prefix = options.map == 0 ? "" : MapFolderName(options.map) + "/";
  if (!options.save_path.empty() && !HoldsGameObjects(data, options.map, error))
    return false;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    if (!ReadsSuperchunk(options, s))
      continue;
    const GameDataFile* file = FindGameDataFile(data, prefix + SuperchunkFileName("U7IREG", s));
    if (file == nullptr)
      continue;
    std::string why;
    // The file itself is charged already, with the others.
    const std::uint64_t records = file->bytes.size() / kGameRecordBytes;
    if (!budget->Fits((staged->size() + records) * kObjectCostBytes, false, &why) ||
        !ReadGameObjects(file->bytes.data(), file->bytes.size(), s, infos, staged, &why)) {
      *error = AboutGameDataFile(data, *file, why);
      return false;
    }
  }
  budget->Give(GameDataBytes(data));
  notes->insert(notes->end(), data.notes.begin(), data.notes.end());
  return true;
}

// A U7CHUNKS of the extended layout may name any shape; one past the end of
// SHAPES.VGA is a damaged file, not a picture to guess at. The patterns read
// alone are checked.
bool CheckPatternShapes(const World& world, const std::vector<bool>& patterns_read,
                        const StaticFiles& files, std::string* error) {
  for (std::size_t n = 0; n < world.patterns.size(); ++n) {
    if (!patterns_read[n])
      continue;
    for (std::size_t t = 0; t < world.patterns[n].size(); ++t) {
      const int shape = world.patterns[n][t].shape;
      if (static_cast<std::size_t>(shape) < world.shapes.size())
        continue;
      *error =
          AboutFile(FindStaticFile(files, "U7CHUNKS"),
                    "has pattern " + std::to_string(n) + " naming shape " + std::to_string(shape) +
                        " at tile " + std::to_string(t) + ", past the " +
                        std::to_string(world.shapes.size()) + " shapes of SHAPES.VGA");
      return false;
    }
  }
  return true;
}

// Checks that U7MAP names only patterns that U7CHUNKS holds.
bool CheckMapPatterns(const World& world, const StaticFiles& files, std::string* error) {
  for (int c = 0; c < kWorldChunkCount; ++c) {
    if (world.map[static_cast<std::size_t>(c)] >= world.patterns.size()) {
      const std::string path = FindStaticFile(files, "U7MAP", true);
      *error = AboutFile(path, "names chunk pattern " +
                                   std::to_string(world.map[static_cast<std::size_t>(c)]) +
                                   " at chunk (" + std::to_string(c % kWorldChunks) + ", " +
                                   std::to_string(c / kWorldChunks) + "), but U7CHUNKS holds " +
                                   std::to_string(world.patterns.size()));
      return false;
    }
  }
  return true;
}

// The ground: the map of chunks (U7MAP), the patterns read of them
// (U7CHUNKS) and the shapes, each checked against the next; of a part of the
// world its shapes are left undecoded (DecodeShapesUsed decodes them).
bool ReadGround(const StaticFiles& files, const WorldLoadOptions& options, World* loaded,
                std::vector<bool>* patterns_read, ReadingBudget* budget, std::string* error) {
  SomeShapes none;
  if (!ReadGameFile(
          files, "U7MAP", true, kLargestSmallFileBytes, nullptr, error,
          [&](const std::uint8_t* b, std::size_t n, std::string* why) {
            return budget->Fits(n, true, why) && ReadMapFile(b, n, &loaded->map, why);
          },
          budget))
    return false;
  *patterns_read = PatternsRead(*loaded, options);
  return ReadGameFile(
             files, "U7CHUNKS", false, kLargestChunksBytes, nullptr, error,
             [&](const std::uint8_t* b, std::size_t n, std::string* why) {
               // A pattern of 512 bytes or more is held as sizeof(ChunkTiles).
               const std::uint64_t most = n / kPatternBytes * sizeof(ChunkTiles);
               if (!budget->Fits(n + most, false, why) ||
                   !ReadChunksFile(b, n, &loaded->patterns, why, patterns_read))
                 return false;
               return budget->Fits(loaded->patterns.capacity() * sizeof(ChunkTiles), true, why);
             },
             budget) &&
         ReadShapesOf(files, loaded, budget, error,
                      options.superchunks.empty() ? nullptr : &none) &&
         CheckMapPatterns(*loaded, files, error) &&
         CheckPatternShapes(*loaded, *patterns_read, files, error);
}

// Of a part of the world, the shapes its patterns and objects use decoded
// (SHAPES.VGA read again: the first reading kept only the shapes' kinds).
bool DecodeShapesUsed(const StaticFiles& files, const std::vector<bool>& patterns_read,
                      const std::vector<WorldObject>& staged, World* loaded, ReadingBudget* budget,
                      std::string* error) {
  SomeShapes some;
  some.decode = ShapesUsed(*loaded, patterns_read, staged);
  if (!ReadShapesOf(files, loaded, budget, error, &some))
    return false;
  loaded->undecoded_reach_px = some.undecoded_reach_px;
  return true;
}

// Without TFA.DAT objects could be neither ordered nor hidden; a world of
// ground alone does without it.
bool ReadShapeInfoOf(const StaticFiles& files, bool wants_objects, World* loaded,
                     ReadingBudget* budget, std::string* error) {
  bool found = false;
  if (!ReadGameFile(
          files, "TFA.DAT", false, kLargestSmallFileBytes, &found, error,
          [&](const std::uint8_t* b, std::size_t n, std::string* why) {
            return ReadShapeInfoFile(b, n, &loaded->shape_info, why, loaded->shapes.size());
          },
          budget))
    return false;
  if (found)
    return true;
  if (wants_objects || HasObjects(*loaded, files)) {
    *error = AboutFile(files.statics.path,
                       "has no TFA.DAT, without which its objects cannot be drawn in order");
    return false;
  }
  loaded->shape_info.assign(loaded->shapes.size(), ShapeInfo{});
  return true;
}

// The objects of each chunk pattern read, its terrain, charged before they
// are made.
bool MakePatternObjects(const StaticFiles& files, const std::vector<bool>& patterns_read,
                        World* loaded, ReadingBudget* budget, std::string* error) {
  std::uint64_t terrain_objects = 0;
  for (std::size_t n = 0; n < loaded->patterns.size(); ++n) {
    if (!patterns_read[n])
      continue;
    for (const ChunkTile& tile : loaded->patterns[n])
      terrain_objects += tile.shape < loaded->shapes.size() && loaded->shapes[tile.shape].encoded;
  }
  // Each pattern's list is reserved to fit, and its heap block costs at most
  // 32 bytes beside its objects.
  constexpr std::uint64_t kListCostBytes = sizeof(std::vector<WorldObject>) + 32;
  if (!budget->Fits(
          terrain_objects * sizeof(WorldObject) + loaded->patterns.size() * kListCostBytes, true,
          error)) {
    *error = AboutFile(FindStaticFile(files, "U7CHUNKS"), "has objects that " + *error);
    return false;
  }
  loaded->pattern_objects.resize(loaded->patterns.size());
  for (std::size_t n = 0; n < loaded->patterns.size(); ++n)
    if (patterns_read[n])
      PatternObjects(loaded->patterns[n], loaded->shapes, loaded->shape_info,
                     &loaded->pattern_objects[n]);
  return true;
}

// Stages the fixed objects of every U7IFIXnn there is (of options'
// superchunks alone when it names some).
bool ReadFixedObjectsOf(const StaticFiles& files, const WorldLoadOptions& options,
                        const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* staged,
                        ReadingBudget* budget, std::string* error) {
  bool found = false;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    if (ReadsSuperchunk(options, s) &&
        !ReadGameFile(
            files, SuperchunkFileName("U7IFIX", s), true, kLargestObjectsBytes, &found, error,
            [&](const std::uint8_t* b, std::size_t n, std::string* why) {
              return FitsObjects(*budget, staged->size(), n, kFixedRecordBytes, why) &&
                     ReadFixedObjects(b, n, s, infos, staged, why);
            },
            budget))
      return false;
  }
  return true;
}

}  // namespace

bool LoadWorld(const std::string& game_dir, const WorldLoadOptions& options, World* world,
               std::string* error) {
  StaticFiles files;
  if (!FindStaticFiles(game_dir, options.patch_dir, options.map, &files, error))
    return false;
  World loaded;
  ReadingBudget budget;
  const bool wants_objects = options.game_objects || !options.save_path.empty();
  bool found_xform = false;
  std::vector<WorldObject> staged;
  std::vector<bool> patterns_read;
  const bool part = !options.superchunks.empty();
  if (!ReadGround(files, options, &loaded, &patterns_read, &budget, error) ||
      !ReadShapeInfoOf(files, wants_objects, &loaded, &budget, error) ||
      !ReadPalettesOf(files, game_dir, &loaded, &budget, error) ||
      !ReadGameFile(
          files, "XFORM.TBL", false, kLargestSmallFileBytes, &found_xform, error,
          [&](const std::uint8_t* b, std::size_t n, std::string* why) {
            return ReadXformFile(b, n, &loaded.xform, why);
          },
          &budget) ||
      (!part && !MakePatternObjects(files, patterns_read, &loaded, &budget, error)) ||
      !ReadFixedObjectsOf(files, options, loaded.shape_info, &staged, &budget, error))
    return false;
  if (wants_objects) {
    if (!ReadGameObjectsOf(files, options, loaded.shape_info, &staged, &budget, &loaded.notes,
                           error))
      return false;
    loaded.has_game_objects = true;
  }
  // A part's shapes are decoded once its objects tell which it uses, and its
  // terrain objects made then (they take their shapes' frames).
  if (part && (!DecodeShapesUsed(files, patterns_read, staged, &loaded, &budget, error) ||
               !MakePatternObjects(files, patterns_read, &loaded, &budget, error)))
    return false;
  for (WorldObject& object : staged)
    OrientFootprint(loaded.shapes, &object);
  PlaceObjects(staged, &loaded);
  MeasureReach(&loaded);
  *world = std::move(loaded);
  return true;
}

bool LoadShapesAndPalettes(const std::string& game_dir, const WorldLoadOptions& options,
                           World* world, std::string* error, ReadingBudget* shared_budget) {
  StaticFiles files;
  if (!FindStaticFiles(game_dir, options.patch_dir, options.map, &files, error))
    return false;
  World loaded;
  ReadingBudget budget = shared_budget != nullptr ? *shared_budget : ReadingBudget{};
  if (!ReadShapesOf(files, &loaded, &budget, error) ||
      !ReadPalettesOf(files, game_dir, &loaded, &budget, error))
    return false;
  if (shared_budget != nullptr)
    *shared_budget = budget;
  *world = std::move(loaded);
  return true;
}

const ShapeFrame* FrameToDraw(const World& world, int shape, int frame, bool* reflected) {
  *reflected = false;
  if (shape < 0 || static_cast<std::size_t>(shape) >= world.shapes.size() || frame < 0)
    return nullptr;
  const Shape& found = world.shapes[static_cast<std::size_t>(shape)];
  std::size_t index = static_cast<std::size_t>(frame);
  *reflected = DrawnReflected(found, index);
  if (*reflected || !found.encoded)
    index %= kReflectedFrame;
  if (index >= found.frames.size()) {
    *reflected = false;
    return nullptr;
  }
  return &found.frames[index];
}

const base::Palette* WorldPalette(const World& world, int n, std::string* error) {
  const std::size_t entry = static_cast<std::size_t>(n);
  const std::size_t count = world.palette_entries.size();
  if (n < 0 || entry >= count) {
    if (error != nullptr && !world.no_palettes.empty())
      *error = world.no_palettes;
    else if (error != nullptr && !world.palettes_file.empty())
      *error = AboutFile(
          world.palettes_file,
          n < 0 ? "has no entry " + std::to_string(n) + ": it holds " + std::to_string(count)
                : PaletteNumberProblem(entry, world.palette_entries));
    else if (error != nullptr)
      *error =
          "the world has no palette " + std::to_string(n) + ": it holds " + std::to_string(count);
    return nullptr;
  }
  const PaletteEntryState& state = world.palette_entries[entry];
  if (state.fault != PaletteFault::kNone || state.detail >= world.palettes.size()) {
    if (error != nullptr)
      *error = AboutFile(world.palettes_file, PaletteEntryProblem(entry, state));
    return nullptr;
  }
  return &world.palettes[state.detail];
}

void ChunkObjects(const World& world, int cx, int cy, std::vector<WorldObject>* out) {
  const std::size_t chunk = static_cast<std::size_t>(cy) * kWorldChunks + cx;
  if (chunk < world.map.size() && world.map[chunk] < world.pattern_objects.size()) {
    for (WorldObject object : world.pattern_objects[world.map[chunk]]) {
      object.tx = static_cast<std::uint16_t>(object.tx + cx * kChunkTiles);
      object.ty = static_cast<std::uint16_t>(object.ty + cy * kChunkTiles);
      out->push_back(object);
    }
  }
  if (chunk + 1 < world.placed_first.size()) {
    out->insert(out->end(), world.placed.begin() + world.placed_first[chunk],
                world.placed.begin() + world.placed_first[chunk + 1]);
  }
}

}  // namespace world
