// vantrel-tool webmap GAME_DIR -o OUT_DIR ...: the world as a zoomable map in
// the browser, a folder of static files that opens from disk.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "export/webmap.h"
#include "tools/commands.h"
#include "world/world.h"

namespace {

constexpr int kInterrupted = 130;

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: vantrel-tool webmap GAME_DIR -o OUT_DIR [--game-objects [GAMEDAT_DIR]]\n"
               "                           [--palette N] [--threads N] [--quiet]\n"
               "\n"
               "Writes a zoomable map of the world of the game installed in GAME_DIR into the\n"
               "folder OUT_DIR: open OUT_DIR/index.html in a browser, from disk or from any\n"
               "static web server. It holds three layers (with roofs, without roofs above lift\n"
               "5, and the ground alone), each a pyramid of 256 x 256 tiles from the whole\n"
               "world in one tile to 1:1. An OUT_DIR that exists must be an empty folder or\n"
               "a map written by this command, which is then replaced.\n"
               "\n"
               "  -o OUT_DIR            the folder to write\n"
               "  --game-objects [DIR]  also draw the game's objects: its start objects, or\n"
               "                        those of the saved game in the GAMEDAT folder DIR\n"
               "                        (named after GAME_DIR, or as --game-objects=DIR)\n"
               "  --palette N           entry N of STATIC/PALETTES.FLX (default 0, daylight)\n"
               "  --threads N           threads to draw and compress with (default: one per core)\n"
               "  --quiet               no progress bar and no summary\n");
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "vantrel-tool webmap: %s\n\n", problem.c_str());
  PrintUsage(stderr);
  return kExitUsage;
}

struct Options {
  std::string game_dir;
  std::string out_dir;
  bool game_objects = false;
  std::string gamedat_dir;
  int palette = 0;
  int threads = 0;
  bool quiet = false;
  bool help = false;
};

bool ParseCount(const char* text, int low, int high, int* value) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || n < low || n > high)
    return false;
  *value = static_cast<int>(n);
  return true;
}

int Parse(int argc, char** argv, Options* o) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      o->help = true;
      return kExitDone;
    } else if (arg == "-o") {
      if (!has_value || argv[i + 1][0] == '\0')
        return UsageError("-o needs a folder");
      o->out_dir = argv[++i];
    } else if (arg == "--game-objects") {
      o->game_objects = true;
      if (has_value && argv[i + 1][0] != '-' && !o->game_dir.empty())
        o->gamedat_dir = argv[++i];
    } else if (arg.rfind("--game-objects=", 0) == 0) {
      o->game_objects = true;
      o->gamedat_dir = arg.substr(std::strlen("--game-objects="));
      if (o->gamedat_dir.empty())
        return UsageError("--game-objects= needs a GAMEDAT folder");
    } else if (arg == "--palette") {
      if (!has_value || !ParseCount(argv[i + 1], 0, 255, &o->palette))
        return UsageError("--palette needs a number from 0 to 255");
      ++i;
    } else if (arg == "--threads") {
      if (!has_value || !ParseCount(argv[i + 1], 1, 1024, &o->threads))
        return UsageError("--threads needs a number from 1 to 1024");
      ++i;
    } else if (arg == "--quiet" || arg == "-q") {
      o->quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else if (o->game_dir.empty()) {
      o->game_dir = arg;
    } else {
      return UsageError("unexpected argument '" + arg + "'");
    }
  }
  if (o->game_dir.empty())
    return UsageError("which game directory?");
  if (o->out_dir.empty())
    return UsageError("which folder to write? (-o OUT_DIR)");
  return kExitDone;
}

using Clock = std::chrono::steady_clock;

// A progress bar on standard error, redrawn a few times a second.
struct ProgressBar {
  Clock::time_point start = Clock::now();
  Clock::time_point shown{};
  bool drawn = false;

  void Show(std::int64_t done, std::int64_t total) {
    const Clock::time_point now = Clock::now();
    if (done < total && drawn && now - shown < std::chrono::milliseconds(200))
      return;
    shown = now;
    drawn = true;
    const double elapsed_s = std::chrono::duration<double>(now - start).count();
    const double fraction = total > 0 ? static_cast<double>(done) / total : 1.0;
    constexpr int kWidth = 30;
    char bar[kWidth + 1];
    const int filled = static_cast<int>(fraction * kWidth);
    for (int i = 0; i < kWidth; ++i)
      bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    char left[32] = "";
    if (done > 0 && done < total && elapsed_s >= 1.0)  // a guess sooner would be wild
      std::snprintf(left, sizeof left, ", %.0f s left", elapsed_s / fraction - elapsed_s);
    std::fprintf(stderr, "\r[%s] %3d%%  %lld/%lld tiles  %.1f s%s   ", bar,
                 static_cast<int>(fraction * 100), static_cast<long long>(done),
                 static_cast<long long>(total), elapsed_s, left);
    std::fflush(stderr);
  }

  void End() {
    if (drawn)
      std::fprintf(stderr, "\n");
  }
};

std::atomic<bool> interrupted{false};
extern "C" void OnInterrupt(int) {
  interrupted = true;
}

}  // namespace

int RunWebmapCommand(int argc, char** argv) {
  Options options;
  if (const int status = Parse(argc, argv, &options); status != kExitDone)
    return status;
  if (options.help) {
    PrintUsage(stdout);
    return FinishStandardOutput(kExitDone);
  }

  const Clock::time_point start = Clock::now();
  // From here an interrupt stops the work and removes what it began.
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  WorldLoadOptions load;
  load.game_objects = options.game_objects;
  load.gamedat_dir = options.gamedat_dir;
  World world;
  std::string error;
  if (!LoadWorld(options.game_dir, load, &world, &error)) {
    std::fprintf(stderr, "vantrel-tool webmap: %s\n", error.c_str());
    return kExitFailed;
  }

  WebmapOptions webmap;
  webmap.game_objects = options.game_objects;
  webmap.palette = options.palette;
  webmap.threads = options.threads;
  const std::string game_name =
      std::filesystem::path(options.game_dir).lexically_normal().filename().string();
  webmap.title =
      game_name.empty() || game_name == "." ? "Vantrel map" : "Vantrel map of " + game_name;
  ProgressBar bar;
  if (!options.quiet && ::isatty(STDERR_FILENO))
    webmap.progress = [&bar](std::int64_t done, std::int64_t total) { bar.Show(done, total); };
  webmap.cancel = &interrupted;

  WebmapResult result;
  const bool written = WriteWebmap(world, webmap, options.out_dir, &result, &error);
  bar.End();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (!written) {
    if (interrupted) {
      std::fprintf(stderr, "vantrel-tool webmap: interrupted; %s is as it was\n",
                   options.out_dir.c_str());
      return kInterrupted;
    }
    std::fprintf(stderr, "vantrel-tool webmap: %s\n", error.c_str());
    return kExitFailed;
  }
  if (!options.quiet) {
    const double elapsed_s = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "Wrote %s: %lld tiles in %d layers (%lld files, %.1f MB) and the page, in %.1f s.\n"
        "Open %s/index.html in a browser.\n",
        options.out_dir.c_str(), static_cast<long long>(result.tiles), kWebmapLayerCount,
        static_cast<long long>(result.tile_files),
        static_cast<double>(result.tile_bytes + result.page_bytes) / 1e6, elapsed_s,
        options.out_dir.c_str());
  }
  return FinishStandardOutput(kExitDone);
}
