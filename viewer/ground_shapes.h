// The game's ground tiles: shapes 0 to 159 of "\static\shapes.vga", each read
// into a FrameSet of ready-made 8 x 8 frame Bitmaps.
//
// The shape file holds a table of 8-byte entries from byte 128 on, entry n
// being the 32-bit position and 32-bit size of shape n's record. A ground-tile
// record is a plain run of 64-byte frames, 8 rows of 8 palette indices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/viewer_state.h"
#include "gfx/bitmap.h"

constexpr int kFramePixels = 64;
constexpr int kShapeTableStart = 128;
constexpr int kShapeTableEntryBytes = 8;

// Fills viewer.frame_sets[shape] and viewer.frame_counts[shape] for a shape
// number 0 to 159. The frame count is the number of whole frames the record
// holds, bounded by what the file holds, kept as its low 8 bits. A missing
// shape file ends the program: FatalError 142 "No shapes.vga file!"; no
// memory for the frames: OutOfMemory "Shapes".
void LoadGroundShape(std::int32_t shape);

// Frame f of a FrameSet, as a Bitmap that the blit takes as it is.
inline const Bitmap* FrameSetFrame(const std::uint8_t* frames, int frame) {
  return reinterpret_cast<const Bitmap*>(frames + static_cast<std::ptrdiff_t>(frame) * kFrameBytes);
}

// Forms viewer.game_path followed by suffix (such as "\static\u7map") in name,
// a buffer of kGameFileNameBytes. False when it does not fit; name is then
// left empty, so that no other file is ever opened in its place.
bool FormGameFileName(const char* suffix, char* name);
