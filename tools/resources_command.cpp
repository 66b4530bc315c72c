// vantrel-tool resources [--game DIR] [-o FILE] [--quiet]: builds the viewer's
// database from its three resources: the palette "u7pal.pal" (the bundled
// one, or the daylight palette of a game installation), the pointer image
// "mp.pcx" and the transparency table "d7ozava.dat" computed from that
// palette.
//
// The database library works in the current directory under MS-DOS names, so
// the command enters the output's directory and builds the database there
// under a temporary name, then renames it over the output: a run that fails
// leaves whatever the output was before, never half a database.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/data_folders.h"
#include "common/viewer_state.h"
#include "demo/palette.h"
#include "demo/pointer_image.h"
#include "gfx/bitmap.h"
#include "gfx/pcx.h"
#include "machine/dosfs.h"
#include "platform/dosfs.h"
#include "resdb/vl_database.h"
#include "resdb/vl_write.h"
#include "tools/commands.h"
#include "tools/output_file.h"
#include "tools/tool_host.h"
#include "tools/world_options.h"
#include "viewer/trans_table.h"
#include "world/palettes_flx.h"

using base::NotReplaceable;
using demo::DemoPalette;
using demo::MakePointerImage;
using demo::PointerImage;
using world::FindGamePalettes;
using world::NoGamePalettes;
using world::ReadFlexPaletteFile;

namespace {

constexpr const char* kDefaultOutput = "vantrel.tdb";
constexpr const char* kPaletteRecord = "u7pal.pal";
constexpr const char* kPointerRecord = "mp.pcx";

// What a failure must not leave behind, and the output it was for.
struct Cleanup {
  std::string database_temp;
  std::string pointer_temp;
  std::string output;
};
Cleanup cleanup;

void RemoveTemporaryFiles() {
  if (!cleanup.database_temp.empty())
    std::remove(cleanup.database_temp.c_str());
  if (!cleanup.pointer_temp.empty())
    std::remove(cleanup.pointer_temp.c_str());
  cleanup.database_temp.clear();
  cleanup.pointer_temp.clear();
}

// A fatal end of the database library (status -1) removes the half-built
// database and says which output could not be written.
void OnFatalEnd() {
  RemoveTemporaryFiles();
  std::fprintf(stderr, "vantrel-tool resources: cannot write the database '%s'\n",
               cleanup.output.c_str());
}

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: vantrel-tool resources [--game DIR] [-o FILE | --user] [--quiet]\n"
               "\n"
               "Builds the viewer's database (by default %s in the current directory)\n"
               "holding its palette %s, its pointer image %s and the transparency\n"
               "table %s made from that palette. An existing FILE is replaced.\n"
               "\n"
               "  --game DIR  take the palette from the game installed in DIR: the daylight\n"
               "              palette, entry 0 of DIR/STATIC/PALETTES.FLX or, when there\n"
               "              is one, of DIR/patch/PALETTES.FLX, as map and webmap take it\n"
               "              (default: the bundled palette of the demo world)\n"
               "  -o FILE     the database to write\n"
               "  --user      write the user's own database, which the viewer reads when it\n"
               "              is started from a folder without a vantrel.tdb:\n"
               "              $XDG_DATA_HOME/vantrel/vantrel.tdb\n"
               "              (~/.local/share/vantrel/vantrel.tdb)\n"
               "  --quiet     do not show the progress of the transparency table\n",
               kDefaultOutput, kPaletteRecord, kPointerRecord, kTransTableFileName);
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "vantrel-tool resources: %s\n", problem.c_str());
  PrintUsage(stderr);
  return kExitUsage;
}

int Failure(const std::string& problem) {
  RemoveTemporaryFiles();
  return CommandFailed("resources", problem);
}

struct Options {
  const char* game = nullptr;
  std::string output = kDefaultOutput;
  bool output_named = false;
  bool user = false;
  bool quiet = false;
  bool help = false;
};

// Answers kExitDone, or the status of a usage error already reported.
int Parse(int argc, char** argv, Options* options) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options->help = true;
      return kExitDone;
    }
    if (arg == "--game" || arg == "-o") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0')
        return UsageError(arg + " needs a value");
      if (arg == "--game") {
        options->game = argv[++i];
      } else {
        options->output = argv[++i];
        options->output_named = true;
      }
    } else if (arg == "--user") {
      options->user = true;
    } else if (arg == "--quiet" || arg == "-q") {
      options->quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else {
      return UsageError("unexpected argument '" + arg + "'");
    }
  }
  if (options->user && options->output_named)
    return UsageError("-o and --user both name the database: give one");
  return kExitDone;
}

void ShowProgress(int colour) {
  std::printf("Color %03d", colour);
  std::fflush(stdout);
}

// The pointer image as the system's PCX writer stores it, in a file.
bool WritePointerPcx(const char* path, int* width_px, int* height_px) {
  const PointerImage image = MakePointerImage();
  Bitmap* bitmap = NewBitmap(static_cast<std::int16_t>(image.width_px),
                             static_cast<std::int16_t>(image.height_px));
  if (bitmap == nullptr)
    return false;
  std::memcpy(BitmapPixels(bitmap), image.pixels.data(), image.pixels.size());
  ResetPcxHeader();
  const bool written = SavePcx(path, bitmap, image.palette.data()) == 0;
  FreeBitmap(bitmap);
  *width_px = image.width_px;
  *height_px = image.height_px;
  return written;
}

// The palette to build from: the bundled one, or the game's daylight palette.
// Answers what stops it, or "".
std::string ReadPalette(const char* game, base::Palette* palette, std::string* source) {
  if (game == nullptr) {
    const base::Palette demo = DemoPalette();
    std::copy(demo.begin(), demo.end(), palette->begin());
    *source = "the bundled palette";
    return "";
  }
  const std::string path = FindGamePalettes(game);
  if (path.empty())
    return NoGamePalettes(game);
  std::string error;
  if (!ReadFlexPaletteFile(path, palette, &error))
    return error;
  *source = "entry 0 of " + path;
  return "";
}

// Where the database goes: the user's own folder with --user; never in the
// place of the palette file it is made from. Answers what stops it, or "".
std::string ChooseOutput(Options* options) {
  if (options->user) {
    const std::string folder = base::UserDataFolder();
    if (folder.empty())
      return "no folder for the user's database: HOME and XDG_DATA_HOME are unset";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
      return "cannot make the folder '" + folder + "': " + error.message();
    options->output = folder + "/" + kDefaultOutput;
  }
  if (options->game != nullptr) {
    WorldCommandOptions read;
    read.game_dir = options->game;
    return WritesIntoTheGame(read, options->output);
  }
  return "";
}

// Enters the folder of cleanup.output and names the file to write there.
// Answers what stops it, or "".
std::string EnterOutputFolder(std::string* file_name, std::filesystem::path* directory) {
  const std::filesystem::path output(cleanup.output);
  *file_name = output.filename().string();
  if (file_name->empty() || *file_name == "." || *file_name == "..")
    return "'" + cleanup.output + "' is not a file name";
  *directory = output.parent_path();
  if (!directory->empty() && !DosChangeDirectory(directory->string()))
    return "cannot enter the directory '" + directory->string() + "'";
  if (const char* why = NotReplaceable(*file_name))
    return "'" + cleanup.output + "' " + why;
  return "";
}

// The pointer, the palette and its table written into a database under a
// temporary name, which then replaces file_name. Answers what stops it, or "".
std::string WriteDatabase(const base::Palette& palette, const std::vector<std::uint8_t>& table,
                          const std::string& file_name, const std::filesystem::path& directory,
                          std::uint32_t* pointer_bytes, int* width_px, int* height_px) {
  cleanup.database_temp = UnusedName("", "tdb");
  cleanup.pointer_temp = UnusedName("", "pcx");
  if (!WritePointerPcx(cleanup.pointer_temp.c_str(), width_px, height_px))
    return "cannot write a temporary file into '" +
           (directory.empty() ? std::string(".") : directory.string()) + "'";
  DosFileSize(cleanup.pointer_temp.c_str(), pointer_bytes);

  ResetVLState();
  VLCreate(cleanup.database_temp.c_str());
  const bool added = VLAdd(0, kPaletteRecord, "palette", palette.data(), palette.size()) &&
                     VLAddFile(0, kPointerRecord, "mouse pointer", cleanup.pointer_temp.c_str()) &&
                     VLAdd(0, kTransTableFileName, "transparency table", table.data(),
                           static_cast<std::uint32_t>(table.size()));
  VLClose();
  if (!added)
    return "cannot write the database '" + cleanup.output + "'";
  std::remove(cleanup.pointer_temp.c_str());
  cleanup.pointer_temp.clear();
  if (const char* why = NotReplaceable(file_name))
    return "'" + cleanup.output + "' " + why;
  if (std::rename(cleanup.database_temp.c_str(), file_name.c_str()) != 0)
    return "cannot replace '" + cleanup.output + "': " + std::strerror(errno);
  cleanup.database_temp.clear();
  return "";
}

}  // namespace

int RunResourcesCommand(int argc, char** argv) {
  InstallToolHost(OnFatalEnd);
  Options options;
  if (const int status = Parse(argc, argv, &options); status != kExitDone)
    return status;
  if (options.help) {
    PrintUsage(stdout);
    return kExitDone;
  }

  // The palette first: a game's that cannot be used stops the command before
  // anything is written.
  base::Palette palette{};
  std::string palette_source;
  std::string problem = ReadPalette(options.game, &palette, &palette_source);
  if (problem.empty())
    problem = ChooseOutput(&options);
  std::string file_name;
  std::filesystem::path directory;
  if (problem.empty()) {
    cleanup.output = options.output;
    problem = EnterOutputFolder(&file_name, &directory);
  }
  if (!problem.empty())
    return Failure(problem);

  // The table before any file, so that an interrupted run leaves none.
  std::vector<std::uint8_t> table(kTransTableBytes);
  if (!options.quiet) {
    std::printf("Making transparency table...");
    std::fflush(stdout);
  }
  FillTransTable(palette.data(), table.data(), options.quiet ? nullptr : ShowProgress);
  if (!options.quiet)
    std::printf("\n");

  std::uint32_t pointer_bytes = 0;
  int width_px = 0, height_px = 0;
  problem =
      WriteDatabase(palette, table, file_name, directory, &pointer_bytes, &width_px, &height_px);
  if (!problem.empty())
    return Failure(problem);

  std::printf("Wrote %s:\n", cleanup.output.c_str());
  std::printf("  %-12s %6zu bytes  %s\n", kPaletteRecord, palette.size(), palette_source.c_str());
  std::printf("  %-12s %6u bytes  the mouse pointer, %d x %d\n", kPointerRecord,
              static_cast<unsigned>(pointer_bytes), width_px, height_px);
  std::printf("  %-12s %6zu bytes  the transparency table of that palette\n", kTransTableFileName,
              table.size());
  return kExitDone;
}
