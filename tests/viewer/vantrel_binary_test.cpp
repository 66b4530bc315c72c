// The built viewer, run as a user runs it with its input piped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

TEST(VantrelProgram, PrintsThePromptFirstWhenItsInputIsPiped) {
  const char* build = std::getenv("VANTREL_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "VANTREL_BUILD_DIR is not set";
  const std::string program = std::string(build) + "/platform/desktop/vantrel";
  if (!std::filesystem::exists(program))
    GTEST_SKIP() << "the desktop program is not built";

  TempDir dir;
  WriteFileBytes("input.txt", "C:\\U7\n");
  const std::string command = "'" + program + "' < input.txt > output.txt 2> errors.txt";
  std::system(command.c_str());  // the status belongs to the later stages of the run
  const std::string prompt =
      "\nVantrel:\n  (thanks to Harrowgate for map information)\nEnter the path where U7 or "
      "Serpent Isle is located (Example: C:\\U7 ):\n";
  EXPECT_EQ(ReadFileBytes("output.txt").substr(0, prompt.size()), prompt);
}

}  // namespace
