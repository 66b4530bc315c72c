// The viewer's program-wide state and the game-directory type.
#pragma once

#include <cstdint>

#include "gfx/bitmap.h"

// The game directory exactly as typed, zero-terminated.
constexpr int kGamePathBytes = 500;
using GamePath = char[kGamePathBytes];
// A game file's name: the game directory and a fixed suffix.
constexpr int kGameFileNameBytes = 256;
// The longest game directory that leaves room for every suffix
// ("\static\shapes.vga" is the longest, 18 characters) and the zero.
constexpr int kGamePathLongest = kGameFileNameBytes - 18 - 1;

// Ground-tile shapes: room for 250, of which 0 to 159 are loaded (150 to 159
// hold another layout in the game, but are read as tiles all the same).
constexpr int kShapeSlots = 250;
constexpr int kLoadedGroundShapes = 160;
// One frame of a FrameSet: an 8 x 8 Bitmap without the extra byte.
constexpr int kFrameBytes = kBitmapHeaderBytes + 64;

// A FrameSet: the frames of one shape as 68-byte Bitmaps back to back, frame
// f at byte 68 x f.
using FrameSet = std::uint8_t*;

// A TransTable: 65,536 bytes, entry background x 256 + image pixel being the
// colour shown where a non-zero image pixel is drawn over the background.
constexpr int kTransTableBytes = 65536;
using TransTable = std::uint8_t*;

struct ViewerState {
  GamePath game_path = {};
  std::int32_t max_x = 0;  // screen width - 1
  std::int32_t max_y = 0;  // screen height - 1
  Palette palette = {};
  Palette pointer_palette = {};
  Bitmap* pointer_image = nullptr;
  Bitmap* back_buffer = nullptr;
  Bitmap* clean_copy = nullptr;
  Bitmap* chunk_bitmap = nullptr;
  std::int32_t pixel_count = 0;
  TransTable trans_table = nullptr;  // kTransTableBytes
  std::int32_t pointer_x = 0;
  std::int32_t pointer_y = 0;
  std::int32_t button_state = 0;
  FrameSet frame_sets[kShapeSlots] = {};
  std::uint8_t frame_counts[kShapeSlots] = {};
};

extern ViewerState viewer;

// Releases what the state owns and puts every field back to its start value.
// The program's end reclaims the same memory; tests call this between runs.
void ResetViewerState();
