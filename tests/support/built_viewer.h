// Tests of the built viewer as a user runs it: the program's path is in
// viewer, and each test is skipped in a build without the desktop host.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"

class BuiltViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer = ViewerProgram();
    ASSERT_FALSE(viewer.empty()) << "VANTREL_BUILD_DIR is not set";
    if (!IsBuilt(viewer))
      GTEST_SKIP() << "the desktop program is not built";
  }

  std::string viewer;
};
