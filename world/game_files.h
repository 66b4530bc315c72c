// Writers for the game's own files: what a game installation holds under
// STATIC, as the viewer reads it. Used for the demo world and test fixtures.
//
// Formats (little-endian throughout):
//   Flex archive (SHAPES.VGA, PALETTES.FLX): an 80-byte title, the magic
//     0xFFFF1A00 at 0x50, the entry count at 0x54, 0x000000CC at 0x58, zeros
//     to 0x80, then per entry a 32-bit offset and 32-bit size from the start
//     of the file (an empty entry: both 0), then the entries' bytes.
//   U7MAP: 12 x 12 superchunks row by row, each 16 x 16 16-bit chunk numbers
//     row by row: 73,728 bytes.
//   U7CHUNKS: 512-byte patterns of 16 x 16 16-bit tile words row by row; a
//     tile word holds the shape in bits 0 to 9, the frame in bits 10 to 14,
//     and bit 15 set as in the game's files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kWorldChunks = 192;      // chunks along each side of the world
constexpr int kSuperchunkChunks = 16;  // chunks along each side of a superchunk
constexpr int kChunkTiles = 16;        // tiles along each side of a chunk
constexpr int kMapBytes = 73728;

using ChunkPattern = std::array<std::uint16_t, kChunkTiles * kChunkTiles>;  // [ty * 16 + tx]

struct GameWorld {
  std::vector<std::string> shapes;  // SHAPES.VGA records by shape number ("" = empty entry)
  // Chunk numbers by world chunk position: [row * 192 + column].
  std::vector<std::uint16_t> map = std::vector<std::uint16_t>(kWorldChunks * kWorldChunks, 0);
  std::vector<ChunkPattern> chunks;   // U7CHUNKS patterns by number
  std::vector<std::string> palettes;  // PALETTES.FLX entries (entry 0: daylight)
};

// A tile word: shape in bits 0 to 9, frame in bits 10 to 14, bit 15 set.
inline std::uint16_t TileWord(int shape, int frame) {
  return static_cast<std::uint16_t>(0x8000 | ((frame & 0x1F) << 10) | (shape & 0x3FF));
}

// Byte position of a chunk's number in U7MAP, from the world chunk position.
int MapOffset(int world_column, int world_row);

std::string FlexArchive(const std::string& title, const std::vector<std::string>& entries);
std::string MapFileBytes(const GameWorld& world);
std::string ChunkFileBytes(const GameWorld& world);

// A flat ground-tile record: the frames' 64 bytes each, back to back.
std::string GroundShapeRecord(const std::vector<std::array<std::uint8_t, 64>>& frames);

// A frame of a shape from 150 on: a picture around a hot spot, colour 0 being
// transparent. pixels: height_px rows of width_px indices.
struct ObjectFrame {
  int width_px = 0;
  int height_px = 0;
  int hot_x = 0;  // hot spot within the picture
  int hot_y = 0;
  std::vector<std::uint8_t> pixels;
};

// An object shape record: a 32-bit total length, a table of 32-bit frame
// offsets from the start of the record, then per frame its extents around the
// hot spot (16-bit right, left, above, below) and its rows of non-transparent
// pixels as spans: a 16-bit header (length << 1 | encoded), 16-bit signed x
// and y from the hot spot, then the pixels, raw or as runs (a byte
// count << 1 | repeat, then one colour to repeat or count raw colours); a zero
// header ends the frame.
std::string ObjectShapeRecord(const std::vector<ObjectFrame>& frames);

// Writes DIR/STATIC/SHAPES.VGA, U7MAP, U7CHUNKS and, when the world has
// palettes, PALETTES.FLX, creating the folders. False if a file can't be written.
bool WriteGameDirectory(const std::string& dir, const GameWorld& world);
