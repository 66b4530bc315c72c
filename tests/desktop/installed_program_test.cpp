// The built viewer started outside its own folder, as an installed one is:
// the user's database and the installed demo world, its temporary files in a
// private folder that goes with the run, however it ends; and in a folder
// with a vantrel.tdb, the old habit of that folder alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/built_viewer.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class InstalledViewer : public BuiltViewer {
 protected:
  void SetUp() override {
    BuiltViewer::SetUp();
    if (IsSkipped())
      return;
    fs::create_directories(dir_.File("data/vantrel"));
    fs::copy_file(BuiltProgram("run/vantrel.tdb"), dir_.File("data/vantrel/vantrel.tdb"));
    fs::create_directory_symlink(BuiltProgram("run/demo"), dir_.File("data/vantrel/demo"));
    fs::create_directory(dir_.File("run"));
    ::chmod(dir_.File("run").c_str(), 0700);
    fs::create_directory(dir_.File("here"));
    fs::current_path(dir_.File("here"));
  }
  std::vector<std::string> Environment() const {
    return {"XDG_DATA_HOME=" + dir_.File("data"),
            "XDG_DATA_DIRS=" + dir_.File("none"),
            "XDG_RUNTIME_DIR=" + dir_.File("run"),
            "DISPLAY",
            "WAYLAND_DISPLAY",
            "SDL_VIDEODRIVER"};
  }
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    return names;
  }
  TempDir dir_;
};

TEST_F(InstalledViewer, ReadsTheUsersDatabaseAndTheDemoAndWritesNothingWhereItRuns) {
  const ProgramRun run = RunProgram({viewer}, "demo\nv666", Environment());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Which video mode to use?"), std::string::npos) << run.out;
  EXPECT_EQ(Entries(dir_.File("here")), std::vector<std::string>());
  EXPECT_EQ(Entries(dir_.File("run")), std::vector<std::string>());
}

TEST_F(InstalledViewer, ASignalThatEndsTheRunTakesItsPrivateFolderWithIt) {
  RunningProgram program({viewer}, Environment());
  program.Write("demo\n");
  program.Watch(1000);
  EXPECT_EQ(Entries(dir_.File("run")).size(), 1u);  // the run's folder, while it waits
  program.Signal(SIGTERM);
  const ProgramRun run = program.Wait();
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_EQ(Entries(dir_.File("run")), std::vector<std::string>());
  EXPECT_EQ(Entries(dir_.File("here")), std::vector<std::string>());
}

TEST_F(InstalledViewer, AFolderWithItsOwnDatabaseKeepsTheOldHabit) {
  fs::copy_file(BuiltProgram("run/vantrel.tdb"), "vantrel.tdb");
  fs::create_directory_symlink(BuiltProgram("run/demo"), "demo");
  const ProgramRun run = RunProgram({viewer}, "demo\nv666", Environment());
  EXPECT_EQ(run.status, 0) << run.err;
  // The resource lookup's copy stays behind, as the old program left it.
  EXPECT_TRUE(FileExists("$u7vdat$.tmp"));
  EXPECT_EQ(Entries(dir_.File("run")), std::vector<std::string>());
}

}  // namespace
