// The built viewer, run as a user runs it with standard input piped.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

TEST(VantrelProgram, ShowsTheMenuAndQuitsWithStatus255OnQ) {
  const char* build = std::getenv("VANTREL_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  TempDir dir;
  // An empty database, so that the run gets past opening it.
  WriteFileBytes(dir.File("vantrel.tdb"), std::string("TorvikLib\x01\0\0\0", 13));
  const std::string command = "printf 'C:\\\\U7\\nq' | " + std::string(build) +
                              "/platform/desktop/vantrel > " + dir.File("out.txt") + " 2>&1";
  const int result = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(result));
  EXPECT_EQ(WEXITSTATUS(result), 255);
  const std::string out = ReadFileBytes(dir.File("out.txt"));
  EXPECT_NE(out.find("Which video mode to use?:\n\n    [0] -  640 x  400 8 bit"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Choice: Program quit by not selecting a video mode.\n"), std::string::npos)
      << out;
}

}  // namespace
