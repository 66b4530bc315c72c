#include "viewer/ground_shapes.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/fatal.h"
#include "platform/dosfs.h"
#include "platform/little_endian.h"

namespace {

// The size of an open file in bytes, or 0 when it cannot be told.
std::uint32_t StreamSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0)
    return 0;
  const long size = std::ftell(file);
  if (size < 0 || static_cast<unsigned long>(size) > 0xFFFFFFFFul)
    return 0;
  return static_cast<std::uint32_t>(size);
}

// The number of whole frames shape's record holds within the file: the
// record's own size / 64, lowered to what lies between the record's position
// and the end of the file. 0 when the table entry itself is cut off. Leaves
// the stream at the record's first frame.
std::uint32_t FramesInFile(std::FILE* file, std::int32_t shape) {
  const std::uint32_t file_size = StreamSize(file);
  const long entry_at = kShapeTableStart + static_cast<long>(kShapeTableEntryBytes) * shape;
  std::uint8_t entry[kShapeTableEntryBytes];
  if (std::fseek(file, entry_at, SEEK_SET) != 0)
    return 0;
  if (std::fread(entry, 1, sizeof entry, file) != sizeof entry)
    return 0;
  const std::uint32_t record_at = LoadLE32(entry);
  const std::uint32_t record_bytes = LoadLE32(entry + 4);
  if (record_at >= file_size)
    return 0;
  const std::uint32_t room_bytes = file_size - record_at;
  const std::uint32_t usable_bytes = record_bytes < room_bytes ? record_bytes : room_bytes;
  if (std::fseek(file, static_cast<long>(record_at), SEEK_SET) != 0)
    return 0;
  return usable_bytes / kFramePixels;
}

}  // namespace

bool FormGameFileName(const char* suffix, char* name) {
  const std::size_t path_length = std::strlen(viewer.game_path);
  const std::size_t suffix_length = std::strlen(suffix);
  if (path_length + suffix_length + 1 > static_cast<std::size_t>(kGameFileNameBytes)) {
    name[0] = '\0';
    return false;
  }
  std::memcpy(name, viewer.game_path, path_length);
  std::memcpy(name + path_length, suffix, suffix_length + 1);
  return true;
}

void LoadGroundShape(std::int32_t shape) {
  assert(shape >= 0 && shape < kLoadedGroundShapes);
  char name[kGameFileNameBytes];
  std::FILE* file = FormGameFileName("\\static\\shapes.vga", name) ? DosOpen(name, "rb") : nullptr;
  if (file == nullptr)
    FatalError(142, "No shapes.vga file!");

  const std::uint32_t count = FramesInFile(file, shape);
  viewer.frame_counts[shape] = static_cast<std::uint8_t>(count & 0xFF);

  // One byte at least, so that a shape without frames is not taken for a
  // failed allocation.
  const std::size_t block_bytes = static_cast<std::size_t>(count) * kFrameBytes;
  std::uint8_t* frames = static_cast<std::uint8_t*>(std::malloc(block_bytes > 0 ? block_bytes : 1));
  if (frames == nullptr) {
    std::fclose(file);
    OutOfMemory("Shapes");
  }
  for (std::uint32_t f = 0; f < count; ++f) {
    Bitmap* frame = reinterpret_cast<Bitmap*>(frames + static_cast<std::size_t>(f) * kFrameBytes);
    SetBitmapSize(frame, 8, 8);
    // The file holds every counted frame whole; a failed read still leaves
    // defined pixels.
    if (std::fread(BitmapPixels(frame), 1, kFramePixels, file) != kFramePixels) {
      std::memset(BitmapPixels(frame), 0, kFramePixels);
    }
  }
  std::fclose(file);
  std::free(viewer.frame_sets[shape]);
  viewer.frame_sets[shape] = frames;
}
