// The bodies of the fuzz targets, one per reader or writer under attack. Each
// takes one input and answers 0; a fault it finds ends the process.
#pragma once

#include <cstddef>
#include <cstdint>

// A database opened and walked record by record, and the resource lookups.
int FuzzVlRead(const std::uint8_t* data, std::size_t size);
// Records added and deleted in a fuzzed database. Input: a byte of operations,
// the bytes of the database's length (16 bits), the database, then what the
// operations take.
int FuzzVlWrite(const std::uint8_t* data, std::size_t size);
// The input read as a PCX image, written back and read again, and as a
// palette file.
int FuzzImageFiles(const std::uint8_t* data, std::size_t size);
// A game directory from the input: the 160 ground shapes loaded and chunks
// composed. Input: 16-bit lengths of the shape file and the map file, a byte
// of chunk count, 4 bytes per chunk to compose, then the three files.
int FuzzGameFiles(const std::uint8_t* data, std::size_t size);
// The input as a game's PALETTES.FLX, from memory and from a file.
int FuzzPalettesFlx(const std::uint8_t* data, std::size_t size);
// A transparency table built from the input as a palette (see the body).
int FuzzTransTable(const std::uint8_t* data, std::size_t size);

// The input as SHAPES.VGA, and as one shape.
int FuzzWorldShapes(const std::uint8_t* data, std::size_t size);
// After a byte choosing the superchunk, the input as U7IFIXnn, U7IREGnn,
// NPC.DAT, MONSNPCS.DAT, SCHEDULE.DAT, TEXT.FLX, INITGAME.DAT, XFORM.TBL,
// PALETTES.FLX, U7CHUNKS and (for the objects' attributes) TFA.DAT.
int FuzzWorldObjects(const std::uint8_t* data, std::size_t size);
// A game directory made of the input, read whole by LoadWorld.
int FuzzWorldLoad(const std::uint8_t* data, std::size_t size);

// The input as a ZIP archive, and as a saved game file (ZIP or Flex of files).
int FuzzZipMembers(const std::uint8_t* data, std::size_t size);
// After a byte choosing the superchunk, the input after the header of an
// extended U7CHUNKS, and as a U7IFIXnn of Exult's version 1.
int FuzzExultRecords(const std::uint8_t* data, std::size_t size);

// The input as a saved game's notebook.xml and as its GAMEWIN.DAT.
int FuzzSaveWords(const std::uint8_t* data, std::size_t size);

// The input as USECODE, its shapes' functions run for their texts, and as
// FONTS.VGA with texts drawn in its fonts.
int FuzzTexts(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
  const char* name;
  int (*body)(const std::uint8_t* data, std::size_t size);
};
// The targets, ended by an entry whose name is null.
extern const FuzzTarget kFuzzTargets[];
