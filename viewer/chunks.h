// The world map and chunk composition.
//
// The world is 12 x 12 superchunks of 16 x 16 chunks of 16 x 16 tiles of
// 8 x 8 pixels. "\static\u7map" holds a 16-bit chunk number for every chunk
// position, superchunk by superchunk; "\static\u7chunks" holds 512-byte chunk
// patterns of 16 x 16 16-bit tile words. A tile word has the shape in bits 0
// to 9 and the frame in bits 10 to 14; bit 15 carries nothing for the viewer.
// The map editor of Exult may write "\static\u7chunks" in its extended
// layout instead: a 10-byte header (0xFFFFFFFF, "exlt", 16-bit version 0),
// then 768-byte patterns of 16 x 16 cells of 3 bytes, a 16-bit shape and an
// 8-bit frame.
#pragma once

#include <cstdint>

#include "gfx/bitmap.h"

constexpr int kWorldSuperchunks = 12;  // superchunks along each side of the world
constexpr int kChunkSidePx = 128;
constexpr int kChunkPatternBytes = 512;
constexpr int kExtendedChunkFileHeaderBytes = 10;
constexpr int kExtendedChunkPatternBytes = 768;
constexpr int kSuperchunkMapBytes = 512;

// Byte position in the map file of chunk (chunk_x, chunk_y), 0 to 15, of
// superchunk (superchunk_x, superchunk_y), 0 to 11.
inline std::int32_t MapPosition(std::int32_t superchunk_x, std::int32_t superchunk_y,
                                std::int32_t chunk_x, std::int32_t chunk_y) {
  return 6144 * superchunk_y + 512 * superchunk_x + 32 * chunk_y + 2 * chunk_x;
}

// Paints one chunk of the world into target (128 x 128) from the loaded
// ground-tile frames, opaquely, tile by tile. superchunk_x and superchunk_y
// are 0 to 11; chunk_x and chunk_y 0 to 31, where 16 to 31 stand for chunk
// value - 16 of the next superchunk to the right or below (superchunk 11 is
// followed by 0). A tile whose shape is 160 or more or whose frame is not
// below its shape's frame count is not drawn, and the target keeps its pixels
// there; a chunk that the files are too short to hold is left as it was.
// Either layout of the chunk file is read as what it is.
// target stays the drawing destination afterwards. A missing map file ends
// the program with FatalError 111 "Map read error", a missing chunk file with
// FatalError 112 "Chunk read error".
void ComposeChunk(std::int32_t superchunk_x, std::int32_t superchunk_y, std::int32_t chunk_x,
                  std::int32_t chunk_y, Bitmap* target);
