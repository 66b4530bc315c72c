// Records of the game's static files as the readers and writers share them:
// the sizes of the world, a shape's attributes (TFA.DAT), the fixed objects of
// U7IFIXnn and the game's objects of U7IREGnn, the translucency tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/world_geometry.h"

namespace world {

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
// words (TileWord), [ty * 16 + tx].
using ChunkPattern = std::array<std::uint16_t, base::kChunkTiles * base::kChunkTiles>;

// A tile word: the shape in bits 0 to 9, the frame in bits 10 to 14, and
// bit 15 set as in the game's files.
constexpr std::uint16_t kTileShapeMask = 0x3FF;
constexpr int kTileFrameShift = 10;
constexpr std::uint16_t kTileFrameMask = 0x1F;
constexpr std::uint16_t kTileWordMark = 0x8000;

inline std::uint16_t TileWord(int shape, int frame) {
  return static_cast<std::uint16_t>(kTileWordMark | (frame & kTileFrameMask) << kTileFrameShift |
                                    (shape & kTileShapeMask));
}

// The shape and frame of an object record (U7IFIXnn, U7IREGnn, NPC.DAT) as
// the game stores them: a 16-bit word, the shape in bits 0 to 9 and the frame
// in bits 10 to 15.
constexpr int kRecordShapeMask = 0x3FF;
constexpr int kRecordFrameShift = 10;
constexpr int kRecordFrameMask = 0x3F;
inline int RecordShape(int word) {
  return word & kRecordShapeMask;
}
inline int RecordFrame(int word) {
  return word >> kRecordFrameShift & kRecordFrameMask;
}
inline std::uint16_t RecordShapeFrame(int shape, int frame) {
  const int frame_bits = (frame & kRecordFrameMask) << kRecordFrameShift;
  return static_cast<std::uint16_t>((shape & kRecordShapeMask) | frame_bits);
}

// U7CHUNKS in the extended layout of Exult's map editor: these 10 bytes
// (0xFFFFFFFF, "exlt", a 16-bit version 0), then patterns of 3 bytes a tile:
// a 16-bit shape and an 8-bit frame.
constexpr std::size_t kExtendedChunksHeaderBytes = 10;
constexpr std::size_t kExtendedPatternBytes = 3 * base::kChunkTiles * base::kChunkTiles;
constexpr std::size_t kPatternBytes = 2 * base::kChunkTiles * base::kChunkTiles;

// One cell of a chunk pattern, read from either layout.
struct ChunkTile {
  std::uint16_t shape = 0;
  std::uint8_t frame = 0;
  bool operator==(const ChunkTile& other) const {
    return shape == other.shape && frame == other.frame;
  }
};
using ChunkTiles = std::array<ChunkTile, base::kChunkTiles * base::kChunkTiles>;  // [ty * 16 + tx]

// The cell a tile word of the game's own layout stands for.
inline ChunkTile TileOfWord(std::uint16_t word) {
  return ChunkTile{static_cast<std::uint16_t>(word & kTileShapeMask),
                   static_cast<std::uint8_t>(word >> kTileFrameShift & kTileFrameMask)};
}
inline ChunkTiles TilesOfPattern(const ChunkPattern& pattern) {
  ChunkTiles tiles;
  for (std::size_t t = 0; t < tiles.size(); ++t)
    tiles[t] = TileOfWord(pattern[t]);
  return tiles;
}
using XformTable = std::array<std::uint8_t, 256>;  // over-colour to drawn colour

constexpr std::uint8_t kTransparentPixel = 255;  // in decoded object frames

// One frame of a shape, as the readers decode it and the writers take it: a
// picture around a hot spot. Decoded, a flat (raw) frame is 8 x 8 with its
// hot spot at (7, 7) and no transparent pixel, an encoded frame its bounding
// box around the hot spot, kTransparentPixel where no span lies. Written
// (ObjectShapeRecord), colour 0 is what is left out.
struct ShapeFrame {
  int width_px = 0;
  int height_px = 0;
  int hot_x = 0;  // the hot spot within the picture
  int hot_y = 0;
  std::vector<std::uint8_t> pixels;  // height_px rows of width_px
};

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
  int shape_class = 0;       // the k...ShapeClass below, or another
  int x_tiles = 1;           // footprint of an unreflected frame, 1 to 8
  int y_tiles = 1;
  int animation = 0;  // from the table after the records, 0 to 15 (see render/animation.h)
};

// The shape classes that are read or drawn apart from the rest.
constexpr int kPlainShapeClass = 0;
constexpr int kQuantityShapeClass = 3;  // its quality's low 7 bits are a count
constexpr int kBreakableShapeClass = 4;
constexpr int kContainerShapeClass = 6;
constexpr int kHiddenShapeClass = 7;  // eggs and other things never drawn
constexpr int kQualityFlagsShapeClass =
    5;                                   // its quality byte is flags: 0 invisible, 3 okay to take
constexpr int kSpellbookShapeClass = 8;  // no quality: its spells are in its body
constexpr int kBargeShapeClass = 9;      // its quality byte is the barge's flags
constexpr int kVirtueStoneShapeClass = 11;  // its bytes 4 to 7 are a place, not contents
constexpr int kBuildingShapeClass = 14;     // walls, roofs and other building parts

// The height of one storey of a building in lifts: its roof stands on walls
// of this height, so a map cut at this lift shows the rooms under the roofs.
constexpr int kStoreyLifts = 5;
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

// The length bytes of U7IREGnn (and NPC.DAT) that mark an entry other than an
// object (world/ireg.h tells them all).
constexpr int kIregEndMark = 0;         // ends the innermost container, as ...
constexpr int kIregContentsEnd = 1;     // ... this, which the game writes, does
constexpr int kIregSlotEntry = 2;       // then 2 bytes: the next object's slot
constexpr int kIregLiftEscape = 253;    // then an object whose lift byte is whole
constexpr int kIregShapeEscape = 254;   // then an object with a 16-bit shape
constexpr int kIregSpecialEntry = 255;  // then a type, a 16-bit length and its bytes
// The types of a special entry that are read.
constexpr int kIregSpecialEndMark = 2;  // bare: ends an NPC's scheduled usecode
constexpr int kIregSpecialText = 4;     // a usecode egg's function name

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

// Byte position of a chunk's number in U7MAP, from the world chunk position:
// superchunks row by row, each 16 x 16 16-bit chunk numbers row by row.
constexpr int MapOffset(int world_column, int world_row) {
  return 6144 * (world_row / base::kSuperchunkChunks) +
         512 * (world_column / base::kSuperchunkChunks) +
         32 * (world_row % base::kSuperchunkChunks) + 2 * (world_column % base::kSuperchunkChunks);
}

}  // namespace world
