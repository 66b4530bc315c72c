// Readers of the game's static files, from bytes in memory. Each answers true,
// or false with what is wrong in error (a sentence that follows the file's
// name: "has ..."). Every offset, size and count taken from the bytes is
// checked in 64 bits against the bytes before it is used, and nothing is
// allocated beyond what the bytes account for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"

struct FlexEntry {
  std::uint32_t offset = 0;  // from the start of the archive
  std::uint32_t size = 0;    // 0: an empty entry
};

// The entry table of a Flex archive; every entry lies within the bytes.
bool ReadFlexEntries(const std::uint8_t* bytes, std::size_t size_bytes,
                     std::vector<FlexEntry>* entries, std::string* error);

// One SHAPES.VGA entry: run-length encoded when its first 32-bit word is its
// size (or one less), else raw 8 x 8 frames of 64 bytes (a remainder is
// ignored). *budget_px is what the decoded frames may still take in pixels,
// lowered by what they take; an entry that needs more is refused. Its error
// is a clause about the shape ("frame 2 has a span ... cut short").
bool DecodeShape(const std::uint8_t* bytes, std::size_t size_bytes, std::uint64_t* budget_px,
                 Shape* shape, std::string* error);

// What the decoded frames of a shape file of size_bytes may take in pixels.
inline std::uint64_t ShapePixelBudget(std::size_t size_bytes) {
  return 32 * std::uint64_t{size_bytes} + (std::uint64_t{16} << 20);
}

// SHAPES.VGA: kShapeCount shapes (entries past the archive's end, and empty
// ones, have no frames; entries past kShapeCount are not read).
bool ReadShapesFile(const std::uint8_t* bytes, std::size_t size_bytes, std::vector<Shape>* shapes,
                    std::string* error);

// TFA.DAT: kShapeCount records of 3 bytes; bytes past them are not read.
bool ReadShapeInfoFile(const std::uint8_t* bytes, std::size_t size_bytes,
                       std::vector<ShapeInfo>* infos, std::string* error);

// The palettes of PALETTES.FLX: its entries of 768 bytes or more whose first
// 768 bytes are components 0 to 63, in order; other entries are passed over.
bool ReadPalettesFile(const std::uint8_t* bytes, std::size_t size_bytes,
                      std::vector<Palette>* palettes, std::string* error);

// XFORM.TBL: a Flex of 17 tables of 256 bytes (an empty entry is the table
// that changes nothing), or the 17 tables back to back without the archive.
bool ReadXformFile(const std::uint8_t* bytes, std::size_t size_bytes,
                   std::vector<XformTable>* tables, std::string* error);

// U7MAP: chunk numbers by world chunk position [cy * 192 + cx].
bool ReadMapFile(const std::uint8_t* bytes, std::size_t size_bytes, std::vector<std::uint16_t>* map,
                 std::string* error);

// U7CHUNKS: 512-byte patterns.
bool ReadChunksFile(const std::uint8_t* bytes, std::size_t size_bytes,
                    std::vector<ChunkPattern>* chunks, std::string* error);

// An object of a shape, its attributes taken from infos (kShapeCount of them),
// the footprint swapped for a frame number from 32 on.
WorldObject MakeObject(int shape, int frame, int lift, int tx, int ty, ObjectSource source,
                       const std::vector<ShapeInfo>& infos);

// The terrain objects of a pattern: its cells whose shape is encoded, at
// lift 0, tiles relative to the chunk.
void PatternObjects(const ChunkPattern& pattern, const std::vector<Shape>& shapes,
                    const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects);

// The U7IFIXnn of a superchunk (0 to 143): its objects appended, in file order.
bool ReadFixedObjects(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                      const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects,
                      std::string* error);

// The U7IREGnn of a superchunk (world/ireg.h reads it): its objects appended
// in file order, those inside containers left out.
bool ReadGameObjects(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                     const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects,
                     std::string* error);

// One file of a Flex of files (INITGAME.DAT, the game's own saved games):
// each entry a 13-byte name, zero-padded, then the file's bytes.
struct NamedFlexEntry {
  std::string name;  // as stored, a trailing '.' dropped
  FlexEntry entry;   // the file's bytes, after the name
};

// The files of a Flex of files, in entry order (empty entries passed over).
bool ReadFlexOfFiles(const std::uint8_t* bytes, std::size_t size_bytes,
                     std::vector<NamedFlexEntry>* files, std::string* error);
