// The demo world in Exult's layout (vantrel-tool demo-world --layout exult)
// against the same world in the game's own: map, webmap and the viewer give
// the same pixels, and a saved game in each of its forms gives the picture
// of the objects it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/export/png_decode.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "world/files/game_data.h"
#include "world/world.h"
#include "world/writers/game_writers.h"

using world::FolderNames;
using world::GameData;
using world::GameDataFile;
using world::InitGameBytes;
using world::kShapeCount;
using world::ListFolder;
using world::LoadWorld;
using world::ReadGameData;
using world::World;
using world::WorldLoadOptions;
using world::WorldObject;

namespace fs = std::filesystem;

namespace {

std::string OwnLayoutDemo() {
  return BuiltProgram("run/demo");
}
std::string ExultLayoutDemo() {
  return BuiltProgram("tests/export/demo-exult");
}

// The picture that map draws of game with the arguments, decoded.
DecodedPng MapPicture(const std::string& game, const std::string& arguments, std::string* problem) {
  std::vector<std::string> argv = {ToolProgram(), "map", game, "-o", "out.png", "--quiet"};
  for (const std::string& word : Words(arguments))
    argv.push_back(word);
  const ProgramRun run = RunProgram(argv, "", {}, 120000);
  DecodedPng png;
  std::string error;
  if (!run.exited || run.status != 0)
    *problem = "map " + game + " " + arguments + ": " + run.err;
  else if (!DecodePngFile("out.png", &png, &error))
    *problem = error;
  return png;
}

// The superchunk of the object whose shape is numbered past the game's own.
int SuperchunkOfTheWideShape() {
  World world;
  std::string error;
  if (!LoadWorld(ExultLayoutDemo(), WorldLoadOptions{}, &world, &error))
    return -1;
  for (const WorldObject& object : world.placed) {
    if (object.shape >= kShapeCount)
      return object.ty / 256 * 12 + object.tx / 256;
  }
  return -1;
}

TEST(ExultLayout, MapDrawsTheSamePictures) {
  TempDir dir;
  const int superchunk = SuperchunkOfTheWideShape();
  ASSERT_GE(superchunk, 0) << "no object of a shape from 1,024 on";
  const std::string cases[] = {
      "--scale 4 --game-objects",
      "--superchunk " + std::to_string(superchunk) + " --game-objects",
      "--superchunk " + std::to_string(superchunk) + " --roofs 5",
  };
  for (const std::string& arguments : cases) {
    std::string problem;
    const DecodedPng own = MapPicture(OwnLayoutDemo(), arguments, &problem);
    ASSERT_EQ(problem, "");
    const DecodedPng exult = MapPicture(ExultLayoutDemo(), arguments, &problem);
    ASSERT_EQ(problem, "");
    EXPECT_EQ(
        FirstPixelDifference(exult.pixels, own.pixels, own.width_px, own.colour_type == 3 ? 1 : 3),
        "")
        << arguments;
    EXPECT_EQ(exult.palette_rgb, own.palette_rgb) << arguments << ": the patch's palette";
  }
}

// A mod's patch folder (--mod NAME: GAME_DIR/mods/NAME/patch) works as the
// game's own does; without it STATIC's palettes show.
TEST(ExultLayout, AModsPatchFolderTakesThePlaceOfStatics) {
  TempDir dir;
  fs::create_directories("game/mods/fix/patch");
  fs::create_directory_symlink(ExultLayoutDemo() + "/STATIC", "game/STATIC");
  fs::copy_file(ExultLayoutDemo() + "/patch/PALETTES.FLX", "game/mods/fix/patch/PALETTES.FLX");
  std::string problem;
  const DecodedPng own = MapPicture(OwnLayoutDemo(), "--scale 8", &problem);
  ASSERT_EQ(problem, "");
  const DecodedPng mod = MapPicture("game", "--scale 8 --mod fix", &problem);
  ASSERT_EQ(problem, "");
  EXPECT_EQ(FirstPixelDifference(mod.pixels, own.pixels, own.width_px, 3), "");
  const DecodedPng unpatched = MapPicture("game", "--scale 8", &problem);
  ASSERT_EQ(problem, "");
  EXPECT_NE(unpatched.pixels, own.pixels);
}

TEST(ExultLayout, WebmapWritesTheSameTiles) {
  const fs::path own = BuiltProgram("tests/export/webmap-demo");
  const fs::path exult = BuiltProgram("tests/export/webmap-demo-exult");
  std::size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(own)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".png")
      continue;
    const fs::path relative = entry.path().lexically_relative(own);
    ASSERT_EQ(ReadFileBytes((exult / relative).string()), ReadFileBytes(entry.path().string()))
        << relative;
    ++compared;
  }
  EXPECT_GT(compared, 30000u) << "every tile of the three pyramids";
}

// The start objects as a saved game holds them, in each form it takes, and
// the demo's changed game in Exult's save as in the original layout's GAMEDAT.
TEST(ExultLayout, EveryFormOfSavedGameGivesThePictureOfItsObjects) {
  TempDir dir;
  GameData start;
  std::string error;
  FolderNames statics;
  ASSERT_TRUE(ListFolder(OwnLayoutDemo() + "/STATIC", &statics));
  ASSERT_TRUE(ReadGameData(statics, "", &start, &error)) << error;
  std::vector<std::pair<std::string, std::string>> files;
  fs::create_directory("gamedat");
  for (const GameDataFile& file : start.files) {
    files.emplace_back(file.name, std::string(file.bytes.begin(), file.bytes.end()));
    WriteFileBytes("gamedat/" + file.name, files.back().second);
  }
  WriteFileBytes("own.sav", InitGameBytes(files));
  std::vector<std::pair<std::string, std::string>> exults = files;
  exults.emplace_back("exult.ver", "Exult 1.10");
  WriteFileBytes("exult01bg.sav", InitGameBytes(exults));

  std::string problem;
  const DecodedPng expected = MapPicture(OwnLayoutDemo(), "--scale 4 --game-objects", &problem);
  ASSERT_EQ(problem, "");
  const std::string saves[] = {"gamedat", "own.sav", "exult01bg.sav"};
  for (const std::string& save : saves) {
    const DecodedPng got =
        MapPicture(ExultLayoutDemo(), "--scale 4 --game-objects=" + save, &problem);
    ASSERT_EQ(problem, "") << save;
    EXPECT_EQ(FirstPixelDifference(got.pixels, expected.pixels, expected.width_px, 3), "") << save;
  }
  // The Exult layout's own save is the original layout's GAMEDAT: the
  // changed game (its coins split, one pile moved), not the start.
  const DecodedPng changed = MapPicture(
      OwnLayoutDemo(), "--scale 4 --game-objects=" + OwnLayoutDemo() + "/GAMEDAT", &problem);
  ASSERT_EQ(problem, "");
  const DecodedPng exults_save =
      MapPicture(ExultLayoutDemo(),
                 "--scale 4 --game-objects=" + ExultLayoutDemo() + "/exult00bg.sav", &problem);
  ASSERT_EQ(problem, "");
  EXPECT_EQ(FirstPixelDifference(exults_save.pixels, changed.pixels, changed.width_px, 3), "");
  EXPECT_NE(FirstPixelDifference(exults_save.pixels, expected.pixels, expected.width_px, 3), "");

  // The game's own saved game without two superchunks' objects: the note
  // names them, and the picture lacks them.
  files.erase(files.begin() + 3);
  files.erase(files.begin());
  WriteFileBytes("short.sav", InitGameBytes(files));
  const ProgramRun run = RunVantrelTool("map " + OwnLayoutDemo() +
                                        " -o out.png --quiet --scale 4 --game-objects short.sav");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("note: 'short.sav' is a saved game of the game itself"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("2 superchunks (00, 03)"), std::string::npos) << run.err;
}

// What the world holds is read from Exult's files as its picture is: the
// shapes numbered past the game's own, the ZIP INITGAME.DAT and the saved game.
TEST(ExultLayout, ObjectsAndPeopleAreReadFromExultsFiles) {
  const std::string demo = ExultLayoutDemo();
  const ProgramRun wide = RunVantrelTool({"objects", demo, "--shape", "1024", "--format", "csv"});
  EXPECT_EQ(wide.status, 0) << wide.err;
  EXPECT_NE(wide.out.find("\r\nshape 1024,1024,"), std::string::npos) << wide.out.substr(0, 400);
  for (const std::vector<std::string>& people :
       {std::vector<std::string>{"npcs", demo},
        std::vector<std::string>{"npcs", demo, "--game-objects", demo + "/exult00bg.sav"}}) {
    const ProgramRun run = RunVantrelTool(people);
    EXPECT_EQ(run.status, 0) << people.back() << "\n" << run.err;
    EXPECT_NE(run.out.find("Marta"), std::string::npos) << people.back() << "\n" << run.out;
  }
}

}  // namespace
