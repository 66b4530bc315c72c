// What the viewer's tests share: a fresh state, a temporary current folder and
// a headless host that also notes how much had been printed at each change of
// the adapter's mode.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/viewer_state.h"
#include "gfx/bitmap.h"
#include "hosts/headless_host.h"
#include "machine/adapter.h"
#include "machine/host.h"
#include "machine/ports.h"
#include "tests/support/temp_dir.h"

class ModeNotingHost : public HeadlessHost {
 public:
  void ModeChanged() override {
    output_at_mode_change.push_back(output().size());
    HeadlessHost::ModeChanged();
  }
  std::vector<std::size_t> output_at_mode_change;
};

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetViewerState();
    ResetDrawingState();
    ResetAdapter();
    ResetPorts();
    InstallHost(&host);
  }
  void TearDown() override {
    ResetViewerState();
    ResetDrawingState();
  }
  void SetGamePath(const std::string& path) {
    ASSERT_LT(path.size(), sizeof viewer.game_path);
    std::memcpy(viewer.game_path, path.c_str(), path.size() + 1);
  }

  TempDir dir;
  ModeNotingHost host;
};
