// Reading one palette of PALETTES.FLX: the world's own reader, so that an
// archive that the map refuses is refused by resources too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/little_endian.h"
#include "world/palettes_flx.h"
#include "world/writers/game_writers.h"

using world::FlexArchive;
using world::ReadFlexPalette;

namespace {

bool ReadFrom(const std::string& archive, base::Palette* palette, std::string* error) {
  return ReadFlexPalette(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size(),
                         palette, error);
}

void Put32(std::string* bytes, std::size_t at, std::uint32_t value) {
  StoreLE32(reinterpret_cast<std::uint8_t*>(&(*bytes)[at]), value);
}

TEST(ReadFlexPalette, AcceptsAnEntryEndingAtTheEndAndLeavesThePaletteOnRefusal) {
  std::string palette(768, '\0');
  for (int i = 0; i < 768; ++i)
    palette[i] = static_cast<char>((i * 7 + i % 3 * 13) % 64);
  base::Palette read{};
  std::string error;
  ASSERT_TRUE(ReadFrom(FlexArchive("p", {palette, ""}), &read, &error)) << error;
  EXPECT_EQ(std::string(read.begin(), read.end()), palette);

  base::Palette untouched;
  untouched.fill(9);
  EXPECT_FALSE(ReadFrom(FlexArchive("p", {"", palette}), &untouched, &error));
  EXPECT_EQ(error, "has an empty entry 0 where the daylight palette belongs");
  // Entry 1 pointing at entry 0's bytes: entries that overlap.
  std::string shared = FlexArchive("p", {palette, ""});
  Put32(&shared, 0x88, 0x90);
  Put32(&shared, 0x8C, 768);
  EXPECT_FALSE(ReadFrom(shared, &untouched, &error));
  EXPECT_NE(error.find("they overlap"), std::string::npos) << error;
  EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](int v) { return v == 9; }));
}

}  // namespace
