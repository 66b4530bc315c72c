// The built viewer, run as a user runs it with standard input piped.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/built_viewer.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using VantrelProgram = BuiltViewer;

TEST_F(VantrelProgram, ShowsTheMenuAndQuitsWithStatus255OnQ) {
  TempDir dir;
  // An empty database, so that the run gets past opening it.
  WriteFileBytes(dir.File("vantrel.tdb"), std::string("TorvikLib\x01\0\0\0", 13));
  const ProgramRun run = RunProgram({viewer}, "C:\\U7\nq");
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 255);
  const std::string out = run.out + run.err;
  EXPECT_NE(out.find("Which video mode to use?:\n\n    [0] -  640 x  400 8 bit"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Choice: Program quit by not selecting a video mode.\n"), std::string::npos)
      << out;
}

}  // namespace
