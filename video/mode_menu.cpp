/*
 * Prints the adapter's details and runs a text-mode menu until a usable video mode is set or the
 * user quits. ShowVbeInfo reads vbe_info and display, which must be filled beforehand, and hands
 * the mode list to ChooseVideoMode. Each pass there rebuilds a table of mode requests through
 * PrintModeLine, and ReadModeChoice turns a key into an index into that table. A refused choice
 * leaves its reason in menu_notice, which the next pass prints.
 */
#include "video/mode_menu.h"

#include <cstdio>

#include "common/viewer_state.h"
#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/vbe_bios.h"
#include "video/display_kit.h"

#ifndef VANTREL_CREDITS_OWNER
#define VANTREL_CREDITS_OWNER "Vantrel is free software by the Vantrel developers."
#endif
#ifndef VANTREL_PUBLISHED_AT
#define VANTREL_PUBLISHED_AT "the Vantrel project's source repository"
#endif

namespace {

constexpr int kEsc = 27;

const char kCredits[] = VANTREL_CREDITS_OWNER
    "\n"
    "Ultima VII and Serpent Isle are trademarks of their respective owners.\n"
    "SuperVGA support by the VESA VBE 2.0 SuperVGA display kit.\n"
    "The latest version is published at " VANTREL_PUBLISHED_AT ".";

// Why the last choice was not taken, shown once with the next menu.
char menu_notice[128];

}  // namespace

void ResetModeMenu() {
  menu_notice[0] = '\0';
}

// With at most 20 table entries the last one, 19, gets 'J', so no entry collides with the fixed
// choices V and Q. ReadModeChoice does the reverse conversion.
char MenuLetter(int entry) {
  return static_cast<char>(entry < 10 ? '0' + entry : 'A' + (entry - 10));
}

void ShowBanner() {
  ConsolePrint("Vantrel(");
  ConsolePrint("MS-DOS 32 bit protected mode)\n");
  ConsolePrint("         Version %s.%s (%s)\n\n", "1", "0", "Apr 27 1996");
  ConsolePrint("%s\n", kCredits);
  ConsolePrint("\n");
}

void ClearTextScreen() {
  VideoRegisters scroll;
  scroll.ax = 0x0600 | 50;  // scroll up by 50 lines
  scroll.bx = 0x0700;       // light grey on black
  scroll.cx = 0x0000;       // row 0, column 0
  scroll.dx = (50 << 8) | 80;
  VideoBiosInterrupt(&scroll);
  VideoRegisters cursor;
  cursor.ax = 0x0200;
  cursor.bx = 0x0000;  // page 0
  cursor.dx = 0x0000;  // row 0, column 0
  VideoBiosInterrupt(&cursor);
}

void ShowVbeInfo() {
  ClearTextScreen();
  ShowBanner();
  ConsolePrint("VBE OEM string: %s\n", vbe_info.oem_string);
  // The major version is in the high byte and the minor in the low byte: 0x0200 prints as 2.0.
  ConsolePrint("VBE Version:    %d.%d with %d Kb memory\n", vbe_info.version >> 8,
               vbe_info.version & 0xFF, static_cast<int>(vbe_info.memory_kb));
  ConsolePrint("\n");
  ConsolePrint("Extended CRTC addressing:   %s\n", display.extended_crtc != 0 ? "Yes" : "No");
  ConsolePrint("8 bit wide DAC support:     %s\n", display.wide_dac != 0 ? "Yes" : "No");
  ConsolePrint("Linear framebuffer support: ");
  if (vbe_info.linear_base != 0) {
    // Shifting by 20 turns a byte address into megabytes: 0xE0000000 prints as 3584.
    ConsolePrint("Yes (located at %d Mb)\n", static_cast<int>(vbe_info.linear_base >> 20));
  } else {
    ConsolePrint("No\n");
  }
  ChooseVideoMode(vbe_info.mode_list);
}

void ChooseVideoMode(const std::uint16_t* mode_list) {
  for (;;) {
    ClearTextScreen();
    ShowBanner();
    if (menu_notice[0] != '\0') {
      ConsolePrint("%s\n\n", menu_notice);
      menu_notice[0] = '\0';
    }
    ConsolePrint("Which video mode to use?:\n\n");
    std::int32_t table[kChoiceTableEntries];
    int count = 0;
    for (const std::uint16_t* mode = mode_list; *mode != kModeListEnd; ++mode) {
      // Stops before a line is printed for which the table has no room.
      if (count == kChoiceTableEntries)
        break;
      ModeInfo info;
      // GetModeInfo comes first, so the fields of info are examined only after it has succeeded.
      if (!GetModeInfo(*mode, &info) || info.bits_per_pixel != 8 || info.x_resolution == 0) {
        continue;
      }
      // The count is both the table index and the source of the letter, so skipped modes leave no
      // gaps in the lettering.
      count = PrintModeLine(MenuLetter(count), table, count, info, *mode);
    }
    if (ReadModeChoice(table, count))
      return;
  }
}

int PrintModeLine(char letter, std::int32_t* table, int count, const ModeInfo& info,
                  std::uint16_t mode) {
  ConsolePrint("    [%c] - %4d x %4d %d bit (%2d page", letter, info.x_resolution,
               info.y_resolution, info.bits_per_pixel, info.image_pages + 1);
  const bool linear = (info.attributes & kModeAttributeLinear) != 0;
  if (!linear) {
    ConsolePrint(", Banked Only");
  } else if ((info.attributes & kModeAttributeNoBanked) != 0) {
    ConsolePrint(", Linear Only");
  } else {
    ConsolePrint(", Banked+Linear");
  }
  ConsolePrint((info.attributes & kModeAttributeNotVga) != 0 ? ", NonVGA)\n" : ")\n");
  // The linear flag travels with the mode number, so SetVideoMode can take the entry as it is:
  // mode 0x101 with a linear buffer is stored as 0x4101.
  table[count] = mode | (linear ? kLinearRequest : 0);
  return count + 1;
}

bool ReadModeChoice(const std::int32_t* table, int count) {
  ConsolePrint("    [V] - Standard VGA (320x200x256)  Linear Only\n");
  ConsolePrint("    [Q] - Quit\n\nNote: You MUST choose a mode that is Linear\n");
  ConsolePrint("Choice: ");
  ConsoleFlush();
  int key = ConsoleReadKey();
  if (key == 0) {
    // An extended key: its scan code follows and must not be taken for a letter.
    ConsoleReadKey();
    return false;
  }
  if (key >= 'A' && key <= 'Z')
    key += 'a' - 'A';
  if (key == 'q' || key == kEsc) {
    // Text mode is set before the message is printed.
    SetAdapterMode(3);
    ConsolePuts("Program quit by not selecting a video mode.");
    ConsoleFlush();
    ExitProgram(-1);
  }
  // This path bypasses SetVideoMode, so the largest coordinates are set here by hand. BIOS mode 19
  // (13h) is 320 x 200 in 256 colours.
  if (key == 'v') {
    viewer.max_x = 319;
    viewer.max_y = 199;
    SetAdapterMode(19);
    display.use_frame_buffer = 0;
    return true;
  }
  // 87 is 'a' - 10, so 'a' gives 10 and 'j' gives 19, while '0' to '9' give 0 to 9.
  const int number = key < 'a' ? key - '0' : key - 87;
  if (number < 0 || number >= count)
    return false;
  const char letter = MenuLetter(number);
  // A refused mode leaves the display unchanged, so the menu can be drawn again without restoring
  // text mode.
  if (!SetVideoMode(table[number])) {
    std::snprintf(menu_notice, sizeof menu_notice,
                  "The adapter could not set mode [%c]; choose another mode.", letter);
    return false;
  }
  // Each frame is written whole: a mode that got only the banked window
  // cannot show one.
  const std::uint32_t frame_bytes = static_cast<std::uint32_t>(display.bytes_per_line) *
                                        static_cast<std::uint32_t>(viewer.max_y) +
                                    static_cast<std::uint32_t>(viewer.max_x + 1);
  if (display.frame_buffer == nullptr || display.frame_buffer_bytes < frame_bytes) {
    // The graphics mode is already set here, and the menu needs a text screen for its next pass.
    RestoreTextMode();
    std::snprintf(menu_notice, sizeof menu_notice,
                  "Mode [%c] offers no linear frame buffer here; choose a Linear mode.", letter);
    return false;
  }
  return true;
}
