// The world's geometry, in one place: how tiles make chunks, chunks make
// superchunks and superchunks the world, in tiles and in pixels, and the
// arithmetic that wraps a position around the world's edges.
#pragma once

#include <cstdint>

namespace base {

constexpr int kTilePixels = 8;         // pixels along each side of a tile
constexpr int kChunkTiles = 16;        // tiles along each side of a chunk
constexpr int kSuperchunkChunks = 16;  // chunks along each side of a superchunk
// (the viewer's own headers name this kWorldSuperchunks, world/world.h too)
constexpr int kSuperchunksAcross = 12;  // superchunks along each side of the world
constexpr int kWorldChunks = kSuperchunksAcross * kSuperchunkChunks;         // 192
constexpr int kSuperchunkCount = kSuperchunksAcross * kSuperchunksAcross;    // 144, row by row
constexpr int kChunksPerSuperchunk = kSuperchunkChunks * kSuperchunkChunks;  // 256
constexpr int kSuperchunkTiles = kSuperchunkChunks * kChunkTiles;            // 256
constexpr int kWorldTiles = kWorldChunks * kChunkTiles;                      // 3,072
constexpr int kChunkPixels = kChunkTiles * kTilePixels;                      // 128
constexpr int kSuperchunkPixels = kSuperchunkChunks * kChunkPixels;          // 2,048
constexpr int kWorldPixels = kWorldTiles * kTilePixels;                      // 24,576

// Division that rounds towards minus infinity, for positions left of or above
// the world's origin that wrap around to its far side.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Always from 0 to b - 1 for a positive b.
inline std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
  return a - FloorDiv(a, b) * b;
}

// A tile or chunk position of any sign as the world's own, wrapped around.
inline int WrapTile(int tile) {
  return static_cast<int>(FloorMod(tile, kWorldTiles));
}
inline int WrapChunk(int chunk) {
  return static_cast<int>(FloorMod(chunk, kWorldChunks));
}

// The superchunk that holds a world tile, and the world tile of a
// superchunk's first (top left) tile.
inline int SuperchunkOfTile(int tx, int ty) {
  return ty / kSuperchunkTiles * kSuperchunksAcross + tx / kSuperchunkTiles;
}
inline void SuperchunkOrigin(int superchunk, int* tx, int* ty) {
  *tx = superchunk % kSuperchunksAcross * kSuperchunkTiles;
  *ty = superchunk / kSuperchunksAcross * kSuperchunkTiles;
}

}  // namespace base
