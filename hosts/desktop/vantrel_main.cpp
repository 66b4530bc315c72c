// The viewer program: the desktop host around the system's entry.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/desktop/desktop_host.h"
#include "hosts/desktop/installed_run.h"
#include "machine/host.h"
#include "platform/exit.h"
#include "viewer/viewer_main.h"

int main(int argc, char** argv) {
  DesktopHostOptions options;
  // Where the last picture shown is written when a graphics mode ends.
  if (const char* path = std::getenv("VANTREL_LAST_PICTURE"))
    options.last_picture_path = path;
  std::string problem;
  if (!SetUpInstalledRun(&problem)) {
    std::fprintf(stderr, "vantrel: %s\n", problem.c_str());
    return 1;
  }
  static DesktopHost host(options);
  InstallHost(&host);
  ExitProgram(ProgramEntry(argc, argv));
}
