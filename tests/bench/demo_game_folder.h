// The demo world written as a game installation in a temporary folder of its
// own, removed with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "demo/world.h"

struct DemoGameFolder {
  std::string folder;  // the temporary folder
  std::string dir;     // the game installation in it

  DemoGameFolder() {
    char name[] = "/tmp/vantrel-bench-XXXXXX";
    if (mkdtemp(name) == nullptr)
      std::abort();
    folder = name;
    dir = folder + "/demo";
    if (!world::WriteGameDirectory(dir, demo::BuildDemoWorld())) {
      std::fprintf(stderr, "cannot write the demo world into %s\n", dir.c_str());
      std::abort();
    }
  }
  ~DemoGameFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  DemoGameFolder(const DemoGameFolder&) = delete;
  DemoGameFolder& operator=(const DemoGameFolder&) = delete;
};
