// The viewer program: a host around the system's entry.
#include "platform/dosfs_faults.h"
#include "platform/exit.h"
#include "platform/terminal_host.h"
#include "viewer/viewer_main.h"

int main(int argc, char** argv) {
  InstallHost(&TerminalHost());
  DosTakeFaultFromEnvironment();
  ExitProgram(ProgramEntry(argc, argv));
}
