/*
 * Parses the options shared by the world commands, draws their progress bar and switches the
 * handling of ending signals. Parsing stops at the first problem, which is returned as text and
 * printed with the command's usage. The bar's counts are atomics set by the workers and read by a
 * drawing thread of its own, which Finish stops and joins before it wipes the line.
 */
#include "tools/world_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/commands.h"

namespace {

// Catching and releasing both walk this list, so a signal added here is also put back to its
// default.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Rounds to the nearest second before splitting, so 59.6 gives "1:00" and not "0:60"; 3725 gives
// "1:02:05".
std::string Duration(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

// On failure *value is left as it was. The base is chosen here and not by strtol, so "0x1F" is 31
// but "010" is ten, not octal.
bool ParseNumber(const std::string& text, long low, long high, long* value) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
    return false;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = text.c_str() + (hex ? 2 : 0);
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an older error would otherwise reject a
  // good number.
  errno = 0;
  const long v = std::strtol(digits, &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || end == digits || v < low || v > high)
    return false;
  *value = v;
  return true;
}

namespace {

std::string FindProblem(int argc, char** argv, const char* output_needs, const char* no_output,
                        const OwnOptionTaker& take_own, WorldCommandOptions* options) {
  for (int i = 0; i < argc; ++i) {
    std::string problem;
    // The command's own options are tried first, so they take precedence over the shared ones
    // below.
    if (take_own(argc, argv, &i, &problem)) {
      if (!problem.empty())
        return problem;
      continue;
    }
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    // This only looks ahead; a branch that uses the value must also step i past it, or the value
    // would be read again as an argument.
    const std::string value = has_value ? argv[i + 1] : "";
    long n = 0;
    if (arg == "--help" || arg == "-h") {
      options->help = true;
      return "";
    } else if (arg == "-o" || arg == "--output") {
      if (value.empty())
        return arg + " needs " + output_needs;
      options->output = value;
      ++i;
    } else if (arg == "--game-objects") {
      options->game_objects = true;
      // "GAME --game-objects SAVE" takes SAVE, but in "GAME --game-objects -o OUT" the dash keeps
      // -o as an option.
      if (!options->game_dir.empty() && !value.empty() && value[0] != '-') {
        options->gamedat_dir = value;
        ++i;
      }
    } else if (arg.rfind("--game-objects=", 0) == 0) {
      options->game_objects = true;
      options->gamedat_dir = arg.substr(std::strlen("--game-objects="));
      if (options->gamedat_dir.empty())
        return "--game-objects= needs a GAMEDAT folder";
    } else if (arg == "--palette") {
      if (!has_value || !ParseNumber(value, 0, 255, &n))
        return "--palette needs a number from 0 to 255";
      options->palette = static_cast<int>(n);
      ++i;
    } else if (arg == "--threads") {
      if (!has_value || !ParseNumber(value, 1, kMaxWorldThreads, &n))
        return "--threads needs a number of threads from 1 to " + std::to_string(kMaxWorldThreads);
      options->threads = static_cast<int>(n);
      ++i;
    } else if (arg == "--quiet" || arg == "-q") {
      options->quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + arg;
    } else if (options->game_dir.empty()) {
      if (arg.empty())
        return "the game directory is an empty name";
      options->game_dir = arg;
    } else {
      return "unexpected argument '" + arg + "'";
    }
  }
  // The required parts are checked after the loop because they may come in any order, and a
  // command's own option may change needs_game_dir on the way.
  if (options->game_dir.empty() && options->needs_game_dir)
    return "which game directory?";
  if (options->output.empty())
    return no_output;
  return "";
}

}  // namespace

int ParseWorldCommand(const char* command, void (*print_usage)(std::FILE*), int argc, char** argv,
                      const char* output_needs, const char* no_output,
                      const OwnOptionTaker& take_own, WorldCommandOptions* options) {
  const std::string problem = FindProblem(argc, argv, output_needs, no_output, take_own, options);
  if (problem.empty())
    return kExitDone;
  std::fprintf(stderr, "vantrel-tool %s: %s\n\n", command, problem.c_str());
  print_usage(stderr);
  return kExitUsage;
}

ProgressBar::ProgressBar(const char* unit)
    : unit_(unit), start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() {
  Finish();
}

bool ProgressBar::Start(bool quiet) {
  // Assigning over a running thread would terminate the program, so a second Start is refused.
  if (quiet || !::isatty(STDERR_FILENO) || thread_.joinable())
    return false;
  thread_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait gives up the lock while it sleeps. A timeout with finished_ still false draws once
    // more; finished_ ends the loop, so a run shorter than 250 ms draws nothing.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return finished_; }))
      Draw();
  });
  return true;
}

// Takes no lock, so workers never wait for the terminal while the bar is being drawn.
void ProgressBar::Update(std::int64_t done, std::int64_t total) {
  total_ = total;
  done_ = done;
}

void ProgressBar::Finish() {
  // Makes a repeated call harmless, such as the destructor's after an explicit Finish, and covers
  // a bar that never started.
  if (!thread_.joinable())
    return;
  {
    // Setting the flag under the lock keeps the wake-up from slipping between the thread's check
    // and its sleep. The lock must be released before the join, as the thread needs it to leave
    // its wait.
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  wake_.notify_all();
  thread_.join();
  if (drawn_length_ > 0) {
    std::fprintf(stderr, "\r%*s\r", drawn_length_, "");
    std::fflush(stderr);
  }
}

void ProgressBar::Draw() {
  const std::int64_t total = total_;
  // The two counts are read separately and may come from different updates; the clamp keeps the
  // bar within its width and the time left from going negative.
  const std::int64_t done = std::min<std::int64_t>(done_, total);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  constexpr int kWidth = 24;  // the whole line within 80 columns
  char bar[kWidth + 1];
  // Multiplies before dividing to keep the fraction: 81 of 192 fills 24 * 81 / 192 = 10 cells. A
  // total of zero, before the first update, draws an empty bar.
  const int filled = total > 0 ? static_cast<int>(kWidth * done / total) : 0;
  for (int i = 0; i < kWidth; ++i)
    bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  const int percent = total > 0 ? static_cast<int>(100 * done / total) : 0;
  // Assumes the pace so far holds: 50 of 200 done in 10 s leaves 10 * 150 / 50 = 30 s. With
  // nothing done there is no pace, hence the "?".
  const std::string left =
      done > 0 ? Duration(elapsed * static_cast<double>(total - done) / static_cast<double>(done))
               : "?";
  char line[160];
  const int length =
      std::snprintf(line, sizeof line, "[%s] %3d%%  %s %lld/%lld  elapsed %s  left %s", bar,
                    percent, unit_, static_cast<long long>(done), static_cast<long long>(total),
                    Duration(elapsed).c_str(), left.c_str());
  // Spaces over what a longer line before left.
  const int shown = std::min(length, static_cast<int>(sizeof line) - 1);
  std::fprintf(stderr, "\r%s%*s", line, std::max(drawn_length_ - shown, 0), "");
  // Keeps the longest length drawn, so that Finish blanks the whole width ever used.
  drawn_length_ = std::max(drawn_length_, shown);
  std::fflush(stderr);
}

void CatchEndingSignals(void (*handler)(int)) {
  for (int s : kEndingSignals)
    std::signal(s, handler);
}

void ReleaseEndingSignals() {
  for (int s : kEndingSignals)
    std::signal(s, SIG_DFL);
}
