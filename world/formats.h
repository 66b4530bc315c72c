// Records of the game's static files as the readers and writers share them:
// the sizes of the world, a shape's attributes (TFA.DAT), the fixed objects of
// U7IFIXnn and the game's objects of U7IREGnn, the translucency tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kWorldChunks = 192;      // chunks along each side of the world
constexpr int kSuperchunkChunks = 16;  // chunks along each side of a superchunk
constexpr int kChunkTiles = 16;        // tiles along each side of a chunk
constexpr int kSuperchunkCount = 144;  // 12 x 12, numbered row by row
constexpr int kMapBytes = 73728;
constexpr int kShapeCount = 1024;   // the game's own shapes: its shape numbers are 10 bits
constexpr int kMostShapes = 65536;  // Exult's files number shapes in 16 bits
constexpr int kShapeInfoBytes = 3;  // TFA.DAT bytes per shape
constexpr int kXformTables = 17;

// The Flex archive: an 80-byte title, the magic at 0x50, the entry count at
// 0x54, 0xCC at 0x58, then from 0x80 a 32-bit offset and size per entry.
constexpr std::uint32_t kFlexMagic = 0xFFFF1A00u;
constexpr std::size_t kFlexMagicOffset = 0x50;
constexpr std::size_t kFlexCountOffset = 0x54;
constexpr std::size_t kFlexVersionOffset = 0x58;
constexpr std::uint32_t kFlexVersion = 0xCCu;
// Exult marks its own versions of the archive 0xCC00 + version at 0x58;
// version 1 (in U7IFIXnn) has 5-byte records with 16-bit shape numbers.
constexpr std::uint32_t kExultFlexVersionBase = 0xCC00u;
constexpr int kExultFlexVersion = 1;
constexpr std::size_t kFlexTableOffset = 0x80;
constexpr std::size_t kFlexEntryBytes = 8;

// A chunk pattern as U7CHUNKS stores it in the game's own layout: 16-bit tile
// words (shape in bits 0 to 9, frame in bits 10 to 14), [ty * 16 + tx].
using ChunkPattern = std::array<std::uint16_t, kChunkTiles * kChunkTiles>;

// U7CHUNKS in the extended layout of Exult's map editor: these 10 bytes
// (0xFFFFFFFF, "exlt", a 16-bit version 0), then patterns of 3 bytes a tile:
// a 16-bit shape and an 8-bit frame.
constexpr std::size_t kExtendedChunksHeaderBytes = 10;
constexpr std::size_t kExtendedPatternBytes = 3 * kChunkTiles * kChunkTiles;
constexpr std::size_t kPatternBytes = 2 * kChunkTiles * kChunkTiles;

// One cell of a chunk pattern, read from either layout.
struct ChunkTile {
  std::uint16_t shape = 0;
  std::uint8_t frame = 0;
  bool operator==(const ChunkTile& other) const {
    return shape == other.shape && frame == other.frame;
  }
};
using ChunkTiles = std::array<ChunkTile, kChunkTiles * kChunkTiles>;  // [ty * 16 + tx]

// The cell a tile word of the game's own layout stands for.
inline ChunkTile TileOfWord(std::uint16_t word) {
  return ChunkTile{static_cast<std::uint16_t>(word & 0x3FF),
                   static_cast<std::uint8_t>((word >> 10) & 0x1F)};
}
inline ChunkTiles TilesOfPattern(const ChunkPattern& pattern) {
  ChunkTiles tiles;
  for (std::size_t t = 0; t < tiles.size(); ++t)
    tiles[t] = TileOfWord(pattern[t]);
  return tiles;
}
using XformTable = std::array<std::uint8_t, 256>;  // over-colour to drawn colour

// Attributes of one shape, from TFA.DAT (the defaults for a shape it does not list).
//   byte 0: bit 2 animated, bit 3 solid, bit 4 water, bits 5-7 height in lifts;
//   byte 1: bits 0-3 shape class, bit 5 door, bit 7 transparent;
//   byte 2: bits 0-2 x tiles - 1, bits 3-5 y tiles - 1, bit 7 translucent.
// The games' own TFA.DAT, for 1,024 shapes, goes on with a table of how each
// animated shape steps through its frames: 4 bits a shape, the even shape's
// in the low half of each byte.
struct ShapeInfo {
  bool animated = false;
  bool solid = false;
  bool water = false;
  bool door = false;
  bool transparent = false;
  bool translucent = false;  // pixels 0xEE to 0xFE drawn through XFORM.TBL
  int height_lifts = 0;      // 0: flat; at most 7
  int shape_class = 0;       // 7: eggs and other hidden things; 14: building parts
  int x_tiles = 1;           // footprint of an unreflected frame, 1 to 8
  int y_tiles = 1;
  int animation = 0;  // from the table after the records, 0 to 15 (see render/animation.h)
};

constexpr int kHiddenShapeClass = 7;
constexpr int kAnimationTableBytes = kShapeCount / 2;  // after kShapeCount records

// One record of a U7IFIXnn file: 4 bytes, tile x (high nibble) and y (low
// nibble) in the chunk, the lift in the low nibble of byte 1, the shape in
// byte 2 and the low 2 bits of byte 3, the frame in its high 6 bits. In
// Exult's version 1 a record is 5 bytes: bytes 0 and 1 as before, then a
// 16-bit shape and an 8-bit frame.
struct FixedObjectRecord {
  int chunk = 0;  // the chunk within the superchunk: cy * 16 + cx
  int tx = 0;     // tile within the chunk, 0 to 15
  int ty = 0;
  int lift = 0;   // 0 to 15
  int shape = 0;  // 0 to 1,023 (to 65,535 in Exult's 5-byte records)
  int frame = 0;  // 0 to 63 (to 255 in Exult's 5-byte records)
};

// One record of a U7IREGnn file (world/ireg.h tells every kind of entry): a
// length byte, then that many bytes of body. Bytes 0 and 1 of a body hold x
// and y within the superchunk (chunk in the high nibble, tile in the low
// one), bytes 2 and 3 the shape and frame as in U7IFIXnn. The lift is the
// high nibble of byte 4 in 6- and 10-byte bodies, of byte 9 in 12-, 14- and
// 18-byte ones, of byte 10 in 13-byte ones. In 12- and 13-byte bodies bytes 4
// and 5 are non-zero for a container whose contents follow it, ended by a
// length byte of 0 or 1.
struct GameObjectRecord {
  int x = 0;  // tile within the superchunk, 0 to 255: chunk x 16 + tile
  int y = 0;
  int shape = 0;
  int frame = 0;
  int lift = 0;
  int quality = 0;     // byte 5 of 6- and 10-byte bodies, byte 7 of the longer ones
  int body_bytes = 6;  // 6, 10, 12, 13, 14 or 18
  // A container's contents (12- or 13-byte bodies only), written after it and
  // ended by a 1. Their x and y are positions inside the container.
  std::vector<GameObjectRecord> contents;
  // When not empty, the body's bytes from 4 on as written (an egg's data, the
  // lift and quality among them); its length sets the body's.
  std::string tail;
  std::string text;  // when not empty, written after the record as a text entry (255, 4)
  // When not empty, these bytes are written instead of the record: the
  // special entries (2 and an index, 255 and a type, a length and its bytes),
  // stray end marks, records the writer does not otherwise make.
  std::string raw;
};
