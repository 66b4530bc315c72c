// vantrel-tool: makes and inspects the data of the viewer.
#include <cstdio>
#include <cstring>

#include "hosts/terminal_host.h"
#include "machine/host.h"
#include "platform/exit.h"
#include "tools/commands.h"

namespace {

void PrintOverview(std::FILE* out) {
  std::fprintf(out, "usage: vantrel-tool <command> [options]\n\ncommands:\n");
  // The table ends at the entry whose name is null, so no count is kept beside it.
  for (const ToolCommand* c = kToolCommands; c->name != nullptr; ++c) {
    std::fprintf(out, "  %-12s %s\n", c->name, c->summary);
  }
  std::fprintf(out, "\n'vantrel-tool <command> --help' tells more of each.\n");
}

int Run(int argc, char** argv) {
  // A missing command is a usage error told on standard error, while help that was asked for goes
  // to standard output and counts as success.
  if (argc < 2) {
    PrintOverview(stderr);
    return kExitUsage;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintOverview(stdout);
    return kExitDone;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vantrel-tool 1.0\n");
    return kExitDone;
  }
  for (const ToolCommand* c = kToolCommands; c->name != nullptr; ++c) {
    // The command gets only the words after its own name: "vantrel-tool webmap DIR -o OUT" has
    // argc 5, and the command receives 3 with DIR as argv[0].
    if (std::strcmp(argv[1], c->name) == 0)
      return c->run(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "vantrel-tool: '%s' is not a command\n\n", argv[1]);
  PrintOverview(stderr);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  InstallHost(&TerminalHost());
  ExitProgram(FinishStandardOutput(Run(argc, argv)));
}
