// Memory of the emulated PC as a program under the DOS extender sees it.
//
// The first megabyte (conventional memory, the VGA window at 0xA0000 and the
// video BIOS at 0xC0000) is mapped one to one into the program's flat address
// space; memory above it, such as a linear frame buffer, must be mapped first.
#pragma once

#include <cstdint>

constexpr std::uint32_t kLowMemoryBytes = 0x100000;
constexpr std::uint32_t kVgaWindowAddress = 0xA0000;
constexpr std::uint32_t kVgaWindowBytes = 0x10000;

// The program's address of a physical address below 1 MB; null from 1 MB on.
// The caller keeps its accesses below kLowMemoryBytes.
std::uint8_t* LowMemory(std::uint32_t address);
inline std::uint8_t* RealModePointer(std::uint16_t segment, std::uint16_t offset) {
  return LowMemory(static_cast<std::uint32_t>(segment) * 16 + offset);
}

// DPMI 0100h: a block of conventional memory of paragraphs x 16 bytes for
// passing data to real-mode services. Answers its segment, or 0 when there is
// no room. DPMI 0101h (DosFree) gives it back; an unknown segment is ignored.
std::uint16_t DosAllocate(std::uint16_t paragraphs);
void DosFree(std::uint16_t segment);

// DPMI 0800h: maps size_bytes of physical memory from physical on into the
// program's address space and answers the address, or null when the range
// cannot be mapped (below 1 MB, not backed by a device, or refused by it).
std::uint8_t* MapPhysicalMemory(std::uint32_t physical, std::uint32_t size_bytes);
