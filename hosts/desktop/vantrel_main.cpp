// The viewer program: the desktop host around the system's entry.
#include <cstdlib>

#include "hosts/desktop/desktop_host.h"
#include "machine/host.h"
#include "platform/exit.h"
#include "viewer/viewer_main.h"

int main(int argc, char** argv) {
  DesktopHostOptions options;
  // Where the last picture shown is written when a graphics mode ends.
  if (const char* path = std::getenv("VANTREL_LAST_PICTURE"))
    options.last_picture_path = path;
  static DesktopHost host(options);
  InstallHost(&host);
  ExitProgram(ProgramEntry(argc, argv));
}
