/*
 * Loads the fonts of FONTS.VGA, a Flex file with one font's shape in each entry. LoadFonts finds
 * and reads the file, ReadFontsFile splits it into entries, and ReadFont decodes the glyphs, then
 * goes over the frame table again for their extents. A font's number is its entry's index, so an
 * empty or unreadable entry keeps its place as an empty font.
 */
#include "world/fonts.h"

#include <algorithm>
#include <cstring>

#include "base/error_text.h"
#include "world/files/flex.h"
#include "world/files/game_folder.h"
#include "world/files/static_files.h"
#include "world/readers.h"

namespace world {

namespace {

// Little-endian, for 1 to 4 bytes; the caller checks that they lie within the data.
std::uint32_t Word(const std::uint8_t* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return value;
}

// The glyphs and how far each advances; false leaves the font empty.
bool ReadFont(const std::uint8_t* bytes, std::size_t size, Font* font) {
  // Offsets in the shape count from after this 8-byte header.
  if (size >= 8 && std::memcmp(bytes, "font", 4) == 0)
    bytes += 8, size -= 8;
  std::uint64_t budget = ShapeMemoryBudget(size);
  std::string ignored;
  if (size < 8 || !DecodeShape(bytes, size, &budget, &font->glyphs, &ignored) ||
      !font->glyphs.encoded)
    return false;
  // The frame table: a 32-bit size, then 32-bit offsets; each frame begins
  // with its 16-bit extents right, left, above, below.
  const std::size_t first = Word(bytes + 4, 4);
  // Frames skipped below keep an advance of 0.
  font->advance_px.assign(font->glyphs.frames.size(), 0);
  // The first frame's offset is also the table's end: 516 means (516 - 4) / 4 = 128 frames.
  if (first < 8 || first > size)
    return true;
  const std::size_t frames = std::min<std::size_t>((first - 4) / 4, font->glyphs.frames.size());
  for (std::size_t i = 0; i < frames; ++i) {
    const std::size_t at = Word(bytes + 4 + 4 * i, 4);
    if (at + 8 > size)
      continue;
    const int right = static_cast<std::int16_t>(Word(bytes + at, 2));
    const int left = static_cast<std::int16_t>(Word(bytes + at + 2, 2));
    const int above = static_cast<std::int16_t>(Word(bytes + at + 4, 2));
    const int below = static_cast<std::int16_t>(Word(bytes + at + 6, 2));
    // Left 0 and right 7 advance by 8, the origin's own column included; extents are signed, so
    // the sum may fall below 0.
    font->advance_px[i] = std::max(0, left + right + 1);
    font->above_px = std::max(font->above_px, above);
    font->below_px = std::max(font->below_px, below);
  }
  return true;
}

}  // namespace

bool ReadFontsFile(const std::uint8_t* bytes, std::size_t size_bytes, std::vector<Font>* fonts,
                   std::string* error) {
  std::vector<FlexEntry> entries;
  if (!ReadFlexEntries(bytes, size_bytes, &entries, error))
    return false;
  std::vector<Font> read(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // ReadFont can fail with glyphs partly filled in, hence the reset.
    if (entries[i].size > 0 && !ReadFont(bytes + entries[i].offset, entries[i].size, &read[i]))
      read[i] = Font{};
  }
  *fonts = std::move(read);
  return true;
}

bool LoadFonts(const std::string& game_dir, std::vector<Font>* fonts, std::string* error) {
  fonts->clear();
  StaticFiles files;
  if (!FindStaticFiles(game_dir, "", 0, &files, error))
    return false;
  const std::string path = FindStaticFile(files, "FONTS.VGA");
  // A game without the file succeeds with no fonts.
  if (path.empty())
    return true;
  constexpr std::uint64_t kLargestFontsBytes = 16u << 20;  // the games' are about 100 KB
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(path, kLargestFontsBytes, &bytes, error))
    return false;
  if (!ReadFontsFile(bytes.data(), bytes.size(), fonts, &why)) {
    *error = base::AboutFile(path, why);
    return false;
  }
  return true;
}

// Numbers outside the table, negative ones included, give 0.
int FontLeadPx(int font) {
  static const int kLeads[] = {-2, -1, 0, -1, 0, 0, -1, -2, -1, -1};
  return font >= 0 && font < static_cast<int>(std::size(kLeads)) ? kLeads[font] : 0;
}

}  // namespace world
