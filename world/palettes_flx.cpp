/*
 * Judges each entry of a palette archive and keeps those that are palettes. ReadPalettesFile does
 * this for the other readers: CheckPaletteEntry gives every entry a fault and a detail, and the
 * good ones are copied into a list without gaps. Reading one palette by number therefore reads the
 * whole archive, then either reports what PaletteNumberProblem says or takes the copy. Sentences
 * are worded only when asked for, from the fault and its detail.
 */
#include "world/palettes_flx.h"

#include <algorithm>
#include <vector>

#include "world/files/flex.h"
#include "world/files/game_folder.h"
#include "world/files/static_files.h"

using base::AboutFile;
using base::Fail;

namespace world {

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
    // The detail packs colour and value together: byte 10 holding 70 belongs to colour 3, so it is
    // 3 * 256 + 70 = 838. A byte stays below 256, so division and remainder give both back.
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
      // Fail serves only to format the text here; what it returns is not used.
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

std::string PaletteNumberProblem(std::size_t n, const std::vector<PaletteEntryState>& entries) {
  std::string problem;
  if (entries.empty())
    Fail(&problem, "holds no entries, so no palette %zu", n);
  else if (n >= entries.size())
    Fail(&problem, "has no entry %zu: it holds %zu", n, entries.size());
  else
    problem = PaletteEntryProblem(n, entries[n]);
  return problem;
}

bool ReadPaletteEntry(const std::uint8_t* bytes, std::size_t size_bytes, std::size_t n,
                      base::Palette* palette, std::string* error) {
  std::vector<base::Palette> palettes;
  std::vector<PaletteEntryState> entries;
  if (!ReadPalettesFile(bytes, size_bytes, &palettes, &entries, error))
    return false;
  // Has to come before palettes is indexed: the detail of a faulty entry is a size or a packed
  // colour, not a position.
  const std::string problem = PaletteNumberProblem(n, entries);
  if (!problem.empty()) {
    *error = problem;
    return false;
  }
  *palette = palettes[entries[n].detail];
  return true;
}

bool ReadFlexPaletteFile(const std::string& path, base::Palette* palette, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, kLargestArchiveBytes, &bytes, error))
    return false;
  // Only errors about the archive's content get the path put before them here; those of
  // ReadWholeFile pass on as they are.
  if (!ReadFlexPalette(bytes.data(), bytes.size(), palette, error)) {
    *error = AboutFile(path, *error);
    return false;
  }
  return true;
}

std::string FindGamePalettes(const std::string& game_dir) {
  StaticFiles files;
  // Takes the reason of a failed search, which is dropped: the caller learns only that the path is
  // empty.
  std::string unused;
  if (!FindStaticFiles(game_dir, "", 0, &files, &unused))
    return "";
  return FindStaticFile(files, "PALETTES.FLX");
}

std::string NoGamePalettes(const std::string& game_dir) {
  return "there is no STATIC/PALETTES.FLX in '" + game_dir + "'";
}

bool ReadPalettesFile(const std::uint8_t* bytes, std::size_t size_bytes,
                      std::vector<base::Palette>* palettes, std::vector<PaletteEntryState>* entries,
                      std::string* error) {
  std::vector<FlexEntry> table;
  if (!ReadSeparateFlexEntries(bytes, size_bytes, &table, error))
    return false;
  entries->resize(table.size());
  // Counting the good entries first lets palettes reserve its room once.
  std::size_t count = 0;
  for (std::size_t n = 0; n < table.size(); ++n) {
    (*entries)[n] = CheckPaletteEntry(bytes + table[n].offset, table[n].size);
    count += (*entries)[n].fault == PaletteFault::kNone;
  }
  palettes->clear();
  palettes->reserve(count);
  for (std::size_t n = 0; n < table.size(); ++n) {
    // Each faulty entry shifts the later positions down: if only entry 1 is empty, entry 2 becomes
    // palettes[1] and its detail is 1.
    if ((*entries)[n].fault != PaletteFault::kNone)
      continue;
    (*entries)[n].detail = static_cast<std::uint32_t>(palettes->size());
    palettes->emplace_back();
    // Copies as many bytes as a Palette holds, not as many as the entry has, so extra bytes stay
    // behind. Only the first kPaletteBytes were checked, so the two sizes must agree.
    std::copy(bytes + table[n].offset, bytes + table[n].offset + palettes->back().size(),
              palettes->back().begin());
  }
  return true;
}

}  // namespace world
