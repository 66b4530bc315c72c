/*
 * Brings the simulated machine and the viewer's records to a known start, and supplies the cards
 * and printed texts that the display tests compare against. A test hands a card to PowerOn and can
 * then check what the viewer lists or prints for it. Apart from the build's macros the texts are
 * spelled out here, so a changed message shows up as a difference. MenuCardInformation describes
 * MenuCard alone, and the two must change together.
 */
#include "tests/video/video_fixture.h"

#include "common/viewer_state.h"
#include "machine/adapter.h"
#include "machine/memory.h"
#include "machine/ports.h"
#include "video/display.h"

// The card goes in last, so that nothing its installation sets up is wiped by the resets before
// it.
void PowerOn(const VbeCard& card) {
  ResetViewerState();
  ResetDisplayState();
  ResetMemory();
  ResetPorts();
  InstallVbeCard(card);
}

VbeCard MenuCard() {
  VbeCard card;
  card.version = 0x200;
  card.oem_string = "Test SVGA";
  card.capabilities = 0;
  // VBE counts memory in blocks of 64 Kb: 32 x 64 = 2048 Kb, the figure in MenuCardInformation.
  card.memory_blocks = 32;
  card.linear_base = 0xF8000000;
  VbeCardMode vga;
  vga.number = 0x13;
  vga.attributes = kModeAttributeSupported | kModeAttributeColour | kModeAttributeGraphics;
  vga.width = 320;
  vga.height = 200;
  VbeCardMode one_page = LinearMode(0x101, 640, 480);
  // VBE reports the pages beyond the first, so 0 means one page and the 11 further down means
  // twelve.
  one_page.image_pages = 0;
  VbeCardMode text;
  text.number = 0x108;
  text.attributes = kModeAttributeSupported | kModeAttributeColour;
  text.width = 80;
  text.height = 60;
  VbeCardMode linear_only = LinearMode(0x120, 800, 600);
  linear_only.attributes |= kModeAttributeNoBanked;
  linear_only.image_pages = 11;
  VbeCardMode banked_only = LinearMode(0x121, 1024, 768);
  banked_only.attributes = (banked_only.attributes & ~kModeAttributeLinear) | kModeAttributeNotVga;
  VbeCardMode failing = LinearMode(0x122, 1280, 1024);
  failing.info_fails = true;
  VbeCardMode unsupported = LinearMode(0x123, 640, 400);
  // Size and depth stay valid, so only the cleared bit can rule this mode out.
  unsupported.attributes &= ~kModeAttributeSupported;
  // The order is not by number: 0x110 stands before 0x108.
  card.modes = {vga,     one_page,    LinearMode(0x110, 640, 480, 15),
                text,    linear_only, banked_only,
                failing, unsupported};
  return card;
}

VbeCard ManyModesCard(int count) {
  VbeCard card;
  card.oem_string = "Many";
  card.memory_blocks = 16;
  for (int i = 0; i < count; ++i) {
    // With a count of 3 the modes are 0x140 to 0x142, with widths 320, 328 and 336.
    card.modes.push_back(LinearMode(static_cast<std::uint16_t>(0x140 + i),
                                    static_cast<std::uint16_t>(320 + 8 * i), 200));
  }
  return card;
}

std::string Banner() {
  return std::string("Vantrel(MS-DOS 32 bit protected mode)\n") +
         "         Version 1.0 (Apr 27 1996)\n\n" + VANTREL_CREDITS_OWNER "\n" +
         "Ultima VII and Serpent Isle are trademarks of their respective owners.\n"
         "SuperVGA support by the VESA VBE 2.0 SuperVGA display kit.\n"
         "The latest version is published at " VANTREL_PUBLISHED_AT ".\n\n";
}

std::string AdviceText() {
  return std::string(
             "\nThis program requires a VESA VBE 2.0 or higher compatible SuperVGA \n"
             "for graphics higher than 320x200x256.\n"
             "Try installing the Universal VESA VBE for your video card, or contact your\n"
             "video card vendor and ask for a suitable TSR\n"
             "You may get the Universal VBE at ") +
         VANTREL_VBE_DOWNLOAD +
         " \n"
         "Even so, you may continue in Standard VGA mode.\n"
         "Move with arrow keys (num lock must be on) and ESC quits\n"
         "Press a key to continue with regular VGA mode.\n";
}

// The fixed figures follow from MenuCard: capabilities of 0 give the "No" for the DAC, and
// 0xF8000000 / 0x100000 = 3968 Mb.
std::string MenuCardInformation(bool extended_crtc) {
  return std::string("VBE OEM string: Test SVGA\n") +
         "VBE Version:    2.0 with 2048 Kb memory\n\n" +
         "Extended CRTC addressing:   " + (extended_crtc ? "Yes" : "No") + "\n" +
         "8 bit wide DAC support:     No\n" +
         "Linear framebuffer support: Yes (located at 3968 Mb)\n";
}
