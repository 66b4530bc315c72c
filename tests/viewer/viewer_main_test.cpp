/*
 * Checks the prompt for the game's folder: what ReadGamePath prints and stores for scripted lines,
 * and that ProgramEntry begins with this prompt in text mode whatever its arguments. Each script
 * runs on a host of its own, since a host gathers its output, and the fixture's host is installed
 * again afterwards.
 */
#include "viewer/viewer_main.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/host.h"
#include "tests/viewer/viewer_test.h"

namespace {

const std::string kPrompt =
    "\nVantrel:\n  (thanks to Harrowgate for map information)\nEnter the path where U7 or Serpent "
    "Isle is located (Example: C:\\U7 ):\n";
const std::string kTooLong =
    "That path is too long: at most 237 characters. Enter a shorter one:\n";

using ViewerMainTest = ViewerTest;

TEST_F(ViewerMainTest, ThePromptTakesOneLineAsTypedAndRefusesPathsTooLongForTheFileNames) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string game_path;
    int refusals;
  };
  // The longest path taken; one character more, 238, is refused.
  const std::string longest(237, 'a');
  // A line of 700 characters counts as one refusal, so its rest is dropped and not read as further
  // answers: with the 238 characters after it that makes two, and the third line is taken.
  const Case cases[] = {
      {"a path", {"C:\\U7"}, "C:\\U7", 0},
      {"spaces kept", {"  D:\\Games\\Serpent Isle "}, "  D:\\Games\\Serpent Isle ", 0},
      {"empty line", {""}, "", 0},
      {"end of input", {}, "", 0},
      {"the longest path", {longest}, longest, 0},
      {"one character more", {longest + "b", "C:\\U7"}, "C:\\U7", 1},
      {"longer than the buffer", {std::string(700, 'x'), longest + "b", "E:\\SI"}, "E:\\SI", 2},
      {"refused, then end of input", {std::string(300, 'x')}, "", 1},
  };
  for (const Case& c : cases) {
    ModeNotingHost case_host;
    for (const std::string& line : c.lines)
      case_host.AddLine(line);
    InstallHost(&case_host);
    ReadGamePath();
    // The prompt is printed once; a refusal adds only its own line.
    std::string expected = kPrompt;
    for (int i = 0; i < c.refusals; ++i)
      expected += kTooLong;
    EXPECT_EQ(case_host.output(), expected) << c.name;
    // The state is not reset between the cases, so each has to replace the path left by the one
    // before.
    EXPECT_EQ(std::string(viewer.game_path), c.game_path) << c.name;
  }
  InstallHost(&host);
}

// The run goes on past the prompt; only its start is the prompt's business.
TEST_F(ViewerMainTest, StartsInTextModeWithThePromptAndIgnoresItsArguments) {
  char program[] = "vantrel";
  char option[] = "--help";
  char path[] = "C:\\ELSEWHERE";
  char* with_arguments[] = {program, option, path, nullptr};
  char* without_arguments[] = {program, nullptr};
  struct Run {
    std::string output;
    std::string game_path;
    int status;
    std::string first_mode;
  };
  auto run = [&](int argc, char** argv) {
    // Clears the path left by the previous run, which would otherwise pass for this one's.
    ResetViewerState();
    ModeNotingHost run_host;
    run_host.AddLine("C:\\U7");
    const int status = RunHeadless(run_host, [&] { return ProgramEntry(argc, argv); });
    const std::vector<std::string>& modes = run_host.mode_history();
    Run result{run_host.output(), viewer.game_path, status, modes.empty() ? "" : modes.front()};
    // Put back before run_host goes out of scope, so that the installed host never points to a
    // destroyed one.
    InstallHost(&host);
    return result;
  };
  const Run plain = run(1, without_arguments);
  const Run with = run(3, with_arguments);
  EXPECT_EQ(plain.first_mode, "text") << "the prompt is shown in text mode";
  EXPECT_EQ(plain.output.substr(0, kPrompt.size()), kPrompt);
  EXPECT_EQ(plain.game_path, "C:\\U7");
  EXPECT_EQ(with.game_path, "C:\\U7");
  EXPECT_EQ(with.output, plain.output);
  EXPECT_EQ(with.status, plain.status);
}

}  // namespace
