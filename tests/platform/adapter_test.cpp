/*
 * Checks the default VGA palette, the emulated video BIOS and the allocator of DOS memory blocks.
 * Most tests call the BIOS through its registers and then look at what changed: the returned AX,
 * bytes in low memory, the current picture and status, or what the headless host recorded. The
 * host, memory, ports and graphics card are shared by the whole process, so the Adapter fixture
 * puts them in a known state before each test, and a test that needs another card or host installs
 * it itself.
 */
#include "platform/adapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hosts/headless_host.h"
#include "machine/adapter.h"
#include "machine/host.h"
#include "machine/memory.h"
#include "machine/ports.h"
#include "platform/memory.h"
#include "platform/vbe_bios.h"
#include "platform/vga_palette.h"

namespace {

// The rings of 24 hues of the VGA palette, from the lowest, three middle and
// highest levels of one intensity and saturation.
void Ring(int lo, int a, int b, int c, int hi, std::vector<int>* out) {
  // Six edges of four steps, where a single component moves one level from each entry to the next:
  // from blue, red rises to magenta, blue falls to red, then on through yellow, green and cyan and
  // back.
  const int ring[24][3] = {{lo, lo, hi}, {a, lo, hi},  {b, lo, hi},  {c, lo, hi},  {hi, lo, hi},
                           {hi, lo, c},  {hi, lo, b},  {hi, lo, a},  {hi, lo, lo}, {hi, a, lo},
                           {hi, b, lo},  {hi, c, lo},  {hi, hi, lo}, {c, hi, lo},  {b, hi, lo},
                           {a, hi, lo},  {lo, hi, lo}, {lo, hi, a},  {lo, hi, b},  {lo, hi, c},
                           {lo, hi, hi}, {lo, c, hi},  {lo, b, hi},  {lo, a, hi}};
  for (const auto& rgb : ring)
    out->insert(out->end(), rgb, rgb + 3);
}

TEST(VgaPalette, IsTheSixteenColoursTheGreyRampAndNineRingsThenBlack) {
  std::vector<int> expected;
  // Each hex digit picks a level, red first: 0x210 gives 42, 21, 0.
  const int text[16] = {0x000, 0x002, 0x020, 0x022, 0x200, 0x202, 0x210, 0x222,
                        0x111, 0x113, 0x131, 0x133, 0x311, 0x313, 0x331, 0x333};
  const int level[4] = {0, 21, 42, 63};
  for (int colour : text) {
    for (int shift : {8, 4, 0})
      expected.push_back(level[(colour >> shift) & 0xF]);
  }
  for (int grey : {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63}) {
    expected.insert(expected.end(), {grey, grey, grey});
  }
  const int rings[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                           {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                           {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  for (const auto& r : rings)
    Ring(r[0], r[1], r[2], r[3], r[4], &expected);
  // 16 colours, 16 greys and 9 * 24 ring entries make 248, or 744 values; the zeros added here are
  // the last 8 entries, black.
  expected.resize(768, 0);
  for (int i = 0; i < 768; ++i) {
    ASSERT_EQ(kVgaDefaultPalette[i], expected[i]) << "entry " << i / 3 << " component " << i % 3;
  }
}

class Adapter : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHost(&host);
    ResetMemory();
    ResetPorts();
    InstallVbeCard(DefaultVbeCard());
  }
  HeadlessHost host;
};

TEST_F(Adapter, Mode19ShowsTheVgaWindowInTheVgaColours) {
  SetAdapterMode(19);
  std::uint8_t* window = LowMemory(kVgaWindowAddress);
  window[0] = 5;
  window[199 * 320 + 319] = 9;
  const AdapterPicture picture = CurrentAdapterPicture();
  ASSERT_TRUE(picture.graphics);
  EXPECT_EQ(picture.width_px, 320);
  EXPECT_EQ(picture.height_px, 200);
  EXPECT_EQ(picture.pixels[0], 5);
  EXPECT_EQ(picture.pixels[199 * 320 + 319], 9);
  EXPECT_EQ(std::memcmp(DacRegisters(), kVgaDefaultPalette, 768), 0);
  SetAdapterMode(7);  // not a mode the runtime sets
  SetAdapterMode(3);
  EXPECT_FALSE(CurrentAdapterPicture().graphics);
  // Mode 7 left no entry between the two, so the host was not told of it.
  EXPECT_EQ(host.mode_history(), (std::vector<std::string>{"320x200", "text"}));
}

TEST_F(Adapter, ControllerBlockHasTheVbeTwoFieldsOnlyWhenAskedFor) {
  // 32 paragraphs of 16 bytes are the 512 bytes of the larger block.
  const std::uint16_t segment = DosAllocate(32);
  ASSERT_NE(segment, 0);
  std::uint8_t* block = RealModePointer(segment, 0);
  for (bool ask : {false, true}) {
    std::memset(block, 0xEE, 512);
    std::memcpy(block, ask ? "VBE2" : "VBE1", 4);
    VideoRegisters r;
    r.ax = 0x4F00;
    r.es = segment;
    VideoBiosInterrupt(&r);
    ASSERT_EQ(r.ax, 0x004F);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "VESA");
    EXPECT_EQ(block[4] | block[5] << 8, 0x200);
    // A real-mode pointer, offset first and segment second; the linear address is segment * 16 +
    // offset.
    const std::uint32_t oem = (block[8] | block[9] << 8) * 16u + (block[6] | block[7] << 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(LowMemory(oem)),
                 "Vantrel emulated SuperVGA, VBE 2.0 BIOS");
    EXPECT_EQ(block[18] | block[19] << 8, 64) << "4 MB in 64 KB blocks";
    EXPECT_EQ((block[24] | block[25] << 8) != 0, ask) << "the vendor name's segment";
    EXPECT_EQ(block[300] == 0xEE, !ask) << "a VBE 1.x block has 256 bytes";
  }
}

TEST_F(Adapter, FunctionsTheBiosDoesNotHaveLeaveAxAsItWas) {
  VbeCard none;
  none.version = 0;
  InstallVbeCard(none);
  EXPECT_EQ(CallVideoBios(0x4F00).ax, 0x4F00);
  VbeCard old = DefaultVbeCard();
  old.version = 0x102;
  InstallVbeCard(old);
  EXPECT_EQ(CallVideoBios(0x4F0A).ax, 0x4F0A) << "no protected-mode interface before VBE 2.0";
  VbeCard no_interface = DefaultVbeCard();
  no_interface.protected_mode_interface = false;
  InstallVbeCard(no_interface);
  // 0x4F in the low byte means the function is known and 1 in the high byte that it failed, unlike
  // the older card above, which leaves AX alone.
  EXPECT_EQ(CallVideoBios(0x4F0A).ax, 0x014F);
}

TEST_F(Adapter, SetModeRefusesWhatTheModeCannotDo) {
  VbeCard card = DefaultVbeCard();
  card.modes[0].refused = true;       // 0x100
  card.modes[1].attributes &= ~0x01;  // 0x101: not supported by the hardware
  card.modes[2].attributes |= 0x40;   // 0x103: no banked window
  InstallVbeCard(card);
  struct Case {
    std::uint16_t request;
    std::uint16_t ax;
  };
  const Case cases[] = {
      {0x100 | 0x4000, 0x014F},  // refused
      {0x101 | 0x4000, 0x014F},  // attribute bit 0 clear
      {0x103, 0x014F},           // banked access asked of a linear-only mode
      {0x150 | 0x4000, 0x014F},  // linear access asked of a banked-only mode
      {0x17F, 0x014F},           // no such mode
      {0x103 | 0x4000, 0x004F}, {0x150, 0x004F},
  };
  for (const Case& c : cases) {
    // Back to text mode 3 first, so that a refused request can be seen to leave it. The mask below
    // drops the linear flag, turning 0x4103 into 0x103.
    CallVideoBios(0x0003);
    EXPECT_EQ(CallVideoBios(0x4F02, c.request).ax, c.ax) << std::hex << c.request;
    EXPECT_EQ(CurrentAdapterStatus().mode, c.ax == 0x004F ? (c.request & 0x1FF) : 3)
        << std::hex << c.request;
  }
}

TEST_F(Adapter, TheBankedWindowShowsEachPartOfVideoMemory) {
  ASSERT_EQ(CallVideoBios(0x4F02, 0x150).ax, 0x004F);  // 1152 x 864, banked only
  std::uint8_t* window = LowMemory(kVgaWindowAddress);
  for (std::uint16_t bank = 0; bank < 16; ++bank) {
    ASSERT_EQ(CallVideoBios(0x4F05, 0, 0, bank).ax, 0x004F);
    // Each bank gets its mark at a different offset: bank 3 writes 103 at window[3], which is
    // pixel 3 * 65536 + 3 = 196,611. Bank 15 ends up at 983,055, still inside the 995,328 pixels
    // of the picture.
    window[bank] = static_cast<std::uint8_t>(100 + bank);
  }
  EXPECT_EQ(CallVideoBios(0x4F05, 0x0100).dx, 15);
  const AdapterPicture picture = CurrentAdapterPicture();
  for (std::uint32_t bank = 0; bank < 16; ++bank) {
    EXPECT_EQ(picture.pixels[bank * 65536 + bank], 100 + bank) << "bank " << bank;
  }
  EXPECT_EQ(CallVideoBios(0x4F05, 0, 0, 64).ax, 0x014F) << "past the end of video memory";
}

TEST_F(Adapter, TheApertureMapsOnlyWithinVideoMemoryOfAMappableCard) {
  std::uint8_t* aperture = MapPhysicalMemory(0xE0000000, 4 << 20);
  ASSERT_NE(aperture, nullptr);
  ASSERT_EQ(CallVideoBios(0x4F02, 0x101 | 0x4000).ax, 0x004F);
  aperture[640 * 479 + 639] = 42;
  EXPECT_EQ(CurrentAdapterPicture().pixels[640 * 479 + 639], 42);
  EXPECT_EQ(MapPhysicalMemory(0xE0000000, (4 << 20) + 1), nullptr);
  EXPECT_EQ(MapPhysicalMemory(0xA0000, 65536), nullptr) << "the first megabyte is not mapped";
  VbeCard card = DefaultVbeCard();
  card.linear_mappable = false;
  InstallVbeCard(card);
  EXPECT_EQ(MapPhysicalMemory(0xE0000000, 65536), nullptr);
}

TEST_F(Adapter, AWholeScreenScrollAndTheCursorHomeClearTheTextScreen) {
  struct Case {
    const char* name;
    std::uint16_t scroll_ax, scroll_dx, cursor_dx;
    int clears;
  };
  // The high byte of DX is the last row, the low byte the last column: 0x184F is row 24, column
  // 79, the whole screen, and 0x0C4F stops at row 12. A clear is counted when a scroll of the
  // whole screen is directly followed by the cursor going home; homing it after it was placed
  // elsewhere does not count.
  const Case cases[] = {
      {"50 lines of 50 x 80", 0x0632, 0x3250, 0x0000, 1},
      {"blank (0 lines)", 0x0600, 0x184F, 0x0000, 1},
      {"half the screen", 0x0632, 0x0C4F, 0x0000, 0},
      {"one line", 0x0601, 0x184F, 0x0000, 0},
      {"cursor elsewhere", 0x0632, 0x3250, 0x0101, 0},
  };
  for (const Case& c : cases) {
    HeadlessHost fresh;
    InstallHost(&fresh);
    CallVideoBios(c.scroll_ax, 0x0700, 0, c.scroll_dx);
    CallVideoBios(0x0200, 0, 0, c.cursor_dx);
    CallVideoBios(0x0200, 0, 0, 0);  // placing the cursor again clears nothing more
    EXPECT_EQ(fresh.text_screen_clears(), c.clears) << c.name;
  }
  // The last fresh host is gone by now, so the installed pointer goes back to the fixture's own.
  InstallHost(&host);
}

TEST(DosMemory, BlocksDoNotOverlapAndFreedRoomIsUsedAgain) {
  ResetMemory();
  const std::uint16_t a = DosAllocate(32);
  const std::uint16_t b = DosAllocate(32);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_GE(b, a + 32);
  DosFree(a);
  // The 16 paragraphs fit into the 32 just freed, so the segment is the same.
  EXPECT_EQ(DosAllocate(16), a);
  EXPECT_EQ(DosAllocate(0xF000), 0) << "more than conventional memory holds";
  ResetMemory();
}

}  // namespace
