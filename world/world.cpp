#include "world/world.h"

#include <algorithm>
#include <utility>

#include "world/game_data.h"
#include "world/game_folder.h"
#include "world/readers.h"
#include "world/static_files.h"

namespace {

// Far more than any game's file of each kind; a bigger one is refused unread.
constexpr std::uint64_t kLargestShapesBytes = 256u << 20;
constexpr std::uint64_t kLargestChunksBytes =
    kExtendedChunksHeaderBytes + 65536u * kExtendedPatternBytes;
constexpr std::uint64_t kLargestSmallFileBytes = 1u << 20;  // U7MAP, TFA.DAT, XFORM.TBL
constexpr std::uint64_t kLargestPalettesBytes = 64u << 20;
constexpr std::uint64_t kLargestObjectsBytes = 64u << 20;  // one U7IFIXnn or U7IREGnn
constexpr int kWorldChunkCount = kWorldChunks * kWorldChunks;

// Reads a static file by name (a patch folder's first; a map's own file
// from its folders) and hands its bytes to read; a message names the file. A
// missing file is an error unless optional, when *found is set false instead.
template <typename Reader>
bool ReadGameFile(const StaticFiles& files, const std::string& name, bool map_file,
                  std::uint64_t largest, bool* found, std::string* error, Reader read) {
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
  if (!ReadWholeFile(path, largest, &bytes, error))
    return false;
  std::string why;
  if (!read(bytes.data(), bytes.size(), &why)) {
    *error = AboutFile(path, why);
    return false;
  }
  return true;
}

// Whether anything of the world but its ground needs TFA.DAT: terrain
// objects in the patterns the map uses, or any U7IFIXnn.
bool HasObjects(const World& world, const StaticFiles& files) {
  for (int s = 0; s < kSuperchunkCount; ++s) {
    if (!FindStaticFile(files, SuperchunkFileName("U7IFIX", s), true).empty())
      return true;
  }
  std::vector<bool> used(world.chunks.size(), false);
  for (std::uint16_t chunk : world.map)
    used[chunk] = true;
  for (std::size_t n = 0; n < world.chunks.size(); ++n) {
    if (!used[n])
      continue;
    for (const ChunkTile& tile : world.chunks[n]) {
      if (tile.shape < world.shapes.size() && world.shapes[tile.shape].encoded)
        return true;
    }
  }
  return false;
}

// Whether frame number frame of shape is drawn as a reflection: frames from
// 32 on of an encoded shape, past the frames the shape has of its own.
bool DrawnReflected(const Shape& shape, std::size_t frame) {
  return shape.encoded && frame >= kReflectedFrame && frame >= shape.frames.size();
}

// The readers swap the footprint of every frame from 32 on, knowing only the
// frame number; a frame that is not drawn reflected keeps its own. A shape
// without frames (nothing to tell) keeps the swap.
void UnswapUnreflected(const World& world, std::vector<WorldObject>* objects) {
  for (WorldObject& object : *objects) {
    const Shape& shape = world.shapes[object.shape];
    if (object.frame >= kReflectedFrame && !shape.frames.empty() &&
        !DrawnReflected(shape, object.frame))
      std::swap(object.x_tiles, object.y_tiles);
  }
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
  const auto measure = [&](const WorldObject& object) {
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
  for (const std::vector<WorldObject>& objects : world->pattern_objects)
    std::for_each(objects.begin(), objects.end(), measure);
  std::for_each(world->placed.begin(), world->placed.end(), measure);
  world->max_reach_left_px = left;
  world->max_reach_right_px = right;
  world->max_reach_up_px = up;
  world->max_reach_down_px = down;
}

bool ReadGameObjectsOf(const StaticFiles& files, const WorldLoadOptions& options,
                       const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* staged,
                       std::vector<std::string>* notes, std::string* error) {
  GameData data;
  if (!ReadGameData(files, options.save_path, &data, error))
    return false;
  const std::string prefix = options.map == 0 ? "" : MapFolderName(options.map) + "/";
  int found = 0;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    const GameDataFile* file = FindGameDataFile(data, prefix + SuperchunkFileName("U7IREG", s));
    if (file == nullptr)
      continue;
    ++found;
    std::string why;
    if (!ReadGameObjects(file->bytes.data(), file->bytes.size(), s, infos, staged, &why)) {
      *error = AboutGameDataFile(data, *file, why);
      return false;
    }
  }
  if (found == 0 && !options.save_path.empty()) {
    *error = AboutFile(
        data.origin, "holds no " + prefix + "U7IREGnn file: it is not a saved game of this world" +
                         (options.map == 0 ? "" : "'s map " + std::to_string(options.map)));
    return false;
  }
  notes->insert(notes->end(), data.notes.begin(), data.notes.end());
  return true;
}

// A U7CHUNKS of the extended layout may name any shape; one past the end of
// SHAPES.VGA is a damaged file, not a picture to guess at.
bool CheckPatternShapes(const World& world, const StaticFiles& files, std::string* error) {
  for (std::size_t n = 0; n < world.chunks.size(); ++n) {
    for (std::size_t t = 0; t < world.chunks[n].size(); ++t) {
      const int shape = world.chunks[n][t].shape;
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

}  // namespace

bool LoadWorld(const std::string& game_dir, const WorldLoadOptions& options, World* world,
               std::string* error) {
  StaticFiles files;
  if (!FindStaticFiles(game_dir, options.patch_dir, options.map, &files, error))
    return false;
  World loaded;
  if (!ReadGameFile(files, "U7MAP", true, kLargestSmallFileBytes, nullptr, error,
                    [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                      return ReadMapFile(b, n, &loaded.map, why);
                    }) ||
      !ReadGameFile(files, "U7CHUNKS", false, kLargestChunksBytes, nullptr, error,
                    [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                      return ReadChunksFile(b, n, &loaded.chunks, why);
                    }) ||
      !ReadGameFile(files, "SHAPES.VGA", false, kLargestShapesBytes, nullptr, error,
                    [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                      return ReadShapesFile(b, n, &loaded.shapes, why);
                    }))
    return false;
  for (int c = 0; c < kWorldChunkCount; ++c) {
    if (loaded.map[static_cast<std::size_t>(c)] >= loaded.chunks.size()) {
      const std::string path = FindStaticFile(files, "U7MAP", true);
      *error = AboutFile(path, "names chunk pattern " +
                                   std::to_string(loaded.map[static_cast<std::size_t>(c)]) +
                                   " at chunk (" + std::to_string(c % kWorldChunks) + ", " +
                                   std::to_string(c / kWorldChunks) + "), but U7CHUNKS holds " +
                                   std::to_string(loaded.chunks.size()));
      return false;
    }
  }
  if (!CheckPatternShapes(loaded, files, error))
    return false;

  // Without TFA.DAT objects could be neither ordered nor hidden; a world of
  // ground alone does without it.
  bool found = false;
  if (!ReadGameFile(files, "TFA.DAT", false, kLargestSmallFileBytes, &found, error,
                    [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                      return ReadShapeInfoFile(b, n, &loaded.shape_info, why, loaded.shapes.size());
                    }))
    return false;
  const bool wants_objects = options.game_objects || !options.save_path.empty();
  if (!found) {
    if (wants_objects || HasObjects(loaded, files)) {
      *error = AboutFile(files.statics.path,
                         "has no TFA.DAT, without which its objects cannot be drawn in order");
      return false;
    }
    loaded.shape_info.assign(loaded.shapes.size(), ShapeInfo{});
  }
  if (!ReadGameFile(files, "PALETTES.FLX", false, kLargestPalettesBytes, &found, error,
                    [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                      return ReadPalettesFile(b, n, &loaded.palettes, why);
                    }) ||
      !ReadGameFile(files, "XFORM.TBL", false, kLargestSmallFileBytes, &found, error,
                    [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                      return ReadXformFile(b, n, &loaded.xform, why);
                    }))
    return false;

  loaded.pattern_objects.resize(loaded.chunks.size());
  for (std::size_t n = 0; n < loaded.chunks.size(); ++n)
    PatternObjects(loaded.chunks[n], loaded.shapes, loaded.shape_info, &loaded.pattern_objects[n]);

  std::vector<WorldObject> staged;
  for (int s = 0; s < kSuperchunkCount; ++s) {
    if (!ReadGameFile(files, SuperchunkFileName("U7IFIX", s), true, kLargestObjectsBytes, &found,
                      error, [&](const std::uint8_t* b, std::size_t n, std::string* why) {
                        return ReadFixedObjects(b, n, s, loaded.shape_info, &staged, why);
                      }))
      return false;
  }
  if (wants_objects) {
    if (!ReadGameObjectsOf(files, options, loaded.shape_info, &staged, &loaded.notes, error))
      return false;
    loaded.has_game_objects = true;
  }
  UnswapUnreflected(loaded, &staged);
  PlaceObjects(staged, &loaded);
  MeasureReach(&loaded);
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
