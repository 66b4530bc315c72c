// vantrel-tool webmap GAME_DIR -o OUT_DIR ...: the world as a zoomable map in
// the browser, a folder of static files that opens from disk.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "export/webmap.h"
#include "tools/commands.h"
#include "tools/world_command.h"
#include "world/world.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: vantrel-tool webmap GAME_DIR -o OUT_DIR [--game-objects [SAVE]]\n"
               "                           [--patch DIR | --mod NAME] [--map N] [--palette N]\n"
               "                           [--threads N] [--quiet]\n"
               "\n"
               "Writes a zoomable map of the world of the game installed in GAME_DIR into the\n"
               "folder OUT_DIR: open OUT_DIR/index.html in a browser, from disk or from any\n"
               "static web server. It holds three layers (with roofs, without roofs above lift\n"
               "5, and the ground alone), each a pyramid of 256 x 256 tiles from the whole\n"
               "world in one tile to 1:1. An OUT_DIR that exists must be an empty folder or\n"
               "a map written by this command, which is then replaced.\n"
               "\n"
               "  -o OUT_DIR           the folder to write\n"
               "%s"
               "  --palette N          entry N of STATIC/PALETTES.FLX (default 0, daylight)\n"
               "  --threads N          threads to draw and compress with, 1 to %d (default: one\n"
               "                       per core)\n"
               "  --quiet              no progress bar and no summary\n",
               kWorldFilesUsage, kMaxWorldThreads);
}

// Answers kExitDone, or kExitUsage once the problem is reported.
int Parse(int argc, char** argv, WorldCommandOptions* o) {
  const auto no_own_options = [](int, char**, int*, std::string*) { return false; };
  return ParseWorldCommand("webmap", PrintUsage, argc, argv, "a folder",
                           "which folder to write? (-o OUT_DIR)", no_own_options, o);
}

// The signal that stopped the run, 0 while none has. The handler only sets
// flags: the run sees them, stops and removes what it began.
volatile std::sig_atomic_t ending_signal = 0;
std::atomic<bool> interrupted{false};
extern "C" void OnInterrupt(int signal_number) {
  ending_signal = signal_number;
  interrupted = true;
}

}  // namespace

int RunWebmapCommand(int argc, char** argv) {
  WorldCommandOptions options;
  if (const int status = Parse(argc, argv, &options); status != kExitDone)
    return status;
  if (options.help) {
    PrintUsage(stdout);
    return FinishStandardOutput(kExitDone);
  }

  const auto start = std::chrono::steady_clock::now();
  // From here an ending signal stops the work and removes what it began.
  CatchEndingSignals(OnInterrupt);
  World world;
  std::string error;
  if (!LoadWorld(options.game_dir, WorldLoadOptionsOf(options), &world, &error)) {
    std::fprintf(stderr, "vantrel-tool webmap: %s\n", error.c_str());
    return kExitFailed;
  }
  PrintWorldNotes("webmap", world);

  WebmapOptions webmap;
  webmap.game_objects = options.game_objects;
  webmap.palette = options.palette;
  webmap.threads = options.threads;
  const std::string game_name =
      std::filesystem::path(options.game_dir).lexically_normal().filename().string();
  webmap.title =
      game_name.empty() || game_name == "." ? "Vantrel map" : "Vantrel map of " + game_name;
  ProgressBar bar("tile");
  if (bar.Start(options.quiet))
    webmap.progress = [&bar](std::int64_t done, std::int64_t total) { bar.Update(done, total); };
  webmap.cancel = &interrupted;

  WebmapResult result;
  const bool written = WriteWebmap(world, webmap, options.output, &result, &error);
  bar.Finish();
  ReleaseEndingSignals();
  if (!written) {
    if (interrupted) {
      std::fprintf(stderr, "vantrel-tool webmap: interrupted; %s is as it was\n",
                   options.output.c_str());
      return 128 + ending_signal;  // as a shell reports a program the signal ended
    }
    std::fprintf(stderr, "vantrel-tool webmap: %s\n", error.c_str());
    return kExitFailed;
  }
  if (!options.quiet) {
    const double elapsed_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "Wrote %s: %lld tiles in %d layers (%lld files, %.1f MB) and the page, in %.1f s.\n"
        "Open %s/index.html in a browser.\n",
        options.output.c_str(), static_cast<long long>(result.tiles), kWebmapLayerCount,
        static_cast<long long>(result.tile_files),
        static_cast<double>(result.tile_bytes + result.page_bytes) / 1e6, elapsed_s,
        options.output.c_str());
  }
  return FinishStandardOutput(kExitDone);
}
