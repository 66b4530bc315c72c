#include "viewer/chunks.h"

#include <cassert>
#include <cstdio>

#include "common/fatal.h"
#include "common/viewer_state.h"
#include "platform/dosfs.h"
#include "platform/little_endian.h"
#include "viewer/ground_shapes.h"

namespace {

// Moves a chunk value of 16 to 31 into the next superchunk, wrapping after
// the last one.
void CarryIntoNextSuperchunk(std::int32_t* superchunk, std::int32_t* chunk) {
  if (*chunk > 15) {
    *chunk -= 16;
    if (++*superchunk > kWorldSuperchunks - 1)
      *superchunk = 0;
  }
}

// Reads size_bytes at position of the file; false when the file is too short
// (or the read fails), in which case buffer's contents mean nothing.
bool ReadAt(std::FILE* file, long position, std::uint8_t* buffer, std::size_t size_bytes) {
  return std::fseek(file, position, SEEK_SET) == 0 &&
         std::fread(buffer, 1, size_bytes, file) == size_bytes;
}

// Opens a game file for reading, or ends the program with code and message.
std::FILE* OpenGameFile(const char* suffix, std::int32_t code, const char* message) {
  char name[kGameFileNameBytes];
  std::FILE* file = FormGameFileName(suffix, name) ? DosOpen(name, "rb") : nullptr;
  if (file == nullptr)
    FatalError(code, message);
  // One small piece is read from it, once: unbuffered, the read asks for just
  // those bytes rather than a buffer's worth.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

// The extended layout begins with 0xFFFFFFFF, "exlt" and version 0; the
// game's own layout never does (its first tile word would be 0xFFFF).
bool IsExtendedChunksHeader(const std::uint8_t* header) {
  static const std::uint8_t kHeader[kExtendedChunkFileHeaderBytes] = {0xFF, 0xFF, 0xFF, 0xFF, 'e',
                                                                      'x',  'l',  't',  0,    0};
  for (int i = 0; i < kExtendedChunkFileHeaderBytes; ++i) {
    if (header[i] != kHeader[i])
      return false;
  }
  return true;
}

}  // namespace

void ComposeChunk(std::int32_t superchunk_x, std::int32_t superchunk_y, std::int32_t chunk_x,
                  std::int32_t chunk_y, Bitmap* target) {
  assert(superchunk_x >= 0 && superchunk_x < kWorldSuperchunks);
  assert(superchunk_y >= 0 && superchunk_y < kWorldSuperchunks);
  assert(chunk_x >= 0 && chunk_x < 32 && chunk_y >= 0 && chunk_y < 32);
  std::uint8_t pattern[kExtendedChunkPatternBytes];

  CarryIntoNextSuperchunk(&superchunk_x, &chunk_x);
  CarryIntoNextSuperchunk(&superchunk_y, &chunk_y);

  std::FILE* map = OpenGameFile("\\static\\u7map", 111, "Map read error");
  std::uint8_t number_bytes[2] = {0, 0};
  const bool have_number =
      ReadAt(map, MapPosition(superchunk_x, superchunk_y, chunk_x, chunk_y), number_bytes, 2);
  std::fclose(map);
  const unsigned chunk_number = LoadLE16(number_bytes);

  // Opened even when the map had no number here, so that a missing chunk file
  // is reported the same way on every call.
  std::FILE* chunks = OpenGameFile("\\static\\u7chunks", 112, "Chunk read error");
  std::uint8_t header[kExtendedChunkFileHeaderBytes];
  const bool extended = ReadAt(chunks, 0, header, sizeof header) && IsExtendedChunksHeader(header);
  const long pattern_bytes = extended ? kExtendedChunkPatternBytes : kChunkPatternBytes;
  const long first_pattern = extended ? kExtendedChunkFileHeaderBytes : 0;
  const bool have_pattern =
      have_number && ReadAt(chunks, first_pattern + static_cast<long>(chunk_number) * pattern_bytes,
                            pattern, static_cast<std::size_t>(pattern_bytes));
  std::fclose(chunks);

  SelectDestination(target);
  if (!have_pattern)
    return;  // the chunk keeps what the last composition left

  for (int ty = 0; ty < 16; ++ty) {
    for (int tx = 0; tx < 16; ++tx) {
      int shape = 0, frame = 0;
      if (extended) {
        const std::uint8_t* cell = pattern + 48 * ty + 3 * tx;
        shape = LoadLE16(cell);
        frame = cell[2];
      } else {
        // Bits 0-9 the shape, 10-14 the frame.
        const int tile = LoadLE16(pattern + 32 * ty + 2 * tx);
        shape = tile & 0x3FF;
        frame = (tile >> 10) & 0x1F;
      }
      if (shape >= kLoadedGroundShapes || frame >= viewer.frame_counts[shape])
        continue;
      BlitBitmap(static_cast<std::int16_t>(8 * tx), static_cast<std::int16_t>(8 * ty),
                 FrameSetFrame(viewer.frame_sets[shape], frame), 0);
    }
  }
}
