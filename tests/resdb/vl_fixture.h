// A test base that gives each test a fresh directory and library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/headless_host.h"
#include "machine/dosfs.h"
#include "machine/host.h"
#include "resdb/vl_database.h"
#include "tests/resdb/vl_bytes.h"
#include "tests/support/temp_dir.h"

class ResdbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetVLState();
    ResetDosWriteSteps();
    InstallHost(&host);
  }
  void TearDown() override {
    ResetVLState();
    ResetDosWriteSteps();
  }

  // Runs step as the program would, answering its exit status (0 when it
  // returned); what it printed is in host.output().
  int Run(const std::function<void()>& step) {
    host.ClearOutput();
    return RunHeadless(host, [&] {
      step();
      return 0;
    });
  }

  // Opens the database file name, which must succeed.
  void Open(const char* name) {
    ASSERT_EQ(Run([&] { VLOpen(name); }), 0) << host.output();
  }

  TempDir dir;
  HeadlessHost host;
};

inline std::string FatalText(int code, const std::string& message) {
  return "FATAL ERROR (Corrupted Database)\nFile Error: " + std::to_string(code) + ", " + message +
         "\n";
}
