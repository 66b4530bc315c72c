// What the commands that draw the world (map, webmap) share: the options they
// both take, the parsing of a number within bounds, the progress bar on
// standard error and the catching of the signals that end a run.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// The most threads a world command draws with: the export's pools take no more.
constexpr int kMaxWorldThreads = 64;

// A whole number from text, decimal or 0x hexadecimal, within [low, high];
// no sign, no blank.
bool ParseNumber(const std::string& text, long low, long high, long* value);

struct WorldCommandOptions {
  bool game_objects = false;
  std::string gamedat_dir;  // the saved game's GAMEDAT folder, if one is named
  int palette = 0;
  int threads = 0;  // 0: one per core
  bool quiet = false;
};

// Takes argv[*i] (and its value, moving *i past it) when it is one of the
// shared options: --game-objects [DIR], --game-objects=DIR, --palette N,
// --threads N, --quiet or -q. game_dir_named tells whether the game's folder
// came before: only then is the word after --game-objects its folder, so that
// "--game-objects GAME_DIR" still reads as it looks. Answers false for any
// other argument; true with *problem set for a shared option misused, the
// problem then being worded for a usage error.
bool TakeWorldOption(int argc, char** argv, int* i, bool game_dir_named,
                     WorldCommandOptions* options, std::string* problem);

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

// The signals that end a run from outside: SIGINT, SIGTERM, SIGHUP, SIGQUIT.
// Catch sets handler, which must be async-signal-safe, for each; Release puts
// back the default.
void CatchEndingSignals(void (*handler)(int));
void ReleaseEndingSignals();
