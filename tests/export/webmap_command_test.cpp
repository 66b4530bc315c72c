// vantrel-tool webmap as a user runs it: usage errors, a game that cannot be
// read, and an interrupted run, which leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Every row shares the one temporary folder, so a row that left something there would also fail
// the rows after it. The emptiness check can catch a stray map folder only while the commands run
// with that folder as their working directory, since -o map is a relative path.
TEST(WebmapCommand, RefusesWhatItCannotDoBeforeWritingAnything) {
  TempDir temp;
  struct Case {
    const char* command_line;
    int status;
    const char* says;
  };
  // Status 2 is a command line that is refused, 1 a game that cannot be read. Naming a game that
  // does not exist in the refused rows also shows the order: if the game were opened before the
  // options were judged, they would end with 1. The thread counts 0 and 65 lie just outside the
  // range 1 to 64.
  const Case cases[] = {
      {"webmap", 2, "which game directory?"},
      {"webmap nowhere", 2, "which folder to write?"},
      {"webmap nowhere -o map --threads 0", 2, "--threads needs a number"},
      {"webmap nowhere -o map --threads 65", 2, "--threads needs a number of threads from 1 to 64"},
      {"webmap nowhere -o map --palette night", 2, "--palette needs a number"},
      {"webmap nowhere -o map --game-objects=", 2, "needs a GAMEDAT folder"},
      {"webmap nowhere -o map --roofs 5", 2, "unknown option --roofs"},
      {"webmap nowhere extra -o map", 2, "unexpected argument 'extra'"},
      {"webmap nowhere -o map", 1, "nowhere"},
      {"webmap --empty", 2, "which folder to write?"},
      {"webmap nowhere --empty -o map", 2, "--empty takes no game"},
      {"webmap --empty --prerendered -o map", 2, "cannot go together"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunVantrelTool(c.command_line);
    EXPECT_EQ(run.status, c.status) << c.command_line << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.command_line << "\n" << run.err;
    EXPECT_TRUE(fs::is_empty(temp.path())) << c.command_line;
  }
}

TEST(WebmapCommand, AnInterruptedRunEndsAtOnceAndLeavesNothing) {
  TempDir temp;
  struct Case {
    const char* signal_name;
    int status;  // 128 and the signal's number, as a shell shows it
  };
  // INT is signal 2, TERM 15 and HUP 1, hence 130, 143 and 129.
  const Case cases[] = {{"INT", 130}, {"TERM", 143}, {"HUP", 129}};
  for (const Case& c : cases) {
    // Interrupted once its temporary folder is there, so mid-run however
    // loaded the machine is.
    const std::string script = std::string("\"$0\" webmap \"$1\" -o map --quiet & ") +
                               "for i in $(seq 400); do [ -n \"$(ls -A)\" ] && break; sleep 0.025; "
                               "done; sleep 0.1; kill -" +
                               c.signal_name + " $!; wait $!";
    // The arguments after the script become its $0 and $1, so the paths need no escaping inside
    // it. Ending on wait makes the shell's status that of the tool. A shell without job control
    // starts background commands with INT ignored, so the INT row passes only if the tool handles
    // that signal itself.
    const ProgramRun run = RunProgram(
        {"/bin/sh", "-c", script, ToolProgram(), BuiltProgram("run/demo")}, "", {}, 60000);
    EXPECT_EQ(run.status, c.status) << c.signal_name << "\n" << run.err;
    EXPECT_NE(run.err.find("interrupted"), std::string::npos) << c.signal_name << "\n" << run.err;
    EXPECT_TRUE(fs::is_empty(temp.path())) << c.signal_name;
  }
}

}  // namespace
