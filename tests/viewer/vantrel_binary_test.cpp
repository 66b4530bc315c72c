// The built viewer, run as a user runs it with its input piped.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/built_viewer.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using VantrelProgram = BuiltViewer;

TEST_F(VantrelProgram, PrintsThePromptFirstWhenItsInputIsPiped) {
  TempDir dir;
  // The status belongs to the later stages of the run.
  const ProgramRun run = RunProgram({viewer}, "C:\\U7\n");
  const std::string prompt =
      "\nVantrel:\n  (thanks to Harrowgate for map information)\nEnter the path where U7 or "
      "Serpent Isle is located (Example: C:\\U7 ):\n";
  EXPECT_EQ(run.out.substr(0, prompt.size()), prompt);
}

}  // namespace
