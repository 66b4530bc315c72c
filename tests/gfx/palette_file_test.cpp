/*
 * Checks reading and writing of palette files in a temporary directory. Loading fills the palette
 * even from a short file, with missing bytes and large components becoming 63, and a file that is
 * not there ends the program. Saving keeps the bytes unchanged and reports failure by its return
 * value.
 */
#include "gfx/palette_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless_host.h"
#include "machine/host.h"
#include "platform/adapter.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(PaletteFile, ComponentsAboveSixBitsAndMissingBytesReadAs63) {
  struct Case {
    const char* name;
    std::string bytes;
    int entry;
    std::uint8_t red, green, blue;
  };
  // 0x46 = 70 and 0x50 = 80 come down to 63, while 0x3E = 62 is kept. In the last case the 7 is
  // byte 768, the blue of entry 255.
  const Case cases[] = {
      {"70 lowered", std::string("\x46\x3f\x00", 3) + std::string(765, '\x01'), 0, 63, 63, 0},
      {"3-byte file, entry 0", std::string("\x05\x50\x3e", 3), 0, 5, 63, 62},
      {"3-byte file, entry 1", std::string("\x05\x50\x3e", 3), 1, 63, 63, 63},
      {"3-byte file, entry 255", std::string("\x05\x50\x3e", 3), 255, 63, 63, 63},
      {"empty file", "", 0, 63, 63, 63},
      {"bytes after 768 ignored", std::string(767, '\x02') + "\x07\x09", 255, 2, 2, 7},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // The cases reuse one file, so its old length must go too: leftovers of the first, 768-byte
    // file would give entry 1 the value 1.
    WriteFileBytes("u7pal.pal", c.bytes);
    Palette palette;
    LoadPalette("U7PAL.PAL", palette);
    const std::uint8_t* entry = palette + 3 * c.entry;
    EXPECT_EQ(entry[0], c.red) << c.name;
    EXPECT_EQ(entry[1], c.green) << c.name;
    EXPECT_EQ(entry[2], c.blue) << c.name;
  }
}

TEST(PaletteFile, EntriesAreReadInOrderRedGreenBlue) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 256; ++i) {
    bytes += static_cast<char>(i % 64);
    bytes += static_cast<char>((i + 21) % 64);
    bytes += static_cast<char>((i + 42) % 64);
  }
  WriteFileBytes("p.pal", bytes);
  Palette palette;
  LoadPalette("p.pal", palette);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(palette), kPaletteBytes), bytes);
}

// Records how much had been printed when the adapter changed mode.
class ModeWatchingHost : public HeadlessHost {
 public:
  void ModeChanged() override {
    HeadlessHost::ModeChanged();
    output_at_mode_change = output().size();
  }
  // Each mode change replaces the value, so the one left belongs to the last change; 0 there means
  // the message came after the switch to text.
  std::size_t output_at_mode_change = 99;
};

TEST(PaletteFile, MissingFileEndsTheProgramInTextMode) {
  TempDir dir;
  ModeWatchingHost host;
  InstallHost(&host);
  SetAdapterMode(19);
  Palette palette = {};
  // The lambda's 0 would come back if LoadPalette returned, so a status of 1 shows that it did
  // not.
  const int status = RunHeadless(host, [&palette]() -> int {
    LoadPalette("u7pal.pal", palette);
    return 0;
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(host.output(), "\nCould never find color info.\n");
  ASSERT_FALSE(host.mode_history().empty());
  EXPECT_EQ(host.mode_history().back(), "text");
  EXPECT_EQ(host.output_at_mode_change, 0u);
}

TEST(PaletteFile, TheWriterPutsTheBytesAsTheyAreAndTellsFailure) {
  Palette palette;
  // Values pass 63, as 10 x 7 = 70 does, to show that saving does not lower them.
  for (int i = 0; i < kPaletteBytes; ++i)
    palette[i] = static_cast<std::uint8_t>(i * 7);
  const std::string expected(reinterpret_cast<const char*>(palette), kPaletteBytes);
  std::vector<std::uint8_t> bytes;
  ByteSink sink = MemorySink(&bytes);
  ASSERT_TRUE(EncodePalette(palette, &sink));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  ByteSink refusing;
  refusing.put = [](void*, const std::uint8_t*, std::size_t) { return false; };
  EXPECT_FALSE(EncodePalette(palette, &refusing));

  TempDir dir;
  ASSERT_TRUE(SavePalette("out.pal", palette));
  EXPECT_EQ(ReadFileBytes(dir.File("out.pal")), expected);
  EXPECT_FALSE(SavePalette("missing\\out.pal", palette));
  // On Linux /dev/full can be opened but refuses data, so the failure appears at a write or at the
  // closing flush.
  EXPECT_FALSE(SavePalette("/dev/full", palette));
}

}  // namespace
