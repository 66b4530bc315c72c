/*
 * Exercises the VBE layer below the menu directly: detecting the controller, reading a mode's
 * description, setting a mode and moving the visible start. Each test describes a card, powers it
 * on and calls the functions, with a headless host around those that change the display. Detection
 * comes before mode setting throughout, and fills the vbe_info global or a local block. The
 * effects are read back from the globals viewer and display, the DAC registers and the host's mode
 * history.
 */
#include "video/display_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/viewer_state.h"
#include "hosts/headless_host.h"
#include "machine/adapter.h"
#include "machine/ports.h"
#include "platform/vbe_bios.h"
#include "platform/vga_palette.h"
#include "tests/video/video_fixture.h"

namespace {

// Walks to the end marker, so info must have been filled by a successful DetectVbe.
std::vector<std::uint16_t> ModeList(const VbeInfo& info) {
  std::vector<std::uint16_t> modes;
  for (const std::uint16_t* m = info.mode_list; *m != kModeListEnd; ++m)
    modes.push_back(*m);
  return modes;
}

// The surviving modes must keep the card's order.
TEST(DetectVbe, ReadsTheControllerBlockAndKeepsTheGraphicsModesOfTheList) {
  PowerOn(MenuCard());
  VbeInfo info;
  EXPECT_EQ(DetectVbe(&info), 0x200);
  EXPECT_EQ(info.version, 0x200);
  EXPECT_STREQ(info.oem_string, "Test SVGA");
  EXPECT_EQ(info.capabilities, 0u);
  EXPECT_EQ(info.memory_kb, 2048);
  // 0x13 is below 100h, 0x108 is text, 0x122 and 0x123 are refused by GetModeInfo.
  EXPECT_EQ(ModeList(info), (std::vector<std::uint16_t>{0x101, 0x110, 0x120, 0x121}));
  EXPECT_EQ(info.linear_base, 0xF8000000u);
}

// An old version is reported as it is, 0x102, and not as 0; turning such a card down is left to
// InitDisplay.
TEST(DetectVbe, AnswersZeroWithoutVbeOrWithoutTheVesaSignature) {
  VbeCard none;
  none.version = 0;
  VbeCard unsigned_block = DefaultVbeCard();
  unsigned_block.vesa_signature = false;
  VbeCard old = DefaultVbeCard();
  old.version = 0x102;
  struct Case {
    const char* name;
    VbeCard card;
    std::int32_t version;
  };
  const Case cases[] = {
      {"no VBE", none, 0}, {"no signature", unsigned_block, 0}, {"VBE 1.2", old, 0x102}};
  for (const Case& c : cases) {
    PowerOn(c.card);
    VbeInfo info;
    EXPECT_EQ(DetectVbe(&info), c.version) << c.name;
  }
}

TEST(DetectVbe, CutsALongOemStringAndALongModeList) {
  VbeCard card = ManyModesCard(100);
  card.oem_string = std::string(120, 'x');
  // Put first so that it would use up a place if it counted towards the limit. The 69 modes kept
  // must then run from 0x140 to 0x140 + 68, or 0x184.
  card.modes.insert(card.modes.begin(), LinearMode(0x13, 320, 200));  // not counted
  PowerOn(card);
  VbeInfo info;
  ASSERT_EQ(DetectVbe(&info), 0x200);
  EXPECT_EQ(std::string(info.oem_string), std::string(79, 'x'));
  const std::vector<std::uint16_t> modes = ModeList(info);
  ASSERT_EQ(modes.size(), 69u);
  EXPECT_EQ(modes.front(), 0x140);
  EXPECT_EQ(modes.back(), 0x140 + 68);
}

TEST(GetModeInfo, ReadsTheFieldsAndRefusesModesTheHardwareDoesNotSupport) {
  PowerOn(MenuCard());
  ModeInfo info;
  ASSERT_TRUE(GetModeInfo(0x120, &info));
  EXPECT_EQ(info.x_resolution, 800);
  EXPECT_EQ(info.y_resolution, 600);
  EXPECT_EQ(info.bits_per_pixel, 8);
  EXPECT_EQ(info.bytes_per_line, 800);
  // One less than the number of pages: the menu shows this same mode as "12 page".
  EXPECT_EQ(info.image_pages, 11);
  // Both bits are masked out and compared together, so a mode with linear access that also has
  // banks would fail.
  EXPECT_EQ(info.attributes & (kModeAttributeLinear | kModeAttributeNoBanked),
            kModeAttributeLinear | kModeAttributeNoBanked);
  EXPECT_EQ(info.phys_base, 0xF8000000u);
  EXPECT_FALSE(GetModeInfo(0x122, &info)) << "the BIOS fails the call";
  EXPECT_FALSE(GetModeInfo(0x123, &info)) << "attribute bit 0 is clear";
  EXPECT_FALSE(GetModeInfo(0x1FF, &info)) << "not a mode of the card";
}

// All three refusals have to come before any change of state, so the mode history stays empty and
// viewer and display keep their power-on values.
TEST(SetVideoMode, RefusesWithoutTouchingTheDisplay) {
  VbeCard card = MenuCard();
  // This is mode 0x101, the first one requested below with a valid number.
  card.modes[1].refused = true;
  PowerOn(card);
  HeadlessHost host;
  RunHeadless(host, [] {
    DetectVbe(&vbe_info);
    EXPECT_FALSE(SetVideoMode(-1));
    EXPECT_FALSE(SetVideoMode(0x101 | 0x4000)) << "the BIOS refuses it";
    EXPECT_FALSE(SetVideoMode(0x121 | 0x4000)) << "no linear frame buffer to switch on";
    return 0;
  });
  EXPECT_TRUE(host.mode_history().empty());
  EXPECT_EQ(viewer.max_x, 0);
  EXPECT_EQ(display.frame_buffer, nullptr);
}

TEST(SetVideoMode, LoadsTheKitPaletteWithTheBrightColoursRepeatedAtTheTop) {
  PowerOn(MenuCard());
  HeadlessHost host;
  RunHeadless(host, [] {
    DetectVbe(&vbe_info);
    EXPECT_TRUE(SetVideoMode(0x120 | 0x4000));
    return 0;
  });
  const std::uint8_t* dac = DacRegisters();
  for (int i = 0; i < 768; ++i) {
    // Registers 0 to 247 hold the default palette unchanged, and 248 to 255 repeat colours 8 to
    // 15. Register 248 starts at byte 744, and 744 - 720 is 24, the first byte of colour 8.
    const int source = i < 248 * 3 ? i : i - 240 * 3;
    ASSERT_EQ(dac[i], kVgaDefaultPalette[source]) << "register " << i / 3;
  }
  // Register 255 repeats colour 15, white. DAC components have six bits, so 63 is full brightness;
  // the literal checks this without relying on the table.
  EXPECT_EQ(dac[3 * 255], 63);
  EXPECT_EQ(dac[3 * 255 + 1], 63);
  EXPECT_EQ(dac[3 * 255 + 2], 63);
}

TEST(SetVideoMode, AFrameBufferThatCannotBeMappedEndsTheRunInTextModeWithStatusOne) {
  VbeCard card = MenuCard();
  card.linear_mappable = false;
  PowerOn(card);
  HeadlessHost host;
  const int status = RunHeadless(host, [] {
    DetectVbe(&vbe_info);
    SetVideoMode(0x101 | 0x4000);
    return 0;
  });
  // The function passed in would return 0, so status 1 shows that SetVideoMode ended the run
  // itself, after the mode was set and text mode restored.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(host.output(), "");
  EXPECT_EQ(host.mode_history(), (std::vector<std::string>{"640x480", "text"}));
}

TEST(SetVideoMode, GivesAModeWithoutLinearAccessTheBankedWindowOrAVirtualBuffer) {
  for (bool interface : {true, false}) {
    VbeCard card = MenuCard();
    card.protected_mode_interface = interface;
    PowerOn(card);
    HeadlessHost host;
    RunHeadless(host, [] {
      DetectVbe(&vbe_info);
      EXPECT_TRUE(SetVideoMode(0x121));
      return 0;
    });
    // With the protected-mode interface the buffer covers the whole screen, 786432 bytes; without
    // it only one 65536-byte window is left. SetVideoMode succeeds in both cases, so a caller has
    // to look at the size.
    EXPECT_EQ(display.frame_buffer_bytes, interface ? 1024u * 768u : 65536u);
  }
}

TEST(SetDisplayStart, AnswersTheBiosAndMovesThePicture) {
  PowerOn(MenuCard());
  HeadlessHost host;
  RunHeadless(host, [] {
    DetectVbe(&vbe_info);
    EXPECT_FALSE(SetDisplayStart(10, 10, false)) << "text mode";
    EXPECT_TRUE(SetVideoMode(0x101 | 0x4000));
    // Column 10 of row 10, at byte 6410. Once the start moves to (10, 10) this byte must be the
    // first pixel of the picture.
    display.frame_buffer[10 * 640 + 10] = 77;
    EXPECT_TRUE(SetDisplayStart(10, 10, true));
    EXPECT_EQ(CurrentAdapterPicture().pixels[0], 77);
    // Row 3000 itself begins at byte 1920000, inside the card's 2097152, but the 480 rows shown
    // from there would run to 2227200.
    EXPECT_FALSE(SetDisplayStart(0, 3000, false)) << "past the end of video memory";
    return 0;
  });
}

}  // namespace
