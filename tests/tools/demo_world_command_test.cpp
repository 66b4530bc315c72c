// vantrel-tool demo-world, run as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/demo/demo_world_fixture.h"
#include "tests/export/png_decode.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "world/writers/game_writers.h"

namespace {

// A run that writes the whole world: a second or two, but far more in the
// sanitized build or on a busy machine, so it is given a minute.
ProgramRun WriteWorld(const std::string& arguments) {
  std::vector<std::string> argv = {ToolProgram(), "demo-world"};
  for (const std::string& word : Words(arguments))
    argv.push_back(word);
  return RunProgram(argv, "", {}, 60000);
}

TEST(DemoWorldCommand, UsageErrorsExitTwoAndWriteNothing) {
  const char* const cases[] = {
      "",                   // no directory
      "w --bogus",          // unknown option
      "w other",            // two directories
      "w --at",             // --at without a position
      "w --at 192,0",       // past the world
      "w --at 3",           // no row
      "w --at 3,-1",        // negative row
      "w --at 3,4x",        // trailing text
      "w --preview",        // --preview without a file
      "w --layout",         // --layout without a layout
      "w --layout modern",  // a layout there is not
  };
  TempDir temp;
  for (const char* args : cases) {
    const ProgramRun run = RunVantrelTool("demo-world " + std::string(args));
    EXPECT_EQ(run.status, 2) << "'" << args << "'";
    EXPECT_NE(run.err.find("usage: vantrel-tool demo-world DIR"), std::string::npos) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_FALSE(FileExists(temp.File("w"))) << args;
  }
}

TEST(DemoWorldCommand, HelpGoesToStandardOutput) {
  TempDir temp;
  const ProgramRun run = RunVantrelTool("demo-world --help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("usage: vantrel-tool demo-world DIR"), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST(DemoWorldCommand, UnwritableDirectoryFails) {
  TempDir temp;
  WriteFileBytes(temp.File("plain-file"), "x");
  const ProgramRun run = RunVantrelTool("demo-world plain-file/game");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot create plain-file/game/STATIC"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(DemoWorldCommand, WritesTheWorldIntoANewDirectoryWithAPreview) {
  TempDir temp;
  const ProgramRun run = WriteWorld("new/game --preview view.png --at 191,190");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Wrote the demo world into new/game/STATIC"), std::string::npos);
  EXPECT_NE(run.out.find("Drew chunks 191,190 to 6,3 into view.png"), std::string::npos) << run.out;
  // The same world as made in this process: nothing in it depends on the run.
  EXPECT_TRUE(ReadFileBytes(temp.File("new/game/STATIC/U7MAP")) == MapFileBytes(DemoWorld()));
  EXPECT_TRUE(ReadFileBytes(temp.File("new/game/STATIC/U7CHUNKS")) == ChunkFileBytes(DemoWorld()));
  EXPECT_TRUE(FileExists(temp.File("new/game/STATIC/SHAPES.VGA")));
  EXPECT_TRUE(FileExists(temp.File("new/game/STATIC/PALETTES.FLX")));
  // The preview is the ground of those chunks as map draws it, across the
  // world's corner, in the world's own colours.
  const ProgramRun map = RunProgram({ToolProgram(), "map", "new/game", "-o", "ground.png",
                                     "--quiet", "--ground-only", "--region", "3056,3040,128,96"},
                                    "", {}, 60000);
  ASSERT_EQ(map.status, 0) << map.err;
  DecodedPng preview, ground;
  std::string error;
  ASSERT_TRUE(DecodePngFile(temp.File("view.png"), &preview, &error)) << error;
  ASSERT_TRUE(DecodePngFile(temp.File("ground.png"), &ground, &error)) << error;
  ASSERT_EQ(preview.colour_type, 3);
  ASSERT_EQ(ground.colour_type, 3);
  EXPECT_EQ(preview.width_px, 1024);
  EXPECT_EQ(preview.height_px, 768);
  EXPECT_EQ(FirstPixelDifference(preview.pixels, ground.pixels, ground.width_px, 1), "");
  EXPECT_TRUE(preview.palette_rgb == ground.palette_rgb);
}

// An empty game folder is taken; one the command wrote is written again
// whole, and nothing is left beside its files.
TEST(DemoWorldCommand, WritesAgainOverAWorldItWrote) {
  TempDir temp;
  std::filesystem::create_directories(temp.File("again/STATIC"));
  ASSERT_EQ(WriteWorld("again").status, 0);
  WriteFileBytes(temp.File("again/STATIC/U7MAP"), "spoilt");
  const ProgramRun run = WriteWorld("again");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadFileBytes(temp.File("again/STATIC/U7MAP")) == MapFileBytes(DemoWorld()));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.File("again/STATIC"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find("writing"), std::string::npos) << name;
    ++files;
  }
  EXPECT_EQ(files, 11 + 144 + 1) << "the game files, the U7IFIX files and the marker";
  EXPECT_TRUE(FileExists(temp.File("again/STATIC/DEMOWRLD.TXT")));
}

}  // namespace
