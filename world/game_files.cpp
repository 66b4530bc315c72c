/*
 * Writes a GameWorld out as the STATIC files of a game: shapes, map, chunk patterns and, if there
 * are some, palettes. The builders return the bytes of a file or record as a string, and
 * WriteGameDirectory passes the file strings to WriteFile, where the disk is touched. GameWorld's
 * shapes and palettes go into their archives unchanged, so they must already be finished records,
 * such as GroundShapeRecord and ObjectShapeRecord make.
 */
#include "world/game_files.h"

#include <filesystem>
#include <fstream>

namespace {

// Low byte first, and higher bits are dropped, so a negative number cast to unsigned comes out in
// two's complement: -3 becomes FD FF.
void Put16(std::string* out, std::uint32_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string* out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open or write stays failed, so this one test after the flush covers
  // every step.
  return static_cast<bool>(out.flush());
}

}  // namespace

// The file goes superchunk by superchunk: 16 x 16 chunks of 2 bytes make 512 bytes, and 12
// superchunks a row make 6144. Column 17, row 2 is chunk (1, 2) of superchunk 1: 512 + 64 + 2 =
// 578.
int MapOffset(int world_column, int world_row) {
  const int sx = world_column / kSuperchunkChunks, cx = world_column % kSuperchunkChunks;
  const int sy = world_row / kSuperchunkChunks, cy = world_row % kSuperchunkChunks;
  return 6144 * sy + 512 * sx + 32 * cy + 2 * cx;
}

std::string FlexArchive(const std::string& title, const std::vector<std::string>& entries) {
  // Cut at 79 so that at least one zero ends the title within its 80 bytes.
  std::string out = title.substr(0, 79);
  out.resize(0x50, '\0');
  Put32(&out, 0xFFFF1A00u);
  Put32(&out, static_cast<std::uint32_t>(entries.size()));
  Put32(&out, 0xCCu);
  out.resize(0x80, '\0');
  std::uint32_t offset = static_cast<std::uint32_t>(0x80 + 8 * entries.size());
  for (const std::string& entry : entries) {
    // An empty entry keeps its place in the table with offset and size 0, so later entries keep
    // their numbers. Sizes 10, 0 and 5 give offsets 152, 0 and 162.
    Put32(&out, entry.empty() ? 0 : offset);
    Put32(&out, static_cast<std::uint32_t>(entry.size()));
    offset += static_cast<std::uint32_t>(entry.size());
  }
  for (const std::string& entry : entries)
    out += entry;
  return out;
}

std::string MapFileBytes(const GameWorld& world) {
  std::string out(kMapBytes, '\0');
  for (int row = 0; row < kWorldChunks; ++row) {
    for (int column = 0; column < kWorldChunks; ++column) {
      // world.map runs in rows across the whole world, unlike the file, so the entries cannot be
      // copied straight over.
      const std::uint16_t chunk = world.map[static_cast<std::size_t>(row) * kWorldChunks + column];
      const int at = MapOffset(column, row);
      out[at] = static_cast<char>(chunk & 0xFF);
      out[at + 1] = static_cast<char>(chunk >> 8);
    }
  }
  return out;
}

std::string ChunkFileBytes(const GameWorld& world) {
  std::string out;
  out.reserve(world.chunks.size() * 512);
  for (const ChunkPattern& pattern : world.chunks) {
    for (std::uint16_t tile : pattern)
      Put16(&out, tile);
  }
  return out;
}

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
  int at = 0;
  while (at < length) {
    int same = 1;
    while (at + same < length && same < 127 && pixels[at + same] == pixels[at])
      ++same;
    // A run costs two bytes, so two equal pixels would gain nothing. Pixels 5 5 5 5 7 8 become 9,
    // 5, 4, 7, 8: a run of 4, then 2 raw.
    if (same >= 3) {
      out->push_back(static_cast<char>((same << 1) | 1));
      out->push_back(static_cast<char>(pixels[at]));
      at += same;
      continue;
    }
    int raw = 0;
    while (at + raw < length && raw < 127) {
      const int rest = length - (at + raw);
      const std::uint8_t c = pixels[at + raw];
      // Testing rest first keeps the look-ahead inside the span. The test cannot succeed at raw 0,
      // since three equal pixels were taken above, so each pass moves on.
      if (rest >= 3 && pixels[at + raw + 1] == c && pixels[at + raw + 2] == c)
        break;
      ++raw;
    }
    out->push_back(static_cast<char>(raw << 1));
    out->append(reinterpret_cast<const char*>(pixels + at), static_cast<std::size_t>(raw));
    at += raw;
  }
}

std::string ObjectFrameBytes(const ObjectFrame& frame) {
  std::string out;
  // The extents right, left, above and below leave out the hot spot's own column and row: width 10
  // with hot_x 3 gives 6 and 3.
  Put16(&out, static_cast<std::uint32_t>(frame.width_px - 1 - frame.hot_x));
  Put16(&out, static_cast<std::uint32_t>(frame.hot_x));
  Put16(&out, static_cast<std::uint32_t>(frame.hot_y));
  Put16(&out, static_cast<std::uint32_t>(frame.height_px - 1 - frame.hot_y));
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
      std::string runs;
      PutEncodedSpan(&runs, row + x, length);
      // Runs are used where they save bytes; the low bit of the length word says which form
      // follows. The length counts pixels in both.
      const bool encoded = runs.size() < static_cast<std::size_t>(length);
      Put16(&out, static_cast<std::uint32_t>((length << 1) | (encoded ? 1 : 0)));
      Put16(&out, static_cast<std::uint16_t>(x - frame.hot_x));
      Put16(&out, static_cast<std::uint16_t>(y - frame.hot_y));
      if (encoded) {
        out += runs;
      } else {
        out.append(reinterpret_cast<const char*>(row + x), static_cast<std::size_t>(length));
      }
      x = end;
    }
  }
  // A zero length word ends the frame; spans hold at least one pixel, so theirs is not mistaken
  // for it.
  Put16(&out, 0);
  return out;
}

}  // namespace

std::string ObjectShapeRecord(const std::vector<ObjectFrame>& frames) {
  std::vector<std::string> bodies;
  for (const ObjectFrame& frame : frames)
    bodies.push_back(ObjectFrameBytes(frame));
  std::string table;
  std::uint32_t offset = static_cast<std::uint32_t>(4 + 4 * frames.size());
  for (const std::string& body : bodies) {
    Put32(&table, offset);
    offset += static_cast<std::uint32_t>(body.size());
  }
  std::string out;
  // After the loop offset is the size of the whole record, which is why the table is built before
  // this goes out. Two frames of 10 and 20 bytes have offsets 12 and 22, and the size is 42.
  Put32(&out, offset);
  out += table;
  for (const std::string& body : bodies)
    out += body;
  return out;
}

bool WriteGameDirectory(const std::string& dir, const GameWorld& world) {
  const std::filesystem::path statics = std::filesystem::path(dir) / "STATIC";
  std::error_code error;
  std::filesystem::create_directories(statics, error);
  if (error)
    return false;
  // The first failure stops the rest, and files already written stay.
  bool ok = WriteFile(statics / "SHAPES.VGA", FlexArchive("Vantrel shapes", world.shapes)) &&
            WriteFile(statics / "U7MAP", MapFileBytes(world)) &&
            WriteFile(statics / "U7CHUNKS", ChunkFileBytes(world));
  if (ok && !world.palettes.empty()) {
    ok = WriteFile(statics / "PALETTES.FLX", FlexArchive("Vantrel palettes", world.palettes));
  }
  return ok;
}
