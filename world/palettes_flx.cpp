#include "world/palettes_flx.h"

#include <algorithm>
#include <vector>

#include "world/game_folder.h"
#include "world/readers.h"

namespace {

constexpr std::size_t kPaletteBytes = 768;
constexpr std::uint8_t kMaxComponent = 63;
// Far more than any palette archive; a bigger file is not read into memory.
constexpr std::uint64_t kLargestArchiveBytes = 64u << 20;

}  // namespace

PaletteEntryState CheckPaletteEntry(const std::uint8_t* entry, std::uint32_t size) {
  if (size == 0)
    return {PaletteFault::kEmpty, 0};
  if (size < kPaletteBytes)
    return {PaletteFault::kShort, size};
  for (std::uint32_t i = 0; i < kPaletteBytes; ++i) {
    if (entry[i] > kMaxComponent)
      return {PaletteFault::kComponent, i / 3 * 256 + entry[i]};
  }
  return {};
}

std::string PaletteEntryProblem(std::size_t n, const PaletteEntryState& state) {
  std::string problem;
  switch (state.fault) {
    case PaletteFault::kNone:
      break;
    case PaletteFault::kEmpty:
      Fail(&problem, "has an empty entry %zu where %s belongs", n,
           n == 0 ? "the daylight palette" : "a palette");
      break;
    case PaletteFault::kShort:
      Fail(&problem, "has an entry %zu of %u bytes, fewer than a palette's %zu", n,
           static_cast<unsigned>(state.detail), kPaletteBytes);
      break;
    case PaletteFault::kComponent:
      Fail(&problem, "has no palette in entry %zu: colour %u has a component of %u, above %u", n,
           static_cast<unsigned>(state.detail / 256), static_cast<unsigned>(state.detail % 256),
           static_cast<unsigned>(kMaxComponent));
      break;
  }
  return problem;
}

bool ReadPaletteEntry(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t n,
                      PaletteBytes* palette, std::string* error) {
  std::vector<FlexEntry> entries;
  if (!ReadFlexEntries(bytes, size_bytes, &entries, error))
    return false;
  if (n >= entries.size()) {
    if (entries.empty())
      return Fail(error, "holds no entries, so no palette %zu", n);
    return Fail(error, "has no entry %zu: it holds %zu", n, entries.size());
  }
  const FlexEntry& entry = entries[n];
  const PaletteEntryState state = CheckPaletteEntry(bytes + entry.offset, entry.size);
  if (state.fault != PaletteFault::kNone) {
    *error = PaletteEntryProblem(n, state);
    return false;
  }
  std::copy(bytes + entry.offset, bytes + entry.offset + kPaletteBytes, palette->begin());
  return true;
}

bool ReadFlexPaletteFile(const std::string& path, PaletteBytes* palette, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, kLargestArchiveBytes, &bytes, error))
    return false;
  if (!ReadFlexPalette(bytes.data(), bytes.size(), palette, error)) {
    *error = AboutFile(path, *error);
    return false;
  }
  return true;
}

std::string FindGamePalettes(const std::string& game_dir) {
  FolderNames game;
  if (!ListFolder(game_dir, &game))
    return "";
  FolderNames statics;
  if (!ListFolder(FindInFolder(game, "STATIC"), &statics))
    return "";
  return FindInFolder(statics, "PALETTES.FLX");
}

std::string NoGamePalettes(const std::string& game_dir) {
  return "there is no STATIC/PALETTES.FLX in '" + game_dir + "'";
}
