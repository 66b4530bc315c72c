// vantrel-tool games and the world commands taking a known game by name and
// a saved game by number, with the user's settings in a folder of the test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "world/files/zip_archive.h"
#include "world/writers/game_writers.h"

namespace {

using world::ExultZipBytes;
using world::FlexArchive;

// A game folder that holds what the listing reads: STATIC/INITGAME.DAT with
// its IDENTITY.
void WriteGameFolder(const std::string& dir, const std::string& identity) {
  // Makes dir as well when it is missing, so a test need not create the game folder first.
  std::filesystem::create_directories(dir + "/STATIC");
  WriteFileBytes(dir + "/STATIC/INITGAME.DAT", ExultZipBytes("", {{"IDENTITY", identity}}));
}

// SAVEINFO.DAT with the game's time at bytes 6 to 9: minute, hour, day.
std::string SaveInfo(int minute, int hour, int day) {
  // Bytes not set below stay zero. The day takes two bytes, low one first: day 3 gives 3, 0 and
  // day 300 would give 44, 1.
  std::string info(16, '\0');
  info[6] = static_cast<char>(minute);
  info[7] = static_cast<char>(hour);
  info[8] = static_cast<char>(day & 0xff);
  info[9] = static_cast<char>(day >> 8);
  return info;
}

// Each test gets its own temporary directory, which holds the settings, games and saves alike. A
// test lays out files there, runs the tool through Tool and checks its status, its output and the
// files left.
class Games : public ::testing::Test {
 protected:
  // Points HOME and the XDG variables into the temporary directory, so the settings of whoever
  // runs the tests neither change the result nor get written to. No test creates the folder
  // "none", so no system-wide data is found through XDG_DATA_DIRS.
  ProgramRun Tool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {ToolProgram()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, "",
                      {"HOME=" + dir_.File("home"), "XDG_CONFIG_HOME=" + dir_.File("config"),
                       "XDG_DATA_HOME=" + dir_.File("data"), "XDG_DATA_DIRS=" + dir_.File("none")},
                      60000);
  }
  void WriteExultSettings(const std::string& text) {
    std::filesystem::create_directories(dir_.File("home"));
    WriteFileBytes(dir_.File("home/.exult.cfg"), text);
  }
  // Every file under the folder with its size, to see that nothing changed.
  static std::vector<std::string> Listing(const std::string& folder) {
    // The iterator does not follow symbolic links, and symlink_status looks at the link itself, so
    // the link to itself in the first test is listed with "/" instead of raising an error.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      const bool regular = std::filesystem::is_regular_file(entry.symlink_status());
      files.push_back(entry.path().string() + " " +
                      (regular ? std::to_string(entry.file_size()) : "/"));
    }
    // Directory order is unspecified; without sorting, two listings of the same files could
    // differ.
    std::sort(files.begin(), files.end());
    return files;
  }
  TempDir dir_;
};

TEST_F(Games, ListsTheGamesOfBothSettingsWithTheirSavedGamesAndPassesOverWhatIsDamaged) {
  WriteGameFolder(dir_.File("si"), "SERPENT ISLE\r\n");
  // The identities end differently, in CR LF above and in the byte 0x1A here, and both games must
  // still be recognised.
  WriteGameFolder(dir_.File("u7"), "ULTIMA7\x1a");
  std::filesystem::create_directories(dir_.File("u7/GAMEDAT"));
  WriteFileBytes(dir_.File("u7/GAMEDAT/GAME02.U7"), FlexArchive("At the inn", {}));
  std::filesystem::create_directories(dir_.File("saves"));
  WriteFileBytes(dir_.File("saves/exult03si.sav"),
                 ExultZipBytes("Before the storm", {{"saveinfo.dat", SaveInfo(5, 14, 3)}}));
  // Adding through the command shows that it works with no settings folder yet; the list it wrote
  // is then replaced by hand below.
  ASSERT_EQ(Tool({"games", "add", dir_.File("u7")}).status, 0);
  std::filesystem::create_directories(dir_.File("config/vantrel"));
  // A link to itself cannot be resolved: asking for its type gives an error instead of a plain
  // "not found", and the listing has to get past that too.
  std::filesystem::create_directory_symlink(dir_.File("loop"), dir_.File("loop"));
  // The line numbers expected below come from this text: 1 the comment, 2 the good game, 3 a
  // missing folder, 4 a relative path, 5 the link to itself.
  WriteFileBytes(dir_.File("config/vantrel/games"), "# mine\n" + dir_.File("u7") + "\n" +
                                                        dir_.File("gone") + "\nrelative\n" +
                                                        dir_.File("loop") + "\n");
  WriteExultSettings("<config>\n <disk>\n  <game>\n   <serpentisle>\n    <path>\n    " +
                     dir_.File("si") + "\n    </path>\n    <savegame_path>" + dir_.File("saves") +
                     "</savegame_path>\n   </serpentisle>\n   <blackgate>\n    <path>" +
                     dir_.File("nowhere") + "</path>\n   </blackgate>\n  </game>\n </disk>\n" +
                     "</config>\n");
  // Taken once all the files are in place, so the comparison at the end covers the listing run
  // alone.
  const std::vector<std::string> before = Listing(dir_.path());
  const ProgramRun run = Tool({"games"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("bg: Ultima VII in " + dir_.File("u7")), std::string::npos) << run.out;
  // The 2 comes from the file name GAME02.U7, the quoted title from inside the archive.
  EXPECT_NE(run.out.find("2   the game's own \"At the inn\": " + dir_.File("u7/GAMEDAT/GAME02.U7")),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("si: Serpent Isle in " + dir_.File("si")), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Exult's serpentisle"), std::string::npos) << run.out;
  // The 3 comes from exult03si.sav. SaveInfo(5, 14, 3) is shown as day 3, 14:05, the minute filled
  // up to two digits.
  EXPECT_NE(run.out.find("3   Exult \"Before the storm\", day 3, 14:05: " +
                         dir_.File("saves/exult03si.sav")),
            std::string::npos)
      << run.out;
  // Each damaged setting by file and line, and nothing else of it shown.
  const std::string own = dir_.File("config/vantrel/games");
  EXPECT_NE(run.err.find(own + ":3: '" + dir_.File("gone") + "' is no folder"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(own + ":4: 'relative' is no absolute path"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(own + ":5: '" + dir_.File("loop") + "' is no folder"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(dir_.File("home/.exult.cfg") + ":11: blackgate: '"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out.find("nowhere"), std::string::npos) << run.out;
  EXPECT_EQ(Listing(dir_.path()), before);
}

TEST_F(Games, DamagedExultSettingsAreReportedWhereTheyGoWrong) {
  WriteGameFolder(dir_.File("si"), "SERPENT ISLE");
  const std::string game = "<path>" + dir_.File("si") + "</path>";
  struct Case {
    std::string text;
    const char* where;  // ":LINE: " and a part of the message
  };
  const Case cases[] = {
      {"<config>\n<disk>\n" + game + "\n</config>\n", ":4: '</config>' closes '<disk>'"},
      {"<config>\n<disk>\n" + game + "\n", ":2: '<disk>' is never closed"},
      {"<config>\n\n<disk", ":3: a '<' without its '>'"},
      {"<config>\n<!-- a note\n" + game, ":2: a comment that never ends"},
      {"</config>", ":1: '</config>' closes nothing"},
  };
  for (const Case& c : cases) {
    WriteExultSettings(c.text);
    const ProgramRun run = Tool({"games"});
    // Damaged settings are a warning: the command still succeeds.
    EXPECT_EQ(run.status, 0) << c.text;
    EXPECT_NE(run.err.find(dir_.File("home/.exult.cfg") + c.where), std::string::npos)
        << c.text << "\n"
        << run.err;
    EXPECT_EQ(run.out.find("Serpent Isle"), std::string::npos) << c.text;
  }
}

TEST_F(Games, AddAndRemoveKeepTheListAndRefuseWhatIsNoGame) {
  WriteGameFolder(dir_.File("si"), "SERPENT ISLE");
  std::filesystem::create_directories(dir_.File("empty"));
  // Status 1 is for a request that cannot be met, here a folder without a game and a game not in
  // the list; status 2 is for a missing argument.
  EXPECT_EQ(Tool({"games", "add", dir_.File("empty")}).status, 1);
  EXPECT_EQ(Tool({"games", "remove", dir_.File("si")}).status, 1);
  EXPECT_EQ(Tool({"games", "add"}).status, 2);
  ASSERT_EQ(Tool({"games", "add", dir_.File("si")}).status, 0);
  // The trailing slash must not make it another game: the run succeeds and the list keeps its
  // single line.
  ASSERT_EQ(Tool({"games", "add", dir_.File("si") + "/"}).status, 0);  // known already
  EXPECT_EQ(ReadFileBytes(dir_.File("config/vantrel/games")), dir_.File("si") + "\n");
  EXPECT_NE(Tool({"games"}).out.find("si: Serpent Isle"), std::string::npos);
  ASSERT_EQ(Tool({"games", "remove", dir_.File("si")}).status, 0);
  // ReadFileBytes also gives "" for a missing file, so this holds whether the list is emptied or
  // deleted.
  EXPECT_EQ(ReadFileBytes(dir_.File("config/vantrel/games")), "");
}

TEST_F(Games, WorldCommandsTakeAKnownGameByNameAndASaveByNumber) {
  const std::string game = dir_.File("demo-exult");
  ASSERT_EQ(Tool({"demo-world", game, "--layout", "exult"}).status, 0);
  ASSERT_EQ(Tool({"games", "add", game}).status, 0);
  std::filesystem::create_directories(dir_.File("elsewhere"));
  // Away from the game's parent folder, and with no folder called bg here, the name can only be
  // found through the list of known games.
  std::filesystem::current_path(dir_.File("elsewhere"));
  // The demo world says it is Ultima VII: it is known as bg.
  const ProgramRun by_name = Tool({"npcs", "bg", "--game-objects", "0", "--format", "csv"});
  // The same request with everything spelled out: save number 0 of bg is the file exult00bg.sav in
  // the game folder, so both runs must print the same table.
  const ProgramRun by_path =
      Tool({"npcs", game, "--game-objects", game + "/exult00bg.sav", "--format", "csv"});
  ASSERT_EQ(by_name.status, 0) << by_name.err;
  EXPECT_EQ(by_name.out, by_path.out);
  const ProgramRun unknown = Tool({"npcs", "nosuch"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("'nosuch' is neither a folder nor a known game"), std::string::npos);
  const ProgramRun no_save = Tool({"npcs", "bg", "--game-objects", "7"});
  EXPECT_EQ(no_save.status, 1);
  EXPECT_NE(no_save.err.find("has no saved game numbered 7"), std::string::npos) << no_save.err;
}

}  // namespace
