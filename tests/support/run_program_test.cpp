// The helper that runs programs for the tests, checked on the shell of the
// system: what it passes in and what it reports back.
#include "tests/support/run_program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// The script is one argument of sh -c, so redirections, $$ and quoting in it are the shell's work;
// RunProgram itself gets a plain list of words.
ProgramRun Shell(const std::string& script, const std::string& input = "",
                 const std::vector<std::string>& environment = {}) {
  return RunProgram({"/bin/sh", "-c", script}, input, environment);
}

TEST(RunProgram, ReportsTheStatusOrTheSignalAndKeepsOutputAndErrorApart) {
  struct Case {
    const char* script;
    bool exited;
    int status;
    int signal_number;
    const char* out;
    const char* err;
  };
  // A death by signal gives exited false and status 128 plus the signal: SIGTERM is 15, so 143. $$
  // is the shell's own process number, so the signal hits the very program that was started.
  const Case cases[] = {
      {"echo to-out; echo to-err >&2; exit 3", true, 3, 0, "to-out\n", "to-err\n"},
      {"echo before; kill -TERM $$", false, 128 + SIGTERM, SIGTERM, "before\n", ""},
      {"kill -KILL $$", false, 128 + SIGKILL, SIGKILL, "", ""},
  };
  // Made before the runs so that they happen inside it; a capture file left in the current
  // directory would show in the check after the loop.
  TempDir dir;
  for (const Case& c : cases) {
    const ProgramRun run = Shell(c.script);
    EXPECT_EQ(run.exited, c.exited) << c.script;
    EXPECT_EQ(run.status, c.status) << c.script;
    EXPECT_EQ(run.signal_number, c.signal_number) << c.script;
    EXPECT_FALSE(run.timed_out) << c.script;
    EXPECT_EQ(run.out, c.out) << c.script;
    EXPECT_EQ(run.err, c.err) << c.script;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the captures left files behind";

  // A program that cannot be started is reported as a normal exit with 127, the shell's status for
  // a command not found.
  const ProgramRun missing = RunProgram({dir.File("no-such-program")});
  EXPECT_TRUE(missing.exited);
  EXPECT_EQ(missing.status, 127);
}

TEST(RunProgram, PassesArgumentsAsGivenAndInputWholeOrTypedInSteps) {
  TempDir dir;
  // The word sh after the script fills $0, so "$@" begins at "a b". printf repeats its format for
  // each argument, and the brackets make the empty last one visible.
  const ProgramRun words =
      RunProgram({"/bin/sh", "-c", "printf '[%s]' \"$@\"", "sh", "a b", "$HOME", "*", "'", ""});
  EXPECT_EQ(words.out, "[a b][$HOME][*]['][]");

  // The length is given because a plain literal would stop at the zero byte, the seventh of the
  // ten.
  const std::string bytes("line\n\x1b\0end", 10);
  EXPECT_EQ(Shell("cat", bytes).out, bytes);
  // Each step is read before the next is typed; the input ends after the last.
  const ProgramRun typed =
      RunProgram({"/bin/sh", "-c", "while read -r l; do echo \"got $l\"; done; echo end"},
                 std::vector<InputStep>{{"one\n", 100}, {"two\nthr", 0}, {"ee\n", 0}});
  // "thr" and "ee\n" come in separate steps, yet read waits for the newline and joins them. "end"
  // is printed only once the input has been closed.
  EXPECT_EQ(typed.out, "got one\ngot two\ngot three\nend\n");
}

TEST(RunProgram, SetsAndRemovesVariablesAndKeepsTheRest) {
  setenv("VANTREL_RUN_KEPT", "kept", 1);
  setenv("VANTREL_RUN_GONE", "gone", 1);
  setenv("VANTREL_RUN_CHANGED", "old", 1);
  // An entry without = removes the variable; otherwise the first = ends the name, so
  // VANTREL_RUN_NEW holds "a=b". ${...-unset} tells a removed variable from an empty one.
  const ProgramRun run = Shell(
      "echo \"$VANTREL_RUN_KEPT ${VANTREL_RUN_GONE-unset} $VANTREL_RUN_CHANGED $VANTREL_RUN_NEW\"",
      "", {"VANTREL_RUN_GONE", "VANTREL_RUN_CHANGED=new", "VANTREL_RUN_NEW=a=b"});
  EXPECT_EQ(run.out, "kept unset new a=b\n");
  EXPECT_STREQ(std::getenv("VANTREL_RUN_GONE"), "gone") << "the test's own variables changed";
  unsetenv("VANTREL_RUN_KEPT");
  unsetenv("VANTREL_RUN_GONE");
  unsetenv("VANTREL_RUN_CHANGED");
}

TEST(RunProgram, KillsAProgramThatRunsPastItsTime) {
  // exec puts sleep in the shell's place, so the kill after 200 ms ends the sleeper itself and
  // leaves no child holding the output open.
  const ProgramRun run = RunProgram({"/bin/sh", "-c", "echo started; exec sleep 30"}, "", {}, 200);
  EXPECT_TRUE(run.timed_out);
  EXPECT_FALSE(run.exited);
  EXPECT_EQ(run.signal_number, SIGKILL);
  EXPECT_EQ(run.out, "started\n");
}

TEST(BuiltProgram, IsFoundUnderTheBuildFolderAndSkippedWhenMissing) {
  const char* build = std::getenv("VANTREL_BUILD_DIR");
  // Fatal, because the next check builds a std::string from this pointer.
  ASSERT_NE(build, nullptr) << "VANTREL_BUILD_DIR is not set";
  EXPECT_EQ(BuiltProgram("tools/vantrel-tool"), std::string(build) + "/tools/vantrel-tool");
  EXPECT_TRUE(IsBuilt("/bin/sh"));
  EXPECT_FALSE(IsBuilt(BuiltProgram("no/such/program")));
  EXPECT_FALSE(IsBuilt(""));
  EXPECT_EQ(Words("  db add  v.tdb "), (std::vector<std::string>{"db", "add", "v.tdb"}));
  EXPECT_TRUE(Words("").empty());
}

}  // namespace
