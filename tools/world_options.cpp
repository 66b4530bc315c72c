/*
 * Turns a world command's arguments into one WorldCommandOptions record, which the later steps
 * read or edit in place. ParseWorldCommand fills it and refuses contradictory options.
 * ResolveKnownGame then replaces a game's name and a save's number with paths, so
 * SettleGameObjects and WorldLoadOptionsOf give useful answers only after it. WritesIntoTheGame
 * compares the folders and files of a run with its output by identity rather than by spelling.
 * Problems travel as strings, and an empty one means that there is none.
 */
#include "tools/world_options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tools/commands.h"
#include "tools/known_games.h"
#include "world/files/game_folder.h"
#include "world/files/static_files.h"
#include "world/world.h"

using world::FindInFolder;
using world::FindStaticFile;
using world::FindStaticFiles;
using world::FolderNames;
using world::ListFolder;
using world::StaticFiles;
using world::World;
using world::WorldLoadOptions;

bool ParseNumber(const std::string& text, long low, long high, long* value) {
  // strtol would itself accept a leading sign or space, so these are turned away before it runs.
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
    return false;
  // The size test leaves a bare "0x" to the decimal reading, which stops at the x and fails below.
  // "0x1F" gives 31, and a leading zero does not mean octal: "010" gives 10.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = text.c_str() + (hex ? 2 : 0);
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would look
  // like a failure here.
  errno = 0;
  const long v = std::strtol(digits, &end, hex ? 16 : 10);
  // *end catches trailing characters ("12a") and end == digits catches text without any digit.
  // *value is written only once every test has passed.
  if (errno != 0 || *end != '\0' || end == digits || v < low || v > high)
    return false;
  *value = v;
  return true;
}

const char kWorldFilesUsage[] =
    "  --game-objects [SAVE]\n"
    "                       the game's objects (furniture, chests, people's things)\n"
    "                       as the saved game SAVE has them, named after GAME_DIR or\n"
    "                       as --game-objects=SAVE: a GAMEDAT folder, a saved game\n"
    "                       of Exult (exultNNbg.sav, exultNNsi.sav: ZIP or Flex) or\n"
    "                       one of the game itself (a Flex of files, which leaves\n"
    "                       out the objects near the party: a note says which\n"
    "                       superchunks lack them) (default: as the game starts,\n"
    "                       from its INITGAME.DAT, where it has one)\n"
    "  --fixed-only         the fixed objects alone, none of the game's objects\n"
    "  --patch DIR          files that take the place of STATIC's, as Exult's patch\n"
    "                       folder or a mod's (default: GAME_DIR/patch, if there)\n"
    "  --mod NAME           the patch folder of a mod of Exult's:\n"
    "                       GAME_DIR/mods/NAME/patch\n"
    "  --map N              another map of the game, 1 to 255, from the mapNN\n"
    "                       folders that Exult's map editor adds (default 0)\n";

namespace {

// Takes --patch DIR, --mod NAME or --map N at argv[*i] into options (moving
// *i past its value), answering true when it is one of them, with *problem
// set when its value is wrong.
bool TakeWorldFilesOption(int argc, char** argv, int* i, WorldCommandOptions* options,
                          std::string* problem) {
  const std::string arg = argv[*i];
  const bool has_value = *i + 1 < argc;
  // A missing value reads as "", so an option at the end of the line and one given an empty word
  // end in the same problem.
  const std::string value = has_value ? argv[*i + 1] : "";
  long n = 0;
  if (arg == "--patch") {
    if (value.empty())
      *problem = "--patch needs a folder";
    // The next word is taken as it stands, even when it begins with '-'. It is stored even when
    // *problem is set, which does no harm because FindProblem returns at once in that case.
    options->patch_dir = value;
  } else if (arg == "--mod") {
    // A mod's name, never a path: its folder is always under GAME_DIR/mods.
    if (value.empty() || value == "." || value == ".." || value.find('/') != std::string::npos)
      *problem = "--mod needs the name of a mod (a folder of GAME_DIR/mods)";
    options->mod = value;
  } else if (arg == "--map") {
    if (!has_value || !ParseNumber(value, 0, 255, &n))
      *problem = "--map needs a map number from 0 to 255";
    // The cast cannot lose anything: n is at most 255, or still 0 when ParseNumber refused the
    // text.
    options->map = static_cast<int>(n);
  } else {
    return false;
  }
  // Moves onto the value, and the caller's loop then moves past it: with --map at 2 and its number
  // at 3, *i becomes 3 here and reading goes on at 4.
  ++*i;
  return true;
}

// Takes an option of the commands that draw: -o, --palette, --threads,
// --quiet, --fixed-only.
bool TakeDrawingOption(const WorldCommandSpec& spec, int argc, char** argv, int* i,
                       WorldCommandOptions* options, std::string* problem) {
  const std::string arg = argv[*i];
  const bool has_value = *i + 1 < argc;
  const std::string value = has_value ? argv[*i + 1] : "";
  long n = 0;
  // The two flags return before the ++*i at the end, since they have no value to step over.
  if (arg == "--quiet" || arg == "-q") {
    options->quiet = true;
    return true;
  }
  if (arg == "--fixed-only") {
    options->fixed_only = true;
    return true;
  }
  if (arg == "-o" || arg == "--output") {
    if (value.empty())
      *problem = arg + " needs " + spec.output_needs;
    options->output = value;
  } else if (arg == "--palette") {
    if (!has_value || !ParseNumber(value, 0, 255, &n))
      *problem = "--palette needs a number from 0 to 255";
    options->palette = static_cast<int>(n);
  } else if (arg == "--threads") {
    // The range starts at 1, so the default of 0, one thread per core, is had only by leaving the
    // option out.
    if (!has_value || !ParseNumber(value, 1, kMaxWorldThreads, &n))
      *problem =
          "--threads needs a number of threads from 1 to " + std::to_string(kMaxWorldThreads);
    options->threads = static_cast<int>(n);
  } else {
    return false;
  }
  ++*i;
  return true;
}

// The problem with the arguments, "" when there is none; *help when --help
// ended the reading.
std::string FindProblem(const WorldCommandSpec& spec, int argc, char** argv,
                        WorldCommandOptions* options, bool* help) {
  // Starts at 0: argv holds the arguments alone, with no program or command name in front.
  for (int i = 0; i < argc; ++i) {
    std::string problem;
    // The command's own options are tried first, so a command may give a shared option's name its
    // own meaning. An empty take_own is tested before it is called.
    if (spec.take_own && spec.take_own(argc, argv, &i, &problem)) {
      if (!problem.empty())
        return problem;
      continue;
    }
    const std::string arg = argv[i];
    const std::string value = i + 1 < argc ? argv[i + 1] : "";
    // Whichever comes first decides: "--help --bogus" shows the help, while "--bogus --help"
    // reports the unknown option. The checks after the loop are skipped too.
    if (arg == "--help" || arg == "-h") {
      *help = true;
      return "";
    } else if (arg == "--game-objects") {
      options->game_objects = true;
      // In "DIR --game-objects 3" the 3 becomes the save, while in "--game-objects DIR" the word
      // is left for the next turn of the loop, which takes it as the game directory. A save whose
      // name begins with '-' needs the form with '='.
      if (!options->game_dir.empty() && !value.empty() && value[0] != '-') {
        options->save_path = value;
        ++i;
      }
    } else if (arg.rfind("--game-objects=", 0) == 0) {
      options->game_objects = true;
      options->save_path = arg.substr(std::strlen("--game-objects="));
      if (options->save_path.empty())
        return "--game-objects= needs a saved game (a GAMEDAT folder or a saved game file)";
    } else if (TakeWorldFilesOption(argc, argv, &i, options, &problem) ||
               (spec.draws && TakeDrawingOption(spec, argc, argv, &i, options, &problem))) {
      if (!problem.empty())
        return problem;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + Printable(arg);
    } else if (options->game_dir.empty()) {
      // An empty game_dir stands for "not named yet", so an empty word must not be stored as one.
      if (arg.empty())
        return "the game directory is an empty name";
      options->game_dir = arg;
    } else {
      return "unexpected argument '" + Printable(arg) + "'";
    }
  }
  // These checks wait until the whole line is read, so the order of the options does not matter
  // and take_own has had its chance to change needs_game_dir.
  if (options->game_dir.empty() && options->needs_game_dir)
    return "which game directory?";
  // WorldLoadOptionsOf can pass on only one patch folder, and with both set the mod's would
  // silently win.
  if (!options->mod.empty() && !options->patch_dir.empty())
    return "--patch and --mod both name a patch folder: give one";
  if (options->fixed_only && options->game_objects)
    return "--fixed-only leaves out the game's objects that --game-objects asks for: give one";
  if (spec.draws && options->output.empty())
    return spec.no_output;
  return "";
}

}  // namespace

WorldParse ParseWorldCommand(const WorldCommandSpec& spec, int argc, char** argv,
                             WorldCommandOptions* options) {
  bool help = false;
  const std::string problem = FindProblem(spec, argc, argv, options, &help);
  // Must come before the test of problem: FindProblem returns "" for help as well, which would
  // otherwise read as kRun.
  if (help)
    return WorldParse::kHelp;
  if (problem.empty())
    return WorldParse::kRun;
  std::fprintf(stderr, "vantrel-tool %s: %s\n\n", spec.command, problem.c_str());
  spec.print_usage(stderr);
  return WorldParse::kUsageError;
}

bool ParseWorldCommandToRun(const WorldCommandSpec& spec, int argc, char** argv,
                            WorldCommandOptions* options, int* status) {
  switch (ParseWorldCommand(spec, argc, argv, options)) {
    case WorldParse::kHelp:
      spec.print_usage(stdout);
      *status = kExitDone;
      return false;
    // ParseWorldCommand has already written the problem and the usage, so only the status is left
    // to set. For kRun, *status is not touched.
    case WorldParse::kUsageError:
      *status = kExitUsage;
      return false;
    case WorldParse::kRun:
      break;
  }
  return true;
}

bool ResolveKnownGame(WorldCommandOptions* options, std::string* problem) {
  // Taking an error_code keeps exists from throwing; a lookup that fails counts as "not there".
  std::error_code error;
  if (options->game_dir.empty())
    return true;
  // A reference into options, so the assignment to save_path at the end must stay the last use of
  // it.
  const std::string& save = options->save_path;
  // A saved game by its number: one of up to four digits that names no file.
  const bool save_by_number = !save.empty() && save.size() <= 4 &&
                              save.find_first_not_of("0123456789") == std::string::npos &&
                              !std::filesystem::exists(save, error);
  std::vector<SavedGame> saves;
  // A copy, because game_dir may be overwritten below while the messages still quote the name as
  // it was typed.
  const std::string name = options->game_dir;
  if (std::filesystem::exists(name, error)) {
    if (save_by_number)
      saves = FindSavedGames(name, "", "", false);
  } else {
    std::vector<std::string> ignored;
    const std::vector<KnownGame> games = FindKnownGames(&ignored, false);
    const auto known = std::find_if(games.begin(), games.end(), [&name](const KnownGame& game) {
      return game.name == name || (!game.alias.empty() && game.alias == name);
    });
    if (known == games.end()) {
      *problem = "'" + Printable(name) +
                 "' is neither a folder nor a known game (vantrel-tool games lists them)";
      return false;
    }
    // From here on options is changed, even if the save's number then turns out to be unknown and
    // the result is false.
    options->game_dir = known->path;
    // With a mods folder of "/m" and the mod "x", patch_dir becomes "/m/x/patch". mod must then be
    // cleared, or WorldLoadOptionsOf would build a path under GAME_DIR/mods instead. Without a
    // mods folder, mod stays and that path is the one used.
    if (!options->mod.empty() && !known->mods.empty()) {
      options->patch_dir = known->mods + "/" + options->mod + "/patch";
      options->mod.clear();
    } else if (options->mod.empty() && options->patch_dir.empty()) {
      // Reached only when neither --mod nor --patch was given, so the game's configured patch
      // folder never replaces one named on the command line.
      options->patch_dir = known->patch;
    }
    saves = known->saves;
  }
  if (!save_by_number)
    return true;
  std::vector<std::string> paths;
  for (const SavedGame& saved : saves) {
    // stoi cannot throw here, since save is one to four digits, at most 9999. "03" and "3" both
    // find number 3.
    if (saved.number == std::stoi(save))
      paths.push_back(saved.path);
  }
  // Every match was gathered, not just the first, to tell "none" from "several". In the second
  // case there are at least two paths, so paths[1] exists.
  if (paths.size() != 1) {
    *problem = "'" + Printable(name) + "' has " +
               (paths.empty() ? "no saved game" : "several saved games") + " numbered " + save +
               (paths.empty() ? " (vantrel-tool games lists them)"
                              : ": name one by its path, " + Printable(paths[0]) + " or " +
                                    Printable(paths[1]));
    return false;
  }
  options->save_path = paths[0];
  return true;
}

bool HasInitGame(const WorldCommandOptions& options) {
  const WorldLoadOptions load = WorldLoadOptionsOf(options);
  StaticFiles statics;
  std::string ignored;
  // statics is searched only after FindStaticFiles has succeeded; its reason for failing is
  // dropped here.
  return FindStaticFiles(options.game_dir, load.patch_dir, load.map, &statics, &ignored) &&
         !FindStaticFile(statics, "INITGAME.DAT").empty();
}

// Overwrites whatever --game-objects set. The order of the tests avoids the search for
// INITGAME.DAT when --fixed-only or a named save already decides.
void SettleGameObjects(WorldCommandOptions* options) {
  options->game_objects =
      !options->fixed_only && (!options->save_path.empty() || HasInitGame(*options));
}

WorldLoadOptions WorldLoadOptionsOf(const WorldCommandOptions& options) {
  WorldLoadOptions load;
  load.game_objects = options.game_objects;
  load.save_path = options.save_path;
  // With game_dir "/g" and mod "x" this is "/g/mods/x/patch". Without a mod, patch_dir goes
  // through as it is, empty included.
  load.patch_dir = options.mod.empty() ? options.patch_dir
                                       : options.game_dir + "/mods/" + options.mod + "/patch";
  load.map = options.map;
  return load;
}

void PrintWorldNotes(const char* command, const World& world) {
  for (const std::string& note : world.notes)
    std::fprintf(stderr, "vantrel-tool %s: note: %s\n", command, note.c_str());
}

std::string WritesIntoTheGame(const WorldCommandOptions& options, const std::string& output) {
  namespace fs = std::filesystem;
  // What the run reads: the folders STATIC and the patch folder, and the
  // saved game (a folder, or a file), with everything in them at any depth.
  std::vector<std::string> inputs;
  const WorldLoadOptions load = WorldLoadOptionsOf(options);
  FolderNames top;
  if (ListFolder(options.game_dir, &top)) {
    inputs.push_back(FindInFolder(top, "STATIC"));
    // Entries may be empty, as may the save path; the loop over inputs passes over them.
    inputs.push_back(load.patch_dir.empty() ? FindInFolder(top, "patch") : load.patch_dir);
  }
  inputs.push_back(options.save_path);
  // Device and inode together identify a file whatever its path, so links and relative spellings
  // compare equal. An inode number alone may recur on another device.
  const auto same = [](const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  };
  // Holds something only when target_exists is true, so each use below tests that first.
  struct stat at_target;
  const bool target_exists = ::stat(output.c_str(), &at_target) == 0;
  // Every folder the output would be written in, its own (when it is one:
  // webmap's) and each above it to the root.
  std::vector<struct stat> folders;
  std::error_code failed;
  // Made absolute so that the climb by parent_path reaches the root.
  fs::path folder = fs::absolute(output, failed).lexically_normal();
  if (!folder.has_filename())  // "DIR/": the folder itself
    folder = folder.parent_path();
  // A new file "/a/b/out.png" starts the climb at "/a/b", and an existing folder starts it at
  // itself.
  if (!target_exists || !S_ISDIR(at_target.st_mode))
    folder = folder.parent_path();
  for (;; folder = folder.parent_path()) {
    struct stat at_folder;
    if (::stat(folder.c_str(), &at_folder) == 0)
      folders.push_back(at_folder);
    // Tested after the stat, so the root is included. The root is its own parent, and without this
    // test the loop would not end. Levels that do not exist yet are just left out of folders.
    if (folder == folder.root_path() || !folder.has_parent_path())
      break;
  }
  for (const std::string& input : inputs) {
    struct stat at_input;
    if (input.empty() || ::stat(input.c_str(), &at_input) != 0)
      continue;
    // Only the file itself is protected, so output placed beside a saved game's file is allowed.
    if (!S_ISDIR(at_input.st_mode)) {  // a saved game's file
      if (target_exists && same(at_input, at_target))
        return "'" + output + "' is " + input + ", which the run reads";
      continue;
    }
    // Output in STATIC/map01 is caught because the climb from it passes through STATIC. Output
    // directly in GAME_DIR is not refused, as GAME_DIR itself is not an input.
    for (const struct stat& at_folder : folders) {
      if (same(at_folder, at_input))
        return "'" + output + "' would be written into " + input + ", whose files the run reads";
    }
    // The same file under another name (a hard link), at any depth.
    if (!target_exists || S_ISDIR(at_target.st_mode))
      continue;
    // Needed only for an output that already exists as a file, since a new one cannot share an
    // inode with anything. Errors go to failed instead of being thrown, and end the walk of this
    // input.
    for (fs::recursive_directory_iterator it(input, failed), end; !failed && it != end;
         it.increment(failed)) {
      struct stat at_file;
      // stat follows symbolic links, so a link in the folder that leads to the output counts as
      // well.
      if (::stat(it->path().c_str(), &at_file) == 0 && same(at_file, at_target))
        return "'" + output + "' is " + it->path().string() + ", which the run reads";
    }
  }
  return "";
}
