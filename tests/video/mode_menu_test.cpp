/*
 * Drives the mode menu through InitDisplay with queued keys and checks the text it prints and the
 * mode it leaves set. A key can pick an entry, standard VGA or quit; anything else, or a mode that
 * cannot show a frame, brings the menu back and reads the next key. A queue therefore has to end
 * with a key that settles the choice. The outcome is read from the run's status, the adapter's
 * status and the globals viewer and display, and PowerOn starts every case afresh.
 */
#include "video/mode_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/viewer_state.h"
#include "hosts/headless_host.h"
#include "machine/adapter.h"
#include "tests/video/video_fixture.h"
#include "video/display_init.h"

namespace {

// Entries are numbered by their place in the menu, not by mode number. DetectVbe also keeps 0x110
// for this card, but the menu leaves it out because it is not an eight-bit mode.
const char kMenuCardLines[] =
    "    [0] -  640 x  480 8 bit ( 1 page, Banked+Linear)\n"
    "    [1] -  800 x  600 8 bit (12 page, Linear Only)\n"
    "    [2] - 1024 x  768 8 bit ( 2 page, Banked Only, NonVGA)\n";

// Follows the entries however many there are, even none.
const char kMenuEnd[] =
    "    [V] - Standard VGA (320x200x256)  Linear Only\n"
    "    [Q] - Quit\n\nNote: You MUST choose a mode that is Linear\n"
    "Choice: ";

std::string Menu(const std::string& lines) {
  return Banner() + "Which video mode to use?:\n\n" + lines + kMenuEnd;
}

// Counts how often the menu or a notice was printed.
int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The 0 is returned only if InitDisplay comes back, so a status of -1 means that the user's quit
// ended the run from inside it.
int RunInitDisplay(HeadlessHost& host) {
  return RunHeadless(host, [] {
    InitDisplay();
    return 0;
  });
}

TEST(ModeMenu, ShowsTheInformationBlockAndOneLinePerEightBitModeThenQuits) {
  PowerOn(MenuCard());
  HeadlessHost host;
  host.AddKey('q');
  EXPECT_EQ(RunInitDisplay(host), -1);
  // The whole output is compared: the banner and information block first, then the menu with a
  // banner of its own, then the farewell line.
  EXPECT_EQ(host.output(), Banner() + MenuCardInformation(true) + Menu(kMenuCardLines) +
                               "Program quit by not selecting a video mode.\n");
  EXPECT_EQ(host.text_screen_clears(), 2) << "the information block, then the menu";
  // Mode 3 is the standard 80-column colour text mode, so quitting does not leave the probe's
  // graphics mode on.
  EXPECT_EQ(CurrentAdapterStatus().mode, 3);
}

TEST(ModeMenu, QAndEscQuitInEitherCase) {
  // The braces turn the characters into int, as a list mixing char and int would not give the loop
  // one element type.
  for (int key : {int{'q'}, int{'Q'}, 27}) {
    PowerOn(MenuCard());
    HeadlessHost host;
    host.AddKey(key);
    EXPECT_EQ(RunInitDisplay(host), -1) << "key " << key;
    const std::string tail = "Choice: Program quit by not selecting a video mode.\n";
    // Compares the end of the output only, so that nothing is printed after the farewell line and
    // the menu is not shown again.
    EXPECT_EQ(host.output().substr(host.output().size() - tail.size()), tail) << "key " << key;
    EXPECT_TRUE(host.KeysUsedUp());
  }
}

TEST(ModeMenu, VChoosesStandardVgaInEitherCase) {
  for (int key : {'v', 'V'}) {
    PowerOn(MenuCard());
    HeadlessHost host;
    host.AddKey(key);
    EXPECT_EQ(RunInitDisplay(host), 0);
    EXPECT_EQ(viewer.max_x, 319);
    EXPECT_EQ(viewer.max_y, 199);
    EXPECT_EQ(display.use_frame_buffer, 0);
    EXPECT_EQ(CurrentAdapterStatus().mode, 0x13);
  }
}

// Entry 2 has no linear access, so asking for it with the linear bit would be refused; the virtual
// buffer still gives it a usable frame_buffer.
TEST(ModeMenu, AModeIsRequestedWithTheLinearFrameBufferExactlyWhenItHasOne) {
  struct Case {
    int key;
    int mode;
    bool linear;
    int max_x, max_y;
  };
  const Case cases[] = {
      {'0', 0x101, true, 639, 479},    // banked + linear
      {'1', 0x120, true, 799, 599},    // linear only
      {'2', 0x121, false, 1023, 767},  // banked only: a virtual linear frame buffer
  };
  for (const Case& c : cases) {
    PowerOn(MenuCard());
    HeadlessHost host;
    host.AddKey(c.key);
    EXPECT_EQ(RunInitDisplay(host), 0) << "key " << static_cast<char>(c.key);
    const AdapterStatus status = CurrentAdapterStatus();
    EXPECT_EQ(status.mode, c.mode) << "key " << static_cast<char>(c.key);
    EXPECT_EQ(status.linear, c.linear) << "key " << static_cast<char>(c.key);
    EXPECT_EQ(viewer.max_x, c.max_x);
    EXPECT_EQ(viewer.max_y, c.max_y);
    EXPECT_EQ(display.use_frame_buffer, 1);
    EXPECT_NE(display.frame_buffer, nullptr);
  }
}

TEST(ModeMenu, KeysNameEntriesByTheirCodeAndOthersShowTheMenuAgain) {
  struct Case {
    std::string keys;  // the last one sets a mode
    int entry;         // of ManyModesCard
    // One more than the number of keys refused: "zZ\r 1" has four that name nothing before the 1,
    // so the menu shows five times.
    int menus;         // showings of the menu
  };
  // A digit's value is its code less that of '0', and this goes on past '9': ':' is 58 - 48 = 10
  // and '?' is 63 - 48 = 15. Letters count from 10 in either case, so 'A' is 10 although its code
  // would give 17. The explicit length 3 keeps the leading zero byte in the string. Its 'H' must
  // be swallowed with the zero; read alone it would be entry 17 and set a mode.
  const Case cases[] = {
      {"9", 9, 1},
      {"a", 10, 1},
      {"A", 10, 1},
      {":", 10, 1},  // the codes between '9' and 'a' count on from 10
      {"?", 15, 1},
      {"j", 19, 1},
      {"J", 19, 1},
      {"k5", 5, 2},                    // 20 is past the last entry
      {"/3", 3, 2},                    // below '0'
      {std::string("\0H2", 3), 2, 2},  // an extended key (0, 'H') names nothing
      {"zZ\r 1", 1, 5},
  };
  for (const Case& c : cases) {
    // Two modes more than the menu lists, so that 'k', value 20, is refused by the limit of the
    // menu and not by the end of the card's list.
    PowerOn(ManyModesCard(22));
    HeadlessHost host;
    host.AddKeys(c.keys);
    EXPECT_EQ(RunInitDisplay(host), 0) << "keys " << c.keys;
    EXPECT_EQ(CurrentAdapterStatus().mode, 0x140 + c.entry) << "keys " << c.keys;
    // Each mode is 8 pixels wider than the one before, so the width confirms the entry: entry 10
    // is 400 wide and max_x is 399.
    EXPECT_EQ(viewer.max_x, 320 + 8 * c.entry - 1) << "keys " << c.keys;
    EXPECT_EQ(CountOf(host.output(), "Which video mode to use?"), c.menus) << "keys " << c.keys;
    EXPECT_TRUE(host.KeysUsedUp()) << "keys " << c.keys;
  }
}

TEST(ModeMenu, ListsTheFirstTwentyModesWithLettersUpToJ) {
  PowerOn(ManyModesCard(22));
  HeadlessHost host;
  host.AddKey('q');
  RunInitDisplay(host);
  const std::string& out = host.output();
  EXPECT_NE(out.find("    [9] -  392 x  200 8 bit"), std::string::npos);
  EXPECT_NE(out.find("    [A] -  400 x  200 8 bit"), std::string::npos);
  EXPECT_NE(out.find("    [J] -  472 x  200 8 bit"), std::string::npos);
  // Entry 20 would be [K] with a width of 320 + 160 = 480. Checking the width as well catches the
  // mode being listed under another label.
  EXPECT_EQ(out.find("    [K]"), std::string::npos);
  EXPECT_EQ(out.find(" 480 x  200"), std::string::npos);
}

TEST(ModeMenu, AnEmptyModeListOffersOnlyStandardVgaAndQuit) {
  VbeCard card = MenuCard();
  card.modes.clear();
  // With no modes and no linear base, the information block has to answer No for linear support.
  card.linear_base = 0;
  PowerOn(card);
  HeadlessHost host;
  host.AddKey('q');
  EXPECT_EQ(RunInitDisplay(host), -1);
  // The complaint comes before the first banner, and start-up goes on to the menu instead of
  // ending.
  const std::string expected_start = "Could not find valid video mode!!!\n" + Banner();
  EXPECT_EQ(host.output().substr(0, expected_start.size()), expected_start);
  EXPECT_NE(host.output().find("Extended CRTC addressing:   No\n"), std::string::npos)
      << "the display-start probe ran in text mode";
  EXPECT_NE(host.output().find("Linear framebuffer support: No\n"), std::string::npos);
  EXPECT_NE(host.output().find(Menu("")), std::string::npos);
  EXPECT_EQ(host.mode_history(), (std::vector<std::string>{"text", "text"}))
      << "the probe with -1 sets no mode: only the return to text mode and the quit";
}

TEST(ModeMenu, AModeThatCannotShowAFrameBringsTheMenuBackWithTheReason) {
  struct Case {
    const char* name;
    VbeCard card;
    const char* notice;
  };
  VbeCard refusing = MenuCard();
  refusing.modes[1].refused = true;  // 0x101, entry 0
  VbeCard no_interface = MenuCard();
  // SetVideoMode still succeeds for entry 2 on this card but gives only the 65536-byte window, too
  // small for its frame, so the menu has to turn the mode down afterwards.
  no_interface.protected_mode_interface = false;
  const Case cases[] = {
      {"refused", refusing, "The adapter could not set mode [0]; choose another mode.\n\n"},
      {"banked window only", no_interface,
       "Mode [2] offers no linear frame buffer here; choose a Linear mode.\n\n"},
  };
  for (const Case& c : cases) {
    PowerOn(c.card);
    HeadlessHost host;
    // The first key picks the failing entry and the v then ends the menu; without it the queue
    // would run dry.
    host.AddKeys(std::string(c.name) == "refused" ? "0v" : "2v");
    EXPECT_EQ(RunInitDisplay(host), 0) << c.name;
    // The reason has to stand between the banner and the question, as part of the menu shown
    // again.
    const std::string again = Banner() + c.notice + "Which video mode to use?:";
    EXPECT_NE(host.output().find(again), std::string::npos) << c.name;
    EXPECT_EQ(CountOf(host.output(), c.notice), 1) << c.name;
    EXPECT_EQ(CurrentAdapterStatus().mode, 0x13) << c.name;
  }
}

}  // namespace
