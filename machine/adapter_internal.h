// The adapter's state, shared by the adapter (adapter.cpp) and its video BIOS
// (vbe_bios.cpp). Nothing outside those two files includes this.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/adapter.h"

// Where the BIOS keeps its strings, mode list and protected-mode code.
constexpr std::uint32_t kVideoRomAddress = 0xC0000;
constexpr std::uint32_t kVideoRomBytes = 0x10000;
// The VGA part needs 256 KB whatever the card reports.
constexpr std::uint32_t kLeastVideoMemoryBytes = 256 * 1024;

struct Adapter {
  VbeCard card = DefaultVbeCard();
  std::vector<std::uint8_t> video_memory;

  enum Kind { kText, kVga, kVbeGraphics } kind = kText;
  int mode = 3;
  int vbe_mode_index = -1;  // into card.modes while a VBE mode is set
  bool linear = false;
  bool window_active = false;  // the program writes the picture through 0xA0000
  std::uint32_t window_granule = 0;
  std::uint32_t start_offset = 0;  // display start in bytes
  int start_x = 0, start_y = 0;

  bool text_blank = false;  // blanked by function 06h, cursor not yet placed

  // ROM layout, set by InstallVbeCard.
  std::uint32_t oem_string_address = 0;
  std::uint32_t vendor_address = 0;
  std::uint32_t product_address = 0;
  std::uint32_t revision_address = 0;
  std::uint32_t mode_list_address = 0;
  std::uint32_t pm_table_address = 0;
  std::uint16_t pm_table_bytes = 0;
  std::uint16_t pm_set_window_offset = 0;
};

extern Adapter adapter;

std::uint32_t VideoMemoryBytes();
// Brings video memory up to date with the window at 0xA0000, and back.
void StoreWindow();
void LoadWindow();
// Bytes per scan line, pixel size in bytes (0 below 8 bits) and the bytes the
// visible screen needs.
std::uint32_t ModeBytesPerLine(const VbeCardMode& mode);
std::uint32_t ModeScreenBytes(const VbeCardMode& mode);
// Switches to a standard mode (3 or 13h) or a mode of the card; clears video
// memory unless keep_memory.
void EnterTextMode();
void EnterVgaMode(bool keep_memory);
void EnterVbeMode(int index, bool linear, bool keep_memory);

// The program's address of physical memory on the card, for the memory
// mapping service: the card's video memory when the range lies within its
// linear frame buffer aperture and the card lets it be mapped, else null.
std::uint8_t* AdapterApertureAt(std::uint32_t physical, std::uint32_t size_bytes);
