#include "world/readers.h"

#include <algorithm>

#include <cstring>

#include "platform/little_endian.h"
#include "world/game_folder.h"
#include "world/ireg.h"

namespace {

constexpr std::size_t kPaletteSize = 768;
constexpr std::size_t kPatternBytes = 512;
constexpr int kChunksPerSuperchunk = kSuperchunkChunks * kSuperchunkChunks;  // 256
constexpr int kSuperchunkTiles = kSuperchunkChunks * kChunkTiles;            // 256
constexpr int kRawFrameBytes = 64;
constexpr std::uint64_t kMostPatterns = 65536;  // chunk numbers are 16 bits
constexpr std::size_t kFlexFileNameBytes = 13;

// The entry table of a Flex archive whose entries together claim no more
// bytes than it holds: entries that overlap would let a small file stand for
// many copies of itself.
bool ReadSeparateFlexEntries(const std::uint8_t* bytes, std::size_t size_bytes,
                             std::vector<FlexEntry>* entries, std::string* error) {
  if (!ReadFlexEntries(bytes, size_bytes, entries, error))
    return false;
  std::uint64_t total = 0;
  for (const FlexEntry& entry : *entries)
    total += entry.size;
  if (total > size_bytes) {
    return Fail(error, "has entries of %llu bytes in all, more than its %zu bytes: they overlap",
                static_cast<unsigned long long>(total), size_bytes);
  }
  return true;
}

bool IsFlex(const std::uint8_t* bytes, std::size_t size_bytes) {
  return size_bytes >= kFlexTableOffset && LoadLE32(bytes + kFlexMagicOffset) == kFlexMagic;
}

}  // namespace

bool ReadFlexEntries(const std::uint8_t* bytes, std::size_t size_bytes,
                     std::vector<FlexEntry>* entries, std::string* error) {
  if (size_bytes < kFlexTableOffset) {
    return Fail(error, "is too short for a Flex archive (%zu bytes; its header alone is %zu)",
                size_bytes, kFlexTableOffset);
  }
  const std::uint32_t magic = LoadLE32(bytes + kFlexMagicOffset);
  if (magic != kFlexMagic) {
    return Fail(error, "is not a Flex archive (the magic at 0x50 is 0x%08X, not 0x%08X)",
                static_cast<unsigned>(magic), static_cast<unsigned>(kFlexMagic));
  }
  const std::uint32_t count = LoadLE32(bytes + kFlexCountOffset);
  if (kFlexTableOffset + std::uint64_t{kFlexEntryBytes} * count > size_bytes) {
    return Fail(error, "claims %u entries, more than its %zu bytes can list",
                static_cast<unsigned>(count), size_bytes);
  }
  entries->assign(count, FlexEntry{});
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* at = bytes + kFlexTableOffset + kFlexEntryBytes * i;
    const std::uint32_t offset = LoadLE32(at);
    const std::uint32_t size = LoadLE32(at + 4);
    if (size == 0)
      continue;
    if (std::uint64_t{offset} + size > size_bytes) {
      return Fail(error,
                  "has entry %u of %u bytes from byte %u, past the end of the file (%zu bytes)",
                  static_cast<unsigned>(i), static_cast<unsigned>(size),
                  static_cast<unsigned>(offset), size_bytes);
    }
    (*entries)[i] = FlexEntry{offset, size};
  }
  return true;
}

namespace {

// No frame of the game is anywhere near this wide or high.
constexpr int kLargestFrameSide = 2048;

std::int16_t LoadS16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(LoadLE16(p));
}

// Copies count pixels that belong at (column, row) of frame, leaving out
// those outside it.
void PutPixels(ShapeFrame* frame, int row, int column, const std::uint8_t* pixels, int count) {
  if (row < 0 || row >= frame->height_px)
    return;
  const int first = std::max(column, 0);
  const int end = std::min(column + count, frame->width_px);
  if (first >= end)
    return;
  std::memcpy(frame->pixels.data() + static_cast<std::size_t>(row) * frame->width_px + first,
              pixels + (first - column), static_cast<std::size_t>(end - first));
}

void FillPixels(ShapeFrame* frame, int row, int column, std::uint8_t colour, int count) {
  if (row < 0 || row >= frame->height_px)
    return;
  const int first = std::max(column, 0);
  const int end = std::min(column + count, frame->width_px);
  if (first >= end)
    return;
  std::memset(frame->pixels.data() + static_cast<std::size_t>(row) * frame->width_px + first,
              colour, static_cast<std::size_t>(end - first));
}

// Decodes the frame at bytes[at]; *end is set past its closing zero word.
bool DecodeFrame(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t at,
                 std::uint64_t* budget_px, ShapeFrame* frame, std::size_t* end,
                 std::string* error) {
  if (at + 8 > size_bytes)
    return Fail(error, "starts at byte %zu, too near the end for its extents", at);
  const int right = LoadS16(bytes + at);
  const int left = LoadS16(bytes + at + 2);
  const int above = LoadS16(bytes + at + 4);
  const int below = LoadS16(bytes + at + 6);
  const int width = left + right + 1;
  const int height = above + below + 1;
  if (width < 1 || height < 1 || width > kLargestFrameSide || height > kLargestFrameSide) {
    return Fail(error, "claims %d x %d pixels (extents %d, %d, %d, %d)", width, height, right, left,
                above, below);
  }
  const std::uint64_t area = std::uint64_t(width) * std::uint64_t(height);
  if (area > *budget_px) {
    return Fail(error, "claims %d x %d pixels, more than the file's size can account for", width,
                height);
  }
  *budget_px -= area;
  frame->width_px = width;
  frame->height_px = height;
  frame->hot_x = left;
  frame->hot_y = above;
  frame->pixels.assign(static_cast<std::size_t>(area), kTransparentPixel);
  at += 8;
  for (;;) {
    if (at + 2 > size_bytes)
      return Fail(error, "runs past the end of its shape before its closing zero");
    const std::uint16_t word = LoadLE16(bytes + at);
    at += 2;
    if (word == 0)
      break;
    if (at + 4 > size_bytes)
      return Fail(error, "has a span at byte %zu cut short", at - 2);
    const int length = word >> 1;
    const int column = left + LoadS16(bytes + at);
    const int row = above + LoadS16(bytes + at + 2);
    at += 4;
    if ((word & 1) == 0) {
      if (at + static_cast<std::size_t>(length) > size_bytes)
        return Fail(error, "has a span of %d pixels at byte %zu cut short", length, at - 6);
      PutPixels(frame, row, column, bytes + at, length);
      at += static_cast<std::size_t>(length);
      continue;
    }
    for (int done = 0; done < length;) {
      if (at >= size_bytes)
        return Fail(error, "has an encoded span cut short at byte %zu", at);
      const int block = bytes[at++];
      const int count = block >> 1;
      if (block & 1) {
        if (at >= size_bytes)
          return Fail(error, "has a repeated run without its colour at byte %zu", at);
        FillPixels(frame, row, column + done, bytes[at], count);
        at += 1;
      } else {
        if (at + static_cast<std::size_t>(count) > size_bytes)
          return Fail(error, "has a run of %d pixels at byte %zu cut short", count, at - 1);
        PutPixels(frame, row, column + done, bytes + at, count);
        at += static_cast<std::size_t>(count);
      }
      done += count;
    }
  }
  *end = at;
  return true;
}

}  // namespace

bool DecodeShape(const std::uint8_t* bytes, std::size_t size_bytes, std::uint64_t* budget_px,
                 Shape* shape, std::string* error) {
  shape->frames.clear();
  const std::uint32_t first = size_bytes >= 4 ? LoadLE32(bytes) : 0;
  shape->encoded =
      size_bytes >= 4 && (first == size_bytes || first + std::uint64_t{1} == size_bytes);
  if (!shape->encoded) {
    const std::size_t count = size_bytes / kRawFrameBytes;
    if (std::uint64_t{count} * kRawFrameBytes > *budget_px)
      return Fail(error, "has more frames than the file's size can account for");
    *budget_px -= std::uint64_t{count} * kRawFrameBytes;
    shape->frames.resize(count);
    for (std::size_t f = 0; f < count; ++f) {
      ShapeFrame& frame = shape->frames[f];
      frame.width_px = frame.height_px = 8;
      frame.hot_x = frame.hot_y = 7;
      frame.pixels.assign(bytes + kRawFrameBytes * f, bytes + kRawFrameBytes * (f + 1));
    }
    return true;
  }
  if (size_bytes < 8)
    return Fail(error, "it is encoded but too short for a frame table (%zu bytes)", size_bytes);
  const std::uint32_t table_end = LoadLE32(bytes + 4);
  if (table_end < 8 || table_end > size_bytes) {
    return Fail(error, "its frame table ends at byte %u, outside its %zu bytes",
                static_cast<unsigned>(table_end), size_bytes);
  }
  const std::size_t count = (table_end - 4) / 4;
  std::vector<std::size_t> starts(count);
  for (std::size_t f = 0; f < count; ++f) {
    starts[f] = LoadLE32(bytes + 4 + 4 * f);
    if (starts[f] < 4 + 4 * count || starts[f] >= size_bytes) {
      return Fail(error, "frame %zu starts at byte %zu, outside the frames' bytes (%zu to %zu)", f,
                  starts[f], 4 + 4 * count, size_bytes);
    }
  }
  std::vector<std::size_t> sorted = starts;
  std::sort(sorted.begin(), sorted.end());
  shape->frames.resize(count);
  for (std::size_t f = 0; f < count; ++f) {
    std::size_t end = 0;
    std::string why;
    if (!DecodeFrame(bytes, size_bytes, starts[f], budget_px, &shape->frames[f], &end, &why)) {
      shape->frames.clear();
      return Fail(error, "frame %zu %s", f, why.c_str());
    }
    // Another frame starting inside this one's bytes means a table pointing
    // into the middle of a frame.
    const auto next = std::upper_bound(sorted.begin(), sorted.end(), starts[f]);
    if (next != sorted.end() && *next < end) {
      const std::size_t other =
          static_cast<std::size_t>(std::find(starts.begin(), starts.end(), *next) - starts.begin());
      shape->frames.clear();
      return Fail(error, "frame %zu starts at byte %zu, inside frame %zu (bytes %zu to %zu)", other,
                  *next, f, starts[f], end);
    }
  }
  return true;
}

bool ReadShapesFile(const std::uint8_t* bytes, std::size_t size_bytes, std::vector<Shape>* shapes,
                    std::string* error) {
  std::vector<FlexEntry> entries;
  if (!ReadFlexEntries(bytes, size_bytes, &entries, error))
    return false;
  // Run-length frames may be mostly transparent, but not without limit: the
  // pixels of all frames together (raw ones too, which entries that share
  // bytes could multiply) stay within a multiple of the file.
  std::uint64_t budget_px = ShapePixelBudget(size_bytes);
  shapes->assign(kShapeCount, Shape{});
  const std::size_t count = std::min<std::size_t>(entries.size(), kShapeCount);
  for (std::size_t s = 0; s < count; ++s) {
    std::string why;
    if (!DecodeShape(bytes + entries[s].offset, entries[s].size, &budget_px, &(*shapes)[s], &why))
      return Fail(error, "has a damaged shape %zu: %s", s, why.c_str());
  }
  return true;
}

bool ReadShapeInfoFile(const std::uint8_t* bytes, std::size_t size_bytes,
                       std::vector<ShapeInfo>* infos, std::string* error) {
  const std::size_t needed = std::size_t{kShapeCount} * kShapeInfoBytes;
  if (size_bytes < needed) {
    return Fail(error, "is cut short: %zu bytes, where %d shapes take %zu", size_bytes, kShapeCount,
                needed);
  }
  infos->assign(kShapeCount, ShapeInfo{});
  for (int s = 0; s < kShapeCount; ++s) {
    const std::uint8_t* p = bytes + kShapeInfoBytes * s;
    ShapeInfo& info = (*infos)[static_cast<std::size_t>(s)];
    info.animated = p[0] & 0x04;
    info.solid = p[0] & 0x08;
    info.water = p[0] & 0x10;
    info.height_lifts = p[0] >> 5;
    info.shape_class = p[1] & 0x0F;
    info.door = p[1] & 0x20;
    info.transparent = p[1] & 0x80;
    info.x_tiles = (p[2] & 7) + 1;
    info.y_tiles = ((p[2] >> 3) & 7) + 1;
    info.translucent = p[2] & 0x80;
  }
  return true;
}

bool ReadPalettesFile(const std::uint8_t* bytes, std::size_t size_bytes,
                      std::vector<Palette>* palettes, std::string* error) {
  std::vector<FlexEntry> entries;
  if (!ReadSeparateFlexEntries(bytes, size_bytes, &entries, error))
    return false;
  palettes->clear();
  for (const FlexEntry& entry : entries) {
    if (entry.size < kPaletteSize)
      continue;
    const std::uint8_t* p = bytes + entry.offset;
    if (std::any_of(p, p + kPaletteSize, [](std::uint8_t c) { return c > 63; }))
      continue;
    palettes->emplace_back();
    std::copy(p, p + kPaletteSize, palettes->back().begin());
  }
  if (palettes->empty())
    return Fail(error, "holds no palette among its %zu entries", entries.size());
  return true;
}

bool ReadXformFile(const std::uint8_t* bytes, std::size_t size_bytes,
                   std::vector<XformTable>* tables, std::string* error) {
  constexpr std::size_t kTableBytes = 256;
  tables->assign(kXformTables, XformTable{});
  if (!IsFlex(bytes, size_bytes) && size_bytes == kXformTables * kTableBytes) {
    for (int t = 0; t < kXformTables; ++t)
      std::copy(bytes + kTableBytes * t, bytes + kTableBytes * (t + 1), (*tables)[t].begin());
    return true;
  }
  std::vector<FlexEntry> entries;
  if (!ReadFlexEntries(bytes, size_bytes, &entries, error)) {
    tables->clear();
    return false;
  }
  if (entries.size() < kXformTables) {
    tables->clear();
    return Fail(error, "holds %zu translucency tables, not %d", entries.size(), kXformTables);
  }
  for (int t = 0; t < kXformTables; ++t) {
    const FlexEntry& entry = entries[static_cast<std::size_t>(t)];
    XformTable& table = (*tables)[static_cast<std::size_t>(t)];
    if (entry.size == 0) {
      for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
      continue;
    }
    if (entry.size < kTableBytes) {
      tables->clear();
      return Fail(error, "has a translucency table %d of %u bytes, not 256", t,
                  static_cast<unsigned>(entry.size));
    }
    std::copy(bytes + entry.offset, bytes + entry.offset + kTableBytes, table.begin());
  }
  return true;
}

bool ReadMapFile(const std::uint8_t* bytes, std::size_t size_bytes, std::vector<std::uint16_t>* map,
                 std::string* error) {
  if (size_bytes != static_cast<std::size_t>(kMapBytes)) {
    return Fail(error, "has %zu bytes, not the %d of 144 superchunks of 256 chunk numbers",
                size_bytes, kMapBytes);
  }
  map->assign(std::size_t{kWorldChunks} * kWorldChunks, 0);
  for (int cy = 0; cy < kWorldChunks; ++cy) {
    for (int cx = 0; cx < kWorldChunks; ++cx)
      (*map)[std::size_t(cy) * kWorldChunks + cx] = LoadLE16(bytes + MapOffset(cx, cy));
  }
  return true;
}

bool ReadChunksFile(const std::uint8_t* bytes, std::size_t size_bytes,
                    std::vector<ChunkPattern>* chunks, std::string* error) {
  if (size_bytes >= 8 && LoadLE32(bytes) == 0xFFFFFFFFu && std::memcmp(bytes + 4, "exlt", 4) == 0)
    return Fail(error, "is in the extended layout of a map editor, with 3 bytes a tile");
  if (size_bytes % kPatternBytes != 0) {
    return Fail(error, "has %zu bytes, not a whole number of 512-byte chunk patterns", size_bytes);
  }
  const std::uint64_t count = size_bytes / kPatternBytes;
  if (count == 0)
    return Fail(error, "holds no chunk pattern");
  if (count > kMostPatterns) {
    return Fail(error, "holds %llu chunk patterns, more than 16-bit chunk numbers can name",
                static_cast<unsigned long long>(count));
  }
  chunks->resize(static_cast<std::size_t>(count));
  for (std::size_t n = 0; n < count; ++n) {
    for (int t = 0; t < kChunkTiles * kChunkTiles; ++t)
      (*chunks)[n][static_cast<std::size_t>(t)] = LoadLE16(bytes + kPatternBytes * n + 2 * t);
  }
  return true;
}

WorldObject MakeObject(int shape, int frame, int lift, int tx, int ty, ObjectSource source,
                       const std::vector<ShapeInfo>& infos) {
  const ShapeInfo& info = infos[static_cast<std::size_t>(shape)];
  const bool reflected = frame >= kReflectedFrame;
  WorldObject object;
  object.shape = static_cast<std::uint16_t>(shape);
  object.frame = static_cast<std::uint8_t>(frame);
  object.lift = static_cast<std::uint8_t>(lift);
  object.tx = static_cast<std::uint16_t>(tx);
  object.ty = static_cast<std::uint16_t>(ty);
  object.source = source;
  object.x_tiles = static_cast<std::uint8_t>(reflected ? info.y_tiles : info.x_tiles);
  object.y_tiles = static_cast<std::uint8_t>(reflected ? info.x_tiles : info.y_tiles);
  object.height_lifts = static_cast<std::uint8_t>(info.height_lifts);
  object.shape_class = static_cast<std::uint8_t>(info.shape_class);
  object.translucent = info.translucent;
  return object;
}

void PatternObjects(const ChunkPattern& pattern, const std::vector<Shape>& shapes,
                    const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects) {
  for (int t = 0; t < kChunkTiles * kChunkTiles; ++t) {
    const std::uint16_t word = pattern[static_cast<std::size_t>(t)];
    const int shape = word & 0x3FF;
    if (!shapes[static_cast<std::size_t>(shape)].encoded)
      continue;
    objects->push_back(MakeObject(shape, (word >> 10) & 0x1F, 0, t % kChunkTiles, t / kChunkTiles,
                                  ObjectSource::kTerrain, infos));
  }
}

namespace {

// The world tile of the superchunk's first tile.
void SuperchunkOrigin(int superchunk, int* tx, int* ty) {
  *tx = superchunk % kWorldSuperchunks * kSuperchunkTiles;
  *ty = superchunk / kWorldSuperchunks * kSuperchunkTiles;
}

}  // namespace

bool ReadFixedObjects(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                      const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects,
                      std::string* error) {
  std::vector<FlexEntry> entries;
  if (!ReadSeparateFlexEntries(bytes, size_bytes, &entries, error))
    return false;
  int origin_x = 0, origin_y = 0;
  SuperchunkOrigin(superchunk, &origin_x, &origin_y);
  const std::size_t chunks = std::min<std::size_t>(entries.size(), kChunksPerSuperchunk);
  for (std::size_t c = 0; c < chunks; ++c) {
    if (entries[c].size % 4 != 0) {
      return Fail(error, "has %u bytes for chunk %zu, not a whole number of 4-byte records",
                  static_cast<unsigned>(entries[c].size), c);
    }
    const int chunk_x = origin_x + static_cast<int>(c % kSuperchunkChunks) * kChunkTiles;
    const int chunk_y = origin_y + static_cast<int>(c / kSuperchunkChunks) * kChunkTiles;
    const std::uint8_t* p = bytes + entries[c].offset;
    for (std::uint32_t at = 0; at < entries[c].size; at += 4, p += 4) {
      objects->push_back(MakeObject(p[2] | (p[3] & 3) << 8, p[3] >> 2, p[1] & 15,
                                    chunk_x + (p[0] >> 4), chunk_y + (p[0] & 15),
                                    ObjectSource::kFixed, infos));
    }
  }
  return true;
}

bool ReadGameObjects(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                     const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects,
                     std::string* error) {
  int origin_x = 0, origin_y = 0;
  SuperchunkOrigin(superchunk, &origin_x, &origin_y);
  std::size_t at = 0;
  return VisitGameObjectList(
      bytes, size_bytes, &at, 0, infos,
      [&](GameObject&& object) {
        // Contents are not in the world; a shape past TFA.DAT's has nothing
        // to draw, and the margin a region is drawn with reaches lift 15.
        if (object.container >= 0 || static_cast<std::size_t>(object.shape) >= infos.size() ||
            object.lift > 15)
          return;
        objects->push_back(MakeObject(object.shape, object.frame, object.lift, origin_x + object.x,
                                      origin_y + object.y, ObjectSource::kGame, infos));
      },
      error);
}

bool ReadFlexOfFiles(const std::uint8_t* bytes, std::size_t size_bytes,
                     std::vector<NamedFlexEntry>* files, std::string* error) {
  std::vector<FlexEntry> entries;
  if (!ReadSeparateFlexEntries(bytes, size_bytes, &entries, error))
    return false;
  files->clear();
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const FlexEntry& entry = entries[e];
    if (entry.size == 0)
      continue;
    if (entry.size < kFlexFileNameBytes) {
      return Fail(error, "has entry %zu of %u bytes, too short for the 13-byte name of a file", e,
                  static_cast<unsigned>(entry.size));
    }
    const char* name = reinterpret_cast<const char*>(bytes + entry.offset);
    std::size_t length = 0;
    while (length < kFlexFileNameBytes && name[length] != '\0')
      ++length;
    if (length > 0 && name[length - 1] == '.')
      --length;
    NamedFlexEntry file;
    file.name.assign(name, length);
    file.entry = FlexEntry{entry.offset + static_cast<std::uint32_t>(kFlexFileNameBytes),
                           entry.size - static_cast<std::uint32_t>(kFlexFileNameBytes)};
    files->push_back(std::move(file));
  }
  return true;
}
