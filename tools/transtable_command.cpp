// vantrel-tool transtable PALETTE [OUT]: builds the transparency table of a
// palette file and writes it, to "d7ozava.dat" unless OUT is given.
#include <cstdio>
#include <cstring>

#include "gfx/palette_file.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "tools/commands.h"
#include "viewer/trans_table.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: vantrel-tool transtable PALETTE [OUT]\n"
               "\n"
               "Builds the transparency table of PALETTE (a raw 768-byte palette file)\n"
               "and writes its 65,536 bytes to OUT, by default %s in the current\n"
               "directory, replacing any file there.\n",
               kTransTableFileName);
}

}  // namespace

int RunTranstableCommand(int argc, char** argv) {
  if (argc >= 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
    PrintUsage(stdout);
    return kExitDone;
  }
  if (argc < 1 || argc > 2 || argv[0][0] == '-' || (argc == 2 && argv[1][0] == '-')) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  const char* palette_path = argv[0];
  const char* out_path = argc == 2 ? argv[1] : kTransTableFileName;

  // LoadPalette ends the program on a missing file with the viewer's own
  // message; a user of the tool is told which file it was instead.
  std::FILE* probe = DosOpen(palette_path, "rb");
  if (probe == nullptr) {
    std::fprintf(stderr, "vantrel-tool transtable: cannot read the palette '%s'\n", palette_path);
    return kExitFailed;
  }
  std::fclose(probe);
  Palette palette;
  LoadPalette(palette_path, palette);

  const bool written = BuildTransTable(palette, out_path);
  ConsolePrint("\n");
  ConsoleFlush();
  if (!written) {
    std::fprintf(stderr, "vantrel-tool transtable: cannot write '%s'\n", out_path);
    return kExitFailed;
  }
  return kExitDone;
}
