// Raw palette files: the 768 bytes of a Palette, entry 0 first, no header.
#pragma once

#include <cstdint>

#include "gfx/bitmap.h"
#include "gfx/byte_sink.h"

// Reads the palette file at path into palette. A file shorter than 768 bytes
// leaves 63, 63, 63 in the entries it does not cover; bytes after the first
// 768 are ignored. When the file cannot be opened the program ends: text mode,
// "Could never find color info.", exit status 1.
void LoadPalette(const char* path, Palette palette);

// Stores entry index, each component lowered to 63 when it is above.
void SetPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     Palette palette);

// Puts the 768 bytes of palette as they are into sink. Answers false when the
// sink failed.
bool EncodePalette(const Palette palette, ByteSink* sink);

// EncodePalette into a new file at path. Answers false when the file cannot
// be created or written.
bool SavePalette(const char* path, const Palette palette);
