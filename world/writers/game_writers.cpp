/*
 * Turns the parts of a GameWorld into the byte strings of a game's data files and writes them into
 * an installation folder. The builders only return strings and share no state; those for archives
 * hand their entries to FlexArchive, which lays out header, offset table and data. Shape records
 * are encoded beforehand, through ObjectShapeRecord or GroundShapeRecord, and reach the writer as
 * finished strings in GameWorld::shapes. WriteGameDirectory then calls the builders one after
 * another, passes each result to WriteFile, and stops at the first failure, so files written
 * before it stay in the folder.
 */
#include "world/writers/game_writers.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/output_file.h"
#include "platform/little_endian.h"
#include "world/files/zip_archive.h"

using base::kSuperchunkChunks;
using base::kWorldChunks;
using base::ReplaceRule;

namespace world {

namespace {

// Writes bytes whole into the game folder being made: a link at the target
// is replaced, not followed, and a file replaced keeps its permissions.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // The message is dropped, so callers learn only that a write failed. The five-argument call
  // isn't the two-argument WriteWholeFile of this namespace, which itself ends up here.
  std::string ignored;
  return WriteWholeFile(path.string(), bytes.data(), bytes.size(), &ignored,
                        ReplaceRule::kOwnFolder);
}

}  // namespace

std::string FlexArchive(const std::string& title, const std::vector<std::string>& entries) {
  // Cut to 79 bytes so that at least one zero ends the title within its 80-byte field.
  std::string out = title.substr(0, 79);
  out.resize(kFlexMagicOffset, '\0');
  AppendLE32(&out, kFlexMagic);
  AppendLE32(&out, static_cast<std::uint32_t>(entries.size()));
  AppendLE32(&out, kFlexVersion);
  out.resize(kFlexTableOffset, '\0');
  // Data begins right after the table, at 8 bytes per entry. Entries of 3, 0 and 5 bytes give 128
  // + 24 = 152 for the first, 0 for the empty one and 155 for the last. The data loop must follow
  // the same order, since offsets are running sums held in 32 bits.
  std::uint32_t offset =
      static_cast<std::uint32_t>(kFlexTableOffset + kFlexEntryBytes * entries.size());
  for (const std::string& entry : entries) {
    AppendLE32(&out, entry.empty() ? 0 : offset);
    AppendLE32(&out, static_cast<std::uint32_t>(entry.size()));
    offset += static_cast<std::uint32_t>(entry.size());
  }
  for (const std::string& entry : entries)
    out += entry;
  return out;
}

// Reorders the map: world.map runs row by row across the whole world, while the file goes
// superchunk by superchunk. Chunk column 17 of row 0 is index 17 in memory, but the second number
// of superchunk 1 in the file, at byte (256 + 1) * 2 = 514. The map must hold 192 * 192 numbers,
// as it is indexed without a check.
std::string MapFileBytes(const GameWorld& world) {
  std::string out(kMapBytes, '\0');
  for (int row = 0; row < kWorldChunks; ++row) {
    for (int column = 0; column < kWorldChunks; ++column) {
      const std::uint16_t chunk = world.map[static_cast<std::size_t>(row) * kWorldChunks + column];
      StoreLE16(reinterpret_cast<std::uint8_t*>(&out[MapOffset(column, row)]), chunk);
    }
  }
  return out;
}

std::string ChunkFileBytes(const GameWorld& world, GameLayout layout) {
  std::string out;
  if (layout == GameLayout::kOriginal) {
    out.reserve(world.chunks.size() * kPatternBytes);
    for (const ChunkPattern& pattern : world.chunks) {
      for (std::uint16_t tile : pattern)
        AppendLE16(&out, tile);
    }
    return out;
  }
  // The extended header is 4 + 4 + 2 = 10 bytes and each tile takes 3, a 16-bit shape and a frame
  // byte, so a pattern grows from 512 to 768 bytes.
  out.reserve(kExtendedChunksHeaderBytes + world.chunks.size() * kExtendedPatternBytes);
  AppendLE32(&out, 0xFFFFFFFFu);
  out += "exlt";
  AppendLE16(&out, 0);
  for (const ChunkPattern& pattern : world.chunks) {
    for (std::uint16_t word : pattern) {
      const ChunkTile tile = TileOfWord(word);
      AppendLE16(&out, tile.shape);
      out.push_back(static_cast<char>(tile.frame));
    }
  }
  return out;
}

// There is no header or frame table: frame n starts at byte 64 * n, and the frame count follows
// from the record's size alone.
std::string GroundShapeRecord(const std::vector<std::array<std::uint8_t, 64>>& frames) {
  std::string out;
  for (const auto& frame : frames)
    out.append(frame.begin(), frame.end());
  return out;
}

namespace {

// The pixels of one span, as runs: a repeated colour wherever three or more
// pixels agree, raw bytes in between; each run at most 127 pixels.
void PutEncodedSpan(std::string* out, const std::uint8_t* pixels, int length) {
  // For pixels 5 5 5 5 7 8 the output is 9, 5 (four times colour 5), then 4, 7, 8 (two raw
  // colours): 5 bytes in place of 6.
  int at = 0;
  while (at < length) {
    // 127 is the longest run whose count still fits a byte once shifted: 127 << 1 | 1 is 255.
    int same = 1;
    while (at + same < length && same < 127 && pixels[at + same] == pixels[at])
      ++same;
    // A pair is left to the raw run, because as a repeat it would take two bytes as well and could
    // break a raw run in two, costing another count byte.
    if (same >= 3) {
      out->push_back(static_cast<char>((same << 1) | 1));
      out->push_back(static_cast<char>(pixels[at]));
      at += same;
      continue;
    }
    // At least one pixel is always taken here: three equal pixels at the start would have gone to
    // the branch above. That keeps the outer loop moving.
    int raw = 0;
    while (at + raw < length && raw < 127) {
      const int rest = length - (at + raw);
      const std::uint8_t c = pixels[at + raw];
      // The test on rest comes first so that the two pixels looked at ahead stay within the span.
      if (rest >= 3 && pixels[at + raw + 1] == c && pixels[at + raw + 2] == c)
        break;
      ++raw;
    }
    out->push_back(static_cast<char>(raw << 1));
    out->append(reinterpret_cast<const char*>(pixels + at), static_cast<std::size_t>(raw));
    at += raw;
  }
}

// Scans each row for stretches of non-zero pixels and writes each as a span placed relative to the
// hot spot. Gaps cost nothing, as the next span's x skips them; a frame with no visible pixel is
// just its four extents and the end mark, 10 bytes.
std::string ObjectFrameBytes(const ShapeFrame& frame) {
  std::string out;
  // The extents leave out the hot spot's own column and row. A width of 10 with hot_x 7 gives
  // right 2 and left 7, and 2 + 7 + 1 is the width again.
  AppendLE16(&out, static_cast<std::uint16_t>(frame.width_px - 1 - frame.hot_x));
  AppendLE16(&out, static_cast<std::uint16_t>(frame.hot_x));
  AppendLE16(&out, static_cast<std::uint16_t>(frame.hot_y));
  AppendLE16(&out, static_cast<std::uint16_t>(frame.height_px - 1 - frame.hot_y));
  for (int y = 0; y < frame.height_px; ++y) {
    const std::uint8_t* row = frame.pixels.data() + static_cast<std::size_t>(y) * frame.width_px;
    int x = 0;
    while (x < frame.width_px) {
      if (row[x] == 0) {
        ++x;
        continue;
      }
      int end = x;
      while (end < frame.width_px && row[end] != 0)
        ++end;
      const int length = end - x;
      // Runs are tried first and kept only when strictly shorter than the raw pixels; on a tie the
      // span stays raw.
      std::string runs;
      PutEncodedSpan(&runs, row + x, length);
      const bool encoded = runs.size() < static_cast<std::size_t>(length);
      // A span has at least one pixel, so its header is 2 or more and can't be taken for the zero
      // that ends the frame. The shift leaves 15 bits for the length.
      AppendLE16(&out, static_cast<std::uint16_t>((length << 1) | (encoded ? 1 : 0)));
      // Left of or above the hot spot the difference is negative and is stored in two's
      // complement: -3 becomes 0xFFFD.
      AppendLE16(&out, static_cast<std::uint16_t>(x - frame.hot_x));
      AppendLE16(&out, static_cast<std::uint16_t>(y - frame.hot_y));
      if (encoded) {
        out += runs;
      } else {
        out.append(reinterpret_cast<const char*>(row + x), static_cast<std::size_t>(length));
      }
      x = end;
    }
  }
  AppendLE16(&out, 0);
  return out;
}

}  // namespace

// Encodes the frames first, since each offset depends on the sizes of the bodies before it. Two
// frames of 10 and 14 bytes start at 4 + 8 = 12 and at 22, and the record is 36 bytes long.
std::string ObjectShapeRecord(const std::vector<ShapeFrame>& frames) {
  std::vector<std::string> bodies;
  for (const ShapeFrame& frame : frames)
    bodies.push_back(ObjectFrameBytes(frame));
  std::string table;
  std::uint32_t offset = static_cast<std::uint32_t>(4 + 4 * frames.size());
  for (const std::string& body : bodies) {
    AppendLE32(&table, offset);
    offset += static_cast<std::uint32_t>(body.size());
  }
  std::string out;
  // After the loop, offset has passed the last body and so equals the record's total length.
  AppendLE32(&out, offset);
  out += table;
  for (const std::string& body : bodies)
    out += body;
  return out;
}

// Packs the attributes into fixed bit positions, masking each number to its field so that it can't
// spill into its neighbours. Tile sizes are stored less one, which fits 1 to 8 into three bits: 3
// by 2 tiles gives 2 | 1 << 3 = 10. The height keeps only its low three bits, 0 to 7.
std::array<std::uint8_t, kShapeInfoBytes> ShapeInfoBytes(const ShapeInfo& info) {
  const auto bit = [](bool set, int at) { return set ? 1 << at : 0; };
  return {
      static_cast<std::uint8_t>(bit(info.animated, 2) | bit(info.solid, 3) | bit(info.water, 4) |
                                (info.height_lifts & 7) << 5),
      static_cast<std::uint8_t>((info.shape_class & 15) | bit(info.door, 5) |
                                bit(info.transparent, 7)),
      static_cast<std::uint8_t>(((info.x_tiles - 1) & 7) | ((info.y_tiles - 1) & 7) << 3 |
                                bit(info.translucent, 7)),
  };
}

std::string ShapeInfoFileBytes(const std::vector<ShapeInfo>& infos) {
  const int count = std::max(kShapeCount, static_cast<int>(infos.size()));
  std::string out;
  out.reserve(static_cast<std::size_t>(count) * kShapeInfoBytes);
  for (int shape = 0; shape < count; ++shape) {
    const std::size_t at = static_cast<std::size_t>(shape);
    const auto bytes = ShapeInfoBytes(at < infos.size() ? infos[at] : ShapeInfo{});
    out.append(bytes.begin(), bytes.end());
  }
  // The table holds two shapes per byte, the even one in the low four bits and the odd one in the
  // high four: animation 3 of shape 5 sets 0x30 in byte 2. In this branch infos has at most
  // kShapeCount entries, which bounds the index.
  if (count == kShapeCount) {
    std::string table(kAnimationTableBytes, '\0');
    for (std::size_t shape = 0; shape < infos.size(); ++shape)
      table[shape / 2] = static_cast<char>(table[shape / 2] | (infos[shape].animation & 0x0F)
                                                                  << (4 * (shape % 2)));
    out += table;
  }
  return out;
}

std::string FixedObjectFileBytes(const std::vector<FixedObjectRecord>& records, GameLayout layout) {
  constexpr int kChunks = kSuperchunkChunks * kSuperchunkChunks;
  // One entry per chunk of the superchunk, used or not, because a chunk is found by its entry
  // number. Records are appended as they come, so their order within a chunk is kept.
  std::vector<std::string> entries(kChunks);
  for (const FixedObjectRecord& record : records) {
    assert(record.chunk >= 0 && record.chunk < kChunks);
    std::string& entry = entries[static_cast<std::size_t>(record.chunk)];
    // Tile x goes in the high four bits and y in the low: tx 3, ty 12 gives 0x3C.
    entry.push_back(static_cast<char>((record.tx & 15) << 4 | (record.ty & 15)));
    entry.push_back(static_cast<char>(record.lift & 15));
    if (layout == GameLayout::kExult) {
      AppendLE16(&entry, static_cast<std::uint16_t>(record.shape));
      entry.push_back(static_cast<char>(record.frame));
      continue;
    }
    // Shape and frame share one 16-bit word here, hence the limits; the layout above has a
    // separate frame byte and needs none of this packing.
    assert(record.shape < kShapeCount && record.frame < 64);
    AppendLE16(&entry, RecordShapeFrame(record.shape, record.frame));
  }
  std::string out = FlexArchive("Vantrel fixed objects", entries);
  if (layout == GameLayout::kExult) {
    // FlexArchive writes the original version word, so it is overwritten in place; the size stays
    // the same and the offsets remain valid.
    StoreLE32(reinterpret_cast<std::uint8_t*>(&out[kFlexVersionOffset]),
              kExultFlexVersionBase | kExultFlexVersion);
  }
  return out;
}

namespace {

// A special entry holding text (a usecode egg's function name), zero-ended.
void PutTextEntry(std::string* out, const std::string& text) {
  if (text.empty())
    return;
  // The size counts the ending zero and is stored low byte first in 16 bits: a name of 300
  // characters gives 301, written 0x2D 0x01.
  const std::size_t size = text.size() + 1;
  *out += static_cast<char>(kIregSpecialEntry);
  *out += static_cast<char>(kIregSpecialText);
  *out += static_cast<char>(size & 0xFF);
  *out += static_cast<char>(size >> 8);
  *out += text;
  *out += '\0';
}

// Writes one record in one of three forms: raw bytes as given, a four-byte start followed by a
// given tail, or a body built from the fields. A container calls this again for each object inside
// it, so nesting may go to any depth.
void PutGameObject(std::string* out, const GameObjectRecord& record) {
  // Raw bytes stand for the whole record; the other fields, text and contents included, are not
  // looked at.
  if (!record.raw.empty()) {
    *out += record.raw;
    return;
  }
  if (!record.tail.empty()) {
    assert(record.contents.empty());
    // The length byte doesn't count itself: 4 is x, y and the shape word, so a tail of 6 bytes
    // gives 10.
    out->push_back(static_cast<char>(4 + record.tail.size()));
    out->push_back(static_cast<char>(record.x));
    out->push_back(static_cast<char>(record.y));
    AppendLE16(out, RecordShapeFrame(record.shape, record.frame));
    *out += record.tail;
    PutTextEntry(out, record.text);
    return;
  }
  const int length = record.body_bytes;
  assert(length == 6 || length == 10 || length == 12 || length == 13 || length == 14 ||
         length == 18);
  const bool container = length == 12 || length == 13;
  assert(container || record.contents.empty());
  std::string body(static_cast<std::size_t>(length), '\0');
  body[0] = static_cast<char>(record.x);
  body[1] = static_cast<char>(record.y);
  StoreLE16(reinterpret_cast<std::uint8_t*>(&body[2]),
            RecordShapeFrame(record.shape, record.frame));
  const char lift = static_cast<char>((record.lift & 15) << 4);
  // Bodies of 6 and 10 bytes hold lift and quality at 4 and 5. Longer ones have quality at 7 and
  // lift at 9, or at 10 when the length is 13. The lift sits in the high four bits: 3 is stored as
  // 0x30.
  if (length <= 10) {
    body[4] = lift;
    body[5] = static_cast<char>(record.quality);
  } else {
    body[length == 13 ? 10 : 9] = lift;
    body[7] = static_cast<char>(record.quality);
    if (container && !record.contents.empty())
      body[4] = 1;  // non-zero: contents follow
  }
  out->push_back(static_cast<char>(length));
  *out += body;
  PutTextEntry(out, record.text);
  // Must be the same condition that set body[4], since that byte announces the objects and end
  // mark written here. Each nested container closes with its own mark.
  if (container && !record.contents.empty()) {
    for (const GameObjectRecord& inside : record.contents)
      PutGameObject(out, inside);
    out->push_back(kIregContentsEnd);
  }
}

}  // namespace

std::string GameObjectFileBytes(const std::vector<GameObjectRecord>& records) {
  std::string out;
  for (const GameObjectRecord& record : records)
    PutGameObject(&out, record);
  return out;
}

std::string InitGameBytes(const std::vector<std::pair<std::string, std::string>>& files) {
  constexpr std::size_t kNameBytes = 13;
  std::vector<std::string> entries;
  entries.reserve(files.size());
  for (const auto& file : files) {
    // Leaves room for a zero after the longest name: SCHEDULE.DAT has 12 characters and fills the
    // field with just one zero.
    std::string entry = file.first.substr(0, kNameBytes - 1);
    entry.resize(kNameBytes, '\0');
    entries.push_back(entry + file.second);
  }
  return FlexArchive("Vantrel initial game", entries);
}

std::string XformFileBytes(const std::vector<XformTable>& tables) {
  std::vector<std::string> entries;
  for (const XformTable& table : tables)
    entries.emplace_back(table.begin(), table.end());
  return FlexArchive("Vantrel translucency tables", entries);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  return WriteFile(path, bytes);
}

// The position in game_objects is the superchunk number that goes into the file name. A superchunk
// without objects still gets a file, of zero bytes.
std::vector<std::pair<std::string, std::string>> GameObjectFiles(const GameWorld& world) {
  std::vector<std::pair<std::string, std::string>> files;
  for (std::size_t s = 0; s < world.game_objects.size(); ++s) {
    files.emplace_back(SuperchunkFileName("U7IREG", static_cast<int>(s)),
                       GameObjectFileBytes(world.game_objects[s]));
  }
  return files;
}

bool WriteGameDirectory(const std::string& dir, const GameWorld& world, GameLayout layout) {
  const std::filesystem::path statics = std::filesystem::path(dir) / "STATIC";
  std::error_code error;
  // A folder that already exists is no error, so an installation can be written over.
  std::filesystem::create_directories(statics, error);
  if (error)
    return false;
  bool ok = WriteFile(statics / "SHAPES.VGA", FlexArchive("Vantrel shapes", world.shapes)) &&
            WriteFile(statics / "U7MAP", MapFileBytes(world)) &&
            WriteFile(statics / "U7CHUNKS", ChunkFileBytes(world, layout));
  if (ok && !world.palettes.empty()) {
    ok = WriteFile(statics / "PALETTES.FLX", FlexArchive("Vantrel palettes", world.palettes));
  }
  if (ok && !world.shape_info.empty())
    ok = WriteFile(statics / "TFA.DAT", ShapeInfoFileBytes(world.shape_info));
  for (std::size_t s = 0; ok && s < world.fixed_objects.size(); ++s) {
    ok = WriteFile(statics / SuperchunkFileName("U7IFIX", static_cast<int>(s)),
                   FixedObjectFileBytes(world.fixed_objects[s], layout));
  }
  // The initgame_files are added only along with game objects; without any lists of those, no
  // INITGAME.DAT is written.
  if (ok && !world.game_objects.empty()) {
    auto files = GameObjectFiles(world);
    files.insert(files.end(), world.initgame_files.begin(), world.initgame_files.end());
    ok = WriteFile(statics / "INITGAME.DAT", layout == GameLayout::kExult
                                                 ? ExultZipBytes("Vantrel initial game", files)
                                                 : InitGameBytes(files));
  }
  if (ok && !world.xform.empty())
    ok = WriteFile(statics / "XFORM.TBL", XformFileBytes(world.xform));
  // Comes after the generated files of STATIC, so an entry with the name of one of them replaces
  // it.
  for (std::size_t f = 0; ok && f < world.static_files.size(); ++f)
    ok = WriteFile(statics / world.static_files[f].first, world.static_files[f].second);
  if (ok && !world.gamedat_files.empty()) {
    const std::filesystem::path gamedat = std::filesystem::path(dir) / "GAMEDAT";
    std::filesystem::create_directories(gamedat, error);
    ok = !error;
    for (std::size_t f = 0; ok && f < world.gamedat_files.size(); ++f)
      ok = WriteFile(gamedat / world.gamedat_files[f].first, world.gamedat_files[f].second);
  }
  return ok;
}

}  // namespace world
