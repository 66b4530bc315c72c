// The viewer program: a host around the system's entry.
#include "platform/terminal_host.h"
#include "platform/exit.h"
#include "viewer/viewer_main.h"

int main(int argc, char** argv) {
  InstallHost(&TerminalHost());
  ExitProgram(ProgramEntry(argc, argv));
}
