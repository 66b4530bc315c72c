/*
 * Tests the table that gives, for palette colours a and b, the entry nearest to their
 * half-and-half blend, stored at 256 x a + b. FillTransTable is first compared with a plain
 * reference search over many palettes, and its result then serves as the expected table for
 * BuildTransTable and for the transtable command. A failure in the first test therefore makes the
 * later comparisons unreliable. Palettes are built from fixed seeds, and those with many equal
 * colours matter most, because ties must go to the lowest entry.
 */
#include "viewer/trans_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/viewer_state.h"
#include "demo/palette.h"
#include "hosts/headless_host.h"
#include "machine/host.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/trans_table_reference.h"

using demo::DemoPalette;

namespace {

// An entry takes three bytes, red first, so entry 255 fills bytes 765 to 767. The casts keep the
// low eight bits.
void SetEntry(Palette palette, int index, int red, int green, int blue) {
  palette[3 * index] = static_cast<std::uint8_t>(red);
  palette[3 * index + 1] = static_cast<std::uint8_t>(green);
  palette[3 * index + 2] = static_cast<std::uint8_t>(blue);
}

// Scattered colours with many ties: every eighth entry repeats an earlier one,
// a band of greys repeats, and the distances' truncation makes more.
void FillPaletteWithTies(Palette palette) {
  std::uint32_t seed = 12345;
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      // The unsigned product wraps at 32 bits by design. The colours use the bits from 16 up,
      // since the low bits of such a generator repeat after short cycles.
      seed = seed * 1103515245u + 12345u;
      palette[3 * i + c] = static_cast<std::uint8_t>((seed >> 16) % 64);
    }
  }
  // Sources always lie before their copies, and may be copies themselves: entry 8 repeats entry 2,
  // and entry 24 repeats entry 8, so all three are equal.
  for (int i = 8; i < 256; i += 8)
    SetEntry(palette, i, palette[3 * (i / 3)], palette[3 * (i / 3) + 1], palette[3 * (i / 3) + 2]);
  // Together with the next loop this gives each grey twice, for example entries 205 and 221 are
  // both (20, 20, 20). It runs after the copying, so the bands stay whole.
  for (int i = 0; i < 16; ++i)
    SetEntry(palette, 200 + i, i * 4, i * 4, i * 4);
  for (int i = 0; i < 16; ++i)
    SetEntry(palette, 216 + i, i * 4, i * 4, i * 4);
}

// The counts follow each other with no separator or line end, from "Color 000" to "Color 255". The
// command adds its own newline after this text.
std::string ProgressLine() {
  std::string line = "Making transparency table...";
  char text[16];
  for (int i = 0; i < 256; ++i) {
    std::snprintf(text, sizeof text, "Color %03d", i);
    line += text;
  }
  return line;
}

// Palettes that exercise the search: the bundled one, scattered colours in
// the 3-bit, 6-bit and byte ranges, grey ramps (each grey four times, or 256
// distinct), colours tied in many ways, and only a few colours repeated.
void FillPalette(const std::string& kind, Palette palette) {
  if (kind == "bundled") {
    const base::Palette bundled = DemoPalette();
    std::memcpy(palette, bundled.data(), bundled.size());
    return;
  }
  if (kind == "ties") {
    FillPaletteWithTies(palette);
    return;
  }
  std::uint32_t seed = 99;
  // The seed is captured by reference, so each call moves the sequence on.
  auto random = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % range);
  };
  const int few[5][3] = {{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {20, 20, 63}, {40, 41, 42}};
  // The names must match the list in the test below exactly, since a name that no branch knows
  // leaves the palette unfilled.
  for (int i = 0; i < 256; ++i) {
    if (kind == "scattered 6-bit")
      SetEntry(palette, i, random(64), random(64), random(64));
    else if (kind == "scattered 3-bit")
      SetEntry(palette, i, random(8), random(8), random(8));
    else if (kind == "scattered bytes")
      SetEntry(palette, i, random(256), random(256), random(256));
    else if (kind == "grey ramp, greys repeated")
      SetEntry(palette, i, i / 4, i / 4, i / 4);
    else if (kind == "grey ramp, 256 greys")
      SetEntry(palette, i, 255 - i, 255 - i, 255 - i);
    else if (kind == "five colours repeated")
      SetEntry(palette, i, few[i % 5][0], few[i % 5][1], few[i % 5][2]);
    else if (kind == "one bright entry")
      SetEntry(palette, i, i == 200 ? 255 : 0, i == 200 ? 255 : 0, i == 200 ? 255 : 0);
  }
}

TEST(TransTable, MatchesTheSearchOverAllColoursForEveryPalette) {
  const char* const kinds[] = {"bundled",
                               "scattered 6-bit",
                               "scattered 3-bit",
                               "scattered bytes",
                               "grey ramp, greys repeated",
                               "grey ramp, 256 greys",
                               "ties",
                               "five colours repeated",
                               "one bright entry"};
  for (const char* kind : kinds) {
    Palette palette;
    FillPalette(kind, palette);
    std::vector<std::uint8_t> table(65536), expected(65536);
    FillTransTable(palette, table.data(), nullptr);
    StraightforwardTransTable(palette, expected.data());
    // ASSERT stops at the first difference instead of reporting thousands. The message splits the
    // index back into its pair: 2309 is colours 9 and 5.
    for (int e = 0; e < 65536; ++e) {
      ASSERT_EQ(table[e], expected[e]) << kind << ": colours " << e / 256 << " and " << e % 256;
    }
  }
}

// A colour blended with itself is unchanged, so its own entry is an exact match and only an equal
// entry with a lower number may replace it.
TEST(TransTable, TheDiagonalIsTheLowestEntryOfTheSameColour) {
  Palette palette;
  FillPaletteWithTies(palette);
  std::vector<std::uint8_t> table(65536);
  FillTransTable(palette, table.data(), nullptr);
  for (int i = 0; i < 256; ++i) {
    // Stays at i when no earlier entry has the same three bytes.
    int lowest_same = i;
    for (int k = 0; k < i; ++k) {
      if (std::memcmp(palette + 3 * k, palette + 3 * i, 3) == 0) {
        lowest_same = k;
        break;
      }
    }
    // 257 x i is 256 x i + i, the pair of a colour with itself.
    EXPECT_EQ(table[257 * i], lowest_same) << "diagonal " << i;
  }
}

TEST(TransTable, BlendsDropFractionsAndEqualColoursGiveZeros) {
  Palette palette;
  // A filler far from the three colours set next, so that it cannot be the nearest to any blend
  // tested here.
  for (int i = 0; i < 256; ++i)
    SetEntry(palette, i, 63, 0, 63);
  SetEntry(palette, 5, 11, 21, 31);
  SetEntry(palette, 9, 10, 20, 30);
  SetEntry(palette, 12, 11, 21, 31);
  std::vector<std::uint8_t> table(65536);
  FillTransTable(palette, table.data(), nullptr);
  // (10, 20, 30) with (11, 21, 31) is (10, 20, 30): entry 9, not 5.
  EXPECT_EQ(table[256 * 9 + 5], 9);
  // The same pair the other way round: the order of the two colours must not matter.
  EXPECT_EQ(table[256 * 5 + 9], 9);
  // Entries 5 and 12 hold the same colour, and the lower one wins.
  EXPECT_EQ(table[256 * 12 + 12], 5);

  Palette same;
  for (int i = 0; i < 256; ++i)
    SetEntry(same, i, 33, 7, 50);
  FillTransTable(same, table.data(), nullptr);
  // All 256 entries tie for every pair, so entry 0 wins throughout. The table still held the
  // previous results, so an entry left unwritten, such as the 9 at 256 x 9 + 5, would be noticed.
  EXPECT_EQ(table, std::vector<std::uint8_t>(65536, 0));
}

// BuildTransTable leaves its table in the program-wide viewer record, so the record is reset on
// both sides of each test to keep one test's table out of the next.
class BuildTransTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetViewerState(); }
  void TearDown() override { ResetViewerState(); }
};

TEST_F(BuildTransTableTest, PrintsOneProgressLineAndWritesTheTable) {
  TempDir dir;
  // Longer than the 65536 bytes of a table, so a file overwritten in place without being cut would
  // keep a tail and fail the comparison at the end.
  WriteFileBytes(dir.File("D7OZAVA.DAT"), std::string(70000, 'x'));  // replaced
  Palette palette;
  FillPaletteWithTies(palette);
  HeadlessHost host;
  bool written = false;
  RunHeadless(host, [&]() -> int {
    written = BuildTransTable(palette);
    return 0;
  });
  EXPECT_TRUE(written);
  EXPECT_EQ(host.output(), ProgressLine());
  std::vector<std::uint8_t> expected(65536);
  FillTransTable(palette, expected.data(), nullptr);
  ASSERT_NE(viewer.trans_table, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(viewer.trans_table, viewer.trans_table + 65536), expected);
  EXPECT_EQ(ReadFileBytes(dir.File("D7OZAVA.DAT")), std::string(expected.begin(), expected.end()));
}

TEST_F(BuildTransTableTest, AFileThatCannotBeWrittenIsToldAndTheTableStillFilled) {
  TempDir dir;
  Palette palette;
  FillPaletteWithTies(palette);
  std::vector<std::uint8_t> expected(65536);
  FillTransTable(palette, expected.data(), nullptr);
  HeadlessHost host;
  InstallHost(&host);
  // The two paths fail at different points: the first cannot be opened because its folder is
  // missing, while Linux lets /dev/full be opened and refuses the data written to it.
  for (const char* path : {"no such dir\\d7ozava.dat", "/dev/full"}) {
    ResetViewerState();
    // Starting from zeros on every pass means that a match can only come from this call, not from
    // the table of the path before.
    viewer.trans_table = static_cast<std::uint8_t*>(std::calloc(65536, 1));
    EXPECT_FALSE(BuildTransTable(palette, path)) << path;
    EXPECT_EQ(std::vector<std::uint8_t>(viewer.trans_table, viewer.trans_table + 65536), expected)
        << path;
  }
}

// vantrel-tool transtable, run as a user runs it.
using ToolRun = ProgramRun;

// Arguments are one string, parted by spaces, and file names in it are relative to the test's
// temporary folder.
ToolRun RunTool(const std::string& arguments) {
  return RunVantrelTool("transtable " + arguments);
}

TEST(TranstableCommand, WritesTheTableOfAPaletteFile) {
  TempDir dir;
  Palette palette;
  FillPaletteWithTies(palette);
  // The palette file is the bare 768 bytes, 256 entries of three, with no header.
  WriteFileBytes(dir.File("game.pal"), std::string(reinterpret_cast<char*>(palette), 768));
  std::vector<std::uint8_t> expected(65536);
  FillTransTable(palette, expected.data(), nullptr);
  const std::string expected_bytes(expected.begin(), expected.end());

  ToolRun run = RunTool("game.pal");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ProgressLine() + "\n");
  EXPECT_EQ(ReadFileBytes(dir.File("d7ozava.dat")), expected_bytes);

  // The folder sub does not exist, so the table cannot be written and the status is 1.
  run = RunTool("game.pal sub/table.dat");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write 'sub/table.dat'"), std::string::npos) << run.err;

  run = RunTool("game.pal other.dat");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir.File("other.dat")), expected_bytes);
}

TEST(TranstableCommand, UsageErrorsHelpAndAMissingPalette) {
  TempDir dir;
  struct Case {
    const char* arguments;
    int status;
    const char* out_has;
    const char* err_has;
  };
  // Status 2 marks a wrong command line, and status 1 a correct one whose file could not be read.
  const Case cases[] = {
      {"--help", 0, "usage: vantrel-tool transtable PALETTE [OUT]", ""},
      {"", 2, "", "usage:"},
      {"a.pal b.dat c", 2, "", "usage:"},
      {"--bogus", 2, "", "usage:"},
      {"absent.pal", 1, "", "cannot read the palette 'absent.pal'"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    // An empty expected text is found at position 0 of any output, so it puts no condition on that
    // stream.
    EXPECT_NE(run.out.find(c.out_has), std::string::npos) << c.arguments << ": " << run.out;
    EXPECT_NE(run.err.find(c.err_has), std::string::npos) << c.arguments << ": " << run.err;
    // The folder is shared by all the cases, and none of them may leave a table behind, not even
    // under the default name.
    EXPECT_FALSE(FileExists(dir.File("d7ozava.dat"))) << c.arguments;
  }
}

}  // namespace
