// The built viewer, run as a user runs it with its input piped.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(VantrelProgram, PrintsThePromptFirstWhenItsInputIsPiped) {
  const std::string program = ViewerProgram();
  ASSERT_FALSE(program.empty()) << "VANTREL_BUILD_DIR is not set";
  if (!IsBuilt(program))
    GTEST_SKIP() << "the desktop program is not built";

  TempDir dir;
  // The status belongs to the later stages of the run.
  const ProgramRun run = RunProgram({program}, "C:\\U7\n");
  const std::string prompt =
      "\nVantrel:\n  (thanks to Harrowgate for map information)\nEnter the path where U7 or "
      "Serpent Isle is located (Example: C:\\U7 ):\n";
  EXPECT_EQ(run.out.substr(0, prompt.size()), prompt);
}

}  // namespace
