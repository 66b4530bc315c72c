// vantrel-tool webmap as a user runs it: usage errors, a game that cannot be
// read, and an interrupted run, which leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(WebmapCommand, RefusesWhatItCannotDoBeforeWritingAnything) {
  TempDir temp;
  struct Case {
    const char* command_line;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"webmap", 2, "which game directory?"},
      {"webmap nowhere", 2, "which folder to write?"},
      {"webmap nowhere -o map --threads 0", 2, "--threads needs a number"},
      {"webmap nowhere -o map --threads 65", 2, "--threads needs a number of threads from 1 to 64"},
      {"webmap nowhere -o map --palette night", 2, "--palette needs a number"},
      {"webmap nowhere -o map --game-objects=", 2, "needs a saved game"},
      {"webmap nowhere -o map --map 256", 2, "--map needs a map number from 0 to 255"},
      {"webmap nowhere -o map --patch", 2, "--patch needs a folder"},
      {"webmap nowhere -o map --mod ../x", 2, "--mod needs the name of a mod"},
      {"webmap nowhere -o map --mod m --patch p", 2, "--patch and --mod both name a patch"},
      {"webmap nowhere -o map --roofs 5", 2, "unknown option --roofs"},
      {"webmap nowhere extra -o map", 2, "unexpected argument 'extra'"},
      {"webmap nowhere -o map", 1, "nowhere"},
      {"webmap --empty", 2, "which folder to write?"},
      {"webmap nowhere --empty -o map", 2, "--empty takes no game"},
      {"webmap --empty --prerendered -o map", 2, "cannot go together"},
      {"webmap --empty --fixed-only -o map", 2, "--empty takes no game"},
      {"webmap nowhere -o map --fixed-only --game-objects", 2,
       "--fixed-only leaves out the game's objects that --game-objects asks for"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunVantrelTool(c.command_line);
    EXPECT_EQ(run.status, c.status) << c.command_line << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.command_line << "\n" << run.err;
    EXPECT_TRUE(fs::is_empty(temp.path())) << c.command_line;
  }
}

// The page draws the game's objects wherever the world has them, as map
// does, and tells its settings so; --fixed-only leaves them out, and a world
// without INITGAME.DAT is drawn with its fixed objects, noting only that it
// cannot answer.
TEST(WebmapCommand, ThePageDrawsTheGamesObjectsWhereTheWorldHasThem) {
  TempDir temp;
  const std::string demo = BuiltProgram("run/demo");
  const std::string fixed = temp.File("fixed");
  fs::create_directories(fixed);
  fs::copy(demo + "/STATIC", fixed + "/STATIC");
  fs::remove(fixed + "/STATIC/INITGAME.DAT");
  struct Case {
    std::string game_dir;
    std::string options;
    bool drawn;
    std::string says;  // all of standard error
  };
  const std::string no_answers =
      "vantrel-tool webmap: note: the game has no INITGAME.DAT, so the page draws the map but "
      "cannot tell what lies where\n";
  const Case cases[] = {
      {demo, "", true, ""},
      {demo, " --game-objects", true, ""},
      {demo, " --game-objects " + demo + "/GAMEDAT", true, ""},
      {demo, " --fixed-only", false, ""},
      {fixed, "", false, no_answers},
      {fixed, " --game-objects", false, no_answers},
  };
  for (const Case& c : cases) {
    const std::string line =
        "webmap " + c.game_dir + " -o " + temp.File("map") + " --quiet" + c.options;
    const ProgramRun run = RunVantrelTool(line);
    ASSERT_EQ(run.status, 0) << line << "\n" << run.err;
    EXPECT_EQ(run.err, c.says) << line;
    const std::string page = ReadFileBytes(temp.File("map/index.html"));
    EXPECT_NE(page.find(std::string("\"gameObjects\":") + (c.drawn ? "true" : "false")),
              std::string::npos)
        << line;
  }
}

TEST(WebmapCommand, AnInterruptedRunEndsAtOnceAndLeavesNothing) {
  TempDir temp;
  struct Case {
    const char* signal_name;
    int status;  // 128 and the signal's number, as a shell shows it
  };
  const Case cases[] = {{"INT", 130}, {"TERM", 143}, {"HUP", 129}};
  for (const Case& c : cases) {
    // Interrupted once its temporary folder is there, so mid-run however
    // loaded the machine is.
    const std::string script = std::string("\"$0\" webmap \"$1\" -o map --quiet & ") +
                               "for i in $(seq 400); do [ -n \"$(ls -A)\" ] && break; sleep 0.025; "
                               "done; sleep 0.1; kill -" +
                               c.signal_name + " $!; wait $!";
    const ProgramRun run = RunProgram(
        {"/bin/sh", "-c", script, ToolProgram(), BuiltProgram("run/demo")}, "", {}, 60000);
    EXPECT_EQ(run.status, c.status) << c.signal_name << "\n" << run.err;
    EXPECT_NE(run.err.find("interrupted"), std::string::npos) << c.signal_name << "\n" << run.err;
    EXPECT_TRUE(fs::is_empty(temp.path())) << c.signal_name;
  }
}

// A map that draws its tiles writes files of its own beside the page's (the
// renderer and the world's pack): all must be known as a map's, or writing a
// map there again would be refused.
TEST(WebmapCommand, AMapThatDrawsItsTilesIsReplacedByTheNextRun) {
  TempDir temp;
  const std::string command = "webmap " + BuiltProgram("run/demo") + " -o map --quiet";
  for (const char* run_command :
       {command.c_str(), command.c_str(), "webmap --empty -o map --quiet"}) {
    // A whole web map takes a while in the sanitized build on a busy machine.
    std::vector<std::string> argv = Words(run_command);
    argv.insert(argv.begin(), ToolProgram());
    const ProgramRun run = RunProgram(argv, "", {}, 240000);
    EXPECT_EQ(run.status, 0) << run_command << "\n" << run.err;
  }
  EXPECT_TRUE(fs::is_regular_file(fs::path(temp.path()) / "map" / "index.html"));
}

}  // namespace
