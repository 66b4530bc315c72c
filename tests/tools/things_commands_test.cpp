// vantrel-tool objects and npcs on the demo world, run as a user runs them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "demo/texts.h"
#include "tests/demo/demo_world_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "world/writers/game_writers.h"
#include "world/writers/people_writers.h"
#include "world/writers/usecode_writer.h"

namespace {

// The demo world written once for all the tests of this file.
class ThingsCommands : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so later tests share one written copy of the demo
  // world. Tests must leave that copy as it is: those that need different files write another
  // directory, either beside it under dir_ or in a TempDir of their own.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    ASSERT_TRUE(WriteGameDirectory(dir_->File("demo"), DemoWorld()));
  }
  // Deleting dir_ ends the TempDir's life. Game() and Run() dereference dir_, so they work only
  // between SetUpTestSuite() and this call.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Game() { return dir_->File("demo"); }
  // The game directory goes in right after the command, so a test passes only the options that
  // follow it. Tests that read another directory call RunProgram() themselves.
  static ProgramRun Run(const std::string& command, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {ToolProgram(), command, Game()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, "", {}, 60000);
  }
  static TempDir* dir_;
};

TempDir* ThingsCommands::dir_ = nullptr;

// The records of CSV as RFC 4180 has them: quoted fields, doubled quotes,
// CRLF line ends.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  // Starts with one row of one empty field, so rows.back().back() is valid from the first
  // character on. "a,b\r\n" becomes {{"a","b"},{""}}, and the last row is dropped at the end.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a pair of quotes stands for one, so both are consumed here: "a""b" in quotes
      // reads as a"b. A quote at the very end of the text has no follower and closes the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
        rows.back().back() += '"', ++i;
      else if (c == '"')
        quoted = false;
      else
        rows.back().back() += c;
    } else if (c == '"') {
      // Until the closing quote, commas and line ends are data, so a field such as "written day 1,
      // 17:45" stays whole.
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // Steps over the line feed, then opens a row that already holds one empty field. A lone \r
      // or \n does not end a row; it falls through and is kept as text.
      ++i;
      rows.emplace_back(1);
    } else {
      rows.back().back() += c;
    }
  }
  // Relies on the text ending in CRLF, which leaves an empty row behind. Empty text leaves no rows
  // at all.
  rows.pop_back();  // after the last line end
  return rows;
}

// The rows of a CSV listing as column-to-value maps.
std::vector<std::map<std::string, std::string>> Records(const std::string& csv) {
  // Row 0 is the header and gives the keys; records start at row 1. Empty output or a header alone
  // gives no records, and rows[0] is then never read for a record.
  const std::vector<std::vector<std::string>> rows = ParseCsv(csv);
  std::vector<std::map<std::string, std::string>> records;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns one.
    // The loop below stops at the shorter of the two rows, so a ragged row is reported without
    // reading past its end.
    EXPECT_EQ(rows[r].size(), rows[0].size()) << "row " << r;
    std::map<std::string, std::string> record;
    for (std::size_t c = 0; c < rows[0].size() && c < rows[r].size(); ++c)
      record[rows[0][c]] = rows[r][c];
    records.push_back(record);
  }
  return records;
}

// Whether text is one JSON value and nothing more (RFC 8259), strictly.
class JsonChecker {
 public:
  // Keeps a reference, so the text must outlive the checker. The tests build a checker and call
  // Valid() in one expression on a run's output, which lives longer.
  explicit JsonChecker(const std::string& text) : s_(text) {}
  // Call it once per checker: at_ is not reset, so a second call after a success would start at
  // the end and answer false. The last comparison is what refuses anything left behind the value.
  bool Valid() {
    Space();
    if (!Value())
      return false;
    Space();
    return at_ == s_.size();
  }

 private:
  void Space() {
    while (at_ < s_.size() && std::strchr(" \t\r\n", s_[at_]) != nullptr)
      ++at_;
  }
  // Skips white space, then moves on only if c comes next. On a mismatch at_ stays on the
  // unexpected character, so the caller can try something else, as the loop over commas does
  // before it takes the closing bracket.
  bool Take(char c) {
    Space();
    if (at_ < s_.size() && s_[at_] == c)
      return ++at_, true;
    return false;
  }
  bool String() {
    if (!Take('"'))
      return false;
    while (at_ < s_.size() && s_[at_] != '"') {
      const unsigned char c = static_cast<unsigned char>(s_[at_++]);
      if (c < 0x20 || c > 0x7E)
        return false;  // this writer escapes all else
      if (c == '\\') {
        if (at_ >= s_.size())
          return false;
        // Consuming the escaped character here keeps an escaped quote from ending the loop as if
        // it closed the string.
        const char e = s_[at_++];
        if (e == 'u') {
          // Takes exactly four hex digits. The bounds test comes first in the condition, so text
          // cut off inside an escape fails instead of being read past its end.
          for (int k = 0; k < 4; ++k)
            if (at_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[at_++])))
              return false;
        } else if (std::strchr("\"\\/bfnrt", e) == nullptr) {
          return false;
        }
      }
    }
    // The loop stops at a quote or at the end of the text; only the quote makes this succeed, so
    // an unterminated string is refused.
    return Take('"');
  }
  // Chooses by the first character and leaves at_ just past the value. Objects and arrays call
  // back into it, so the recursion goes as deep as the JSON is nested.
  bool Value() {
    Space();
    if (at_ >= s_.size())
      return false;
    const char c = s_[at_];
    if (c == '"')
      return String();
    if (c == '{' || c == '[') {
      const char end = c == '{' ? '}' : ']';
      ++at_;
      // The empty object or array has to be settled before the loop, since the loop demands at
      // least one member.
      if (Take(end))
        return true;
      // An object's member needs a string and a colon before its value; an array's member is the
      // value alone. A comma promises another member, so [1,] fails: Value() meets the bracket and
      // finds no number there.
      do {
        if (c == '{' && !(String() && Take(':')))
          return false;
        if (!Value())
          return false;
      } while (Take(','));
      return Take(end);
    }
    // Compares only the word's own length. In "nullx" the word is accepted, and the x is then
    // refused by whoever reads next: Take() for a bracket or comma, or the end test in Valid().
    for (const char* word : {"true", "false", "null"}) {
      if (s_.compare(at_, std::strlen(word), word) == 0)
        return at_ += std::strlen(word), true;
    }
    // Reads whole numbers only, with an optional minus. For 1.5 it stops at the point, which the
    // next reader refuses.
    const std::size_t start = at_;
    if (s_[at_] == '-')
      ++at_;
    while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_])))
      ++at_;
    // The last character taken must be a digit, so a bare minus is refused. Testing at_ > start
    // first covers a character that starts no value at all, where nothing was taken.
    return at_ > start && std::isdigit(static_cast<unsigned char>(s_[at_ - 1]));
  }
  const std::string& s_;
  std::size_t at_ = 0;
};

TEST_F(ThingsCommands, EveryLockNamesItsKeysWhereverTheyLie) {
  const ProgramRun run = Run("objects", {"--kind", "keys,locks", "--format", "csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto records = Records(run.out);
  // Filled in a pass of its own before the locks are checked, since a lock may be listed ahead of
  // its key.
  std::set<std::string> keys_held;
  int carried = 0, contained = 0;
  for (const auto& r : records) {
    // A key held by nothing lies in the open, so its place is written as "at x,y". These strings
    // must be spelled as the lock's own text spells them, for they are compared whole further
    // down.
    if (r.at("name") == "a key")
      keys_held.insert(r.at("held_by").empty() ? "at " + r.at("x") + "," + r.at("y")
                                               : r.at("held_by"));
  }
  for (const auto& r : records) {
    if (r.at("name") == "a key") {
      EXPECT_EQ(r.at("shape"), "641");
      // rfind(prefix, 0) can match only at position 0, so comparing it with 0 asks whether the
      // text starts with the prefix. The tests below use the same form.
      EXPECT_EQ(r.at("what").rfind("opens ", 0), 0u) << r.at("what");
      continue;
    }
    std::string what = r.at("what");
    // Doors put "locked, " ahead of the words that other locks begin with. Cutting it off lets one
    // check serve both: "locked, needs a key in a chest at ..." becomes "needs a key in a chest at
    // ...".
    if (r.at("name") == "a door") {
      ASSERT_EQ(what.rfind("locked, ", 0), 0u) << "a door's frame says it is locked: " << what;
      what = what.substr(std::strlen("locked, "));
    }
    ASSERT_EQ(what.rfind("needs a key ", 0), 0u) << r.at("name") << ": " << what;
    // What remains is the place alone, such as "carried by ..." or "in a chest at ...", ready to
    // be looked up among the places where keys were found.
    const std::string where = what.substr(std::strlen("needs a key "));
    EXPECT_EQ(keys_held.count(where), 1u) << "no key " << where;
    // The comparison adds 1 when it holds and 0 when not.
    carried += where.rfind("carried by ", 0) == 0;
    contained += where.rfind("in a chest at ", 0) == 0;
    // The lock's own key opens it back.
    bool found = false;
    // The lookup above proves only that some key lies there. This one goes the other way: a key of
    // the same quality must name this very lock, by name and position, in its own "opens" text.
    for (const auto& k : records) {
      found = found || (k.at("name") == "a key" && k.at("quality") == r.at("quality") &&
                        k.at("what").find(r.at("name") + " at " + r.at("x") + "," + r.at("y")) !=
                            std::string::npos);
    }
    EXPECT_TRUE(found) << r.at("name") << " at " << r.at("x") << "," << r.at("y");
  }
  EXPECT_GE(carried, 8) << "each shop's chest, its key carried by the shopkeeper";
  EXPECT_GE(contained, 6) << "the locked doors, their keys in other houses' chests";
}

TEST_F(ThingsCommands, TellsWhereAPersonIsAtTwoHours) {
  struct Case {
    const char* hour;
    const char* activity;
  };
  // In the game's own words, from TEXT.FLX.
  const Case cases[] = {{"9", "Tend shop"}, {"21", "Sleep"}, {"3", "Sleep"}, {"19", "Eat"}};
  // A set, so the two sleeping hours, 21 and 3, count as one place: four cases, three places.
  std::set<std::string> places;
  for (const Case& c : cases) {
    // The name is given in lower case while the record must say "Marta", so this also checks that
    // case is ignored.
    const ProgramRun run = Run("npcs", {"--name", "marta", "--at", c.hour, "--format", "csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto records = Records(run.out);
    ASSERT_EQ(records.size(), 1u) << run.out;
    EXPECT_EQ(records[0].at("name"), "Marta");
    EXPECT_EQ(records[0].at("activity"), c.activity) << c.hour << " o'clock";
    places.insert(records[0].at("at_x") + "," + records[0].at("at_y"));
  }
  EXPECT_EQ(places.size(), 3u) << "counter, bed and supper table are three places";

  const ProgramRun table = Run("npcs", {"--at", "21"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("at 21:00: doing"), std::string::npos) << table.out.substr(0, 300);
  // The lines are read in a fixed order: the game, the column heads, then Avatar, Marta and
  // Garrick. Another person listed before them would shift every check below.
  std::istringstream lines(table.out);
  std::string game, header, avatar, marta, garrick;
  std::getline(lines, game);
  EXPECT_EQ(game, "game: Ultima VII");
  std::getline(lines, header);
  std::getline(lines, avatar);
  std::getline(lines, marta);
  std::getline(lines, garrick);
  EXPECT_EQ(marta.find("Marta"), avatar.find("Avatar")) << "aligned columns";
  EXPECT_NE(garrick.find("Patrol"), std::string::npos) << garrick;

  // Without --at the whole day is told, its entries parted by "; ". The second search includes
  // that separator, so it cannot match the first entry.
  const ProgramRun day = Run("npcs", {"--name", "Garrick"});
  EXPECT_NE(day.out.find("0:00 Patrol at "), std::string::npos) << day.out;
  EXPECT_NE(day.out.find("; 12:00 Patrol at "), std::string::npos) << day.out;
}

// At an hour of their day a person is drawn standing, facing as they were:
// the table, the CSV and the JSON tell that frame beside the one NPC.DAT
// holds (a pose of 10, facing by bits 16 and 32); where the player leads,
// their own.
TEST_F(ThingsCommands, TellsTheFrameAPersonIsDrawnInAtAnHour) {
  // A changed copy of the demo world: two people take the place of its own, with positions and
  // frames picked so that stored and scheduled values differ.
  world::GameWorld world = DemoWorld();
  std::vector<world::PersonRecord> people(2);
  people[0].name = "Avatar";
  people[0].shape = people[1].shape = 201;
  // 58 is the pose 10 plus both facing bits, 16 + 32 = 48. Standing drops the pose and keeps the
  // facing, so the expected frame is 48.
  people[0].frame = people[1].frame = 48 + 10;
  // Being in the party is what exempts the first person from a schedule: their place and frame
  // must come out unchanged.
  people[0].in_party = true;
  people[1].name = "Sitter";
  std::tie(people[0].x, people[0].y) = std::make_pair(100, 100);
  std::tie(people[1].x, people[1].y) = std::make_pair(110, 100);
  // Both lists of files are gone through and the data is replaced wherever its name occurs, so
  // neither keeps the demo world's people or schedules.
  for (auto* files : {&world.initgame_files, &world.static_files}) {
    for (auto& file : *files) {
      if (file.first == "NPC.DAT")
        file.second = world::PeopleFileBytes(people, false);
      // One list per person, in order: none for Avatar, one entry for Sitter. Its 120,100 lies ten
      // tiles from the 110,100 stored for them, so the output shows which of the two was used.
      if (file.first == "SCHEDULE.DAT")
        file.second = world::ScheduleFileBytes({{}, {{3, 7, 120, 100, 0, 0x7F}}}, false);
    }
  }
  // A directory beside "demo", so the world the other tests share stays untouched.
  const std::string game = dir_->File("sitter");
  ASSERT_TRUE(WriteGameDirectory(game, world));
  const auto npcs = [&](const std::string& format) {
    const ProgramRun run =
        RunProgram({ToolProgram(), "npcs", game, "--at", "9", "--format", format}, "", {}, 60000);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  const auto records = Records(npcs("csv"));
  ASSERT_EQ(records.size(), 2u);
  // Avatar keeps 100 and 58; Sitter moves to 120 and turns from 58 to 48. The "frame" column is 58
  // for both, since it tells what is stored.
  const struct {
    const char* name;
    const char* at_x;
    const char* at_frame;
  } cases[] = {{"Avatar", "100", "58"}, {"Sitter", "120", "48"}};
  for (std::size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(records[p].at("name"), cases[p].name);
    EXPECT_EQ(records[p].at("frame"), "58") << cases[p].name << ": as NPC.DAT holds it";
    EXPECT_EQ(records[p].at("at_x"), cases[p].at_x) << cases[p].name;
    EXPECT_EQ(records[p].at("at_frame"), cases[p].at_frame) << cases[p].name;
  }
  const std::string json = npcs("json");
  EXPECT_NE(json.find("\"at_hour\":{\"activity\":\"Tend shop\",\"x\":120,\"y\":100,"
                      "\"lift\":0,\"frame\":48,"),
            std::string::npos)
      << json;
  // The first line names the game and is read only to get past it.
  std::istringstream table(npcs("table"));
  std::string line, header, avatar, sitter;
  std::getline(table, line);
  std::getline(table, header);
  std::getline(table, avatar);
  std::getline(table, sitter);
  // Takes what follows the last space, that is, the last column. It works only while lines end
  // without trailing blanks.
  EXPECT_EQ(header.substr(header.rfind(' ') + 1), "frame") << header;
  EXPECT_EQ(sitter.substr(sitter.rfind(' ') + 1), "48") << sitter;
  EXPECT_NE(sitter.find("201:58"), std::string::npos) << sitter;
}

TEST_F(ThingsCommands, ShowsAnEggOfEveryKindAndWhatItDoes) {
  const ProgramRun run = Run("objects", {"--kind", "eggs", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(JsonChecker(run.out).Valid()) << run.out.substr(0, 500);
  for (const char* kind : {"monster", "jukebox", "sound effect", "voice", "usecode", "missile",
                           "teleport", "weather", "path", "button", "intermap"}) {
    // The search includes the key and the quotes, so "path" or "button" cannot be satisfied by the
    // same word in a description.
    EXPECT_NE(run.out.find("\"egg_kind\":\"" + std::string(kind) + "\""), std::string::npos)
        << kind;
  }
  for (const char* what :
       {"monster: 3 wolves at most (shape 205, frame 0), party near, within 6 tiles, 1 lift up "
        "or down, 60%, once",
        "usecode: function welcome_to_town", "teleport: to path egg 3", "path 4, external"}) {
    EXPECT_NE(run.out.find(what), std::string::npos) << what;
  }
}

TEST_F(ThingsCommands, FindsNestedContentsByTheirPluralNames) {
  // Capitals and a plural: the search must ignore case and match the name as displayed, "7 gems".
  const ProgramRun gems = Run("objects", {"--name", "GEMS", "--format", "csv"});
  ASSERT_EQ(gems.status, 0) << gems.err;
  const auto records = Records(gems.out);
  // Fatal, since with no records the loop below would pass without checking anything.
  ASSERT_GE(records.size(), 7u);
  for (const auto& r : records) {
    EXPECT_EQ(r.at("name"), "7 gems");
    EXPECT_EQ(r.at("held_by").rfind("in a bag, in a chest at ", 0), 0u) << r.at("held_by");
    // A thing inside containers reports the chest's square as its own x and y, however deep it
    // lies.
    EXPECT_EQ(r.at("held_by"), "in a bag, in a chest at " + r.at("x") + "," + r.at("y"));
  }
  // The singular must find piles too, though they are displayed as "40 gold coins" and "12 gold
  // coins".
  const ProgramRun coins = Run("objects", {"--name", "gold coin", "--kind", "game"});
  EXPECT_NE(coins.out.find("40 gold coins"), std::string::npos) << "a pile on a square";
  EXPECT_NE(coins.out.find("12 gold coins"), std::string::npos) << "in a bag";
}

TEST_F(ThingsCommands, ASavedGameShowsWhatHasMoved) {
  const std::string save = Game() + "/GAMEDAT";
  // The same search on the new game. The 34 coins must be missing here, which shows that they come
  // from the save and not from the starting world.
  const ProgramRun start =
      Run("objects", {"--name", "gold coins", "--kind", "quantities", "--format", "csv"});
  const ProgramRun saved = Run("objects", {"--game-objects", save, "--name", "gold coins", "--kind",
                                           "quantities", "--format", "csv"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(start.out.find("34 gold coins"), std::string::npos);
  EXPECT_NE(saved.out.find("34 gold coins"), std::string::npos) << "the pile, moved";
  const ProgramRun key = Run("objects", {"--game-objects", save, "--kind", "carried"});
  EXPECT_NE(key.out.find("carried by Avatar (person 0)"), std::string::npos) << key.out;
  const ProgramRun marta =
      Run("npcs", {"--game-objects", save, "--name", "Marta", "--format", "json"});
  EXPECT_TRUE(JsonChecker(marta.out).Valid()) << marta.out;
  EXPECT_NE(marta.out.find("\"asleep\":false"), std::string::npos) << marta.out;
}

// The save's clock (GAMEWIN.DAT) is its now: told above the people, and
// --at now takes its hour; its notebook lists as notes, in every format.
TEST_F(ThingsCommands, ASavedGamesClockIsNowAndItsNotesList) {
  const std::string save = Game() + "/GAMEDAT";
  const ProgramRun people = Run("npcs", {"--game-objects", save, "--name", "Marta"});
  ASSERT_EQ(people.status, 0) << people.err;
  // find() must give 0, so these two lines open the output, ahead of the people.
  EXPECT_EQ(people.out.find("game: Ultima VII\nsaved at: day 2, 9:20\n"), 0u) << people.out;
  const ProgramRun now =
      Run("npcs", {"--game-objects", save, "--name", "Marta", "--at", "now", "--format", "csv"});
  ASSERT_EQ(now.status, 0) << now.err;
  const auto at_now = Records(now.out);
  ASSERT_EQ(at_now.size(), 1u);
  // The clock stands at 9:20, so "now" is hour 9, and the answer matches what --at 9 gives for her
  // in the new game.
  EXPECT_EQ(at_now[0].at("activity"), "Tend shop");
  const ProgramRun json = Run("npcs", {"--game-objects", save, "--format", "json"});
  EXPECT_TRUE(JsonChecker(json.out).Valid()) << json.out.substr(0, 300);
  EXPECT_NE(json.out.find("\"clock\":{\"day\":2,\"hour\":9,\"minute\":20,"), std::string::npos);
  // The new game has no clock to be now.
  const ProgramRun refused = Run("npcs", {"--at", "now"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("--at now needs a saved game that holds its clock"), std::string::npos)
      << refused.err;

  const ProgramRun notes =
      Run("objects", {"--game-objects", save, "--kind", "notes", "--format", "csv"});
  ASSERT_EQ(notes.status, 0) << notes.err;
  const auto rows = Records(notes.out);
  ASSERT_EQ(rows.size(), 3u) << notes.out;
  EXPECT_EQ(rows[0].at("name"), "a note of the game's");
  EXPECT_EQ(rows[1].at("what"), "written day 1, 17:45");
  // Quotes, an ampersand and angle brackets must come through unchanged. In the CSV the quotes are
  // doubled, and ParseCsv() halves them again.
  EXPECT_EQ(rows[1].at("text"),
            "40 gold coins on the square: took 34 & left 6 \"for luck\". <Don't tell Marta>");
  // A note is not an object, so the columns that describe one stay empty.
  EXPECT_EQ(rows[1].at("shape"), "");
  // Searches at the position the earlier listing gave for the third note, and by two words in
  // another case. The index must still be 2, its number in the whole notebook, though it is the
  // only note left.
  const ProgramRun near = Run("objects", {"--game-objects", save, "--kind", "notes", "--near",
                                          rows[2].at("x") + "," + rows[2].at("y") + ",0", "--text",
                                          "SHOP key", "--format", "json"});
  EXPECT_TRUE(JsonChecker(near.out).Valid()) << near.out;
  EXPECT_NE(near.out.find("\"notes\":[\n{\"index\":2,"), std::string::npos) << near.out;
  const ProgramRun table = Run("objects", {"--game-objects", save, "--kind", "notes"});
  EXPECT_NE(table.out.find("written day 2, 9:05   Marta's shop opens at nine."), std::string::npos)
      << table.out;
}

TEST_F(ThingsCommands, WritesCsvWithItsHeaderAndJsonThatParses) {
  const ProgramRun csv = Run("objects", {"--region", "2490,320,20,20", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // The names and their order are compared whole, so adding, renaming or moving a column breaks
  // this line.
  EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n")),
            "name,shape,frame,quality,quantity,flags,x,y,lift,superchunk,chunk,held_by,what,text");
  const auto records = Records(csv.out);
  ASSERT_FALSE(records.empty());
  for (const auto& r : records) {
    const int x = std::stoi(r.at("x")), y = std::stoi(r.at("y"));
    // A region is a corner and a size, with its far edges outside: 2490 and 20 take in x from 2490
    // to 2509, and 320 and 20 take in y from 320 to 339.
    EXPECT_TRUE(x >= 2490 && x < 2510 && y >= 320 && y < 340) << x << "," << y;
    // Chunks are 16 tiles wide, counted by whole division: 2490,320 lies in chunk 155,20.
    EXPECT_EQ(r.at("chunk"), std::to_string(x / 16) + "," + std::to_string(y / 16));
  }
  const ProgramRun json =
      Run("objects", {"--near", "2500,330,6", "--kind", "npcs,game", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(JsonChecker(json.out).Valid()) << json.out.substr(0, 500);
  EXPECT_NE(json.out.find("\"name\":\"Garrick\""), std::string::npos);
}

// Serpent Isle's demo world, as demo-world --game si writes it, read as
// Serpent Isle: the game named, its people's flags, the key ring from the
// saved game, quantities beside qualities.
TEST(SerpentIsleCommands, SayTheGameAndReadWhatItsFilesHold) {
  // Stands outside the fixture because it needs another game's world, which it has the tool itself
  // write, so demo-world is tested along the way.
  TempDir dir;
  const ProgramRun written =
      RunProgram({ToolProgram(), "demo-world", dir.File("si"), "--game", "si"});
  ASSERT_EQ(written.status, 0) << written.err;
  const std::string save = dir.File("si/GAMEDAT");
  const ProgramRun table =
      RunProgram({ToolProgram(), "npcs", dir.File("si"), "--game-objects", save});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out.rfind("game: Serpent Isle\n", 0), 0u) << table.out.substr(0, 80);
  const ProgramRun people = RunProgram(
      {ToolProgram(), "npcs", dir.File("si"), "--game-objects", save, "--format", "csv"});
  // Looked up with [] below, so a person missing from the list gives an empty status and a failed
  // comparison, not an exception.
  std::map<std::string, std::string> status;
  for (const auto& r : Records(people.out))
    status[r.at("name")] = r.at("status");
  EXPECT_EQ(status["Garrick"], "zombie");
  EXPECT_EQ(status["Marta"], "met");
  EXPECT_EQ(status["Seer"], "polymorphed");
  EXPECT_EQ(status["Rowan"], "in party,petra");
  const ProgramRun json = RunProgram({ToolProgram(), "objects", dir.File("si"), "--game-objects",
                                      save, "--kind", "keys", "--format", "json"});
  EXPECT_TRUE(JsonChecker(json.out).Valid()) << json.out.substr(0, 300);
  EXPECT_EQ(json.out.rfind("{\"game\":\"Serpent Isle\",", 0), 0u) << json.out.substr(0, 80);
  EXPECT_NE(json.out.find("\"key_ring\":[22]"), std::string::npos);
  const ProgramRun things = RunProgram({ToolProgram(), "objects", dir.File("si"), "--game-objects",
                                        save, "--name", "key ring", "--format", "csv"});
  const auto ring = Records(things.out);
  ASSERT_EQ(ring.size(), 1u) << things.out;
  EXPECT_EQ(ring[0].at("what").rfind("holds 1 key, opens a chest at ", 0), 0u)
      << ring[0].at("what");
  // Read without the save, so these are the things people carry at the start of the game.
  const ProgramRun coins = RunProgram({ToolProgram(), "objects", dir.File("si"), "--name",
                                       "gold coin", "--kind", "carried", "--format", "csv"});
  for (const auto& r : Records(coins.out)) {
    EXPECT_EQ(r.at("name"), "5 gold coins");
    // For a counted thing the number goes under quantity and quality stays blank.
    EXPECT_EQ(r.at("quality"), "");
    EXPECT_EQ(r.at("quantity"), "5");
    EXPECT_EQ(r.at("flags"), "okay to take");
  }
}

TEST_F(ThingsCommands, SignsAndBooksSayWhatTheirQualityPicks) {
  const ProgramRun all = Run("objects", {"--kind", "game", "--format", "csv"});
  ASSERT_EQ(all.status, 0) << all.err;
  // An unreadable USECODE would leave the listing at status 0 and show only as a note on the error
  // stream, so that stream must be empty too.
  EXPECT_EQ(all.err, "");
  // Sets drop repeats, so the sizes checked below count different texts, not objects.
  std::map<std::string, std::set<std::string>> said;  // by name
  std::map<std::string, std::string> book_by_quality;
  for (const auto& r : Records(all.out)) {
    if (!r.at("text").empty())
      said[r.at("name")].insert(r.at("text"));
    // Only the first 24 characters are kept. Lines are joined by " / ", so the blank line after a
    // title shows as " /  / ", as in "Herbs of the Marsh /  / ".
    if (r.at("name") == "a book")
      book_by_quality[r.at("quality")] = r.at("text").substr(0, 24);
  }
  // Every town's sign its own words; the runes' digraphs in plain letters.
  EXPECT_EQ(said["a sign"].size(), 8u);
  EXPECT_EQ(said["a sign"].count("WELCOME TO / NORTHWICK"), 1u);
  EXPECT_EQ(said["a sign"].count("WELCOME TO / KINGSBRIDGE"), 1u);
  EXPECT_EQ(said["a gravestone"],
            std::set<std::string>{"HERE LIES / ODO THE SMITH / WHO FORGED / HIS LAST NAIL"});
  EXPECT_EQ(said["a plaque"], std::set<std::string>{"RING THE BELL / AT EASTER DAWN"});
  EXPECT_EQ(book_by_quality,
            (std::map<std::string, std::string>{{"0", "The pages of this book a"},
                                                {"1", "The Chronicle of Ashford"},
                                                {"2", "Herbs of the Marsh /  / "}}));
  EXPECT_EQ(said["a scroll"].size(), 3u);

  // Found by their words, any case, every word; JSON keeps the lines and the gump.
  const ProgramRun found = Run("objects", {"--text", "welcome northWICK", "--format", "csv"});
  ASSERT_EQ(found.status, 0) << found.err;
  const auto records = Records(found.out);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("name"), "a sign");
  EXPECT_EQ(Records(Run("objects", {"--text", "welcome nowhere", "--format", "csv"}).out).size(),
            0u);
  const ProgramRun plaque = Run("objects", {"--text", "bell", "--format", "json"});
  ASSERT_EQ(plaque.status, 0) << plaque.err;
  EXPECT_TRUE(JsonChecker(plaque.out).Valid()) << plaque.out;
  // The pages keep the rune font's own characters, where one sign stands for two letters: "RI* (E
  // BELL" is "RING THE BELL" and "+,ER" is "EASTER". The CSV text above has them spelled out.
  EXPECT_NE(plaque.out.find("\"texts\":[{\"kind\":\"plaque\",\"gump\":51,\"font\":6,\"runes\":true,"
                            "\"pages\":[[\"RI* (E BELL\",\"AT +,ER DAWN\"]]"),
            std::string::npos)
      << plaque.out;
  EXPECT_NE(plaque.out.find("\"depends_on_flag\":true"), std::string::npos);
  const ProgramRun scroll = Run("objects", {"--text", "ferry", "--format", "json"});
  EXPECT_NE(scroll.out.find("{\"kind\":\"scroll\",\"gump\":55,\"font\":4,\"runes\":false,"
                            "\"pages\":[[\"Notice\",\"\",\"The ferry runs"),
            std::string::npos)
      << scroll.out;
}

TEST_F(ThingsCommands, AUsecodeThatCannotBeReadFailsOnlyTheSearchByText) {
  // A directory of its own, because the next step spoils a file in it.
  TempDir dir;
  ASSERT_TRUE(WriteGameDirectory(dir.File("game"), DemoWorld()));
  ASSERT_TRUE(
      world::WriteWholeFile(dir.File("game/STATIC/USECODE"), std::string("\x34\x03\xff\x7f", 4)));
  const auto run = [&](std::vector<std::string> arguments) {
    // The program, command and directory go in front, so callers pass only options. The vector is
    // taken by value and can be changed freely.
    arguments.insert(arguments.begin(), {ToolProgram(), "objects", dir.File("game")});
    return RunProgram(arguments, "", {}, 60000);
  };
  // A search by text cannot do without USECODE, so it fails, names the file and prints no partial
  // list.
  const ProgramRun search = run({"--text", "welcome"});
  EXPECT_EQ(search.status, 1);
  EXPECT_NE(search.err.find("game/STATIC/USECODE"), std::string::npos) << search.err;
  EXPECT_EQ(search.out, "");
  // A search by name can do without the texts, so it succeeds and only notes the trouble on the
  // error stream.
  const ProgramRun listing = run({"--name", "sign"});
  EXPECT_EQ(listing.status, 0) << listing.err;
  EXPECT_NE(listing.err.find("note: "), std::string::npos) << listing.err;
  EXPECT_NE(listing.err.find("game/STATIC/USECODE"), std::string::npos) << listing.err;
  EXPECT_NE(listing.out.find("a sign"), std::string::npos);
}

// A patch folder's USECODE over STATIC's: its functions take the place of
// those of the same id, the others stay.
TEST_F(ThingsCommands, APatchFoldersFunctionsTakeThePlaceOfStatics) {
  TempDir dir;
  ASSERT_TRUE(WriteGameDirectory(dir.File("game"), DemoWorld()));
  world::UsecodeFunctionSource plaque;
  // The function's id is the plaque's shape number, which is how it comes to replace the one
  // STATIC holds for plaques.
  plaque.id = demo::SHAPE_PLAQUE;
  world::UsecodeAssembler a(&plaque);
  // The arguments are pushed before the call that takes them: an array of one line, then 51, the
  // gump that the demo world's plaque shows in JSON as well.
  a.PushString("A NEW PLAQUE");
  a.MakeArray(1);
  a.PushInt(51);
  a.CallIntrinsic(0x32, 2, false);  // display_runes
  a.Return();
  ASSERT_TRUE(a.Finish());
  std::filesystem::create_directories(dir.File("game/patch"));
  ASSERT_TRUE(
      world::WriteWholeFile(dir.File("game/patch/USECODE"), world::UsecodeFileBytes({plaque})));
  const ProgramRun run =
      RunProgram({ToolProgram(), "objects", dir.File("game"), "--kind", "game", "--format", "csv"},
                 "", {}, 60000);
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> said;
  for (const auto& r : Records(run.out)) {
    // The gravestone is the control: the patch has no function for it, so its words must still
    // come from STATIC.
    if (r.at("name") == "a plaque" || r.at("name") == "a gravestone")
      said.insert(r.at("text"));
  }
  // Comparing the whole set also proves that the plaque's old text is gone.
  EXPECT_EQ(said, (std::set<std::string>{
                      "A NEW PLAQUE", "HERE LIES / ODO THE SMITH / WHO FORGED / HIS LAST NAIL"}));
}

TEST_F(ThingsCommands, UsageErrorsExitTwo) {
  // No directory G is made here, so the refusal has to come from the arguments alone. In the two
  // lines with --near and --region, the first also has a number too few, while the second is well
  // formed and fails for the pairing.
  const char* const cases[] = {
      "objects",                     // no game directory
      "objects G --format xml",      // no such format
      "objects G --kind dragons",    // no such kind
      "objects G --shape 70000",     // past 16 bits
      "objects G --shape 5:300",     // frame past 255
      "objects G --region 0,0,0,5",  // empty
      "objects G --near 1,2 --region 0,0,1,1",
      "objects G --near 1,2,3 --region 0,0,1,1",
      "npcs G --at 24",          // no such hour
      "npcs G --kind eggs",      // objects' option
      "objects G --palette 1",   // a drawing option
      "npcs G --game-objects=",  // an empty save
      "objects G --text",        // no words
      "npcs G --text sign",      // objects' option
  };
  for (const char* args : cases) {
    const ProgramRun run = RunVantrelTool(args);
    // Status 2 sets a wrong command line apart from the 1 that a well-formed but failing run
    // gives.
    EXPECT_EQ(run.status, 2) << args << ": " << run.err;
    EXPECT_NE(run.err.find("usage: vantrel-tool "), std::string::npos) << args;
  }
}

}  // namespace
