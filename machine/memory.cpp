/*
 * Keeps the emulated low memory in one array and hands out DOS blocks inside it. The block list
 * holds segment numbers and sizes alone, so allocating or freeing a block leaves its bytes as they
 * were. Physical addresses past the array are passed on to the adapter.
 */
#include "platform/memory.h"

#include <cstring>
#include <vector>

#include "machine/adapter_internal.h"
#include "machine/memory.h"

namespace {

// DOS blocks are handed out from 64 KB up to the VGA window; below lies the
// system itself.
constexpr std::uint16_t kFirstDosSegment = 0x1000;
constexpr std::uint16_t kEndDosSegment = 0xA000;

struct DosBlock {
  std::uint16_t segment;
  std::uint16_t paragraphs;
};

std::uint8_t low_memory[kLowMemoryBytes];
std::vector<DosBlock> dos_blocks;  // sorted by segment

}  // namespace

std::uint8_t* LowMemory(std::uint32_t address) {
  return address < kLowMemoryBytes ? low_memory + address : nullptr;
}

// First fit: the candidate moves to the end of each block until a gap holds the request, and
// inserting there keeps the list sorted. With 0x10-paragraph blocks at 0x1000 and 0x1020, a
// request for 0x10 gets 0x1010. 0 means no room.
std::uint16_t DosAllocate(std::uint16_t paragraphs) {
  if (paragraphs == 0)
    return 0;
  std::uint32_t candidate = kFirstDosSegment;
  auto it = dos_blocks.begin();
  for (; it != dos_blocks.end(); ++it) {
    if (candidate + paragraphs <= it->segment)
      break;
    candidate = static_cast<std::uint32_t>(it->segment) + it->paragraphs;
  }
  if (candidate + paragraphs > kEndDosSegment)
    return 0;
  const auto segment = static_cast<std::uint16_t>(candidate);
  dos_blocks.insert(it, DosBlock{segment, paragraphs});
  return segment;
}

void DosFree(std::uint16_t segment) {
  for (auto it = dos_blocks.begin(); it != dos_blocks.end(); ++it) {
    if (it->segment == segment) {
      dos_blocks.erase(it);
      return;
    }
  }
}

std::uint8_t* MapPhysicalMemory(std::uint32_t physical, std::uint32_t size_bytes) {
  if (physical < kLowMemoryBytes || size_bytes == 0)
    return nullptr;
  return AdapterApertureAt(physical, size_bytes);
}

void ResetMemory() {
  std::memset(low_memory, 0, kVgaWindowAddress);
  dos_blocks.clear();
}
