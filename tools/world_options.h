// The options that the commands drawing the world (map, webmap) share, and
// the parsing of a number within bounds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The most threads a world command draws with: the export's pools take no more.
constexpr int kMaxWorldThreads = 64;

// A whole number from text, decimal or 0x hexadecimal, within [low, high];
// no sign, no blank.
bool ParseNumber(const std::string& text, long low, long high, long* value);

struct WorldCommandOptions {
  std::string game_dir;
  std::string output;  // what -o names
  bool help = false;
  bool game_objects = false;
  std::string save_path;  // the saved game (a GAMEDAT folder or a saved game file), if named
  std::string patch_dir;  // --patch: files in place of STATIC's ("" for GAME_DIR/patch)
  std::string mod;        // --mod: the mod whose patch folder is GAME_DIR/mods/NAME/patch
  int map = 0;            // --map: another map of the game
  int palette = 0;
  int threads = 0;  // 0: one per core
  bool quiet = false;
  bool needs_game_dir = true;  // a command's own option may make GAME_DIR optional
};

// A command's own option: takes argv[*i] (and its value, moving *i past it)
// when it is one, answering true, with *problem set when it is misused.
using OwnOptionTaker = std::function<bool(int argc, char** argv, int* i, std::string* problem)>;

// The lines of a command's usage that tell of the options for the game's
// files: --game-objects (and the forms of saved game it takes), --patch, --map.
extern const char kWorldFilesUsage[];

// Reads the arguments of the world command named command: GAME_DIR; -o or
// --output and what it writes (output_needs words the value, "a folder");
// --help or -h, which ends the reading; --game-objects [SAVE],
// --game-objects=SAVE, --patch DIR, --mod NAME, --map N, --palette N, --threads N,
// --quiet or -q; and the
// command's own options through take_own. The word after --game-objects is
// its folder only once GAME_DIR is named, so that "--game-objects GAME_DIR"
// still reads as it looks; no_output is the problem when -o is missing.
// Answers kExitDone, or kExitUsage once the problem and the usage that
// print_usage writes are on standard error.
int ParseWorldCommand(const char* command, void (*print_usage)(std::FILE*), int argc, char** argv,
                      const char* output_needs, const char* no_output,
                      const OwnOptionTaker& take_own, WorldCommandOptions* options);

// Why writing output would write over or into the game's own files (its
// STATIC folder, or the saved game's GAMEDAT folder, which the run reads):
// "" when it would not.
std::string WritesIntoTheGame(const WorldCommandOptions& options, const std::string& output);
// Takes --patch DIR, --mod NAME or --map N at argv[*i] into options (moving
// *i past its value), answering true when it is one of them, with *problem
// set when its value is wrong.
bool TakeWorldFilesOption(int argc, char** argv, int* i, WorldCommandOptions* options,
                          std::string* problem);

// What LoadWorld takes from the options.
namespace world {
struct WorldLoadOptions;
}  // namespace world
world::WorldLoadOptions WorldLoadOptionsOf(const WorldCommandOptions& options);

// Writes the notes of a loaded world (what its files leave out) to standard
// error, each after "vantrel-tool COMMAND: note: ".
namespace world {
struct World;
}  // namespace world
void PrintWorldNotes(const char* command, const world::World& world);
