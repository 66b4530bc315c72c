// The one reading of the options of the world commands (map, webmap, objects,
// npcs): the game, its saved game, patch folder and map, and for the commands
// that draw, the picture's palette, threads and output; and the parsing of a
// number within bounds.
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
  // Whether the game's objects are read and drawn: --game-objects asks for
  // them; for the commands that draw, SettleGameObjects decides.
  bool game_objects = false;
  bool fixed_only = false;  // --fixed-only: the commands that draw leave them out
  std::string save_path;    // the saved game (a GAMEDAT folder or a saved game file), if named
  std::string patch_dir;    // --patch: files in place of STATIC's ("" for GAME_DIR/patch)
  std::string mod;          // --mod: the mod whose patch folder is GAME_DIR/mods/NAME/patch
  int map = 0;              // --map: another map of the game
  int palette = 0;
  int threads = 0;  // 0: one per core
  bool quiet = false;
  bool needs_game_dir = true;  // a command's own option may make GAME_DIR optional
};

// A command's own option: takes argv[*i] (and its value, moving *i past it)
// when it is one, answering true, with *problem set when it is misused.
using OwnOptionTaker = std::function<bool(int argc, char** argv, int* i, std::string* problem)>;

// What a world command reads besides the options every one of them takes.
struct WorldCommandSpec {
  const char* command;  // "map", for messages
  void (*print_usage)(std::FILE* out);
  // The commands that draw take -o (output_needs words its value, "a folder";
  // no_output is the problem when it is missing), --palette, --threads and
  // --quiet; the others write to standard output and take none of them.
  bool draws = true;
  const char* output_needs = "";
  const char* no_output = "";
  OwnOptionTaker take_own;  // the command's own options, if any
};

enum class WorldParse {
  kRun,         // the options are read: run the command
  kHelp,        // --help or -h: the caller shows its usage on standard output
  kUsageError,  // the problem and the usage are on standard error
};

// Reads the arguments of a world command: GAME_DIR; --game-objects [SAVE]
// (or --game-objects=SAVE), --patch DIR, --mod NAME, --map N; for a command
// that draws, -o or --output, --palette N, --threads N, --quiet or -q and
// --fixed-only (refused with --game-objects); the command's own options;
// --help or -h, which ends the reading. The word after
// --game-objects is its saved game only once GAME_DIR is named and when it is
// no option, so that "--game-objects GAME_DIR" still reads as it looks.
WorldParse ParseWorldCommand(const WorldCommandSpec& spec, int argc, char** argv,
                             WorldCommandOptions* options);

// ParseWorldCommand, its help shown: true to run the command, else false
// with *status the one to end with (kExitDone once the usage is on standard
// output, kExitUsage after a problem).
bool ParseWorldCommandToRun(const WorldCommandSpec& spec, int argc, char** argv,
                            WorldCommandOptions* options, int* status);

// Turns a known game's name (as vantrel-tool games lists them) into its
// folder, with the patch and mods folders its settings name, and a saved
// game's number (--game-objects 3) into its path. A GAME_DIR or SAVE that is
// there as a path stays what it is. False with *problem when the name or
// number is none that is known.
bool ResolveKnownGame(WorldCommandOptions* options, std::string* problem);

// For the commands that draw, once the game is resolved: the game's objects
// are drawn unless --fixed-only, those of the saved game named, else those
// the game starts with where it has an INITGAME.DAT (STATIC's or the patch
// folder's, a Flex or a ZIP). A world without one draws its fixed objects,
// and so does a bare --game-objects there: it asks for no more than that.
void SettleGameObjects(WorldCommandOptions* options);

// Whether the world of the options has an INITGAME.DAT to read the game's
// objects from (false as well when its STATIC folder cannot be found: the
// world's loading tells why).
bool HasInitGame(const WorldCommandOptions& options);

// The lines of a drawing command's usage that tell of the options for the
// game's files: --game-objects (and the forms of saved game it takes),
// --fixed-only, --patch, --mod, --map.
extern const char kWorldFilesUsage[];

// Why writing output would write over or into the game's own files: into
// any folder the run reads, at any depth (STATIC and its mapNN folders, the
// patch folder, a mod's, the saved game's GAMEDAT and its folders), or over
// any file it reads (the saved game's file, or one of those folders' under
// another name): "" when it would not.
std::string WritesIntoTheGame(const WorldCommandOptions& options, const std::string& output);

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
