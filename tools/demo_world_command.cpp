// vantrel-tool demo-world DIR: writes the demo world as a game installation.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "demo/layout.h"
#include "demo/world.h"
#include "hosts/png_file.h"
#include "render/render.h"
#include "tools/commands.h"
#include "world/world.h"

using base::kChunkPixels;
using base::kWorldChunks;
using base::Palette;
using base::RemoveEveryLeftover;
using base::WrapChunk;
using base::WriteWholeFile;
using demo::BuildDemoWorld;
using demo::DemoSavedGameName;
using demo::kDemoPatchFolder;
using demo::kDemoSavedGameName;
using demo::kDemoSerpentIsleSavedGameName;
using demo::WriteDemoWorld;
using render::RenderOptions;
using render::RenderRect;
using render::RenderRegion;
using world::GameLayout;
using world::GameWorld;
using world::LoadWorld;
using world::World;
using world::WorldLoadOptions;
using world::WriteWholeFile;

namespace {

constexpr int kPreviewColumns = 8, kPreviewRows = 6;

// The file that tells a game folder this command wrote (and may replace)
// from any other, and what it holds.
constexpr const char* kMarkerName = "DEMOWRLD.TXT";
constexpr const char* kMarkerText =
    "This folder holds the demo world written by vantrel-tool demo-world,\n"
    "which may write it again. Remove this file to keep it from being replaced.\n";
// Demo worlds written before there was a marker began their shapes file so.
constexpr char kShapesTitle[] = "Vantrel shapes";

std::string Upper(std::string name) {
  for (char& c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The kind of what is at path, without following a link: 0 when nothing is.
mode_t KindAt(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0)
    return 0;
  return info.st_mode & S_IFMT;
}

// The first bytes of a regular file, at most size of them.
std::string FileStart(const std::string& path, std::size_t size) {
  std::string bytes;
  if (KindAt(path) != S_IFREG)
    return bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return bytes;
  bytes.resize(size);
  bytes.resize(std::fread(&bytes[0], 1, size, file));
  std::fclose(file);
  return bytes;
}

// Whether the demo world may be written into dir: "" when it may, else why
// not. It may when dir has no game folder yet, or an empty one, or one that
// this command wrote (it then replaces that), and nothing in that folder is
// other than a regular file. Nothing is opened but regular files, and no
// link is followed.
std::string RefusalFor(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(dir, error))
    return "";  // made below, or reported as what cannot be made
  std::string statics_name;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (Upper(name) == "STATIC")
      statics_name = name;
  }
  if (error)
    return "cannot read the folder " + dir + ": " + error.message();
  if (statics_name.empty())
    return "";
  const std::string statics = dir + "/" + statics_name;
  if (statics_name != "STATIC")
    return statics + " is a game folder that demo-world did not write";
  if (KindAt(statics) == S_IFLNK)
    return statics + " is a symbolic link; demo-world never writes through one";
  if (KindAt(statics) != S_IFDIR)
    return statics + " is not a folder";
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(statics, error))
    names.push_back(entry.path().filename().string());
  if (error)
    return "cannot read the folder " + statics + ": " + error.message();
  if (names.empty())
    return "";
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = statics + "/" + name;
    const mode_t kind = KindAt(path);
    if (kind == S_IFLNK)
      return path + " is a symbolic link; demo-world never writes through one";
    if (kind != S_IFREG)
      return path + " is not a regular file";
  }
  const bool marked =
      FileStart(statics + "/" + kMarkerName, std::strlen(kMarkerText) + 1) == kMarkerText;
  // A demo world written before there was a marker: the four files it wrote
  // then, and nothing else.
  bool earlier = FileStart(statics + "/SHAPES.VGA", sizeof kShapesTitle) ==
                 std::string(kShapesTitle, sizeof kShapesTitle);
  for (const std::string& name : names) {
    earlier = earlier && (name == "SHAPES.VGA" || name == "U7MAP" || name == "U7CHUNKS" ||
                          name == "PALETTES.FLX");
  }
  if (!marked && !earlier) {
    return statics + " holds files that demo-world did not write (" + names.front() +
           " among them); it writes only into a new or empty folder, or one it wrote before";
  }
  return "";
}

// Whether Exult's layout may also be written beside STATIC: "" when it may.
// The patch folder must be a folder of its own or nothing yet, and the saved
// game's place nothing or a file that may be replaced.
std::string ExultLayoutRefusal(const std::string& dir, world::Game game) {
  const std::string patch = dir + "/" + kDemoPatchFolder;
  const mode_t patch_kind = KindAt(patch);
  if (patch_kind == S_IFLNK)
    return patch + " is a symbolic link; demo-world never writes through one";
  if (patch_kind != 0 && patch_kind != S_IFDIR)
    return patch + " is not a folder";
  const std::string saved_game = dir + "/" + DemoSavedGameName(game);
  const mode_t saved_kind = KindAt(saved_game);
  if (saved_kind != 0 && saved_kind != S_IFREG && saved_kind != S_IFLNK)
    return saved_game + " is not a regular file";
  return "";
}

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: vantrel-tool demo-world DIR [--layout original|exult] [--game u7|si]\n"
               "                                   [--preview FILE.png [--at COLUMN,ROW]]\n"
               "\n"
               "Writes a synthetic game installation into DIR (created if missing):\n"
               "DIR/STATIC/SHAPES.VGA, U7MAP, U7CHUNKS, PALETTES.FLX, TFA.DAT, XFORM.TBL,\n"
               "TEXT.FLX, INITGAME.DAT (with IDENTITY, NPC.DAT), SCHEDULE.DAT and U7IFIX00 to\n"
               "U7IFIX8f, and a saved game in DIR/GAMEDAT. Type DIR at the viewer's prompt to\n"
               "look at it. The world is the same every time. DIR/STATIC must be new, empty,\n"
               "or written by this command before (it holds %s then).\n"
               "\n"
               "  --layout exult      the same world as Exult and its map editor write it:\n"
               "                      extended U7CHUNKS, version-1 U7IFIXnn with a shape\n"
               "                      numbered 1024, a ZIP INITGAME.DAT, DIR/patch/PALETTES.FLX\n"
               "                      in place of STATIC's, and the saved game DIR/%s\n"
               "                      (DIR/%s with --game si): the game of DIR/GAMEDAT,\n"
               "                      as Exult saves it\n"
               "  --game si           the world as Serpent Isle's files hold it (u7, the\n"
               "                      default: as Ultima VII's): its IDENTITY, its TEXT.FLX's\n"
               "                      layout, SCHEDULE.DAT inside INITGAME.DAT, its people's\n"
               "                      flags, and a key ring (KEYRING.DAT) in the saved game\n"
               "  --preview FILE.png  also draw %d x %d chunks of it into a PNG picture\n"
               "  --at COLUMN,ROW     the preview's top left chunk, 0 to 191 each (default 0,0)\n",
               kMarkerName, kDemoSavedGameName, kDemoSerpentIsleSavedGameName, kPreviewColumns,
               kPreviewRows);
}

int UsageError(const char* message) {
  std::fprintf(stderr, "vantrel-tool demo-world: %s\n\n", message);
  PrintUsage(stderr);
  return kExitUsage;
}

bool ParseChunkPosition(const char* text, int* column, int* row) {
  char* end = nullptr;
  const long c = std::strtol(text, &end, 10);
  if (end == text || *end != ',')
    return false;
  const char* rest = end + 1;
  const long r = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0')
    return false;
  if (c < 0 || c >= kWorldChunks || r < 0 || r >= kWorldChunks)
    return false;
  *column = static_cast<int>(c);
  *row = static_cast<int>(r);
  return true;
}

// The preview of the world just written into dir: kPreviewColumns x
// kPreviewRows chunks from chunk (column, row), the ground alone, read back
// and drawn as vantrel-tool map --ground-only draws it. *palette is the
// world's daylight palette.
bool DrawPreview(const char* dir, int column, int row, std::vector<std::uint8_t>* pixels,
                 Palette* palette, std::string* error) {
  World world;
  if (!LoadWorld(dir, WorldLoadOptions(), &world, error))
    return false;
  RenderOptions options;
  options.objects = false;
  RenderRect rect;
  rect.x = static_cast<std::int64_t>(column) * kChunkPixels;
  rect.y = static_cast<std::int64_t>(row) * kChunkPixels;
  rect.width = kPreviewColumns * kChunkPixels;
  rect.height = kPreviewRows * kChunkPixels;
  pixels->assign(static_cast<std::size_t>(rect.width) * rect.height, 0);
  const Palette* daylight = WorldPalette(world, options.palette, error);
  if (daylight == nullptr)
    return false;
  *palette = *daylight;
  return RenderRegion(world, options, rect, pixels->data(), static_cast<std::size_t>(rect.width),
                      error);
}

struct DemoArguments {
  const char* dir = nullptr;
  const char* preview = nullptr;
  int column = 0, row = 0;
  GameLayout layout = GameLayout::kOriginal;
  world::Game game = world::Game::kUltima7;
  bool help = false;
};

// Answers kExitDone, or the status of a usage error already reported.
int ParseArguments(int argc, char** argv, DemoArguments* args) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      args->help = true;
      return kExitDone;
    }
    if (std::strcmp(argv[i], "--preview") == 0) {
      if (++i == argc)
        return UsageError("--preview needs a file name");
      args->preview = argv[i];
    } else if (std::strcmp(argv[i], "--layout") == 0) {
      ++i;
      if (i < argc && std::strcmp(argv[i], "exult") == 0)
        args->layout = GameLayout::kExult;
      else if (i == argc || std::strcmp(argv[i], "original") != 0)
        return UsageError("--layout needs original or exult");
    } else if (std::strcmp(argv[i], "--game") == 0) {
      ++i;
      if (i < argc && std::strcmp(argv[i], "si") == 0)
        args->game = world::Game::kSerpentIsle;
      else if (i == argc || std::strcmp(argv[i], "u7") != 0)
        return UsageError("--game needs u7 or si");
    } else if (std::strcmp(argv[i], "--at") == 0) {
      if (++i == argc || !ParseChunkPosition(argv[i], &args->column, &args->row)) {
        return UsageError("--at needs COLUMN,ROW, each from 0 to 191");
      }
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return UsageError((std::string("unknown option ") + argv[i]).c_str());
    } else if (args->dir == nullptr) {
      args->dir = argv[i];
    } else {
      return UsageError("only one directory, please");
    }
  }
  if (args->dir == nullptr)
    return UsageError("which directory?");
  return kExitDone;
}

// Checks and makes dir/STATIC first, so that a directory that cannot be had
// fails at once, and marks it as this command's. Reports what stops it.
bool PrepareStaticFolder(const char* dir, GameLayout layout, world::Game game) {
  const std::string refusal = layout == GameLayout::kExult && RefusalFor(dir).empty()
                                  ? ExultLayoutRefusal(dir, game)
                                  : RefusalFor(dir);
  if (!refusal.empty()) {
    std::fprintf(stderr, "vantrel-tool demo-world: %s; nothing was written\n", refusal.c_str());
    return false;
  }
  const std::string statics = std::string(dir) + "/STATIC";
  std::error_code error;
  std::filesystem::create_directories(statics, error);
  if (error) {
    std::fprintf(stderr, "vantrel-tool demo-world: cannot create %s: %s\n", statics.c_str(),
                 error.message().c_str());
    return false;
  }
  RemoveEveryLeftover(statics);
  // The marker goes first, so that a run cut short can be repeated.
  if (!WriteWholeFile(statics + "/" + kMarkerName, kMarkerText)) {
    std::fprintf(stderr, "vantrel-tool demo-world: cannot write %s/%s\n", statics.c_str(),
                 kMarkerName);
    return false;
  }
  return true;
}

// Draws the chunks from column, row of the world written into dir into the
// PNG picture preview. Reports what stops it.
bool WritePreview(const char* dir, int column, int row, const char* preview) {
  std::vector<std::uint8_t> pixels;
  Palette palette;
  std::string problem;
  if (!DrawPreview(dir, column, row, &pixels, &palette, &problem)) {
    std::fprintf(stderr, "vantrel-tool demo-world: cannot draw the preview: %s\n", problem.c_str());
    return false;
  }
  const int width = kPreviewColumns * kChunkPixels, height = kPreviewRows * kChunkPixels;
  if (!WritePalettePng(preview, width, height, width, pixels.data(), palette.data())) {
    std::fprintf(stderr, "vantrel-tool demo-world: cannot write %s\n", preview);
    return false;
  }
  std::printf("Drew chunks %d,%d to %d,%d into %s.\n", column, row,
              WrapChunk(column + kPreviewColumns - 1), WrapChunk(row + kPreviewRows - 1), preview);
  return true;
}

}  // namespace

int RunDemoWorld(int argc, char** argv) {
  DemoArguments args;
  if (const int status = ParseArguments(argc, argv, &args); status != kExitDone)
    return status;
  if (args.help) {
    PrintUsage(stdout);
    return kExitDone;
  }
  // A write past a file size limit fails as a write instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!PrepareStaticFolder(args.dir, args.layout, args.game))
    return kExitFailed;
  const GameWorld world = BuildDemoWorld(args.game);
  std::string problem;
  if (!WriteDemoWorld(args.dir, world, args.layout, &problem)) {
    return CommandFailed("demo-world", problem);
  }
  std::size_t fixed = 0, game = 0;
  for (const auto& records : world.fixed_objects)
    fixed += records.size();
  for (const auto& records : world.game_objects)
    game += records.size();
  const bool exult = args.layout == GameLayout::kExult;
  std::printf(
      "Wrote the demo world into %s/STATIC%s: %zu chunk patterns, %zu shapes, %zu fixed objects, "
      "%zu game objects.\n",
      args.dir, exult ? " in Exult's layout" : "", world.chunks.size(),
      world.shapes.size() + (exult ? 1 : 0), fixed, game);
  if (args.preview != nullptr && !WritePreview(args.dir, args.column, args.row, args.preview))
    return kExitFailed;
  return kExitDone;
}
