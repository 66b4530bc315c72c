// The built viewer, run as a user runs it with standard input piped.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(VantrelProgram, ShowsTheMenuAndQuitsWithStatus255OnQ) {
  const std::string program = ViewerProgram();
  ASSERT_FALSE(program.empty()) << "VANTREL_BUILD_DIR is not set";
  if (!IsBuilt(program))
    GTEST_SKIP() << "the desktop program is not built";
  TempDir dir;
  // An empty database, so that the run gets past opening it.
  WriteFileBytes(dir.File("vantrel.tdb"), std::string("TorvikLib\x01\0\0\0", 13));
  const ProgramRun run = RunProgram({program}, "C:\\U7\nq");
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 255);
  const std::string out = run.out + run.err;
  EXPECT_NE(out.find("Which video mode to use?:\n\n    [0] -  640 x  400 8 bit"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Choice: Program quit by not selecting a video mode.\n"), std::string::npos)
      << out;
}

}  // namespace
