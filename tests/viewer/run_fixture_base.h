// The base of the whole-run tests: a temporary current folder holding the
// fixture's game and database, a machine without VBE (so that the run goes to
// standard VGA after the advice text), and the run from the prompt on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/system_reset.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/run_fixture.h"
#include "tests/viewer/viewer_test.h"
#include "viewer/viewer_main.h"

class WholeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemForTest(NoVbeCard());
    world = RunWorld();
    pointer_record = WriteRunFixture(world);
  }
  void TearDown() override { ResetSystemForTest(); }

  // The game path typed at the prompt and the key that the advice waits for.
  static void StartScript(HeadlessHost& run_host) {
    run_host.AddLine(kRunGamePath);
    run_host.AddKey('k');
  }
  static int Run(HeadlessHost& run_host) {
    return RunHeadless(run_host, [] { return ViewerMain(0, nullptr); });
  }

  TempDir dir;
  world::GameWorld world;
  std::string pointer_record;
  ModeNotingHost host;
};

// What the prompt prints.
inline const std::string kRunPrompt =
    "\nVantrel:\n  (thanks to Harrowgate for map information)\nEnter the path where U7 or Serpent "
    "Isle is located (Example: C:\\U7 ):\n";
