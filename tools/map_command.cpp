// vantrel-tool map GAME_DIR -o OUT.png [...]: the whole world, or a region,
// superchunk or chunk of it, as one PNG image, drawn and compressed in
// strips on every core and written as it is drawn.
//
// The picture is written beside OUT.png under a temporary name and renamed
// over it when complete: an export that fails or is interrupted leaves
// OUT.png as it was (or absent), never half a picture.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "export/map_export.h"
#include "tools/commands.h"
#include "tools/ending_signals.h"
#include "tools/progress_bar.h"
#include "tools/world_options.h"
#include "world/answers/answers.h"
#include "world/things_files.h"

using base::AbandonOutputFile;
using base::CommitOutputFile;
using base::kChunkTiles;
using base::kWorldChunks;
using base::kWorldTiles;
using base::OpenOutputFile;
using base::OutputFile;
using base::PngSink;
using exporter::MapPicture;
using exporter::TileRegionRect;
using exporter::WriteMapPng;
using render::kAllRoofs;
using world::kWorldSuperchunks;
using world::LoadWorld;
using world::World;
using world::WorldPalette;

namespace {

// Every scale that divides the world's 24,576 pixels a side, up to 96.
constexpr int kScales[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96};

void PrintUsage(std::FILE* out) {
  std::fprintf(
      out,
      "usage: vantrel-tool map GAME_DIR -o OUT.png [--region X,Y,W,H | --superchunk N |\n"
      "                        --chunk X,Y] [--scale N] [--ground-only]\n"
      "                        [--game-objects [SAVE] | --fixed-only]\n"
      "                        [--patch DIR | --mod NAME]\n"
      "                        [--map N] [--roofs all|LIFT] [--people HOUR|now]\n"
      "                        [--grid] [--palette N]\n"
      "                        [--threads N] [--quiet]\n"
      "\n"
      "Draws the world of the game installed in GAME_DIR, or a part of it, into one PNG\n"
      "image: the ground, the terrain, the fixed objects and the game's objects, as\n"
      "objects lists them, in the game's order. An existing OUT.png is replaced once\n"
      "the new picture is complete.\n"
      "\n"
      "  -o OUT.png           the picture to write; - for standard output\n"
      "  --region X,Y,W,H     a rectangle of tiles: X and Y from 0 to 3071, W and H from 1\n"
      "                       to 3072; it may reach past the world's edge and wrap\n"
      "  --superchunk N       one of the 144 superchunks, 0 to 143 (or 0x0 to 0x8f)\n"
      "  --chunk X,Y          one chunk of the 192 x 192, X and Y from 0 to 191\n"
      "                       (default: the whole world, 24576 x 24576 pixels at 1:1)\n"
      "  --scale N            one pixel for N x N: 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64\n"
      "                       or 96 (the divisors of the world's 24,576 pixels)\n"
      "                       (1 is written with the game's palette, the others in RGB)\n"
      "  --ground-only        the ground tiles alone, as the viewer shows them\n"
      "%s"
      "  --roofs all|LIFT     leave out the objects at LIFT (1 to 15: 10, 5 ...) and\n"
      "                       above, to see under roofs (default: all)\n"
      "  --people HOUR|now    the people of the main map too, where their day has\n"
      "                       them at HOUR (0 to 23) or where the game (or the saved\n"
      "                       game) has them now, among the objects in the game's order\n"
      "  --grid               the chunk and superchunk lines and their numbers on top\n"
      "  --palette N          colours from entry N of PALETTES.FLX, the patch folder's\n"
      "                       in place of STATIC's (default 0)\n"
      "  --threads N          threads that draw and compress, 1 to %d (default: one\n"
      "                       per core)\n"
      "  --quiet              no progress bar and no summary\n",
      kWorldFilesUsage, kMaxWorldThreads);
}

// For failures before the output file is open. Once signals are caught, RunMapCommand's fail
// lambda takes over, which also cleans up.
int Failure(const std::string& problem) {
  return CommandFailed("map", problem);
}

// "A,B" or "A,B,C,D": count numbers separated by commas, each within its range.
bool ParseList(const std::string& text, int count, const long low[], const long high[],
               long out[]) {
  std::size_t start = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t comma = text.find(',', start);
    const bool last = i + 1 == count;
    // Each number but the last must have a comma after it, and the last must have none. With a
    // count of 2, "5" fails at i = 0 and "5,6,7" at i = 1.
    if (last != (comma == std::string::npos))
      return false;
    const std::string part = text.substr(start, last ? std::string::npos : comma - start);
    // Earlier entries of out may already be filled when a later number is refused, so callers read
    // out only after true.
    if (!ParseNumber(part, low[i], high[i], &out[i]))
      return false;
    // After the last number comma is npos and start wraps round to 0, which does no harm because
    // the loop ends there.
    start = comma + 1;
  }
  return true;
}

constexpr int kNoPeople = -2;
constexpr const char* kPeopleNotOnTheGround =
    "--people draws people among the objects, which --ground-only leaves out: give one";

struct Options {
  int x_tiles = 0, y_tiles = 0, width_tiles = kWorldTiles, height_tiles = kWorldTiles;
  std::string region_option;  // the option that named the region, if any
  int scale = 1;
  bool ground_only = false;
  int roof_lift = kAllRoofs;
  bool grid = false;
  int people_hour = kNoPeople;  // or -1: now
  WorldCommandOptions world;
};

// Takes the option at argv[*i] when it is one of map's own (see OwnOptionTaker).
bool TakeMapOption(int argc, char** argv, int* i, Options* o, std::string* problem) {
  const std::string arg = argv[*i];
  const bool has_value = *i + 1 < argc;
  const std::string value = has_value ? argv[*i + 1] : "";
  auto needs = [&](const char* what) {
    *problem = arg + " needs " + what;
    return true;
  };
  auto set_region = [&](int x, int y, int w, int h) {
    if (!o->region_option.empty()) {
      *problem = o->region_option + " and " + arg + ": name one region";
      return;
    }
    o->region_option = arg;
    o->x_tiles = x;
    o->y_tiles = y;
    o->width_tiles = w;
    o->height_tiles = h;
  };
  if (arg == "--region") {
    const long low[] = {0, 0, 1, 1};
    const long high[] = {kWorldTiles - 1, kWorldTiles - 1, kWorldTiles, kWorldTiles};
    long v[4];
    if (!has_value || !ParseList(value, 4, low, high, v))
      return needs("X,Y,W,H in tiles: X and Y from 0 to 3071, W and H from 1 to 3072");
    set_region(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
    ++*i;
  } else if (arg == "--superchunk") {
    long n;
    if (!has_value || !ParseNumber(value, 0, kWorldSuperchunks * kWorldSuperchunks - 1, &n))
      return needs("a superchunk number from 0 to 143 (or 0x0 to 0x8f)");
    const int tiles = kWorldTiles / kWorldSuperchunks;
    set_region(int(n % kWorldSuperchunks) * tiles, int(n / kWorldSuperchunks) * tiles, tiles,
               tiles);
    ++*i;
  } else if (arg == "--chunk") {
    const long low[] = {0, 0};
    const long high[] = {kWorldChunks - 1, kWorldChunks - 1};
    long v[2];
    if (!has_value || !ParseList(value, 2, low, high, v))
      return needs("X,Y: a chunk's column and row, each from 0 to 191");
    set_region(int(v[0]) * kChunkTiles, int(v[1]) * kChunkTiles, kChunkTiles, kChunkTiles);
    ++*i;
  } else if (arg == "--scale") {
    long n = 0;
    if (!has_value || !ParseNumber(value, 1, 96, &n) ||
        std::find(std::begin(kScales), std::end(kScales), n) == std::end(kScales))
      return needs("one of 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64 and 96");
    o->scale = int(n);
    ++*i;
  } else if (arg == "--ground-only") {
    o->ground_only = true;
    if (o->people_hour != kNoPeople)
      *problem = kPeopleNotOnTheGround;
  } else if (arg == "--roofs") {
    long n = 0;
    if (has_value && value == "all") {
      o->roof_lift = kAllRoofs;
    } else if (has_value && ParseNumber(value, 1, kAllRoofs - 1, &n)) {
      o->roof_lift = int(n);
    } else {
      return needs("'all' or a lift from 1 to 15");
    }
    ++*i;
  } else if (arg == "--people") {
    long hour = 0;
    if (has_value && value == "now")
      o->people_hour = -1;
    else if (has_value && ParseNumber(value, 0, 23, &hour))
      o->people_hour = int(hour);
    else
      return needs("an hour from 0 to 23, or 'now'");
    if (o->ground_only)
      *problem = kPeopleNotOnTheGround;
    ++*i;
  } else if (arg == "--grid") {
    o->grid = true;
  } else {
    return false;
  }
  return true;
}

// Reads the arguments into *o: false with *status the one to end with
// (kExitDone once --help has shown the usage).
bool Parse(int argc, char** argv, Options* o, int* status) {
  WorldCommandSpec spec;
  spec.command = "map";
  spec.print_usage = PrintUsage;
  spec.output_needs = "a file name";
  spec.no_output = "which picture? name it with -o OUT.png";
  spec.take_own = [o](int count, char** args, int* i, std::string* problem) {
    return TakeMapOption(count, args, i, o, problem);
  };
  if (!ParseWorldCommandToRun(spec, argc, argv, &o->world, status))
    return false;
  if (std::string problem; !ResolveKnownGame(&o->world, &problem)) {
    *status = Failure(problem);
    return false;
  }
  SettleGameObjects(&o->world);
  // The ground alone draws no objects: the game's are not read for it.
  if (o->ground_only)
    o->world.game_objects = false;
  return true;
}

// The file the picture goes to. "-" is standard output, as image tools take
// it: the picture is written there as it is made, with nothing to replace.
bool OpenPictureFile(const WorldCommandOptions& world, OutputFile* file, std::string* error) {
  if (world.output == "-") {
    if (::isatty(STDOUT_FILENO)) {
      *error = "standard output is a terminal; send the picture to a file or a pipe";
      return false;
    }
    file->path = "standard output";
    file->fd = STDOUT_FILENO;
    return true;
  }
  *error = WritesIntoTheGame(world, world.output);
  return error->empty() && OpenOutputFile(world.output, file, error);
}

// What the options ask to draw, and how.
MapPicture PictureOf(const Options& options) {
  MapPicture picture;
  picture.render.scale = options.scale;
  picture.render.objects = !options.ground_only;
  picture.render.game_objects = options.world.game_objects;
  picture.render.roof_lift = options.roof_lift;
  picture.render.grid = options.grid;
  picture.render.palette = options.world.palette;
  picture.rect = TileRegionRect(options.x_tiles, options.y_tiles, options.width_tiles,
                                options.height_tiles, options.scale);
  picture.threads = options.world.threads;
  return picture;
}

// The people the page draws at the options' hour, placed in world as the
// page's renderer places them: their days, from the new game or the saved
// game. Another map than the main one has none of them.
bool PlacePeople(const Options& options, const World& world, render::PeopleByChunk* people,
                 std::string* error) {
  if (options.world.map != 0) {
    render::SortPeopleByChunk({}, people);
    return true;
  }
  world::WorldThings world_things;
  if (!world::LoadWorldThings(options.world.game_dir, WorldLoadOptionsOf(options.world),
                              &world_things, error, nullptr, true))
    return false;
  std::vector<world::WorldObject> placed;
  world::EachPersonDrawn(
      world_things, options.people_hour, [&](std::size_t p, const world::PersonPlace& place) {
        world::WorldObject person;
        if (render::PlaceObject(world, world.shape_info, world_things.people[p].shape, place.frame,
                                place.x, place.y, place.lift, &person))
          placed.push_back(person);
      });
  render::SortPeopleByChunk(std::move(placed), people);
  return true;
}

}  // namespace

int RunMapCommand(int argc, char** argv) {
  Options options;
  if (int status = kExitDone; !Parse(argc, argv, &options, &status))
    return status;
  const auto start = std::chrono::steady_clock::now();

  // A write past a file size limit fails as a write instead of ending the program.
  ::signal(SIGXFSZ, SIG_IGN);
  OutputFile file;
  std::string error;
  const bool to_stdout = options.world.output == "-";
  if (!OpenPictureFile(options.world, &file, &error))
    return Failure(error);
  // From here an ending signal stops the work and removes what it began.
  CatchEndingSignals();
  auto fail = [&](const std::string& problem) {
    if (!to_stdout)
      AbandonOutputFile(&file);
    ReleaseEndingSignals();
    if (EndingSignalCaught())
      return ReportInterrupted("map", to_stdout ? "" : options.world.output);
    return Failure(problem);
  };

  World world;
  if (!LoadWorld(options.world.game_dir, WorldLoadOptionsOf(options.world), &world, &error))
    return fail(error);
  PrintWorldNotes("map", world);
  if (WorldPalette(world, options.world.palette, &error) == nullptr)
    return fail(error);

  MapPicture picture = PictureOf(options);
  render::PeopleByChunk people;
  if (options.people_hour != kNoPeople) {
    if (!PlacePeople(options, world, &people, &error))
      return fail(error);
    picture.render.people = &people;
  }

  ProgressBar bar("strip");
  if (bar.Start(options.world.quiet))
    picture.progress = [&bar](int written, int strips) { bar.Update(written, strips); };
  const PngSink sink = [&file](const std::uint8_t* bytes, std::size_t size, std::string* problem) {
    if (EndingSignalCaught()) {
      *problem = "cancelled";
      return false;
    }
    return WriteOutputFile(&file, bytes, size, problem);
  };
  const bool written = WriteMapPng(world, picture, sink, &error);
  bar.Finish();
  if (!written)
    return fail(error.rfind("cannot", 0) == 0
                    ? error
                    : "cannot draw '" + options.world.output + "': " + error);
  const std::uint64_t bytes = file.bytes_written;
  if (EndingSignalCaught() || (!to_stdout && !CommitOutputFile(&file, &error)))
    return fail(error);
  ReleaseEndingSignals();
  if (!options.world.quiet) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Beside a picture on standard output, the summary goes to standard error.
    std::fprintf(to_stdout ? stderr : stdout, "Wrote %s: %d x %d pixels, %.1f MB in %.1f s.\n",
                 to_stdout ? "the picture to standard output" : options.world.output.c_str(),
                 picture.rect.width, picture.rect.height, double(bytes) / 1e6, seconds);
  }
  return kExitDone;
}
