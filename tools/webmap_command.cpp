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
#include "tools/ending_signals.h"
#include "tools/progress_bar.h"
#include "tools/world_options.h"
#include "world/answers/answers.h"
#include "world/world.h"

using exporter::WebmapKind;
using exporter::WebmapOptions;
using exporter::WebmapResult;
using exporter::WriteWebmap;
using world::LoadWorld;
using world::World;
using world::WorldLoadOptions;

namespace {

// The drawn page answers from the same files as objects and npcs, and reads
// them as they do: a damaged one, or one past the reading budget, is refused
// here, not left for the page to find. A world without INITGAME.DAT draws,
// its answers told they are none.
bool PageCanAnswer(const WorldCommandOptions& options, std::string* error) {
  // The same load options that Run loads the world with and hands to the export, so the check
  // covers the files the page will be given.
  const WorldLoadOptions load = WorldLoadOptionsOf(options);
  // Both conditions must hold. With a saved game named, a missing INITGAME.DAT does not end the
  // check here and LoadPageAnswers decides. On this early return error stays untouched and the
  // caller goes on to write the map.
  if (load.save_path.empty() && !HasInitGame(options)) {
    std::fprintf(stderr,
                 "vantrel-tool webmap: note: the game has no INITGAME.DAT, so the page draws the "
                 "map but cannot tell what lies where\n");
    return true;
  }
  // Within one budget for them all, as the page reads them: a world whose
  // things the page could not hold is refused here too.
  world::PageAnswers answers;
  // The answers serve only this check and are dropped on return. When loading fails, the reason is
  // in *error, which the caller prints as the command's failure.
  if (!world::LoadPageAnswers(options.game_dir, load, &answers, error))
    return false;
  // A damaged clock or notebook leaves the rest of the answers whole: told.
  for (const std::string* problem :
       {&answers.saved.clock_problem, &answers.saved.notebook_problem}) {
    // An empty string means no problem. Up to two notes are printed, and neither changes the
    // result.
    if (!problem->empty())
      std::fprintf(stderr, "vantrel-tool webmap: note: %s\n", Printable(*problem).c_str());
  }
  return true;
}

void PrintUsage(std::FILE* out) {
  // The two arguments fill the text's placeholders in order: the shared options' lines go in at
  // %s, between --empty and --palette, and the thread limit at %d. A placeholder added to the text
  // needs its argument at the matching place.
  std::fprintf(out,
               "usage: vantrel-tool webmap GAME_DIR -o OUT_DIR\n"
               "                           [--game-objects [SAVE] | --fixed-only]\n"
               "                           [--patch DIR | --mod NAME] [--map N] [--palette N]\n"
               "                           [--prerendered] [--threads N] [--quiet]\n"
               "       vantrel-tool webmap --empty -o OUT_DIR\n"
               "\n"
               "Writes a zoomable map of the world of the game installed in GAME_DIR into the\n"
               "folder OUT_DIR: open OUT_DIR/index.html in a browser, from disk or from any\n"
               "static web server. The page draws the map itself, with this program's renderer\n"
               "built for the browser, from a compressed pack of the game's files; only the far\n"
               "views are pre-drawn. The map holds the fixed objects and the game's objects\n"
               "(furniture, chests, people's things) as objects lists them; a layer hides the\n"
               "game's. Its controls cut the roofs at any lift, choose any palette of the game\n"
               "and show the ground alone. It answers what lies where, from the files objects\n"
               "and npcs read: a click picks what is drawn under the pointer, the search finds\n"
               "names, shapes and places, the hour puts the people where their day has them (a\n"
               "saved game's clock is its now), and layers show the eggs, what a saved game\n"
               "changed and an Exult save's notebook; a visitor's own pins with notes are kept\n"
               "in the page's address and as CSV. A damaged file of those is refused here. An\n"
               "OUT_DIR that exists must be an empty folder or a map written by this command,\n"
               "which is then replaced.\n"
               "\n"
               "  -o OUT_DIR           the folder to write\n"
               "  --prerendered        plain pictures instead: three layers (with roofs,\n"
               "                       without roofs from lift 5, the ground alone), each a\n"
               "                       pyramid of 256 x 256 PNG tiles down to 1:1\n"
               "  --empty              the page with no world in it: a visitor chooses a game\n"
               "                       folder (and a saved game) of their own, which never\n"
               "                       leaves their browser\n"
               "%s"
               "  --palette N          entry N of PALETTES.FLX, the patch folder's in place of\n"
               "                       STATIC's (default 0, daylight)\n"
               "  --threads N          threads to draw and compress with, 1 to %d (default: one\n"
               "                       per core)\n"
               "  --quiet              no progress bar and no summary\n",
               kWorldFilesUsage, kMaxWorldThreads);
}

// Reads the arguments into *o and *kind: false with *status the one to end
// with (kExitDone once --help has shown the usage).
bool Parse(int argc, char** argv, WorldCommandOptions* o, WebmapKind* kind, int* status) {
  WorldCommandSpec spec;
  spec.command = "webmap";
  spec.print_usage = PrintUsage;
  spec.output_needs = "a folder";
  spec.no_output = "which folder to write? (-o OUT_DIR)";
  // Answering false leaves the word to the shared parser. Neither option has a value, so *i stays
  // where it is. The lambda writes through o and kind, which must stay valid while the arguments
  // are read.
  spec.take_own = [o, kind](int, char** args, int* i, std::string* problem) {
    const std::string arg = args[*i];
    if (arg != "--prerendered" && arg != "--empty")
      return false;
    const WebmapKind chosen = arg == "--empty" ? WebmapKind::kEmpty : WebmapKind::kPrerendered;
    // kDrawn doubles as "nothing chosen yet". Giving --empty twice therefore passes, while
    // --prerendered followed by --empty finds kPrerendered already set and reports the problem, as
    // does the reverse order.
    if (*kind != WebmapKind::kDrawn && *kind != chosen)
      *problem = "--prerendered and --empty cannot go together";
    *kind = chosen;
    // Only --empty lifts the demand for GAME_DIR.
    o->needs_game_dir = chosen != WebmapKind::kEmpty;
    return true;
  };
  if (!ParseWorldCommandToRun(spec, argc, argv, o, status))
    return false;
  // Checked once all the arguments are read, because GAME_DIR or --game-objects may come before or
  // after --empty.
  if (*kind == WebmapKind::kEmpty && (!o->game_dir.empty() || o->game_objects || o->fixed_only)) {
    std::fprintf(stderr, "vantrel-tool webmap: --empty takes no game: the visitor chooses one\n\n");
    PrintUsage(stderr);
    *status = kExitUsage;
    return false;
  }
  // The problem's text lives only as long as this if. CommandFailed prints it and gives the status
  // that Run returns.
  if (std::string problem; !ResolveKnownGame(o, &problem)) {
    *status = CommandFailed("webmap", problem);
    return false;
  }
  SettleGameObjects(o);
  return true;
}

}  // namespace

// Checks the arguments and the output folder before anything is loaded, then loads the world,
// tries the page's answers, writes the map and reports. Each step that fails returns its own
// status, so no later step runs on a half-filled world or options.
int RunWebmapCommand(int argc, char** argv) {
  WorldCommandOptions options;
  // Stays kDrawn unless an option in Parse changes it.
  WebmapKind kind = WebmapKind::kDrawn;
  if (int status = kExitDone; !Parse(argc, argv, &options, &kind, &status))
    return status;

  if (options.output == "-") {
    std::fprintf(stderr,
                 "vantrel-tool webmap: a web map is a folder of files; it cannot go to standard "
                 "output (name a folder with -o)\n");
    return kExitUsage;
  }

  // Asked before any file is written, since the export replaces what its folder holds. An empty
  // string means the folder may be used.
  const std::string problem = WritesIntoTheGame(options, options.output);
  if (!problem.empty()) {
    return CommandFailed("webmap", problem);
  }

  // Taken before loading, so the time in the summary covers reading the game as well as writing
  // the map.
  const auto start = std::chrono::steady_clock::now();
  // A write past a file size limit fails as a write instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // From here an ending signal stops the work and removes what it began.
  CatchEndingSignals();
  World world;
  std::string error;
  // For --empty the world stays as constructed and is still passed on to the notes and the export
  // below.
  if (kind != WebmapKind::kEmpty &&
      !LoadWorld(options.game_dir, WorldLoadOptionsOf(options), &world, &error)) {
    return CommandFailed("webmap", error);
  }
  PrintWorldNotes("webmap", world);
  // Only the drawn page is checked; the other two kinds go straight to the export.
  if (kind == WebmapKind::kDrawn && !PageCanAnswer(options, &error))
    return CommandFailed("webmap", error);

  WebmapOptions webmap;
  webmap.kind = kind;
  webmap.game_dir = options.game_dir;
  webmap.load = WorldLoadOptionsOf(options);
  webmap.game_objects = options.game_objects;
  webmap.palette = options.palette;
  webmap.threads = options.threads;
  // The title takes the last part of the normalized path: "/games/./u7" gives "Vantrel map of u7".
  // An empty path, "." or a path ending in a slash leaves no usable name and gives plain "Vantrel
  // map".
  const std::string game_name =
      std::filesystem::path(options.game_dir).lexically_normal().filename().string();
  webmap.title =
      game_name.empty() || game_name == "." ? "Vantrel map" : "Vantrel map of " + game_name;
  ProgressBar bar("tile");
  // The callback is set only when the bar shows. It holds bar by reference, so bar must outlive
  // WriteWebmap.
  if (bar.Start(options.quiet))
    webmap.progress = [&bar](std::int64_t done, std::int64_t total) { bar.Update(done, total); };
  webmap.cancel = EndingSignalFlag();

  WebmapResult result;
  const bool written = WriteWebmap(world, webmap, options.output, &result, &error);
  // The bar is wiped before any message below reaches standard error, where the two would mix.
  bar.Finish();
  ReleaseEndingSignals();
  if (!written) {
    // Asked after the handlers are released, so the caught state must outlast
    // ReleaseEndingSignals. It is asked only when the write failed: a signal that came too late to
    // stop a finished map still counts as success.
    if (EndingSignalCaught())
      return ReportInterrupted("webmap", options.output);
    return CommandFailed("webmap", error);
  }
  if (!options.quiet) {
    const double elapsed_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Indexed by the value of kind, so the texts must keep the order of WebmapKind's enumerators,
    // and a new kind needs its text here.
    static const char* const kWhat[] = {"the page that draws the rest, with the world's pack",
                                        "three pre-drawn layers", "the page for a visitor's files"};
    // MB here means a million bytes: 40,000,000 of tiles and 2,500,000 of page print as 42.5.
    std::printf(
        "Wrote %s: %lld tiles (%lld files), %s, %.1f MB in all, in %.1f s.\n"
        "Open %s/index.html in a browser.\n",
        options.output.c_str(), static_cast<long long>(result.tiles),
        static_cast<long long>(result.tile_files), kWhat[static_cast<int>(kind)],
        static_cast<double>(result.tile_bytes + result.page_bytes) / 1e6, elapsed_s,
        options.output.c_str());
  }
  return FinishStandardOutput(kExitDone);
}
