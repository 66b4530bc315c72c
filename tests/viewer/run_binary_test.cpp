// The built viewer, run as a user runs it: the path, a menu choice, some moves
// and ESC piped to its standard input, in a folder holding the fixture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/viewer/run_fixture.h"

namespace {

TEST(VantrelRun, AWholeRunWithItsInputPipedEndsWithStatus0AndLeavesOnlyTheLookupsCopy) {
  const char* build = std::getenv("VANTREL_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "VANTREL_BUILD_DIR is not set";
  const std::string program = std::string(build) + "/platform/desktop/vantrel";
  if (!std::filesystem::exists(program))
    GTEST_SKIP() << "the desktop program is not built";

  TempDir dir;
  const std::string pointer_record = WriteRunFixture(RunWorld());
  WriteFileBytes("$u7data$.tmp", "left by an earlier run");
  const auto game_before = FolderContents(kRunGamePath);
  const std::string database_before = ReadFileBytes("vantrel.tdb");
  WriteFileBytes("input.txt", std::string(kRunGamePath) + "\nv66284x\x1b");

  const std::string command = "'" + program + "' < input.txt > output.txt 2> errors.txt";
  const int result = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(result));
  EXPECT_EQ(WEXITSTATUS(result), 0) << ReadFileBytes("output.txt") << ReadFileBytes("errors.txt");

  const std::string output = ReadFileBytes("output.txt");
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
