// The transparency table: for every pair of palette colours, the palette
// colour that shows the two mixed half and half.
#pragma once

#include <cstdint>

#include "gfx/bitmap.h"

constexpr const char* kTransTableFileName = "d7ozava.dat";

// Fills table (65,536 bytes): entry 256 x i + j is the entry of palette nearest
// to the mean of colours i and j (fractions dropped), nearness being the
// truncated root of (30 dr)^2 + (59 dg)^2 + (11 db)^2; among equally near
// entries the lowest index wins. The table is symmetric. After the 256 entries
// of each first colour i, calls progress(i) when progress is given.
void FillTransTable(const Palette palette, std::uint8_t* table, void (*progress)(int colour));

// Prints "Making transparency table..." and "Color 000" to "Color 255" on one
// line, fills viewer.trans_table (obtaining its 65,536 bytes if it has none)
// and writes the table to path, replacing any file there. Answers whether the
// file was written; the table in memory is filled either way.
bool BuildTransTable(const Palette palette, const char* path = kTransTableFileName);
