// What reading one world may take in memory, for every loader (the map's
// world, the answers' things, the saved game's files), on the command line
// and in the page: each file is charged before it is read, and what is
// unpacked from an archive (a ZIP member, the files packed in a GAMEDAT
// member, a Flex of files) before it is unpacked.
#pragma once

#include <cstdint>
#include <string>

namespace world {

constexpr std::uint64_t kReadingBudgetBytes = std::uint64_t{512} << 20;

struct ReadingBudget {
  std::uint64_t left = kReadingBudgetBytes;

  // Whether bytes more fit; takes them when take is set. why, when they do
  // not: "would take the reading past the 512 MiB that reading a world may
  // take", a clause that follows what is read.
  bool Fits(std::uint64_t bytes, bool take, std::string* why);
  // Gives back bytes taken, once what they held is let go.
  void Give(std::uint64_t bytes) { left += bytes; }
};

// The clause of a refusal by the budget, as Fits words it.
std::string PastTheReadingBudget();

}  // namespace world
