// The built viewer, run as a user runs it: the path, a menu choice, some moves
// and ESC piped to its standard input, in a folder holding the fixture.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/built_viewer.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/run_fixture.h"

namespace {

using VantrelRun = BuiltViewer;

TEST_F(VantrelRun, AWholeRunWithItsInputPipedEndsWithStatus0AndLeavesOnlyTheLookupsCopy) {
  TempDir dir;
  const std::string pointer_record = WriteRunFixture(RunWorld());
  WriteFileBytes("$u7data$.tmp", "left by an earlier run");
  const auto game_before = FolderContents(kRunGamePath);
  const std::string database_before = ReadFileBytes("vantrel.tdb");

  const ProgramRun run = RunProgram({viewer}, std::string(kRunGamePath) + "\nv66284x\x1b");
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << run.out << run.err;

  const std::string& output = run.out;
  const std::string prompt =
      "\nVantrel:\n  (thanks to Harrowgate for map information)\nEnter the path where U7 or "
      "Serpent Isle is located (Example: C:\\U7 ):\n";
  EXPECT_EQ(output.substr(0, prompt.size()), prompt);
  EXPECT_NE(output.find("Choice: "), std::string::npos) << output;
  EXPECT_EQ(output.find("FATAL ERROR"), std::string::npos) << output;

  EXPECT_TRUE(FileExistsInAnyCase("$u7vdat$.tmp"));
  EXPECT_EQ(ReadFileBytes("$u7vdat$.tmp"), pointer_record);
  EXPECT_FALSE(FileExistsInAnyCase("$u7temp$.tmp"));
  EXPECT_FALSE(FileExistsInAnyCase("$u7data$.tmp"));
  EXPECT_EQ(FolderContents(kRunGamePath), game_before);
  EXPECT_EQ(ReadFileBytes("vantrel.tdb"), database_before);
}

}  // namespace
