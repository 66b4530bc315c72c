/*
 * Checks how a run ends when it cannot go on: the exit status, the exact message, the switch back
 * to text mode and the fate of the temporary files. Each failure is provoked inside RunHeadless,
 * which turns the end of the program into a status the test can read. FatalError is expected to
 * end with -1 and to delete temporary files, OutOfMemory to end with 1 and to leave them.
 */
#include "common/fatal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/adapter.h"
#include "tests/support/game_fixture.h"
#include "tests/viewer/viewer_test.h"
#include "viewer/chunks.h"
#include "viewer/ground_shapes.h"

using world::GameWorld;
using world::TileWord;

namespace {

class FatalTest : public ViewerTest {
 protected:
  // Runs program with the display in a graphics mode, as at the time a run
  // reads the game's files; answers the exit status.
  int RunInGraphicsMode(const std::function<void()>& program) {
    // The 0 is reached only if program returns, so a failure that did not end the run would show
    // as status 0 instead of -1 or 1.
    return RunHeadless(host, [&] {
      SetAdapterMode(19);
      program();
      return 0;
    });
  }
  // Everything was printed after the last switch, and that switch went to text.
  void ExpectPrintedInTextMode(const std::string& what) {
    // Stops this helper before back() is called on an empty history.
    ASSERT_FALSE(host.mode_history().empty()) << what;
    EXPECT_EQ(host.mode_history().back(), "text") << what;
    // A count of 0 proves order as well as mode: a message printed before the switch to text would
    // already have been counted here.
    EXPECT_EQ(host.output_at_mode_change.back(), 0u) << what << ": printed before text mode";
  }
};

TEST_F(FatalTest, MissingGameFilesEndTheRunWithTheirCodeInTextMode) {
  GameWorld world;
  SetShapeFrames(&world, 0, {DistinctFrame(0)});
  AddChunkPattern(&world, FilledPattern(TileWord(0, 0)));
  // Names the game, but with the suffix it does not fit a file name: never cut.
  std::string long_path = "game";
  while (long_path.size() < 240)
    long_path += "/.";
  struct Case {
    const char* name;
    const char* game_path;
    std::vector<const char*> removed;  // under game/STATIC
    // Chooses the loader under test, because shapes and chunks come from different files and fail
    // with different codes.
    bool shapes;                       // load a shape; else compose a chunk
    const char* output;
  };
  // With both U7MAP and U7CHUNKS gone the expected code is 111, not 112, which fixes that a
  // missing map is reported first.
  const Case cases[] = {
      {"no shape file",
       "game",
       {"SHAPES.VGA"},
       true,
       "FATAL ERROR (Corrupted Database)\nFile Error: 142, No shapes.vga file!\n"},
      {"wrong game path",
       "nowhere",
       {},
       true,
       "FATAL ERROR (Corrupted Database)\nFile Error: 142, No shapes.vga file!\n"},
      {"empty game path: the root of the drive",
       "",
       {},
       true,
       "FATAL ERROR (Corrupted Database)\nFile Error: 142, No shapes.vga file!\n"},
      {"no map file",
       "game",
       {"U7MAP"},
       false,
       "FATAL ERROR (Corrupted Database)\nFile Error: 111, Map read error\n"},
      {"no map file and no chunk file",
       "game",
       {"U7MAP", "U7CHUNKS"},
       false,
       "FATAL ERROR (Corrupted Database)\nFile Error: 111, Map read error\n"},
      {"no chunk file",
       "game",
       {"U7CHUNKS"},
       false,
       "FATAL ERROR (Corrupted Database)\nFile Error: 112, Chunk read error\n"},
  };
  for (const Case& c : cases) {
    // The game is written again for each case, since the case before may have deleted some of its
    // files.
    ASSERT_TRUE(WriteGame("game", world));
    for (const char* name : c.removed)
      std::filesystem::remove(std::string("game/STATIC/") + name);
    SetGamePath(c.game_path);
    host.ClearOutput();
    // Allocated outside the run, so that it can still be freed after ComposeChunk has ended the
    // run without returning.
    Bitmap* chunk = NewBitmap(128, 128);
    const int status = RunInGraphicsMode([&] {
      if (c.shapes) {
        LoadGroundShape(0);
      } else {
        ComposeChunk(0, 0, 0, 0, chunk);
      }
    });
    FreeBitmap(chunk);
    EXPECT_EQ(status, -1) << c.name;
    EXPECT_EQ(host.output(), c.output) << c.name;
    ExpectPrintedInTextMode(c.name);
  }
}

TEST_F(FatalTest, FatalErrorDeletesTheTemporaryFilesWhateverTheirCase) {
  WriteFileBytes("$U7TEMP$.TMP", "extracted");
  WriteFileBytes("$u7data$.tmp", "data");
  // Differs from the two names above only in its middle part, and must survive: the deletion goes
  // by name, not by everything that looks temporary.
  WriteFileBytes("$u7vdat$.tmp", "kept");
  EXPECT_EQ(RunInGraphicsMode([] { FatalError(2, "Not a Torvik VL Database file"); }), -1);
  EXPECT_EQ(host.output(),
            "FATAL ERROR (Corrupted Database)\nFile Error: 2, Not a Torvik VL Database file\n");
  EXPECT_FALSE(FileExists("$U7TEMP$.TMP"));
  EXPECT_FALSE(FileExists("$u7data$.tmp"));
  EXPECT_TRUE(FileExists("$u7vdat$.tmp"));

  // Before any video mode, and with no temporary files: the same heading.
  host.ClearOutput();
  // The lambda has no return statement because FatalError does not come back, so its int result
  // has to be spelled out.
  EXPECT_EQ(RunHeadless(host, []() -> int { FatalError(1, "Database does not exist..."); }), -1);
  EXPECT_EQ(host.output(),
            "FATAL ERROR (Corrupted Database)\nFile Error: 1, Database does not exist...\n");
}

// Unlike FatalError, this way out prints no "FATAL ERROR" heading and does no tidying of files.
TEST_F(FatalTest, OutOfMemoryEndsWithStatusOneAndKeepsTheTemporaryFiles) {
  WriteFileBytes("$u7temp$.tmp", "extracted");
  EXPECT_EQ(RunInGraphicsMode([] { OutOfMemory("Shapes"); }), 1);
  EXPECT_EQ(host.output(), "memory allocation error\nInvolving: Shapes\n");
  ExpectPrintedInTextMode("OutOfMemory");
  EXPECT_TRUE(FileExists("$u7temp$.tmp"));
}

}  // namespace
