// Small game installations built in code, and the pictures they should give.
//
// A fixture is a GameWorld (world/writers/game_writers.h) filled through the helpers
// below and written as a game directory with upper-case names, as a real
// installation has them: DIR/STATIC/SHAPES.VGA, U7MAP, U7CHUNKS. The expected
// pictures are computed straight from the world's records, map and patterns,
// by their file formats, without the viewer's code.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/writers/game_writers.h"

constexpr int kChunkPicturePx = 128;

using TileFrame = std::array<std::uint8_t, 64>;  // 8 rows of 8 indices
using ChunkPicture = std::vector<std::uint8_t>;  // 128 x 128 indices, rows top down

// A frame without symmetry whose pixels all differ from those of other seeds
// (for seeds below 4): pixel i is 64 x seed + i, colour 0 included for seed 0.
TileFrame DistinctFrame(int seed);
// Every pixel the same colour.
TileFrame PlainFrame(std::uint8_t colour);

// Gives shape its record: the frames back to back.
void SetShapeFrames(world::GameWorld* world, int shape, const std::vector<TileFrame>& frames);
// Gives shape a raw record of any size (a remainder, or none at all).
void SetShapeRecord(world::GameWorld* world, int shape, const std::string& record);

// An encoded shape record of frames frame-table entries, every one pointing
// at the one frame after the table: one pixel of colour 40 at its hot spot,
// drawn by spans spans one over another.
std::string SharedFrameRecord(std::uint32_t frames, std::uint32_t spans = 1);

// Appends a pattern and answers its chunk number.
int AddChunkPattern(world::GameWorld* world, const world::ChunkPattern& pattern);
// A pattern whose every tile is the same word.
world::ChunkPattern FilledPattern(std::uint16_t tile_word);
// Puts chunk number at a world chunk position (column and row 0 to 191).
void SetMapChunk(world::GameWorld* world, int world_column, int world_row, std::uint16_t chunk);

// Writes the world under dir; the game path to type is dir itself.
bool WriteGame(const std::string& dir, const world::GameWorld& world);

// The picture of the world chunk at (world_column, world_row) drawn over
// before (an empty one stands for colour 0 everywhere). A tile is drawn when
// its shape (bits 0 to 9) is below 160 and its frame (bits 10 to 14) below the
// low 8 bits of the shape record's whole frames; a chunk number without a
// pattern leaves before as it is.
ChunkPicture ExpectedChunkPicture(const world::GameWorld& world, int world_column, int world_row,
                                  const ChunkPicture& before = {});

// Whether two pictures of width x height agree; on a difference, tells the
// first differing pixel and writes both as PNG in a grey ramp
// (vantrel-NAME-actual.png and vantrel-NAME-expected.png in the system's
// temporary folder).
::testing::AssertionResult PicturesMatch(const std::uint8_t* actual, const ChunkPicture& expected,
                                         int width_px, int height_px, const std::string& name);
