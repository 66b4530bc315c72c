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
//   TFA.DAT: 3 bytes per shape (world/files/formats.h), 1,024 shapes or more.
//   U7IFIXnn (nn the superchunk in lower-case hex): a Flex of 256 entries,
//     chunk cy * 16 + cx, each its 4-byte fixed-object records.
//   INITGAME.DAT: a Flex whose entries are files, each a 13-byte name (zero
//     padded) then the file's bytes; here one U7IREGnn per superchunk.
//   XFORM.TBL: a Flex of 17 translucency tables of 256 bytes; a translucent
//     shape's pixel p (0xEE to 0xFE) is drawn through entry 254 - p.
//
// In the layout of Exult and its map editor (GameLayout::kExult), U7CHUNKS
// is extended (world/files/formats.h), U7IFIXnn are Flex archives of version 1
// with 5-byte records, and INITGAME.DAT is a ZIP archive after an 80-byte
// title, one member per file, as Exult writes its saved games.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "world/files/formats.h"
#include "world/files/static_files.h"

namespace world {

enum class GameLayout { kOriginal, kExult };

struct GameWorld {
  std::vector<std::string> shapes;  // SHAPES.VGA records by shape number ("" = empty entry)
  // Chunk numbers by world chunk position: [row * 192 + column].
  std::vector<std::uint16_t> map =
      std::vector<std::uint16_t>(base::kWorldChunks * base::kWorldChunks, 0);
  std::vector<ChunkPattern> chunks;   // U7CHUNKS patterns by number
  std::vector<std::string> palettes;  // PALETTES.FLX entries (entry 0: daylight)
  // The files below are written only when these are filled.
  std::vector<ShapeInfo> shape_info;  // TFA.DAT by shape number (up to 1,024; the rest default)
  // U7IFIXnn by superchunk (144 lists, each in file order within its chunk).
  std::vector<std::vector<FixedObjectRecord>> fixed_objects;
  // U7IREGnn by superchunk (144 lists in file order), written into INITGAME.DAT.
  std::vector<std::vector<GameObjectRecord>> game_objects;
  std::vector<XformTable> xform;  // XFORM.TBL (17 tables)
  // More files by name: of STATIC (TEXT.FLX ...), of INITGAME.DAT after the
  // U7IREGnn (NPC.DAT, SCHEDULE.DAT ...), and of a saved game's folder
  // DIR/GAMEDAT, written when there are any.
  std::vector<std::pair<std::string, std::string>> static_files;
  std::vector<std::pair<std::string, std::string>> initgame_files;
  std::vector<std::pair<std::string, std::string>> gamedat_files;
  // What Exult's saved games hold beside GAMEDAT's files (SAVEINFO.DAT), for
  // a saved game written in its layout; never written by WriteGameDirectory.
  std::vector<std::pair<std::string, std::string>> exult_save_files;
};

std::string FlexArchive(const std::string& title, const std::vector<std::string>& entries);
std::string MapFileBytes(const GameWorld& world);
std::string ChunkFileBytes(const GameWorld& world, GameLayout layout = GameLayout::kOriginal);

// A flat ground-tile record: the frames' 64 bytes each, back to back.
std::string GroundShapeRecord(const std::vector<std::array<std::uint8_t, 64>>& frames);

// An object shape record of frames whose colour 0 is left out (transparent;
// read back, those pixels are kTransparentPixel): a 32-bit total length, a
// table of 32-bit frame offsets from the start of the record, then per frame
// its extents around the hot spot (16-bit right, left, above, below) and its
// rows of non-transparent pixels as spans: a 16-bit header (length << 1 | encoded), 16-bit signed x
// and y from the hot spot, then the pixels, raw or as runs (a byte
// count << 1 | repeat, then one colour to repeat or count raw colours); a zero
// header ends the frame.
std::string ObjectShapeRecord(const std::vector<ShapeFrame>& frames);

// The 3 bytes of TFA.DAT for one shape.
std::array<std::uint8_t, kShapeInfoBytes> ShapeInfoBytes(const ShapeInfo& info);
// TFA.DAT: 1,024 shapes and their animation table, or as many shapes as infos
// when more (without the table), those past the end of infos with default
// attributes.
std::string ShapeInfoFileBytes(const std::vector<ShapeInfo>& infos);

// A U7IFIXnn file from one superchunk's records.
std::string FixedObjectFileBytes(const std::vector<FixedObjectRecord>& records,
                                 GameLayout layout = GameLayout::kOriginal);

// A U7IREGnn file: each record (and a container's contents after it) in order.
std::string GameObjectFileBytes(const std::vector<GameObjectRecord>& records);

// INITGAME.DAT from (name, bytes) files; names longer than 12 characters are cut.
std::string InitGameBytes(const std::vector<std::pair<std::string, std::string>>& files);

std::string XformFileBytes(const std::vector<XformTable>& tables);

// Writes DIR/STATIC/SHAPES.VGA, U7MAP, U7CHUNKS and, when the world has them,
// PALETTES.FLX, TFA.DAT, the 144 U7IFIXnn, INITGAME.DAT (with the 144
// U7IREGnn), XFORM.TBL, the other files of STATIC and those of DIR/GAMEDAT,
// in the layout asked for, creating the folders. Each file is written beside
// its place and renamed into it. False if a file can't be written.
bool WriteGameDirectory(const std::string& dir, const GameWorld& world,
                        GameLayout layout = GameLayout::kOriginal);

// The (name, bytes) U7IREGnn files of the world's game objects, as a saved
// game or INITGAME.DAT holds them.
std::vector<std::pair<std::string, std::string>> GameObjectFiles(const GameWorld& world);

// Writes bytes to path as WriteGameDirectory writes each file: into a new
// temporary file beside it (base/output_file.h) that then replaces path
// whole, a link there replaced and not followed. False if it can't be written.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace world
