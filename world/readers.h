// Readers of the game's static files, from bytes in memory. Each answers true,
// or false with what is wrong in error (a sentence that follows the file's
// name: "has ..."). Every offset, size and count taken from the bytes is
// checked in 64 bits against the bytes before it is used, and nothing is
// allocated beyond what the bytes account for:
//   - a record costs at most a fixed multiple of its bytes (an object of 4
//     or 7 bytes one WorldObject; a pattern of 512 bytes its 256 words and
//     at most 256 terrain objects);
//   - decoded frames, their pixels and kFrameCostBytes each, take at most
//     ShapeMemoryBudget of the shape file's size; a frame keeps only the box
//     its pixels fill, whatever extents it claims, and the bytes of a frame
//     that many table entries share are decoded once, so that decoding takes
//     time in proportion to the file;
//   - PALETTES.FLX is read in one pass: a palette is kept for an entry that
//     is one, a state of 8 bytes for any other;
//   - a whole world (LoadWorld), the file being read included, takes at most
//     kWorldMemoryBytes (world/files/reading_budget.h), whatever the number
//     and size of its files.
// The cost of drawing is bounded too (render/render_order.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/files/flex.h"
#include "world/files/reading_budget.h"
#include "world/shapes.h"

namespace world {

// The most that reading a whole world may take in memory.
constexpr std::uint64_t kWorldMemoryBytes = kReadingBudgetBytes;

// What a decoded frame costs beside its pixels: its record, and the heap
// block of its pixels (malloc's header and rounding, at most 32 bytes).
constexpr std::uint64_t kFrameCostBytes = sizeof(ShapeFrame) + 32;
// What each entry of an encoded shape's frame table takes while the shape is
// decoded: its start, among the distinct starts, and the frame made from it.
constexpr std::uint64_t kFrameTableCostBytes = 3 * sizeof(std::uint32_t);

// One SHAPES.VGA entry: run-length encoded when its first 32-bit word is its
// size (or one less), else raw 8 x 8 frames of 64 bytes (a remainder is
// ignored). An encoded frame keeps only the box its pixels fill within its
// claimed extents (a frame with none, one transparent pixel at its hot spot);
// table entries that share a frame's bytes are decoded once and copied.
// *budget_bytes is what the decoded frames may still take, their pixels and
// kFrameCostBytes each, lowered by what they take; an entry that needs more
// is refused, its error saying it needs more than limit. Its error is a
// clause about the shape ("frame 2 has a span ... cut short").
bool DecodeShape(const std::uint8_t* bytes, std::size_t size_bytes, std::uint64_t* budget_bytes,
                 Shape* shape, std::string* error,
                 const char* limit = "the file's size can account for");

// What the decoded frames of a shape file of size_bytes may take: eight times
// its bytes, and 16 MiB besides for a small file of big frames.
inline std::uint64_t ShapeMemoryBudget(std::size_t size_bytes) {
  return 8 * std::uint64_t{size_bytes} + (std::uint64_t{16} << 20);
}

// What ReadShapesFile decodes of a file when not all of it: the shapes
// numbered in decode (the others keep whether they are encoded, and no frame,
// unchecked), and of those it leaves out the farthest any frame claims to
// reach from its hot spot (the largest side a frame may have when a shape's
// frame table cannot say).
struct SomeShapes {
  std::vector<bool> decode;
  int undecoded_reach_px = 0;
};

// SHAPES.VGA: as many shapes as it has entries, at least kShapeCount (those
// past the archive's end, and empty entries, have no frames; entries past
// kMostShapes are not read). A file with no shape at all is refused. With
// world_budget_bytes, the frames take no more than it holds either, and it is
// lowered by what they take. With some, only its shapes are decoded.
bool ReadShapesFile(const std::uint8_t* bytes, std::size_t size_bytes, std::vector<Shape>* shapes,
                    std::string* error, std::uint64_t* world_budget_bytes = nullptr,
                    SomeShapes* some = nullptr);

// TFA.DAT: records of 3 bytes for shape_count shapes, and for at most
// kShapeCount shapes the animation table after their records when the file
// holds it. Other bytes past them are not read; the shapes past a shorter
// file's end take the defaults.
bool ReadShapeInfoFile(const std::uint8_t* bytes, std::size_t size_bytes,
                       std::vector<ShapeInfo>* infos, std::string* error,
                       std::size_t shape_count = kShapeCount);

// XFORM.TBL: a Flex of 17 tables of 256 bytes (an empty entry is the table
// that changes nothing), or the 17 tables back to back without the archive.
bool ReadXformFile(const std::uint8_t* bytes, std::size_t size_bytes,
                   std::vector<XformTable>* tables, std::string* error);

// U7MAP: chunk numbers by world chunk position [cy * 192 + cx].
bool ReadMapFile(const std::uint8_t* bytes, std::size_t size_bytes, std::vector<std::uint16_t>* map,
                 std::string* error);

// Whether U7CHUNKS begins as the extended layout does.
bool IsExtendedChunksFile(const std::uint8_t* bytes, std::size_t size_bytes);

// U7CHUNKS: 512-byte patterns of the game's own layout, or the extended
// layout's 768-byte ones after its header (world/files/formats.h). With
// wanted, the patterns it numbers alone are read; the others are left with
// shape 0's first frame on every tile.
bool ReadChunksFile(const std::uint8_t* bytes, std::size_t size_bytes,
                    std::vector<ChunkTiles>* chunks, std::string* error,
                    const std::vector<bool>* wanted = nullptr);

// An object of a shape, its attributes taken from infos (the defaults for a
// shape past their end), the footprint its shape's as TFA.DAT gives it: for
// the frame it stands on, OrientFootprint turns it once the shapes are known.
WorldObject MakeObject(int shape, int frame, int lift, int tx, int ty, ObjectSource source,
                       const std::vector<ShapeInfo>& infos);

// The terrain objects of a pattern: its cells whose shape is encoded, at
// lift 0, tiles relative to the chunk, footprints turned for their frames.
void PatternObjects(const ChunkTiles& pattern, const std::vector<Shape>& shapes,
                    const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects);

// The U7IFIXnn of a superchunk (0 to 143): its objects appended, in file
// order; 4-byte records, or 5-byte ones in Exult's version 1. A shape past
// the end of infos (one per shape of SHAPES.VGA) is an error.
bool ReadFixedObjects(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                      const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects,
                      std::string* error);

// The U7IREGnn of a superchunk (world/ireg.h reads it): its objects appended
// in file order, those inside containers left out.
bool ReadGameObjects(const std::uint8_t* bytes, std::size_t size_bytes, int superchunk,
                     const std::vector<ShapeInfo>& infos, std::vector<WorldObject>* objects,
                     std::string* error);

}  // namespace world
