/*
 * Switches on a simulated graphics card, runs the display start-up, frame presentation or shutdown
 * under a headless host, and checks what the user would have seen. The card's settings and the
 * queued keys decide the path: without VBE 2 there is advice and a wait for a key, otherwise a
 * probe and a menu. Results are read from the host (text, mode history, frames) and from the
 * globals viewer, display and the DAC registers. Since those globals outlive a run, each case
 * calls PowerOn before it creates its host.
 */
#include "video/display_init.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/viewer_state.h"
#include "hosts/headless_host.h"
#include "machine/adapter.h"
#include "machine/ports.h"
#include "platform/vga_palette.h"
#include "tests/video/video_fixture.h"
#include "video/display.h"
#include "video/display_kit.h"

namespace {

// Compared with the whole output, so one extra printed line fails the test.
const std::string kAdvice = AdviceText();

// A frame with no symmetry: every pixel differs from its neighbours and from
// the same place in other rows.
std::vector<std::uint8_t> TestFrame(int width, int height) {
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The cast keeps the sum modulo 256. Pixel (0,0) is 1, (1,0) is 8 and (0,1) is 14; along a
      // row the values repeat only after 256 pixels, so a smaller shift shows up.
      frame[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>(x * 7 + y * 13 + 1);
    }
  }
  return frame;
}

// Presents a test frame of the screen's size and checks the captured picture
// pixel for pixel.
void ExpectFramePresented(HeadlessHost& host, const char* what) {
  const int width = viewer.max_x + 1;
  const int height = viewer.max_y + 1;
  const std::vector<std::uint8_t> frame = TestFrame(width, height);
  const int frames_before = host.frame_count();
  PresentFrame(frame.data(), static_cast<std::int32_t>(frame.size()));
  // Exactly one new frame: a picture shown in several parts would fail here.
  ASSERT_EQ(host.frame_count(), frames_before + 1) << what;
  const HeadlessFrame& shown = host.last_frame();
  ASSERT_EQ(shown.width_px, width) << what;
  ASSERT_EQ(shown.height_px, height) << what;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    // Stops at the first wrong pixel; otherwise a shifted picture would print a message for nearly
    // every one of its pixels.
    ASSERT_EQ(shown.pixels[i], frame[i])
        << what << ": first difference at x " << i % width << ", y " << i / width;
  }
}

TEST(InitDisplay, WithoutVbeTwoItAdvisesWaitsForAnyKeyAndUsesStandardVga) {
  VbeCard none;
  none.version = 0;
  VbeCard old = DefaultVbeCard();
  // The version is one hexadecimal digit pair per part, so 0x102 is VBE 1.2, a card that answers
  // but is too old.
  old.version = 0x102;
  VbeCard unsigned_block = DefaultVbeCard();
  unsigned_block.vesa_signature = false;
  struct Case {
    const char* name;
    VbeCard card;
    int key;
  };
  // Esc and q would quit in the mode menu. Here they merely end the wait, and the run still
  // returns 0.
  const Case cases[] = {
      {"no VBE", none, 27}, {"VBE 1.2", old, 'x'}, {"no VESA signature", unsigned_block, 'q'}};
  for (const Case& c : cases) {
    PowerOn(c.card);
    HeadlessHost host;
    host.AddKey(c.key);
    EXPECT_EQ(RunHeadless(host,
                          [] {
                            InitDisplay();
                            return 0;
                          }),
              0)
        << c.name;
    EXPECT_EQ(host.output(), kAdvice) << c.name;
    // The menu path clears the text screen, so zero clears show that it was not entered.
    EXPECT_EQ(host.text_screen_clears(), 0) << c.name;
    EXPECT_TRUE(host.KeysUsedUp()) << c.name;
    EXPECT_EQ(host.mode_history(), std::vector<std::string>{"320x200"}) << c.name;
    EXPECT_EQ(viewer.max_x, 319);
    EXPECT_EQ(viewer.max_y, 199);
    EXPECT_EQ(display.use_frame_buffer, 0);
    // 256 registers of three colour components each make 768 bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(DacRegisters(), DacRegisters() + 768),
              std::vector<std::uint8_t>(kVgaDefaultPalette, kVgaDefaultPalette + 768));
    ExpectFramePresented(host, c.name);
  }
}

TEST(InitDisplay, ProbesTheFirstModeBeforeTheMenuEvenWhenStandardVgaIsChosen) {
  for (bool display_start : {true, false}) {
    VbeCard card = MenuCard();
    card.display_start = display_start;
    PowerOn(card);
    HeadlessHost host;
    host.AddKey('v');
    RunHeadless(host, [] {
      InitDisplay();
      return 0;
    });
    // The probe sets 640x480 first, text mode returns for the menu, and only then does the key's
    // choice take effect.
    EXPECT_EQ(host.mode_history(), (std::vector<std::string>{"640x480", "text", "320x200"}));
    EXPECT_EQ(display.extended_crtc, display_start ? 1 : 0);
    EXPECT_NE(host.output().find(MenuCardInformation(display_start)), std::string::npos);
    ExpectFramePresented(host, "standard VGA after the menu");
  }
}

TEST(PresentFrame, ShowsAWholeFrameInEveryKindOfFrameBuffer) {
  VbeCard card = MenuCard();
  VbeCardMode padded = LinearMode(0x130, 600, 100);
  // Row y starts at byte 640 * y while only 600 bytes are visible, so a plain copy of the frame
  // would slip by 40 bytes per row.
  padded.bytes_per_line = 640;  // rows further apart than the screen is wide
  card.modes.push_back(padded);
  struct Case {
    const char* name;
    std::int32_t request;
  };
  // The 0x4000 bit asks for the linear frame buffer. Mode 0x121 goes without it: 1024 * 768 bytes
  // are 786432, or twelve banks of 65536.
  const Case cases[] = {
      {"linear frame buffer", 0x101 | 0x4000},
      {"virtual linear frame buffer over twelve banks", 0x121},
      {"rows 640 bytes apart", 0x130 | 0x4000},
  };
  for (const Case& c : cases) {
    PowerOn(card);
    HeadlessHost host;
    RunHeadless(host, [&] {
      // InitDisplay is not run here, so the version and vbe_info are filled in by hand before a
      // mode is set.
      display.vbe_version = DetectVbe(&vbe_info);
      EXPECT_TRUE(SetVideoMode(c.request)) << c.name;
      ExpectFramePresented(host, c.name);
      return 0;
    });
  }
}

TEST(CloseDisplay, ReturnsToTextModeAndPrintsAnEmptyLine) {
  PowerOn(MenuCard());
  HeadlessHost host;
  RunHeadless(host, [] {
    display.vbe_version = DetectVbe(&vbe_info);
    SetVideoMode(0x101 | 0x4000);
    CloseDisplay();
    return 0;
  });
  // The single newline is the entire output, as neither setting nor closing the mode prints
  // anything else.
  EXPECT_EQ(host.output(), "\n");
  EXPECT_EQ(host.mode_history(), (std::vector<std::string>{"640x480", "text"}));
  EXPECT_FALSE(CurrentAdapterPicture().graphics);
}

}  // namespace
