// vantrel-tool demo-world DIR: writes the demo world as a game installation.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/png_file.h"
#include "tools/demo_palette.h"
#include "tools/demo_world.h"

namespace {

constexpr int kPreviewColumns = 8, kPreviewRows = 6;

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: vantrel-tool demo-world DIR [--preview FILE.png [--at COLUMN,ROW]]\n"
               "\n"
               "Writes a synthetic game installation into DIR (created if missing):\n"
               "DIR/STATIC/SHAPES.VGA, U7MAP, U7CHUNKS and PALETTES.FLX. Type DIR at the\n"
               "viewer's prompt to look at it. The world is the same every time.\n"
               "\n"
               "  --preview FILE.png  also draw %d x %d chunks of it into a PNG picture\n"
               "  --at COLUMN,ROW     the preview's top left chunk, 0 to 191 each (default 0,0)\n",
               kPreviewColumns, kPreviewRows);
}

int UsageError(const char* message) {
  std::fprintf(stderr, "vantrel-tool demo-world: %s\n\n", message);
  PrintUsage(stderr);
  return 2;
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

}  // namespace

int RunDemoWorld(int argc, char** argv) {
  const char* dir = nullptr;
  const char* preview = nullptr;
  int column = 0, row = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintUsage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--preview") == 0) {
      if (++i == argc)
        return UsageError("--preview needs a file name");
      preview = argv[i];
    } else if (std::strcmp(argv[i], "--at") == 0) {
      if (++i == argc || !ParseChunkPosition(argv[i], &column, &row)) {
        return UsageError("--at needs COLUMN,ROW, each from 0 to 191");
      }
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return UsageError((std::string("unknown option ") + argv[i]).c_str());
    } else if (dir == nullptr) {
      dir = argv[i];
    } else {
      return UsageError("only one directory, please");
    }
  }
  if (dir == nullptr)
    return UsageError("which directory?");

  // Made first, so that a directory that cannot be had fails at once.
  const std::string statics = std::string(dir) + "/STATIC";
  std::error_code error;
  std::filesystem::create_directories(statics, error);
  if (error) {
    std::fprintf(stderr, "vantrel-tool demo-world: cannot create %s: %s\n", statics.c_str(),
                 error.message().c_str());
    return 1;
  }
  const GameWorld world = BuildDemoWorld();
  if (!WriteGameDirectory(dir, world)) {
    std::fprintf(stderr, "vantrel-tool demo-world: cannot write the game files into %s/STATIC\n",
                 dir);
    return 1;
  }
  std::printf("Wrote the demo world into %s/STATIC: %zu chunk patterns, %zu shapes.\n", dir,
              world.chunks.size(), world.shapes.size());
  if (preview != nullptr) {
    const std::vector<std::uint8_t> pixels =
        RenderWorldView(world, column, row, kPreviewColumns, kPreviewRows);
    const int width = kPreviewColumns * kChunkTiles * 8, height = kPreviewRows * kChunkTiles * 8;
    const DemoPaletteBytes palette = DemoPalette();
    if (!WritePalettePng(preview, width, height, width, pixels.data(), palette.data())) {
      std::fprintf(stderr, "vantrel-tool demo-world: cannot write %s\n", preview);
      return 1;
    }
    std::printf("Drew chunks %d,%d to %d,%d into %s.\n", column, row,
                (column + kPreviewColumns - 1) % kWorldChunks,
                (row + kPreviewRows - 1) % kWorldChunks, preview);
  }
  return 0;
}
