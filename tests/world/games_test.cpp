// Both games' demo worlds read back as a player means them, from the new
// game and from every form a saved game takes: the people the game keeps
// off their day, the activities in the game's words, quantities, Serpent
// Isle's flags and key ring, a door's state, the eggs' rules of height.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "demo/layout.h"
#include "demo/people.h"
#include "demo/world.h"
#include "tests/support/temp_dir.h"
#include "world/answers/answers.h"
#include "world/files/zip_archive.h"
#include "world/things_files.h"

using world::Game;
using world::PersonAt;
using world::Thing;
using world::WorldThings;

namespace {

enum class Form {
  kNewGame,
  kPatchFolder,
  kFolder,
  kGamesFlex,
  kExultZip,
  kExultFlex,
  kDemoExultLayout
};

struct FormCase {
  const char* name;
  Form form;
};

const FormCase kForms[] = {
    {"the new game", Form::kNewGame},
    {"a patch folder's INITGAME.DAT, as Exult's map editor saves it", Form::kPatchFolder},
    {"a GAMEDAT folder", Form::kFolder},
    {"the game's own saved game, a Flex", Form::kGamesFlex},
    {"Exult's saved game, a ZIP archive", Form::kExultZip},
    {"Exult's saved game, a Flex", Form::kExultFlex},
    {"the save of the world in Exult's layout", Form::kDemoExultLayout},
};

std::size_t PersonNamed(const WorldThings& world_things, const std::string& name) {
  for (std::size_t p = 0; p < world_things.people.size(); ++p) {
    if (world_things.people[p].name == name)
      return p;
  }
  ADD_FAILURE() << "no " << name;
  return 0;
}

// Writes game's demo world into dir and the save in form; answers the save's path.
std::string WriteForm(const world::GameWorld& demo, Game game, Form form) {
  std::filesystem::remove_all("game");
  EXPECT_TRUE(world::WriteGameDirectory("game", demo));
  std::vector<std::pair<std::string, std::string>> files = demo.gamedat_files;
  switch (form) {
    case Form::kNewGame:
      return "";
    case Form::kPatchFolder:
      std::filesystem::create_directories("game/patch");
      WriteFileBytes("game/patch/INITGAME.DAT", world::InitGameBytes(files));
      return "";
    case Form::kFolder:
      return "game/GAMEDAT";
    case Form::kGamesFlex:
      WriteFileBytes("game/SAVEGAME.00", world::InitGameBytes(files));
      return "game/SAVEGAME.00";
    case Form::kExultZip:
      files.emplace_back("exult.ver", "Vantrel\n");
      WriteFileBytes("game/exult00.sav", world::ExultZipBytes("a save", files));
      return "game/exult00.sav";
    case Form::kExultFlex:
      files.emplace_back("EXULT.VER", "Vantrel\n");
      WriteFileBytes("game/exult01.sav", world::InitGameBytes(files));
      return "game/exult01.sav";
    case Form::kDemoExultLayout: {
      std::string problem;
      EXPECT_TRUE(demo::WriteDemoWorld("game", demo, world::GameLayout::kExult, &problem))
          << problem;
      return std::string("game/") + demo::DemoSavedGameName(game);
    }
  }
  return "";
}

TEST(Games, EachGameAndEverySaveFormGiveTheAnswersAPlayerExpects) {
  TempDir dir;
  for (const Game game : {Game::kUltima7, Game::kSerpentIsle}) {
    const bool si = game == Game::kSerpentIsle;
    const world::GameWorld demo = demo::BuildDemoWorld(game);
    for (const FormCase& c : kForms) {
      const std::string what = std::string(world::GameName(game)) + ", " + c.name;
      const std::string save = WriteForm(demo, game, c.form);
      const bool saved = c.form != Form::kNewGame;
      WorldThings world_things;
      std::string error;
      ASSERT_TRUE(world::LoadWorldThings("game", save, &world_things, &error))
          << what << ": " << error;
      EXPECT_EQ(world_things.game, game) << what;

      // Those the game keeps off their day, at nine in the evening.
      const struct {
        const char* name;
        bool placed;
        const char* why;
      } off[] = {{"Rowan", false, "with the party"},    {"Old Tam", false, "dead"},
                 {"Nobody", false, "not in the world"}, {"Hild", true, "waits where they are"},
                 {"Seer", false, "follows a script"},   {"Garrick", true, ""}};
      for (const auto& o : off) {
        const world::PersonPlace place =
            PersonAt(world_things, PersonNamed(world_things, o.name), 21);
        EXPECT_EQ(place.placed, o.placed) << what << ": " << o.name;
        EXPECT_EQ(place.why, o.why) << what << ": " << o.name;
      }
      EXPECT_TRUE(PersonAt(world_things, PersonNamed(world_things, "Seer"), 3).scheduled)
          << what << ": the script runs only the evening";
      const std::size_t marta = PersonNamed(world_things, "Marta");
      EXPECT_EQ(ActivityName(world_things, PersonAt(world_things, marta, 21).activity), "Sleep")
          << what << ": TEXT.FLX's word, where the game keeps it";

      // Marta's five coins, okay to take: the quality's bit 7 is no count.
      bool coins = false;
      for (const Thing& thing : world_things.things) {
        if (thing.person == static_cast<int>(marta) && thing.shape == 190) {
          coins = true;
          EXPECT_EQ(thing.quantity, 5) << what;
          EXPECT_EQ(thing.quality, -1) << what;
          EXPECT_TRUE(thing.okay_to_take) << what;
        }
      }
      EXPECT_TRUE(coins) << what;

      // Serpent Isle's flags.
      EXPECT_EQ(world_things.people[PersonNamed(world_things, "Garrick")].zombie, si) << what;
      EXPECT_EQ(world_things.people[PersonNamed(world_things, "Seer")].polymorphed, si) << what;
      EXPECT_EQ(world_things.people[PersonNamed(world_things, "Rowan")].petra, si) << what;
      EXPECT_EQ(world_things.people[marta].met, si && saved) << what;

      // The key ring of Serpent Isle's saves opens the second town's chest,
      // and that chest names it.
      EXPECT_EQ(world_things.key_rings.size(), si && saved ? 1u : 0u) << what;
      for (const int ring : world_things.key_rings) {
        const std::string opens =
            world::KeysAndLocks(world_things, world_things.things[static_cast<std::size_t>(ring)]);
        EXPECT_EQ(opens.rfind("holds 1 key, opens a chest at ", 0), 0u) << what << ": " << opens;
        const int chest = world_things.key_ring_locks.at(0);
        EXPECT_NE(
            world::KeysAndLocks(world_things, world_things.things[static_cast<std::size_t>(chest)])
                .find("; a key ring carried by Avatar (person 0)"),
            std::string::npos)
            << what;
      }

      // A locked door says so; the monster egg's height is each game's.
      int locked_doors = 0;
      bool egg_told = false;
      for (const Thing& thing : world_things.things) {
        if (thing.is_lock && world::DoorState(world_things, thing) == "locked")
          ++locked_doors;
        if (thing.egg >= 0 && world_things.eggs[static_cast<std::size_t>(thing.egg)].kind ==
                                  world::EggKind::kMonster) {
          const std::string summary = world::EggSummary(
              world_things, world_things.eggs[static_cast<std::size_t>(thing.egg)]);
          EXPECT_NE(summary.find(si ? ", at any height," : ", 1 lift up or down,"),
                    std::string::npos)
              << what << ": " << summary;
          egg_told = true;
        }
      }
      EXPECT_GT(locked_doors, 0) << what;
      EXPECT_TRUE(egg_told) << what;
    }
  }
}

// A new game read with the other game's layout of TEXT.FLX would name the
// activities with Serpent Isle's item names: the layout follows IDENTITY.
TEST(Games, TheActivitiesNamesStandWhereEachGameKeepsThem) {
  TempDir dir;
  for (const Game game : {Game::kUltima7, Game::kSerpentIsle}) {
    ASSERT_TRUE(world::WriteGameDirectory("game", demo::BuildDemoWorld(game)));
    WorldThings world_things;
    std::string error;
    ASSERT_TRUE(world::LoadWorldThings("game", "", &world_things, &error)) << error;
    EXPECT_EQ(ActivityName(world_things, 7), "Tend shop") << world::GameName(game);
    EXPECT_EQ(ActivityName(world_things, 40), "activity 40") << "ours where the game has none";
    std::filesystem::remove_all("game");
  }
}

}  // namespace
