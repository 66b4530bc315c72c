// The one reading of the world commands' options, as map, webmap, objects and
// npcs share it.
#include "tools/world_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes nothing to the stream it is given, so no usage text can mix with the messages the tests
// compare.
void PrintNoUsage(std::FILE*) {}

// What one parse leaves behind. The tests look at options and own only after kRun; for help and
// usage errors they check result and err alone.
struct Parsed {
  WorldParse result;
  WorldCommandOptions options;
  std::string err;
  std::string own;  // what --own took
};

// Parses the words of line as the command would, drawing or not.
Parsed Parse(const std::string& line, bool draws) {
  // There is no program name in front: the first word of line becomes argv[0], and an empty line
  // gives an argument count of 0.
  std::vector<std::string> words;
  std::istringstream in(line);
  // Splitting on blanks can never yield an empty word, so '' in a test line stands for an empty
  // argument.
  for (std::string word; in >> word;)
    words.push_back(word == "''" ? "" : word);
  // Filled in a second loop, once words has stopped growing: a push_back that reallocates moves
  // the strings, and pointers taken earlier would dangle.
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  Parsed parsed;
  WorldCommandSpec spec;
  spec.command = "test";
  spec.print_usage = PrintNoUsage;
  spec.draws = draws;
  // These two texts come back in the messages, as in "-o needs a file name" and "which picture?".
  spec.output_needs = "a file name";
  spec.no_output = "which picture?";
  // Returning false leaves the word to the parser. Returning true claims it, with either a value
  // stored or a problem written. On success *i ends on the last word used: in the drawing test
  // --own is word 8 and x word 9, so *i goes from 8 to 9 and --fixed-only at 10 is still read as
  // an option.
  spec.take_own = [&parsed](int argc, char** args, int* i, std::string* problem) {
    if (std::string(args[*i]) != "--own")
      return false;
    // For "game --own" *i is 1 and argc is 2, so there is no next word to read and the problem is
    // reported instead.
    if (*i + 1 >= argc)
      *problem = "--own needs a value";
    else
      parsed.own = args[++*i];
    return true;
  };
  // Capturing starts right before the call and must be ended by GetCapturedStderr, or the next
  // capture would fail.
  testing::internal::CaptureStderr();
  parsed.result =
      ParseWorldCommand(spec, static_cast<int>(argv.size()), argv.data(), &parsed.options);
  parsed.err = testing::internal::GetCapturedStderr();
  return parsed;
}

// Runs each line as a listing command and again as a drawing one; the expected options are the
// same in both.
TEST(WorldOptions, EveryWorldCommandReadsTheGameFilesOptionsAlike) {
  struct Case {
    const char* line;
    bool game_objects;
    const char* save;
    const char* patch;
    const char* mod;
    int map;
  };
  const Case cases[] = {
      {"game", false, "", "", "", 0},
      {"game --game-objects", true, "", "", "", 0},
      {"game --game-objects 3", true, "3", "", "", 0},
      {"game --game-objects game/GAMEDAT", true, "game/GAMEDAT", "", "", 0},
      // Before GAME_DIR the word after it is the game, as it reads.
      {"--game-objects game", true, "", "", "", 0},
      {"--game-objects=save.sav game", true, "save.sav", "", "", 0},
      // An option after it is no saved game.
      {"game --game-objects --map 0x10", true, "", "", "", 16},
      {"game --patch p --map 255", false, "", "p", "", 255},
      {"game --mod rings", false, "", "", "rings", 0},
  };
  for (const bool draws : {false, true}) {
    for (const Case& c : cases) {
      // A drawing command needs an output. Appended at the end, -o also follows a bare
      // --game-objects, which must not take it for the name of a saved game.
      const std::string line = std::string(c.line) + (draws ? " -o out.png" : "");
      const Parsed p = Parse(line, draws);
      // Stops the test here on a failure, as the options of a parse that did not succeed say
      // nothing useful.
      ASSERT_EQ(p.result, WorldParse::kRun) << line << ": " << p.err;
      EXPECT_EQ(p.options.game_dir, "game") << line;
      EXPECT_EQ(p.options.game_objects, c.game_objects) << line;
      EXPECT_EQ(p.options.save_path, c.save) << line;
      EXPECT_EQ(p.options.patch_dir, c.patch) << line;
      EXPECT_EQ(p.options.mod, c.mod) << line;
      EXPECT_EQ(p.options.map, c.map) << line;
    }
  }
}

// The same options that a drawing command accepts must be unknown to one that only lists, rather
// than silently ignored.
TEST(WorldOptions, DrawingOptionsOnlyForTheCommandsThatDraw) {
  const Parsed drawn =
      Parse("game -o out.png --palette 3 --threads 2 -q --own x --fixed-only", true);
  ASSERT_EQ(drawn.result, WorldParse::kRun) << drawn.err;
  EXPECT_EQ(drawn.options.output, "out.png");
  EXPECT_EQ(drawn.options.palette, 3);
  EXPECT_EQ(drawn.options.threads, 2);
  EXPECT_TRUE(drawn.options.quiet);
  EXPECT_EQ(drawn.own, "x");
  EXPECT_TRUE(drawn.options.fixed_only);
  EXPECT_FALSE(drawn.options.game_objects);
  for (const char* line :
       {"game --palette 3", "game -o out.png", "game --quiet", "game --fixed-only"}) {
    const Parsed listed = Parse(line, false);
    EXPECT_EQ(listed.result, WorldParse::kUsageError) << line;
    EXPECT_NE(listed.err.find("unknown option"), std::string::npos) << line << ": " << listed.err;
  }
}

// None of these lines names an output although the command draws, so help has to win over the
// check for missing arguments. In the third line it also wins over a bad option, because that one
// comes later.
TEST(WorldOptions, HelpIsAnAnswerWhereverItStandsBeforeAProblem) {
  for (const char* line : {"--help", "-h", "game --help --bogus", "--game-objects -h"}) {
    const Parsed p = Parse(line, true);
    EXPECT_EQ(p.result, WorldParse::kHelp) << line;
    EXPECT_EQ(p.err, "") << line;
  }
}

// The numeric cases sit just outside their ranges: 256 and -1 around 0 to 255, 0 and 65 around 1
// to 64.
TEST(WorldOptions, ProblemsAreUsageErrorsThatNameThem) {
  struct Case {
    const char* line;
    bool draws;
    const char* message;  // a part of it
  };
  const Case cases[] = {
      {"", false, "which game directory?"},
      {"''", false, "the game directory is an empty name"},
      {"game other", false, "unexpected argument 'other'"},
      {"game --bogus", false, "unknown option --bogus"},
      {"game --game-objects=", false, "--game-objects= needs a saved game"},
      {"game --patch", false, "--patch needs a folder"},
      {"game --mod ../x", false, "--mod needs the name of a mod"},
      {"game --mod ..", false, "--mod needs the name of a mod"},
      {"game --map 256", false, "--map needs a map number from 0 to 255"},
      {"game --map -1", false, "--map needs"},
      {"game --patch p --mod m", false, "--patch and --mod both name a patch folder"},
      {"game --own", false, "--own needs a value"},
      {"game", true, "which picture?"},
      {"game -o", true, "-o needs a file name"},
      {"game -o x --palette 256", true, "--palette needs a number from 0 to 255"},
      {"game -o x --threads 0", true, "--threads needs a number of threads from 1 to 64"},
      {"game -o x --threads 65", true, "--threads needs"},
      {"game -o x --fixed-only --game-objects", true,
       "--fixed-only leaves out the game's objects that --game-objects asks for: give one"},
      {"game --game-objects=s -o x --fixed-only", true, "--fixed-only leaves out"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.line, c.draws);
    EXPECT_EQ(p.result, WorldParse::kUsageError) << c.line;
    // rfind with position 0 can only match at the very start, so this checks that the message
    // begins with the command's name.
    EXPECT_EQ(p.err.rfind("vantrel-tool test: ", 0), 0u) << c.line << ": " << p.err;
    EXPECT_NE(p.err.find(c.message), std::string::npos) << c.line << ": " << p.err;
  }
}

TEST(WorldOptions, WordsFromOutsideAreShownPrintable) {
  // An escape byte followed by [2J is the terminal sequence that clears the screen; echoed raw, it
  // would act on the user's terminal.
  std::string option = "--\x1b[2J";
  std::string game = "game";
  char* argv[] = {game.data(), option.data()};
  // No take_own is set here, unlike in Parse, so the unknown option has to reach its message
  // without that hook.
  WorldCommandSpec spec;
  spec.command = "test";
  spec.print_usage = PrintNoUsage;
  spec.draws = false;
  WorldCommandOptions options;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ParseWorldCommand(spec, 2, argv, &options), WorldParse::kUsageError);
  const std::string err = testing::internal::GetCapturedStderr();
  // The doubled backslash makes the test look for the four visible characters \x1b in place of the
  // single escape byte.
  EXPECT_NE(err.find("unknown option --\\x1b[2J"), std::string::npos) << err;
}

}  // namespace
