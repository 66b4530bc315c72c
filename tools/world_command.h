// What the commands that draw the world (map, webmap) share: the options they
// both take, the parsing of a number within bounds, the progress bar on
// standard error and the catching of the signals that end a run.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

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
struct WorldLoadOptions;
WorldLoadOptions WorldLoadOptionsOf(const WorldCommandOptions& options);

// Writes the notes of a loaded world (what its files leave out) to standard
// error, each after "vantrel-tool COMMAND: note: ".
struct World;
void PrintWorldNotes(const char* command, const World& world);

// A progress bar on standard error, "[####......]  42%  strip 81/192
// elapsed 0:01  left 0:02", redrawn four times a second from its own thread
// from a quarter of a second on (a quicker run shows none) and wiped at the
// end. Update may be called from any thread.
class ProgressBar {
 public:
  explicit ProgressBar(const char* unit);  // what is counted: "strip", "tile"
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Shows the bar only when standard error is a terminal and quiet is false;
  // answers whether it does.
  bool Start(bool quiet);
  void Update(std::int64_t done, std::int64_t total);
  void Finish();

 private:
  void Draw();

  const char* unit_;
  std::chrono::steady_clock::time_point start_;
  std::atomic<std::int64_t> done_{0}, total_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool finished_ = false;
  int drawn_length_ = 0;
  std::thread thread_;
};

// How map and webmap stop on a signal that ends a run from outside (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT). Once caught, the first such signal sets the flag
// that the work watches, so that it stops, removes what it began and says
// so; the run then ends with 128 and the signal's number, as a shell reports
// a program that a signal ended. A second ends the run at once: what it
// leaves behind is a dead run's, which the next run removes.
void CatchEndingSignals();
void ReleaseEndingSignals();  // the default again
const std::atomic<bool>* EndingSignalFlag();
bool EndingSignalCaught();
// Tells on standard error that the command was interrupted and that target
// (when one is named) is as it was; answers the status to end with.
int ReportInterrupted(const char* command, const std::string& target);
