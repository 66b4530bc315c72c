// A game directory made of the input: the 160 ground shapes are loaded from
// its shape file and chunks are composed from its map and chunk files, as the
// view does. Files too short for what is read must give no message: the run
// goes on.
#include <filesystem>
#include <string>

#include "common/viewer_state.h"
#include "gfx/bitmap.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"
#include "viewer/chunks.h"
#include "viewer/ground_shapes.h"

namespace {

struct ChunkToCompose {
  std::int32_t superchunk_x, superchunk_y, chunk_x, chunk_y;
};

}  // namespace

int FuzzGameFiles(const std::uint8_t* data, std::size_t size) {
  EnterFuzzDirectory();
  FuzzBytes bytes(data, size);
  const std::size_t shapes_bytes = bytes.U16();
  const std::size_t map_bytes = bytes.U16();
  const int chunk_count = bytes.Byte() % 9;
  ChunkToCompose chunks[8];
  for (int i = 0; i < chunk_count; ++i) {
    chunks[i] = {bytes.Byte() % 12, bytes.Byte() % 12, bytes.Byte() % 32, bytes.Byte() % 32};
  }
  std::filesystem::create_directory("GAME");
  std::filesystem::create_directory("GAME/STATIC");
  WriteFuzzFile("GAME/STATIC/SHAPES.VGA", bytes.Take(shapes_bytes));
  WriteFuzzFile("GAME/STATIC/U7MAP", bytes.Take(map_bytes));
  WriteFuzzFile("GAME/STATIC/U7CHUNKS", bytes.Rest());

  const int status = RunSystem([&] {
    std::snprintf(viewer.game_path, sizeof viewer.game_path, "game");
    for (int shape = 0; shape < kLoadedGroundShapes; ++shape)
      LoadGroundShape(shape);
    for (int shape = 0; shape < kLoadedGroundShapes; ++shape)
      FUZZ_CHECK(viewer.frame_sets[shape] != nullptr, "a shape without its frame set");
    viewer.chunk_bitmap = NewBitmap(kChunkSidePx, kChunkSidePx);
    for (int i = 0; i < chunk_count; ++i) {
      ComposeChunk(chunks[i].superchunk_x, chunks[i].superchunk_y, chunks[i].chunk_x,
                   chunks[i].chunk_y, viewer.chunk_bitmap);
    }
  });
  FUZZ_CHECK(status == kReturned, FuzzHost().output());
  ResetSystemState();
  return 0;
}
