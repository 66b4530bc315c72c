// Whole runs of the viewer in process, from the prompt to the exit: what is
// printed, the status, the modes gone through, the frames, and the files left.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "machine/adapter.h"
#include "platform/vga_palette.h"
#include "tests/video/video_fixture.h"
#include "tests/viewer/run_fixture_base.h"

namespace {

// Expected right after the prompt in the runs that reach 320x200; the VBE run expects Banner(),
// the card's details and a menu in that place.
const std::string kAdvice = AdviceText();

// The heading is the same for each code, so only the second line tells failures apart:
// FatalText(111, "Map read error") ends in "File Error: 111, Map read error" and a newline.
std::string FatalText(int code, const std::string& message) {
  return "FATAL ERROR (Corrupted Database)\nFile Error: " + std::to_string(code) + ", " + message +
         "\n";
}

// The names in the current folder, folders with a slash.
std::set<std::string> CurrentFolderNames() {
  // A set, because the directory iterator gives names in no particular order and the tests compare
  // the whole listing. The walk is not recursive: a folder counts as one name.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
  }
  return names;
}

using WholeRun = WholeRunTest;

TEST_F(WholeRun, FromThePromptToEscInStandardVgaLeavingOnlyTheLookupsCopy) {
  // Put there beforehand, so that its absence at the end shows it was deleted and not merely never
  // created.
  WriteFileBytes("$u7data$.tmp", "left by an earlier run");
  // Both snapshots are taken before the run and compared after it, to show that the run changes
  // neither the game folder nor the database.
  const auto game_before = FolderContents(kRunGamePath);
  const std::string database_before = ReadFileBytes("vantrel.tdb");

  StartScript(host);
  // The pauses add up to 1 + 1 + 2 = 4, the frame count expected below, and each key falls between
  // two of them, so a frame is shown before and after each move.
  host.AddPause(1);
  host.AddKeys("6");
  host.AddPause(1);
  host.AddKeys("2");
  host.AddPause(2);
  EXPECT_EQ(Run(host), 0);

  EXPECT_EQ(host.output(), kRunPrompt + kAdvice + "\n");
  EXPECT_EQ(host.mode_history(), (std::vector<std::string>{"320x200", "text"}));
  EXPECT_EQ(host.frame_count(), 4);
  // Key 6 moves the view one step in x and key 2 one step in y, so the redraws are replayed in
  // that order. No mouse movement is scripted, and the pointer is expected at (159, 99), just
  // short of the middle of 320 by 200.
  ExpectedView view(world, 320, 200);
  view.Redraw(0, 0);
  view.Redraw(1, 0);
  view.Redraw(1, 1);
  EXPECT_TRUE(PicturesMatch(host.last_frame().pixels.data(), view.Frame(159, 99), 320, 200,
                            "run-last-frame"));

  // The whole listing is compared, so a stray file fails the test as surely as a missing one.
  EXPECT_EQ(CurrentFolderNames(),
            (std::set<std::string>{"vantrel.tdb", "$u7vdat$.tmp", std::string(kRunGamePath) + "/"}))
      << "\"$u7temp$.tmp\" and \"$u7data$.tmp\" are deleted";
  EXPECT_EQ(ReadFileBytes("$u7vdat$.tmp"), pointer_record)
      << "the lookup's copy holds the last record it took, the pointer image";
  EXPECT_EQ(FolderContents(kRunGamePath), game_before);
  EXPECT_EQ(ReadFileBytes("vantrel.tdb"), database_before);
}

TEST_F(WholeRun, AVbeModeChosenInTheMenuShowsTheMapOnTheWholeScreen) {
  VbeCard card;
  card.oem_string = "Run card";
  VbeCardMode mode = LinearMode(0x101, 640, 480);
  // The menu shows one more than this number: 3 image pages here become "4 page" in the expected
  // text.
  mode.image_pages = 3;
  card.modes = {mode};
  // The card has to be in place before Run, which builds its menu from it. The path and the menu
  // key are then scripted by hand.
  ResetSystemForTest(card);
  host.AddLine(kRunGamePath);
  host.AddKey('0');
  // The horizontal movement counts double: 1260 puts the pointer at x 630, while 476 is taken as
  // it is. That leaves 10 columns to its right and 4 rows below it.
  host.AddMouseMove(2 * 630, 476);
  host.AddPause(1);
  EXPECT_EQ(Run(host), 0);

  const std::string menu = Banner() + "Which video mode to use?:\n\n" +
                           "    [0] -  640 x  480 8 bit ( 4 page, Banked+Linear)\n" +
                           "    [V] - Standard VGA (320x200x256)  Linear Only\n" +
                           "    [Q] - Quit\n\nNote: You MUST choose a mode that is Linear\n" +
                           "Choice: ";
  EXPECT_EQ(host.output(), kRunPrompt + Banner() +
                               "VBE OEM string: Run card\n"
                               "VBE Version:    2.0 with 4096 Kb memory\n\n"
                               "Extended CRTC addressing:   Yes\n"
                               "8 bit wide DAC support:     No\n"
                               "Linear framebuffer support: Yes (located at 3584 Mb)\n" +
                               menu + "\n");
  // The chosen mode is entered twice with text mode in between, so a run that set it once and
  // stayed there would fail here.
  EXPECT_EQ(host.mode_history(), (std::vector<std::string>{"640x480", "text", "640x480", "text"}));
  ASSERT_EQ(host.frame_count(), 1);
  const HeadlessFrame& frame = host.last_frame();
  // The size is asserted first because the comparison below reads 640 by 480 pixels from the
  // frame.
  ASSERT_EQ(frame.width_px, 640);
  ASSERT_EQ(frame.height_px, 480);
  ExpectedView view(world, 640, 480);
  view.Redraw(0, 0);
  EXPECT_TRUE(PicturesMatch(frame.pixels.data(), view.Frame(630, 476), 640, 480, "vbe-frame"));
  EXPECT_EQ(frame.dac[255 * 3], 63) << "register 255 keeps the mode's white";
  EXPECT_EQ(frame.dac[255 * 3 + 1], 63);
  EXPECT_EQ(frame.dac[255 * 3 + 2], 63);
}

TEST_F(WholeRun, ALooseU7palIsUsedInsteadOfTheRecord) {
  base::Palette loose = RunPalette();
  // Swapping red and blue makes the loose palette differ from the record's, so the registers show
  // which of the two was loaded.
  for (int i = 0; i < 256; ++i)
    std::swap(loose[3 * i], loose[3 * i + 2]);
  WriteFileBytes("u7pal.pal", PaletteFileBytes(loose));
  StartScript(host);
  host.AddPause(1);
  ASSERT_EQ(Run(host), 0) << host.output();
  ASSERT_EQ(host.frame_count(), 1);
  const auto& dac = host.last_frame().dac;
  // Registers 0 to 254, 255 * 3 = 765 bytes, come from the loose file; the last three bytes stay
  // the mode's default.
  EXPECT_TRUE(std::equal(loose.begin(), loose.begin() + 255 * 3, dac.begin()));
  EXPECT_TRUE(
      std::equal(kVgaDefaultPalette + 255 * 3, kVgaDefaultPalette + 768, dac.begin() + 255 * 3));
  EXPECT_EQ(ReadFileBytes("u7pal.pal"), PaletteFileBytes(loose));
}

TEST_F(WholeRun, EachFailureOfTheStartEndsInTextModeWithItsMessageAndStatus) {
  struct Case {
    const char* name;
    // In order: the palette, the pointer image and the transparency table. The cases that set one
    // to false leave that record out.
    RunRecords records;
    // Run after the fixture is written and before the viewer starts, with the case's own folder as
    // the current one.
    std::function<void()> damage;
    std::string message;
    int status;
    bool after_graphics;      // the failure comes once the video mode is set
    bool temporaries_delete;  // FatalError deletes the two temporary files
  };
  const auto nothing = [] {};
  const auto remove_game_file = [](const char* name) {
    // The pointer is captured by value, as the parameter is gone when the returned function runs;
    // the literal it points to lives on.
    return [name] { std::filesystem::remove(std::string(kRunGamePath) + "/STATIC/" + name); };
  };
  // The FatalText cases go with status -1 and with the deletion of the temporaries. The three
  // others end with status 1 and leave the stale file where it was.
  const Case cases[] = {
      {"no database",
       {},
       [] { std::filesystem::remove("vantrel.tdb"); },
       FatalText(1, "Database does not exist..."),
       -1,
       false,
       true},
      {"a foreign database",
       {},
       [] { WriteFileBytes("vantrel.tdb", "PKZIP\x03\x04 not a database"); },
       FatalText(2, "Not a Torvik VL Database file"),
       -1,
       false,
       true},
      {"no palette",
       {false, true, true},
       nothing,
       "\nCould never find color info.\n",
       1,
       true,
       false},
      {"no pointer image",
       {true, false, true},
       nothing,
       "memory allocation error\nInvolving: Data\n",
       1,
       true,
       false},
      {"a pointer image that is no PCX",
       {true, false, true},
       [] { WriteFileBytes("mp.pcx", "GIF89a"); },
       "memory allocation error\nInvolving: Data\n",
       1,
       true,
       false},
      {"no transparency table",
       {true, true, false},
       nothing,
       FatalText(124, "No palettes"),
       -1,
       true,
       true},
      {"no shapes file",
       {},
       remove_game_file("SHAPES.VGA"),
       FatalText(142, "No shapes.vga file!"),
       -1,
       true,
       true},
      {"no map file",
       {},
       remove_game_file("U7MAP"),
       FatalText(111, "Map read error"),
       -1,
       true,
       true},
      {"no chunk file",
       {},
       remove_game_file("U7CHUNKS"),
       FatalText(112, "Chunk read error"),
       -1,
       true,
       true},
  };
  for (const Case& c : cases) {
    // A folder for each case, so that nothing one case removed or overwrote reaches the next.
    TempDir case_dir;
    WriteRunFixture(world, c.records);
    c.damage();
    WriteFileBytes("$u7data$.tmp", "left by an earlier run");
    ResetSystemForTest(NoVbeCard());
    // The host gathers output and modes, so each case needs a new one.
    ModeNotingHost run_host;
    StartScript(run_host);
    run_host.AddPause(1);
    EXPECT_EQ(Run(run_host), c.status) << c.name;
    const std::string& output = run_host.output();
    EXPECT_EQ(output, kRunPrompt + (c.after_graphics ? kAdvice : "") + c.message) << c.name;
    EXPECT_EQ(run_host.frame_count(), 0) << c.name;

    const std::vector<std::string>& modes = run_host.mode_history();
    // Asserted, because back() on an empty vector is undefined.
    ASSERT_FALSE(modes.empty()) << c.name;
    EXPECT_EQ(modes.back(), "text") << c.name;
    EXPECT_EQ(std::count(modes.begin(), modes.end(), "320x200"), c.after_graphics ? 1 : 0)
        << c.name;
    // The output ends with the message, so the message starts at the output's size less its own.
    // With 100 characters and a message of 20, the last mode change must have come when at most 80
    // were printed.
    EXPECT_LE(run_host.output_at_mode_change.back(), output.size() - c.message.size())
        << c.name << ": the message is printed after the return to text mode";
    // The stale file tells the two ways out apart: it is gone after a fatal error and still there
    // after the others.
    EXPECT_EQ(FileExistsInAnyCase("$u7data$.tmp"), !c.temporaries_delete) << c.name;
    EXPECT_FALSE(FileExistsInAnyCase("$u7temp$.tmp")) << c.name;
  }
}

}  // namespace
