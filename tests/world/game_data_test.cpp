// The files of a new or saved game by name, from each form that holds them:
// another map's come as "mapNN/NAME" whichever the form.
#include "world/files/game_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "world/files/game_identity.h"
#include "world/files/zip_archive.h"
#include "world/writers/game_writers.h"

using world::ExultZipBytes;
using world::FolderNames;
using world::GameData;
using world::GameDataFile;
using world::InitGameBytes;
using world::ReadGameData;

namespace {

// Exult's packed member: each file a 12-byte name, a 32-bit size, its bytes.
std::string Packed(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out;
  for (const auto& file : files) {
    std::string name = file.first;
    // Pads a short name with zeros and cuts a long one, so the size starts at byte 12 of each
    // file's part.
    name.resize(12, '\0');
    out += name;
    // The size goes out low byte first: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<char>(file.second.size() >> (8 * i)));
    out += file.second;
  }
  // A name of twelve zeros, with no size after it, ends the list.
  return out + std::string(12, '\0');
}

TEST(ReadGameData, EachFormGivesTheMainMapsFilesAndAnotherMapsByFolder) {
  TempDir dir;
  std::filesystem::create_directories("gamedat/map01");
  WriteFileBytes("gamedat/U7IREG00", "main");
  WriteFileBytes("gamedat/map01/u7ireg00", "other");
  // Here the other map is an archive of its own inside the first, under its folder's name. The zip
  // forms below hold it either as members with the folder in their names or as one packed member
  // for each map.
  WriteFileBytes("flex.sav", InitGameBytes({{"U7IREG00", "main"},
                                            {"map01", InitGameBytes({{"u7ireg00", "other"}})}}));
  WriteFileBytes("members.sav",
                 ExultZipBytes("a save", {{"u7ireg00", "main"}, {"map01/u7ireg00", "other"}}));
  WriteFileBytes("packed.sav",
                 ExultZipBytes("a save", {{"GAMEDAT", Packed({{"u7ireg00", "main"}})},
                                          {"map01", Packed({{"u7ireg00", "other"}})}}));
  for (const char* save : {"gamedat", "flex.sav", "members.sav", "packed.sav"}) {
    GameData data;
    std::string error;
    ASSERT_TRUE(ReadGameData(FolderNames{}, save, &data, &error)) << save << ": " << error;
    // The names asked for are in upper case while most forms store them in lower case, so the
    // lookup has to ignore case.
    const GameDataFile* main = FindGameDataFile(data, "U7IREG00");
    const GameDataFile* other = FindGameDataFile(data, "MAP01/U7IREG00");
    ASSERT_NE(main, nullptr) << save;
    ASSERT_NE(other, nullptr) << save;
    EXPECT_EQ(std::string(main->bytes.begin(), main->bytes.end()), "main") << save;
    EXPECT_EQ(std::string(other->bytes.begin(), other->bytes.end()), "other") << save;
    // Just the two files: the map01 archive or packed member must not be listed as a file beside
    // what it holds.
    EXPECT_EQ(data.files.size(), 2u) << save;
  }
}

}  // namespace

TEST(GameOfIdentity, NamesTheFourGamesAndNothingElse) {
  const std::pair<const char*, world::Game> cases[] = {
      {"ULTIMA7\r\n", world::Game::kUltima7},        {"FORGE\x1a", world::Game::kForgeOfVirtue},
      {"SERPENT ISLE\n", world::Game::kSerpentIsle}, {"SILVER SEED", world::Game::kSilverSeed},
      {"serpent isle", world::Game::kUnknown},       {"", world::Game::kUnknown},
  };
  for (const auto& [text, game] : cases)
    EXPECT_EQ(world::GameOfIdentity(text), game) << text;
  EXPECT_STREQ(world::GameName(world::Game::kUnknown), "unknown");
  EXPECT_STREQ(world::GameName(world::Game::kSerpentIsle), "Serpent Isle");
}

TEST(ReadGame, TakesStaticsInitGameNotAPatchFolders) {
  TempDir dir;
  std::filesystem::create_directories("game/STATIC");
  std::filesystem::create_directories("game/patch");
  world::Game game = world::Game::kUltima7;
  std::string error;
  ASSERT_TRUE(world::ReadGame("game", &game, &error)) << error;
  EXPECT_EQ(game, world::Game::kUnknown) << "no INITGAME.DAT at all";
  WriteFileBytes("game/STATIC/INITGAME.DAT", InitGameBytes({{"IDENTITY", "SERPENT ISLE\r\n"}}));
  WriteFileBytes("game/patch/INITGAME.DAT", InitGameBytes({{"IDENTITY", "ULTIMA7\r\n"}}));
  ASSERT_TRUE(world::ReadGame("game", &game, &error)) << error;
  EXPECT_EQ(game, world::Game::kSerpentIsle);
  WriteFileBytes("game/STATIC/INITGAME.DAT", "neither a Flex nor a ZIP archive");
  EXPECT_FALSE(world::ReadGame("game", &game, &error));
  EXPECT_NE(error.find("INITGAME.DAT"), std::string::npos) << error;
}
