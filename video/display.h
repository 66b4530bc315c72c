// The records the display layer shares: one mode's description, the result of
// detecting VBE, and the display layer's own state.
#pragma once

#include <cstdint>

#include "platform/vbe_bios.h"

// What the display kit reports for one mode, read from the VBE mode
// information block.
struct ModeInfo {
  std::uint16_t attributes = 0;  // kModeAttribute... bits
  std::uint16_t win_granularity_kb = 0;
  std::uint16_t win_size_kb = 0;
  std::uint16_t win_a_segment = 0;
  std::uint16_t bytes_per_line = 0;
  std::uint16_t x_resolution = 0;
  std::uint16_t y_resolution = 0;
  std::uint8_t bits_per_pixel = 0;
  std::uint8_t memory_model = 0;
  std::uint8_t image_pages = 0;  // pages beyond the first
  std::uint32_t phys_base = 0;   // physical address of the linear frame buffer
};

// Bit 14 of a mode request asks for the linear frame buffer.
constexpr std::int32_t kLinearRequest = 0x4000;

constexpr int kOemStringBytes = 80;
constexpr int kModeListLongest = 69;
constexpr std::uint16_t kModeListEnd = 0xFFFF;

struct VbeInfo {
  std::uint16_t version = 0;  // BCD, 0x200 is 2.0; 0 when no VBE BIOS answered
  char oem_string[kOemStringBytes] = {};
  std::uint32_t capabilities = 0;  // bit 0: the DAC can be switched to 8 bits
  std::int32_t memory_kb = 0;
  // Graphics modes of 100h and above in the BIOS's order, ended by kModeListEnd.
  std::uint16_t mode_list[kModeListLongest + 1] = {kModeListEnd};
  std::uint32_t linear_base = 0;  // phys_base of the first listed linear mode
};

struct DisplayState {
  std::uint8_t use_frame_buffer = 1;  // 0: frames go to the VGA window at 0xA0000
  std::uint8_t* frame_buffer = nullptr;
  std::int32_t vbe_version = 0;
  std::int32_t wide_dac = 0;
  std::int32_t extended_crtc = 0;
  // Where frame_buffer points: the distance from one row to the next and the
  // bytes that may be written there (a banked window holds 64 KB only).
  std::int32_t bytes_per_line = 0;
  std::uint32_t frame_buffer_bytes = 0;
};

extern DisplayState display;
extern VbeInfo vbe_info;

// Start values, for tests; also resets the display kit.
void ResetDisplayState();
