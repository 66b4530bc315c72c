// What a saved game says of itself, from each form: its title and Exult's
// SAVEINFO.DAT.
#include "world/files/save_details.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "world/files/zip_archive.h"
#include "world/writers/game_writers.h"
#include "world/writers/save_writers.h"

using world::ReadSaveDetails;
using world::SaveDetails;

namespace {

// SAVEINFO.DAT: saved at 2026-month-24 18:30:15, on the game's day 3 at 21:05.
std::string SaveInfo(int month) {
  std::string info(64, '\0');
  const int fields[] = {30, 18, 24, month, 2026 & 0xFF, 2026 >> 8, 5, 21, 3, 0};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    info[i] = static_cast<char>(fields[i]);
  info[14] = 15;  // the second, after the count of saves, the party and a spare byte
  return info;
}

// A Flex of files as the game saves them: each a 13-byte name, then its bytes.
std::string GameSave(const std::string& title) {
  std::string entry = "U7IREG00";
  entry.resize(13, '\0');
  return world::FlexArchive(title, {entry + "objects"});
}

TEST(ReadSaveDetails, EachFormGivesItsTitleAndExultsTimes) {
  TempDir temp;
  std::filesystem::create_directories("GAMEDAT");
  WriteFileBytes("GAMEDAT/U7IREG00", "objects");
  WriteFileBytes("GAMEDAT/saveinfo.dat", SaveInfo(12));
  WriteFileBytes(
      "exult.sav",
      world::ExultZipBytes("Marta's key", {{"u7ireg00", "x"}, {"saveinfo.dat", SaveInfo(12)}}));
  WriteFileBytes("odd.sav", world::ExultZipBytes(
                                "  a\tb  ", {{"u7ireg00", "x"}, {"saveinfo.dat", SaveInfo(13)}}));
  WriteFileBytes("GAME00.U7", GameSave("The game's own"));
  WriteFileBytes("short.sav",
                 world::ExultZipBytes("Short", {{"u7ireg00", "x"}, {"saveinfo.dat", "too short"}}));
  // As the demo world writes it, with a party of two after the 64 bytes.
  world::SavedAt saved_at;
  saved_at.year = 2026;
  saved_at.month = 12;
  saved_at.day = 24;
  saved_at.hour = 18;
  saved_at.minute = 30;
  saved_at.second = 15;
  world::GameClock clock;
  clock.day = 3;
  clock.hour = 21;
  clock.minute = 5;
  std::vector<world::PersonRecord> party(2);
  party[1].name = "Rowan";
  party[1].shape = 0x1A2;
  const std::string written = world::SaveInfoFileBytes(saved_at, clock, 1, party);
  ASSERT_EQ(written.size(), 3 * 64u);
  EXPECT_EQ(written[12], 2) << "the party's size";
  EXPECT_EQ(written.substr(128, 6), std::string("Rowan\0", 6));
  EXPECT_EQ(written.substr(146, 2), "\xa2\x01");
  WriteFileBytes("written.sav",
                 world::ExultZipBytes("Written", {{"u7ireg00", "x"}, {"saveinfo.dat", written}}));
  struct Case {
    const char* path;
    const char* title;
    int year, month, game_day, game_hour;  // 0 and -1: not told
  };
  const Case cases[] = {
      {"exult.sav", "Marta's key", 2026, 12, 3, 21},
      {"GAMEDAT", "", 2026, 12, 3, 21},
      // A time that is no date is left out; the game's time stays.
      {"odd.sav", "a?b", 0, 0, 3, 21},
      {"GAME00.U7", "The game's own", 0, 0, -1, -1},
      {"short.sav", "Short", 0, 0, -1, -1},
      {"written.sav", "Written", 2026, 12, 3, 21},
  };
  for (const Case& c : cases) {
    SaveDetails details;
    std::string error;
    ASSERT_TRUE(ReadSaveDetails(c.path, &details, &error)) << c.path << ": " << error;
    EXPECT_EQ(details.title, c.title) << c.path;
    EXPECT_EQ(details.year, c.year) << c.path;
    EXPECT_EQ(details.month, c.month) << c.path;
    EXPECT_EQ(details.game_day, c.game_day) << c.path;
    EXPECT_EQ(details.game_hour, c.game_hour) << c.path;
    if (c.year > 0) {
      EXPECT_EQ(details.day, 24) << c.path;
      EXPECT_EQ(details.hour, 18) << c.path;
      EXPECT_EQ(details.minute, 30) << c.path;
      EXPECT_EQ(details.second, 15) << c.path;
    }
  }
  // What is no save keeps what its first bytes say, and says why it is none.
  WriteFileBytes("broken.sav", "Broken: not an archive");
  SaveDetails details;
  std::string error;
  EXPECT_FALSE(ReadSaveDetails("broken.sav", &details, &error));
  EXPECT_EQ(details.title, "Broken: not an archive");
  EXPECT_NE(error.find("broken.sav"), std::string::npos) << error;
  EXPECT_FALSE(ReadSaveDetails("missing.sav", &details, &error));
}

}  // namespace
